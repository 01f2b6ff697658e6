#include "movie/render/RenderScene.h"

#include "movie/MovieView.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

RenderScene::RenderScene() = default;
RenderScene::~RenderScene() = default;

RenderQuality RenderScene::renderQuality(MovieQuality quality)
{
    switch (quality) {
    case MovieQuality::High:
        return RenderQuality::High;
    case MovieQuality::Medium:
        return RenderQuality::Medium;
    case MovieQuality::Low:
        return RenderQuality::Low;
    }
    return RenderQuality::High;
}

MovieScene::Request RenderScene::toRequest(const FrameActions &actions)
{
    Request request;
    request.gotoFrame = actions.gotoFrame;
    request.playing = actions.playing;
    return request;
}

MovieScene::Request RenderScene::setMovie(std::shared_ptr<const SwfMovie> movie)
{
    m_changed = true;
    m_renderer.invalidate();
    m_buttons.reset();
    if (!movie) {
        m_timeline.reset();
        return {};
    }
    m_timeline = std::make_unique<MovieTimeline>(
        std::make_shared<CharacterLibrary>(std::move(movie)), m_trace);
    return toRequest(m_timeline->initialActions());
}

void RenderScene::movieGrew(std::shared_ptr<const SwfMovie> movie)
{
    if (!m_timeline) {
        setMovie(std::move(movie));
        return;
    }
    // The frames on show are unchanged: the display list, its kept states and the drawing
    // caches stay.
    m_timeline->library().grow(std::move(movie));
}

MovieScene::Request RenderScene::tick(bool advanceRoot)
{
    if (!m_timeline)
        return {};
    // A movie standing on its frame with no sprite in it shows the same picture: the frame is
    // not even walked again.
    const auto &objects = m_timeline->root().objects;
    const bool standing = !advanceRoot || m_timeline->frameCount() <= 1;
    if (!standing || m_timeline->root().drawing ||
        std::any_of(objects.begin(), objects.end(),
                    [](const auto &entry) { return bool(entry.second.sprite); }))
        m_changed = true;
    // The display list moved under a pointer standing still: buttons may come or go under it.
    return followButtons(toRequest(m_timeline->tick(advanceRoot)));
}

MovieScene::Request RenderScene::followButtons(Request request)
{
    const Request fromButtons = toRequest(m_buttons.refresh(*m_timeline));
    if (fromButtons.gotoFrame)
        request.gotoFrame = fromButtons.gotoFrame;
    if (fromButtons.playing)
        request.playing = fromButtons.playing;
    return request;
}

MovieScene::Request RenderScene::pointer(const QPointF &stage, bool over, bool pressed)
{
    if (!m_timeline)
        return {};
    m_changed = true;
    if (over)
        m_timeline->setPointer(stage);
    return toRequest(m_buttons.pointer(*m_timeline, stage, over, pressed));
}

MovieScene::Request RenderScene::key(int code, bool *handled)
{
    *handled = false;
    if (!m_timeline)
        return {};
    m_changed = true;
    return toRequest(m_buttons.key(*m_timeline, code, handled));
}

MovieScene::Request RenderScene::keyChange(int keyCode, int ascii, bool down)
{
    if (!m_timeline)
        return {};
    m_changed = true;
    return toRequest(m_timeline->sendKey(down, keyCode, ascii));
}

bool RenderScene::pointerHidden() const
{
    return m_timeline && m_timeline->pointerHidden();
}

MovieScene::Request RenderScene::seek(int frame, bool runActions)
{
    if (!m_timeline)
        return {};
    m_changed = true;
    return followButtons(toRequest(m_timeline->seek(frame, runActions)));
}

QSize RenderScene::applyView(const MovieView &view, MovieQuality quality, qreal pixelRatio)
{
    // Drawn in device pixels, so a high-density screen gets a sharp picture.
    const QSize pixels = (QSizeF(view.viewport()) * pixelRatio).toSize();
    m_renderer.setView(view.stageToViewport() * QTransform::fromScale(pixelRatio, pixelRatio),
                       pixels);
    m_renderer.setQuality(renderQuality(quality));
    return pixels;
}

QRegion RenderScene::renderIfChanged()
{
    if (!m_changed && !m_renderer.needsFullRedraw())
        return {};
    m_changed = false;
    return m_renderer.render(*m_timeline);
}

QRegion RenderScene::refresh(const MovieView &view, MovieQuality quality, qreal pixelRatio)
{
    if (!m_timeline || view.viewport().isEmpty() || pixelRatio <= 0)
        return {};
    applyView(view, quality, pixelRatio);
    const QRegion drawn = renderIfChanged();
    // Device pixels to viewport pixels, rounded outwards; the frame shows on the stage only.
    const QRect stage = view.stageRect().toAlignedRect();
    QRegion changed;
    for (const QRect &rect : drawn) {
        const QRectF viewport(rect.x() / pixelRatio, rect.y() / pixelRatio,
                              rect.width() / pixelRatio, rect.height() / pixelRatio);
        changed += viewport.toAlignedRect() & stage;
    }
    return changed;
}

void RenderScene::paint(QPainter &painter, const MovieView &view, MovieQuality quality)
{
    if (!m_timeline || view.viewport().isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = applyView(view, quality, ratio);
    renderIfChanged();
    painter.save();
    painter.setClipRect(view.stageRect());
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(view.viewport())), m_renderer.image(),
                      QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.restore();
}

QVector<SoundEvent> RenderScene::soundEvents() const
{
    return m_timeline ? m_timeline->soundEvents() : QVector<SoundEvent> {};
}

QVector<SoundEvent> RenderScene::takeButtonSounds()
{
    return m_buttons.takeSounds();
}
