#pragma once

#include "movie/MovieScene.h"
#include "movie/render/ButtonInput.h"
#include "movie/render/MovieRenderer.h"
#include "movie/render/Timeline.h"

#include <memory>

// The scene MoviePlayer draws with: the movie's timeline and a renderer that keeps the last
// frame, so a paint after a tick draws again only what changed.
class RenderScene : public MovieScene
{
public:
    RenderScene();
    ~RenderScene() override;

    Request setMovie(std::shared_ptr<const SwfMovie> movie) override;
    void movieGrew(std::shared_ptr<const SwfMovie> movie) override;
    Request tick(bool advanceRoot) override;
    Request seek(int frame, bool runActions) override;
    QVector<SoundEvent> soundEvents() const override;
    QVector<SoundEvent> takeButtonSounds() override;
    QRegion refresh(const MovieView &view, MovieQuality quality, qreal pixelRatio) override;
    void paint(QPainter &painter, const MovieView &view, MovieQuality quality) override;
    Request pointer(const QPointF &stage, bool over, bool pressed) override;
    Request key(int code, bool *handled) override;
    Request keyChange(int keyCode, int ascii, bool down) override;
    bool pointerOverButton() const override { return m_buttons.overButton(); }
    bool pointerHidden() const override;
    // Where the trace output of the movies set afterwards goes (none: dropped).
    void setTraceSink(MovieTimeline::TraceSink sink) { m_trace = std::move(sink); }

    const MovieTimeline *timeline() const { return m_timeline.get(); }
    MovieRenderer &renderer() { return m_renderer; }
    // The frame as the last paint drew it (viewport-sized).
    QImage frameImage() const { return m_renderer.image(); }

    static RenderQuality renderQuality(MovieQuality quality);
    static Request toRequest(const FrameActions &actions);

private:
    QSize applyView(const MovieView &view, MovieQuality quality, qreal pixelRatio);
    QRegion renderIfChanged();
    // The display list changed: buttons keep their states and follow a pointer standing still.
    Request followButtons(Request request);

    std::unique_ptr<MovieTimeline> m_timeline;
    MovieRenderer m_renderer;
    ButtonInput m_buttons;
    MovieTimeline::TraceSink m_trace;
    bool m_changed = true;
};
