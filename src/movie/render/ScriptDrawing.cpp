/*
 * Collects drawing commands into groups of one optional fill and the lines above it, and turns
 * them into a single geometry on request. apply() keeps the pen, the line style and the open fill
 * up to date and sends lines and curves through segment(), which extends the fill's outline and
 * the current line part together. geometry() shows new commands only after finish(), which
 * rebuilds everything from the groups if a command has arrived since the last time.
 */
#include "movie/render/ScriptDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

double strokeReach(const LineStyle &line)
{
    double factor = 0.5;
    if (line.join == Qt::MiterJoin || line.join == Qt::SvgMiterJoin)
        factor = std::max(factor, line.miterLimit);
    if (line.startCap == Qt::SquareCap || line.endCap == Qt::SquareCap)
        factor = std::max(factor, M_SQRT1_2);
    return line.width * factor;
}

} // namespace

void ScriptDrawing::apply(const DrawCommand &command)
{
    m_pending = true;
    switch (command.kind) {
    case DrawCommand::Kind::Clear:
        *this = ScriptDrawing {};
        // The assignment also wiped the flag set above, along with the line style, the pen and the
        // segment count. It is raised again so that finish() runs.
        m_pending = true;
        return;
    case DrawCommand::Kind::LineStyle:
        m_line = command.line;
        // Each line part carries one copy of its style, so a change has to start a new part;
        // segments already drawn keep the old look.
        m_lineStarted = false;
        return;
    case DrawCommand::Kind::NoLine:
        m_line.reset();
        m_lineStarted = false;
        return;
    case DrawCommand::Kind::LineFill:
        if (m_line) {
            m_line->hasFill = true;
            m_line->fill = command.fill;
            m_lineStarted = false;
        }
        return;
    case DrawCommand::Kind::BeginFill: {
        // A fill still open is closed first, while its own group is last and its start point is
        // still known.
        closeFill();
        Group group;
        ShapePart part;
        part.kind = ShapePart::Kind::Fill;
        part.fill = command.fill;
        part.brush = part.fill.makeBrush();
        part.path.setFillRule(Qt::OddEvenFill);
        part.path.moveTo(m_pen);
        group.fill = std::move(part);
        m_groups.append(std::move(group));
        m_fillStart = m_pen;
        m_lineStarted = false;
        return;
    }
    case DrawCommand::Kind::EndFill:
        closeFill();
        return;
    case DrawCommand::Kind::MoveTo:
        if (!m_groups.isEmpty() && m_groups.last().fill) {
            QPainterPath &path = m_groups.last().fill->path;
            // Moving away closes the contour in the fill only, with no line drawn, unlike
            // closeFill(). Later contours join the same odd-even path, so one inside another cuts
            // a hole.
            if (m_pen != m_fillStart)
                path.lineTo(m_fillStart);
            path.moveTo(command.to);
            m_fillStart = command.to;
        }
        m_pen = command.to;
        m_lineStarted = false;
        return;
    case DrawCommand::Kind::LineTo:
    case DrawCommand::Kind::CurveTo:
        segment(command);
        return;
    }
}

void ScriptDrawing::closeFill()
{
    // A fill is open exactly while the last group holds one. The empty group appended below ends
    // that state, so a second EndFill does nothing.
    if (m_groups.isEmpty() || !m_groups.last().fill)
        return;
    // The outline closes back to where the fill began, drawn with the line in force.
    if (m_pen != m_fillStart) {
        DrawCommand back;
        back.kind = DrawCommand::Kind::LineTo;
        back.to = m_fillStart;
        segment(back);
    }
    m_groups.append(Group {}); // lines from now on paint above this fill
    m_lineStarted = false;
}

ShapePart *ScriptDrawing::currentLine()
{
    if (!m_line)
        return nullptr;
    if (m_groups.isEmpty())
        m_groups.append(Group {});
    Group &group = m_groups.last();
    // The returned pointer leads into the group's list, so it is good only until another part is
    // appended.
    if (!m_lineStarted || group.lines.isEmpty()) {
        ShapePart part;
        part.kind = ShapePart::Kind::Stroke;
        part.line = *m_line;
        part.brush = part.line.hasFill ? part.line.fill.makeBrush() : QBrush(part.line.color);
        // The part starts at the pen, which is why segment() moves the pen only after asking for
        // the line.
        part.path.moveTo(hinted(m_pen));
        group.lines.append(std::move(part));
        m_lineStarted = true;
    }
    return &group.lines.last();
}

void ScriptDrawing::segment(const DrawCommand &command)
{
    // At the limit the segment is dropped whole: neither fill nor line grows, and the pen stays
    // where it is.
    if (m_segments >= maxSegments)
        return;
    ++m_segments;
    const bool curved = command.kind == DrawCommand::Kind::CurveTo;
    const auto add = [&](QPainterPath &path) {
        if (curved)
            path.quadTo(command.control, command.to);
        else
            path.lineTo(command.to);
    };
    // The fill takes the exact points even when the line above it is snapped to pixels.
    if (!m_groups.isEmpty() && m_groups.last().fill)
        add(m_groups.last().fill->path);
    if (ShapePart *line = currentLine()) {
        if (line->line.pixelHinting) {
            if (curved)
                line->path.quadTo(hinted(command.control), hinted(command.to));
            else
                line->path.lineTo(hinted(command.to));
        } else {
            add(line->path);
        }
    }
    m_pen = command.to;
}

// A hinted line's anchors sit where its width covers whole pixels of the clip: on pixel
// centres for odd widths, on pixel edges for even ones.
QPointF ScriptDrawing::hinted(const QPointF &point) const
{
    if (!m_line || !m_line->pixelHinting)
        return point;
    // A width of 20 twips is 1 pixel, so 47 twips (2.35 pixels) snaps to 2.5, or 50 twips; at a
    // width of 40 it snaps to 2, or 40 twips. Zero width counts as one pixel.
    const int pixels = std::max(1, int(std::lround(m_line->width / 20.0)));
    const auto snap = [pixels](double twips) {
        const double at = twips / 20.0;
        return 20.0 * (pixels % 2 ? std::floor(at) + 0.5 : std::round(at));
    };
    return QPointF(snap(point.x()), snap(point.y()));
}

void ScriptDrawing::finish()
{
    if (!m_pending)
        return;
    m_pending = false;
    // A fresh geometry is built each time and the old one is never altered, so whoever still holds
    // the earlier pointer keeps a complete shape.
    auto geometry = std::make_shared<ShapeGeometry>();
    for (const Group &group : m_groups) {
        if (group.fill && group.fill->path.elementCount() > 1) {
            // Closing works on a copy; closing the stored path would make the next segment start a
            // new contour.
            ShapePart fill = *group.fill;
            // An open fill shows as if closed; what is drawn next may still close it.
            fill.path.closeSubpath();
            geometry->bounds |= fill.path.controlPointRect();
            geometry->parts.append(std::move(fill));
        }
        for (const ShapePart &line : group.lines) {
            if (line.path.elementCount() < 2)
                continue;
            const double reach = strokeReach(line.line);
            const QRectF area = line.path.controlPointRect();
            if (line.line.noHScale || line.line.noVScale) {
                geometry->bounds |= area;
                // The width of such a line does not follow the clip on at least one axis, so its
                // reach stays out of the twip bounds and is kept as a margin: a reach of 30 twips
                // becomes 1.5 pixels.
                geometry->cosmeticMargin = std::max(geometry->cosmeticMargin, reach / 20.0);
                geometry->oneAxisReach = std::max(geometry->oneAxisReach, reach);
            } else {
                geometry->bounds |= area.adjusted(-reach, -reach, reach, reach);
            }
            geometry->cosmeticMargin = std::max(geometry->cosmeticMargin, 1.0); // hairlines
            geometry->parts.append(line);
        }
    }
    if (geometry->parts.isEmpty())
        m_geometry.reset();
    else
        m_geometry = std::move(geometry);
}
