/*
 * Plays a movie in a widget: a timer steps scene, sound and frame number together, and input
 * events become calls on the same scene. Many scene calls return a Request to play, stop or jump,
 * which apply() carries out; startLoads() then starts what scripts asked to load. m_frame, -1
 * without a movie, is the shared position: callers save it, let scripts run and end with
 * notifyFrame(), so several jumps give one frameChanged(). m_loader brings the movie that was
 * opened, m_fetcher what scripts load, and m_replaced tells that a fetched or empty movie has
 * taken the opened one's place.
 */
#include "movie/MoviePlayer.h"

#include "movie/ContentFetcher.h"
#include "movie/script/ScriptLoading.h"
#include "movie/script/ScriptSound.h"

#include "movie/MovieLoader.h"
#include "movie/media/MovieSound.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"
#include "platform/VbTimer.h"

#include "movie/MovieKeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DefaultFrameRate = 12;
// More ticks than this due at once means the program stalled: go on from now instead of racing.
constexpr qint64 MaxCatchUpTicks = 4;
// Frame actions that keep jumping (goto into a goto) are followed this far in one tick.
constexpr int MaxChainedGotos = 16;

} // namespace

MoviePlayer::MoviePlayer(QWidget *parent)
    : QWidget(parent)
    , m_loader(std::make_unique<MovieLoader>())
    , m_scene(std::make_unique<RenderScene>())
    , m_sound(std::make_unique<MovieSound>())
    , m_timer(new VbTimer(this))
{
    // Qt does not clear the background then, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus); // key conditions of the movie's buttons
    connect(m_timer, &VbTimer::Timer, this, &MoviePlayer::advanceClock);
    connect(m_loader.get(), &MovieLoader::progress, this, &MoviePlayer::takeArrivedFrames);
    connect(m_loader.get(), &MovieLoader::finished, this, &MoviePlayer::fetchFinished);
    m_fetcher = new ContentFetcher(this);
    connect(m_fetcher, &ContentFetcher::fetched, this, &MoviePlayer::contentArrived);
    connect(m_fetcher, &ContentFetcher::movieFetched, this, &MoviePlayer::movieArrived);
    connect(m_fetcher, &ContentFetcher::arriving, this, &MoviePlayer::soundArriving);
    // A failed sound is dropped from m_sound even when no movie is left; the scene hears of a
    // failure only while it has one.
    connect(m_fetcher, &ContentFetcher::failed, this, [this](const LoadRequest &request) {
        if (request.kind == LoadRequest::Kind::Sound)
            m_sound->dropLoaded(ScriptSound::loadedSoundOf(request.object));
        if (!m_scene || !m_movie)
            return;
        const int before = m_frame;
        apply(m_scene->loadFailed(request));
        notifyFrame(before);
        update();
    });
    m_view.setViewport(size());
    watchFrames();
}

MoviePlayer::~MoviePlayer()
{
    // A frame still being drawn is given up before this widget goes.
    m_scene.reset();
}

// The handler belongs to one scene object, so this is called again whenever setScene() puts in
// another.
void MoviePlayer::watchFrames()
{
    if (!m_scene)
        return;
    // From the drawing thread: handled here, on the widget's own.
    m_scene->setFrameReadyHandler([this] {
        QMetaObject::invokeMethod(this, &MoviePlayer::showDrawnFrame, Qt::QueuedConnection);
    });
}

void MoviePlayer::showDrawnFrame()
{
    if (!m_scene || !m_movie || !isVisible())
        return;
    // A wait of 0 takes what is ready without holding the widget's thread.
    const QRegion changed = m_scene->refresh(m_view, m_quality, devicePixelRatioF(), 0);
    if (!changed.isEmpty())
        update(changed);
}

void MoviePlayer::setMovie(const QString &pathOrUrl)
{
    load(pathOrUrl, nullptr);
}

bool MoviePlayer::load(const QString &pathOrUrl, QString *error)
{
    // Saved before unloadMovie() sets the frame to -1. Going from frame 0 of one movie straight to
    // frame 0 of the next therefore emits movieChanged() but no frameChanged().
    const int before = m_frame;
    m_moviePath = pathOrUrl;
    m_lastError.clear();
    unloadMovie();
    if (pathOrUrl.isEmpty()) {
        notifyFrame(before);
        emit movieChanged();
        return true;
    }
    QString message;
    if (!m_loader->start(pathOrUrl, &message)) {
        m_lastError = message;
        if (error)
            *error = message;
        notifyFrame(before);
        // The old movie is already gone, so a failed load is a change of movie too.
        emit movieChanged();
        emit loadFailed(message);
        update();
        return false;
    }
    if (m_loader->isLoading()) {
        // An address: the movie shows once its first frame has arrived.
        notifyFrame(before);
        emit movieChanged();
        update();
        return true;
    }
    showNewMovie(m_loader->movie());
    notifyFrame(before);
    emit movieChanged();
    update();
    return true;
}

// Gives scripts one form of address: a local name, relative or not, becomes an absolute file: URL,
// a web address is only trimmed, and empty stays empty.
QString MoviePlayer::movieAddress() const
{
    if (m_moviePath.isEmpty() || MovieLoader::isAddress(m_moviePath))
        return m_moviePath.trimmed();
    return QUrl::fromLocalFile(QFileInfo(MovieLoader::localPath(m_moviePath)).absoluteFilePath())
        .toString();
}

// Starts a movie from its first frame. It serves both a file read whole and the first snapshot of
// a movie still arriving; later snapshots go through takeArrivedFrames() and leave the position
// alone.
void MoviePlayer::showNewMovie(std::shared_ptr<const SwfMovie> movie)
{
    m_movie = std::move(movie);
    m_replaced = false;
    m_view.setStage(m_movie->header.frameSize);
    m_view.resetZoom();
    m_view.setScaleMode(m_userScaleMode);
    m_view.setAlign(Qt::AlignCenter);
    m_view.setFillsViewport(false);
    m_stageRevision = 0;
    m_frame = 0;
    // Set directly, without a signal, so that setPlayingState() below sees a real change when the
    // movie starts by itself.
    m_playing = false;
    if (m_scene) {
        m_scene->setMovieUrl(movieAddress());
        m_scene->viewChanged(size(), m_userScaleMode); // the new movie's first frame sees it
    }
    // The request is held back until m_sound has the new movie, because apply() may jump and play
    // sounds.
    const MovieScene::Request first = m_scene ? m_scene->setMovie(m_movie) : MovieScene::Request {};
    m_sound->setMovie(m_movie);
    m_sound->setPaused(!m_autoPlay);
    setPlayingState(m_autoPlay);
    playSounds();
    apply(first);
    // The old movie's fetches go and the new origin is set before startLoads(), so names the first
    // frame asks for are resolved against the new movie.
    m_fetcher->clear();
    m_fetcher->setOrigin(m_moviePath);
    startLoads();
    updateClock(); // a stopped movie with a scene still ticks
}

void MoviePlayer::takeArrivedFrames()
{
    std::shared_ptr<const SwfMovie> arrived = m_loader->movie();
    // progress() also comes for chunks that brought no new snapshot; the pointer is then the same
    // and there is nothing to take.
    if (!arrived || arrived == m_movie)
        return;
    if (!m_movie) {
        const int before = m_frame;
        showNewMovie(std::move(arrived));
        notifyFrame(before);
    } else {
        // A longer snapshot of the same movie: sound and scene swap it in, and frame and play
        // state stay as they are.
        m_movie = std::move(arrived);
        m_sound->movieGrew(m_movie);
        if (m_scene)
            m_scene->movieGrew(m_movie);
    }
    update();
}

void MoviePlayer::fetchFinished(bool ok, const QString &error)
{
    // Success needs no work: the last frames came with the progress() emitted just before.
    if (ok)
        return;
    const int before = m_frame;
    // Frames may already be showing; a movie that turns out damaged or cut is taken away again.
    unloadMovie();
    m_lastError = error;
    notifyFrame(before);
    emit loadFailed(error);
    update();
}

void MoviePlayer::abortLoading()
{
    if (m_loader->isLoading())
        m_loader->clear();
}

bool MoviePlayer::isLoading() const
{
    return !m_replaced && m_loader->isLoading();
}

void MoviePlayer::unloadMovie()
{
    // The scene lets go of the movie while m_movie still holds it.
    if (m_scene && m_movie)
        m_scene->setMovie(nullptr);
    m_sound->setMovie(nullptr);
    m_loader->clear();
    m_fetcher->clear();
    m_movie.reset();
    m_replaced = false;
    m_frame = -1;
    setPlayingState(false);
    m_view.setStage(QRect());
    m_view.resetZoom();
    // setPlayingState() does nothing when the movie was already stopped, yet a scene may have kept
    // the clock running, so the clock is checked here as well.
    updateClock();
}

int MoviePlayer::TotalFrames() const
{
    return m_movie ? int(m_movie->frames.size()) : 0;
}

void MoviePlayer::setPlaying(bool playing)
{
    if (playing)
        Play();
    else
        Stop();
}

void MoviePlayer::Play()
{
    if (!m_movie)
        return;
    // Without looping, Play() at the end starts over. A movie of one frame has nowhere to go back
    // to, and one still loading has more frames to come.
    if (!m_loop && m_frame >= TotalFrames() - 1 && TotalFrames() > 1 && !isLoading())
        seekTo(0);
    m_sound->setPaused(false);
    setPlayingState(true);
}

// Stops the main timeline and the sound only. With a scene the clock runs on, and tickOnce()
// passes it advance = false.
void MoviePlayer::Stop()
{
    m_sound->setPaused(true);
    setPlayingState(false);
}

void MoviePlayer::Back()
{
    GotoFrame(std::max(0, m_frame - 1));
}

void MoviePlayer::Forward()
{
    // May point past the end; seekTo() brings it back to the last frame that is there.
    GotoFrame(m_frame + 1);
}

void MoviePlayer::Rewind()
{
    GotoFrame(0);
}

void MoviePlayer::GotoFrame(int frame)
{
    if (!m_movie)
        return;
    seekTo(frame);
    m_sound->setPaused(true);
    setPlayingState(false);
}

// A jump from outside the movie: all sound is silenced and the scene is sought with false. The
// movie's own jumps go through apply(), which passes true and lets event sounds go on.
void MoviePlayer::seekTo(int frame)
{
    const int before = m_frame;
    // With 10 frames arrived, a request for 25 lands on 9; with none, on 0.
    frame = std::clamp(frame, 0, lastLoadedFrame());
    m_sound->silence();
    if (m_scene)
        m_scene->seek(frame, false);
    m_frame = frame;
    notifyFrame(before);
    update();
}

int MoviePlayer::lastLoadedFrame() const
{
    return std::max(0, framesLoaded() - 1);
}

int MoviePlayer::framesLoaded() const
{
    return m_replaced ? TotalFrames() : m_loader->framesLoaded();
}

void MoviePlayer::setPlayingState(bool playing)
{
    if (playing == m_playing)
        return;
    // Set before updateClock(), which decides from it whether the timer is needed.
    m_playing = playing;
    updateClock();
    emit playingChanged(playing);
}

// Carries out what a scene call asked for. Entering a frame can itself return a request, so this
// loops: frame 3 may send it to 8 and 8 on to 2. Two frames that keep sending it to each other are
// left after MaxChainedGotos rounds, and the next tick goes on from there.
void MoviePlayer::apply(MovieScene::Request request)
{
    // Done even for an empty request, since scripts may have changed the stage's scaling or
    // alignment without asking for a jump.
    followStage();
    for (int i = 0; i < MaxChainedGotos && !request.isEmpty(); ++i) {
        if (request.playing)
            setPlayingState(*request.playing);
        // A request that only plays or stops ends here.
        if (!request.gotoFrame)
            break;
        const int target = std::clamp(*request.gotoFrame, 0, lastLoadedFrame());
        m_frame = target;
        request = m_scene ? m_scene->seek(target, true) : MovieScene::Request {};
        // The movie's own jump: event sounds go on, the streams start again at the target.
        m_sound->restartStreams();
        playSounds();
    }
    playButtonSounds(); // what input's and loads' scripts started
}

// For a frame that was entered or content that was loaded. Input handlers call playButtonSounds()
// alone, so a mouse move does not hand the frame's own sound events to m_sound again.
void MoviePlayer::playSounds()
{
    if (!m_scene)
        return;
    m_sound->play(m_scene->soundEvents());
    playButtonSounds();
}

void MoviePlayer::playButtonSounds()
{
    if (m_scene)
        m_sound->play(m_scene->takeButtonSounds());
}

void MoviePlayer::Zoom(int percent)
{
    m_view.zoom(percent);
    update();
}

void MoviePlayer::setScaleMode(int mode)
{
    m_view.setScaleMode(mode);
    // Read back from the view, so that what is kept for the next movie is the mode the view
    // settled on.
    m_userScaleMode = m_view.scaleMode();
    m_view.setFillsViewport(false);
    if (m_scene && m_movie) {
        const int before = m_frame;
        // Scripts can react to the new mode, so the answer goes through apply() like any other.
        apply(m_scene->viewChanged(size(), m_view.scaleMode()));
        notifyFrame(before);
    }
    update();
}

void MoviePlayer::followStage()
{
    if (!m_scene || !m_movie)
        return;
    const MovieScene::StageLayout layout = m_scene->stageLayout();
    // Without a new revision the view is left alone; otherwise each tick would undo a scale mode
    // set through setScaleMode().
    if (layout.revision == m_stageRevision)
        return;
    m_stageRevision = layout.revision;
    m_view.setScaleMode(layout.scaleMode);
    m_view.setAlign(layout.align);
    m_view.setFillsViewport(true);
    update();
}

QString MoviePlayer::Quality2() const
{
    switch (m_quality) {
    case MovieQuality::High:
        return QStringLiteral("High");
    case MovieQuality::Medium:
        return QStringLiteral("Medium");
    case MovieQuality::Low:
        return QStringLiteral("Low");
    }
    return {};
}

// Case and outer spaces do not matter; any other text leaves the quality as it was.
void MoviePlayer::setQuality2(const QString &quality)
{
    const QString q = quality.trimmed();
    if (q.compare(QLatin1String("High"), Qt::CaseInsensitive) == 0)
        m_quality = MovieQuality::High;
    else if (q.compare(QLatin1String("Medium"), Qt::CaseInsensitive) == 0)
        m_quality = MovieQuality::Medium;
    else if (q.compare(QLatin1String("Low"), Qt::CaseInsensitive) == 0)
        m_quality = MovieQuality::Low;
    else
        return;
    update();
}

int MoviePlayer::PercentLoaded() const
{
    return m_replaced ? 100 : m_loader->percentLoaded();
}

bool MoviePlayer::FrameLoaded(int frame) const
{
    return m_movie && frame >= 0 && frame < framesLoaded();
}

double MoviePlayer::frameRate() const
{
    // A rate of 0 must not get through: the clock divides by it.
    const double rate = m_movie ? m_movie->header.frameRate : 0;
    return rate > 0 ? rate : DefaultFrameRate;
}

// Changes the scene under a running movie. The old one lets go of the movie, the new one is given
// it and brought to the present frame. The scene may be null, and since a scene alone keeps the
// clock going, the clock is checked afterwards.
void MoviePlayer::setScene(std::unique_ptr<MovieScene> scene)
{
    m_sound->silence();
    if (m_scene && m_movie)
        m_scene->setMovie(nullptr);
    m_scene = std::move(scene);
    watchFrames();
    if (m_scene && m_movie) {
        m_scene->setMovie(m_movie);
        if (m_frame > 0)
            m_scene->seek(m_frame, false);
    }
    updateClock();
    update();
}

void MoviePlayer::tick()
{
    if (m_movie)
        showTicked(tickOnce());
}

// Returns whether the movie entered its next frame.
bool MoviePlayer::tickOnce()
{
    if (!m_movie)
        return false;
    m_sound->keepUp();
    const int before = m_frame;
    const int total = TotalFrames();
    bool advance = false;
    // On frame 9 of 10 the movie waits if more is arriving, goes to 0 if it loops, and otherwise
    // stops. A looping movie of one frame does advance, from 0 to 0, so the scene enters its frame
    // again without a frameChanged().
    if (m_playing) {
        if (m_frame + 1 < total)
            advance = true;
        else if (isLoading())
            advance = false; // waits on the last frame that has arrived
        else if (m_loop)
            advance = true;
        else
            setPlayingState(false); // the last frame, no loop
    }
    // Called even when the main timeline stands still, so the scene goes on ticking in a stopped
    // movie.
    const MovieScene::Request request = m_scene ? m_scene->tick(advance) : MovieScene::Request {};
    // Moved before apply(), which may then overwrite it with the target of a jump.
    if (advance)
        m_frame = (m_frame + 1) % std::max(1, total);
    playSounds();
    apply(request);
    startLoads();
    notifyFrame(before);
    showPointerShape();
    return advance;
}

void MoviePlayer::showTicked(bool advanced)
{
    if (!m_scene) {
        if (advanced)
            update();
        return;
    }
    // Hidden, nothing is drawn: the paint when shown again draws the frame as it then is.
    if (!isVisible())
        return;
    // A frame drawn quickly shows at once; one that takes longer shows once it is ready,
    // without holding this thread past the next tick.
    const int wait = int(std::min(250.0, 1000.0 / frameRate()));
    // Waits at most one frame's time, capped at 250 ms: about 83 ms at 12 frames a second, 250
    // rather than 500 at 2. What is not ready by then comes through showDrawnFrame().
    const QRegion changed = m_scene->refresh(m_view, m_quality, devicePixelRatioF(), wait);
    if (!changed.isEmpty())
        update(changed);
}

bool MoviePlayer::clockNeeded() const
{
    return m_movie && (m_playing || m_scene);
}

void MoviePlayer::updateClock()
{
    const bool needed = clockNeeded();
    // Acts only on a change, so repeated calls do not restart the clock and shift its ticks.
    if (needed == m_timer->Enabled())
        return;
    if (needed) {
        restartClock();
        m_timer->setEnabled(true);
    } else {
        m_timer->setEnabled(false);
    }
}

// Ticks are counted from this origin, so it has to be set anew when the frame rate changes.
void MoviePlayer::restartClock()
{
    m_clockOrigin = TimeSource::current().elapsedMs();
    m_ticksDone = 0;
    rearmClock();
}

// Aims the timer at the next tick's exact time, so the average rate is the movie's own.
void MoviePlayer::rearmClock()
{
    const double period = 1000.0 / frameRate();
    // Each due time is worked out from the origin, so rounding does not add up: at 12 frames a
    // second the ticks fall at 84 and 167 ms. Rounding up keeps the timer from aiming before the
    // tick is due.
    const qint64 nextDue = m_clockOrigin + qint64(std::ceil((m_ticksDone + 1) * period));
    const qint64 now = TimeSource::current().elapsedMs();
    // A tick that is already overdue gets 1 ms.
    m_timer->setInterval(int(std::clamp<qint64>(nextDue - now, 1, 65535)));
}

void MoviePlayer::advanceClock()
{
    if (!clockNeeded())
        return;
    const qint64 now = TimeSource::current().elapsedMs();
    if (m_playing && m_sound->streamAhead()) {
        // The sound is the clock while a stream plays: wait for the device to catch up.
        m_clockOrigin = now - qint64(std::ceil(m_ticksDone * 1000.0 / frameRate()));
        rearmClock();
        return;
    }
    // At 12 frames a second, 260 ms after the origin 3 ticks are due; with 1 done, 2 are run.
    const qint64 due = qint64(std::floor((now - m_clockOrigin) * frameRate() / 1000.0));
    qint64 count = due - m_ticksDone;
    // The missed ticks are given up: one is run and counting starts again from now.
    if (count > MaxCatchUpTicks) {
        m_clockOrigin = now;
        m_ticksDone = 0;
        count = 1;
    } else {
        // Updated before the ticks run, because a tick can replace the movie and restart the
        // clock, and writing the count afterwards would spoil the new one. A timer that fires
        // early leaves the count as it is and runs nothing.
        m_ticksDone = std::max(m_ticksDone, due);
    }
    // Ticks caught up on are drawn once, as they end.
    bool advanced = false;
    bool ticked = false;
    // Asked again each round, since scripts or listeners may have taken the movie away during a
    // tick.
    for (qint64 i = 0; i < count && clockNeeded(); ++i) {
        advanced = tickOnce() || advanced;
        ticked = true;
    }
    if (ticked && m_movie)
        showTicked(advanced);
    if (clockNeeded())
        rearmClock();
}

void MoviePlayer::notifyFrame(int before)
{
    if (m_frame != before)
        emit frameChanged(m_frame);
}

void MoviePlayer::setOutsideColor(const QColor &color)
{
    m_outsideColor = color;
    update();
}

QSize MoviePlayer::sizeHint() const
{
    // The header's frame is in twentieths of a pixel: 11000 by 8000 gives 550 by 400.
    if (m_movie && !m_movie->header.frameSize.isEmpty())
        return m_movie->header.frameSize.size() / 20;
    return QSize(550, 400);
}

void MoviePlayer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region()); // tells the scene what this paint covers
    painter.fillRect(rect(), m_outsideColor);
    if (!m_movie)
        return;
    // setClipRect() replaces the clip set above, so it is put back before the scene paints and
    // reads it.
    painter.save();
    painter.setClipRect(m_view.stageRect());
    painter.fillRect(m_view.stageRect(), m_movie->background);
    painter.restore();
    if (m_scene)
        m_scene->paint(painter, m_view, m_quality);
}

void MoviePlayer::resizeEvent(QResizeEvent *event)
{
    m_view.setViewport(event->size());
    if (m_scene && m_movie) {
        const int before = m_frame;
        apply(m_scene->viewChanged(event->size(), m_view.scaleMode()));
        notifyFrame(before);
    } else if (m_scene) {
        // Without a movie the scene still learns the size, but there is no frame for a request to
        // act on.
        m_scene->viewChanged(event->size(), m_view.scaleMode());
    }
    QWidget::resizeEvent(event);
}

namespace {

// Button-condition codes of the keys a movie's buttons can wait for; 0 for the others.
int buttonKeyCode(const QKeyEvent &event)
{
    // Named keys come before the text, because Enter, Tab and Escape carry a character too. These
    // numbers are not the scripts' key codes: Left is 1 and Tab is 18 here.
    switch (event.key()) {
    case Qt::Key_Left:
        return 1;
    case Qt::Key_Right:
        return 2;
    case Qt::Key_Home:
        return 3;
    case Qt::Key_End:
        return 4;
    case Qt::Key_Insert:
        return 5;
    case Qt::Key_Delete:
        return 6;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Up:
        return 14;
    case Qt::Key_Down:
        return 15;
    case Qt::Key_PageUp:
        return 16;
    case Qt::Key_PageDown:
        return 17;
    case Qt::Key_Tab:
        return 18;
    case Qt::Key_Escape:
        return 19;
    default:
        break;
    }
    // Letters keep their case, so "a" waits as 97 and "A" as 65.
    const QString text = event.text();
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126)
        return text[0].unicode();
    return 0;
}

} // namespace

// Moves, presses, releases and leaving all end up here, with m_pointerDown telling them apart, so
// callers set that flag first. The position is in widget coordinates and is mapped to the stage
// through the view.
void MoviePlayer::sendPointer(const QPointF &position, bool over)
{
    if (!m_scene || !m_movie)
        return;
    const int before = m_frame;
    m_view.setViewport(size()); // also before the first resize event
    const QPointF stage = m_view.viewportToStage().map(position);
    apply(m_scene->pointer(stage, over, m_pointerDown));
    startLoads();
    playButtonSounds();
    notifyFrame(before);
    showPointerShape();
    update();
}

void MoviePlayer::showPointerShape()
{
    // A pointer hidden by the movie stays hidden over its buttons too.
    if (m_scene && m_movie && m_scene->pointerHidden())
        setCursor(Qt::BlankCursor);
    else if (m_scene && m_movie && m_scene->pointerOverButton())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void MoviePlayer::mouseMoveEvent(QMouseEvent *event)
{
    // A drag with the button held extends the text selection before the scene hears of the move.
    if (m_pointerDown && m_scene && m_movie) {
        m_view.setViewport(size());
        if (m_scene->dragText(m_view.viewportToStage().map(event->position()))) {
            apply(m_scene->takeTextActions());
            update();
        }
    }
    // While a button is held Qt goes on sending moves from outside the widget, so being over it
    // has to be tested.
    sendPointer(event->position(), rect().contains(event->position().toPoint()));
}

// Double-clicks arrive here as well, since Qt's default double-click handler calls this one; the
// event's type tells them apart.
void MoviePlayer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pointerDown = true;
    if (m_scene && m_movie) {
        m_view.setViewport(size());
        // A second press of a double-click selects the word under the pointer.
        m_scene->pressText(m_view.viewportToStage().map(event->position()),
                           event->modifiers() & Qt::ShiftModifier,
                           event->type() == QEvent::MouseButtonDblClick);
        apply(m_scene->takeTextActions());
    }
    sendPointer(event->position(), true);
}

void MoviePlayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before sendPointer(), which makes the call a release; the position tells the scene
    // whether it happened inside.
    m_pointerDown = false;
    sendPointer(event->position(), rect().contains(event->position().toPoint()));
}

void MoviePlayer::leaveEvent(QEvent *event)
{
    // With the button held the movie keeps following the pointer outside. Otherwise the scene is
    // told that the pointer is gone, with a position off the widget.
    if (!m_pointerDown)
        sendPointer(QPointF(-1, -1), false);
    QWidget::leaveEvent(event);
}

namespace {

bool isTab(const QKeyEvent &event)
{
    // Qt reports Shift+Tab as Backtab. With Ctrl or Alt the key is left to the usual handling.
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
        !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool pressesButton(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
        event.key() == Qt::Key_Space;
}

} // namespace

bool MoviePlayer::event(QEvent *event)
{
    // Tab is caught here because QWidget::event() would use it to move the focus between controls
    // before keyPressEvent() could see it.
    if (event->type() == QEvent::KeyPress && m_scene && m_movie) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isTab(*key)) {
            // Once the movie has nothing left to take the focus, it goes on to the window's
            // next control.
            if (!handleKeyPress(key))
                focusNextPrevChild(key->key() == Qt::Key_Tab &&
                                   !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::event(event);
}

void MoviePlayer::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeyPress(event))
        QWidget::keyPressEvent(event);
}

// Offers a key to the edit text first, then to the scripts, to the buttons waiting for it and last
// to the focused button. Returns whether one of the text, button or focus steps took it; if not,
// the caller passes it on. Being heard by scripts does not count as taken.
bool MoviePlayer::handleKeyPress(QKeyEvent *event)
{
    const bool tab = isTab(*event);
    // A key typed into the edit text with the focus is no button's; the scripts still hear it.
    const bool typed = !tab && m_scene && m_movie &&
        m_scene->typeText(event->key(), event->text(), event->modifiers());
    if (typed)
        apply(m_scene->takeTextActions());
    // Typed text gets button code 0 and so skips the buttons, while the script code is still
    // worked out.
    const int code = typed ? 0 : buttonKeyCode(*event);
    const int scriptCode = MovieKeys::keyCode(*event);
    bool handled = typed;
    if (typed)
        update();
    if ((code || scriptCode) && m_scene && m_movie) {
        const int before = m_frame;
        // The scripts hear the key go down before the buttons and clips waiting for it.
        if (scriptCode) {
            // Remembered so that focusOutEvent() can release it. A repeating key stays in the set
            // once, but scripts hear each repeat.
            m_keysDown.insert(scriptCode);
            apply(m_scene->keyChange(scriptCode, MovieKeys::ascii(*event), true));
        }
        if (code)
            apply(m_scene->key(code, &handled));
        // Enter and Space press the focused button here, unless they were typed as text;
        // keyReleaseEvent() lets it go again.
        MovieScene::Request request;
        // Tab moves the key focus unless a button's key action took it.
        if (tab && !handled &&
            m_scene->moveFocus(!(event->modifiers() & Qt::ShiftModifier) &&
                                   event->key() == Qt::Key_Tab,
                               &request)) {
            handled = true;
            apply(request);
        } else if (!typed && pressesButton(*event) && m_scene->pressFocused(true, &request)) {
            handled = true;
            apply(request);
        }
        startLoads();
        playButtonSounds();
        notifyFrame(before);
        showPointerShape();
        update();
    }
    return handled;
}

void MoviePlayer::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the edit text under the pointer, a notch the system's lines at a time.
    const int notches = event->angleDelta().y() / 120;
    // One notch is 120 units, so 240 gives 2 and, at 3 lines a notch, 6 lines. A smaller turn
    // gives 0 and goes to the parent, as does one over no text that scrolls.
    if (m_scene && m_movie && notches) {
        m_view.setViewport(size());
        if (m_scene->wheelText(m_view.viewportToStage().map(event->position()),
                               notches * QApplication::wheelScrollLines())) {
            apply(m_scene->takeTextActions());
            update();
            event->accept();
            return;
        }
    }
    QWidget::wheelEvent(event);
}

// Passes on what scripts asked for since the last call. Fetches answer later through signals,
// while an unload is done at once and may itself ask for a jump. It is called after scripts have
// run, or their requests would wait for the next tick.
void MoviePlayer::startLoads()
{
    if (!m_scene)
        return;
    for (const LoadRequest &request : m_scene->takeLoadRequests()) {
        if (request.kind != LoadRequest::Kind::Unload) {
            m_fetcher->fetch(request);
        } else if (request.level == 0) {
            showEmptyStage();
            return; // the rest belonged to the movie that went
        } else {
            const int before = m_frame;
            apply(m_scene->unload(request));
            playSounds();
            notifyFrame(before);
        }
    }
}

void MoviePlayer::contentArrived(const LoadRequest &request, const QByteArray &bytes)
{
    if (!m_scene || !m_movie)
        return;
    // A movie does not come this way: it is delivered parsed, through movieArrived().
    if (request.kind == LoadRequest::Kind::Variables) {
        const int before = m_frame;
        apply(m_scene->variablesLoaded(request, ScriptLoading::decodeVariables(bytes)));
        notifyFrame(before);
    } else if (request.kind == LoadRequest::Kind::Sound) {
        soundArrived(request, bytes);
    }
    // Scripts that ran on the arrival may have asked for more.
    startLoads();
    update();
}

void MoviePlayer::movieArrived(const LoadRequest &request, std::shared_ptr<const SwfMovie> movie,
                               const QString &url)
{
    if (!m_scene || !m_movie)
        return;
    // Any other level is put into the running scene and leaves the main movie in place.
    if (request.level == 0) {
        replaceMovie(std::move(movie), url);
        return;
    }
    const int before = m_frame;
    apply(m_scene->movieLoaded(request, std::move(movie), url));
    playSounds();
    notifyFrame(before);
    startLoads();
    update();
}

// A movie loaded into level 0 takes the whole player: every level goes, its own frame rate
// and background take over, and the stage keeps the size the player laid out.
void MoviePlayer::replaceMovie(std::shared_ptr<const SwfMovie> movie, const QString &url)
{
    const int before = m_frame;
    // From here on m_replaced makes the frame and percent figures ignore the loader, as the new
    // movie is whole.
    if (m_loader->isLoading())
        m_loader->clear(); // the first movie's rest is no longer wanted
    // Whatever is still on its way was asked for by the movie that goes.
    m_fetcher->clear();
    m_sound->silence();
    m_movie = std::move(movie);
    m_replaced = true;
    m_frame = 0;
    if (m_scene)
        m_scene->setMovieUrl(url);
    const MovieScene::Request first = m_scene ? m_scene->setMovie(m_movie) : MovieScene::Request {};
    m_sound->setMovie(m_movie);
    m_sound->setPaused(!m_autoPlay);
    setPlayingState(m_autoPlay); // it starts as a movie just opened does
    playSounds();
    apply(first);
    // The frame rate may differ, and updateClock() would leave a running timer on the old origin
    // and interval.
    restartClock();
    startLoads();
    notifyFrame(before);
    update();
}

// Level 0 is unloaded by putting an empty movie in its place, so there is still a movie, with the
// same stage size and frame rate, and the clock and scene go on as usual.
void MoviePlayer::showEmptyStage()
{
    if (!m_movie)
        return;
    // One empty frame with the movie's header: nothing shows but its background.
    auto empty = std::make_shared<SwfMovie>();
    empty->header = m_movie->header;
    // Keeps the header in step with the single frame added below.
    empty->header.headerFrameCount = 1;
    empty->background = m_movie->background;
    empty->tags.append(SwfTag {1, 0, 0}); // ShowFrame
    empty->frames.append(SwfFrame {0, 1, QString()});
    replaceMovie(std::move(empty), QString());
}

void MoviePlayer::soundArriving(const LoadRequest &request, const QByteArray &part, qint64 total)
{
    const LoadedSoundPtr sound = ScriptSound::loadedSoundOf(request.object);
    // Parts for a sound that is already complete are dropped.
    if (!sound || sound->complete || !m_movie)
        return;
    sound->bytesLoaded += part.size();
    sound->bytesTotal = total;
    // The parts of a sound that does not stream are only counted here; soundArrived() decodes it
    // from the whole.
    if (sound->streaming)
        m_sound->streamLoaded(sound, part, false);
}

void MoviePlayer::soundArrived(const LoadRequest &request, const QByteArray &bytes)
{
    const LoadedSoundPtr sound = ScriptSound::loadedSoundOf(request.object);
    if (!sound || sound->complete)
        return; // the object loads something else by now
    // What arrived in parts is in `bytes` too.
    const QByteArrayView rest = QByteArrayView(bytes).sliced(
        std::min<qsizetype>(bytes.size(), qsizetype(sound->bytesLoaded)));
    sound->complete = true;
    sound->bytesLoaded = sound->bytesTotal = bytes.size();
    bool ok = true;
    if (sound->streaming)
        ok = m_sound->streamLoaded(sound, rest, true);
    else
        ok = m_sound->decodeLoaded(*sound, bytes);
    const int before = m_frame;
    // The scene is not tested here because contentArrived(), the caller, has done so. Scripts hear
    // of a failed decode too, through ok.
    apply(m_scene->soundLoaded(request, ok));
    notifyFrame(before);
}

void MoviePlayer::keyReleaseEvent(QKeyEvent *event)
{
    const int scriptCode = MovieKeys::keyCode(*event);
    // Qt also sends releases while a held key repeats; taking them would make the key look up to
    // scripts while it is down.
    if (!scriptCode || event->isAutoRepeat() || !m_scene || !m_movie) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const int before = m_frame;
    m_keysDown.remove(scriptCode);
    apply(m_scene->keyChange(scriptCode, MovieKeys::ascii(*event), false));
    MovieScene::Request request;
    if (pressesButton(*event) && m_scene->pressFocused(false, &request)) {
        apply(request);
        startLoads();
        playButtonSounds();
    }
    notifyFrame(before);
    showPointerShape();
    update();
}

void MoviePlayer::focusOutEvent(QFocusEvent *event)
{
    // Once the focus is gone the releases go elsewhere, so held keys would stay down for the
    // scripts. The set is emptied before they run, so losing the focus again meanwhile cannot
    // release a key twice.
    const QSet<int> held = std::exchange(m_keysDown, {});
    if (m_scene && m_movie && !held.isEmpty()) {
        const int before = m_frame;
        for (const int code : held)
            apply(m_scene->keyChange(code, 0, false));
        notifyFrame(before);
        update();
    }
    QWidget::focusOutEvent(event);
}
