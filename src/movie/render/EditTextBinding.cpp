#include "movie/render/EditTextBinding.h"

#include "movie/script/ClipDisplay.h"

#include "movie/render/CharacterLibrary.h"
#include "movie/render/Timeline.h"
#include "movie/script/ActionInterpreter.h"

#include <functional>

namespace EditTextFields {

namespace {

constexpr qsizetype maxFieldText = 1 << 20; // characters a field keeps

QString escapeHtml(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return escaped;
}

} // namespace

std::shared_ptr<EditTextField> create(CharacterLibrary &library, quint16 id)
{
    const EditText *edit = library.editText(id);
    if (!edit)
        return nullptr;
    auto field = std::make_shared<EditTextField>();
    field->edit = *edit;
    return field;
}

QString plainText(const EditTextField &field)
{
    QVector<TextStyle> styles {TextStyle {}};
    const QVector<StyledParagraph> paragraphs =
        EditTextMarkup::parse(field.edit.text, field.edit.html, TextStyle {}, &styles);
    QStringList parts;
    for (const StyledParagraph &paragraph : paragraphs)
        parts.append(paragraph.text);
    return parts.join(QLatin1Char('\r'));
}

void setText(EditTextField &field, const QString &text)
{
    const QString value = text.left(maxFieldText);
    if (value == field.edit.text)
        return;
    field.edit.text = value;
    const qsizetype length = plainText(field).size();
    field.caret = std::min(field.caret, length);
    field.selectionBegin = std::min(field.selectionBegin, length);
    field.selectionEnd = std::min(field.selectionEnd, length);
    field.changed = true;
}

void setFocused(EditTextField &field, bool focused)
{
    if (field.focused == focused)
        return;
    field.focused = focused;
    if (focused) {
        // Focus selects nothing and puts the caret at the end, ready for typing.
        field.caret = plainText(field).size();
        field.selectionBegin = field.selectionEnd = field.caret;
    }
    field.changed = true;
}

void setSelection(EditTextField &field, qsizetype begin, qsizetype end)
{
    const qsizetype length = plainText(field).size();
    begin = std::clamp<qsizetype>(begin, 0, length);
    end = std::clamp<qsizetype>(end, 0, length);
    if (begin > end)
        std::swap(begin, end);
    field.selectionBegin = begin;
    field.selectionEnd = end;
    field.caret = end;
    field.changed = true;
}

void refresh(EditTextField &field, CharacterLibrary &library)
{
    if (!field.changed && field.laidOut)
        return;
    field.changed = false;
    field.laidOut = true;
    field.layout = TextLayout {};
    ShapeGeometryPtr geometry = library.editTextGeometry(field.edit, &field.layout);
    if (field.focused && field.isInput() && geometry) {
        // The caret: a line as tall as the text where it stands.
        const TextLayout::Glyph *at = nullptr;
        for (const TextLayout::Glyph &glyph : field.layout.glyphs) {
            if (glyph.index == field.caret) {
                at = &glyph;
                break;
            }
            if (glyph.index < field.caret)
                at = &glyph;
        }
        double x = field.edit.bounds.left() + 40;
        double top = field.edit.bounds.top() + 40;
        double bottom = top + field.edit.height;
        if (at) {
            x = at->index == field.caret ? at->x : at->x + at->advance;
            top = at->baseline - at->ascent;
            bottom = at->baseline + at->descent;
        }
        auto withCaret = std::make_shared<ShapeGeometry>(*geometry);
        QPainterPath caret;
        caret.addRect(QRectF(x, top, 20, bottom - top).intersected(field.edit.bounds));
        ShapePart part;
        part.path = caret;
        part.brush = QBrush(field.edit.color);
        withCaret->parts.append(part);
        withCaret->bounds |= caret.boundingRect();
        geometry = withCaret;
    }
    field.geometry = geometry;
}

bool typeKey(EditTextField &field, int key, const QString &text)
{
    if (!field.focused || !field.isInput())
        return false;
    QString plain = plainText(field);
    qsizetype caret = std::clamp<qsizetype>(field.caret, 0, plain.size());
    qsizetype begin = std::clamp<qsizetype>(field.selectionBegin, 0, plain.size());
    qsizetype end = std::clamp<qsizetype>(field.selectionEnd, 0, plain.size());
    const bool selected = end > begin;
    const auto removeSelection = [&] {
        plain.remove(begin, end - begin);
        caret = begin;
    };
    bool edited = false;
    switch (key) {
    case Qt::Key_Left:
        caret = selected ? begin : std::max<qsizetype>(0, caret - 1);
        break;
    case Qt::Key_Right:
        caret = selected ? end : std::min(plain.size(), caret + 1);
        break;
    case Qt::Key_Home:
        caret = 0;
        break;
    case Qt::Key_End:
        caret = plain.size();
        break;
    case Qt::Key_Backspace:
        if (selected)
            removeSelection();
        else if (caret > 0)
            plain.remove(--caret, 1);
        edited = true;
        break;
    case Qt::Key_Delete:
        if (selected)
            removeSelection();
        else if (caret < plain.size())
            plain.remove(caret, 1);
        edited = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!field.edit.multiline)
            return false;
        if (selected)
            removeSelection();
        plain.insert(caret++, QLatin1Char('\r'));
        edited = true;
        break;
    default: {
        QString typed;
        for (const QChar c : text) {
            if (c.isPrint())
                typed += c;
        }
        if (typed.isEmpty())
            return false;
        if (selected)
            removeSelection();
        if (field.edit.maxLength)
            typed.truncate(std::max<qsizetype>(0, *field.edit.maxLength - plain.size()));
        plain.insert(caret, typed);
        caret += typed.size();
        edited = true;
        break;
    }
    }
    const bool moved = caret != field.caret || selected;
    field.caret = caret;
    field.selectionBegin = field.selectionEnd = caret;
    if (edited) {
        const QString value = field.edit.html ? escapeHtml(plain) : plain;
        if (value != field.edit.text) {
            field.edit.text = value.left(maxFieldText);
            field.changed = true;
            return true;
        }
    }
    if (moved)
        field.changed = true;
    return false;
}

QString valueText(const ScriptValue &value, int swfVersion)
{
    switch (value.type()) {
    case ScriptValue::Type::Undefined:
        return swfVersion >= 7 ? QStringLiteral("undefined") : QString();
    case ScriptValue::Type::Null:
        return QStringLiteral("null");
    case ScriptValue::Type::Boolean:
        return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case ScriptValue::Type::Number:
        return ScriptConvert::numberToString(value.number());
    case ScriptValue::Type::String:
        return value.string();
    case ScriptValue::Type::Object:
        if (value.object()->isFunction())
            return QStringLiteral("[type Function]");
        if (value.object()->isArray()) {
            QStringList parts;
            for (const ScriptValue &element : value.object()->elements) {
                if (parts.size() > 10000)
                    break;
                parts.append(element.isObject() ? QStringLiteral("[object Object]")
                                                : valueText(element, swfVersion));
            }
            return parts.join(QLatin1Char(','));
        }
        return QStringLiteral("[object Object]");
    case ScriptValue::Type::Clip:
        return QString();
    }
    return QString();
}

VariableRef resolveVariable(const QVector<TimelineState *> &chain, const QString &path,
                            Qt::CaseSensitivity cs)
{
    if (chain.isEmpty())
        return {};
    QString target;
    QString name = path.trimmed();
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    // "_root.a:v" mixes both forms: the path before the colon may use dots.
    const bool slash = name.contains(QLatin1Char('/')) ||
        (colon >= 0 && !name.left(colon).contains(QLatin1Char('.')));
    if (colon >= 0) {
        target = name.left(colon);
        name = name.mid(colon + 1);
    } else if (!slash) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            target = name.left(dot);
            name = name.mid(dot + 1);
        }
    }
    if (name.isEmpty())
        return {};
    QVector<TimelineState *> at = chain;
    if (slash && target.startsWith(QLatin1Char('/')))
        at = {chain.first()};
    const QChar separator = slash ? QLatin1Char('/') : QLatin1Char('.');
    for (const QString &part : target.split(separator, Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..") || part.compare(QLatin1String("_parent"), cs) == 0) {
            if (at.size() <= 1)
                return {};
            at.removeLast();
        } else if (part.compare(QLatin1String("_root"), cs) == 0 ||
                   part.compare(QLatin1String("_level0"), cs) == 0) {
            at = {chain.first()};
        } else if (part.compare(QLatin1String("this"), cs) == 0 || part == QLatin1String(".")) {
            continue;
        } else {
            TimelineState *child = nullptr;
            for (auto &[depth, object] : at.last()->objects) {
                if (object.sprite && object.name.compare(part, cs) == 0) {
                    child = object.sprite.get();
                    break;
                }
            }
            if (!child)
                return {};
            at.append(child);
        }
    }
    return {at.last(), name};
}

ObjectPtr variablesOf(TimelineState &state, ScriptRuntime &runtime)
{
    if (!state.variables) {
        state.variables = std::make_shared<ScriptObject>();
        state.variables->prototype = runtime.objectPrototype;
        runtime.adopt(state.variables);
    }
    return state.variables;
}

} // namespace EditTextFields

// ---- the timeline's side ----

namespace {

// Calls `visit` with every edit text of the display list, its path and the timelines from the
// movie's down to the one holding it.
void forEachField(TimelineState &root,
                  const std::function<void(DisplayObject &, const ClipPath &,
                                           const QVector<TimelineState *> &)> &visit)
{
    QVector<TimelineState *> chain;
    ClipPath path;
    std::function<void(TimelineState &)> walk = [&](TimelineState &state) {
        if (chain.size() > MovieTimeline::maxNesting)
            return;
        chain.append(&state);
        for (auto &[depth, object] : state.objects) {
            path.append(depth);
            if (object.textField)
                visit(object, path, chain);
            else if (object.sprite)
                walk(*object.sprite);
            path.removeLast();
        }
        chain.removeLast();
    };
    walk(root);
}

} // namespace

void MovieTimeline::syncTextFields()
{
    if (!m_hasTextFields)
        return;
    textFocus();
    const int version = m_library->movie().header.version;
    const Qt::CaseSensitivity cs = version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto sync = [&](DisplayObject &object, const ClipPath &,
                          const QVector<TimelineState *> &chain) {
        EditTextField &field = *object.textField;
        if (!field.edit.variableName.isEmpty()) {
            const EditTextFields::VariableRef ref =
                EditTextFields::resolveVariable(chain, field.edit.variableName, cs);
            if (ref.timeline) {
                const ObjectPtr variables = EditTextFields::variablesOf(*ref.timeline, *m_scripts);
                if (const ScriptValue *value = variables->own(ref.name, cs)) {
                    EditTextFields::setText(field, EditTextFields::valueText(*value, version));
                } else {
                    // A variable that does not exist yet starts with the field's text.
                    variables->set(ref.name, ScriptValue(field.edit.text), cs);
                }
            }
        }
        if (field.changed)
            EditTextFields::refresh(field, libraryOf(*chain.last()));
    };
    forEachField(m_root, sync);
    for (auto &[level, state] : m_levels)
        forEachField(state, sync);
}

EditTextField *MovieTimeline::textFieldAt(const ClipPath &path)
{
    DisplayObject *object = path.isEmpty() ? nullptr : objectAt(path);
    return object ? object->textField.get() : nullptr;
}

void MovieTimeline::setTextFocus(const std::optional<ClipPath> &path)
{
    EditTextField *next = path ? textFieldAt(*path) : nullptr;
    if (m_textFocus) {
        if (EditTextField *was = textFieldAt(*m_textFocus); was && was != next) {
            EditTextFields::setFocused(*was, false);
            EditTextFields::refresh(*was, libraryAt(*m_textFocus));
        }
    }
    m_textFocus.reset();
    if (next && next->takesFocus()) {
        m_textFocus = path;
        EditTextFields::setFocused(*next, true);
        EditTextFields::refresh(*next, libraryAt(*path));
    }
}

std::optional<ClipPath> MovieTimeline::textFocus()
{
    // A field that left the display list has no focus any more; one placed again where it
    // stood (a timeline that looped) keeps it.
    if (m_textFocus) {
        EditTextField *field = textFieldAt(*m_textFocus);
        if (!field || !field->takesFocus()) {
            m_textFocus.reset();
        } else if (!field->focused) {
            EditTextFields::setFocused(*field, true);
            EditTextFields::refresh(*field, libraryAt(*m_textFocus));
        }
    }
    return m_textFocus;
}

bool MovieTimeline::typeKey(int key, const QString &text)
{
    const std::optional<ClipPath> focus = textFocus();
    EditTextField *field = focus ? textFieldAt(*focus) : nullptr;
    if (!field || !field->isInput())
        return false;
    if (EditTextFields::typeKey(*field, key, text))
        textFieldChanged(*focus, true); // the typed text goes back to the bound variable
    else
        EditTextFields::refresh(*field, libraryAt(*focus));
    m_pure = false;
    return true;
}

void MovieTimeline::textFieldChanged(const ClipPath &path, bool text)
{
    EditTextField *field = textFieldAt(path);
    if (!field)
        return;
    if (text && !field->edit.variableName.isEmpty()) {
        const int version = m_library->movie().header.version;
        const Qt::CaseSensitivity cs = version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QVector<TimelineState *> chain {&m_root};
        for (qsizetype i = 0; i + 1 < path.size(); ++i) {
            DisplayObject *holder = objectAt(path.mid(0, i + 1));
            if (!holder || !holder->sprite)
                return;
            chain.append(holder->sprite.get());
        }
        const EditTextFields::VariableRef ref =
            EditTextFields::resolveVariable(chain, field->edit.variableName, cs);
        // HTML fields keep their source in the variable, as they show it.
        if (ref.timeline)
            EditTextFields::variablesOf(*ref.timeline, *m_scripts)
                ->set(ref.name, ScriptValue(field->edit.text), cs);
        syncTextFields(); // other fields bound to it follow
    }
    EditTextFields::refresh(*field, libraryAt(path));
}

bool MovieTimeline::createTextField(const ClipPath &clip, const QString &name, int depth,
                                    const QRectF &box)
{
    TimelineState *state = stateAt(clip);
    if (!state || countObjects(m_root) >= maxObjects || depth < ClipDisplay::lowestDepth ||
        depth > ClipDisplay::highestDepth)
        return false;
    auto field = std::make_shared<EditTextField>();
    field->edit.bounds = QRectF(0, 0, box.width(), box.height());
    field->edit.readOnly = true; // dynamic until a script says input
    field->edit.height = 240;
    field->edit.wordWrap = false;
    DisplayObject object;
    object.name = name;
    object.matrix = QTransform::fromTranslate(box.x(), box.y());
    object.textField = std::move(field);
    EditTextFields::refresh(*object.textField, libraryOf(*state));
    // Script depths, as the clips scripts make: above the timeline's, and kept by it.
    object.scripted = true;
    const int key = depth + ClipDisplay::depthOffset;
    if (const auto it = state->objects.find(key); it != state->objects.end()) {
        state->names.remove(key, it->second.name);
        m_removed.push_back(std::move(it->second)); // a script may still be walking it
        state->objects.erase(it);
    }
    state->names.add(key, object.name);
    state->objects[key] = std::move(object);
    m_hasTextFields = true;
    m_pure = false;
    return true;
}

std::optional<ClipPath> MovieTimeline::textFieldUnder(const QPointF &stage)
{
    std::optional<ClipPath> found;
    std::function<void(const TimelineState &, const QTransform &, ClipPath)> walk =
        [&](const TimelineState &state, const QTransform &toStage, ClipPath path) {
            if (path.size() > maxNesting)
                return;
            for (const auto &[depth, object] : state.objects) {
                if (!object.visible || object.clipDepth > 0)
                    continue;
                const QTransform world = object.matrix * toStage;
                const ClipPath here = path + ClipPath {depth};
                if (object.textField && object.textField->takesFocus() && world.isInvertible()) {
                    if (object.textField->edit.bounds.contains(world.inverted().map(stage)))
                        found = here; // later depths lie above
                } else if (object.sprite) {
                    walk(*object.sprite, world, here);
                }
            }
        };
    walk(m_root, QTransform(), {});
    return found;
}

void MovieTimeline::placedTextField(TimelineState &holder, DisplayObject &object)
{
    object.textField = EditTextFields::create(libraryOf(holder), object.characterId);
    if (!object.textField)
        return;
    m_hasTextFields = true;
    const QString &variable = object.textField->edit.variableName;
    if (variable.isEmpty())
        return;
    // The bound variable exists from the placement on, for the frame's own scripts.
    const std::optional<ClipPath> holderPath = findState(&holder);
    if (!holderPath)
        return;
    QVector<TimelineState *> chain {&m_root};
    for (int depth : *holderPath) {
        const auto it = chain.last()->objects.find(depth);
        if (it == chain.last()->objects.end() || !it->second.sprite)
            return;
        chain.append(it->second.sprite.get());
    }
    const int version = m_library->movie().header.version;
    const Qt::CaseSensitivity cs = version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const EditTextFields::VariableRef ref = EditTextFields::resolveVariable(chain, variable, cs);
    if (!ref.timeline)
        return;
    const ObjectPtr variables = EditTextFields::variablesOf(*ref.timeline, *m_scripts);
    if (const ScriptValue *value = variables->own(ref.name, cs))
        EditTextFields::setText(*object.textField, EditTextFields::valueText(*value, version));
    else
        variables->set(ref.name, ScriptValue(object.textField->edit.text), cs);
}
