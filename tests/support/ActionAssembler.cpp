/*
 * Turns a small text language of action words into the bytes of SWF action records. The source is
 * split into tokens once, then read in a single forward pass that appends to one output buffer,
 * with nested { } bodies handled by recursion through block(), statement() and body(). Sizes and
 * branch offsets that are not known yet go out as zeros and are filled in later: a body's size as
 * soon as the body is done, branch offsets once the whole source has been read. Errors the code
 * detects end in qFatal(), so callers get no error value to check.
 */
#include "ActionAssembler.h"

#include <QHash>
#include <QStringList>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace {

// Words that need no operands from the source. The keys must be lower case, because statement()
// lowers the word before the lookup. The table is built on the first call and shared by later
// ones.
const QHash<QString, quint8> &plainActions()
{
    static const QHash<QString, quint8> table = {{"end", 0x00},
                                                 {"nextframe", 0x04},
                                                 {"prevframe", 0x05},
                                                 {"play", 0x06},
                                                 {"stop", 0x07},
                                                 {"togglequality", 0x08},
                                                 {"stopsounds", 0x09},
                                                 {"add", 0x0A},
                                                 {"subtract", 0x0B},
                                                 {"multiply", 0x0C},
                                                 {"divide", 0x0D},
                                                 {"equals", 0x0E},
                                                 {"less", 0x0F},
                                                 {"and", 0x10},
                                                 {"or", 0x11},
                                                 {"not", 0x12},
                                                 {"stringequals", 0x13},
                                                 {"stringlength", 0x14},
                                                 {"stringextract", 0x15},
                                                 {"pop", 0x17},
                                                 {"tointeger", 0x18},
                                                 {"getvar", 0x1C},
                                                 {"setvar", 0x1D},
                                                 {"settarget2", 0x20},
                                                 {"stringadd", 0x21},
                                                 {"getprop", 0x22},
                                                 {"setprop", 0x23},
                                                 {"clonesprite", 0x24},
                                                 {"removesprite", 0x25},
                                                 {"trace", 0x26},
                                                 {"startdrag", 0x27},
                                                 {"enddrag", 0x28},
                                                 {"stringless", 0x29},
                                                 {"throw", 0x2A},
                                                 {"castop", 0x2B},
                                                 {"implementsop", 0x2C},
                                                 {"random", 0x30},
                                                 {"mbstringlength", 0x31},
                                                 {"chartoascii", 0x32},
                                                 {"asciitochar", 0x33},
                                                 {"gettime", 0x34},
                                                 {"mbstringextract", 0x35},
                                                 {"mbchartoascii", 0x36},
                                                 {"mbasciitochar", 0x37},
                                                 {"delete", 0x3A},
                                                 {"delete2", 0x3B},
                                                 {"definelocal", 0x3C},
                                                 {"callfunction", 0x3D},
                                                 {"return", 0x3E},
                                                 {"modulo", 0x3F},
                                                 {"new", 0x40},
                                                 {"definelocal2", 0x41},
                                                 {"initarray", 0x42},
                                                 {"initobject", 0x43},
                                                 {"typeof", 0x44},
                                                 {"targetpath", 0x45},
                                                 {"enumerate", 0x46},
                                                 {"add2", 0x47},
                                                 {"less2", 0x48},
                                                 {"equals2", 0x49},
                                                 {"tonumber", 0x4A},
                                                 {"tostring", 0x4B},
                                                 {"dup", 0x4C},
                                                 {"swap", 0x4D},
                                                 {"getmember", 0x4E},
                                                 {"setmember", 0x4F},
                                                 {"increment", 0x50},
                                                 {"decrement", 0x51},
                                                 {"callmethod", 0x52},
                                                 {"newmethod", 0x53},
                                                 {"instanceof", 0x54},
                                                 {"enumerate2", 0x55},
                                                 {"bitand", 0x60},
                                                 {"bitor", 0x61},
                                                 {"bitxor", 0x62},
                                                 {"bitlshift", 0x63},
                                                 {"bitrshift", 0x64},
                                                 {"biturshift", 0x65},
                                                 {"strictequals", 0x66},
                                                 {"greater", 0x67},
                                                 {"stringgreater", 0x68},
                                                 {"extends", 0x69},
                                                 {"call", 0x9E}};
    return table;
}

// The text alone can't tell punctuation from a string: "{" in quotes and a bare { both hold the
// same character. The quoted flag keeps them apart in operands(), and in push() it makes "12" a
// string while 12 is a number.
struct Token
{
    QString text;
    bool quoted = false;
};

// Splits the source into words, quoted strings, braces and separators. A newline and a semicolon
// both become a ";" token, so the later stages know only one kind of statement end.
QVector<Token> tokenize(const QString &source)
{
    QVector<Token> tokens;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source[i];
        // Must come before the isSpace() test, which is also true for a newline and would swallow
        // the statement end.
        if (c == QLatin1Char('\n') || c == QLatin1Char(';')) {
            tokens.append({QStringLiteral(";")});
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            tokens.append({QString(c)});
            ++i;
        } else if (c == QLatin1Char('"')) {
            QString text;
            for (++i; i < source.size() && source[i] != QLatin1Char('"'); ++i) {
                if (source[i] == QLatin1Char('\\') && i + 1 < source.size()) {
                    ++i;
                    text += source[i] == QLatin1Char('n') ? QChar('\n') : source[i];
                } else {
                    text += source[i];
                }
            }
            // Steps over the closing quote, which the loop stopped on.
            ++i;
            tokens.append({text, true});
        } else {
            // A bare word also ends at a separator, brace or quote, so stop;play gives three
            // tokens without any spaces.
            qsizetype end = i;
            while (end < source.size() && !source[end].isSpace() &&
                   !QStringLiteral(";{}\"").contains(source[end]))
                ++end;
            tokens.append({source.mid(i, end - i)});
            i = end;
        }
    }
    return tokens;
}

class Assembler
{
public:
    explicit Assembler(const QString &source)
        : m_tokens(tokenize(source))
    { }

    // Meant to be called once per object, since the token position, output and labels are not
    // reset. No end action is added: the bytes finish with one only if the source asks for it.
    QByteArray run()
    {
        block(false);
        // Branches are resolved only now because a label may stand after the jump that names it.
        for (const Fixup &fixup : m_fixups) {
            if (!m_labels.contains(fixup.label))
                qFatal("ActionAssembler: unknown label %s", qPrintable(fixup.label));
            // The distance counts from the end of the branch record. A jump at offset 0 takes 5
            // bytes, so from is 5: a label at 12 gives 7, and a label at 0 gives -5.
            const qint16 offset = qint16(m_labels[fixup.label] - fixup.from);
            qToLittleEndian(offset, m_out.data() + fixup.at);
        }
        return m_out;
    }

private:
    // A branch waiting for its label. Both positions are indexes into m_out, not pointers, because
    // the buffer may move as it grows.
    struct Fixup
    {
        // Where the two offset bytes lie.
        qsizetype at;
        // The first byte after the branch record, from which the offset is measured.
        qsizetype from;
        QString label;
    };

    bool more() const { return m_pos < m_tokens.size(); }
    // Neither this nor take() checks the range, so more() must be true first.
    const Token &peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }

    // Low byte first, whatever the host: 0x1234 is written as 34 12. Bits above the low 16 are
    // dropped.
    static void u16(QByteArray &out, int value)
    {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    }
    // Strings are UTF-8 with a closing zero byte, so an empty one still takes one byte.
    static void string(QByteArray &out, const QString &text)
    {
        out.append(text.toUtf8());
        out.append('\0');
    }
    // Writes the code, a 16-bit length and the payload. The length leaves out these three leading
    // bytes, and also any { } body, which is appended after the record.
    void record(quint8 code, const QByteArray &payload)
    {
        m_out.append(char(code));
        u16(m_out, int(payload.size()));
        m_out.append(payload);
    }

    // Reads statement operands up to the end of the statement (or a '{').
    QVector<Token> operands()
    {
        // The token that ends the list is left unread: body() needs to see the '{' and block() the
        // '}'. Quoted braces and semicolons are ordinary operands.
        QVector<Token> list;
        while (more() && !(peek().text == QLatin1String(";") && !peek().quoted) &&
               !((peek().text == QLatin1String("{") || peek().text == QLatin1String("}")) &&
                 !peek().quoted))
            list.append(take());
        return list;
    }

    // A `{ ... }` body; returns its size.
    qsizetype body()
    {
        // Lets the opening brace stand on a later line than its statement.
        while (more() && peek().text == QLatin1String(";"))
            take();
        if (!more() || take().text != QLatin1String("{"))
            qFatal("ActionAssembler: '{' expected");
        // The size is simply how far m_out grows while the block is assembled, so records of
        // nested bodies are counted too.
        const qsizetype start = m_out.size();
        block(true);
        return m_out.size() - start;
    }

    // Overwrites two bytes already in m_out, low byte first. The data pointer is fetched here,
    // after body() has finished appending, so it can't be left stale by a reallocation.
    void patch16(qsizetype at, qsizetype value)
    {
        qToLittleEndian(quint16(value), m_out.data() + at);
    }

    // Assembles statements until the input ends or, when nested, until the matching '}', which it
    // consumes. The outermost level must reach the end of input and a nested one must not.
    void block(bool nested)
    {
        while (more()) {
            const Token word = take();
            if (word.text == QLatin1String(";"))
                continue;
            if (word.text == QLatin1String("}")) {
                if (nested)
                    return;
                qFatal("ActionAssembler: stray '}'");
            }
            statement(word.text);
        }
        if (nested)
            qFatal("ActionAssembler: '}' missing");
    }

    // Packs all operands into one push record, each as a type byte followed by its value. The
    // order of the tests matters: quoted text is taken first, so "null" or "5" in quotes remains a
    // string.
    void push(const QVector<Token> &args)
    {
        QByteArray payload;
        for (const Token &arg : args) {
            const QString &t = arg.text;
            bool ok = false;
            if (arg.quoted) {
                payload.append('\0');
                string(payload, t);
            } else if (t == QLatin1String("null")) {
                payload.append(char(2));
            } else if (t == QLatin1String("undefined")) {
                payload.append(char(3));
            } else if (t == QLatin1String("true") || t == QLatin1String("false")) {
                payload.append(char(5));
                payload.append(char(t == QLatin1String("true")));
            } else if (t.startsWith(QLatin1String("r:"))) {
                payload.append(char(4));
                payload.append(char(t.mid(2).toInt()));
            } else if (t.startsWith(QLatin1String("c:"))) {
                // Constant pool indexes up to 255 take one byte and larger ones two: c:255 becomes
                // 08 FF and c:256 becomes 09 00 01.
                const int index = t.mid(2).toInt();
                payload.append(char(index < 256 ? 8 : 9));
                if (index < 256)
                    payload.append(char(index));
                else
                    u16(payload, index);
            } else if (t.startsWith(QLatin1String("f:"))) {
                const float value = t.mid(2).toFloat();
                payload.append(char(1));
                char bytes[4];
                std::memcpy(bytes, &value, 4);
                // Integers are tried before doubles, so 1 is stored as an integer and 1.5 as a
                // double. A whole number too big for int, such as 3000000000, fails here and falls
                // through to the double case.
                payload.append(bytes, 4);
            } else if (const int integer = t.toInt(&ok); ok) {
                payload.append(char(7));
                char bytes[4];
                qToLittleEndian(qint32(integer), bytes);
                payload.append(bytes, 4);
            } else if (const double value = t.toDouble(&ok); ok) {
                payload.append(char(6));
                // A double is stored with its high 32-bit half first, though each half is
                // little-endian. 1.0 has the bits 3FF00000 00000000 and becomes 00 00 F0 3F 00 00
                // 00 00.
                quint64 bits;
                std::memcpy(&bits, &value, 8);
                char bytes[8];
                qToLittleEndian(quint32(bits >> 32), bytes);
                qToLittleEndian(quint32(bits), bytes + 4);
                payload.append(bytes, 8);
            } else {
                qFatal("ActionAssembler: bad push value %s", qPrintable(t));
            }
        }
        record(0x96, payload);
    }

    // Handles one word and whatever operands it takes. Labels and plain actions return before
    // operands() is called, so several of them can share a line, as in loop: nextframe play.
    void statement(const QString &word)
    {
        if (word.endsWith(QLatin1Char(':'))) {
            // A label emits nothing; it records the current output position. Names keep their
            // case, unlike action words, and a repeated label replaces the earlier position.
            // Bodies share the one label table.
            m_labels.insert(word.chopped(1), m_out.size());
            return;
        }
        const QString name = word.toLower();
        if (plainActions().contains(name)) {
            const quint8 code = plainActions().value(name);
            m_out.append(char(code));
            // Codes from 0x80 up carry a length field, so call needs an explicit zero length; the
            // other words in the table are a single byte.
            if (code >= 0x80)
                u16(m_out, 0);
            return;
        }
        const QVector<Token> args = operands();
        // A missing operand reads as an empty string, which toInt() turns into 0 and string() into
        // a lone zero byte.
        auto text = [&](int i) { return i < args.size() ? args[i].text : QString(); };
        QByteArray payload;
        if (name == QLatin1String("push")) {
            push(args);
        } else if (name == QLatin1String("jump") || name == QLatin1String("if")) {
            record(name == QLatin1String("jump") ? 0x99 : 0x9D, QByteArray(2, '\0'));
            // The record ends with the two zero placeholder bytes, so they start 2 before the
            // current end, and that end is the base of the offset.
            m_fixups.append({m_out.size() - 2, m_out.size(), text(0)});
        } else if (name == QLatin1String("pool")) {
            // The operand order sets the indexes that c: values in push refer to: after pool a b,
            // c:1 means b. The payload here is 02 00 61 00 62 00.
            u16(payload, int(args.size()));
            for (const Token &arg : args)
                string(payload, arg.text);
            record(0x88, payload);
        } else if (name == QLatin1String("store")) {
            payload.append(char(text(0).toInt()));
            record(0x87, payload);
        } else if (name == QLatin1String("gotoframe")) {
            u16(payload, text(0).toInt());
            record(0x81, payload);
        } else if (name == QLatin1String("gotolabel") || name == QLatin1String("settarget")) {
            string(payload, text(0));
            record(name == QLatin1String("gotolabel") ? 0x8C : 0x8B, payload);
        } else if (name == QLatin1String("geturl")) {
            string(payload, text(0));
            string(payload, text(1));
            record(0x83, payload);
        } else if (name == QLatin1String("geturl2")) {
            payload.append(char(text(0).toInt()));
            record(0x9A, payload);
        } else if (name == QLatin1String("waitforframe")) {
            u16(payload, text(0).toInt());
            payload.append(char(text(1).toInt()));
            record(0x8A, payload);
        } else if (name == QLatin1String("waitforframe2")) {
            payload.append(char(text(0).toInt()));
            record(0x8D, payload);
        } else if (name == QLatin1String("gotoframe2")) {
            // Whether a second operand is present, not its value, decides if the bias is written,
            // and bit 2 announces it. gotoframe2 1 10 gives the payload 03 0A 00, gotoframe2 0
            // gives 00.
            const bool bias = args.size() > 1;
            payload.append(char((text(0).toInt() ? 1 : 0) | (bias ? 2 : 0)));
            if (bias)
                u16(payload, text(1).toInt());
            record(0x9F, payload);
        } else if (name == QLatin1String("raw")) {
            // Base 0 lets the code be given as 0x81 or 129. The payload text becomes one byte per
            // character.
            record(quint8(text(0).toInt(nullptr, 0)), text(1).toLatin1());
        } else if (name == QLatin1String("function") || name == QLatin1String("function2")) {
            const bool second = name == QLatin1String("function2");
            string(payload, text(0));
            // Index of the first parameter: function has only the name before it, function2 also a
            // register count and flags. So function f a b counts 3 - 1 = 2 parameters.
            const int first = second ? 3 : 1;
            u16(payload, int(args.size()) - first);
            if (second) {
                payload.append(char(text(1).toInt()));
                const int flags = text(2).toInt(nullptr, 0);
                // The flags go out high byte first, the reverse of u16(): 0x2A01 is written as 2A
                // 01.
                payload.append(char(flags >> 8));
                payload.append(char(flags & 0xff));
            }
            for (qsizetype i = first; i < args.size(); ++i) {
                QString param = args[i].text;
                if (second) {
                    // Parameters of function2 are written register:name, so 2:x gives the byte 2
                    // and then x. Without a colon the whole text serves as both number and name,
                    // and plain x gets register 0.
                    const qsizetype colon = param.indexOf(QLatin1Char(':'));
                    payload.append(char(param.left(colon).toInt()));
                    param = param.mid(colon + 1);
                }
                string(payload, param);
            }
            // Placeholder for the body size. It has to be the last field of the payload, since
            // sizeAt is taken as 2 bytes before the end of the record.
            u16(payload, 0);
            record(second ? 0x8E : 0x9B, payload);
            const qsizetype sizeAt = m_out.size() - 2;
            patch16(sizeAt, body());
        } else if (name == QLatin1String("with")) {
            record(0x94, QByteArray(2, '\0'));
            const qsizetype sizeAt = m_out.size() - 2;
            patch16(sizeAt, body());
        } else if (name == QLatin1String("try")) {
            const bool inRegister = text(0).startsWith(QLatin1String("r:"));
            payload.append(char(0));
            // Room for three 16-bit sizes after the flags byte: try at offset 1, catch at 3 and
            // finally at 5. A clause that is absent keeps its zero.
            payload.append(QByteArray(6, '\0'));
            if (inRegister)
                payload.append(char(text(0).mid(2).toInt()));
            else
                string(payload, text(0));
            record(0x8F, payload);
            // Index of the flags byte, the first byte of the payload. It must be taken before
            // body() appends more.
            const qsizetype at = m_out.size() - payload.size();
            quint8 flags = inRegister ? 0x04 : 0;
            patch16(at + 1, body());
            // Looks past separators for the keyword without consuming anything. Only a match moves
            // m_pos, so when there is no clause the next statement is read as usual.
            auto clause = [&](const char *keyword, quint8 bit, int field) {
                qsizetype look = m_pos;
                while (look < m_tokens.size() && m_tokens[look].text == QLatin1String(";"))
                    ++look;
                if (look < m_tokens.size() && m_tokens[look].text == QLatin1String(keyword)) {
                    m_pos = look + 1;
                    flags |= bit;
                    patch16(at + field, body());
                }
            };
            // The bodies are laid out in the order try, catch, finally, and the source must follow
            // it: a catch written after finally is no longer looked for and ends as an unknown
            // word.
            clause("catch", 0x01, 3);
            clause("finally", 0x02, 5);
            // Written last because each clause found adds its bit. A try with a register and both
            // clauses ends up as 0x04 | 0x01 | 0x02 = 0x07.
            m_out[at] = char(flags);
        } else {
            qFatal("ActionAssembler: unknown word %s", qPrintable(word));
        }
    }

    QVector<Token> m_tokens;
    // Index of the next unread token, shared by the nested block() calls so that an outer block
    // continues where the inner one stopped.
    qsizetype m_pos = 0;
    QByteArray m_out;
    QHash<QString, qsizetype> m_labels;
    QVector<Fixup> m_fixups;
};

} // namespace

namespace ActionAssembler {

// Each call uses a fresh Assembler, so labels can't be reached from another call.
QByteArray assemble(const QString &source)
{
    return Assembler(source).run();
}

} // namespace ActionAssembler
