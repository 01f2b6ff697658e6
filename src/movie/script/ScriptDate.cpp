/*
 * Implements the script Date class on plain double arithmetic, using the system's time zone rules
 * only for the local offset. A date is one UTC millisecond count kept in the script object's
 * internal slot, with NaN marking an invalid date. Getters shift that count to local time if
 * needed and break it into Fields; setters do the same, overwrite some fields, and rebuild the
 * count with timeOf and, for local time, fromLocal. Out-of-range fields roll over into larger
 * units, which is why the calendar functions accept values of any size.
 */
#include "movie/script/ScriptNatives.h"

#include "platform/TimeSource.h"

#include <cmath>
#include <limits>

// Date: milliseconds since 1970 UTC, read and written in local time or UTC. "Now" is the
// program's time of day, so a test's virtual clock sets it.

using namespace ScriptNatives;

namespace {

constexpr double msPerDay = 86400000.0;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// 100,000,000 days of 86,400,000 ms on either side of 1970. Whole numbers up to this size are
// exact in a double.
constexpr double maxTime = 8.64e15;

// Holds a whole number of UTC milliseconds or NaN; the writers truncate fractions before storing.
struct DateValue : ScriptInternal
{
    double time = notANumber;
    bool prefersText() const override { return true; }
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian), month 0-based and any size.
double dayFromCivil(double year, double month, double date)
{
    // Carries surplus months into the year: month 14 of 2020 becomes month 2 of 2021, and month -1
    // becomes December of the year before. fmod keeps the sign, hence the correction after it.
    year += std::floor(month / 12);
    month = std::fmod(month, 12);
    if (month < 0)
        month += 12;
    // Years are counted from March, which puts the leap day at the very end of a year; January and
    // February belong to the year before.
    const double y = month < 2 ? year - 1 : year;
    const double era = std::floor(y / 400);
    const double yoe = y - era * 400;
    const double m = month < 2 ? month + 10 : month - 2; // March first
    // Days before month m counted from March: 0, 31, 61, 92 for m = 0 to 3.
    const double doy = std::floor((153 * m + 2) / 5);
    const double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    // 146097 is the days in 400 years, and 719468 the days from 1 March of year 0 to 1 January
    // 1970. For that date: era 4, doe 135080, so 584388 + 135080 - 719468 + 1 - 1 = 0. The date is
    // simply added, so 0 means the last day of the previous month.
    return era * 146097 + doe - 719468 + date - 1;
}

struct Fields
{
    // The defaults are the epoch and also fill in arguments left out of the constructor. Months
    // count from 0.
    double year = 1970, month = 0, date = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    // Output only, with Sunday as 0; timeOf ignores it. The epoch was a Thursday.
    double weekday = 4;
};

Fields fieldsOf(double t)
{
    Fields f;
    // Rounding down keeps the time of day positive before 1970: -1 ms is day -1 with 86399999 ms
    // left, 23:59:59.999. The input must be finite, which callers check.
    const double day = std::floor(t / msPerDay);
    double inDay = t - day * msPerDay;
    f.weekday = std::fmod(day + 4, 7);
    if (f.weekday < 0)
        f.weekday += 7;
    const double z = day + 719468;
    const double era = std::floor(z / 146097);
    const double doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this
    // gives 145999 / 365, year 399; without the corrections it would be 400.
    const double yoe = std::floor(
        (doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
    const double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
    // Reverses the month formula of dayFromCivil: day 31 after 1 March gives mp 1, date 1 and
    // month 3, so 1 April.
    const double mp = std::floor((5 * doy + 2) / 153);
    f.date = doy - std::floor((153 * mp + 2) / 5) + 1;
    f.month = mp < 10 ? mp + 2 : mp - 10;
    f.year = yoe + era * 400 + (f.month < 2 ? 1 : 0);
    f.hours = std::floor(inDay / 3600000);
    inDay -= f.hours * 3600000;
    f.minutes = std::floor(inDay / 60000);
    inDay -= f.minutes * 60000;
    f.seconds = std::floor(inDay / 1000);
    f.ms = inDay - f.seconds * 1000;
    return f;
}

double timeOf(const Fields &f)
{
    // A single NaN or infinite field makes the whole date invalid.
    const double parts[] = {f.year, f.month, f.date, f.hours, f.minutes, f.seconds, f.ms};
    for (double part : parts) {
        if (!std::isfinite(part))
            return notANumber;
    }
    // Fields are added up without range checks, so 25 hours is 1 o'clock the next day.
    const double t =
        dayFromCivil(std::trunc(f.year), std::trunc(f.month), std::trunc(f.date)) * msPerDay +
        std::trunc(f.hours) * 3600000 + std::trunc(f.minutes) * 60000 +
        std::trunc(f.seconds) * 1000 + std::trunc(f.ms);
    return std::fabs(t) <= maxTime ? t : notANumber;
}

// The local zone's offset from UTC at a UTC time, in milliseconds.
double localOffset(double utc)
{
    // NaN can't be converted to an integer, so invalid times get no offset.
    if (!std::isfinite(utc))
        return 0;
    return QDateTime::fromMSecsSinceEpoch(qint64(utc)).offsetFromUtc() * 1000.0;
}

double toLocal(double utc)
{
    return utc + localOffset(utc);
}

double fromLocal(double local)
{
    if (!std::isfinite(local))
        return notANumber;
    // The offset at the guessed UTC time; once more for the hour around a change.
    const double guess = local - localOffset(local);
    // With a zone going from +1 to +2 hours at 01:00 UTC, local 01:30 that day first picks +2,
    // guesses 23:30 UTC, and there finds the right +1, giving 00:30 UTC.
    return local - localOffset(guess);
}

double now()
{
    return double(TimeSource::current().now().toMSecsSinceEpoch());
}

std::shared_ptr<DateValue> dateOf(const ScriptValue &self)
{
    return internalOf<DateValue>(self);
}

Fields fieldsFromArgs(ActionInterpreter &vm, const Args &args)
{
    Fields f;
    double *fieldSlots[] = {&f.year, &f.month, &f.date, &f.hours, &f.minutes, &f.seconds, &f.ms};
    for (qsizetype i = 0; i < args.size() && i < 7; ++i)
        *fieldSlots[i] = vm.toNumber(args[i]);
    // Years 0 to 99 mean the 1900s: 95 is 1995, but 100 stays year 100.
    if (std::isfinite(f.year) && std::trunc(f.year) >= 0 && std::trunc(f.year) <= 99)
        f.year = 1900 + std::trunc(f.year);
    return f;
}

QString twoDigits(double value)
{
    return QStringLiteral("%1").arg(int(value), 2, 10, QLatin1Char('0'));
}

QString dateText(double utc)
{
    if (!std::isfinite(utc))
        return QStringLiteral("Invalid Date");
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double offset = localOffset(utc);
    const Fields f = fieldsOf(utc + offset);
    // The sign is printed separately, so the division works on the absolute value: an offset of
    // -210 minutes prints as -0330.
    const int minutes = int(std::fabs(offset) / 60000);
    // Each arg() call fills the lowest placeholders left, so the calls must stay in this order.
    // Time 0 in UTC gives "Thu Jan 1 00:00:00 GMT+0000 1970".
    return QStringLiteral("%1 %2 %3 %4:%5:%6 GMT%7%8%9 %10")
        .arg(QLatin1String(days[int(f.weekday)]), QLatin1String(months[int(f.month)]))
        .arg(int(f.date))
        .arg(twoDigits(f.hours), twoDigits(f.minutes), twoDigits(f.seconds))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(twoDigits(minutes / 60), twoDigits(minutes % 60))
        .arg(qint64(f.year));
}

// The order must match the tables in fieldValue and the setters, which are indexed by these
// values. Weekday comes last because it can't be set.
enum Field { Year, Month, Date, Hours, Minutes, Seconds, Milliseconds, Weekday };

double fieldValue(const Fields &f, Field field)
{
    const double values[] = {f.year,    f.month,   f.date, f.hours,
                             f.minutes, f.seconds, f.ms,   f.weekday};
    return values[field];
}

} // namespace

void installDate(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr proto = in.object();
    const ObjectPtr date = in.constructor(
        "Date", proto, [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            double time = now();
            if (args.size() == 1) {
                // A lone argument is a millisecond count, never a year; two or more are local
                // calendar fields.
                const double value = vm.toNumber(args[0]);
                time = std::isfinite(value) && std::fabs(value) <= maxTime ? std::trunc(value)
                                                                           : notANumber;
            } else if (args.size() > 1) {
                time = fromLocal(timeOf(fieldsFromArgs(vm, args)));
            }
            // Called without new: the current time as text.
            if (!self.isObject() || self.object()->internal || self.object() == vm.runtime().global)
                return ScriptValue(dateText(now()));
            auto value = std::make_shared<DateValue>();
            value->time = time;
            // The methods find the date again through this slot. Since it is now filled, running
            // the constructor on the same object again returns text and leaves the date alone.
            self.object()->internal = value;
            return ScriptValue();
        });
    // Reads the same fields as the constructor but as UTC, and returns a number rather than a
    // Date.
    in.method(date, "UTC", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(timeOf(fieldsFromArgs(vm, args)));
    });

    auto getter = [&](const char *name, Field field, bool utc) {
        in.method(proto, name,
                  [field, utc](ActionInterpreter &, const ScriptValue &self, const Args &) {
                      const auto value = dateOf(self);
                      if (!value || !std::isfinite(value->time))
                          return ScriptValue(notANumber);
                      return ScriptValue(
                          fieldValue(fieldsOf(utc ? value->time : toLocal(value->time)), field));
                  });
    };
    getter("getFullYear", Year, false);
    getter("getMonth", Month, false);
    getter("getDate", Date, false);
    getter("getDay", Weekday, false);
    getter("getHours", Hours, false);
    getter("getMinutes", Minutes, false);
    getter("getSeconds", Seconds, false);
    getter("getMilliseconds", Milliseconds, false);
    getter("getUTCFullYear", Year, true);
    getter("getUTCMonth", Month, true);
    getter("getUTCDate", Date, true);
    getter("getUTCDay", Weekday, true);
    getter("getUTCHours", Hours, true);
    getter("getUTCMinutes", Minutes, true);
    getter("getUTCSeconds", Seconds, true);
    getter("getUTCMilliseconds", Milliseconds, true);
    // Years since 1900, so 1995 gives 95 and 2024 gives 124.
    in.method(proto, "getYear", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto value = dateOf(self);
        if (!value || !std::isfinite(value->time))
            return ScriptValue(notANumber);
        return ScriptValue(fieldsOf(toLocal(value->time)).year - 1900);
    });
    auto timeGetter = [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto value = dateOf(self);
        return ScriptValue(value ? value->time : notANumber);
    };
    in.method(proto, "getTime", timeGetter);
    in.method(proto, "valueOf", timeGetter);
    in.method(proto, "getTimezoneOffset",
              [](ActionInterpreter &, const ScriptValue &self, const Args &) {
                  const auto value = dateOf(self);
                  // An invalid date reports the current offset. The result is positive west of
                  // UTC: a zone at +2 hours gives -120.
                  const double at = value && std::isfinite(value->time) ? value->time : now();
                  return ScriptValue(-localOffset(at) / 60000);
              });
    in.method(proto, "toString", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto value = dateOf(self);
        return ScriptValue(value ? dateText(value->time) : QStringLiteral("Invalid Date"));
    });
    in.method(proto, "setTime",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const auto value = dateOf(self);
                  if (!value)
                      return ScriptValue(notANumber);
                  const double time = vm.toNumber(arg(args, 0));
                  value->time = std::isfinite(time) && std::fabs(time) <= maxTime ? std::trunc(time)
                                                                                  : notANumber;
                  return ScriptValue(value->time);
              });

    // setX(a, b, ...) writes `count` fields from `first` on, as far as arguments are given.
    auto setter = [&](const char *name, Field first, int count, bool utc) {
        in.method(
            proto, name,
            [first, count, utc](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                const auto value = dateOf(self);
                if (!value)
                    return ScriptValue(notANumber);
                double base = value->time;
                // Only a setter that starts at the year can make an invalid date valid again; it
                // takes the fields it isn't given from time 0.
                if (!std::isfinite(base)) {
                    if (first != Year)
                        return ScriptValue(notANumber);
                    base = 0;
                }
                Fields f = fieldsOf(utc ? base : toLocal(base));
                double *fieldSlots[] = {&f.year,    &f.month,   &f.date, &f.hours,
                                        &f.minutes, &f.seconds, &f.ms};
                // Values out of range roll over: setMonth(1) on 31 January 2021 means 31 February
                // and ends up on 3 March.
                for (int i = 0; i < count && i < args.size(); ++i)
                    *fieldSlots[first + i] = vm.toNumber(args[i]);
                // Without arguments the date becomes invalid.
                if (args.isEmpty())
                    *fieldSlots[first] = notANumber;
                const double time = timeOf(f);
                value->time = utc ? time : fromLocal(time);
                return ScriptValue(value->time);
            });
    };
    // First field plus count must not pass the seven slots; setHours, for example, fills 3 to 6.
    setter("setFullYear", Year, 3, false);
    setter("setMonth", Month, 2, false);
    setter("setDate", Date, 1, false);
    setter("setHours", Hours, 4, false);
    setter("setMinutes", Minutes, 3, false);
    setter("setSeconds", Seconds, 2, false);
    setter("setMilliseconds", Milliseconds, 1, false);
    setter("setUTCFullYear", Year, 3, true);
    setter("setUTCMonth", Month, 2, true);
    setter("setUTCDate", Date, 1, true);
    setter("setUTCHours", Hours, 4, true);
    setter("setUTCMinutes", Minutes, 3, true);
    setter("setUTCSeconds", Seconds, 2, true);
    setter("setUTCMilliseconds", Milliseconds, 1, true);
    in.method(proto, "setYear",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const auto value = dateOf(self);
                  if (!value)
                      return ScriptValue(notANumber);
                  Fields f = fieldsOf(toLocal(std::isfinite(value->time) ? value->time : 0));
                  // Unlike setFullYear, a two-digit year is moved to the 1900s: setYear(95) means
                  // 1995, setFullYear(95) the year 95.
                  f.year = vm.toNumber(arg(args, 0));
                  if (std::isfinite(f.year) && std::trunc(f.year) >= 0 && std::trunc(f.year) <= 99)
                      f.year = 1900 + std::trunc(f.year);
                  value->time = fromLocal(timeOf(f));
                  return ScriptValue(value->time);
              });
}
