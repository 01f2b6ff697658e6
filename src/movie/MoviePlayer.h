#pragma once

#include "movie/MovieScene.h"
#include "movie/MovieView.h"

#include <QColor>
#include <QSet>
#include <QWidget>

#include <memory>

class ContentFetcher;
class MovieLoader;
class MovieSound;
class VbTimer;

// The movie player control the windows hold. Members keep the names the windows use.
//
// Loading: writing Movie (setMovie) or calling load() reads a file at once. A movie that cannot
// be read leaves an empty player (FrameNum -1, TotalFrames 0, Movie() still gives the value
// written); load() then returns false with a message for the user, and both report it through
// lastError() and loadFailed(). An empty value unloads.
//
// An http:// or https:// address is fetched as its bytes arrive: load() returns once the fetch
// has begun. The movie shows and plays from its first frame on; TotalFrames and FrameLoaded
// follow the frames that have arrived, PercentLoaded the bytes (at least 1 once any arrived, 100
// once all are in). Playing waits on the last arrived frame until the next one comes. A fetch
// that fails (no answer, an error status, not a movie, over the size cap, cut short) leaves an
// empty player and reports through lastError() and loadFailed().
//
// Playing: a new movie starts at frame 0 and plays when autoPlay is on (the default). The clock
// runs at the movie's own frame rate (12 fps when it gives 0) from the program's TimeSource, so
// virtual time in tests drives it; it keeps running while a movie is stopped when a scene is
// plugged in, so sprites go on. Past the last frame: Loop on goes to frame 0 and on, Loop off
// stops on the last frame. Play on the last frame with Loop off starts again from frame 0.
//
// Seeking (GotoFrame, FrameNum, Back, Forward, Rewind) shows the frame and stops; it runs no
// frame actions. GotoFrame(-1) stands stopped at frame 0; frames past the last loaded one go
// to that one. Back on frame 0 and Forward on the last frame stay and stop. Rewind goes to
// frame 0 and stops.
//
// Create a test's VirtualTimeSource before the player: its timer comes from the source current
// at construction.
class MoviePlayer : public QWidget
{
    Q_OBJECT
public:
    explicit MoviePlayer(QWidget *parent = nullptr);
    ~MoviePlayer() override;

    QString Movie() const { return m_moviePath; }
    void setMovie(const QString &pathOrUrl);
    bool load(const QString &pathOrUrl, QString *error = nullptr);
    QString lastError() const { return m_lastError; }
    bool hasMovie() const { return m_movie != nullptr; }
    std::shared_ptr<const SwfMovie> movie() const { return m_movie; }

    int FrameNum() const { return m_frame; } // from 0; -1 with no movie
    void setFrameNum(int frame) { GotoFrame(frame); }
    int TotalFrames() const;
    bool Playing() const { return m_playing; }
    void setPlaying(bool playing);

    void Play();
    void Stop();
    void Back();
    void Forward();
    void Rewind();
    void GotoFrame(int frame);

    void Zoom(int percent);
    int ScaleMode() const { return m_view.scaleMode(); }
    void setScaleMode(int mode);
    // "High", "Medium" or "Low" (any case); other values are ignored.
    QString Quality2() const;
    void setQuality2(const QString &quality);
    MovieQuality quality() const { return m_quality; }
    bool Loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }

    int PercentLoaded() const;
    bool FrameLoaded(int frame) const;
    // An address whose bytes are still arriving.
    bool isLoading() const;
    // Stops fetching an address, keeping what has arrived (for an element that is going).
    void abortLoading();

    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool on) { m_autoPlay = on; }
    double frameRate() const; // frames per second the clock runs at
    const MovieView &view() const { return m_view; }

    // The display list and its drawing (the movie renderer unless replaced); without a scene
    // only the stage is painted.
    void setScene(std::unique_ptr<MovieScene> scene);
    MovieScene *scene() const { return m_scene.get(); }

    // Runs every tick that is due by the time source (the timer calls it).
    void advanceClock();
    // One tick of the clock now.
    void tick();

    // Painted around the stage and where there is no movie.
    QColor outsideColor() const { return m_outsideColor; }
    void setOutsideColor(const QColor &color);

    // The movie's sound. Stop (the player's pause) holds it, Play goes on with it, and every
    // seek silences what belonged to the old place; the movie's own stop actions leave event
    // sounds playing, as they are not part of the timeline.
    MovieSound &sound() { return *m_sound; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void movieChanged();
    void frameChanged(int frame);
    void playingChanged(bool playing);
    void loadFailed(const QString &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The movie's own buttons follow the pointer and the keys.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Tab and shift+Tab move the movie's key focus before they move the window's.
    bool event(QEvent *event) override;
    // Keys held when the focus leaves come up for the scripts: none stays down unseen.
    void focusOutEvent(QFocusEvent *event) override;

private:
    void watchFrames();
    void showDrawnFrame();
    void unloadMovie();
    void showNewMovie(std::shared_ptr<const SwfMovie> movie);
    void takeArrivedFrames();
    void fetchFinished(bool ok, const QString &error);
    void seekTo(int frame);
    void setPlayingState(bool playing);
    void apply(MovieScene::Request request);
    void playSounds();
    void playButtonSounds();
    int lastLoadedFrame() const;
    bool clockNeeded() const;
    void updateClock();
    void restartClock();
    void rearmClock();
    void notifyFrame(int before);
    bool tickOnce();
    void showTicked(bool advanced);
    void sendPointer(const QPointF &position, bool over);
    // What the movie's scripts asked to load starts; what arrives goes to the scene.
    void startLoads();
    void contentArrived(const LoadRequest &request, const QByteArray &bytes);
    void movieArrived(const LoadRequest &request, std::shared_ptr<const SwfMovie> movie,
                      const QString &url);
    void replaceMovie(std::shared_ptr<const SwfMovie> movie, const QString &url);
    void showEmptyStage(); // unloadMovieNum(0)
    int framesLoaded() const;
    QString movieAddress() const; // the movie's own, as a script's _url gives it
    // Sound.loadSound: a part of a sound from the web, and the whole of it.
    void soundArriving(const LoadRequest &request, const QByteArray &part, qint64 total);
    void soundArrived(const LoadRequest &request, const QByteArray &bytes);
    void showPointerShape();
    bool handleKeyPress(QKeyEvent *event); // true when the movie took the key
    // The view follows the scale mode and alignment the movie's scripts asked for.
    void followStage();

    std::unique_ptr<MovieLoader> m_loader;
    ContentFetcher *m_fetcher = nullptr;
    std::unique_ptr<MovieScene> m_scene;
    std::unique_ptr<MovieSound> m_sound;
    std::shared_ptr<const SwfMovie> m_movie;
    VbTimer *m_timer = nullptr;
    MovieView m_view;
    QString m_moviePath;
    QString m_lastError;
    QColor m_outsideColor = QColor(64, 64, 64);
    MovieQuality m_quality = MovieQuality::High;
    int m_frame = -1;
    bool m_replaced = false; // a script loaded another movie into level 0
    bool m_playing = false;
    bool m_loop = true;
    bool m_autoPlay = true;
    bool m_pointerDown = false; // the primary button, pressed over the player
    QSet<int> m_keysDown; // key codes the scripts saw go down
    int m_userScaleMode = 0; // what setScaleMode last chose; each new movie starts with it
    int m_stageRevision = 0; // of the movie's own stage layout, as last followed
    qint64 m_clockOrigin = 0;
    qint64 m_ticksDone = 0;
};
