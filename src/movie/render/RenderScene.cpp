/*
 * Joins a movie's timeline, its button input and a renderer that may still be drawing after
 * startDrawing returns. Ticks, input and loaded data go to the timeline and the buttons, and what
 * these ask of the player comes back as a Request. Changes to the picture only set m_changed;
 * refresh and paint apply the current view, start a drawing when one is due, and copy finished
 * frames into m_shown, which is what gets painted. One drawing runs at a time, and a change made
 * meanwhile leads to another afterwards. Without a movie there is no timeline, and calls that need
 * one give an empty result.
 */
#include "movie/render/RenderScene.h"

#include "movie/MovieView.h"

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>

RenderScene::RenderScene(std::unique_ptr<RenderBackend> backend)
    : m_renderer(std::move(backend))
{ }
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
    // Reached only by a value that none of the cases names. With no default label, compilers can
    // warn about an enumerator left out of the switch.
    return RenderQuality::High;
}

// Carries over the frame jump and the play state and nothing else. Either may be unset, which
// callers read as "no wish" when they combine several requests.
MovieScene::Request RenderScene::toRequest(const FrameActions &actions)
{
    Request request;
    request.gotoFrame = actions.gotoFrame;
    request.playing = actions.playing;
    return request;
}

// Replaces the movie, or leaves the scene empty when given null. The running drawing is given up
// first, because startDrawing handed the renderer a reference to the timeline that is destroyed
// further down.
MovieScene::Request RenderScene::setMovie(std::shared_ptr<const SwfMovie> movie)
{
    m_changed = true;
    // The old movie's frame is given up, and never shown for the new one.
    m_renderer.abandon();
    m_renderer.invalidate();
    // With no frame left to show, paint counts the picture as unfit and waits for the new movie's
    // first frame. If that is not ready in time it paints nothing.
    m_shown = QImage();
    m_unreported = QRegion();
    m_buttons.reset();
    if (!movie) {
        m_timeline.reset();
        return {};
    }
    // The stage view is the last one given to viewChanged, which may have come before there was
    // any timeline to tell.
    m_timeline = std::make_unique<MovieTimeline>(
        std::make_shared<CharacterLibrary>(std::move(movie)), m_trace, m_stageView, m_url);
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

// Advances the movie by one tick. Whether the picture may change is judged from the display list
// as it stands before the tick; m_changed is only ever set here, never cleared, so an earlier
// change still gets drawn.
MovieScene::Request RenderScene::tick(bool advanceRoot)
{
    if (!m_timeline)
        return {};
    // A movie standing on its frame with no sprite in it shows the same picture: the frame is
    // not even walked again.
    const auto &objects = m_timeline->root().objects;
    // With advanceRoot set, a movie of 20 frames is not standing and is drawn again. One with a
    // single frame is standing, and is redrawn only if a check below finds something that can
    // move.
    const bool standing = !advanceRoot || m_timeline->frameCount() <= 1;
    if (!standing || m_timeline->root().drawing ||
        std::any_of(objects.begin(), objects.end(),
                    [](const auto &entry) { return bool(entry.second.sprite); }))
        m_changed = true;
    // A large shape made ready off the thread shows at the next frame drawn.
    if (m_timeline->library().isBuilding() || !m_timeline->levels().empty())
        m_changed = true;
    // The display list moved under a pointer standing still: buttons may come or go under it.
    return followButtons(toRequest(m_timeline->tick(advanceRoot)));
}

// Tests the buttons against the display list as it is now, so the timeline has to be moved before
// this is called. A button's wish replaces the one passed in: if the tick asked for frame 5 and a
// button for frame 12, the result is 12. Wishes the buttons leave unset keep the incoming value.
MovieScene::Request RenderScene::followButtons(Request request)
{
    const Request fromButtons = toRequest(m_buttons.refresh(*m_timeline));
    if (fromButtons.gotoFrame)
        request.gotoFrame = fromButtons.gotoFrame;
    if (fromButtons.playing)
        request.playing = fromButtons.playing;
    return request;
}

// Passes the pointer to the timeline and the buttons. For a press on an edit text, focusText has
// to be called before this, since the text focus is read here to decide where the key focus goes.
MovieScene::Request RenderScene::pointer(const QPointF &stage, bool over, bool pressed)
{
    if (!m_timeline)
        return {};
    m_changed = true;
    // Outside the stage the position is not passed on, so the timeline keeps the last one inside.
    if (over)
        m_timeline->setPointer(stage);
    // Focus moves only on the call where the button goes down. m_pointerPressed holds the state of
    // the previous call, so dragging with the button held does not move it again.
    FrameActions focused;
    if (pressed && !m_pointerPressed) {
        // A press gives the key focus to the edit text (focusText) or the button under it.
        std::optional<ClipPath> next = m_timeline->textFocus();
        const ButtonInput::Target hit = ButtonInput::buttonAt(*m_timeline, stage);
        // An edit text that has the focus wins over a button under the pointer. If neither
        // applies, next stays empty and focusFromInput is told so.
        if (!next && !hit.path.isEmpty() && m_timeline->canTakeFocus(hit.path))
            next = hit.path;
        focused = m_timeline->focusFromInput(next, false);
    }
    m_pointerPressed = pressed;
    Request request = toRequest(m_buttons.pointer(*m_timeline, stage, over, pressed));
    // What the button asked for wins; the focus change only fills in what the button left unset.
    if (!request.gotoFrame)
        request.gotoFrame = focused.gotoFrame;
    if (!request.playing)
        request.playing = focused.playing;
    return request;
}

bool RenderScene::pointerOverButton() const
{
    return m_buttons.overButton() && m_timeline &&
        const_cast<MovieTimeline &>(*m_timeline).usesHandCursor(m_buttons.hoveredPath());
}

// *request is written only when the result is true; on false the caller's value is left as it was.
bool RenderScene::moveFocus(bool forward, Request *request)
{
    FrameActions actions;
    if (!m_timeline || !m_timeline->moveFocus(forward, &actions))
        return false;
    m_changed = true;
    *request = toRequest(actions);
    return true;
}

bool RenderScene::pressFocused(bool down, Request *request)
{
    if (!m_timeline)
        return false;
    // Having no focus is passed on as an empty path instead of returning early, so pressByKey
    // decides what a key then means.
    const std::optional<ClipPath> focus = m_timeline->keyFocus();
    FrameActions actions;
    if (!m_buttons.pressByKey(*m_timeline, focus.value_or(ClipPath {}), down, &actions))
        return false;
    m_changed = true;
    *request = toRequest(actions);
    return true;
}

MovieScene::Request RenderScene::viewChanged(const QSize &pixels, int scaleMode)
{
    // Kept even without a movie, so that setMovie can give it to the next timeline.
    m_stageView = {pixels, scaleMode};
    return m_timeline ? toRequest(m_timeline->setStageView(m_stageView)) : Request {};
}

MovieScene::StageLayout RenderScene::stageLayout() const
{
    if (!m_timeline)
        return {};
    const MovieTimeline::StageLayout &stage = m_timeline->stageLayout();
    Qt::Alignment align;
    // T is looked for before B, and L before R, so the first of a pair wins if both are present.
    // "TL" gives top left; "R" alone gives the right edge, centred vertically.
    align |= stage.align.contains(QLatin1Char('T')) ? Qt::AlignTop
        : stage.align.contains(QLatin1Char('B'))    ? Qt::AlignBottom
                                                    : Qt::AlignVCenter;
    align |= stage.align.contains(QLatin1Char('L')) ? Qt::AlignLeft
        : stage.align.contains(QLatin1Char('R'))    ? Qt::AlignRight
                                                    : Qt::AlignHCenter;
    return {stage.revision, stage.scaleMode, align};
}

QRect RenderScene::focusRectangle(const MovieView &view)
{
    const std::optional<QRectF> box = m_timeline ? m_timeline->focusRectangle() : std::nullopt;
    if (!box)
        return {};
    // Two pixels wide, just outside what the object shows, so it hides none of it.
    return view.stageToViewport().mapRect(*box).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// *handled is cleared before the check for a timeline, so the caller can read it whichever way
// this returns.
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
    // Or-ed in, so that a seek made by a script before the next drawing starts does not cancel the
    // user's. startDrawing moves the mark to m_drawingUrgent.
    m_urgent = m_urgent || !runActions; // the user's own seek: the frame is waited for
    return followButtons(toRequest(m_timeline->seek(frame, runActions)));
}

QSize RenderScene::applyView(const MovieView &view, MovieQuality quality, qreal pixelRatio)
{
    // Drawn in device pixels, so a high-density screen gets a sharp picture.
    const QSize pixels = (QSizeF(view.viewport()) * pixelRatio).toSize();
    // Qt applies the left matrix first: stage to viewport, then viewport to device pixels. A
    // viewport of 400 by 300 at a ratio of 1.5 is drawn at 600 by 450.
    m_renderer.setView(view.stageToViewport() * QTransform::fromScale(pixelRatio, pixelRatio),
                       pixels);
    m_renderer.setQuality(renderQuality(quality));
    return pixels;
}

// Ask only after applyView, since a new view or quality can make the renderer want a full redraw
// although the movie itself has not changed.
bool RenderScene::needsDrawing() const
{
    return m_changed || m_renderer.needsFullRedraw();
}

// Needs a timeline and no drawing under way; refresh and paint check both. The marks are cleared
// before the renderer starts, so a change that comes while it draws sets them again and is not
// lost.
void RenderScene::startDrawing()
{
    m_changed = false;
    m_waitedOut = false;
    m_drawingUrgent = m_urgent;
    m_urgent = false;
    // Remembered because applyView may give the renderer another view before this frame is taken.
    // takeDrawn uses these to label m_shown with what it was really drawn for.
    m_drawingView = m_renderer.view();
    m_drawingQuality = m_renderer.quality();
    m_renderer.startRender(*m_timeline, m_ready);
}

// Copies a finished frame into m_shown and returns the changed area in device pixels. It does not
// wait: an empty region means nothing is being drawn, the drawing is unfinished, or nothing
// changed.
QRegion RenderScene::takeDrawn()
{
    if (!m_renderer.isRendering() || !m_renderer.waitRendered(0))
        return {};
    const QRegion drawn = m_renderer.takeRendered();
    const QImage frame = m_renderer.image();
    m_shownView = m_drawingView;
    m_shownQuality = m_drawingQuality;
    if (m_shown.size() != frame.size() || m_shown.format() != frame.format()) {
        // A deep copy, since a shared image would make the renderer's next write duplicate all its
        // pixels.
        m_shown = frame.copy();
        return drawn;
    }
    // Only what changed is copied: the drawing side keeps its own image to draw the next on.
    const int depth = frame.depth() / 8;
    // Clipping to the frame keeps the copy within both images, which have the same size here. At 4
    // bytes per pixel, a rectangle at x 5 and 10 wide copies 40 bytes from byte 20 of each row.
    for (const QRect &rect : drawn) {
        const QRect area = rect & frame.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(m_shown.scanLine(y) + area.left() * depth,
                        frame.constScanLine(y) + area.left() * depth, size_t(area.width()) * depth);
    }
    return drawn;
}

// Returns the part of the viewport to repaint. A finished frame is taken first, which frees the
// renderer to start the next in the same call.
QRegion RenderScene::refresh(const MovieView &view, MovieQuality quality, qreal pixelRatio,
                             int waitMs)
{
    if (!m_timeline || view.viewport().isEmpty() || pixelRatio <= 0)
        return {};
    QRegion drawn = takeDrawn();
    applyView(view, quality, pixelRatio);
    if (!m_renderer.isRendering() && needsDrawing()) {
        startDrawing();
        // Frames quick to draw are waited for, so they show at once; slower ones show when
        // ready, without holding this thread.
        waitMs = std::min(waitMs, m_longestWait);
        // Waits only if the last frame took at most a quarter of the time allowed: with waitMs at
        // 20, a frame of 5 ms is waited for and one of 6 ms is not.
        if (m_renderer.lastDrawMs() * 4 > waitMs)
            waitMs = 0;
        if (waitMs > 0 && m_renderer.waitRendered(waitMs))
            drawn += takeDrawn();
    }
    QRegion changed = toViewport(drawn, view, pixelRatio) + m_unreported;
    // Both the old and the new place of the frame are repainted. m_paintedFocus changes only in
    // paintFocus, so the difference is reported on every refresh until a paint has dealt with it.
    if (const QRect focus = focusRectangle(view); focus != m_paintedFocus)
        changed += QRegion(focus.adjusted(-1, -1, 1, 1)) + m_paintedFocus.adjusted(-1, -1, 1, 1);
    m_unreported = QRegion();
    return changed;
}

// Device pixels to viewport pixels, rounded outwards; the frame shows on the stage only.
QRegion RenderScene::toViewport(const QRegion &device, const MovieView &view, qreal pixelRatio)
{
    const QRect stage = view.stageRect().toAlignedRect();
    QRegion viewport;
    for (const QRect &rect : device) {
        // At a ratio of 2, a device rectangle at x 3 and 3 wide spans 1.5 to 3, so viewport
        // columns 1 and 2 are repainted.
        const QRectF area(rect.x() / pixelRatio, rect.y() / pixelRatio, rect.width() / pixelRatio,
                          rect.height() / pixelRatio);
        viewport += area.toAlignedRect() & stage;
    }
    return viewport;
}

void RenderScene::paint(QPainter &painter, const MovieView &view, MovieQuality quality)
{
    if (!m_timeline || view.viewport().isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = applyView(view, quality, ratio);
    // A frame nothing else has started (the player was hidden, or the user acted), one the
    // last frame cannot stand for (none yet, another size, zoom or quality), or a seek of the
    // user's is waited for a while. Otherwise the last frame shows: the one on its way comes
    // through refresh once ready.
    QElapsedTimer waited;
    waited.start();
    QRegion taken = takeDrawn();
    bool startedHere = false;
    // Two rounds, because the drawing found under way may be for an older state: the first round
    // waits for it, the second starts and awaits one for the present state.
    for (int round = 0; round < 2; ++round) {
        if (!m_renderer.isRendering()) {
            if (!needsDrawing())
                break;
            startDrawing();
            startedHere = true;
        }
        const bool unfit = m_shown.isNull() || m_shown.size() != pixels ||
            m_shownView != m_renderer.view() || m_shownQuality != m_renderer.quality();
        // m_urgent is tested as well as m_drawingUrgent, since a user's seek may have come after
        // the current drawing began and still be waiting its turn.
        if (!unfit && !startedHere && !m_drawingUrgent && !m_urgent)
            break;
        // Both rounds share one time limit. Once it runs out, m_waitedOut keeps later paints from
        // blocking on the same drawing, until startDrawing clears it.
        const int left = m_longestWait - int(waited.elapsed());
        if (m_waitedOut || left <= 0 || !m_renderer.waitRendered(left)) {
            m_waitedOut = true;
            break;
        }
        taken += takeDrawn();
    }
    // A frame taken here may have changed more than this paint covers: the next refresh
    // reports the rest.
    const QRegion painted = painter.hasClipping() ? painter.clipRegion()
                                                  : QRegion(QRect(QPoint(0, 0), view.viewport()));
    const QRegion outside = toViewport(taken, view, ratio) - painted;
    if (!outside.isEmpty()) {
        m_unreported += outside;
        if (m_ready)
            m_ready();
    }
    if (m_shown.isNull())
        return;
    // Runs when the function returns, after painter.restore(), so the focus frame is drawn in
    // viewport coordinates and without the stage clip set below.
    const auto focusOnTop = qScopeGuard([&] { paintFocus(painter, view); });
    painter.save();
    painter.setClipRect(view.stageRect());
    // A frame drawn for another view (the window was resized, zoomed) stands in, mapped
    // onto this one, until this one's is drawn.
    const QTransform toViewport = QTransform::fromScale(1 / ratio, 1 / ratio);
    const QTransform now = m_renderer.view();
    // Undoes the view the frame was drawn for, then applies the present one: a frame drawn at
    // scale 2 and shown at scale 3 is enlarged 1.5 times. A view without an inverse cannot be
    // undone, so that frame is drawn unmapped.
    if (m_shownView != now && m_shownView.isInvertible())
        painter.setTransform(m_shownView.inverted() * now * toViewport, true);
    else
        painter.setTransform(toViewport, true);
    painter.drawImage(QPointF(0, 0), m_shown);
    painter.restore();
}

void RenderScene::paintFocus(QPainter &painter, const MovieView &view)
{
    // The key focus after keyboard navigation: a yellow frame around the object.
    m_paintedFocus = focusRectangle(view);
    if (m_paintedFocus.isEmpty())
        return;
    const QRect &outer = m_paintedFocus;
    const QColor yellow(255, 255, 0);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 2), yellow);
    // bottom() is the last row inside the rectangle, so a strip two pixels high starts one row
    // above it. With top 18 and height 44, bottom() is 61 and rows 60 and 61 are filled.
    painter.fillRect(QRect(outer.left(), outer.bottom() - 1, outer.width(), 2), yellow);
    painter.fillRect(QRect(outer.left(), outer.top(), 2, outer.height()), yellow);
    painter.fillRect(QRect(outer.right() - 1, outer.top(), 2, outer.height()), yellow);
}

QVector<SoundEvent> RenderScene::soundEvents() const
{
    return m_timeline ? m_timeline->soundEvents() : QVector<SoundEvent> {};
}

QVector<SoundEvent> RenderScene::takeButtonSounds()
{
    QVector<SoundEvent> events = m_buttons.takeSounds();
    if (m_timeline)
        events += m_timeline->takeInputSounds();
    return events;
}

// Tells whether an edit text lies under the point, and moves the key focus to it. A point over no
// text takes the focus away from the text that had it.
bool RenderScene::focusText(const QPointF &stage)
{
    if (!m_timeline)
        return false;
    const std::optional<ClipPath> field = m_timeline->textFieldUnder(stage);
    // Also true when there is no field now and none had the focus; then nothing changes and the
    // result is false.
    if (field == m_timeline->textFocus())
        return bool(field);
    m_timeline->setKeyFocus(field); // its handlers run with the press (pointer)
    m_changed = true;
    return bool(field);
}

// As with the other text calls below, the picture is marked changed only if the timeline made use
// of the input.
bool RenderScene::typeText(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (!m_timeline || !m_timeline->typeKey(key, text, modifiers))
        return false;
    m_changed = true;
    return true;
}

bool RenderScene::pressText(const QPointF &stage, bool extend, bool word)
{
    if (!m_timeline || !m_timeline->pressText(stage, extend, word))
        return false;
    m_changed = true;
    return true;
}

bool RenderScene::dragText(const QPointF &stage)
{
    if (!m_timeline || !m_timeline->dragText(stage))
        return false;
    m_changed = true;
    return true;
}

bool RenderScene::wheelText(const QPointF &stage, int lines)
{
    if (!m_timeline || !m_timeline->wheelText(stage, lines))
        return false;
    m_changed = true;
    return true;
}

MovieScene::Request RenderScene::takeTextActions()
{
    return m_timeline ? toRequest(m_timeline->takeTextActions()) : Request {};
}

QVector<LoadRequest> RenderScene::takeLoadRequests()
{
    return m_timeline ? m_timeline->takeLoadRequests() : QVector<LoadRequest> {};
}

MovieScene::Request
RenderScene::variablesLoaded(const LoadRequest &request,
                             const QVector<std::pair<QString, QString>> &variables)
{
    if (!m_timeline)
        return {};
    m_changed = true;
    // An object comes before a clip when the request names both. The final true reports success;
    // loadFailed calls the same method with no variables and false.
    if (request.object)
        return toRequest(m_timeline->setLoadedObject(request.object, variables, true));
    if (!request.clip)
        return {};
    return toRequest(m_timeline->setLoadedVariables(*request.clip, variables));
}

MovieScene::Request RenderScene::soundLoaded(const LoadRequest &request, bool ok)
{
    if (!m_timeline || !request.object)
        return {};
    m_changed = true;
    return toRequest(m_timeline->setLoadedSound(request.object, ok));
}

// Sounds have a report of their own. Otherwise a loader is told in preference to an object, and a
// request with neither has nobody to tell.
MovieScene::Request RenderScene::loadFailed(const LoadRequest &request)
{
    if (request.kind == LoadRequest::Kind::Sound)
        return soundLoaded(request, false);
    if (!m_timeline || !(request.object || request.loader))
        return {};
    m_changed = true;
    if (request.loader)
        return toRequest(m_timeline->tellLoader(request.loader, QStringLiteral("onLoadError"),
                                                {targetOf(request), QStringLiteral("URLNotFound")},
                                                true));
    return toRequest(m_timeline->setLoadedObject(request.object, {}, false));
}

ScriptValue RenderScene::targetOf(const LoadRequest &request)
{
    return ScriptValue::clip(request.clip ? *request.clip : ClipLevels::root(request.level));
}

// The later wish wins where it is set; an unset one leaves the earlier value alone.
void RenderScene::merge(FrameActions &into, const FrameActions &more)
{
    if (more.gotoFrame)
        into.gotoFrame = more.gotoFrame;
    if (more.playing)
        into.playing = more.playing;
}

MovieScene::Request RenderScene::movieLoaded(const LoadRequest &request,
                                             std::shared_ptr<const SwfMovie> movie,
                                             const QString &url)
{
    if (!m_timeline || !movie)
        return {};
    m_changed = true;
    // Read here because movie is moved into the library just below and is null from then on.
    const double size = movie->header.fileLength;
    auto loaded = std::make_shared<LoadedMovie>();
    loaded->library = std::make_shared<CharacterLibrary>(std::move(movie));
    loaded->url = url;
    const ScriptValue target = targetOf(request);
    FrameActions actions;
    const auto tell = [&](const char *event, QVector<ScriptValue> args, bool done) {
        if (request.loader)
            merge(actions,
                  m_timeline->tellLoader(request.loader, QLatin1String(event), args, done));
    };
    // A loader hears the start, the bytes and the end, then the init once the first frame ran.
    tell("onLoadStart", {target}, false);
    // The file is already complete, so the bytes loaded and the total are the same number.
    tell("onLoadProgress", {target, size, size}, false);
    tell("onLoadComplete", {target}, false);
    if (request.clip)
        merge(actions, m_timeline->loadIntoClip(*request.clip, loaded));
    else if (request.level > 0)
        merge(actions, m_timeline->loadLevel(request.level, loaded));
    tell("onLoadInit", {target}, true);
    return followButtons(toRequest(actions));
}

MovieScene::Request RenderScene::unload(const LoadRequest &request)
{
    if (!m_timeline)
        return {};
    m_changed = true;
    if (request.clip)
        return followButtons(toRequest(m_timeline->unloadClip(*request.clip)));
    // A null movie empties the level. followButtons then runs because buttons under the pointer
    // may have gone with it.
    if (request.level > 0)
        return followButtons(toRequest(m_timeline->loadLevel(request.level, nullptr)));
    return {};
}
