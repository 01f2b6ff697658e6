#include "movie/render/StrokeOutlines.h"

#include <QMutexLocker>
#include <QPainterPathStroker>

namespace {

// Point by point: comparing with == would also work out and keep the path's bounds, a write
// that bands reading the same path at once must not make.
bool samePoints(const QPainterPath &a, const QPainterPath &b)
{
    const int count = a.elementCount();
    if (count != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element p = a.elementAt(i), q = b.elementAt(i);
        if (p.x != q.x || p.y != q.y || p.type != q.type)
            return false;
    }
    return true;
}

} // namespace

StrokeOutlines::Outline StrokeOutlines::outline(const ShapePart &part, const QPen &pen)
{
    const Key key {quintptr(&part), pen.widthF(), int(pen.capStyle()), int(pen.joinStyle()),
                   pen.miterLimit()};
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(key);
        if (found != m_entries.constEnd() && samePoints(found->source, part.path))
            return found->outline;
    }
    // Stroked outside the lock: two bands may both stroke a new line once, but none waits.
    QPainterPathStroker stroker(pen);
    auto outline = std::make_shared<const QPainterPath>(stroker.createStroke(part.path));
    const qint64 size = outline->elementCount();
    if (size > m_limit)
        return outline; // drawn, never kept
    const QMutexLocker lock(&m_mutex);
    const auto old = m_entries.constFind(key);
    if (old != m_entries.constEnd()) {
        m_elements -= old->outline->elementCount();
        m_entries.erase(old);
    }
    if (m_elements + size > m_limit) {
        m_entries.clear();
        m_elements = 0;
    }
    m_entries.insert(key, {part.path, outline});
    m_elements += size;
    return outline;
}

int StrokeOutlines::count() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

qint64 StrokeOutlines::elements() const
{
    const QMutexLocker lock(&m_mutex);
    return m_elements;
}
