#pragma once

#include "movie/render/Timeline.h"
#include "movie/script/ClipDisplay.h"

#include <vector>

// The MovieClip methods' view of a MovieTimeline's display list, for one run of scripts:
// clips made, copied, moved and removed by scripts, their bounds, hit tests, drags and
// drawings. Removed objects are kept by the timeline until its walk is over, so that a
// script removing the clip it runs in (or its parent) leaves no walk without its list.
class TimelineClips : public ClipDisplay
{
public:
    TimelineClips(MovieTimeline &timeline, MovieTimeline::Step &step, int nesting);

    std::optional<ClipPath> attach(const ClipPath &parent, const QString &exportName,
                                   const QString &name, int depth) override;
    std::optional<ClipPath> createEmpty(const ClipPath &parent, const QString &name,
                                        int depth) override;
    std::optional<ClipPath> duplicate(const ClipPath &clip, const QString &name,
                                      int depth) override;
    bool remove(const ClipPath &clip) override;
    std::optional<ClipPath> swapDepths(const ClipPath &clip, int depth) override;
    std::optional<int> depthOf(const ClipPath &clip) override;
    int nextHighestDepth(const ClipPath &clip) override;
    std::optional<ClipPath> instanceAtDepth(const ClipPath &clip, int depth) override;
    std::optional<QTransform> toStage(const ClipPath &clip) override;
    QRectF bounds(const ClipPath &clip) override;
    bool hitsPoint(const ClipPath &clip, const QPointF &stage, bool shape) override;
    QPointF pointer() override;
    void startDrag(const ClipPath &clip, bool lockCenter, std::optional<QRectF> limits) override;
    void stopDrag() override;
    void draw(const ClipPath &clip, const DrawCommand &command) override;
    void setMask(const ClipPath &clip, const std::optional<ClipPath> &mask) override;

    // Properties kept here: _width, _height, _droptarget, _xmouse, _ymouse.
    ScriptValue property(const ClipPath &clip, int index);
    void setSize(const ClipPath &clip, bool width, double pixels);
    void setGlobalProperty(int index, const ScriptValue &value);

    // After the scripts ran: clips they made run their first frame, drawings are built.
    void finish();

    // Drops the timeline's own objects, keeping the scripts'.
    static void clearTimelineObjects(TimelineState &state);
    static bool holdsScriptedObjects(const TimelineState &state);
    // What scripts gave a timeline (variables, clips, drawing), taken out and put back around a
    // rebuild; restore returns whether any clip or drawing came back.
    static TimelineState takeScripted(TimelineState &state);
    static bool restoreScripted(TimelineState &state, TimelineState kept);
    // Drags the clip being dragged to follow the pointer.
    static void followPointer(MovieTimeline &timeline);
    static std::optional<QTransform> toStage(MovieTimeline &timeline, const ClipPath &clip);
    static QRectF boundsOf(CharacterLibrary &library, const TimelineState &state, int nesting);
    // What one object of a list shows, in its own space (a button: its current state).
    static QRectF objectBoundsOf(CharacterLibrary &library, const DisplayObject &object,
                                 int nesting);

private:
    std::optional<ClipPath> place(const ClipPath &parent, quint16 id, const QString &name,
                                  int depth, const DisplayObject *copyOf);
    void changed();
    void finishDrawings();
    QString dropTargetAt(const QPointF &stage);

    MovieTimeline &m_timeline;
    MovieTimeline::Step &m_step;
    int m_nesting;
    // Clips made, where they were made: their first frame's actions are pending.
    std::vector<std::pair<const TimelineState *, ClipPath>> m_created;
};
