/*
 * Implements the script's tagged value, the object with its ordered property list, and the
 * conversions between numbers and text. Property reads and writes go through one lookup, which
 * scans the list when it is short and uses a lazily built name index when it is long. The list is
 * the authority and the index only stores places in it, so whatever appends or erases a property
 * has to update or drop the index. The two reference walks and clear() serve the collector,
 * because objects hold each other by shared pointers and cycles would never free themselves.
 */
#include "movie/script/ScriptValue.h"

#include "movie/script/ActionInterpreter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

// The typed accessors return references, so a value of another type needs something lasting to
// refer to.
const QString ScriptValue::s_noString;
const ObjectPtr ScriptValue::s_noObject;
const ClipPath ScriptValue::s_noClip;

ScriptValue ScriptValue::null()
{
    ScriptValue value;
    value.m_type = Type::Null;
    return value;
}

ScriptValue ScriptValue::clip(const ClipPath &path)
{
    ScriptValue value;
    // The number is the live union member until here and needs no destructor. The type changes
    // only after the path is built, so the destructor never releases a path that does not exist.
    new (&value.m_clip) ClipPath(path);
    value.m_type = Type::Clip;
    return value;
}

// Nothing is converted: true and 1 differ by type. Numbers follow the floating-point rules, so NaN
// differs from itself and -0 equals 0.
bool ScriptValue::strictlyEquals(const ScriptValue &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Undefined:
    case Type::Null:
        return true;
    case Type::Boolean:
    case Type::Number:
        return m_number == other.m_number;
    case Type::String:
        return m_string == other.m_string;
    case Type::Object:
        return m_object == other.m_object;
    case Type::Clip:
        return m_clip == other.m_clip;
    }
    return false;
}

ScriptObject::ScriptObject(Kind kind)
    : m_kind(kind)
{
    ++s_live;
}

ScriptObject::~ScriptObject()
{
    --s_live;
}

// The first property of each name, by the exact name and by the name without case (the
// rule of SWF 6 and older). A name with a surrogate pair keeps its object unindexed, since its
// case folding would need the whole code point.
struct ScriptObject::NameIndex
{
    static constexpr size_t threshold = 12; // linear search is as fast below this

    static bool foldable(const QString &name)
    {
        return std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); });
    }
    // Names are mostly plain ASCII, so that range skips the Unicode tables: 'A' (65) becomes 'a'
    // (97).
    static char16_t folded(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
        return c.toCaseFolded().unicode();
    }
    struct FoldedHash
    {
        // Names that FoldedEqual calls the same must hash the same, or the map would miss them.
        // "Ab" and "aB" both start from their length 2, then give 2 * 31 + 97 = 159 and 159 * 31 +
        // 98 = 5027.
        size_t operator()(const QString &name) const
        {
            size_t hash = name.size();
            for (const QChar c : name)
                hash = hash * 31 + folded(c);
            return hash;
        }
    };
    struct FoldedEqual
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return sameName(a, b, Qt::CaseInsensitive);
        }
    };
    struct ExactHash
    {
        size_t operator()(const QString &name) const { return qHash(name); }
    };

    // The maps hold places rather than pointers, since the property vector moves its contents when
    // it grows.
    std::unordered_map<QString, size_t, ExactHash> exact;
    std::unordered_map<QString, size_t, FoldedHash, FoldedEqual> withoutCase;

    // False when the name cannot be indexed (the index is then dropped).
    bool add(const QString &name, size_t at)
    {
        if (!foldable(name))
            return false;
        // An existing entry is kept, which matches the linear search finding the first one. With
        // "Foo" at 3 and "foo" at 7, the map without case leads to 3 while the exact one has both.
        exact.try_emplace(name, at);
        withoutCase.try_emplace(name, at);
        return true;
    }
};

// The returned pointer lasts only until a property is added or removed. A name with a surrogate
// pair is searched for linearly even when an index exists, as the index cannot contain it.
const ScriptObject::Property *ScriptObject::find(const QString &name, Qt::CaseSensitivity cs) const
{
    if (m_properties.size() >= NameIndex::threshold && NameIndex::foldable(name)) {
        if (!m_index) {
            auto index = std::make_unique<NameIndex>();
            bool complete = true;
            for (size_t i = 0; i < m_properties.size() && complete; ++i)
                complete = index->add(m_properties[i].name, i);
            // An incomplete index would report existing properties as absent, so it is kept only
            // when every name went in.
            if (complete)
                m_index = std::move(index);
        }
        if (m_index) {
            if (cs == Qt::CaseSensitive) {
                const auto it = m_index->exact.find(name);
                return it == m_index->exact.end() ? nullptr : &m_properties[it->second];
            }
            const auto it = m_index->withoutCase.find(name);
            return it == m_index->withoutCase.end() ? nullptr : &m_properties[it->second];
        }
    }
    for (const Property &property : m_properties) {
        if (sameName(property.name, name, cs))
            return &property;
    }
    return nullptr;
}

// To be called right after each append, while the new property is still the last one. If its name
// cannot be indexed the whole index goes, and lookups scan the list.
void ScriptObject::indexLast()
{
    if (m_index && !m_index->add(m_properties.back().name, m_properties.size() - 1))
        m_index.reset();
}

const ScriptObject::Property *ScriptObject::ownProperty(const QString &name,
                                                        Qt::CaseSensitivity cs) const
{
    return find(name, cs);
}

ScriptObject::Property *ScriptObject::ownProperty(const QString &name, Qt::CaseSensitivity cs)
{
    return const_cast<Property *>(find(name, cs));
}

const ScriptValue *ScriptObject::own(const QString &name, Qt::CaseSensitivity cs) const
{
    const Property *property = ownProperty(name, cs);
    return property ? &property->value : nullptr;
}

ScriptValue *ScriptObject::own(const QString &name, Qt::CaseSensitivity cs)
{
    Property *property = ownProperty(name, cs);
    return property ? &property->value : nullptr;
}

// Works on the stored value alone: no getter, setter or watcher runs here. A new property starts
// without flags, so it can be enumerated, deleted and written.
void ScriptObject::set(const QString &name, const ScriptValue &value, Qt::CaseSensitivity cs)
{
    if (Property *existing = ownProperty(name, cs)) {
        if (!(existing->flags & ReadOnly))
            existing->value = value;
    } else {
        m_properties.push_back({name, value, 0, nullptr, nullptr});
        indexLast();
    }
}

// Flags of an existing property stay as they are, and ReadOnly does not stop the change. The old
// value is dropped so that it no longer keeps an object alive.
void ScriptObject::setAccessor(const QString &name, ObjectPtr getter, ObjectPtr setter,
                               Qt::CaseSensitivity cs)
{
    Property *property = ownProperty(name, cs);
    if (!property) {
        m_properties.push_back({name, ScriptValue(), 0, nullptr, nullptr});
        indexLast();
        // Taken after the append, which may have moved the whole vector.
        property = &m_properties.back();
    }
    property->value = ScriptValue();
    property->getter = std::move(getter);
    property->setter = std::move(setter);
}

void ScriptObject::changeFlags(const QString &name, quint8 set, quint8 clear,
                               Qt::CaseSensitivity cs)
{
    // Clearing comes before setting, so a bit in both masks ends up set. Flags 3 with clear 1 and
    // set 4 give 2, then 6.
    if (Property *property = ownProperty(name, cs))
        property->flags = quint8((property->flags & ~clear) | set);
}

void ScriptObject::changeAllFlags(quint8 set, quint8 clear)
{
    for (Property &property : m_properties)
        property.flags = quint8((property.flags & ~clear) | set);
}

// Only the first match counts: if it is DontDelete the search ends there, even if a later name
// would match too. Erasing keeps the order of the rest.
bool ScriptObject::remove(const QString &name, Qt::CaseSensitivity cs)
{
    for (auto it = m_properties.begin(); it != m_properties.end(); ++it) {
        if (sameName(it->name, name, cs)) {
            if (it->flags & DontDelete)
                return false;
            m_properties.erase(it);
            m_index.reset(); // the places after it moved
            return true;
        }
    }
    return false;
}

QStringList ScriptObject::ownNames() const
{
    QStringList names;
    for (const Property &property : m_properties)
        names.append(property.name);
    return names;
}

QStringList ScriptObject::enumerableNames() const
{
    QStringList names;
    for (const Property &property : m_properties) {
        if (!(property.flags & DontEnum))
            names.append(property.name);
    }
    return names;
}

// Names are not handed out, so the index stays valid whatever the visitor stores.
void ScriptObject::forEachValue(const std::function<void(ScriptValue &)> &visit)
{
    for (Property &property : m_properties)
        visit(property.value);
    for (ScriptValue &element : elements)
        visit(element);
}

// Unlike forEachValue this reports objects only, and also those held outside the property values:
// the prototype, accessor functions, watchers, the bound `this` and the scopes captured by
// bytecode. A new member that can hold an object has to be added here and in clear().
void ScriptObject::forEachReference(const std::function<void(const ObjectPtr &)> &visit) const
{
    if (prototype)
        visit(prototype);
    for (const Property &property : m_properties) {
        if (property.value.isObject())
            visit(property.value.object());
        if (property.getter)
            visit(property.getter);
        if (property.setter)
            visit(property.setter);
    }
    for (const Watcher &watcher : watchers) {
        if (watcher.callback)
            visit(watcher.callback);
        if (watcher.userData.isObject())
            visit(watcher.userData.object());
    }
    if (boundThis && boundThis->isObject())
        visit(boundThis->object());
    for (const ScriptValue &element : elements) {
        if (element.isObject())
            visit(element.object());
    }
    if (code) {
        for (const ScriptScope &scope : code->scopes) {
            if (scope.object)
                visit(scope.object);
        }
    }
}

// The object itself lives on, emptied and with its kind unchanged, for as long as something still
// points to it.
void ScriptObject::clear()
{
    m_properties.clear();
    m_index.reset();
    elements.clear();
    prototype.reset();
    code.reset();
    native = nullptr;
    watchers.clear();
    boundThis.reset();
    internal.reset();
}

namespace ScriptConvert {

QString numberToString(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Whole numbers below 1e15 fit a qint64 exactly and print in full. Others get 15 significant
    // digits, which hides binary rounding: 0.1 + 0.2 gives "0.3", and 1e15 gives "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15);
    // Qt writes "1e+21" already; only the exponent's leading zeros differ ("1e-07").
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // The character after 'e' is the exponent's sign, so the zero to drop is at e + 2: "1e-07"
    // becomes "1e-7".
    if (e >= 0 && e + 2 < text.size() && text[e + 2] == QLatin1Char('0'))
        text.remove(e + 2, 1);
    return text;
}

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a digit in bases up to 36; 99 for anything else.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 10;
    return 99;
}

// Digits in `base` from `from`; the count read goes to `used` (0: none).
double digitsValue(QStringView text, int base, qsizetype *used)
{
    double value = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        // The 99 for a non-digit is above every base, so one test ends the number at a foreign
        // character and at a digit too large for the base.
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    *used = i;
    return value;
}

double decimalValue(QStringView number)
{
    // The text is a well-formed number: a failure is an overflow (Qt gives the infinity) or an
    // underflow (0).
    return number.toDouble();
}

} // namespace

qsizetype decimalPrefix(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while "." and
    // "-" are not.
    qsizetype digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0;
    // The end is noted before the exponent is tried and moves only if digits follow: "1e5" gives
    // 3, but "1e" and "1e+" give 1.
    qsizetype end = i;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (i < text.size() && isDigit(text[i])) {
            while (i < text.size() && isDigit(text[i]))
                ++i;
            end = i;
        }
    }
    return end;
}

// The whole trimmed text has to be a number, unlike in parseFloat: "12px" gives `invalid`.
// Hexadecimal and octal are read from version 5 on; "0x1F" is 31 there. A sign before "0x" is not
// accepted.
double stringToNumber(const QString &text, int swfVersion)
{
    const double invalid = swfVersion <= 4 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty())
        return invalid;
    qsizetype used = 0;
    if (swfVersion >= 5) {
        if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            const double hex = digitsValue(trimmed.mid(2), 16, &used);
            return used > 0 && used == trimmed.size() - 2 ? hex : invalid;
        }
        const bool negative = trimmed.startsWith(QLatin1Char('-'));
        const QStringView digits = negative ? trimmed.mid(1) : trimmed;
        if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
            const double octal = digitsValue(digits, 8, &used);
            // Octal counts only if every character fits: "-017" is -15, while "019" stops at the 9
            // and falls through to decimal 19.
            if (used == digits.size())
                return negative ? -octal : octal;
        }
    }
    // Checking the form first also keeps out spellings that Qt's own conversion would take, such
    // as "inf" and "nan".
    if (decimalPrefix(trimmed) == trimmed.size())
        return decimalValue(trimmed);
    if (trimmed == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (trimmed == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    return invalid;
}

// Reads the longest number at the start and ignores the rest, so "12px" gives 12. Text that merely
// starts with "Infinity" counts as well, with either sign.
double parseFloat(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    const qsizetype length = decimalPrefix(trimmed);
    if (length > 0)
        return decimalValue(trimmed.left(length));
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    const QStringView rest =
        negative || trimmed.startsWith(QLatin1Char('+')) ? trimmed.mid(1) : trimmed;
    if (rest.startsWith(QLatin1String("Infinity")))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

// The sign comes off before the prefix is looked at, so "-0x1F" gives -31. Reading stops at the
// first character that is no digit in the base: without a radix "010" is 8 and "09" is 0, as 9 is
// not octal.
double parseInt(const QString &text, int radix)
{
    QStringView rest = QStringView(text).trimmed();
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative || rest.startsWith(QLatin1Char('+')))
        rest = rest.mid(1);
    if ((radix == 0 || radix == 16) && rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        radix = 16;
        rest = rest.mid(2);
    } else if (radix == 0) {
        // A leading 0 means octal when no base is given, as in the movies' numbers.
        radix = rest.size() > 1 && rest.startsWith(QLatin1Char('0')) ? 8 : 10;
    }
    if (radix < 2 || radix > 36)
        return std::numeric_limits<double>::quiet_NaN();
    qsizetype used = 0;
    const double value = digitsValue(rest, radix, &used);
    if (used == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -value : value;
}

// A radix out of range or a value that is not finite falls back to the plain decimal text, which
// keeps any fraction.
QString integerToString(double value, int radix)
{
    if (!std::isfinite(value) || radix < 2 || radix > 36)
        return numberToString(value);
    double rest = std::trunc(std::fabs(value));
    if (rest == 0)
        return QStringLiteral("0");
    QString digits;
    // Digits come out lowest first, hence the prepending: 255 in base 16 gives 15 and 15, "ff".
    // The sign is added last, so -10.7 in base 2 is "-1010".
    while (rest >= 1) {
        const double digit = std::fmod(rest, radix);
        digits.prepend(QLatin1Char("0123456789abcdefghijklmnopqrstuvwxyz"[int(digit)]));
        rest = std::floor((rest - digit) / radix);
    }
    if (value < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

qint64 bounded(double value, qint64 low, qint64 high)
{
    // Written as a negated test because every comparison with NaN is false, which sends NaN to
    // `low`. Both limits are tested before the cast, since converting a double outside the range
    // of qint64 is undefined.
    if (!(value >= double(low)))
        return low;
    if (value >= double(high))
        return high;
    return qint64(value);
}

double toInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The remainder by 2^32 makes the cast to qint64 defined for huge values. The unsigned step
    // then wraps and the signed one reads the top bit as the sign: 4294967295 gives -1 and
    // 4294967301 gives 5.
    const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    const quint32 bits = static_cast<quint32>(static_cast<qint64>(wrapped));
    return static_cast<qint32>(bits);
}

} // namespace ScriptConvert
