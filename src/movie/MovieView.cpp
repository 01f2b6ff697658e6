/*
 * Derives the movie's placement from the stored stage, viewport, mode, alignment and zoom. scale()
 * turns the mode and zoom into two factors, stageToViewport() adds the offsets, and
 * viewportToStage() and stageRect() build on that transform. Nothing is cached, so the setters may
 * be called in any order.
 */
#include "movie/MovieView.h"

#include <algorithm>

void MovieView::setScaleMode(int mode)
{
    if (mode >= ShowAll && mode <= NoScale)
        m_scaleMode = mode;
}

void MovieView::zoom(int percent)
{
    if (percent < 0)
        return;
    if (percent == 0) {
        resetZoom();
        return;
    }
    // Zoom compounds from call to call: from 1, zoom(50) gives 1 * 100 / 50 = 2, and a second
    // zoom(50) gives 4.
    m_zoom = std::clamp(m_zoom * 100.0 / percent, minZoom, maxZoom);
}

QSizeF MovieView::scale() const
{
    const double stageWidth = m_stage.width() / 20.0;
    const double stageHeight = m_stage.height() / 20.0;
    double sx = 1, sy = 1;
    // An empty stage or viewport keeps both factors at 1, which avoids a division by zero and a
    // scale of zero.
    if (stageWidth > 0 && stageHeight > 0 && !m_viewport.isEmpty()) {
        const double fitX = m_viewport.width() / stageWidth;
        const double fitY = m_viewport.height() / stageHeight;
        switch (m_scaleMode) {
        case ShowAll:
            sx = sy = std::min(fitX, fitY);
            break;
        case NoBorder:
            sx = sy = std::max(fitX, fitY);
            break;
        case ExactFit:
            sx = fitX;
            sy = fitY;
            break;
        default:
            break;
        }
    }
    return QSizeF(sx * m_zoom, sy * m_zoom);
}

QTransform MovieView::stageToViewport() const
{
    const QSizeF s = scale();
    const double sx = s.width() / 20.0, sy = s.height() / 20.0; // per twip
    const QPointF stageCentre(m_stage.x() + m_stage.width() / 2.0,
                              m_stage.y() + m_stage.height() / 2.0);
    double dx = m_viewport.width() / 2.0 - sx * stageCentre.x();
    double dy = m_viewport.height() / 2.0 - sy * stageCentre.y();
    // A side replaces the centred offset on its own axis; if both opposite flags are set, left
    // wins over right and top over bottom.
    if (m_align & Qt::AlignLeft)
        dx = -sx * m_stage.left();
    else if (m_align & Qt::AlignRight)
        dx = m_viewport.width() - sx * (m_stage.x() + m_stage.width());
    if (m_align & Qt::AlignTop)
        dy = -sy * m_stage.top();
    else if (m_align & Qt::AlignBottom)
        dy = m_viewport.height() - sy * (m_stage.y() + m_stage.height());
    return QTransform(sx, 0, 0, sy, dx, dy);
}

QTransform MovieView::viewportToStage() const
{
    return stageToViewport().inverted();
}

QRectF MovieView::stageRect() const
{
    if (m_fillsViewport && m_scaleMode == NoScale && !m_stage.isEmpty())
        return QRectF(QPointF(0, 0), QSizeF(m_viewport));
    return stageToViewport().mapRect(QRectF(m_stage));
}
