#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

// Where the stage lands in the player: scale mode, alignment and zoom turned into one transform
// from stage twips to viewport pixels. Unless aligned to a side, the stage centre sits at the
// viewport centre.
class MovieView
{
public:
    enum ScaleMode {
        ShowAll = 0, // whole stage, uniform scale, borders where the shapes differ
        NoBorder = 1, // fills the viewport, uniform scale, the stage's overflow cut off
        ExactFit = 2, // fills the viewport, stretched
        NoScale = 3, // one stage pixel to one viewport pixel
    };

    static constexpr double minZoom = 1.0 / 64;
    static constexpr double maxZoom = 64;

    void setStage(const QRect &twips) { m_stage = twips; }
    QRect stage() const { return m_stage; }
    void setViewport(const QSize &pixels) { m_viewport = pixels; }
    QSize viewport() const { return m_viewport; }

    // 0..3; other values are ignored.
    void setScaleMode(int mode);
    int scaleMode() const { return m_scaleMode; }
    // The sides the stage keeps to (Qt::AlignLeft, AlignTop, ...); centred on the others.
    void setAlign(Qt::Alignment align) { m_align = align; }
    Qt::Alignment align() const { return m_align; }
    // With NoScale, the movie's own choice: it lays itself out over the whole viewport, so
    // all of it shows the movie (stageRect gives the viewport).
    void setFillsViewport(bool on) { m_fillsViewport = on; }

    // As the player control's Zoom: show `percent` % of what is shown now (90 enlarges by one
    // step, 110 reduces by one); 0 shows the whole movie again. Negative values are ignored.
    void zoom(int percent);
    void resetZoom() { m_zoom = 1; }
    double zoomFactor() const { return m_zoom; }

    // Viewport pixels per stage pixel along x and y, zoom included.
    QSizeF scale() const;
    QTransform stageToViewport() const; // twips -> pixels
    QTransform viewportToStage() const;
    QRectF stageRect() const; // the stage in viewport pixels: where the movie shows

private:
    QRect m_stage;
    QSize m_viewport;
    int m_scaleMode = ShowAll;
    Qt::Alignment m_align = Qt::AlignCenter;
    bool m_fillsViewport = false;
    double m_zoom = 1;
};
