#pragma once

#include "movie/render/ShapeStyle.h"
#include "movie/script/ScriptValue.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>

// One call of a clip's drawing methods, in the clip's own twips.
struct DrawCommand
{
    // LineFill: the line in force paints with `fill` (lineGradientStyle).
    enum class Kind {
        LineStyle,
        NoLine,
        LineFill,
        BeginFill,
        EndFill,
        MoveTo,
        LineTo,
        CurveTo,
        Clear
    };
    Kind kind = Kind::MoveTo;
    QPointF control;
    QPointF to;
    LineStyle line;
    FillStyle fill;
};

// The display list as the MovieClip methods change and measure it. Depths are script depths:
// timeline objects sit below 0, clips made by scripts at 0 and above. Coordinates in twips.
class ClipDisplay
{
public:
    static constexpr int depthOffset = 16384; // script depth 0 is list depth 16384
    static constexpr int lowestDepth = -16384;
    static constexpr int highestDepth = 1048575;

    virtual ~ClipDisplay() = default;

    // A new instance of the sprite exported as `exportName`, an empty clip, or a copy of
    // `clip` beside it; each replaces what stands at that depth. None when it cannot be made.
    virtual std::optional<ClipPath> attach(const ClipPath &parent, const QString &exportName,
                                           const QString &name, int depth) = 0;
    virtual std::optional<ClipPath> createEmpty(const ClipPath &parent, const QString &name,
                                                int depth) = 0;
    virtual std::optional<ClipPath> duplicate(const ClipPath &clip, const QString &name,
                                              int depth) = 0;
    // Only clips at script depths 0 and above go; false otherwise.
    virtual bool remove(const ClipPath &clip) = 0;
    // Moves the clip to `depth` of its parent, the one standing there to the clip's old depth.
    // The clip's new path; none when it cannot move.
    virtual std::optional<ClipPath> swapDepths(const ClipPath &clip, int depth) = 0;
    virtual std::optional<int> depthOf(const ClipPath &clip) = 0;
    // Above everything in the clip's list, and at least 0.
    virtual int nextHighestDepth(const ClipPath &clip) = 0;
    virtual std::optional<ClipPath> instanceAtDepth(const ClipPath &clip, int depth) = 0;

    // The clip's own space to the stage's; none when the clip is gone.
    virtual std::optional<QTransform> toStage(const ClipPath &clip) = 0;
    // What the clip shows, in its own space; empty when it shows nothing.
    virtual QRectF bounds(const ClipPath &clip) = 0;
    // Whether the stage point lies on what the clip shows (shape) or in its bounds.
    virtual bool hitsPoint(const ClipPath &clip, const QPointF &stage, bool shape) = 0;
    virtual QPointF pointer() = 0; // on the stage

    // The clip follows the pointer; `limits` in its parent's space.
    virtual void startDrag(const ClipPath &clip, bool lockCenter, std::optional<QRectF> limits) = 0;
    virtual void stopDrag() = 0;

    virtual void draw(const ClipPath &clip, const DrawCommand &command) = 0;
    // The clip's bounds without the width of its lines (getRect), in its own space.
    virtual QRectF rect(const ClipPath &clip) { return bounds(clip); }
    // A bitmap at `depth` of the clip, drawn from its top left corner at the clip's origin.
    virtual bool attachBitmap(const ClipPath &clip, const QImage &image, int depth, bool smooth)
    {
        (void)clip;
        (void)image;
        (void)depth;
        (void)smooth;
        return false;
    }
    // The bitmap exported under `name` (any case); null when there is none.
    virtual QImage exportedBitmap(const QString &name)
    {
        (void)name;
        return {};
    }
    // The clip shows only where `mask` shows, and the mask itself is not drawn; none: unmasked.
    virtual void setMask(const ClipPath &clip, const std::optional<ClipPath> &mask) = 0;
};
