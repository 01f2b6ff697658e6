/*
 * Translates between the TextFormat objects scripts handle and TextFormatPatch, where each setting
 * may be missing. patchOf() turns an object into a patch and objectOf() does the reverse, with
 * null standing for a missing setting in both directions, so a format that was read can be passed
 * back without adding settings. install() registers the constructor and puts the methods that read
 * and apply formats on the TextField prototype it is given. Scripts count in pixels and patches in
 * twentieths of a pixel.
 */
#include "movie/script/ScriptTextFormat.h"

#include "movie/render/EditTextBinding.h"
#include "movie/render/FontText.h"
#include "movie/render/TextFormatting.h"
#include "movie/script/ActionInterpreter.h"

#include <QFontMetricsF>

#include <cmath>

namespace ScriptTextFormat {

namespace {

using Args = QVector<ScriptValue>;

// The members of a TextFormat, in the order its constructor takes the first thirteen.
const char *const members[] = {
    "font",  "size",       "color",       "bold",   "italic",  "underline",   "url",    "target",
    "align", "leftMargin", "rightMargin", "indent", "leading", "blockIndent", "bullet", "tabStops"};
// The last three names, blockIndent, bullet and tabStops, cannot be given to the constructor and
// start as null.
constexpr int constructorArguments = 13;
constexpr qsizetype maxName = 4096;

// A patch stores alignment as a position in this list, so center is 2. Reordering the names would
// change the meaning of stored values.
const char *const alignNames[] = {"left", "right", "center", "justify"};

bool absent(const ScriptValue &value)
{
    return value.isNull() || value.isUndefined();
}

// The limits are in pixels but the result is in twentieths: 12 gives 240, and a size of 0 is first
// raised to the low limit of 1 and gives 20. Text that is no number counts as not given.
std::optional<double> pixels(ActionInterpreter &vm, const ScriptValue &value, double low,
                             double high)
{
    if (absent(value))
        return std::nullopt;
    const double number = vm.toNumber(value);
    if (!std::isfinite(number))
        return std::nullopt;
    return std::clamp(number, low, high) * 20;
}

// False and missing are different answers: a bold of false is a setting of its own, while null
// sets nothing.
std::optional<bool> flag(ActionInterpreter &vm, const ScriptValue &value)
{
    return absent(value) ? std::nullopt : std::optional(vm.toBoolean(value));
}

std::optional<QString> text(ActionInterpreter &vm, const ScriptValue &value)
{
    return absent(value) ? std::nullopt : std::optional(vm.toString(value).left(maxName));
}

// Reads by property name and does not ask for a real TextFormat, so a plain object with a few of
// these names works as well.
TextFormatPatch patchOf(ActionInterpreter &vm, const ScriptValue &format)
{
    TextFormatPatch patch;
    const auto get = [&](const char *name) { return vm.member(format, QLatin1String(name)); };
    // The patch states its limit in twentieths while pixels() takes pixels, hence the division.
    constexpr double limit = TextFormatPatch::maxDistance / 20;
    patch.font = text(vm, get("font"));
    patch.size = pixels(vm, get("size"), 1, TextFormatPatch::maxSize / 20);
    if (const ScriptValue color = get("color"); !absent(color)) {
        const double number = vm.toNumber(color);
        if (std::isfinite(number)) {
            // Keeps the low 24 bits, so -1 gives white. No alpha is passed, which makes the color
            // opaque.
            const quint32 rgb = quint32(qint64(number)) & 0xFFFFFF;
            patch.color = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
    }
    patch.bold = flag(vm, get("bold"));
    patch.italic = flag(vm, get("italic"));
    patch.underline = flag(vm, get("underline"));
    patch.url = text(vm, get("url"));
    patch.target = text(vm, get("target"));
    // Case is ignored, so "Center" gives 2. An unknown word matches nothing and leaves the
    // alignment unset.
    if (const std::optional<QString> align = text(vm, get("align"))) {
        for (int i = 0; i < 4; ++i) {
            if (align->compare(QLatin1String(alignNames[i]), Qt::CaseInsensitive) == 0)
                patch.align = i;
        }
    }
    patch.leftMargin = pixels(vm, get("leftMargin"), 0, limit);
    patch.rightMargin = pixels(vm, get("rightMargin"), 0, limit);
    // Indent and leading may be negative, unlike the margins and the block indent, which stop at
    // 0.
    patch.indent = pixels(vm, get("indent"), -limit, limit);
    patch.leading = pixels(vm, get("leading"), -limit, limit);
    patch.blockIndent = pixels(vm, get("blockIndent"), 0, limit);
    patch.bullet = flag(vm, get("bullet"));
    // Anything but an array leaves the tab stops unset, while an empty array sets an empty list.
    if (const ScriptValue stops = get("tabStops"); stops.isObject() && stops.object()->isArray()) {
        QVector<double> list;
        for (const ScriptValue &stop : stops.object()->elements) {
            if (list.size() >= TextFormatPatch::maxTabStops)
                break;
            // An entry that is no number is skipped and does not count towards the maximum.
            if (const std::optional<double> at = pixels(vm, stop, 0, limit))
                list.append(*at);
        }
        patch.tabStops = list;
    }
    return patch;
}

// Follows whatever TextFormat the global object holds at the time of the call. If a script has
// replaced it with something that has no prototype object, the plain object prototype is used.
ObjectPtr prototypeOf(ActionInterpreter &vm)
{
    const ScriptValue constructor =
        vm.member(ScriptValue(vm.runtime().global), QStringLiteral("TextFormat"));
    const ScriptValue prototype = vm.member(constructor, QStringLiteral("prototype"));
    return prototype.isObject() ? prototype.object() : vm.runtime().objectPrototype;
}

// Writes every name even when the patch has no value for it, so scripts find null there and not a
// missing property.
ScriptValue objectOf(ActionInterpreter &vm, const TextFormatPatch &patch)
{
    const ObjectPtr format = vm.newObject();
    format->prototype = prototypeOf(vm);
    const auto put = [&](const char *name, const ScriptValue &value) {
        format->set(QLatin1String(name), value, Qt::CaseSensitive);
    };
    // The reverse of pixels(): 240 gives 12.
    const auto number = [](const std::optional<double> &twips) {
        return twips ? ScriptValue(*twips / 20) : ScriptValue::null();
    };
    const auto boolean = [](const std::optional<bool> &value) {
        return value ? ScriptValue(*value) : ScriptValue::null();
    };
    const auto string = [](const std::optional<QString> &value) {
        return value ? ScriptValue(*value) : ScriptValue::null();
    };
    put("font", string(patch.font));
    put("size", number(patch.size));
    // rgb() carries alpha in its top byte, so opaque red is 0xFFFF0000; the mask leaves the
    // 0xFF0000 that scripts expect.
    put("color",
        patch.color ? ScriptValue(double(patch.color->rgb() & 0xFFFFFF)) : ScriptValue::null());
    put("bold", boolean(patch.bold));
    put("italic", boolean(patch.italic));
    put("underline", boolean(patch.underline));
    put("url", string(patch.url));
    put("target", string(patch.target));
    // The clamp keeps an index outside 0 to 3 from reading past the end of the names.
    put("align",
        patch.align ? ScriptValue(QLatin1String(alignNames[std::clamp(*patch.align, 0, 3)]))
                    : ScriptValue::null());
    put("leftMargin", number(patch.leftMargin));
    put("rightMargin", number(patch.rightMargin));
    put("indent", number(patch.indent));
    put("leading", number(patch.leading));
    put("blockIndent", number(patch.blockIndent));
    put("bullet", boolean(patch.bullet));
    if (patch.tabStops) {
        QVector<ScriptValue> stops;
        for (double stop : *patch.tabStops)
            stops.append(stop / 20);
        put("tabStops", ScriptValue(vm.newArray(stops)));
    } else {
        put("tabStops", ScriptValue::null());
    }
    return ScriptValue(format);
}

EditTextField *fieldOf(ActionInterpreter &vm, const ScriptValue &self)
{
    return self.isClip() && !self.clipPath().isEmpty() ? vm.host().textField(self.clipPath())
                                                       : nullptr;
}

// Bounded by a fixed 4194304, not by the text's length, so a range can lie beyond the end of the
// text. The bound also leaves room for the begin + 1 in rangeOf().
qsizetype indexOf(ActionInterpreter &vm, const ScriptValue &value)
{
    return qsizetype(ScriptConvert::bounded(vm.toNumber(value), 0, 1 << 22));
}

// getTextFormat() and setTextFormat(format) take the whole text, (index) one character,
// (begin, end) a range.
std::pair<qsizetype, qsizetype> rangeOf(ActionInterpreter &vm, const Args &args, qsizetype count,
                                        qsizetype length)
{
    // count is the number of leading index arguments, which the caller works out because
    // setTextFormat has a format at the end. args must hold at least that many values.
    if (count <= 0)
        return {0, length};
    const qsizetype begin = indexOf(vm, args[0]);
    if (count == 1)
        return {begin, begin + 1};
    // An end before the beginning gives an empty range, not a reversed one: (5, 2) becomes 5 to 5.
    return {begin, std::max(begin, indexOf(vm, args[1]))};
}

} // namespace

// Called from ScriptTextField::install(), which has to make the prototype first. As there, the
// stored functions outlive this call and must not capture its locals by reference.
void install(ScriptRuntime &runtime, const ObjectPtr &textFieldPrototype)
{
    const auto cs = Qt::CaseSensitive;
    auto function = [&](NativeFunction code) {
        auto object = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
        object->prototype = runtime.functionPrototype;
        object->native = std::move(code);
        return object;
    };
    auto method = [&](const ObjectPtr &on, const char *name, NativeFunction code) {
        on->set(QLatin1String(name), ScriptValue(function(std::move(code))), cs);
    };

    // new TextFormat(font, size, color, bold, italic, underline, url, target, align,
    // leftMargin, rightMargin, indent, leading): what is not given is null.
    const ObjectPtr constructor =
        function([](ActionInterpreter &, const ScriptValue &self, const Args &args) {
            // Fills in the object it is called on, so a call without such an object does nothing.
            if (!self.isObject())
                return ScriptValue();
            int i = 0;
            for (const char *name : members) {
                // With ("_sans", 12), font and size are set and the other fourteen names become
                // null. An argument given as undefined is stored as null too, so both cases look
                // the same later.
                const ScriptValue given =
                    i < constructorArguments && i < args.size() ? args[i] : ScriptValue::null();
                self.object()->set(QLatin1String(name),
                                   given.isUndefined() ? ScriptValue::null() : given,
                                   Qt::CaseSensitive);
                ++i;
            }
            return ScriptValue();
        });
    const auto prototype = std::make_shared<ScriptObject>();
    prototype->prototype = runtime.objectPrototype;
    constructor->set(QStringLiteral("prototype"), ScriptValue(prototype), cs);
    runtime.global->set(QStringLiteral("TextFormat"), ScriptValue(constructor), cs);

    // getTextExtent(text): its size in this format's device face, on one line per break.
    method(prototype, "getTextExtent",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const TextFormatPatch patch = patchOf(vm, self);
               // Falls back to 12 pixels when the format has no size. The division is done in
               // doubles, so a size of 250 units gives 12.5.
               const double size = patch.size.value_or(12 * 20) / 20;
               const QFont face =
                   deviceFont(patch.font.value_or(QStringLiteral("_serif")), size,
                              patch.bold.value_or(false), patch.italic.value_or(false));
               const QFontMetricsF metrics(face);
               // The cut puts a bound on how much text is measured.
               const QString text = args.isEmpty() ? QString() : vm.toString(args[0]).left(100000);
               double width = 0;
               // Lines break at carriage returns alone, with no wrapping. Empty text still splits
               // into one empty line, so its height is that of one line and its width is 0.
               const QStringList lines = text.split(QLatin1Char('\r'));
               for (const QString &line : lines)
                   width = std::max(width, metrics.horizontalAdvance(line));
               // Each line counts its ascent and descent, and the format's leading is left out:
               // two lines with ascent 11 and descent 3 make 28.
               const double height = lines.size() * (metrics.ascent() + metrics.descent());
               const ObjectPtr extent = vm.newObject();
               const auto put = [&](const char *name, double value) {
                   // Rounds at the very end, so the text field sizes below are rounded after their
                   // 4 pixels are added and not before.
                   extent->set(QLatin1String(name), std::round(value), Qt::CaseSensitive);
               };
               put("ascent", metrics.ascent());
               put("descent", metrics.descent());
               put("width", width);
               put("height", height);
               put("textFieldWidth", width + 4);
               put("textFieldHeight", height + 4);
               return ScriptValue(extent);
           });

    method(textFieldPrototype, "getTextFormat",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               EditTextField *field = fieldOf(vm, self);
               if (!field)
                   return ScriptValue();
               // Arguments after the second are ignored, and with none the format covers the whole
               // text.
               const auto [begin, end] = rangeOf(vm, args, std::min<qsizetype>(args.size(), 2),
                                                 EditTextFields::plainText(*field).size());
               return objectOf(vm, TextFormatting::formatOf(*field, begin, end));
           });
    method(textFieldPrototype, "setTextFormat",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               EditTextField *field = fieldOf(vm, self);
               // The format is the last argument in every form of the call, so (format), (3,
               // format) and (3, 8, format) all work. A call that ends in something else changes
               // nothing.
               if (!field || args.isEmpty() || !args.last().isObject())
                   return ScriptValue();
               // One less than the argument count, as the last one is the format and must not be
               // read as an index.
               const auto [begin, end] = rangeOf(vm, args, std::min<qsizetype>(args.size() - 1, 2),
                                                 EditTextFields::plainText(*field).size());
               TextFormatting::apply(*field, begin, end, patchOf(vm, args.last()));
               // A new format is reported as a change of text just for an html field; a plain
               // field reports a change of looks.
               vm.host().textFieldChanged(self.clipPath(), field->edit.html);
               return ScriptValue();
           });
    method(textFieldPrototype, "getNewTextFormat",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               EditTextField *field = fieldOf(vm, self);
               return field ? objectOf(vm, TextFormatting::newFormatOf(*field)) : ScriptValue();
           });
    method(textFieldPrototype, "setNewTextFormat",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               EditTextField *field = fieldOf(vm, self);
               // Merged into the earlier new format, not put in its place, so settings from
               // separate calls add up. The present text is left alone and the host is not told;
               // the format is used when a script next sets the field's text.
               if (field && !args.isEmpty() && args[0].isObject())
                   field->newFormat.merge(patchOf(vm, args[0]));
               return ScriptValue();
           });
}

} // namespace ScriptTextFormat
