#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class ScriptObject;
using ObjectPtr = std::shared_ptr<ScriptObject>;

// A movie clip as a script sees it: the depths from the movie's timeline down to it (empty for
// the movie's timeline). Looked up again on each use, so a removed clip simply is not found.
using ClipPath = QVector<int>;

// Movies loaded into levels above 0: a path whose first step is a level's mark leads into it.
namespace ClipLevels {
constexpr int markBase = -(1 << 30); // far below every display-list depth
constexpr int highest = 99999;
inline ClipPath root(int level)
{
    return level <= 0 ? ClipPath {} : ClipPath {markBase + level};
}
// The level a path leads into (0: the movie's own).
inline int of(const ClipPath &path)
{
    return !path.isEmpty() && path[0] > markBase && path[0] <= markBase + highest
        ? path[0] - markBase
        : 0;
}
// The steps below the level's own timeline.
inline qsizetype rootSize(const ClipPath &path)
{
    return of(path) > 0 ? 1 : 0;
}
inline bool isRoot(const ClipPath &path)
{
    return path.size() == rootSize(path);
}
} // namespace ClipLevels

// GCC cannot follow which union member the type keeps alive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
class ScriptValue
{
public:
    enum class Type { Undefined, Null, Boolean, Number, String, Object, Clip };

    ScriptValue() { }
    ScriptValue(bool value)
        : m_type(Type::Boolean)
        , m_number(value ? 1 : 0)
    { }
    ScriptValue(double value)
        : m_type(Type::Number)
        , m_number(value)
    { }
    ScriptValue(int value)
        : m_type(Type::Number)
        , m_number(value)
    { }
    ScriptValue(const QString &value)
        : m_type(Type::String)
        , m_string(value)
    { }
    ScriptValue(QString &&value)
        : m_type(Type::String)
        , m_string(std::move(value))
    { }
    ScriptValue(ObjectPtr object)
        : m_type(object ? Type::Object : Type::Null)
    {
        if (m_type == Type::Object)
            new (&m_object) ObjectPtr(std::move(object));
    }
    ScriptValue(const ScriptValue &other) { copyFrom(other); }
    ScriptValue(ScriptValue &&other) noexcept { moveFrom(std::move(other)); }
    ScriptValue &operator=(const ScriptValue &other)
    {
        if (this != &other) {
            ScriptValue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ScriptValue &operator=(ScriptValue &&other) noexcept
    {
        if (this != &other) {
            release();
            moveFrom(std::move(other));
        }
        return *this;
    }
    ~ScriptValue() { release(); }

    static ScriptValue null();
    static ScriptValue clip(const ClipPath &path);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isObject() const { return m_type == Type::Object; }
    bool isClip() const { return m_type == Type::Clip; }
    bool isString() const { return m_type == Type::String; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isBoolean() const { return m_type == Type::Boolean; }

    double number() const { return hasNumber() ? m_number : 0; }
    bool boolean() const { return hasNumber() && m_number != 0; }
    const QString &string() const { return isString() ? m_string : s_noString; }
    const ObjectPtr &object() const { return isObject() ? m_object : s_noObject; }
    const ClipPath &clipPath() const { return isClip() ? m_clip : s_noClip; }

    // Identity for objects and clips, value otherwise: the strict equality of the format.
    bool strictlyEquals(const ScriptValue &other) const;

private:
    bool hasNumber() const { return m_type == Type::Boolean || m_type == Type::Number; }
    // Values are copied and dropped on every step of a script: one member at a time is alive.
    void copyFrom(const ScriptValue &other)
    {
        m_type = other.m_type;
        switch (m_type) {
        case Type::String:
            new (&m_string) QString(other.m_string);
            break;
        case Type::Object:
            new (&m_object) ObjectPtr(other.m_object);
            break;
        case Type::Clip:
            new (&m_clip) ClipPath(other.m_clip);
            break;
        default:
            m_number = other.m_number;
        }
    }
    void moveFrom(ScriptValue &&other) noexcept
    {
        m_type = other.m_type;
        switch (m_type) {
        case Type::String:
            new (&m_string) QString(std::move(other.m_string));
            break;
        case Type::Object:
            new (&m_object) ObjectPtr(std::move(other.m_object));
            break;
        case Type::Clip:
            new (&m_clip) ClipPath(std::move(other.m_clip));
            break;
        default:
            m_number = other.m_number;
        }
    }
    void release()
    {
        switch (m_type) {
        case Type::String:
            m_string.~QString();
            break;
        case Type::Object:
            m_object.~ObjectPtr();
            break;
        case Type::Clip:
            m_clip.~ClipPath();
            break;
        default:
            break;
        }
        m_type = Type::Undefined;
    }

    Type m_type = Type::Undefined;
    union {
        double m_number = 0;
        QString m_string;
        ObjectPtr m_object;
        ClipPath m_clip;
    };
    static const QString s_noString;
    static const ObjectPtr s_noObject;
    static const ClipPath s_noClip;
};
#pragma GCC diagnostic pop

// Whether two names are the same under the case rule `cs`. Names of other lengths never are,
// whatever the rule, and names that share their text always are: both are cheap to tell.
inline bool sameName(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    return cs == Qt::CaseSensitive ? a == b : a.compare(b, Qt::CaseInsensitive) == 0;
}
inline bool sameName(const QString &a, QLatin1String b, Qt::CaseSensitivity cs)
{
    return a.size() == b.size() && a.compare(b, cs) == 0;
}

class ActionInterpreter;
using NativeFunction = std::function<ScriptValue(ActionInterpreter &, const ScriptValue &self,
                                                 const QVector<ScriptValue> &args)>;
struct FunctionCode;

// The hidden state of a built-in object; each kind derives its own.
struct ScriptInternal
{
    virtual ~ScriptInternal() = default;
    // Without a hint (+, ==) the object turns into its text rather than its number (a Date).
    virtual bool prefersText() const { return false; }
};

// An object of the script world. Functions and arrays are objects too; properties keep their
// order of creation, as enumeration shows them.
class ScriptObject
{
public:
    enum class Kind { Plain, Array, Function };

    explicit ScriptObject(Kind kind = Kind::Plain);
    ~ScriptObject();
    ScriptObject(const ScriptObject &) = delete;
    ScriptObject &operator=(const ScriptObject &) = delete;

    // Property attributes, as ASSetPropFlags sets them.
    enum Flag : quint8 { DontEnum = 1, DontDelete = 2, ReadOnly = 4 };
    struct Property
    {
        QString name;
        ScriptValue value;
        quint8 flags = 0;
        // addProperty: read and written through these functions instead of `value`.
        ObjectPtr getter;
        ObjectPtr setter;
        bool isAccessor() const { return getter || setter; }
    };
    // watch(): called with (name, old, new, userData) before a write; its result is stored.
    struct Watcher
    {
        QString name;
        ObjectPtr callback;
        ScriptValue userData;
    };

    Kind kind() const { return m_kind; }
    bool isFunction() const { return m_kind == Kind::Function; }
    bool isArray() const { return m_kind == Kind::Array; }

    // Own properties only; `cs` is the case rule of the running code's version.
    const ScriptValue *own(const QString &name, Qt::CaseSensitivity cs) const;
    ScriptValue *own(const QString &name, Qt::CaseSensitivity cs);
    const Property *ownProperty(const QString &name, Qt::CaseSensitivity cs) const;
    Property *ownProperty(const QString &name, Qt::CaseSensitivity cs);
    // A read-only property keeps its value.
    void set(const QString &name, const ScriptValue &value, Qt::CaseSensitivity cs);
    void setAccessor(const QString &name, ObjectPtr getter, ObjectPtr setter,
                     Qt::CaseSensitivity cs);
    // Names that are not there are left alone.
    void changeFlags(const QString &name, quint8 set, quint8 clear, Qt::CaseSensitivity cs);
    void changeAllFlags(quint8 set, quint8 clear);
    // A DontDelete property stays.
    bool remove(const QString &name, Qt::CaseSensitivity cs);
    QStringList ownNames() const;
    // Without the DontEnum ones.
    QStringList enumerableNames() const;
    // Every value the object holds (properties, elements, captured scopes), for the collector.
    void forEachReference(const std::function<void(const ObjectPtr &)> &visit) const;
    // Every property value and element, to change in place (clips that moved).
    void forEachValue(const std::function<void(ScriptValue &)> &visit);
    // Drops everything it holds: how the collector breaks cycles of unreachable objects.
    void clear();

    ObjectPtr prototype; // __proto__
    std::vector<ScriptValue> elements; // arrays
    // Functions: bytecode with its captured scopes, or native code.
    std::shared_ptr<const FunctionCode> code;
    NativeFunction native;
    std::vector<Watcher> watchers;
    // `super`: method lookups start at its prototype, calls run with this `this`.
    std::unique_ptr<ScriptValue> boundThis;
    // Built-in objects that carry a hidden value (a Date's time, a Sound's target ...).
    std::shared_ptr<ScriptInternal> internal;

    static qint64 liveCount() { return s_live; }

private:
    struct NameIndex;
    const Property *find(const QString &name, Qt::CaseSensitivity cs) const;
    void indexLast();

    Kind m_kind;
    std::vector<Property> m_properties;
    // Objects with many properties (_global, the prototypes) are looked up through this.
    mutable std::unique_ptr<NameIndex> m_index;
    static inline qint64 s_live = 0; // every object counts against the script memory cap
};

// Conversions that need no calls into the script (objects are handled by the interpreter).
namespace ScriptConvert {
QString numberToString(double value);
// Version rules: SWF 4 arithmetic reads a non-number as 0; later ones as NaN.
double stringToNumber(const QString &text, int swfVersion);
// The length of the decimal number ("-1.5e3") that `text` starts with; 0 when there is none.
qsizetype decimalPrefix(QStringView text);
// parseFloat and parseInt; radix 0: none given ("0x" means hexadecimal, a leading 0 octal).
double parseFloat(const QString &text);
double parseInt(const QString &text, int radix);
// The integral part in base `radix` (2 to 36), as Number.toString(radix) gives it.
QString integerToString(double value, int radix);
double toInt32(double value);
// Truncated into [low, high]; NaN gives `low`.
qint64 bounded(double value, qint64 low, qint64 high);
} // namespace ScriptConvert
