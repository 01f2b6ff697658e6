#pragma once

#include "movie/SwfStream.h"
#include "movie/media/SoundEvent.h"
#include "movie/render/CharacterLibrary.h"
#include "movie/script/ActionBlock.h"
#include "movie/script/ClipEvents.h"
#include "movie/script/ScriptHost.h"
#include "movie/script/ScriptValue.h"

#include "movie/render/ClipNameIndex.h"
#include "movie/render/TimelineScript.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTransform>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

struct EditTextField;
class ScriptDrawing;
class ActionInterpreter;
struct PlaceCommand;
struct ScriptRuntime;
struct TimelineState;

// One entry of a display list. Sprite instances own their timeline's state; copying an object
// copies that state deeply (snapshots rely on it).
struct DisplayObject
{
    quint16 characterId = 0;
    QTransform matrix;
    SwfColorTransform colorTransform;
    quint16 ratio = 0;
    QString name;
    int clipDepth = 0; // > 0: a mask for the depths above it up to clipDepth
    bool visible = true;
    quint8 buttonState = 0; // ButtonDefinition::State, for buttons
    quint8 blendMode = 0; // as the tag gives it
    std::optional<int> tabIndex; // SetTabIndex's; a script's tabIndex wins
    FilterListPtr filters; // null: none
    bool scripted = false; // made (or moved) by a script: the timeline's tags leave it alone
    bool scriptTransformed = false; // a script set its transform or colour: rewinds keep them
    int placedFrame = -1; // the frame whose tag placed it (timeline objects)
    std::optional<ClipPath> scriptMask; // setMask: shown only where that clip shows
    ClipActionsPtr clipActions; // a sprite instance's event handlers; null: none
    ObjectPtr variables; // a button instance's script properties (sprites keep theirs below)
    std::unique_ptr<TimelineState> sprite;
    std::shared_ptr<EditTextField> textField; // edit texts: as scripts and typing left them

    DisplayObject();
    DisplayObject(const DisplayObject &other);
    // Takes the placement fields the tag carries; the others keep their values.
    void applyPlacement(const PlaceCommand &command);
    DisplayObject &operator=(const DisplayObject &other);
    DisplayObject(DisplayObject &&) noexcept;
    DisplayObject &operator=(DisplayObject &&) noexcept;
    ~DisplayObject();
};

// A movie a script loaded into a clip or a level: its own characters and where it came from.
struct LoadedMovie
{
    CharacterLibraryPtr library;
    QString url;
};
using LoadedMoviePtr = std::shared_ptr<const LoadedMovie>;

// The state of one timeline: the movie's (spriteId 0) or a sprite instance's.
struct TimelineState
{
    quint16 spriteId = 0;
    // Set inside a loaded movie: characters come from its library; `movieRoot` marks the
    // loaded movie's own timeline (the clip or level it was loaded into).
    LoadedMoviePtr movie;
    bool movieRoot = false;
    int frame = -1; // -1 before the first frame is entered
    bool playing = true;
    bool firstActionsPending = false; // placed: its first frame's actions run after its parent's
    std::map<int, DisplayObject> objects; // by depth, drawn in ascending order
    ClipNameIndex names; // of `objects`: kept by the edits, or invalidated
    // The timeline's script variables; kept states share them (scripts are not replayed).
    ObjectPtr variables;
    // What its drawing methods drew, beneath its children; shared by kept states until changed.
    std::shared_ptr<ScriptDrawing> drawing;
    // What its Sound objects set for its sounds and its children's; made on first use.
    SoundChannelPtr soundChannel;
};

// The library of a timeline's characters: a loaded movie's own, else `outer`'s.
inline CharacterLibrary &libraryFor(const TimelineState &state, CharacterLibrary &outer)
{
    return state.movie ? *state.movie->library : outer;
}

// What the movie's own frame actions ask of the clock, resolved to a frame number.
struct FrameActions
{
    std::optional<int> gotoFrame; // 0-based
    std::optional<bool> playing;

    bool isEmpty() const { return !gotoFrame && !playing; }
    bool operator==(const FrameActions &) const = default;
};

// How the player shows the stage: its view in pixels and its scale mode (MovieView's).
struct StageView
{
    QSize pixels;
    int scaleMode = 0;
};

// The movie's timeline and every sprite's below it. Frame numbers are 0-based. Sprite
// timelines advance with each tick of the movie's clock, also while the movie itself stands
// still. Scripts run once every timeline has advanced: the unload handlers of clips that went,
// the init code of the frames entered, the load handlers of clips that came, the enter-frame
// handlers, then the frames' actions (a timeline's existing sprites before the timeline
// itself, a sprite placed on the frame after it). The movie's own actions are only reported
// (the clock that owns its frame applies them).
class MovieTimeline
{
public:
    using TraceSink = std::function<void(const QString &)>;

    // Trace output of the movie's scripts goes to `trace` (none: dropped); `url` is the
    // movie's own address (_url).
    explicit MovieTimeline(CharacterLibraryPtr library, TraceSink trace = {}, StageView view = {},
                           QString url = {});
    ~MovieTimeline();

    int frameCount() const;
    int currentFrame() const { return m_root.frame; }
    const TimelineState &root() const { return m_root; }
    CharacterLibrary &library() const { return *m_library; }
    const CharacterLibraryPtr &libraryPtr() const { return m_library; }

    // The actions of frame 0, entered on construction.
    FrameActions initialActions() const { return m_initialActions; }

    // One tick of the clock. With advanceRoot the movie enters its next frame (frame 0 after
    // the last); playing sprites advance in any case. Returns the entered frame's actions.
    FrameActions tick(bool advanceRoot);
    // A user's seek shows `frame` exactly as playing from frame 0 up to it does (sprite
    // actions on the way run, the movie's own do not), keeping what scripts made and the
    // variables. With runActions it is the movie's own goto: the target frame's actions are
    // returned, and going back keeps the clips that stay there (rewindTimeline).
    FrameActions seek(int frame, bool runActions = false);

    // The sounds of the frames entered by the last tick, or by the last seek that ran actions;
    // replays and user seeks start none.
    const QVector<SoundEvent> &soundEvents()
    {
        attachSoundChains(m_soundEvents);
        return m_soundEvents;
    }
    // The sounds of scripts that input or a finished load ran (buttons, handlers, listeners,
    // onData, onLoad) since the last call.
    QVector<SoundEvent> takeInputSounds()
    {
        attachSoundChains(m_inputSounds);
        return std::exchange(m_inputSounds, {});
    }
    // The channels a sound of the clip passes: the whole movie's, the movie's timeline's and
    // each clip's down to it (made as needed).
    SoundChain soundChainOf(const ClipPath &clip);
    // Sounds one run of scripts may ask for.
    static constexpr int maxScriptSounds = 1000;
    // Buttons: the object at a path of depths from the movie's timeline (null when there is
    // none), and a button's actions, run as the timeline holding it runs its own frame actions
    // (the movie's own are reported). touch() marks a change a replay would not make.
    DisplayObject *objectAt(const QVector<int> &path);
    FrameActions runButtonActions(const QVector<int> &path, const ActionBlock &actions);
    void touch() { m_pure = false; }

    // Edit texts (EditTextBinding.cpp). Bound fields show their variables: after the scripts
    // of a tick, a seek or a button ran, and when a test asks. The field with the focus takes
    // typed keys (true when it took the key) and writes its bound variable back.
    void syncTextFields();
    EditTextField *textFieldAt(const ClipPath &path);
    std::optional<ClipPath> textFocus();
    void setTextFocus(const std::optional<ClipPath> &path);
    bool typeKey(int key, const QString &text, Qt::KeyboardModifiers modifiers = {});
    // The pointer on fields (stage twips): a press focuses the field under it and puts the
    // caret there (extend: the selection grows to it; word: the word is selected), a move
    // with the button held selects, the wheel scrolls the field under it by lines (up > 0).
    // True when a field took it. Their scripts' asks wait in takeTextActions().
    bool pressText(const QPointF &stage, bool extend, bool word);
    bool dragText(const QPointF &stage);
    bool wheelText(const QPointF &stage, int lines);
    FrameActions takeTextActions();
    // Runs onScroller of the fields whose scroll values changed since they last heard.
    FrameActions reportScrolls();
    // A field a script made goes (removeTextField); false for any other.
    bool removeTextField(const ClipPath &path);
    // The topmost field under a point of the stage (twips) that can take the focus (or any).
    std::optional<ClipPath> textFieldUnder(const QPointF &stage, bool anyField = false);
    // A script changed a field: its drawing follows, and with `text` its bound variable.
    void textFieldChanged(const ClipPath &path, bool text);
    // An empty dynamic field (box: position and size in twips) named `name` at `depth` of the
    // clip, replacing what stood there.
    bool createTextField(const ClipPath &clip, const QString &name, int depth, const QRectF &box);

    // What the scripts asked to load since the last call (ScriptLoading.h); the player fetches
    // it and hands the variables back. The clip gets them as its own, then its onData runs.
    QVector<LoadRequest> takeLoadRequests() { return std::exchange(m_loads, {}); }
    FrameActions setLoadedVariables(const ClipPath &clip,
                                    const QVector<std::pair<QString, QString>> &variables);
    // A LoadVars object's load is over (ok false: it failed); its onLoad runs.
    FrameActions setLoadedObject(const ObjectPtr &object,
                                 const QVector<std::pair<QString, QString>> &variables, bool ok);
    // A Sound object's loadSound is over (ok false: it failed or held no sound); its onLoad
    // runs.
    FrameActions setLoadedSound(const ObjectPtr &sound, bool ok);
    static constexpr int maxLoadRequests = 64; // a tick's worth
    // Input for the scripts. The pointer's events (MouseMove, MouseDown, MouseUp) reach every
    // clip that answers them, by clip actions or handler properties, then the listeners of
    // Mouse; KeyDown and KeyUp reach the clips' clip actions and the listeners of Key, whose
    // state they update.
    FrameActions sendMouse(quint32 event);
    FrameActions sendKey(bool down, int keyCode, int ascii);
    // A key by its button-condition code to the clips' KeyPress actions; `handled` tells
    // whether one had it.
    FrameActions sendKeyPress(int code, bool *handled);
    // An event of one sprite: a button-like one (Press, Release, ...) or Data.
    FrameActions sendClipEvent(const ClipPath &path, quint32 event);
    // A sprite with button-like handlers takes the pointer as a button does.
    bool actsAsButton(const DisplayObject &object) const;
    // A script set the clip's or button's `enabled` to false: the pointer passes it by.
    bool disabledByScript(const DisplayObject &object) const;
    bool pointerHidden() const;

    // Key focus (TimelineFocus.cpp): an edit text, a button or a clip that takes it. A change
    // runs the old one's onKillFocus, the new one's onSetFocus, then Selection's listeners.
    std::optional<ClipPath> keyFocus();
    bool canTakeFocus(const ClipPath &path);
    // False when the path cannot take the focus; the handlers run with the queued scripts.
    bool setKeyFocus(const std::optional<ClipPath> &path);
    // The user gave the focus (a press, keyboard navigation), handlers run at once.
    FrameActions focusFromInput(const std::optional<ClipPath> &path, bool byKeyboard);
    // Tab: the next (or previous) object of the tab order takes the focus. False, with
    // nothing done, when the movie has none.
    bool moveFocus(bool forward, FrameActions *actions);
    // Where the focus rectangle shows, in stage twips; none when it does not.
    std::optional<QRectF> focusRectangle();
    // A script property of a clip, button or edit text, own or inherited (not run).
    ScriptValue scriptProperty(const ClipPath &path, QLatin1StringView name);
    bool usesHandCursor(const ClipPath &path);
    // A button clip shows its _up, _over or _down frame for the state (ButtonDefinition's).
    FrameActions showButtonFrame(const ClipPath &path, quint8 state);

    // The stage as scripts see it (Stage): the player's view follows the movie's own scale
    // mode and alignment, each change counted in `revision`.
    struct StageLayout
    {
        int revision = 0;
        int scaleMode = 0; // MovieView's
        QString align; // "T", "B", "L", "R" or two of them
    };
    const StageLayout &stageLayout() const { return m_stage; }
    // The player's view changed; with noScale a new size runs Stage's onResize listeners.
    FrameActions setStageView(const StageView &view);
    QSizeF stageSize() const; // pixels, as Stage.width and height give them

    // The pointer on the stage (twips), as the player last saw it: _xmouse, _ymouse and drags.
    void setPointer(const QPointF &stage);
    QPointF pointer() const { return m_pointer; }

    // Movies scripts loaded. Into a clip: it keeps its place, name, depth, transform and clip
    // actions, its content becomes the movie's own timeline (old content unloads, then its
    // load and data clip events run). Into a level above 0: the level plays above the movie
    // on the same clock (null unloads it). unloadClip leaves the clip empty.
    FrameActions loadIntoClip(const ClipPath &clip, LoadedMoviePtr movie);
    FrameActions unloadClip(const ClipPath &clip);
    FrameActions loadLevel(int level, LoadedMoviePtr movie);
    // The listeners of a MovieClipLoader hear `event` with `args`; with `done` the loader
    // waits no more.
    FrameActions tellLoader(const ObjectPtr &loader, const QString &event,
                            const QVector<ScriptValue> &args, bool done);
    const std::map<int, TimelineState> &levels() const { return m_levels; }
    // The library of the object at `path` (the one of the timeline holding it).
    CharacterLibrary &libraryAt(const ClipPath &path)
    {
        const TimelineState *holder = stateAt(path.mid(0, std::max<qsizetype>(0, path.size() - 1)));
        return holder ? libraryOf(*holder) : *m_library;
    }
    // The library whose characters a timeline shows.
    CharacterLibrary &libraryOf(const TimelineState &state) const
    {
        return state.movie ? *state.movie->library : *m_library;
    }

    // Kept states for backward seeks: one every `interval` frames, within a memory budget.
    void setSnapshotInterval(int interval) { m_snapshotInterval = std::max(1, interval); }
    int snapshotCount() const { return static_cast<int>(m_snapshots.size()); }
    int framesReplayedBySeek() const { return m_lastReplayed; }

    // Caps that keep hostile movies bounded.
    static constexpr int maxNesting = 16;
    static constexpr int maxObjects = 100000;
    static constexpr qint64 snapshotBudget = 400000; // objects over all snapshots

private:
    struct Step;
    class ScriptBridge;
    friend class TimelineClips;
    // A removed sprite's unload handlers, kept to run once the timelines have advanced.
    struct PendingUnload
    {
        ClipPath path;
        ClipActionsPtr actions;
        ObjectPtr variables;
    };

    const TimelineScript *scriptOf(const TimelineState &state) const;
    const ActionBlocks *stepTimeline(TimelineState &state, Step &step, int nesting);
    void tickChildren(TimelineState &state, Step &step, int nesting,
                      const QSet<const TimelineState *> &fresh);
    void tickSprite(TimelineState &state, Step &step, int nesting);
    void applyCommand(TimelineState &state, const PlaceCommand &command, int frame, Step &step,
                      int nesting, QSet<const TimelineState *> *fresh);
    void startSprite(DisplayObject &object, const TimelineState &parent, Step &step, int nesting,
                     LoadedMoviePtr loaded = {});
    // Where a loaded movie's own timeline stands on the way to `path`; its level's otherwise.
    ClipPath movieRootOf(const ClipPath &path);
    QString urlOf(const ClipPath &clip);
    void runActions(TimelineState &self, const ActionBlocks &actions, Step &step, int nesting);
    void runPendingActions(TimelineState &state, Step &step, int nesting);
    TimelineState *stateAt(const ClipPath &path);
    void seekSprite(TimelineState &state, int frame, Step &step, int nesting);
    // Enters an earlier frame (or the first on a loop) as a goto does; true when a clip or
    // field stayed with its own state.
    bool rewindTimeline(TimelineState &state, int target, Step &step, int nesting,
                        QSet<const TimelineState *> *fresh);
    void stepRoot(Step &step);
    FrameActions gotoBack(int frame); // the movie's own goto to an earlier frame
    // A user's seek rebuilt the list: the clips placed by the same tags keep their variables.
    void carryVariables(const TimelineState &from, TimelineState &to, int nesting);
    void maybeSnapshot();
    void tickLevels(Step &step);
    Step liveStep();
    FrameActions finishLoad(Step &step);

    CharacterLibraryPtr m_library;
    std::unique_ptr<ScriptRuntime> m_scripts;
    // (library, sprite id, frame) whose DoInitAction ran
    std::set<std::tuple<const CharacterLibrary *, int, int>> m_initialized;
    std::map<int, TimelineState> m_levels; // movies loaded into levels 1 and up
    QString m_url;
    int m_runningScripts = 0; // nested runs: collect only when none is running
    qsizetype m_collectAt = 4096; // script objects that start the next collection
    void collectScriptObjects();
    void runEnterFrameHandlers(Step &step);

    // Events: queued while the timelines advance, run once they have (runQueued).
    void queueUnload(const TimelineState &parent, int depth, const DisplayObject &object,
                     Step &step);
    void queueLoad(const TimelineState &child, const DisplayObject &object, Step &step);
    void queueScripts(const TimelineState &state, const ActionBlocks &actions, Step &step);
    void runQueued(Step &step, bool enterFrame);
    void runActionsAt(const ClipPath &path, const ActionBlocks &actions, Step &step);
    std::optional<ClipPath> findState(const TimelineState *state) const;
    FrameActions runInput(const std::function<bool(ActionInterpreter &)> &work);
    void withScripts(Step &step, const std::function<bool(ActionInterpreter &)> &work);
    // TimelineEvents.cpp
    int swfVersion() const;
    bool hasHandler(const ObjectPtr &variables, QLatin1StringView name) const;
    // A button instance at `path`, which scripts address as they address clips.
    DisplayObject *buttonObjectAt(const ClipPath &path);
    // The class scripts registered for the symbol (Object.registerClass); null: none.
    ObjectPtr registeredClassOf(quint16 characterId);
    // The names ExportAssets gives the character; null: none.
    const QStringList *exportNamesOf(quint16 characterId);
    QHash<quint16, QStringList> m_exportNames; // by character, from ExportAssets
    qsizetype m_exportTagsSeen = -1;
    bool answers(const DisplayObject &object, quint32 event) const;
    QVector<ClipPath> clipsAnswering(quint32 event) const;
    bool runClipEvent(ActionInterpreter &vm, const ClipPath &path, quint32 event, int keyCode = 0);
    bool runLoadEvents(ActionInterpreter &vm, const ClipPath &path);
    bool runUnloadEvents(ActionInterpreter &vm, const PendingUnload &gone);
    bool runEnterFrameEvents(ActionInterpreter &vm);
    // The scripts' intervals and time-outs that are due, between frames.
    FrameActions runTimers();
    // onSoundComplete of the Sound objects whose sounds ended.
    FrameActions runSoundCompletions();
    TraceSink m_trace;
    qint64 m_startedMs = 0;
    TimelineState m_root;
    bool m_pure = true; // m_root equals a replay from frame 0 to its frame
    std::map<int, TimelineState> m_snapshots;
    qint64 m_snapshotObjects = 0;
    int m_snapshotInterval = 30;
    int m_lastReplayed = 0;
    FrameActions m_initialActions;
    QVector<SoundEvent> m_soundEvents;
    QVector<SoundEvent> m_inputSounds; // of scripts run by input and loads, until taken
    SoundChannelPtr m_movieChannel = std::make_shared<SoundChannel>(); // Sound() of no clip
    SoundChannelPtr m_rootChannel = std::make_shared<SoundChannel>(); // the movie's timeline's
    // Frame sounds know their timeline only: the chain of each is found once they are taken.
    void attachSoundChains(QVector<SoundEvent> &events);
    void keepInputSounds(Step &step);
    QPointF m_pointer;
    struct Drag
    {
        bool active = false;
        ClipPath clip;
        bool lockCenter = false;
        QPointF grab; // the clip's origin less the pointer, in its parent's space
        std::optional<QRectF> limits; // twips, in the parent's space
        QString dropTarget; // slash path of the clip under the pointer, kept after the drag
    } m_drag;
    // Objects scripts removed: kept until no walk of the lists can still refer to them.
    std::vector<DisplayObject> m_removed;
    std::vector<std::weak_ptr<ScriptDrawing>> m_drawn; // drawings to finish after a script
    struct GlobalProperties
    {
        ScriptValue highQuality = 1;
        ScriptValue focusRect = 1;
        ScriptValue soundBufferTime = 5;
        ScriptValue quality = QStringLiteral("HIGH");
    } m_globals;
    std::optional<ClipPath> m_textFocus;
    struct TextDrag
    {
        ClipPath path;
        qsizetype anchor = 0;
    };
    std::optional<TextDrag> m_textDrag; // a selection the pointer is making
    FrameActions m_textActions;
    bool m_convertingText = false;
    std::vector<std::weak_ptr<ScriptObject>> m_failedConversions;
    bool convertsByScript(const ScriptValue &value);
    std::optional<QTransform> textFieldToStage(const ClipPath &path);
    static void mergeActions(FrameActions &into, const FrameActions &later);
    // Key focus on a button or a clip (edit texts have m_textFocus), and its character, so a
    // replaced object loses it.
    std::optional<std::pair<ClipPath, quint16>> m_focus;
    bool m_focusByKeyboard = false; // the rectangle shows after keyboard navigation
    struct FocusChange
    {
        std::optional<ClipPath> from;
        std::optional<ClipPath> to;
    };
    std::deque<FocusChange> m_focusChanges; // handlers still to run, after the running scripts
    bool runFocusEvents(ActionInterpreter &vm, const FocusChange &change);
    StageLayout m_stage;
    StageView m_stageView;
    QVector<LoadRequest> m_loads;
    std::vector<ObjectPtr> m_loadingObjects; // LoadVars waiting for their answer
    bool m_hasTextFields = false;
    void placedTextField(TimelineState &holder, DisplayObject &object);
};

int countObjects(const TimelineState &state);
