/*
 * Gives scripts a Stage object whose size, scale mode and alignment are read from and written to
 * the host, and a Color class that edits a clip's colour transform. A Color object holds just its
 * target; its methods resolve the clip through colorClip(), fetch the current transform from the
 * host, and the setters write the changed copy back. If the clip or its transform cannot be found,
 * the methods return undefined and change nothing. Script percentages are stored as 16-bit
 * multipliers in which 256 stands for 100%.
 */
#include "movie/script/ScriptNatives.h"

#include <cmath>

// Stage (the movie's size and how it is shown) and Color (a clip's colour transform).

using namespace ScriptNatives;

namespace {

struct ColorTarget : ScriptInternal
{
    ScriptValue target; // a clip or a path, found again on each use
};

// Empty when `self` was not made by new Color, or when the stored target leads to no clip at the
// moment.
std::optional<ClipPath> colorClip(ActionInterpreter &vm, const ScriptValue &self)
{
    const auto color = internalOf<ColorTarget>(self);
    if (!color)
        return std::nullopt;
    return vm.targetClip(color->target);
}

// Rounds and clamps before narrowing, because converting a double that does not fit into qint16 is
// undefined. NaN and the infinities give 0, since clamping would let NaN through.
qint16 fixed(double value, double low, double high)
{
    return std::isfinite(value) ? qint16(std::clamp(std::round(value), low, high)) : 0;
}

// The position in this table is the mode number exchanged with the host, so the order matters. The
// clamp to 3 and the loop to 4 in the scaleMode accessor rely on its length.
constexpr const char *scaleModes[] = {"showAll", "noBorder", "exactFit", "noScale"};

// "TL", "BR", "T", ... from any order and case; other letters are dropped.
QString alignOf(const QString &text)
{
    const QString upper = text.toUpper();
    QString align;
    // The first match ends the search, so T wins over B, and L over R below. The vertical letter
    // is written first whatever the input order: "rb" gives "BR" and "tblr" gives "TL".
    for (const QChar vertical : {QLatin1Char('T'), QLatin1Char('B')}) {
        if (upper.contains(vertical)) {
            align += vertical;
            break;
        }
    }
    for (const QChar horizontal : {QLatin1Char('L'), QLatin1Char('R')}) {
        if (upper.contains(horizontal)) {
            align += horizontal;
            break;
        }
    }
    return align;
}

} // namespace

void installStageAndColor(ScriptRuntime &runtime)
{
    Installer in(runtime);

    const ObjectPtr stage = in.object();
    runtime.global->set(QStringLiteral("Stage"), ScriptValue(stage), Qt::CaseSensitive);
    runtime.global->changeFlags(QStringLiteral("Stage"), ScriptObject::DontEnum, 0,
                                Qt::CaseSensitive);
    // The stage keeps the movie's own size: the player scales the movie to its window.
    stage->setAccessor(QStringLiteral("width"),
                       in.function([](ActionInterpreter &vm, const ScriptValue &, const Args &) {
                           return ScriptValue(vm.host().stageSize().width());
                       }),
                       nullptr, Qt::CaseSensitive);
    stage->setAccessor(QStringLiteral("height"),
                       in.function([](ActionInterpreter &vm, const ScriptValue &, const Args &) {
                           return ScriptValue(vm.host().stageSize().height());
                       }),
                       nullptr, Qt::CaseSensitive);
    // How the player shows the movie: set by the movie, or by the user's choice of scale.
    stage->setAccessor(
        QStringLiteral("scaleMode"),
        in.function([](ActionInterpreter &vm, const ScriptValue &, const Args &) {
            // Keeps the index inside the table whatever number the host returns.
            const int mode = std::clamp(vm.host().stageScaleMode(), 0, 3);
            return ScriptValue(QLatin1String(scaleModes[mode]));
        }),
        in.function([](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
            const QString wanted = vm.toString(arg(args, 0));
            // Case does not matter, so "NOSCALE" sets mode 3. A name not in the table matches
            // nothing and the mode stays as it is.
            for (int mode = 0; mode < 4; ++mode) {
                if (wanted.compare(QLatin1String(scaleModes[mode]), Qt::CaseInsensitive) == 0)
                    vm.host().setStageScaleMode(mode);
            }
            return ScriptValue();
        }),
        Qt::CaseSensitive);
    stage->setAccessor(
        QStringLiteral("align"),
        in.function([](ActionInterpreter &vm, const ScriptValue &, const Args &) {
            return ScriptValue(vm.host().stageAlign());
        }),
        in.function([](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
            vm.host().setStageAlign(alignOf(vm.toString(arg(args, 0))));
            return ScriptValue();
        }),
        Qt::CaseSensitive);
    // A plain stored property, not an accessor: a script that writes it changes the value here
    // without a call to the host.
    stage->set(QStringLiteral("showMenu"), true, Qt::CaseSensitive);
    // Must follow the properties above, as it hides from enumeration those that are present when
    // it runs.
    stage->changeAllFlags(ScriptObject::DontEnum, 0);

    const ObjectPtr color = in.object();
    in.constructor("Color", color,
                   [](ActionInterpreter &, const ScriptValue &self, const Args &args) {
                       // An object that already has hidden state keeps it, so calling the
                       // constructor again does not change the target.
                       if (!self.isObject() || self.object()->internal)
                           return ScriptValue();
                       auto target = std::make_shared<ColorTarget>();
                       target->target = arg(args, 0);
                       if (target->target.isObject())
                           target->target = ScriptValue(); // only clips have colours
                       self.object()->internal = target;
                       return ScriptValue();
                   });
    in.method(
        color, "setRGB", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const std::optional<ClipPath> clip = colorClip(vm, self);
            std::optional<SwfColorTransform> transform =
                clip ? vm.host().colorTransform(*clip) : std::nullopt;
            if (!transform)
                return ScriptValue();
            // The number is wrapped to 32 bits and then read as unsigned, so that the shifts below
            // work on plain bits; the top byte is ignored. 0xFF8000 gives red 255, green 128 and
            // blue 0, and -1 gives white.
            const auto rgb = quint32(qint32(ScriptConvert::toInt32(vm.toNumber(arg(args, 0)))));
            // With the multipliers at 0 the clip's own colours drop out and the offsets alone
            // remain, which paints it in one flat colour. The alpha fields keep what the host
            // returned, so transparency survives.
            transform->redMult = transform->greenMult = transform->blueMult = 0;
            transform->redAdd = qint16((rgb >> 16) & 0xff);
            transform->greenAdd = qint16((rgb >> 8) & 0xff);
            transform->blueAdd = qint16(rgb & 0xff);
            vm.host().setColorTransform(*clip, *transform);
            return ScriptValue();
        });
    in.method(color, "getRGB", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        const std::optional<ClipPath> clip = colorClip(vm, self);
        const std::optional<SwfColorTransform> transform =
            clip ? vm.host().colorTransform(*clip) : std::nullopt;
        if (!transform)
            return ScriptValue();
        // Offsets can lie outside a byte, as setTransform accepts negative and larger ones.
        // Unclamped, 300 would spill into the neighbouring colour, and a negative value would set
        // the bits above it.
        auto byte = [](qint16 value) { return quint32(std::clamp<int>(value, 0, 255)); };
        // Built from the offsets alone, the multipliers playing no part. Offsets of 255, 128 and 0
        // give 16744448, which is 0xFF8000, the number setRGB takes for them.
        return ScriptValue(double((byte(transform->redAdd) << 16) |
                                  (byte(transform->greenAdd) << 8) | byte(transform->blueAdd)));
    });
    // Transform objects: ra/ga/ba/aa percentages (-100..100), rb/gb/bb/ab offsets (-255..255).
    in.method(color, "setTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const std::optional<ClipPath> clip = colorClip(vm, self);
                  std::optional<SwfColorTransform> transform =
                      clip ? vm.host().colorTransform(*clip) : std::nullopt;
                  const ScriptValue given = arg(args, 0);
                  if (!transform || !given.isObject())
                      return ScriptValue();
                  // A part left out keeps its field, but one that is no finite number sets it to 0
                  // through fixed(). Percentages are scaled by 256/100, so 50 becomes 128 and 200
                  // becomes 512; the limits are those of the 16-bit field. Offsets are rounded and
                  // otherwise stored as given.
                  auto take = [&](const char *name, qint16 &field, bool percent) {
                      const ScriptValue value = vm.member(given, QLatin1String(name));
                      if (value.isUndefined())
                          return;
                      const double number = vm.toNumber(value);
                      field = percent ? fixed(number * 256.0 / 100.0, -32768, 32767)
                                      : fixed(number, -32768, 32767);
                  };
                  take("ra", transform->redMult, true);
                  take("ga", transform->greenMult, true);
                  take("ba", transform->blueMult, true);
                  take("aa", transform->alphaMult, true);
                  take("rb", transform->redAdd, false);
                  take("gb", transform->greenAdd, false);
                  take("bb", transform->blueAdd, false);
                  take("ab", transform->alphaAdd, false);
                  // Sent once after the eight parts are in, so the host does not see a
                  // half-changed transform.
                  vm.host().setColorTransform(*clip, *transform);
                  return ScriptValue();
              });
    in.method(color, "getTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  const std::optional<ClipPath> clip = colorClip(vm, self);
                  const std::optional<SwfColorTransform> transform =
                      clip ? vm.host().colorTransform(*clip) : std::nullopt;
                  if (!transform)
                      return ScriptValue();
                  ObjectPtr result = vm.newObject();
                  // Turns multipliers back into percentages, so 128 reads as 50. Rounding on the
                  // way in can show: 33 is stored as 84 and reads back as 32.8125.
                  auto put = [&](const char *name, double value) {
                      result->set(QLatin1String(name), value, Qt::CaseSensitive);
                  };
                  put("ra", transform->redMult * 100.0 / 256.0);
                  put("rb", transform->redAdd);
                  put("ga", transform->greenMult * 100.0 / 256.0);
                  put("gb", transform->greenAdd);
                  put("ba", transform->blueMult * 100.0 / 256.0);
                  put("bb", transform->blueAdd);
                  put("aa", transform->alphaMult * 100.0 / 256.0);
                  put("ab", transform->alphaAdd);
                  return ScriptValue(result);
              });
}
