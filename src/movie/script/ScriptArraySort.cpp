/*
 * Installs the array and string methods on the runtime's prototypes. Both array sorts boil their
 * arguments down to a list of KeyOrder and a function that gives an element's keys, and sortArray
 * does the rest: it takes the keys, merge sorts indices and builds the result the options ask for.
 * Comparison goes from compareKey to either the script's function or compareByOptions. Splice
 * edits the array's elements in place, and the string methods work on converted copies of their
 * input.
 */
#include "movie/script/ScriptNatives.h"

#include <cmath>

// Array's sort, sortOn and splice, and String's missing pieces (fromCharCode, concat).

using namespace ScriptNatives;

namespace {

// Bits that scripts add up: 18 is Numeric with Descending. The first, second and last steer a
// comparison, the other two what sortArray returns.
enum SortOption {
    CaseInsensitive = 1,
    Descending = 2,
    UniqueSort = 4,
    ReturnIndexedArray = 8,
    Numeric = 16,
};

// Null for anything but an array, on which the methods below return undefined. sortOn also uses it
// to tell a list from a single value.
ObjectPtr arrayOf(const ScriptValue &self)
{
    return self.isObject() && self.object()->isArray() ? self.object() : nullptr;
}

bool isFunction(const ScriptValue &value)
{
    return value.isObject() && value.object()->isFunction();
}

// One sort key's rule: a compare function, or the options' built-in order.
struct KeyOrder
{
    // Set only by sort() when it is given a function. CaseInsensitive and Numeric then have no
    // effect, while Descending still reverses the function's answer.
    ScriptValue compare;
    int options = 0;
};

int compareByOptions(ActionInterpreter &vm, const ScriptValue &a, const ScriptValue &b, int options)
{
    // Undefined goes last whatever the order.
    if (a.isUndefined() || b.isUndefined())
        return a.isUndefined() == b.isUndefined() ? 0 : (a.isUndefined() ? 1 : -1);
    // From here on a result is for ascending order and is reversed at the end, which the early
    // return for undefined avoids.
    int result = 0;
    if ((options & Numeric) && a.isNumber() && b.isNumber()) {
        // NaN fails both comparisons and would pass as equal to every number, so it is ranked by
        // hand: above all numbers and equal to itself. Descending therefore brings it to the
        // front, unlike undefined.
        const double x = a.number(), y = b.number();
        result = x < y ? -1 : (x > y ? 1 : 0);
        if (std::isnan(x) || std::isnan(y))
            result = std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
    } else if (options & Numeric) {
        // At least one side is no number yet: "10" against 9 compares as 10 against 9. If either
        // side does not convert, both are compared as text, with case counting even under
        // CaseInsensitive.
        const double x = vm.toNumber(a), y = vm.toNumber(b);
        if (!std::isnan(x) && !std::isnan(y))
            result = x < y ? -1 : (x > y ? 1 : 0);
        else
            result = vm.toString(a).compare(vm.toString(b));
    } else {
        // Without Numeric even numbers go by their text, so 10 sorts before 9.
        result = vm.toString(a).compare(
            vm.toString(b), (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    // A text comparison may return a value of any size; callers get -1, 0 or 1.
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return (options & Descending) ? -result : result;
}

int compareKey(ActionInterpreter &vm, const ScriptValue &a, const ScriptValue &b,
               const KeyOrder &order)
{
    if (isFunction(order.compare)) {
        // The script's function also receives undefined keys, so they have no fixed place here. An
        // answer that converts to NaN fails both tests below and counts as equal.
        const double result = vm.toNumber(vm.call(order.compare, ScriptValue(), {a, b}));
        const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
        return (order.options & Descending) ? -sign : sign;
    }
    return compareByOptions(vm, a, b, order.options);
}

// A merge sort of indices: stable, and safe with a compare function that contradicts itself
// (a library sort may run outside the range then). Throws and runaways leave the array as it
// was, as the caller only writes back at the end.
template<class Less> void mergeSort(std::vector<qsizetype> &items, Less compare)
{
    std::vector<qsizetype> buffer(items.size());
    // Each pass merges neighbouring sorted runs of `width` into runs twice as long. Five items
    // take three passes, with widths 1, 2 and 4; none or one item takes no pass.
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t low = 0; low < items.size(); low += 2 * width) {
            // Both ends stop at the size. With five items and width 2 the last run starts at 4 and
            // has mid and high at 5, so it has no partner and is just copied.
            const size_t mid = std::min(low + width, items.size());
            const size_t high = std::min(low + 2 * width, items.size());
            size_t i = low, j = mid, k = low;
            // The right item goes first only when it is strictly smaller, which keeps equal items
            // in their old order. Whatever `compare` answers, each index is copied exactly once,
            // so no element is lost or doubled.
            while (i < mid && j < high)
                buffer[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < high)
                buffer[k++] = items[j++];
        }
        // The pass has filled every slot of the buffer, so it becomes the items and the old items
        // become scratch space.
        items.swap(buffer);
    }
}

// Sorts `array` by the keys `keyOf` gives for each element; the options of the first order
// decide what is returned.
ScriptValue sortArray(ActionInterpreter &vm, const ObjectPtr &array,
                      const std::function<QVector<ScriptValue>(const ScriptValue &)> &keysOf,
                      const QVector<KeyOrder> &orders)
{
    const int options = orders.isEmpty() ? 0 : orders.first().options;
    // A copy, because a compare function can run script that changes the array during the sort.
    // The indices below refer to this copy and stay valid; a sort in place finally overwrites such
    // changes.
    const std::vector<ScriptValue> elements = array->elements;
    std::vector<QVector<ScriptValue>> keys;
    keys.reserve(elements.size());
    for (const ScriptValue &element : elements)
        keys.push_back(keysOf(element));
    // Later keys only break ties: with names "a" and "b", "b" matters where the "a" keys are
    // equal.
    auto compare = [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < orders.size(); ++k) {
            const int result = compareKey(vm, arg(keys[a], k), arg(keys[b], k), orders[k]);
            if (result != 0)
                return result;
        }
        return 0;
    };
    std::vector<qsizetype> order(elements.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    mergeSort(order, compare);
    // Sorting has put equal elements side by side, so checking neighbours is enough. On a tie the
    // answer is 0 and the array keeps its order.
    if (options & UniqueSort) {
        for (size_t i = 1; i < order.size(); ++i) {
            if (compare(order[i - 1], order[i]) == 0)
                return ScriptValue(0);
        }
    }
    // The answer lists old positions and the array stays unsorted: ["c", "a", "b"] gives [1, 2,
    // 0].
    if (options & ReturnIndexedArray) {
        Args indices;
        for (qsizetype index : order)
            indices.append(double(index));
        return ScriptValue(vm.newArray(indices));
    }
    std::vector<ScriptValue> sorted;
    sorted.reserve(order.size());
    for (qsizetype index : order)
        sorted.push_back(elements[index]);
    array->elements = std::move(sorted);
    return ScriptValue(array);
}

// No options means 0: ascending, as text, with case counting.
int optionsOf(ActionInterpreter &vm, const ScriptValue &value)
{
    return value.isUndefined() ? 0 : int(ScriptConvert::toInt32(vm.toNumber(value)));
}

} // namespace

void installArrayExtras(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr proto = runtime.arrayPrototype;
    // Only the constants need the class object; the methods go on the prototype whether or not it
    // is found.
    if (const ScriptValue *array = runtime.global->own(QStringLiteral("Array"), Qt::CaseSensitive);
        array && array->isObject()) {
        in.constant(array->object(), "CASEINSENSITIVE", CaseInsensitive);
        in.constant(array->object(), "DESCENDING", Descending);
        in.constant(array->object(), "UNIQUESORT", UniqueSort);
        in.constant(array->object(), "RETURNINDEXEDARRAY", ReturnIndexedArray);
        in.constant(array->object(), "NUMERIC", Numeric);
    }

    // sort(), sort(compare), sort(options), sort(compare, options)
    in.method(proto, "sort", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const ObjectPtr array = arrayOf(self);
        if (!array)
            return ScriptValue();
        // A function in first place moves the options to the second argument; otherwise the first
        // argument is the options.
        KeyOrder order;
        if (isFunction(arg(args, 0))) {
            order.compare = args[0];
            order.options = optionsOf(vm, arg(args, 1));
        } else {
            order.options = optionsOf(vm, arg(args, 0));
        }
        return sortArray(vm, array, [](const ScriptValue &element) { return Args {element}; },
                         {order});
    });

    // sortOn("name" or ["a", "b"], options or [options per name])
    in.method(proto, "sortOn",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const ObjectPtr array = arrayOf(self);
                  if (!array)
                      return ScriptValue();
                  // A list gives one key per entry, in order of weight; any other defined value is
                  // taken as one name.
                  QStringList names;
                  if (const ObjectPtr list = arrayOf(arg(args, 0))) {
                      for (const ScriptValue &name : list->elements)
                          names.append(vm.toString(name));
                  } else if (!arg(args, 0).isUndefined()) {
                      names.append(vm.toString(args[0]));
                  }
                  if (names.isEmpty())
                      return self;
                  QVector<KeyOrder> orders(names.size());
                  // Options in a list pair up with the names by position, and names beyond its end
                  // get 0: ["a", "b"] with [16] compares "a" as numbers and "b" as text. A single
                  // value holds for every name.
                  if (const ObjectPtr perName = arrayOf(arg(args, 1))) {
                      for (qsizetype i = 0; i < names.size(); ++i)
                          orders[i].options = i < qsizetype(perName->elements.size())
                              ? optionsOf(vm, perName->elements[i])
                              : 0;
                  } else {
                      for (KeyOrder &order : orders)
                          order.options = optionsOf(vm, arg(args, 1));
                  }
                  return sortArray(
                      vm, array,
                      [&](const ScriptValue &element) {
                          Args keys;
                          for (const QString &name : std::as_const(names))
                              keys.append(vm.member(element, name));
                          return keys;
                      },
                      orders);
              });

    // splice(start[, deleteCount[, items...]]): returns what it removed.
    in.method(
        proto, "splice", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const ObjectPtr array = arrayOf(self);
            if (!array || args.isEmpty())
                return ScriptValue();
            const double size = double(array->elements.size());
            // A negative start counts from the end. With 5 elements, -2 becomes 3, while -9
            // becomes -4 and then 0. The sums stay in double until clamped, so an infinite start
            // also ends in range.
            double start = std::trunc(vm.toNumber(args[0]));
            if (std::isnan(start))
                start = 0;
            if (start < 0)
                start += size;
            start = std::clamp(start, 0.0, size);
            double count = size - start;
            if (args.size() > 1) {
                count = std::trunc(vm.toNumber(args[1]));
                if (std::isnan(count))
                    count = 0;
                // Keeps the end of the range inside the array; a negative count removes nothing.
                count = std::clamp(count, 0.0, size - start);
            }
            const auto from = array->elements.begin() + qsizetype(start);
            const auto to = from + qsizetype(count);
            // Copied first, since the erase below destroys these elements.
            const Args removed(from, to);
            // The sum counts the start and count arguments too and ignores what is removed, so it
            // is an upper bound on the new size. Standing before the erase, it leaves the array
            // whole if checkedString throws.
            if (qsizetype(array->elements.size()) + args.size() >
                ActionInterpreter::maxStringLength)
                vm.checkedString(QString(ActionInterpreter::maxStringLength + 1, QChar()));
            // The erase invalidates `from` and `to`, so the place to insert is kept as an index.
            // [1, 2, 3, 4] with splice(1, 2, 9) becomes [1, 9, 4] and returns [2, 3].
            const qsizetype at = array->elements.erase(from, to) - array->elements.begin();
            if (args.size() > 2)
                array->elements.insert(array->elements.begin() + at, args.begin() + 2, args.end());
            return ScriptValue(vm.newArray(removed));
        });
}

void installStringExtras(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr proto = runtime.stringPrototype;
    if (const ScriptValue *string =
            runtime.global->own(QStringLiteral("String"), Qt::CaseSensitive);
        string && string->isObject()) {
        in.method(string->object(), "fromCharCode",
                  [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                      QString text;
                      for (const ScriptValue &code : args) {
                          // Only the low 16 bits count: 65601 gives the same character as 65. NaN
                          // and the infinities give character 0.
                          const double value = vm.toNumber(code);
                          text += QChar(
                              char16_t(std::isfinite(value) ? quint32(qint64(value)) & 0xffff : 0));
                      }
                      return ScriptValue(text);
                  });
    }
    in.method(proto, "concat",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  // The text passes checkedString after each part, before the next one is added.
                  QString text = vm.toString(self);
                  for (const ScriptValue &part : args)
                      text = vm.checkedString(text + vm.toString(part));
                  return ScriptValue(text);
              });
    // lastIndexOf(text, from): the last match that starts at or before `from`.
    in.method(proto, "lastIndexOf",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const QString text = vm.toString(self);
                  const QString wanted = vm.toString(arg(args, 0));
                  // Without a usable second argument the search covers the whole text. In
                  // "banana", "an" starts at 1 and 3, so a `from` of 2 finds 1.
                  qsizetype from = text.size();
                  if (args.size() > 1) {
                      const double value = vm.toNumber(args[1]);
                      if (!std::isnan(value))
                          from = qsizetype(std::clamp(value, -1.0, double(text.size())));
                  }
                  // QString would read a negative position as counted from the end, so it must not
                  // get that far.
                  if (from < 0)
                      return ScriptValue(-1);
                  return ScriptValue(double(text.lastIndexOf(wanted, from)));
              });
}
