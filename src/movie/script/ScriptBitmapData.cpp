/*
 * Gives scripts bitmaps they can create, read, change and draw, and the small value classes that
 * go with them. A bitmap's pixels sit in a BitmapPixels record in the script object's `internal`.
 * Methods change its `image` and drop the copy made for drawing, which imageOf builds again when
 * next asked. One pixel budget, made by install, is shared by all these records. Matrix and
 * Rectangle keep plain members instead, so matrixOf and fillRect accept any object with the right
 * member names.
 */
#include "movie/script/ScriptBitmapData.h"

#include "movie/script/ClipDisplay.h"
#include "movie/script/ScriptNatives.h"

#include <cmath>

// The display package's BitmapData as far as bitmap fills and attached bitmaps need it, and
// the geometry package's Matrix and Rectangle their arguments are made of.

using namespace ScriptNatives;

namespace {

constexpr int largestSide = 2880; // what players of the era allow

// The pixels a movie's bitmaps hold at once, and the copies handed to its drawings.
struct PixelBudget
{
    // Counted in pixels. A bitmap of 2880 by 2880 takes 8294400, so two fit, or one along with its
    // copy for drawing.
    static constexpr qint64 cap = 16 * 1024 * 1024;
    qint64 used = 0;
};

// The record behind one bitmap object. It stays in place after dispose(), with a null image, so
// every user must check the image as well as the record.
struct BitmapPixels : ScriptInternal
{
    explicit BitmapPixels(std::shared_ptr<PixelBudget> budget)
        : budget(std::move(budget))
    { }
    // The only place where pixels go back to the budget.
    ~BitmapPixels() override { budget->used -= charged; }
    // A copy would carry the same `charged` and give it back twice.
    BitmapPixels(const BitmapPixels &) = delete;
    BitmapPixels &operator=(const BitmapPixels &) = delete;

    // Takes `pixels` more from the budget; false when they do not fit.
    bool charge(qint64 pixels)
    {
        // A refused charge changes nothing, so the caller can simply go without the image.
        if (budget->used + pixels > PixelBudget::cap)
            return false;
        budget->used += pixels;
        charged += pixels;
        return true;
    }
    // Must go with every change to `image`, or drawings would keep getting the old pixels from
    // imageOf.
    void changed() { shown = QImage(); }

    QImage image; // ARGB32, straight alpha; null once disposed or when never valid
    bool transparent = true;
    // What fills and attached bitmaps draw, made once per change. Each copy counts against
    // the budget for as long as the bitmap lives, since drawings may keep it.
    QImage shown;
    // Shared ownership keeps the budget alive until the last record has given its pixels back.
    std::shared_ptr<PixelBudget> budget;
    // The image plus each copy made for drawing; it never shrinks while the record lives.
    qint64 charged = 0;
};

// Cuts towards zero, so 3.9 gives 3 and -0.5 gives 0. The clamp keeps the value within what an int
// can hold, and `fallback` stands in for NaN and the infinities.
int whole(ActionInterpreter &vm, const ScriptValue &value, int fallback)
{
    const double n = vm.toNumber(value);
    return std::isfinite(n) ? int(std::clamp(std::trunc(n), -1e9, 1e9)) : fallback;
}

// The number wraps to 32 bits with its pattern kept: 0xFFFF0000 is too large for a signed int and
// passes through as -65536, which turns back into 0xFFFF0000.
quint32 colorArg(ActionInterpreter &vm, const ScriptValue &value)
{
    return quint32(qint64(ScriptConvert::toInt32(vm.toNumber(value))));
}

// With a null prototype the object keeps the one newObject gave it.
ScriptValue newObjectOf(ActionInterpreter &vm, const ObjectPtr &prototype)
{
    ObjectPtr object = vm.newObject();
    if (prototype)
        object->prototype = prototype;
    return ScriptValue(object);
}

// Moves a class made on _global into a package object.
void intoPackage(ScriptRuntime &runtime, const ObjectPtr &package, const char *name,
                 const ObjectPtr &constructor)
{
    runtime.global->remove(QLatin1String(name), Qt::CaseSensitive);
    package->set(QLatin1String(name), ScriptValue(constructor), Qt::CaseSensitive);
}

// The fallback covers a member that is undefined as well as one that is not finite.
double numberMember(ActionInterpreter &vm, const ScriptValue &object, const char *name,
                    double fallback)
{
    const ScriptValue value = vm.member(object, QLatin1String(name));
    if (value.isUndefined())
        return fallback;
    const double n = vm.toNumber(value);
    return std::isfinite(n) ? n : fallback;
}

} // namespace

namespace ScriptBitmapData {

// Null when the value is no bitmap, when it was disposed or never valid, and when the budget has
// no room for the copy.
QImage imageOf(const ScriptValue &bitmap)
{
    const auto pixels = internalOf<BitmapPixels>(bitmap);
    if (!pixels || pixels->image.isNull())
        return {};
    // The copy is made only when there is none, and is charged before it is made. Earlier copies
    // stay charged: a bitmap of 100 by 100 that is changed and drawn three times holds 40000
    // pixels, 10000 for itself and 30000 for copies. After a refused charge `shown` stays null,
    // and the next call tries again.
    if (pixels->shown.isNull() &&
        pixels->charge(qint64(pixels->image.width()) * pixels->image.height()))
        pixels->shown = pixels->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return pixels->shown;
}

// Anything but an object gives the identity, and so does each missing member for its own part. The
// clamp keeps later products finite.
QTransform matrixOf(ActionInterpreter &vm, const ScriptValue &matrix)
{
    if (!matrix.isObject())
        return {};
    const auto part = [&](const char *name, double fallback) {
        return std::clamp(numberMember(vm, matrix, name, fallback), -1e7, 1e7);
    };
    return QTransform(part("a", 1), part("b", 0), part("c", 0), part("d", 1), part("tx", 0),
                      part("ty", 0));
}

QString packageRootName()
{
    // Kept as bytes: the name is the authoring tool's own, not this program's.
    return QString::fromLatin1(QByteArray::fromHex("666c617368"));
}

void install(ScriptRuntime &runtime)
{
    Installer in(runtime);
    // Made once per install; the closures that create bitmaps hold it from here on.
    const auto budget = std::make_shared<PixelBudget>();
    const ObjectPtr packages = in.object();
    const ObjectPtr display = in.object();
    const ObjectPtr geom = in.object();
    runtime.global->set(packageRootName(), ScriptValue(packages), Qt::CaseSensitive);
    runtime.global->changeFlags(packageRootName(), ScriptObject::DontEnum, 0, Qt::CaseSensitive);
    packages->set(QStringLiteral("display"), ScriptValue(display), Qt::CaseSensitive);
    packages->set(QStringLiteral("geom"), ScriptValue(geom), Qt::CaseSensitive);

    // BitmapData(width, height, transparent = true, fill = 0xFFFFFFFF)
    const ObjectPtr bitmaps = in.object();
    const ObjectPtr bitmapClass = in.constructor(
        "BitmapData", bitmaps,
        [budget](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            // An object that already has internal data is left alone, so calling the constructor
            // again on a bitmap cannot swap its pixels.
            if (!self.isObject() || self.object()->internal)
                return ScriptValue();
            auto pixels = std::make_shared<BitmapPixels>(budget);
            const int width = whole(vm, arg(args, 0), 0), height = whole(vm, arg(args, 1), 0);
            pixels->transparent = arg(args, 2).isUndefined() || vm.toBoolean(arg(args, 2));
            // The charge comes last, so a size out of range costs nothing. When any test fails the
            // object still gets its record, with a null image, and reports -1 as its width and
            // height.
            if (width > 0 && height > 0 && width <= largestSide && height <= largestSide &&
                pixels->charge(qint64(width) * height)) {
                pixels->image = QImage(width, height, QImage::Format_ARGB32);
                // Opaque white by default. A colour is taken with its alpha, so 0xFF0000 fills a
                // transparent bitmap with invisible red; an opaque bitmap turns it into
                // 0xFFFF0000.
                quint32 fill =
                    arg(args, 3).isUndefined() ? 0xffffffffu : colorArg(vm, arg(args, 3));
                if (!pixels->transparent)
                    fill |= 0xff000000u;
                pixels->image.fill(fill);
            }
            self.object()->internal = pixels;
            return ScriptValue();
        });
    intoPackage(runtime, display, "BitmapData", bitmapClass);
    // One getter body serves both sides; it answers -1 for a disposed or invalid bitmap.
    const auto size = [&](bool width) {
        return in.function([width](ActionInterpreter &, const ScriptValue &self, const Args &) {
            const auto pixels = internalOf<BitmapPixels>(self);
            if (!pixels || pixels->image.isNull())
                return ScriptValue(-1);
            return ScriptValue(width ? pixels->image.width() : pixels->image.height());
        });
    };
    bitmaps->setAccessor(QStringLiteral("width"), size(true), nullptr, Qt::CaseSensitive);
    bitmaps->setAccessor(QStringLiteral("height"), size(false), nullptr, Qt::CaseSensitive);
    bitmaps->setAccessor(
        QStringLiteral("transparent"),
        in.function([](ActionInterpreter &, const ScriptValue &self, const Args &) {
            const auto pixels = internalOf<BitmapPixels>(self);
            // Still gives the old answer after dispose(), which clears only the image.
            return ScriptValue(pixels && pixels->transparent);
        }),
        nullptr, Qt::CaseSensitive);
    // The bitmap exported under the linkage name, as a new BitmapData.
    in.method(bitmapClass, "loadBitmap",
              [bitmaps, budget](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                  ClipDisplay *display = vm.host().clipDisplay();
                  const QImage image =
                      display ? display->exportedBitmap(vm.toString(arg(args, 0))) : QImage();
                  // No display, an unknown name and a spent budget all end in undefined, where the
                  // constructor would leave an invalid bitmap.
                  if (image.isNull())
                      return ScriptValue();
                  auto pixels = std::make_shared<BitmapPixels>(budget);
                  if (!pixels->charge(qint64(image.width()) * image.height()))
                      return ScriptValue();
                  // The pixel methods count on 32 bits per pixel. Transparency is read from the
                  // source, since the converted format has an alpha channel in any case.
                  pixels->image = image.convertToFormat(QImage::Format_ARGB32);
                  pixels->transparent = image.hasAlphaChannel();
                  // Built without running the constructor: the prototype brings the methods, and
                  // the record is attached by hand.
                  const ScriptValue made = newObjectOf(vm, bitmaps);
                  made.object()->internal = pixels;
                  return made;
              });
    in.method(bitmaps, "getPixel",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const auto pixels = internalOf<BitmapPixels>(self);
                  // A coordinate that is not finite becomes -1, which valid() refuses. A null
                  // image has no valid position, so disposed bitmaps answer 0 as well.
                  const int x = whole(vm, arg(args, 0), -1), y = whole(vm, arg(args, 1), -1);
                  if (!pixels || !pixels->image.valid(x, y))
                      return ScriptValue(0);
                  return ScriptValue(int(pixels->image.pixel(x, y) & 0xffffff));
              });
    in.method(bitmaps, "setPixel",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const auto pixels = internalOf<BitmapPixels>(self);
                  const int x = whole(vm, arg(args, 0), -1), y = whole(vm, arg(args, 1), -1);
                  // Positions outside are ignored. The alpha of the given colour is dropped:
                  // 0x80112233 set to 0xFF445566 becomes 0x80445566.
                  if (pixels && pixels->image.valid(x, y)) {
                      // The pixel keeps its alpha.
                      const QRgb was = pixels->image.pixel(x, y);
                      pixels->changed();
                      pixels->image.setPixel(
                          x, y, (was & 0xff000000u) | (colorArg(vm, arg(args, 2)) & 0xffffff));
                  }
                  return ScriptValue();
              });
    in.method(
        bitmaps, "fillRect", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const auto pixels = internalOf<BitmapPixels>(self);
            const ScriptValue rect = arg(args, 0);
            if (!pixels || pixels->image.isNull() || !rect.isObject())
                return ScriptValue();
            // Rounds to whole pixels, and the limit keeps x plus width from overflowing an int.
            const auto edge = [&](const char *name) {
                return int(std::clamp(std::round(numberMember(vm, rect, name, 0)), -1e6, 1e6));
            };
            // Clipping keeps the row writes below inside the image. On a bitmap of 100 by 100, x
            // 90, y -5, width 20 and height 10 leave columns 90 to 99 and rows 0 to 4. A rectangle
            // wholly outside leaves no rows.
            const QRect area = QRect(edge("x"), edge("y"), edge("width"), edge("height"))
                                   .intersected(pixels->image.rect());
            // The colour replaces the pixels, alpha included, with no blending; an opaque bitmap
            // again forces full alpha.
            quint32 color = colorArg(vm, arg(args, 1));
            if (!pixels->transparent)
                color |= 0xff000000u;
            pixels->changed();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(pixels->image.scanLine(y));
                // QRect's right() and bottom() are the last pixels inside, hence the + 1 here and
                // the <= in the loop.
                std::fill(line + area.left(), line + area.right() + 1, QRgb(color));
            }
            return ScriptValue();
        });
    in.method(bitmaps, "dispose", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        // The pixels go but the record stays, and with it the charge, until the object itself is
        // gone.
        if (const auto pixels = internalOf<BitmapPixels>(self)) {
            pixels->image = QImage();
            pixels->changed();
        }
        return ScriptValue();
    });

    // Matrix(a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0), with the methods fills are set up by.
    const ObjectPtr matrices = in.object();
    const ObjectPtr matrixClass = in.constructor(
        "Matrix", matrices, [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            if (!self.isObject())
                return ScriptValue();
            const char *names[] = {"a", "b", "c", "d", "tx", "ty"};
            // Runs parallel to `names`. An argument left out takes its identity part, so Matrix(2)
            // has a = 2 and d = 1.
            const double identity[] = {1, 0, 0, 1, 0, 0};
            for (int i = 0; i < 6; ++i)
                vm.setMember(self, QLatin1String(names[i]),
                             arg(args, i).isUndefined() ? ScriptValue(identity[i])
                                                        : ScriptValue(vm.toNumber(arg(args, i))));
            return ScriptValue();
        });
    intoPackage(runtime, geom, "Matrix", matrixClass);
    // The reverse of matrixOf, with the same pairing of members and parts. The methods below
    // capture it by value, as they run after install has returned.
    const auto store = [](ActionInterpreter &vm, const ScriptValue &self, const QTransform &m) {
        vm.setMember(self, QStringLiteral("a"), m.m11());
        vm.setMember(self, QStringLiteral("b"), m.m12());
        vm.setMember(self, QStringLiteral("c"), m.m21());
        vm.setMember(self, QStringLiteral("d"), m.m22());
        vm.setMember(self, QStringLiteral("tx"), m.dx());
        vm.setMember(self, QStringLiteral("ty"), m.dy());
    };
    // Keeps NaN and the infinities out of the products: they count as 0, and the rest is held to
    // the range matrixOf uses.
    const auto number = [](ActionInterpreter &vm, const Args &args, int i) {
        const double n = vm.toNumber(arg(args, i));
        return std::isfinite(n) ? std::clamp(n, -1e7, 1e7) : 0.0;
    };
    in.method(matrices, "identity",
              [store](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  store(vm, self, QTransform());
                  return ScriptValue();
              });
    in.method(matrices, "translate",
              [store, number](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  // The new step stands on the right, so it acts after what the matrix already
                  // does: with a = 2 and tx = 5, translate(10, 0) gives tx = 15, not 25.
                  store(vm, self,
                        matrixOf(vm, self) *
                            QTransform::fromTranslate(number(vm, args, 0), number(vm, args, 1)));
                  return ScriptValue();
              });
    in.method(matrices, "scale",
              [store, number](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  // Acting last, the scale also stretches the offset: tx = 5 under scale(2, 2)
                  // becomes 10.
                  store(vm, self,
                        matrixOf(vm, self) *
                            QTransform::fromScale(number(vm, args, 0), number(vm, args, 1)));
                  return ScriptValue();
              });
    in.method(matrices, "rotate",
              [store, number](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  // The angle is in radians. The rotation is built on a fresh transform, because
                  // rotating the current matrix directly would apply it first. The offset turns
                  // too: a quarter turn takes (5, 0) to (0, 5).
                  store(vm, self,
                        matrixOf(vm, self) * QTransform().rotateRadians(number(vm, args, 0)));
                  return ScriptValue();
              });

    // Rectangle(x, y, width, height)
    const ObjectPtr rectangleClass = in.constructor(
        "Rectangle", nullptr, [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            if (!self.isObject())
                return ScriptValue();
            // Values are stored as given, without rounding or limits; fillRect applies those when
            // it reads them.
            const char *names[] = {"x", "y", "width", "height"};
            for (int i = 0; i < 4; ++i)
                vm.setMember(self, QLatin1String(names[i]),
                             arg(args, i).isUndefined() ? ScriptValue(0)
                                                        : ScriptValue(vm.toNumber(arg(args, i))));
            return ScriptValue();
        });
    intoPackage(runtime, geom, "Rectangle", rectangleClass);
}

} // namespace ScriptBitmapData
