#pragma once

#include "movie/render/ShapeGeometry.h"
#include "movie/script/ClipDisplay.h"

#include <QPainterPath>

#include <optional>

// What a clip's drawing methods drew, kept as a shape of its own beneath the clip's children.
// Fills and lines paint in the order they were drawn: a fill with the lines drawn while it was
// open on top of it. Commands gather; finish() turns them into the geometry the renderer
// draws, so a loop of many lines builds it once.
class ScriptDrawing
{
public:
    // Enough for any drawing of the era; more segments are dropped.
    static constexpr int maxSegments = 200000;

    void apply(const DrawCommand &command);
    void finish();
    bool pending() const { return m_pending; }
    // Null when nothing is drawn.
    const ShapeGeometryPtr &geometry() const { return m_geometry; }

private:
    struct Group
    {
        std::optional<ShapePart> fill;
        QVector<ShapePart> lines;
    };

    void closeFill();
    void segment(const DrawCommand &command);
    ShapePart *currentLine();
    QPointF hinted(const QPointF &point) const;

    QVector<Group> m_groups;
    std::optional<LineStyle> m_line;
    bool m_lineStarted = false; // the last group's last line part takes the next segments
    QPointF m_pen;
    QPointF m_fillStart;
    int m_segments = 0;
    bool m_pending = false;
    ShapeGeometryPtr m_geometry;
};
