#pragma once

#include "movie/render/ShapeGeometry.h"

#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QPen>

#include <memory>

// The areas strokes cover, stroked once per line and pen and then only filled. A pen whose width
// scales with the object is stroked in the shape's own space, so its outline holds for every
// transform; the painter strokes such a pen the same way, so filling the outline gives the very
// pixels stroking would. Shared by the bands of a frame: lookups may come from any thread.
// Bounded: past the limit the outlines kept so far are let go.
class StrokeOutlines
{
public:
    using Outline = std::shared_ptr<const QPainterPath>;

    static constexpr qint64 defaultElementLimit = 512 * 1024; // about 12 MB of points

    explicit StrokeOutlines(qint64 elementLimit = defaultElementLimit)
        : m_limit(elementLimit)
    { }

    // Only for pens that are not cosmetic.
    Outline outline(const ShapePart &part, const QPen &pen);

    int count() const;
    qint64 elements() const;

private:
    struct Key
    {
        quintptr part;
        double width;
        int cap;
        int join;
        double miterLimit;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.part, key.width, key.cap, key.join, key.miterLimit);
    }
    struct Entry
    {
        QPainterPath source; // a later part at the same address is told apart by its points
        Outline outline;
    };

    mutable QMutex m_mutex;
    QHash<Key, Entry> m_entries;
    qint64 m_elements = 0;
    qint64 m_limit;
};
