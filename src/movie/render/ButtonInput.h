#pragma once

#include "movie/render/Timeline.h"

#include <QPointF>
#include <QVector>

#include <deque>

// Whether the stage point lies on the shape's fills or lines, placed by `toStage`.
bool hitGeometry(const ShapeGeometryPtr &geometry, const QTransform &toStage, const QPointF &stage);

// The movie's buttons following the pointer and the keys: finds the topmost button under the
// pointer, moves button states through their transitions and runs the actions those carry,
// with the timeline holding the button as their target. Push buttons keep the pointer from
// press to release; menu buttons do not.
class ButtonInput
{
public:
    // The pointer at `stage` (twips) over the movie, or gone from it (over false), with the
    // state of its primary button.
    FrameActions pointer(MovieTimeline &timeline, const QPointF &stage, bool over, bool pressed);
    // A key by its button-condition code (1..126); `handled` tells whether a button has it.
    FrameActions key(MovieTimeline &timeline, int code, bool *handled);
    // After the display list changed under a pointer standing still: a list rebuilt by a seek
    // shows the states the buttons had, then buttons that came or went under it follow.
    FrameActions refresh(MovieTimeline &timeline);
    bool overButton() const { return !m_hovered.path.isEmpty(); }
    // The button or clip the pointer rests on; an empty path when none.
    const QVector<int> &hoveredPath() const { return m_hovered.path; }
    // Enter or space on the button or button clip with the key focus (`path`): down presses
    // it, up releases what it pressed. False when there is nothing to press or release.
    bool pressByKey(MovieTimeline &timeline, const QVector<int> &path, bool down,
                    FrameActions *result);
    // The sounds of the transitions made since the last call.
    QVector<SoundEvent> takeSounds();
    void reset() { *this = ButtonInput {}; }

    struct Target
    {
        QVector<int> path; // depths from the movie's timeline down to the button
        quint16 characterId = 0;
        bool operator==(const Target &) const = default;
    };
    // The topmost button whose hit area holds `stage`; an empty path when none.
    static Target buttonAt(MovieTimeline &timeline, const QPointF &stage);

private:
    bool isMenu(MovieTimeline &timeline, const Target &target) const;
    void transition(MovieTimeline &timeline, const Target &target, quint8 state, quint16 condition,
                    FrameActions *result);

    struct Shown
    {
        Target target;
        quint8 state = 0;
    };
    QVector<Shown> m_shown; // buttons out of their idle state
    Target m_hovered;
    Target m_captured; // a push button pressed and not yet released
    Target m_keyPressed; // pressed by a key, not yet released
    QPointF m_position;
    bool m_over = false;
    bool m_pressed = false;
    std::deque<SoundCommand> m_sounds; // copies: an action may replace the definition
    std::deque<SoundCommand> m_taken;
    QVector<SoundChain> m_soundChains; // of m_sounds: the button's timeline's
};
