/*
 * Parses fixed-width date and clock texts and moves wall-clock values between local time and UTC.
 * A text is matched against masks first, its digits are read at the offsets of the matching
 * layout, the numbers are range-checked, and only then is the caller's value written. The combined
 * parser runs the date step and the time step over one local value, each keeping the half the
 * other has set. The local/UTC conversions use the C library and the process's TZ setting, while
 * the rule functions at the end compute from the zone table they are given.
 */
#include "Unit_Dates.h"

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The number in text[from, from + length), or `fallback` when any character is not a digit.
int number(const QString& text, int from, int length, int fallback)
{
    // Checked before the loop because at() must not be called past the end of the text.
    if (from + length > text.size())
        return fallback;
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        if (!isAsciiDigit(text.at(i)))
            return fallback;
        value = value * 10 + (text.at(i).unicode() - u'0');
    }
    return value;
}

QDateTime naive(const QDate& date, const QTime& time)
{
    // Qt::UTC has no clock changes, so no wall-clock time falls into a gap and gets shifted.
    return QDateTime(date, time, Qt::UTC);
}

const QDate kZeroDate(1899, 12, 30);

// A layout of a date or a clock: its mask and where each of its three parts starts (-1: it has no such part).
struct Layout
{
    const char16_t* mask;
    int at[3];
};

// The first of `layouts` the text has, with its parts read into `parts` (`lengths` digits each, digits the
// mask made sure of); a part the layout lacks keeps the value it had. nullptr when the text has none of them.
template <std::size_t N>
const Layout* readLayout(const QString& text, const Layout (&layouts)[N], const int (&lengths)[3], int (&parts)[3])
{
    // The masks within each table used here differ in length, so at most one can match and their
    // order doesn't matter.
    for (const Layout& layout : layouts) {
        if (!CheckDateTimeFormat(text, QString::fromUtf16(layout.mask)))
            continue;
        for (int i = 0; i < 3; ++i) {
            if (layout.at[i] >= 0)
                parts[i] = number(text, layout.at[i], lengths[i], parts[i]);
        }
        // Points into the caller's array, which must outlive the use of the result; the tables
        // here are static.
        return &layout;
    }
    return nullptr;
}

} // namespace

bool CheckDateTimeFormat(const QString& text, const QString& mask)
{
    if (text.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == u'9' ? !isAsciiDigit(text.at(i)) : text.at(i) != mask.at(i))
            return false;
    }
    return true;
}

bool TryISOStrToDate(const QString& text, QDateTime& dt)
{
    static constexpr Layout kDates[] = {{u"9999-99-99", {0, 5, 8}}, {u"99999999", {0, 4, 6}}};
    int parts[3] = {0, 0, 0};
    if (!readLayout(text, kDates, {4, 2, 2}, parts))
        return false;
    const int year = parts[0];
    const int month = parts[1];
    const int day = parts[2];
    if (year == 0 || !QDate::isValid(year, month, day))
        return false;
    // Reached only after all checks, which is what leaves dt untouched on failure.
    dt = naive(QDate(year, month, day), dt.isValid() ? dt.time() : QTime(0, 0));
    return true;
}

bool TryISOStrToTime(const QString& text, QDateTime& dt)
{
    // A comma wins over a point: the text is cut at the first comma, and at the first point only
    // when it has no comma.
    qsizetype split = text.indexOf(u',');
    if (split < 0)
        split = text.indexOf(u'.');
    const QString clock = split < 0 ? text : text.left(split);
    const QString fraction = split < 0 ? QString() : text.mid(split + 1);

    static constexpr Layout kClocks[]
        = {{u"99:99:99", {0, 3, 6}}, {u"999999", {0, 2, 4}}, {u"99:99", {0, 3, -1}}, {u"9999", {0, 2, -1}}};
    int parts[3] = {0, 0, 0};
    const Layout* layout = readLayout(clock, kClocks, {2, 2, 2}, parts);
    if (!layout)
        return false;
    const int hours = parts[0];
    const int minutes = parts[1];
    const int seconds = parts[2];
    const bool withSeconds = layout->at[2] >= 0;
    // A separator with nothing after it is as wrong as a fraction of the wrong length.
    if (split >= 0 && (!withSeconds || fraction.size() != 3))
        return false;
    // The fallback 10000 lies above the 999 that QTime accepts, so a fraction with a non-digit is
    // refused by the validity check below: ".123" gives 123, ".1a3" gives 10000 and fails.
    const int ms = split >= 0 ? number(fraction, 0, 3, 10000) : 0;
    if (!QTime::isValid(hours, minutes, seconds, ms))
        return false;
    dt = naive(dt.isValid() ? dt.date() : kZeroDate, QTime(hours, minutes, seconds, ms));
    return true;
}

bool TryISOStrToDateTime(const QString& text, QDateTime& dt)
{
    dt = QDateTime();
    if (text == u"00000000 00:00:00"_s)
        return false;
    qsizetype split = text.indexOf(u'T');
    if (split < 0)
        split = text.indexOf(u' ');
    if (split < 0)
        return false;
    // Both halves go into a local value, so a good date followed by a bad time leaves dt invalid.
    // "20240501T1230" first becomes 1 May 2024 at midnight, then 12:30 of that day.
    QDateTime result;
    if (!TryISOStrToDate(text.left(split), result) || !TryISOStrToTime(text.mid(split + 1), result))
        return false;
    dt = result;
    return true;
}

QString ddMMyyyyToyyyyMMdd(const QString& text, const QString& separator)
{
    // The length alone picks the layout: "01.02.2024" with "-" gives "2024-02-01".
    if (text.size() == 10)
        return text.mid(6, 4) + separator + text.mid(3, 2) + separator + text.left(2);
    if (text.size() == 8)
        return text.mid(4, 4) + separator + text.mid(2, 2) + separator + text.left(2);
    return text;
}

QDateTime LocalToUTC(const QDateTime& dt)
{
    if (!dt.isValid())
        return QDateTime::currentDateTimeUtc();
    // The C library applies the zone's rules of that very date (tzdata), not this year's rules.
    tzset();
    std::tm local {};
    // std::tm counts years from 1900 and months from 0.
    local.tm_year = dt.date().year() - 1900;
    local.tm_mon = dt.date().month() - 1;
    local.tm_mday = dt.date().day();
    local.tm_hour = dt.time().hour();
    local.tm_min = dt.time().minute();
    local.tm_sec = dt.time().second();
    // A negative value makes mktime work out whether summer time holds at that date; 0 or 1 would
    // assert it.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // std::tm has no milliseconds, so they are added back afterwards.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).addMSecs(dt.time().msec());
}

QDateTime UTCtoLocal(const QDateTime& dt)
{
    if (!dt.isValid())
        return dt;
    // localtime_r, unlike localtime, isn't required to look at TZ itself.
    tzset();
    // The clock reading is relabelled as UTC before seconds are counted, so a zone carried by dt
    // cannot shift it.
    const QDateTime utc = naive(dt.date(), dt.time());
    const std::time_t seconds = utc.toSecsSinceEpoch();
    std::tm local {};
    if (!localtime_r(&seconds, &local))
        return utc;
    return naive(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, local.tm_sec, dt.time().msec()));
}

QDateTime ComputeTzDate(const TSystemTime& rule, const QDateTime& dt)
{
    const QTime clock(rule.wHour, rule.wMinute, rule.wSecond, rule.wMilliseconds);
    if (rule.wYear != 0)
        return naive(QDate(rule.wYear, rule.wMonth, rule.wDay), clock);
    const int year = dt.date().year();
    const QDate first(year, rule.wMonth, 1);
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 as the rule counts it.
    const int firstWeekday = first.dayOfWeek() % 7; // 0 Sunday .. 6 Saturday
    // First matching weekday of the month, then whole weeks on. For the last Sunday of October
    // 2024 the 1st is a Tuesday (2), so 1 + 5 + 28 = 34, past 31, and the step back gives 27. The
    // largest result, 35, becomes 28, so one step back is enough for any month.
    int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7 + 7 * (rule.wDay - 1);
    if (day > first.daysInMonth())
        day -= 7;
    return naive(QDate(year, rule.wMonth, day), clock);
}

bool IsDaylightSavingsTime(const TTimeZoneInformation& zone, const QDateTime& dt)
{
    // Month 0 means the zone has no such rule; it must be caught before ComputeTzDate builds a
    // date from it.
    if (zone.StandardDate.wMonth == 0 || zone.DaylightDate.wMonth == 0)
        return false;
    const QDateTime value = naive(dt.date(), dt.time());
    const QDateTime daylightStart = ComputeTzDate(zone.DaylightDate, value);
    const QDateTime standardStart = ComputeTzDate(zone.StandardDate, value);
    return value >= daylightStart && value <= standardStart;
}
