/*
 * Fills the prototype shared by movie clips with native functions for display-list edits,
 * geometry, dragging, masks and drawing. A native wraps its `self` in a Call, directly or through
 * the `draw` helper, so a value that is no existing clip changes nothing on the display. Script
 * arguments are converted on the way in: depths to a checked int, pixels to twips (20 to the
 * pixel), colours, lines and gradients to style structs. The work itself goes to the host's
 * ClipDisplay, with drawing packed as one DrawCommand per call. Bounds and points are turned back
 * into pixels before scripts see them, and no state is kept here between calls.
 */
#include "movie/script/ScriptMovieClip.h"

#include "movie/script/ActionInterpreter.h"
#include "movie/script/ClipDisplay.h"
#include "movie/script/ScriptBitmapData.h"

#include <cmath>
#include <limits>

namespace {

using Args = QVector<ScriptValue>;

// Drawing coordinates beyond this (pixels) are cut: far past any stage.
constexpr double coordinateLimit = 1e7;
// What getBounds gives for a clip that shows nothing.
constexpr double noBounds = 6710886.35;

// An argument the script left out reads as undefined, so the natives can ask for any position
// without checking the count first. Code that indexes `args` directly has to prove the size
// itself.
ScriptValue arg(const Args &args, qsizetype i)
{
    return i < args.size() ? args[i] : ScriptValue();
}

// The checked receiver of one native call. It holds a reference to the interpreter, so it is meant
// to live on the stack of that call. `display` and `clip` may be used only after the bool test has
// passed.
struct Call
{
    ActionInterpreter &vm;
    ClipDisplay *display = nullptr;
    ClipPath clip;

    Call(ActionInterpreter &interpreter, const ScriptValue &self)
        : vm(interpreter)
    {
        // Existence is asked of the host because a script can hold a clip value whose path leads
        // nowhere by now. In that case `display` stays null and `clip` empty, and an empty path
        // alone does not tell failure.
        if (self.isClip() && vm.host().clipExists(self.clipPath())) {
            display = vm.host().clipDisplay();
            clip = self.clipPath();
        }
    }
    explicit operator bool() const { return display != nullptr; }

    // Fractions are cut toward zero, so 3.9 gives 3 and -0.5 gives 0. None is returned for NaN,
    // infinities and depths outside ClipDisplay's range, and callers then give up without touching
    // the display list.
    std::optional<int> depth(const ScriptValue &value) const
    {
        const double n = std::trunc(vm.toNumber(value));
        // The range has to be tested on the double: converting one that does not fit an int is
        // undefined behaviour.
        if (!std::isfinite(n) || n < ClipDisplay::lowestDepth || n > ClipDisplay::highestDepth)
            return std::nullopt;
        return int(n);
    }
    // A number in pixels as twips; none when it is no finite number.
    std::optional<double> twips(const ScriptValue &value) const
    {
        // For example 12.5 pixels become 250 twips. A huge but finite number is cut to the limit
        // and still drawn, at most 2e8 twips from the origin, while NaN and infinity are refused.
        const double n = vm.toNumber(value);
        if (!std::isfinite(n))
            return std::nullopt;
        return std::clamp(n, -coordinateLimit, coordinateLimit) * 20.0;
    }
    // Copies the init object's own members onto a clip that was just made. It has to run after the
    // creation, since the members are set through the new clip's path; a failed creation or an
    // init that is no object is skipped here so that callers need not test for it.
    void initialize(const std::optional<ClipPath> &made, const ScriptValue &init) const
    {
        if (!made || !init.isObject())
            return;
        for (const QString &name : init.object()->ownNames())
            vm.setMember(ScriptValue::clip(*made), name, vm.member(init, name));
    }
};

// Scripts see a creation or lookup that failed as undefined.
ScriptValue clipOrUndefined(const std::optional<ClipPath> &clip)
{
    return clip ? ScriptValue::clip(*clip) : ScriptValue();
}

// Takes the colour as 0xRRGGBB, with the bits above the lowest 24 ignored, and the alpha as a
// percentage. 0xFF8000 with alpha 20 gives red 255, green 128, blue 0 and alpha 51. Alpha that is
// left out or not finite means opaque.
QColor colorOf(ActionInterpreter &vm, const ScriptValue &rgb, const ScriptValue &alpha)
{
    const quint32 value = quint32(qint64(ScriptConvert::toInt32(vm.toNumber(rgb))));
    double percent = alpha.isUndefined() ? 100.0 : vm.toNumber(alpha);
    if (!std::isfinite(percent))
        percent = 100.0;
    // Rounding is needed here: 2.55 has no exact binary form, so plain truncation could turn 100
    // percent into 254.
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff),
                  int(std::lround(std::clamp(percent, 0.0, 100.0) * 2.55)));
}

// Builds the transform from the gradient square to the clip's twips out of a script matrix. There
// are three cases: no object gives a square of 100 pixels, matrixType "box" reads x, y, w, h and
// r, and anything else is read as a 3x3 matrix in a, b, d, e, g and h.
QTransform gradientMatrix(ActionInterpreter &vm, const ScriptValue &matrix)
{
    // Members that are missing or not finite count as 0 where they convert to NaN, so one bad
    // entry cannot spread NaN through the whole transform.
    const auto number = [&](const char *name) {
        const double n = vm.toNumber(vm.member(matrix, QLatin1String(name)));
        return std::isfinite(n) ? std::clamp(n, -coordinateLimit, coordinateLimit) : 0.0;
    };
    constexpr double square = 32768.0; // the gradient square, in twips
    if (!matrix.isObject())
        return QTransform::fromScale(20 * 100 / square, 20 * 100 / square);
    if (vm.toString(vm.member(matrix, QStringLiteral("matrixType"))) == QLatin1String("box")) {
        const double w = number("w"), h = number("h");
        // QTransform products apply the left factor first: scale, then rotate about the origin,
        // then move the centre into place. The box therefore turns about its own centre. With x =
        // 10 and w = 200 the centre lands at 20 * (10 + 100) = 2200 twips, which is 110 pixels.
        return QTransform::fromScale(20 * w / square, 20 * h / square) *
            QTransform().rotateRadians(number("r")) *
            QTransform::fromTranslate(20 * (number("x") + w / 2), 20 * (number("y") + h / 2));
    }
    // a..i map a unit square (the gradient's) into the clip's pixels.
    const double unit = 20 / square;
    // The linear part is divided by the square's size, the offsets g and h are not. With a = 100
    // the full square of 32768 becomes 100 * 20 = 2000 twips, or 100 pixels, wide.
    return QTransform(number("a") * unit, number("b") * unit, number("d") * unit,
                      number("e") * unit, number("g") * 20, number("h") * 20);
}

// Reads type, colors, alphas, ratios, matrix, spread, interpolation and focal point, in that
// order. None comes back for an unknown type, for colors, alphas or ratios that are no arrays, or
// when one of these is empty; the callers decide what that means for the drawing.
std::optional<FillStyle> gradientFill(ActionInterpreter &vm, const Args &args)
{
    const QString type = vm.toString(arg(args, 0));
    const ScriptValue colors = arg(args, 1), alphas = arg(args, 2), ratios = arg(args, 3);
    if (!colors.isObject() || !colors.object()->isArray() || !alphas.isObject() ||
        !alphas.object()->isArray() || !ratios.isObject() || !ratios.object()->isArray())
        return std::nullopt;
    const auto &c = colors.object()->elements, &a = alphas.object()->elements,
               &r = ratios.object()->elements;
    // The shortest array decides and 15 stops are the most taken: 4 colours with 3 alphas and 20
    // ratios give 3 stops. Surplus entries are dropped silently.
    const size_t count = std::min({c.size(), a.size(), r.size(), size_t(15)});
    if (count == 0)
        return std::nullopt;
    FillStyle fill;
    if (type == QLatin1String("linear"))
        fill.type = FillStyle::Type::LinearGradient;
    else if (type == QLatin1String("radial"))
        fill.type = FillStyle::Type::RadialGradient;
    else
        return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        // Script ratios run from 0 to 255, stops from 0 to 1, so 51 becomes 0.2. A ratio that is
        // not finite puts its stop at the start and does not reject the gradient.
        const double ratio = vm.toNumber(r[i]);
        appendGradientStop(&fill.stops,
                           std::isfinite(ratio) ? std::clamp(ratio, 0.0, 255.0) / 255.0 : 0.0,
                           colorOf(vm, c[i], a[i]));
    }
    fill.color = fill.stops.first().second;
    fill.matrix = gradientMatrix(vm, arg(args, 4));
    // Any other text, or none, leaves the spread that FillStyle starts with.
    const QString spread = vm.toString(arg(args, 5));
    if (spread == QLatin1String("reflect"))
        fill.spread = QGradient::ReflectSpread;
    else if (spread == QLatin1String("repeat"))
        fill.spread = QGradient::RepeatSpread;
    fill.linearRgb = vm.toString(arg(args, 6)) == QLatin1String("linearRGB");
    const double focal = vm.toNumber(arg(args, 7));
    // A focal point counts only for radial gradients. Zero is the centre, so it stays a plain
    // radial fill, as does a value that is not finite.
    if (fill.type == FillStyle::Type::RadialGradient && std::isfinite(focal) && focal != 0) {
        fill.type = FillStyle::Type::FocalGradient;
        fill.focalPoint = std::clamp(focal, -1.0, 1.0);
    }
    return fill;
}

// Reads the optional arguments after the thickness: colour, alpha, pixel hinting, scale mode,
// caps, joints and miter limit. `thickness` is in pixels and must not be NaN, because std::clamp
// would pass NaN on to the width; infinity is cut to 255.
LineStyle lineStyleOf(ActionInterpreter &vm, const Args &args, double thickness)
{
    LineStyle line;
    line.width = std::clamp(thickness, 0.0, 255.0) * 20.0;
    line.color = colorOf(vm, arg(args, 1), arg(args, 2));
    const QString noScale = vm.toString(arg(args, 4));
    // "none" sets both flags, "horizontal" and "vertical" one each, and any other text lets the
    // width scale both ways.
    line.noHScale = noScale == QLatin1String("none") || noScale == QLatin1String("horizontal");
    line.noVScale = noScale == QLatin1String("none") || noScale == QLatin1String("vertical");
    const QString caps = vm.toString(arg(args, 5));
    line.startCap = line.endCap = caps == QLatin1String("none") ? Qt::FlatCap
        : caps == QLatin1String("square")                       ? Qt::SquareCap
                                                                : Qt::RoundCap;
    const QString joints = vm.toString(arg(args, 6));
    line.join = joints == QLatin1String("bevel") ? Qt::BevelJoin
        : joints == QLatin1String("miter")       ? Qt::MiterJoin
                                                 : Qt::RoundJoin;
    const double miter = vm.toNumber(arg(args, 7));
    if (std::isfinite(miter))
        line.miterLimit = std::clamp(miter, 1.0, 255.0);
    line.pixelHinting = vm.toBoolean(arg(args, 3));
    // Works on the width in twips, so it must follow the conversion above. 32 twips (1.6 pixels)
    // become 40, and 6 twips (0.3 pixels) would round to 0 but are raised to 20. A width of
    // exactly 0 is left alone.
    if (line.pixelHinting && line.width > 0) // whole pixels wide too
        line.width = std::max(20.0, std::round(line.width / 20.0) * 20.0);
    return line;
}

// Turns a rectangle in twips into an object with xMin, xMax, yMin and yMax in pixels.
ScriptValue boundsObject(ActionInterpreter &vm, const QRectF &rect)
{
    ObjectPtr result = vm.newObject();
    const auto cs = vm.caseRule();
    // isNull means that width and height are both zero, so a rectangle shrunk to a point also
    // reports `noBounds` in all four members. A flat one with some width keeps its real values.
    const bool none = rect.isNull();
    result->set(QStringLiteral("xMin"), none ? noBounds : rect.left() / 20.0, cs);
    result->set(QStringLiteral("xMax"), none ? noBounds : rect.right() / 20.0, cs);
    result->set(QStringLiteral("yMin"), none ? noBounds : rect.top() / 20.0, cs);
    result->set(QStringLiteral("yMax"), none ? noBounds : rect.bottom() / 20.0, cs);
    return ScriptValue(result);
}

// The point object's x and y (pixels) through `transform`, written back.
void mapPoint(ActionInterpreter &vm, const ScriptValue &point, const QTransform &transform)
{
    if (!point.isObject())
        return;
    const double x = vm.toNumber(vm.member(point, QStringLiteral("x")));
    const double y = vm.toNumber(vm.member(point, QStringLiteral("y")));
    // Both coordinates are checked before either is written, so a bad point is left wholly as it
    // was.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // The transforms work in twips, so the point goes in times 20 and comes out divided by 20;
    // otherwise the offset of the transform would count 20 times too much.
    const QPointF mapped = transform.map(QPointF(x * 20, y * 20)) / 20.0;
    vm.setMember(point, QStringLiteral("x"), mapped.x());
    vm.setMember(point, QStringLiteral("y"), mapped.y());
}

} // namespace

// Expects `clipPrototype` and `functionPrototype` to be set already: the first is filled here and
// the second is copied into each function object. The natives capture nothing of `runtime` and get
// interpreter, receiver and arguments with each call.
void installMovieClipMethods(ScriptRuntime &runtime)
{
    const ObjectPtr &clips = runtime.clipPrototype;
    auto method = [&](const char *name, NativeFunction code) {
        auto function = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
        function->prototype = runtime.functionPrototype;
        function->native = std::move(code);
        clips->set(QLatin1String(name), ScriptValue(function), Qt::CaseSensitive);
    };

    // Display-list edits.
    method("attachMovie", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        const std::optional<int> depth = call ? call.depth(arg(args, 2)) : std::nullopt;
        if (!depth)
            return ScriptValue();
        // The arguments are the symbol to attach, the new clip's name, the depth and an optional
        // init object. The depth was checked first, so a bad one creates nothing.
        const std::optional<ClipPath> made = call.display->attach(
            call.clip, vm.toString(arg(args, 0)), vm.toString(arg(args, 1)), *depth);
        call.initialize(made, arg(args, 3));
        return clipOrUndefined(made);
    });
    method("createEmptyMovieClip",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               Call call(vm, self);
               const std::optional<int> depth = call ? call.depth(arg(args, 1)) : std::nullopt;
               if (!depth)
                   return ScriptValue();
               return clipOrUndefined(
                   call.display->createEmpty(call.clip, vm.toString(arg(args, 0)), *depth));
           });
    method("duplicateMovieClip",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               Call call(vm, self);
               const std::optional<int> depth = call ? call.depth(arg(args, 1)) : std::nullopt;
               if (!depth)
                   return ScriptValue();
               const std::optional<ClipPath> made =
                   call.display->duplicate(call.clip, vm.toString(arg(args, 0)), *depth);
               call.initialize(made, arg(args, 2));
               return clipOrUndefined(made);
           });
    method("removeMovieClip", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        if (Call call {vm, self})
            call.display->remove(call.clip);
        return ScriptValue();
    });
    method("swapDepths", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        // An empty path has no last entry to exchange and no parent to compare, so such a clip
        // cannot be swapped.
        if (!call || call.clip.isEmpty())
            return ScriptValue();
        const ScriptValue target = arg(args, 0);
        std::optional<int> depth;
        if (target.isClip()) {
            // Another clip: only one of the same parent.
            const ClipPath &other = target.clipPath();
            // Siblings have paths of equal length that differ at most in the last entry. For any
            // other clip `depth` stays unset and the call does nothing, since depths of different
            // parents have no relation.
            if (other.size() == call.clip.size() &&
                other.mid(0, other.size() - 1) == call.clip.mid(0, call.clip.size() - 1))
                depth = call.display->depthOf(other);
        } else {
            depth = call.depth(target);
        }
        if (!depth)
            return ScriptValue();
        // The display returns the path the clip has after the move. When it differs from the old
        // one the interpreter is told both, as it addresses clips by path.
        const std::optional<ClipPath> moved = call.display->swapDepths(call.clip, *depth);
        if (moved && *moved != call.clip)
            vm.clipsSwapped(call.clip, *moved);
        return ScriptValue();
    });
    method("getDepth", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        Call call(vm, self);
        const std::optional<int> depth = call ? call.display->depthOf(call.clip) : std::nullopt;
        return depth ? ScriptValue(*depth) : ScriptValue();
    });
    method("getNextHighestDepth", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        Call call(vm, self);
        return call ? ScriptValue(call.display->nextHighestDepth(call.clip)) : ScriptValue();
    });
    method("getInstanceAtDepth",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               Call call(vm, self);
               const std::optional<int> depth = call ? call.depth(arg(args, 0)) : std::nullopt;
               return depth ? clipOrUndefined(call.display->instanceAtDepth(call.clip, *depth))
                            : ScriptValue();
           });

    // Geometry: getBounds with the lines' width, getRect without.
    const auto boundsMethod = [](bool strokes) {
        // One body serves both methods; `strokes` is captured by value because the enclosing
        // lambda has returned long before a script calls the result.
        return [strokes](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            Call call(vm, self);
            if (!call)
                return ScriptValue();
            const QRectF own =
                strokes ? call.display->bounds(call.clip) : call.display->rect(call.clip);
            const ScriptValue space = arg(args, 0);
            // Without another clip to measure in, or with nothing to measure, the clip's own
            // coordinates are used and no transform is needed.
            if (own.isNull() || !space.isClip() || space.clipPath() == call.clip)
                return boundsObject(vm, own);
            const std::optional<QTransform> from = call.display->toStage(call.clip);
            const std::optional<QTransform> to = call.display->toStage(space.clipPath());
            // A target space scaled to zero has no inverse, so no bounds can be given in it and
            // the result is undefined.
            if (!from || !to || !to->isInvertible())
                return ScriptValue();
            // Goes from the clip to the stage and from there into the target space. mapRect
            // returns the upright box around the mapped corners, so between rotated clips the
            // result can be larger than the shape itself.
            return boundsObject(vm, (*from * to->inverted()).mapRect(own));
        };
    };
    method("getBounds", boundsMethod(true));
    method("getRect", boundsMethod(false));
    method("hitTest", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        if (!call)
            return ScriptValue(false);
        // Two or more arguments mean the point form, hitTest(x, y, shapeFlag); fewer mean a test
        // against another clip. A coordinate that is not finite counts as a miss.
        if (args.size() >= 2) {
            const std::optional<double> x = call.twips(args[0]), y = call.twips(args[1]);
            return ScriptValue(
                x && y &&
                call.display->hitsPoint(call.clip, QPointF(*x, *y), vm.toBoolean(arg(args, 2))));
        }
        const ScriptValue other = arg(args, 0);
        if (!other.isClip() || !vm.host().clipExists(other.clipPath()))
            return ScriptValue(false);
        // The two clips may sit under different parents, so their boxes are comparable only once
        // both are on the stage. A clip without a stage transform yields a null box, which never
        // hits.
        const auto stageBounds = [&](const ClipPath &clip) {
            const std::optional<QTransform> transform = call.display->toStage(clip);
            return transform ? transform->mapRect(call.display->bounds(clip)) : QRectF();
        };
        const QRectF a = stageBounds(call.clip), b = stageBounds(other.clipPath());
        // This compares upright boxes, not outlines, so rotated clips can hit while their shapes
        // are apart. Boxes that merely share an edge do not intersect in QRectF's terms.
        return ScriptValue(!a.isNull() && !b.isNull() && a.intersects(b));
    });
    method("localToGlobal", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        if (const std::optional<QTransform> transform =
                call ? call.display->toStage(call.clip) : std::nullopt)
            mapPoint(vm, arg(args, 0), *transform);
        return ScriptValue();
    });
    method("globalToLocal", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        const std::optional<QTransform> transform =
            call ? call.display->toStage(call.clip) : std::nullopt;
        // The inverse of what localToGlobal applies. For a clip scaled to zero there is none, and
        // the point object keeps its values.
        if (transform && transform->isInvertible())
            mapPoint(vm, arg(args, 0), transform->inverted());
        return ScriptValue();
    });
    method("startDrag", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        if (!call)
            return ScriptValue();
        std::optional<QRectF> limits;
        // The limits count only when all four are given and finite; with fewer arguments or one
        // bad number the drag starts without limits.
        if (args.size() >= 5) {
            const auto l = call.twips(args[1]), t = call.twips(args[2]), r = call.twips(args[3]),
                       b = call.twips(args[4]);
            if (l && t && r && b)
                limits = QRectF(QPointF(*l, *t), QPointF(*r, *b));
        }
        call.display->startDrag(call.clip, vm.toBoolean(arg(args, 0)), limits);
        return ScriptValue();
    });
    method("stopDrag", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        // The receiver only has to exist; it is not passed on, so it does not select which drag
        // ends.
        if (Call call {vm, self})
            call.display->stopDrag();
        return ScriptValue();
    });

    // Drawing.
    const auto draw = [](ActionInterpreter &vm, const ScriptValue &self,
                         const DrawCommand &command) {
        // Checks the receiver for the drawing methods, which can therefore build their command
        // first and hand it over unconditionally.
        if (Call call {vm, self})
            call.display->draw(call.clip, command);
    };
    // `draw` is captured by value here and below, because it is a local of the installing function
    // and the natives outlive that.
    method("lineStyle", [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        DrawCommand command;
        const double thickness = vm.toNumber(arg(args, 0));
        // Undefined is tested on its own so that a call without thickness turns the line off
        // whatever number undefined converts to. Infinity is let through and cut in lineStyleOf.
        if (arg(args, 0).isUndefined() || std::isnan(thickness)) {
            command.kind = DrawCommand::Kind::NoLine;
        } else {
            command.kind = DrawCommand::Kind::LineStyle;
            command.line = lineStyleOf(vm, args, thickness);
        }
        draw(vm, self, command);
        return ScriptValue();
    });
    method("beginFill", [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        DrawCommand command;
        // A call without a colour ends the current fill. Past this test `args` cannot be empty,
        // which is why args[0] is valid in the other branch.
        if (arg(args, 0).isUndefined()) {
            command.kind = DrawCommand::Kind::EndFill;
        } else {
            command.kind = DrawCommand::Kind::BeginFill;
            command.fill.color = colorOf(vm, args[0], arg(args, 1));
        }
        draw(vm, self, command);
        return ScriptValue();
    });
    method("beginGradientFill",
           [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               DrawCommand command;
               const std::optional<FillStyle> fill = gradientFill(vm, args);
               // A gradient that cannot be read ends the current fill, so later shapes are not
               // painted with the previous one.
               command.kind = fill ? DrawCommand::Kind::BeginFill : DrawCommand::Kind::EndFill;
               if (fill)
                   command.fill = *fill;
               draw(vm, self, command);
               return ScriptValue();
           });
    method("lineGradientStyle",
           [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const std::optional<FillStyle> fill = gradientFill(vm, args);
               // Unlike beginGradientFill, a gradient that cannot be read sends no command, and
               // the line style stays as it was.
               if (!fill)
                   return ScriptValue();
               DrawCommand command;
               command.kind = DrawCommand::Kind::LineFill;
               command.fill = *fill;
               draw(vm, self, command);
               return ScriptValue();
           });
    // beginBitmapFill(bitmap, matrix, repeat = true, smoothing = false)
    method("beginBitmapFill",
           [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QImage image = ScriptBitmapData::imageOf(arg(args, 0));
               DrawCommand command;
               // Without a usable bitmap the command becomes EndFill. The fill is still filled in
               // below, which is harmless to QImage since converting a null image gives a null
               // image.
               command.kind =
                   image.isNull() ? DrawCommand::Kind::EndFill : DrawCommand::Kind::BeginFill;
               FillStyle &fill = command.fill;
               fill.type = FillStyle::Type::Bitmap;
               fill.bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
               // The matrix maps the bitmap's pixels to the clip's; fills work in twips.
               fill.matrix =
                   ScriptBitmapData::matrixOf(vm, arg(args, 1)) * QTransform::fromScale(20, 20);
               // Repeat is on by default, so undefined has to be told apart from an explicit
               // false.
               fill.repeat = arg(args, 2).isUndefined() || vm.toBoolean(arg(args, 2));
               fill.smooth = vm.toBoolean(arg(args, 3));
               draw(vm, self, command);
               return ScriptValue();
           });
    // attachBitmap(bitmap, depth, pixelSnapping, smoothing = false)
    method("attachBitmap", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        const std::optional<int> depth = call ? call.depth(arg(args, 1)) : std::nullopt;
        const QImage image = ScriptBitmapData::imageOf(arg(args, 0));
        // The third argument, pixelSnapping, is not read. A bad depth or an image that cannot be
        // had attaches nothing.
        if (depth && !image.isNull())
            call.display->attachBitmap(call.clip, image, *depth, vm.toBoolean(arg(args, 3)));
        return ScriptValue();
    });
    const auto pointCommand = [draw](DrawCommand::Kind kind) {
        return [draw, kind](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            Call call(vm, self);
            if (!call)
                return ScriptValue();
            DrawCommand command;
            command.kind = kind;
            // curveTo takes the control point first (cx, cy, x, y), so its end point starts at
            // argument 2; moveTo and lineTo have only the end point, at 0.
            const int first = kind == DrawCommand::Kind::CurveTo ? 2 : 0;
            const auto x = call.twips(arg(args, first)), y = call.twips(arg(args, first + 1));
            if (!x || !y)
                return ScriptValue();
            command.to = QPointF(*x, *y);
            if (kind == DrawCommand::Kind::CurveTo) {
                const auto cx = call.twips(arg(args, 0)), cy = call.twips(arg(args, 1));
                // One coordinate that is not finite drops the whole command, so no half-set curve
                // reaches the drawing.
                if (!cx || !cy)
                    return ScriptValue();
                command.control = QPointF(*cx, *cy);
            }
            draw(vm, self, command);
            return ScriptValue();
        };
    };
    method("moveTo", pointCommand(DrawCommand::Kind::MoveTo));
    method("lineTo", pointCommand(DrawCommand::Kind::LineTo));
    method("curveTo", pointCommand(DrawCommand::Kind::CurveTo));
    method("endFill", [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        DrawCommand command;
        command.kind = DrawCommand::Kind::EndFill;
        draw(vm, self, command);
        return ScriptValue();
    });
    method("setMask", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        Call call(vm, self);
        if (!call)
            return ScriptValue(false);
        const ScriptValue mask = arg(args, 0);
        const bool clip = mask.isClip() && vm.host().clipExists(mask.clipPath());
        // Anything that is no existing clip, such as undefined, passes none as the mask. The
        // script gets true either way; false means only that the receiver itself is not there.
        call.display->setMask(call.clip, clip ? std::optional(mask.clipPath()) : std::nullopt);
        return ScriptValue(true);
    });
    method("clear", [draw](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        DrawCommand command;
        command.kind = DrawCommand::Kind::Clear;
        draw(vm, self, command);
        return ScriptValue();
    });
}
