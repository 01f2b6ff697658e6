#pragma once

#include "movie/MovieView.h"
#include "movie/SwfMovie.h"

#include "movie/media/SoundEvent.h"
#include "movie/script/ScriptHost.h"
#include <QRegion>

#include <QVector>

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

enum class MovieQuality { High, Medium, Low };

// What keeps a movie's display list and draws it, plugged into MoviePlayer. The player owns
// the clock and the movie's playhead; the scene follows them and reports what the movie's own
// frame actions ask for. Frame numbers are 0-based and follow SwfMovie::frames.
class MovieScene
{
public:
    // Asked by the frame actions just run (e.g. Stop, GotoFrame, Play).
    struct Request
    {
        std::optional<int> gotoFrame;
        std::optional<bool> playing;

        bool isEmpty() const { return !gotoFrame && !playing; }
    };

    virtual ~MovieScene() = default;

    // A new movie (null: none); frame 0 is entered and its actions reported.
    virtual Request setMovie(std::shared_ptr<const SwfMovie> movie) = 0;
    // More of the same movie has arrived: the same tags and frames and more after them. The
    // display list and the playhead stay as they are.
    virtual void movieGrew(std::shared_ptr<const SwfMovie> movie) { (void)movie; }
    // One clock tick: with advanceRoot the movie enters its next frame (frame 0 after the
    // last); sprites advance in any case. Reports the movie's entered frame's actions.
    virtual Request tick(bool advanceRoot) = 0;
    // Shows `frame` as playing up to it would. A user's seek runs no actions; a frame action's
    // goto (runActions) reports the target frame's actions.
    virtual Request seek(int frame, bool runActions) = 0;
    // The sounds the last tick, or the last seek that ran actions, asked for.
    virtual QVector<SoundEvent> soundEvents() const { return {}; }
    // The sounds of the buttons' transitions, and of the scripts that input and loads ran, since
    // the last call; valid until the next.
    virtual QVector<SoundEvent> takeButtonSounds() { return {}; }
    // The movie's own interaction. The pointer at `stage` (twips) over the player, or gone from
    // it (over false), with its primary button; a key by its button-condition code (1..126).
    virtual Request pointer(const QPointF &stage, bool over, bool pressed)
    {
        Q_UNUSED(stage);
        Q_UNUSED(over);
        Q_UNUSED(pressed);
        return {};
    }
    virtual Request key(int code, bool *handled)
    {
        Q_UNUSED(code);
        *handled = false;
        return {};
    }
    // A key went down or up, for the movie's scripts: its key code as they number keys, and
    // its character code (0: none).
    virtual Request keyChange(int keyCode, int ascii, bool down)
    {
        Q_UNUSED(keyCode);
        Q_UNUSED(ascii);
        Q_UNUSED(down);
        return {};
    }
    // Key focus: Tab moves it along the movie's tab order (false when nothing there takes
    // it); Enter or space presses the button with the focus (down) and releases it (up).
    virtual bool moveFocus(bool forward, Request *request)
    {
        Q_UNUSED(forward);
        Q_UNUSED(request);
        return false;
    }
    virtual bool pressFocused(bool down, Request *request)
    {
        Q_UNUSED(down);
        Q_UNUSED(request);
        return false;
    }
    // The player's view: its size in pixels and the scale mode it shows the movie with.
    virtual Request viewChanged(const QSize &pixels, int scaleMode)
    {
        Q_UNUSED(pixels);
        Q_UNUSED(scaleMode);
        return {};
    }
    // What the movie's scripts ask of the view (Stage.scaleMode and Stage.align); `revision`
    // grows with each change they make.
    struct StageLayout
    {
        int revision = 0;
        int scaleMode = 0;
        Qt::Alignment align;
    };
    virtual StageLayout stageLayout() const { return {}; }
    // Whether the pointer rests on something the movie lets the user click.
    virtual bool pointerOverButton() const { return false; }
    // Edit texts: a press at `stage` (twips) gives the keyboard focus to the field under it,
    // or takes it away; a key (a Qt key code and its text) goes to the field with the focus.
    // True when a field took it.
    virtual bool focusText(const QPointF &stage)
    {
        Q_UNUSED(stage);
        return false;
    }
    virtual bool typeText(int key, const QString &text, Qt::KeyboardModifiers modifiers = {})
    {
        Q_UNUSED(key);
        Q_UNUSED(text);
        Q_UNUSED(modifiers);
        return false;
    }
    // The pointer on edit texts: a press puts the caret where it is (extend: the selection
    // grows to it; word: a double-click selects the word), a move with the button held
    // selects, the wheel scrolls the field under it by lines (up > 0). True when a field
    // took it. What the fields' scripts then asked of the clock is in takeTextActions().
    virtual bool pressText(const QPointF &stage, bool extend, bool word)
    {
        Q_UNUSED(extend);
        Q_UNUSED(word);
        return focusText(stage);
    }
    virtual bool dragText(const QPointF &stage)
    {
        Q_UNUSED(stage);
        return false;
    }
    virtual bool wheelText(const QPointF &stage, int lines)
    {
        Q_UNUSED(stage);
        Q_UNUSED(lines);
        return false;
    }
    virtual Request takeTextActions() { return {}; }
    // What the movie's scripts asked to load since the last call, and what arrived for it:
    // variables for a clip or level, a movie for a level (null unloads it).
    virtual QVector<LoadRequest> takeLoadRequests() { return {}; }
    virtual Request variablesLoaded(const LoadRequest &request,
                                    const QVector<std::pair<QString, QString>> &variables)
    {
        Q_UNUSED(request);
        Q_UNUSED(variables);
        return {};
    }
    // A sound a Sound object loaded is all in (ok false: it holds no sound).
    virtual Request soundLoaded(const LoadRequest &request, bool ok)
    {
        Q_UNUSED(request);
        Q_UNUSED(ok);
        return {};
    }
    // A load that could not be had (refused, missing, too large, not a movie).
    virtual Request loadFailed(const LoadRequest &request)
    {
        Q_UNUSED(request);
        return {};
    }
    // A movie arrived for a load into a clip or a level above 0, from `url`; unload() empties
    // the clip or the level the request names.
    virtual Request movieLoaded(const LoadRequest &request, std::shared_ptr<const SwfMovie> movie,
                                const QString &url)
    {
        Q_UNUSED(request);
        Q_UNUSED(movie);
        Q_UNUSED(url);
        return {};
    }
    virtual Request unload(const LoadRequest &request)
    {
        Q_UNUSED(request);
        return {};
    }
    // The address of the movies set afterwards (their _url).
    virtual void setMovieUrl(const QString &url) { Q_UNUSED(url); }
    // The movie's scripts hid the pointer.
    virtual bool pointerHidden() const { return false; }
    // After ticks, or once a frame is ready: brings the frame drawn for `view` up to date and
    // returns the part of the viewport that changed, empty when nothing did, so that only that
    // is painted again. Without a kept frame, everything may have. A scene that draws off the
    // calling thread may wait up to `waitMs` for a frame it starts; one not ready by then is
    // shown once it is (see setFrameReadyHandler).
    virtual QRegion refresh(const MovieView &view, MovieQuality quality, qreal pixelRatio,
                            int waitMs)
    {
        (void)quality;
        (void)pixelRatio;
        (void)waitMs;
        return QRegion(QRect(QPoint(0, 0), view.viewport()));
    }
    // Called, from any thread, when a frame drawn off the calling thread is ready for
    // refresh(); never once the scene is gone.
    virtual void setFrameReadyHandler(std::function<void()> ready) { (void)ready; }
    // Draws the current frame; the stage is already filled with the movie's background. Waits
    // at most a short while for a frame being drawn: until it is ready, the last one shows.
    virtual void paint(QPainter &painter, const MovieView &view, MovieQuality quality) = 0;
};
