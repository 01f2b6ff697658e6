/*
 * Lets scripts read and change an edit text as an object with named properties, and adds the
 * built-in objects that go with it. Reads and writes each run through one chain of name tests; a
 * name that no test matches goes on to the clip's numbered properties and then to the variables
 * kept for the clip. Most writes change the field's EditText, mark the field as changed and then
 * tell the host, while measured values are read after the layout has been brought up to date.
 * Lengths are held in twentieths of a pixel, so they are divided by 20 on the way out and
 * multiplied by 20 on the way in.
 */
#include "movie/script/ScriptTextField.h"

#include "movie/render/EditTextBinding.h"
#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptLoading.h"
#include "movie/script/ScriptTextFormat.h"

#include <cmath>

namespace ScriptTextField {

namespace {

using Args = QVector<ScriptValue>;

// An argument the script left out reads as a default value, so callers may ask for any index from
// 0 up without checking the count.
ScriptValue arg(const Args &args, qsizetype i)
{
    return i < args.size() ? args[i] : ScriptValue();
}

// Callers pass the running script's case rule, so the same spelling may match in one movie and
// miss in another.
bool is(const QString &name, const char *wanted, Qt::CaseSensitivity cs)
{
    return name.compare(QLatin1String(wanted), cs) == 0;
}

// Packs the color as 0xRRGGBB and drops alpha: red 255, green 128, blue 0 gives 0xFF8000, which a
// script sees as 16744448.
double rgbOf(const QColor &color)
{
    return double((color.red() << 16) | (color.green() << 8) | color.blue());
}

// The low 24 bits become the color, so -1 gives white; the step through qint64 lets a negative
// number wrap that way. Alpha is taken from keep, as scripts have no say over it here, and a value
// that is no finite number returns keep whole.
QColor colorOf(ActionInterpreter &vm, const ScriptValue &value, const QColor &keep)
{
    const double number = vm.toNumber(value);
    if (!std::isfinite(number))
        return keep;
    const quint32 rgb = quint32(qint64(number)) & 0xFFFFFF;
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, keep.alpha());
}

// Anything that depends on measured lines must come through here: a field that was not laid out
// yet, or was changed since, is handed to the host before its layout is read. The reference points
// into the field, so it must not outlive it.
const TextLayout &layoutOf(ActionInterpreter &vm, const ClipPath &clip, EditTextField &field)
{
    if (!field.laidOut || field.changed)
        vm.host().textFieldChanged(clip, false);
    return field.layout;
}

// Looked up afresh on each call, so a script that replaces TextField or its prototype affects
// later reads. The match is case-sensitive whatever the movie's rule, since install() stores both
// names in exactly this spelling. Null means there is no usable prototype, and member() then skips
// its walk.
ObjectPtr textFieldPrototype(ActionInterpreter &vm)
{
    const ScriptValue *constructor =
        vm.runtime().global->own(QStringLiteral("TextField"), Qt::CaseSensitive);
    if (!constructor || !constructor->isObject())
        return nullptr;
    const ScriptValue *prototype =
        constructor->object()->own(QStringLiteral("prototype"), Qt::CaseSensitive);
    return prototype && prototype->isObject() ? prototype->object() : nullptr;
}

// onScroller hears of a scroll a script made, once.
void tellScrolled(ActionInterpreter &vm, const ClipPath &clip, EditTextField &field)
{
    // The position is compared with the one last reported, so a write that leaves the field where
    // it was calls nothing.
    const EditTextField::Scrolled now = EditTextFields::scrolled(field);
    if (now == field.reported)
        return;
    // Stored before the call: a handler that sets the same scroll again finds nothing new to
    // report and does not start itself over.
    field.reported = now;
    const ObjectPtr variables = vm.host().variables(clip);
    const ScriptValue *handler =
        variables ? variables->own(QStringLiteral("onScroller"), vm.caseRule()) : nullptr;
    // The handler gets the field twice, as its this and as its one argument.
    if (handler && handler->isObject() && handler->object()->isFunction())
        vm.call(*handler, ScriptValue::clip(clip), {ScriptValue::clip(clip)});
}

} // namespace

// The first match wins, so a script variable called text cannot hide the built-in one. After the
// built-in names come the clip properties, then the field's own variables, and last the prototype
// chain, where replaceSel and the other shared methods are found.
ScriptValue member(ActionInterpreter &vm, const ClipPath &clip, EditTextField &field,
                   const QString &name)
{
    const Qt::CaseSensitivity cs = vm.caseRule();
    const EditText &edit = field.edit;
    if (is(name, "text", cs))
        return EditTextFields::plainText(field);
    // A styled field has its markup built from its formats. Otherwise an html field returns its
    // source as stored, and a plain one returns its text escaped, so that an ampersand comes back
    // as an entity.
    if (is(name, "htmlText", cs)) {
        if (edit.styled)
            return TextFormatting::html(field);
        return edit.html ? edit.text : EditTextFields::plainText(field).toHtmlEscaped();
    }
    if (is(name, "html", cs))
        return edit.html;
    if (is(name, "length", cs))
        return double(EditTextFields::plainText(field).size());
    if (is(name, "textColor", cs))
        return rgbOf(edit.color);
    // Turned into whole pixels: a layout 1010 units wide is 50.5 pixels and reads as 51.
    if (is(name, "textWidth", cs))
        return std::round(layoutOf(vm, clip, field).width / 20.0);
    if (is(name, "textHeight", cs))
        return std::round(layoutOf(vm, clip, field).height / 20.0);
    // An empty name means the field is bound to nothing, which scripts see as null.
    if (is(name, "variable", cs))
        return edit.variableName.isEmpty() ? ScriptValue::null() : ScriptValue(edit.variableName);
    if (is(name, "maxChars", cs))
        return edit.maxLength ? ScriptValue(*edit.maxLength) : ScriptValue::null();
    if (is(name, "type", cs))
        return edit.readOnly ? QStringLiteral("dynamic") : QStringLiteral("input");
    if (is(name, "selectable", cs))
        return !edit.noSelect;
    if (is(name, "border", cs))
        return edit.border;
    if (is(name, "borderColor", cs))
        return rgbOf(edit.borderColor);
    // A bordered field reads as having a background too, whatever was last written to background.
    if (is(name, "background", cs))
        return edit.background || edit.border;
    if (is(name, "backgroundColor", cs))
        return rgbOf(edit.backgroundColor);
    if (is(name, "multiline", cs))
        return edit.multiline;
    if (is(name, "wordWrap", cs))
        return edit.wordWrap;
    if (is(name, "password", cs))
        return edit.password;
    if (is(name, "embedFonts", cs))
        return edit.useOutlines;
    // All five depend on where the lines fall, so the layout is refreshed once before any of them
    // is worked out.
    if (is(name, "scroll", cs) || is(name, "maxscroll", cs) || is(name, "bottomScroll", cs) ||
        is(name, "hscroll", cs) || is(name, "maxhscroll", cs)) {
        layoutOf(vm, clip, field);
        if (is(name, "scroll", cs))
            return field.scroll;
        if (is(name, "maxscroll", cs))
            return EditTextFields::maxScroll(field);
        if (is(name, "bottomScroll", cs))
            return EditTextFields::bottomScroll(field);
        const EditTextField::Scrolled scrolled = EditTextFields::scrolled(field);
        return is(name, "hscroll", cs) ? scrolled.hscroll : scrolled.maxHScroll;
    }
    if (is(name, "mouseWheelEnabled", cs))
        return field.mouseWheelEnabled;
    if (is(name, "restrict", cs))
        return field.restrict ? ScriptValue(*field.restrict) : ScriptValue::null();
    if (is(name, "autoSize", cs))
        return field.autoSize;
    // The bounds are unscaled, so the clip's scale, a percentage from the host, is applied here:
    // bounds 2000 units wide at 150 percent read as 150 pixels. The absolute value keeps the size
    // of a mirrored field positive.
    if (is(name, "_width", cs) || is(name, "_height", cs)) {
        const bool width = is(name, "_width", cs);
        const double scale = vm.toNumber(vm.host().property(clip, width ? 2 : 3)) / 100.0;
        return (width ? edit.bounds.width() : edit.bounds.height()) / 20.0 * std::abs(scale);
    }
    // The last step of a path is the field's place in its parent, so dropping it leaves the
    // parent's path.
    if (is(name, "_parent", cs))
        return ScriptValue::clip(clip.mid(0, clip.size() - 1));
    if (is(name, "_root", cs))
        return ScriptValue::clip(vm.host().rootOf(clip));
    // The empty path stands for the main level, which is why the methods in install() do not
    // accept it as a field.
    if (is(name, "_level0", cs))
        return ScriptValue::clip({});
    // Must come after the test for _width and _height above, which answers from the field's own
    // bounds instead of asking the host. A negative index means the name is no clip property.
    const int index = clipPropertyIndex(name);
    if (index >= 0)
        return vm.host().property(clip, index);
    if (const ObjectPtr variables = vm.host().variables(clip)) {
        if (const ScriptValue *own = variables->own(name, cs))
            return *own;
    }
    // The shared object prototype is still searched, but the walk ends there even if a script has
    // given it a prototype of its own.
    for (ObjectPtr at = textFieldPrototype(vm); at; at = at->prototype) {
        if (const ScriptValue *found = at->own(name, cs))
            return *found;
        if (at == vm.runtime().objectPrototype)
            break;
    }
    return {};
}

// Branches that fall through to the end have the field marked as changed and the host told; the
// ones that return early skip both, or do their own telling. A new branch has to pick one of these
// on purpose. The text flag tells the host whether the content itself was replaced or just its
// looks.
void setMember(ActionInterpreter &vm, const ClipPath &clip, EditTextField &field,
               const QString &name, const ScriptValue &value)
{
    const Qt::CaseSensitivity cs = vm.caseRule();
    EditText &edit = field.edit;
    bool text = false;
    if (is(name, "text", cs)) {
        const QString plain = vm.toString(value);
        // An html field holds its text as markup, so plain text is escaped first; without that, a
        // less-than sign in it could be taken for the start of a tag.
        EditTextFields::setText(field, edit.html ? plain.toHtmlEscaped() : plain);
        TextFormatting::applyNewFormat(field); // new text takes the new text format
        text = true;
    } else if (is(name, "htmlText", cs)) {
        // Goes in unescaped, and the new text format is not applied as it is for text, so the
        // markup's own formats stand.
        EditTextFields::setText(field, vm.toString(value));
        text = true;
    } else if (is(name, "html", cs)) {
        edit.html = vm.toBoolean(value);
    } else if (is(name, "textColor", cs)) {
        edit.color = colorOf(vm, value, edit.color);
        // A styled field has formats of its own on its text, so the default color alone would not
        // reach it. The patch carries just a color and spans the whole text.
        if (edit.styled) {
            TextFormatPatch colour;
            colour.color = edit.color;
            TextFormatting::apply(field, 0, EditTextFields::plainText(field).size(), colour);
        }
    } else if (is(name, "variable", cs)) {
        // Null and undefined unbind the field, instead of binding it to a variable with the name
        // "null" or "undefined". Longer names are cut to 1000 characters.
        edit.variableName =
            value.isNull() || value.isUndefined() ? QString() : vm.toString(value).left(1000);
    } else if (is(name, "maxChars", cs)) {
        const double n = vm.toNumber(value);
        // Null, zero, negative numbers and anything not finite lift the limit. Others are capped
        // before the cast, as a double too large for int has no defined result: 100000 is stored
        // as 65535.
        if (value.isNull() || !std::isfinite(n) || n <= 0)
            edit.maxLength.reset();
        else
            edit.maxLength = int(std::min(n, 65535.0));
    } else if (is(name, "type", cs)) {
        // Compared with exact case under either case rule; any other word leaves the type as it
        // was.
        const QString type = vm.toString(value);
        if (type == QLatin1String("input") || type == QLatin1String("dynamic"))
            edit.readOnly = type == QLatin1String("dynamic");
    } else if (is(name, "selectable", cs)) {
        edit.noSelect = !vm.toBoolean(value);
    } else if (is(name, "border", cs)) {
        edit.border = vm.toBoolean(value);
    } else if (is(name, "borderColor", cs)) {
        edit.borderColor = colorOf(vm, value, edit.borderColor);
    } else if (is(name, "background", cs)) {
        edit.background = vm.toBoolean(value);
    } else if (is(name, "backgroundColor", cs)) {
        edit.backgroundColor = colorOf(vm, value, edit.backgroundColor);
    } else if (is(name, "multiline", cs)) {
        edit.multiline = vm.toBoolean(value);
    } else if (is(name, "wordWrap", cs)) {
        edit.wordWrap = vm.toBoolean(value);
    } else if (is(name, "password", cs)) {
        edit.password = vm.toBoolean(value);
    } else if (is(name, "_width", cs) || is(name, "_height", cs)) {
        // The field grows or shrinks; its text keeps its size.
        const double pixels = vm.toNumber(value);
        // A bad size is dropped before anything is touched, so the field is not marked as changed.
        if (!std::isfinite(pixels) || pixels < 0)
            return;
        // Capped in pixels first, then scaled: 50 becomes 1000 units.
        const double twips = std::min(pixels, 1e6) * 20;
        if (is(name, "_width", cs))
            edit.bounds.setWidth(twips);
        else
            edit.bounds.setHeight(twips);
    } else if (is(name, "scroll", cs) || is(name, "hscroll", cs)) {
        // How far the field can scroll depends on its lines, so a text set just before must be
        // laid out before the move.
        layoutOf(vm, clip, field);
        const double n = vm.toNumber(value);
        if (!std::isfinite(n))
            return;
        // The clamp keeps the cast to int defined. Vertical scroll is passed on as the script's
        // number, horizontal scroll in twentieths of a pixel, so an hscroll of 10 is passed as
        // 200.
        const bool moved = is(name, "scroll", cs)
            ? EditTextFields::setScroll(field, int(std::clamp(n, -1e9, 1e9)))
            : EditTextFields::setHScroll(field, std::clamp(n, -1e9, 1e9) * 20);
        if (!moved)
            return;
        vm.host().textFieldChanged(clip, false);
        // Comes last, once the host knows of the move, since the handler is script code and may do
        // anything, even remove this field. Don't use field after this call.
        tellScrolled(vm, clip, field);
        return;
    } else if (is(name, "mouseWheelEnabled", cs)) {
        field.mouseWheelEnabled = vm.toBoolean(value);
        return;
    } else if (is(name, "restrict", cs)) {
        // Null lifts the restriction, while an empty string is kept as a value and reads back as
        // an empty string, not as null.
        if (value.isNull() || value.isUndefined())
            field.restrict.reset();
        else
            field.restrict = vm.toString(value).left(4096);
        return;
    } else if (is(name, "autoSize", cs)) {
        // Accepts the boolean form as well: true means left and false means none. Words are
        // matched in lower case, so "Center" works, and an unknown word turns into none.
        QString mode = value.isBoolean()
            ? (value.boolean() ? QStringLiteral("left") : QStringLiteral("none"))
            : vm.toString(value).toLower();
        if (mode != QLatin1String("left") && mode != QLatin1String("center") &&
            mode != QLatin1String("right"))
            mode = QStringLiteral("none");
        field.autoSize = mode;
    } else if (const int index = clipPropertyIndex(name); index >= 0) {
        vm.host().setProperty(clip, index, value);
        return;
    } else {
        // The script's own names (onSetFocus, onScroller, ...) are kept on the field's object.
        if (const ObjectPtr variables = vm.host().variables(clip))
            variables->set(name, value, cs);
        return;
    }
    // Set before the host is told, and also what makes layoutOf() distrust the old layout.
    field.changed = true;
    vm.host().textFieldChanged(clip, text);
}

// Needs the runtime's global object and its function, object and clip prototypes to exist already.
// The native functions stored here outlive this call, so they must capture by value; the two
// helpers that hold references are used just while installing.
void install(ScriptRuntime &runtime)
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

    // TextField: its prototype holds what all fields share.
    const ObjectPtr textField = function(
        [](ActionInterpreter &, const ScriptValue &, const Args &) { return ScriptValue(); });
    const auto prototype = std::make_shared<ScriptObject>();
    prototype->prototype = runtime.objectPrototype;
    textField->set(QStringLiteral("prototype"), ScriptValue(prototype), cs);
    // A script can call these methods on any value, so self may be no clip at all, or a clip that
    // is no text field. Callers must check for null.
    const auto fieldOf = [](ActionInterpreter &vm, const ScriptValue &self) -> EditTextField * {
        return self.isClip() && !self.clipPath().isEmpty() ? vm.host().textField(self.clipPath())
                                                           : nullptr;
    };
    method(prototype, "replaceSel",
           [fieldOf](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               EditTextField *field = fieldOf(vm, self);
               if (!field || args.isEmpty())
                   return ScriptValue();
               // The selection may run backwards: from 7 to 3 it covers the same characters as
               // from 3 to 7. With both ends equal the range is empty and the text is purely
               // inserted.
               const qsizetype begin = std::min(field->selectionBegin, field->selectionEnd);
               const qsizetype end = std::max(field->selectionBegin, field->selectionEnd);
               EditTextFields::replaceText(*field, begin, end, vm.toString(args[0]));
               vm.host().textFieldChanged(self.clipPath(), true);
               return ScriptValue();
           });
    method(prototype, "removeTextField",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               if (self.isClip() && !self.clipPath().isEmpty())
                   vm.host().removeTextField(self.clipPath());
               return ScriptValue();
           });
    runtime.global->set(QStringLiteral("TextField"), ScriptValue(textField), cs);
    // Adds the format methods to the same prototype, so it has to be handed over here while it is
    // at hand.
    ScriptTextFormat::install(runtime, prototype);

    // Selection: the field with the keyboard focus.
    const auto selection = std::make_shared<ScriptObject>();
    selection->prototype = runtime.objectPrototype;
    runtime.global->set(QStringLiteral("Selection"), ScriptValue(selection), cs);
    // Gives the focused clip as a dot path string, not as a clip value.
    method(selection, "getFocus", [](ActionInterpreter &vm, const ScriptValue &, const Args &) {
        const std::optional<ClipPath> focus = vm.host().keyFocus();
        return focus ? ScriptValue(vm.clipDotPath(*focus)) : ScriptValue::null();
    });
    // Null or undefined takes the focus away. A target that is not a clip is turned into a string
    // and resolved as a path from the main level, not from the calling clip.
    method(selection, "setFocus", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        const ScriptValue target = arg(args, 0);
        if (target.isNull() || target.isUndefined())
            return ScriptValue(vm.host().setKeyFocus(std::nullopt));
        std::optional<ClipPath> clip;
        if (target.isClip())
            clip = target.clipPath();
        else
            clip = ScriptLoading::resolveClip(vm, {}, vm.toString(target));
        // A path that leads nowhere gives false without asking the host, so the focus stays where
        // it is.
        return ScriptValue(clip && vm.host().setKeyFocus(clip));
    });
    // One body serves three getters. The name is captured as a bare pointer, so it must be a
    // string literal that lives as long as the function. Without a focused text field the answer
    // is -1, which cannot be mistaken for a position.
    const auto index = [](const char *which) {
        return [which](ActionInterpreter &vm, const ScriptValue &, const Args &) {
            const std::optional<ClipPath> focus = vm.host().textFocus();
            EditTextField *field = focus ? vm.host().textField(*focus) : nullptr;
            if (!field)
                return ScriptValue(-1);
            // Wrapped in a view so that the comparisons below look at the characters, not at the
            // pointers.
            const QByteArrayView name(which);
            if (name == "begin")
                return ScriptValue(double(field->selectionBegin));
            if (name == "end")
                return ScriptValue(double(field->selectionEnd));
            return ScriptValue(double(field->caret));
        };
    };
    method(selection, "getBeginIndex", index("begin"));
    method(selection, "getEndIndex", index("end"));
    method(selection, "getCaretIndex", index("caret"));
    method(selection, "setSelection",
           [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
               const std::optional<ClipPath> focus = vm.host().textFocus();
               EditTextField *field = focus ? vm.host().textField(*focus) : nullptr;
               if (!field)
                   return ScriptValue();
               // Kept between 0 and 1048576 so that the cast to an index is defined; the text's
               // own length plays no part here.
               const auto bound = [&](const ScriptValue &value) {
                   return qsizetype(ScriptConvert::bounded(vm.toNumber(value), 0, 1 << 20));
               };
               EditTextFields::setSelection(*field, bound(arg(args, 0)), bound(arg(args, 1)));
               vm.host().textFieldChanged(*focus, false);
               return ScriptValue();
           });

    // createTextField(name, depth, x, y, width, height)
    method(runtime.clipPrototype, "createTextField",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               if (!self.isClip() || args.size() < 6)
                   return ScriptValue();
               const QString name = vm.toString(args[0]);
               const double depth = vm.toNumber(args[1]);
               double box[4];
               // Reads x, y, width and height from arguments 2 to 5. One that is not finite ends
               // the call before anything is created; the rest are limited and then scaled, so 100
               // becomes 2000.
               for (int i = 0; i < 4; ++i) {
                   box[i] = vm.toNumber(args[2 + i]);
                   if (!std::isfinite(box[i]))
                       return ScriptValue();
                   box[i] = std::clamp(box[i], -1e6, 1e6) * 20;
               }
               // Negative positions are fine, negative sizes are not. The depth has to be finite
               // before it can be clamped and cast below.
               if (name.isEmpty() || !std::isfinite(depth) || box[2] < 0 || box[3] < 0)
                   return ScriptValue();
               // A depth out of range is moved to the nearest end, so 2000000 lands at 1048575,
               // and a fraction is cut off: 3.9 becomes 3.
               const int at = int(std::clamp(depth, -16384.0, 1048575.0));
               // The clamped depth, not the script's number, is also the last step of the new
               // field's path, so the path returned below leads to the field made here.
               if (!vm.host().createTextField(self.clipPath(), name, at,
                                              QRectF(box[0], box[1], box[2], box[3])))
                   return ScriptValue();
               // SWF 8 gives the new field back; earlier versions nothing.
               if (vm.version() >= 8)
                   return ScriptValue::clip(self.clipPath() + ClipPath {at});
               return ScriptValue();
           });
}

} // namespace ScriptTextField
