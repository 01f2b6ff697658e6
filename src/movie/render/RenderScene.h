#pragma once

#include "movie/MovieScene.h"
#include "movie/render/ButtonInput.h"
#include "movie/render/MovieRenderer.h"
#include "movie/render/Timeline.h"

#include <QImage>

#include <algorithm>
#include <map>
#include <memory>

// The scene MoviePlayer draws with: the movie's timeline and a renderer that keeps the last
// frame, so a paint after a tick draws again only what changed. Frames are drawn on the thread
// pool; the window's thread shows the last one drawn and waits for a new one only briefly.
// A frame not ready when the next is due is not queued: once it is, the newest state is drawn.
class RenderScene : public MovieScene
{
public:
    // The longest the window's thread waits for a frame, at a paint or a refresh.
    static constexpr int longestWaitMs = 250;

    explicit RenderScene(std::unique_ptr<RenderBackend> backend = {});
    ~RenderScene() override;

    Request setMovie(std::shared_ptr<const SwfMovie> movie) override;
    void movieGrew(std::shared_ptr<const SwfMovie> movie) override;
    Request tick(bool advanceRoot) override;
    Request seek(int frame, bool runActions) override;
    QVector<SoundEvent> soundEvents() const override;
    QVector<SoundEvent> takeButtonSounds() override;
    QRegion refresh(const MovieView &view, MovieQuality quality, qreal pixelRatio,
                    int waitMs) override;
    void setFrameReadyHandler(std::function<void()> ready) override { m_ready = std::move(ready); }
    void paint(QPainter &painter, const MovieView &view, MovieQuality quality) override;
    Request pointer(const QPointF &stage, bool over, bool pressed) override;
    Request key(int code, bool *handled) override;
    Request keyChange(int keyCode, int ascii, bool down) override;
    bool pointerOverButton() const override;
    bool moveFocus(bool forward, Request *request) override;
    bool pressFocused(bool down, Request *request) override;
    Request viewChanged(const QSize &pixels, int scaleMode) override;
    StageLayout stageLayout() const override;
    bool focusText(const QPointF &stage) override;
    bool typeText(int key, const QString &text, Qt::KeyboardModifiers modifiers = {}) override;
    bool pressText(const QPointF &stage, bool extend, bool word) override;
    bool dragText(const QPointF &stage) override;
    bool wheelText(const QPointF &stage, int lines) override;
    Request takeTextActions() override;
    QVector<LoadRequest> takeLoadRequests() override;
    Request variablesLoaded(const LoadRequest &request,
                            const QVector<std::pair<QString, QString>> &variables) override;
    // Movies loaded into clips and levels play on with the movie's clock, in its display list.
    Request movieLoaded(const LoadRequest &request, std::shared_ptr<const SwfMovie> movie,
                        const QString &url) override;
    Request unload(const LoadRequest &request) override;
    void setMovieUrl(const QString &url) override { m_url = url; }
    Request loadFailed(const LoadRequest &request) override;
    Request soundLoaded(const LoadRequest &request, bool ok) override;
    int levelCount() const { return m_timeline ? int(m_timeline->levels().size()) : 0; }
    bool pointerHidden() const override;
    // Where the trace output of the movies set afterwards goes (none: dropped).
    void setTraceSink(MovieTimeline::TraceSink sink) { m_trace = std::move(sink); }

    const MovieTimeline *timeline() const { return m_timeline.get(); }
    MovieRenderer &renderer() { return m_renderer; }
    // The last frame drawn and shown (device pixels, viewport-sized).
    QImage frameImage() const { return m_shown; }
    // A frame is being drawn off the window's thread.
    bool isDrawing() const { return m_renderer.isRendering(); }
    // Lowers the longest wait (0: a frame not drawn yet is never waited for).
    void setLongestWait(int ms) { m_longestWait = std::clamp(ms, 0, longestWaitMs); }

    static RenderQuality renderQuality(MovieQuality quality);
    static Request toRequest(const FrameActions &actions);

private:
    QSize applyView(const MovieView &view, MovieQuality quality, qreal pixelRatio);
    bool needsDrawing() const;
    static ScriptValue targetOf(const LoadRequest &request); // the clip a load goes into
    static void merge(FrameActions &into, const FrameActions &more);
    void startDrawing();
    // The frame drawn off the thread, once done, into what is shown; the device pixels it
    // changed.
    QRegion takeDrawn();
    static QRegion toViewport(const QRegion &device, const MovieView &view, qreal pixelRatio);
    // The display list changed: buttons keep their states and follow a pointer standing still.
    Request followButtons(Request request);

    std::unique_ptr<MovieTimeline> m_timeline;
    MovieRenderer m_renderer;
    QString m_url;
    ButtonInput m_buttons;
    MovieTimeline::TraceSink m_trace;
    bool m_changed = true;
    std::function<void()> m_ready;
    QImage m_shown; // the last frame drawn
    QTransform m_shownView; // stage twips to device pixels, as it was drawn
    QTransform m_drawingView; // of the frame being drawn
    RenderQuality m_shownQuality = RenderQuality::High;
    RenderQuality m_drawingQuality = RenderQuality::High;
    bool m_urgent = false; // the user moved the playhead: a paint waits for that frame
    bool m_drawingUrgent = false; // of the frame being drawn
    QRegion m_unreported; // viewport pixels a paint took, still to be reported by refresh
    bool m_waitedOut = false; // a paint waited its longest for the frame being drawn
    bool m_pointerPressed = false;
    StageView m_stageView; // for the next movie's timeline too
    // The focus rectangle, in viewport pixels, as last painted; empty when none was.
    QRect m_paintedFocus;
    QRect focusRectangle(const MovieView &view);
    void paintFocus(QPainter &painter, const MovieView &view);
    int m_longestWait = longestWaitMs;
};
