/*
 * Runs the text fields of a movie: their text, caret, selection, scrolling and layout, and their
 * tie to script variables. The free functions change one field and mark it changed; refresh then
 * lays it out, draws it and clears the mark. The timeline's methods find fields by path, pass
 * keys, presses, drags and wheel turns to those functions, and collect the actions of the scroll
 * handlers they set off. Text flows both ways: syncTextFields copies variables into fields, and
 * textFieldChanged writes a field's text back before it syncs the others. Scripts may change the
 * display lists, so paths are looked up again after script code has run.
 */
#include "movie/render/EditTextBinding.h"

#include "movie/script/ClipDisplay.h"

#include "movie/render/CharacterLibrary.h"
#include "movie/render/Timeline.h"
#include "movie/script/ActionInterpreter.h"

#include <cmath>
#include <functional>

namespace EditTextFields {

namespace {

constexpr qsizetype maxFieldText = 1 << 20; // characters a field keeps

QString escapeHtml(const QString &text)
{
    // Escaping comes first; the other way round the angle brackets of the inserted <br> would be
    // escaped too.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return escaped;
}

} // namespace

// The definition is copied, so edits to this field leave the library's own EditText as it was.
// Null when the id is no edit text, which placedTextField relies on to tell fields from other
// characters.
std::shared_ptr<EditTextField> create(CharacterLibrary &library, quint16 id)
{
    const EditText *edit = library.editText(id);
    if (!edit)
        return nullptr;
    auto field = std::make_shared<EditTextField>();
    field->edit = *edit;
    if (const Font *font = edit->hasFont ? library.font(edit->fontId) : nullptr) {
        field->fontName = font->name;
        field->fontBold = font->bold;
        field->fontItalic = font->italic;
    }
    if (edit->autoSize)
        field->autoSize = QStringLiteral("left");
    return field;
}

// Caret and selection positions count characters of this string, not of the HTML source.
// Paragraphs are joined by one '\r', so "ab" and "cd" give "ab\rcd", where index 2 is the end of
// the first and 3 the start of the second.
QString plainText(const EditTextField &field)
{
    // The parser wants a style list to fill; here it is thrown away, as just the text matters.
    QVector<TextStyle> styles {TextStyle {}};
    const QVector<StyledParagraph> paragraphs = field.edit.styled
        ? field.edit.styled->paragraphs
        : EditTextMarkup::parse(field.edit.text, field.edit.html, TextStyle {}, &styles);
    QStringList parts;
    for (const StyledParagraph &paragraph : paragraphs)
        parts.append(paragraph.text);
    return parts.join(QLatin1Char('\r'));
}

void setText(EditTextField &field, const QString &text)
{
    // The cut comes before the comparison, so an overlong value set again equals what the field
    // kept and changes nothing.
    const QString value = text.left(maxFieldText);
    // syncTextFields sets the bound value again on its runs; returning here keeps the formatting,
    // caret and selection when the value is the same.
    if (value == field.edit.text)
        return;
    field.edit.text = value;
    // plainText prefers the styled paragraphs over the text, so they must go before the new length
    // is taken, or the caret would be limited by the old text.
    field.edit.styled.reset();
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

// Takes the ends in either order and beyond the text: (7, 3) in a text of 5 characters becomes 3
// to 5. The caret goes to the later end, so callers that select backwards must set the caret
// themselves afterwards.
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

namespace {

constexpr double padding = 40; // the gutter inside a field's box

double visibleHeight(const EditTextField &field)
{
    // The gutter counts above and below: a box 800 high shows 720 of text.
    return field.edit.bounds.height() - 2 * padding;
}

// The line (from 0) that shows the caret.
int lineOfIndex(const TextLayout &layout, qsizetype index)
{
    for (int n = 0; n < layout.lineBoxes.size(); ++n) {
        const TextLayout::Line &line = layout.lineBoxes[n];
        // An index equal to a line's end may also be the next line's start. If a wrapped line ends
        // at 5 and the next begins at 5, the caret shows on the next; after a paragraph break the
        // next begins at 6, so 5 stays on the first.
        if (index < line.end ||
            (index == line.end &&
             (n + 1 == layout.lineBoxes.size() || layout.lineBoxes[n + 1].first > index)))
            return n;
    }
    // Past the last line the last one is taken; without lines the result is 0, which is then no
    // valid index into lineBoxes.
    return std::max(0, int(layout.lineBoxes.size()) - 1);
}

// Where the caret stands before scrolling (twips, the field's space).
double caretX(const EditTextField &field, qsizetype index)
{
    const TextLayout::Glyph *at = nullptr;
    for (const TextLayout::Glyph &glyph : field.layout.glyphs) {
        // A caret stands at the left edge of the glyph with its index. At a position without a
        // glyph, such as the end of the text, it stands at the right edge of the last glyph listed
        // before that index, or at the left gutter when there is none.
        if (glyph.index == index)
            return glyph.x;
        if (glyph.index < index)
            at = &glyph;
    }
    return at ? at->x + at->advance : field.edit.bounds.left() + padding;
}

double scrollOffset(const EditTextField &field)
{
    const QVector<TextLayout::Line> &lines = field.layout.lineBoxes;
    if (lines.isEmpty())
        return 0;
    // The scroll counts lines from 1 and may be out of date after the text shrank, so it is
    // clamped before it serves as an index.
    return lines[std::clamp(field.scroll, 1, int(lines.size())) - 1].top - lines.first().top;
}

// Moves the scroll by the least that brings the caret into view. It reads the present layout, so
// refresh calls it after building, and builds again if it moved something.
void scrollToCaret(EditTextField &field)
{
    if (field.layout.lineBoxes.isEmpty())
        return;
    const QVector<TextLayout::Line> &lines = field.layout.lineBoxes;
    // Made 1-based here, to compare with the scroll values.
    const int line = lineOfIndex(field.layout, field.caret) + 1;
    if (line < field.scroll) {
        setScroll(field, line);
    } else if (line > bottomScroll(field)) {
        // The caret's line at the bottom: the first line from which it still fits.
        int first = line;
        while (first > 1 &&
               lines[line - 1].bottom - lines[first - 2].top <= visibleHeight(field) + 1)
            --first;
        setScroll(field, first);
    }
    // Compared as seen on screen, with the horizontal scroll taken off; the shift below is just
    // the distance by which the caret lies outside.
    const double x = caretX(field, field.caret) - field.hscroll;
    const double left = field.edit.bounds.left() + padding;
    const double right = field.edit.bounds.right() - padding;
    if (x > right)
        setHScroll(field, field.hscroll + x - right);
    else if (x < left)
        setHScroll(field, field.hscroll - (left - x));
}

// autoSize: the box takes the text's size, standing where the mode says; true when it moved.
bool fitToText(EditTextField &field)
{
    // Needs a layout made for the present text. After true the drawing still belongs to the old
    // box, so refresh builds once more.
    if (field.autoSize == QLatin1String("none"))
        return false;
    QRectF box = field.edit.bounds;
    box.setHeight(field.layout.height + 2 * padding);
    // A wrapping field keeps its width, as its lines were broken to fit it, and takes just the
    // height.
    if (!field.edit.wordWrap) {
        const double width =
            field.layout.width + 2 * padding + field.edit.leftMargin + field.edit.rightMargin;
        // setLeft keeps the right edge. For a box from 0 to 1000 and a width of 400, "right" gives
        // 600 to 1000 and "center" 300 to 700; other modes keep the left edge.
        if (field.autoSize == QLatin1String("right"))
            box.setLeft(box.right() - width);
        else if (field.autoSize == QLatin1String("center"))
            box.setLeft(box.center().x() - width / 2);
        box.setWidth(width);
    }
    if (box == field.edit.bounds)
        return false;
    field.edit.bounds = box;
    return true;
}

} // namespace

int maxScroll(const EditTextField &field)
{
    const QVector<TextLayout::Line> &lines = field.layout.lineBoxes;
    if (lines.isEmpty())
        return 1;
    // The first line from which the last one still shows whole.
    const double bottom = lines.last().bottom;
    int first = int(lines.size());
    while (first > 1 && bottom - lines[first - 2].top <= visibleHeight(field) + 1)
        --first;
    return first;
}

int bottomScroll(const EditTextField &field)
{
    const QVector<TextLayout::Line> &lines = field.layout.lineBoxes;
    if (lines.isEmpty())
        return 1;
    // Zero-based here, and the result is 1-based again: at scroll 3, with three lines fitting, it
    // returns 5. The top line counts even when it does not fit whole.
    const int first = std::clamp(field.scroll, 1, int(lines.size())) - 1;
    int last = first;
    while (last + 1 < lines.size() &&
           lines[last + 1].bottom - lines[first].top <= visibleHeight(field) + 1)
        ++last;
    return last + 1;
}

double maxHScroll(const EditTextField &field)
{
    // A layout 3000 wide in a box 2000 wide without margins has room for 1920, so it can scroll by
    // 1080. Text that fits gives 0.
    const double room =
        field.edit.bounds.width() - 2 * padding - field.edit.leftMargin - field.edit.rightMargin;
    return std::max(0.0, field.layout.width - room);
}

bool setScroll(EditTextField &field, int scroll)
{
    // The limit comes from the last layout, so after a text change the clamp is right once refresh
    // has built. Returns whether the scroll moved, and marks the field for a redraw just then.
    scroll = std::clamp(scroll, 1, maxScroll(field));
    if (scroll == field.scroll)
        return false;
    field.scroll = scroll;
    field.changed = true;
    return true;
}

bool setHScroll(EditTextField &field, double twips)
{
    // NaN and infinities count as 0, since a NaN would pass through the clamp and then differ from
    // itself on each comparison.
    twips = std::clamp(std::isfinite(twips) ? twips : 0.0, 0.0, maxHScroll(field));
    if (twips == field.hscroll)
        return false;
    field.hscroll = twips;
    field.changed = true;
    return true;
}

EditTextField::Scrolled scrolled(const EditTextField &field)
{
    // Horizontal values go from twips to whole pixels, 20 to one: 1080 becomes 54. Shifts that
    // round to the same pixel therefore count as no change in reportScrolls.
    return {field.scroll, maxScroll(field), int(std::lround(field.hscroll / 20)),
            int(std::lround(maxHScroll(field) / 20))};
}

qsizetype indexAt(const EditTextField &field, const QPointF &point)
{
    const TextLayout &layout = field.layout;
    if (layout.lineBoxes.isEmpty())
        return 0;
    // The point is given as the field is seen, while lines and glyphs keep their unscrolled
    // places, so both scrolls are added first.
    const double y = point.y() + scrollOffset(field);
    const double x = point.x() + field.hscroll;
    // The search starts at the top visible line and goes down, or up for a point above it. A drag
    // beyond the box can thus reach lines that are scrolled out; past the ends the first or last
    // line is taken.
    int line = std::clamp(field.scroll, 1, int(layout.lineBoxes.size())) - 1;
    while (line + 1 < layout.lineBoxes.size() && y > layout.lineBoxes[line].bottom)
        ++line;
    if (y < layout.lineBoxes[line].top) {
        while (line > 0 && y < layout.lineBoxes[line].top)
            --line;
    }
    const TextLayout::Line &box = layout.lineBoxes[line];
    qsizetype best = box.end;
    for (const TextLayout::Glyph &glyph : layout.glyphs) {
        if (glyph.index < box.first || glyph.index > box.end)
            continue;
        if (glyph.baseline < box.top || glyph.baseline > box.bottom)
            continue; // the same character index on the line next to it
        // The halves of a glyph belong to its two sides: with x 100 and advance 60, a point at 129
        // gives its index, while one at 130 goes on to the next glyph, or to the line's end after
        // the last.
        if (x < glyph.x + glyph.advance / 2) {
            best = glyph.index;
            break;
        }
    }
    return best;
}

std::pair<qsizetype, qsizetype> wordAt(const EditTextField &field, qsizetype index)
{
    const QString plain = plainText(field);
    const auto inWord = [&](qsizetype i) {
        return i >= 0 && i < plain.size() &&
            (plain[i].isLetterOrNumber() || plain[i] == QLatin1Char('_'));
    };
    // The index may stand just behind a word and still pick it. In "ab, c" index 2, the comma,
    // gives 0 to 2; index 3, the space, has no word beside it on the left and gives just itself, 3
    // to 4. At the end, with no word before it, the range is empty.
    index = std::clamp<qsizetype>(index, 0, plain.size());
    if (!inWord(index)) {
        if (inWord(index - 1))
            --index;
        else
            return {index, std::min(plain.size(), index + 1)};
    }
    qsizetype begin = index, end = index;
    while (inWord(begin - 1))
        --begin;
    while (inWord(end))
        ++end;
    return {begin, end};
}

// Brings layout and drawing up to date with the field's state, and returns at once when nothing
// changed, so callers may call it freely. Up to three builds are needed: one to measure, one for
// an autoSize box that moved, and one when the scroll had to follow.
void refresh(EditTextField &field, CharacterLibrary &library)
{
    if (!field.changed && field.laidOut)
        return;
    const auto build = [&] {
        EditTextView view;
        view.scroll = field.scroll;
        view.hscroll = field.hscroll;
        if (field.focused) {
            view.selectionBegin = field.selectionBegin;
            view.selectionEnd = field.selectionEnd;
            // A caret is drawn just in an input field with nothing selected; a focused field that
            // takes no typing still shows its selection.
            if (field.isInput() && field.selectionBegin == field.selectionEnd)
                view.caret = field.caret;
        }
        field.layout = TextLayout {};
        field.geometry = library.editTextGeometry(field.edit, &field.layout, view);
    };
    build();
    if (fitToText(field))
        build();
    field.changed = false;
    field.laidOut = true;
    // The text may have shrunk under the scroll, or the caret gone out of view.
    const int scroll = field.scroll;
    const double hscroll = field.hscroll;
    // Setting the scroll to itself clamps it to the limits of the layout just built.
    setScroll(field, field.scroll);
    setHScroll(field, field.hscroll);
    // The request is used up even without focus, so a later refresh does not jump to the caret
    // because of an old edit.
    if (std::exchange(field.followCaret, false) && field.focused)
        scrollToCaret(field);
    if (scroll != field.scroll || hscroll != field.hscroll)
        build();
    // The scroll setters mark the field changed again; without this the next refresh would build
    // for nothing.
    field.changed = false;
}

// Replaces a range of the plain text and leaves the caret behind what was inserted: 3 characters
// put in at 2 give caret 5. It does not refresh or touch the bound variable; that is up to the
// caller.
void replaceText(EditTextField &field, qsizetype begin, qsizetype end, const QString &text)
{
    QString plain = plainText(field);
    begin = std::clamp<qsizetype>(begin, 0, plain.size());
    end = std::clamp<qsizetype>(end, begin, plain.size());
    // The room left is counted without the replaced range, so text can still be exchanged in a
    // full field.
    const QString inserted =
        text.left(std::max<qsizetype>(0, maxFieldText - (plain.size() - (end - begin))));
    // Formatted text goes through TextFormatting with the style found at the start of the range,
    // as rewriting the plain text would lose the styles.
    if (field.edit.styled || !field.newFormat.isEmpty()) {
        TextFormatting::replace(field, begin, end, inserted, TextFormatting::styleAt(field, begin));
    } else {
        plain.replace(begin, end - begin, inserted);
        // An HTML field parses its text again, so the plain text is escaped first; a typed "a<b"
        // then shows as typed and is not read as a tag.
        field.edit.text = field.edit.html ? escapeHtml(plain) : plain;
    }
    field.caret = begin + inserted.size();
    field.selectionBegin = field.selectionEnd = field.caret;
    field.followCaret = true;
    field.changed = true;
}

// Reads the list from left to right, and the last entry that covers the character decides. "A-Z^Q"
// allows Q through the range and then takes it out again; "^0-9" starts from everything and drops
// the digits. An empty list allows nothing.
bool restrictAllows(const QString &restrict, QChar c)
{
    // With only exclusions, everything else is allowed.
    bool allowed = restrict.startsWith(QLatin1Char('^'));
    bool excluding = false;
    const qsizetype size = std::min<qsizetype>(restrict.size(), 4096);
    for (qsizetype i = 0; i < size; ++i) {
        QChar from = restrict[i];
        // Each bare '^' turns exclusion on or off for the entries after it; a literal one is
        // written with a backslash.
        if (from == QLatin1Char('^')) {
            excluding = !excluding;
            continue;
        }
        if (from == QLatin1Char('\\') && i + 1 < size)
            from = restrict[++i];
        QChar to = from;
        // A '-' makes a range only with a character after it; at the end of the list it stands for
        // itself. Either end of the range may be escaped.
        if (i + 2 < size &&restrict[i + 1] == QLatin1Char('-')) {
            to = restrict[i + 2];
            i += 2;
            if (to == QLatin1Char('\\') && i + 1 < size)
                to = restrict[++i];
        }
        // A range written backwards counts as written forwards.
        const char16_t low = std::min(from.unicode(), to.unicode());
        const char16_t high = std::max(from.unicode(), to.unicode());
        if (c.unicode() >= low && c.unicode() <= high)
            allowed = !excluding;
    }
    return allowed;
}

// Ignored means the key did nothing here, Moved that the caret or selection may have changed, and
// Edited that the text did. The field is left unrefreshed, as the caller first has to write edited
// text to the bound variable.
Typed typeKey(EditTextField &field, int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (!field.focused || !field.takesFocus())
        return Typed::Ignored;
    const QString plain = plainText(field);
    const qsizetype length = plain.size();
    qsizetype caret = std::clamp<qsizetype>(field.caret, 0, length);
    qsizetype begin = std::clamp<qsizetype>(field.selectionBegin, 0, length);
    qsizetype end = std::clamp<qsizetype>(field.selectionEnd, 0, length);
    const bool selected = end > begin;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    // The end of the selection that stays while shift and the arrows move the caret.
    const qsizetype anchor = selected ? (caret == begin ? end : begin) : caret;
    const auto moveTo = [&](qsizetype to) {
        // Callers pass caret - 1 or caret + 1 unchecked; the ends of the text are handled here.
        to = std::clamp<qsizetype>(to, 0, length);
        field.selectionBegin = shift ? std::min(anchor, to) : to;
        field.selectionEnd = shift ? std::max(anchor, to) : to;
        field.caret = to;
        field.followCaret = true;
        field.changed = true;
        return Typed::Moved;
    };
    const auto lineMove = [&](int lines) {
        const int line = lineOfIndex(field.layout, caret) + lines;
        // Up from the first line goes to the start of the text and Down from the last to its end.
        // An empty layout ends in one of these too, so lineBoxes is not indexed then.
        if (line < 0)
            return qsizetype(0);
        if (line >= field.layout.lineBoxes.size())
            return length;
        // Both scrolls are taken off because indexAt adds them again; the extra 1 puts the point
        // inside the target line rather than on the edge it shares with the line before.
        const double x = caretX(field, caret) - field.hscroll;
        const double y = field.layout.lineBoxes[line].top - scrollOffset(field) + 1;
        return indexAt(field, QPointF(x, y));
    };
    const auto lineOfCaret = [&]() -> const TextLayout::Line * {
        return field.layout.lineBoxes.isEmpty()
            ? nullptr
            : &field.layout.lineBoxes[lineOfIndex(field.layout, caret)];
    };
    switch (key) {
    case Qt::Key_A:
        // Without control this is an ordinary letter and goes on to the typing below.
        if (!control)
            break;
        field.selectionBegin = 0;
        field.selectionEnd = field.caret = length;
        field.changed = true;
        return Typed::Moved;
    case Qt::Key_Left:
        // Without shift, an arrow on a selection just drops it, leaving the caret at the side the
        // arrow points to.
        return moveTo(selected && !shift ? begin : caret - 1);
    case Qt::Key_Right:
        return moveTo(selected && !shift ? end : caret + 1);
    case Qt::Key_Up:
        return moveTo(lineMove(-1));
    case Qt::Key_Down:
        return moveTo(lineMove(1));
    case Qt::Key_Home:
        return moveTo(control || !lineOfCaret() ? 0 : lineOfCaret()->first);
    case Qt::Key_End:
        return moveTo(control || !lineOfCaret() ? length : lineOfCaret()->end);
    default:
        break;
    }
    // Fields that can be selected but not typed into get this far: moving and selecting work,
    // editing keys are ignored.
    if (!field.isInput())
        return Typed::Ignored;
    const QString before = field.edit.text;
    switch (key) {
    case Qt::Key_Backspace:
        if (selected)
            replaceText(field, begin, end, {});
        else if (caret > 0)
            replaceText(field, caret - 1, caret, {});
        break;
    case Qt::Key_Delete:
        if (selected)
            replaceText(field, begin, end, {});
        else if (caret < length)
            replaceText(field, caret, caret + 1, {});
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!field.edit.multiline)
            return Typed::Ignored;
        // A new line is a '\r', the separator plainText joins paragraphs with.
        replaceText(field, selected ? begin : caret, selected ? end : caret, QStringLiteral("\r"));
        break;
    default: {
        if (control)
            return Typed::Ignored;
        QString typed;
        for (const QChar c : text) {
            // Control characters and those outside the restrict list are dropped one by one, so
            // the allowed part of a longer input is still typed.
            if (c.isPrint() && (!field.restrict || restrictAllows(*field.restrict, c)))
                typed += c;
        }
        if (typed.isEmpty())
            return Typed::Ignored;
        // The selection about to be replaced does not count: with a limit of 10, 9 characters and
        // 2 of them selected, 3 more fit.
        if (field.edit.maxLength)
            typed.truncate(
                std::max<qsizetype>(0, *field.edit.maxLength - (length - (end - begin))));
        replaceText(field, selected ? begin : caret, selected ? end : caret, typed);
        break;
    }
    }
    // Backspace at the start or Delete at the end leaves the text alone and reports Moved, so the
    // bound variable is not written.
    return field.edit.text != before ? Typed::Edited : Typed::Moved;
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
        // Tested before arrays and plain objects, as a function is an object too.
        if (value.object()->isFunction())
            return QStringLiteral("[type Function]");
        if (value.object()->isArray()) {
            QStringList parts;
            for (const ScriptValue &element : value.object()->elements) {
                if (parts.size() > 10000)
                    break;
                // Objects inside an array are not followed, arrays included, so one that contains
                // itself cannot recurse without end.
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

// Finds the timeline and name a path means, starting from the timeline that holds the field, the
// last of the chain. "v" stays there, "_root.a.v" and "/a:v" go to clip a on the movie's timeline,
// and "a:v" to clip a beside the field. The result has no timeline when a step fails; callers must
// test for that.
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
    // The whole chain is carried, not just the current timeline, because going to the parent means
    // dropping the last entry.
    QVector<TimelineState *> at = chain;
    // A leading slash starts at the top of the chain; the other paths are relative.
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
            // Only objects with a timeline of their own can be a step. The lists are ordered by
            // depth, so of several clips with one name the lowest is taken.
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
    // Made on first use, so timelines no script or field touches carry no variable object.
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
    // Called for its effect: it gives focus back to a field placed anew, or drops it, before the
    // fields are laid out.
    textFocus();
    const int version = m_library->movie().header.version;
    const Qt::CaseSensitivity cs = version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Objects with their own toString or valueOf show what it returns. Their scripts run once
    // the walk is over, as they may change the lists it walks.
    QVector<std::pair<ClipPath, ScriptValue>> byScript;
    const auto sync = [&](DisplayObject &object, const ClipPath &path,
                          const QVector<TimelineState *> &chain) {
        EditTextField &field = *object.textField;
        if (!field.edit.variableName.isEmpty()) {
            const EditTextFields::VariableRef ref =
                EditTextFields::resolveVariable(chain, field.edit.variableName, cs);
            if (ref.timeline) {
                const ObjectPtr variables = EditTextFields::variablesOf(*ref.timeline, *m_scripts);
                if (const ScriptValue *value = variables->own(ref.name, cs)) {
                    if (convertsByScript(*value))
                        byScript.append({path, *value});
                    else
                        EditTextFields::setText(field, EditTextFields::valueText(*value, version));
                } else {
                    // A variable that does not exist yet starts with the field's text.
                    variables->set(ref.name, ScriptValue(field.edit.text), cs);
                }
            }
        }
        // Laid out once placed, so that its scroll values are known.
        if (field.changed || !field.laidOut)
            EditTextFields::refresh(field, libraryOf(*chain.last()));
    };
    // Values that need a script are just noted during these walks, with paths instead of pointers,
    // since the scripts may remove the fields.
    forEachField(m_root, sync);
    for (auto &[level, state] : m_levels)
        forEachField(state, sync);
    if (byScript.isEmpty() || m_convertingText)
        return;
    m_convertingText = true; // a toString that sets fields does not start this again
    for (const auto &[path, value] : byScript) {
        // This stays the field's text when the callback does not get to set another.
        QString text = QStringLiteral("[object Object]");
        runInput([&](ActionInterpreter &vm) {
            // Runs in the clip that holds the field, which is the path without its last depth.
            vm.runCallback(path.mid(0, path.size() - 1), version,
                           [&](ActionInterpreter &inner) { text = inner.toString(value); });
            // Remembered so that convertsByScript turns the object down next time, instead of
            // starting a runaway script on each sync.
            if (vm.lastRunAborted())
                m_failedConversions.push_back(value.object());
            return true;
        });
        // Looked up again, as the conversion may have removed the field.
        if (EditTextField *field = textFieldAt(path)) {
            EditTextFields::setText(*field, text);
            EditTextFields::refresh(*field, libraryAt(path));
        }
    }
    m_convertingText = false;
}

bool MovieTimeline::convertsByScript(const ScriptValue &value)
{
    if (!value.isObject() || value.object()->isFunction() || value.object()->isArray())
        return false;
    // One whose conversion ran away shows the plain text from then on.
    std::erase_if(m_failedConversions,
                  [](const std::weak_ptr<ScriptObject> &failed) { return failed.expired(); });
    for (const std::weak_ptr<ScriptObject> &failed : m_failedConversions) {
        if (failed.lock() == value.object())
            return false;
    }
    const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    ObjectPtr at = value.object();
    // The prototype chain is followed for 64 steps at most, as scripts could link it into a loop.
    for (int i = 0; at && i < 64; ++i, at = at->prototype) {
        for (const char *name : {"toString", "valueOf"}) {
            const ScriptValue *method = at->own(QLatin1String(name), cs);
            if (method && method->isObject() && method->object()->code)
                return true; // the movie's own code
        }
    }
    return false;
}

EditTextField *MovieTimeline::textFieldAt(const ClipPath &path)
{
    DisplayObject *object = path.isEmpty() ? nullptr : objectAt(path);
    return object ? object->textField.get() : nullptr;
}

void MovieTimeline::setTextFocus(const std::optional<ClipPath> &path)
{
    // The old field is refreshed without focus before the new one gets it, so two fields do not
    // show a caret at once. Focusing the field that has it already changes nothing, since
    // setFocused returns early; its caret stays where it was.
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
            // A field placed anew starts unfocused, so its caret goes to the end of its text.
            EditTextFields::setFocused(*field, true);
            EditTextFields::refresh(*field, libraryAt(*m_textFocus));
        }
    }
    return m_textFocus;
}

bool MovieTimeline::typeKey(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    // Going through textFocus drops a path whose field is gone, so keys do not reach a field that
    // only stands in an old path.
    const std::optional<ClipPath> focus = textFocus();
    EditTextField *field = focus ? textFieldAt(*focus) : nullptr;
    if (!field)
        return false;
    const EditTextFields::Typed typed = EditTextFields::typeKey(*field, key, text, modifiers);
    // textFieldChanged refreshes the field itself, so just the other results need it here.
    if (typed == EditTextFields::Typed::Edited)
        textFieldChanged(*focus, true); // the typed text goes back to the bound variable
    else
        EditTextFields::refresh(*field, libraryAt(*focus));
    if (typed == EditTextFields::Typed::Ignored)
        return field->isInput(); // an input field keeps its keys from the buttons
    m_pure = false;
    mergeActions(m_textActions, reportScrolls());
    return true;
}

std::optional<QTransform> MovieTimeline::textFieldToStage(const ClipPath &path)
{
    QTransform toStage;
    // Goes from the field outwards. QTransform applies the left factor first, so for the path {3,
    // 7} the result is the matrix of 7 times that of 3: field to clip, then clip to stage.
    for (qsizetype i = path.size(); i > 0; --i) {
        const DisplayObject *object = objectAt(path.mid(0, i));
        if (!object)
            return std::nullopt;
        toStage = toStage * object->matrix;
    }
    return toStage;
}

bool MovieTimeline::pressText(const QPointF &stage, bool extend, bool word)
{
    m_textDrag.reset();
    const std::optional<ClipPath> path = textFieldUnder(stage);
    // Taken before the focus moves, as both the return value and extending a selection depend on
    // where it was.
    const std::optional<ClipPath> before = textFocus();
    if (path != before)
        setKeyFocus(path); // its focus handlers run with the press (pointer)
    EditTextField *field = path ? textFieldAt(*path) : nullptr;
    const std::optional<QTransform> toStage = path ? textFieldToStage(*path) : std::nullopt;
    // A matrix that flattens the field has no inverse, so the point cannot be mapped into it. The
    // press still counts when it changed the focus, for instance by a click outside the fields.
    if (!field || !toStage || !toStage->isInvertible())
        return path != before;
    const qsizetype at = EditTextFields::indexAt(*field, toStage->inverted().map(stage));
    const bool selects = !field->edit.noSelect;
    qsizetype anchor = at;
    if (word && selects) {
        const auto [begin, end] = EditTextFields::wordAt(*field, at);
        EditTextFields::setSelection(*field, begin, end);
        // A drag after picking a word selects from the word's start.
        anchor = begin;
    } else if (extend && selects && path == before) {
        anchor =
            field->caret == field->selectionBegin ? field->selectionEnd : field->selectionBegin;
        EditTextFields::setSelection(*field, anchor, at);
        // setSelection left the caret at the later end. Extending backwards from 8 to 3 selects 3
        // to 8 and has to leave the caret at 3, so that the next extension again holds on to 8.
        field->caret = at;
    } else {
        EditTextFields::setSelection(*field, at, at);
    }
    // A field that forbids selecting still gets its caret placed, but no drag to follow.
    if (selects)
        m_textDrag = TextDrag {*path, anchor};
    field->followCaret = true;
    EditTextFields::refresh(*field, libraryAt(*path));
    m_pure = false;
    mergeActions(m_textActions, reportScrolls());
    return true;
}

bool MovieTimeline::dragText(const QPointF &stage)
{
    EditTextField *field = m_textDrag ? textFieldAt(m_textDrag->path) : nullptr;
    const std::optional<QTransform> toStage =
        field ? textFieldToStage(m_textDrag->path) : std::nullopt;
    if (!field || !field->focused || !toStage || !toStage->isInvertible())
        return false;
    const qsizetype at = EditTextFields::indexAt(*field, toStage->inverted().map(stage));
    // The pointer moved within one character, so nothing needs drawing, yet the drag still counts
    // as handled.
    if (at == field->caret)
        return true;
    // The anchor stays from the press while the other end follows the pointer; as there, the caret
    // is put back to the pointer's end.
    EditTextFields::setSelection(*field, m_textDrag->anchor, at);
    field->caret = at;
    field->followCaret = true;
    EditTextFields::refresh(*field, libraryAt(m_textDrag->path));
    mergeActions(m_textActions, reportScrolls());
    return true;
}

bool MovieTimeline::wheelText(const QPointF &stage, int lines)
{
    const std::optional<ClipPath> path = textFieldUnder(stage, true);
    EditTextField *field = path ? textFieldAt(*path) : nullptr;
    if (!field || !field->mouseWheelEnabled || lines == 0)
        return false;
    // The scroll limit is read from the layout, so pending changes are laid out first.
    EditTextFields::refresh(*field, libraryAt(*path));
    // Positive lines scroll towards the start: 3 lines at scroll 5 give 2. The clamp keeps the
    // subtraction from overflowing. At the limit nothing moves and the result is false.
    if (!EditTextFields::setScroll(*field, field->scroll - std::clamp(lines, -1000, 1000)))
        return false;
    EditTextFields::refresh(*field, libraryAt(*path));
    m_pure = false;
    mergeActions(m_textActions, reportScrolls());
    return true;
}

// Calls the scroll handlers of the fields whose scroll values differ from those last reported. The
// walk just gathers paths and the handlers run after it, since they may change the lists.
FrameActions MovieTimeline::reportScrolls()
{
    if (!m_hasTextFields)
        return {};
    const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString name = QStringLiteral("onScroller");
    QVector<ClipPath> due;
    forEachField(
        m_root, [&](DisplayObject &object, const ClipPath &path, const QVector<TimelineState *> &) {
            EditTextField &field = *object.textField;
            if (!field.laidOut)
                return;
            const EditTextField::Scrolled now = EditTextFields::scrolled(field);
            if (now == field.reported)
                return;
            // Noted even without a handler, so one that is set later is not called for an older
            // change.
            field.reported = now;
            const ScriptValue *handler =
                object.variables ? object.variables->own(name, cs) : nullptr;
            if (handler && handler->isObject() && handler->object()->isFunction())
                due.append(path);
        });
    if (due.isEmpty())
        return {};
    return runInput([&](ActionInterpreter &vm) {
        for (const ClipPath &path : due) {
            // An earlier handler may have removed this field or replaced its handler, so both are
            // looked up afresh.
            const DisplayObject *object = textFieldAt(path) ? objectAt(path) : nullptr;
            const ScriptValue *handler =
                object && object->variables ? object->variables->own(name, cs) : nullptr;
            if (handler && handler->isObject())
                vm.runCallback(path.mid(0, path.size() - 1), swfVersion(),
                               [&, function = *handler](ActionInterpreter &inner) {
                                   inner.call(function, ScriptValue::clip(path),
                                              {ScriptValue::clip(path)});
                               });
        }
        return true;
    });
}

FrameActions MovieTimeline::takeTextActions()
{
    // Hands the gathered actions over once and leaves an empty set behind.
    return std::exchange(m_textActions, {});
}

void MovieTimeline::mergeActions(FrameActions &into, const FrameActions &later)
{
    // A later value wins, but an unset one erases nothing: a jump followed by a call that just
    // sets playing keeps the jump.
    if (later.gotoFrame)
        into.gotoFrame = later.gotoFrame;
    if (later.playing)
        into.playing = later.playing;
}

bool MovieTimeline::removeTextField(const ClipPath &path)
{
    if (path.isEmpty() || path.last() < ClipDisplay::depthOffset)
        return false; // only fields scripts made
    TimelineState *parent = stateAt(path.mid(0, path.size() - 1));
    const auto it = parent ? parent->objects.find(path.last()) : decltype(parent->objects.end()) {};
    if (!parent || it == parent->objects.end() || !it->second.textField)
        return false;
    // Focus and drag are kept as paths, which would otherwise point at whatever is placed at this
    // depth next.
    if (m_textFocus == path)
        m_textFocus.reset();
    if (m_textDrag && m_textDrag->path == path)
        m_textDrag.reset();
    // The object is moved out first, as erasing the entry would destroy it.
    m_removed.push_back(std::move(it->second)); // a script may still be walking it
    parent->objects.erase(it);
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
        // The chain runs from the movie's timeline to the one holding the field: for the path {3,
        // 7} it is the root and then the clip at depth 3.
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
    // The box starts at the origin and the position goes into the matrix, so moving the field
    // later does not touch its layout.
    field->edit.bounds = QRectF(0, 0, box.width(), box.height());
    field->edit.readOnly = true; // dynamic until a script says input
    field->edit.height = 240;
    field->edit.wordWrap = false;
    DisplayObject object;
    object.name = name;
    object.matrix = QTransform::fromTranslate(box.x(), box.y());
    object.textField = std::move(field);
    // Laid out before it joins the list, so its scroll values can be read at once.
    EditTextFields::refresh(*object.textField, libraryOf(*state));
    // Script depths, as the clips scripts make: above the timeline's, and kept by it.
    object.scripted = true;
    const int key = depth + ClipDisplay::depthOffset;
    if (const auto it = state->objects.find(key); it != state->objects.end()) {
        // The index needs the old name, so it is told before the object is moved away. For the
        // same reason the new name is added below before its object is moved in.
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

// Finds the topmost visible field under a point, by walking the whole list and letting later hits
// replace earlier ones. Without `anyField`, fields that take no focus are passed over, so they do
// not hide one below them.
std::optional<ClipPath> MovieTimeline::textFieldUnder(const QPointF &stage, bool anyField)
{
    std::optional<ClipPath> found;
    std::function<void(const TimelineState &, const QTransform &, ClipPath)> walk =
        [&](const TimelineState &state, const QTransform &toStage, ClipPath path) {
            if (path.size() > maxNesting)
                return;
            for (const auto &[depth, object] : state.objects) {
                // Objects with a clip depth serve as masks and are not shown themselves.
                if (!object.visible || object.clipDepth > 0)
                    continue;
                // The object's matrix goes first, then those of its holders, as in
                // textFieldToStage.
                const QTransform world = object.matrix * toStage;
                const ClipPath here = path + ClipPath {depth};
                if (object.textField && (anyField || object.textField->takesFocus()) &&
                    world.isInvertible()) {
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
    // Stays null for other characters, which is how the rest of the code tells what is a field.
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
    // An existing variable wins over the field's own text; a missing one is created from it, the
    // same rule syncTextFields follows. Objects with their own toString show their plain text here
    // until that method converts them.
    if (const ScriptValue *value = variables->own(ref.name, cs))
        EditTextFields::setText(*object.textField, EditTextFields::valueText(*value, version));
    else
        variables->set(ref.name, ScriptValue(object.textField->edit.text), cs);
}
