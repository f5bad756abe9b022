/*
 * Checks the parsing of ISO texts, mask checks, date reordering, local/UTC conversion and relative
 * daylight rules, largely with tables of inputs and expected results. Fixed dates come from at(),
 * which labels them as UTC even when they stand for local time, and show() turns results into
 * text, so the date and time fields are compared and not the label. The conversion tests hold a
 * ZoneScope while they call the converters, because those follow the TZ of the process.
 */
#include "Unit_Dates.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The UTC label keeps the machine's own zone out of the value: 02:30 on a night when some zone
// skips that hour stays 02:30.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Sets TZ for the lifetime of the object.
class ZoneScope
{
public:
    // Whether TZ was set is saved apart from its value, since qgetenv gives an empty array both
    // for an unset variable and for an empty one.
    explicit ZoneScope(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its zone data between calls, so it has to be told to read TZ again
        // after the change.
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ has to be removed again, not set to an empty text: unset means the system's
        // zone, while glibc takes an empty value as UTC.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

std::string show(const QDateTime& dt)
{
    // An invalid value becomes a word, so two invalid values compare equal and a mismatch prints
    // readably. Milliseconds are included, so a lost fraction shows.
    return dt.isValid() ? dt.toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s).toStdString() : "invalid";
}

} // namespace

TEST(Dates, DateTimeTexts)
{
    struct Case
    {
        QString text;
        QDateTime expected; // invalid: refused
    };
    const Case cases[] = {
        {u"2021-03-04T10:11:12.345"_s, at(2021, 3, 4, 10, 11, 12, 345)},
        {u"20210304 101112,345"_s, at(2021, 3, 4, 10, 11, 12, 345)},
        {u"2021-03-04 10:11:12"_s, at(2021, 3, 4, 10, 11, 12)}, {u"20210304T1011"_s, at(2021, 3, 4, 10, 11)},
        {u"2021-03-04T10:11"_s, at(2021, 3, 4, 10, 11)}, {u"2020-02-29T00:00:00"_s, at(2020, 2, 29)},
        {u"20200229 235959"_s, at(2020, 2, 29, 23, 59, 59)}, {u"2019-02-29T00:00:00"_s, {}}, {u"20190229 000000"_s, {}},
        {u"2021-13-01T00:00:00"_s, {}}, {u"0000-01-01T00:00:00"_s, {}}, {u"00000000 00:00:00"_s, {}},
        {u"2021-03-04T24:00:00"_s, {}}, {u"2021-03-04T10:60:00"_s, {}},
        {u"2021-03-04T10:11.123"_s, {}}, // a fraction needs seconds
        {u"2021-03-04T10:11:12.34"_s, {}}, {u"2021-03-04T10:11:12,3"_s, {}}, {u"2021-03-04T10:11:12."_s, {}},
        {u"2021-03-04T10:11:12Z"_s, {}}, {u"2021-03-04T10:11:12+03:00"_s, {}}, {u"2021-03-04T10:11:12.345Z"_s, {}},
        {u"2021-03-04"_s, {}}, {u"2021/03/04 10:11:12"_s, {}}, {u"2021-03-04T1O:11:12"_s, {}},
        {u"２０２１-03-04T10:11:12"_s, {}}, // full-width digits are not digits here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The value starts valid and unlike the expected ones. A refusal that merely left it alone
        // would show 2000-01-01 01:01:01.000 instead of "invalid".
        QDateTime dt = at(2000, 1, 1, 1, 1, 1);
        const bool ok = TryISOStrToDateTime(c.text, dt);
        EXPECT_EQ(ok, c.expected.isValid());
        EXPECT_EQ(show(dt), show(c.expected)) << "a refused text leaves the zero date-time";
    }
}

TEST(Dates, DateKeepsTheTimeAndTimeKeepsTheDate)
{
    QDateTime dt = at(2000, 1, 1, 13, 14, 15, 16);
    ASSERT_TRUE(TryISOStrToDate(u"2022-05-06"_s, dt));
    EXPECT_EQ(show(dt), show(at(2022, 5, 6, 13, 14, 15, 16)));
    // The whole time is replaced, not just the parts given: "0708" turns 13:14:15.016 into
    // 07:08:00.000.
    ASSERT_TRUE(TryISOStrToTime(u"0708"_s, dt));
    EXPECT_EQ(show(dt), show(at(2022, 5, 6, 7, 8)));

    // Refusals leave the value alone.
    EXPECT_FALSE(TryISOStrToDate(u"2022-02-30"_s, dt));
    EXPECT_FALSE(TryISOStrToTime(u"07:08.123"_s, dt));
    EXPECT_EQ(show(dt), show(at(2022, 5, 6, 7, 8)));

    // From the zero date-time: midnight of the date, or the time on the old zero date.
    QDateTime zero;
    ASSERT_TRUE(TryISOStrToDate(u"20220506"_s, zero));
    EXPECT_EQ(show(zero), show(at(2022, 5, 6)));
    // An invalid date-time has no date to keep, so the time lands on 1899-12-30.
    QDateTime onlyTime;
    ASSERT_TRUE(TryISOStrToTime(u"23:59:58,999"_s, onlyTime));
    EXPECT_EQ(show(onlyTime), show(at(1899, 12, 30, 23, 59, 58, 999)));
}

TEST(Dates, FormatMask)
{
    // A 9 in the mask takes one digit and the colon only itself, and the lengths must agree:
    // "12:345" has six characters against five.
    EXPECT_TRUE(CheckDateTimeFormat(u"12:34"_s, u"99:99"_s));
    EXPECT_FALSE(CheckDateTimeFormat(u"12:345"_s, u"99:99"_s));
    EXPECT_FALSE(CheckDateTimeFormat(u"12-34"_s, u"99:99"_s));
    EXPECT_FALSE(CheckDateTimeFormat(u"1a:34"_s, u"99:99"_s));
    EXPECT_TRUE(CheckDateTimeFormat({}, {}));
}

TEST(Dates, RussianDateToSortableForm)
{
    EXPECT_EQ(ddMMyyyyToyyyyMMdd(u"04.03.2021"_s, u"-"_s), u"2021-03-04"_s);
    EXPECT_EQ(ddMMyyyyToyyyyMMdd(u"04032021"_s, {}), u"20210304"_s);
    // A day of one digit does not fit the expected width, and the text comes back unchanged
    // instead of being padded.
    EXPECT_EQ(ddMMyyyyToyyyyMMdd(u"4.03.2021"_s, u"-"_s), u"4.03.2021"_s);
    EXPECT_EQ(ddMMyyyyToyyyyMMdd({}, u"-"_s), QString());
}

// Each date converts by the rules of its own year: Moscow kept daylight time until 2011, then stayed at +4
// until the end of October 2014, and has been at +3 since.
TEST(Dates, LocalToUTCUsesTheRulesOfThatDate)
{
    struct Case
    {
        const char* zone;
        QDateTime local;
        QDateTime utc;
    };
    // July 2010 in Moscow is +4 and January 2010 is +3, so noon gives 08:00 and 09:00. Vladivostok
    // at +10 takes 05:00 on 1 January back to 19:00 of the previous year.
    const Case cases[] = {
        {"Europe/Moscow", at(2010, 7, 15, 12, 0, 0, 250), at(2010, 7, 15, 8, 0, 0, 250)},
        {"Europe/Moscow", at(2010, 1, 15, 12), at(2010, 1, 15, 9)},
        {"Europe/Moscow", at(2013, 1, 15, 12), at(2013, 1, 15, 8)},
        {"Europe/Moscow", at(2021, 7, 15, 12), at(2021, 7, 15, 9)},
        {"Asia/Vladivostok", at(2024, 1, 1, 5), at(2023, 12, 31, 19)},
        {"America/New_York", at(2021, 7, 1, 12), at(2021, 7, 1, 16)},
        {"America/New_York", at(2021, 1, 1, 12), at(2021, 1, 1, 17)},
        {"UTC", at(2021, 7, 1, 12), at(2021, 7, 1, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + show(c.local));
        // Lives for one turn of the loop, so the old TZ is back before the next case sets its own.
        ZoneScope zone(c.zone);
        EXPECT_EQ(show(LocalToUTC(c.local)), show(c.utc));
        EXPECT_EQ(show(UTCtoLocal(c.utc)), show(c.local));
    }
}

TEST(Dates, ZeroMeansNowAndAZoneWithoutDaylightRulesRoundTrips)
{
    ZoneScope zone("Asia/Yekaterinburg");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Called without an argument it gives the current UTC time, which must fall between the two
    // readings around it.
    const QDateTime now = LocalToUTC();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);

    // Yekaterinburg was at +5 on all three dates. 02:30 on 27 March 2016 was skipped in Central
    // European time but is an ordinary time here.
    for (const QDateTime& local : {at(2022, 1, 10, 0, 30), at(2022, 7, 10, 23, 59, 59, 999), at(2016, 3, 27, 2, 30)}) {
        SCOPED_TRACE(show(local));
        EXPECT_EQ(show(UTCtoLocal(LocalToUTC(local))), show(local));
        EXPECT_EQ(LocalToUTC(local).secsTo(local), 5 * 3600);
    }
}

TEST(Dates, RelativeZoneRules)
{
    struct Case
    {
        TSystemTime rule;
        int year;
        QDateTime expected;
    };
    // A zero year marks a relative rule: month, weekday counted from Sunday as 0, occurrence, then
    // the time. March 2024 starts on a Friday, so its Tuesdays are the 5th and the 12th, and
    // occurrence 2 gives the 12th.
    const Case cases[] = {
        // Last Sunday of May 2021: the 30th (May has five Sundays).
        {{0, 5, 0, 5, 2, 0, 0, 0}, 2021, at(2021, 5, 30, 2)},
        // February 2021 has four Sundays: the "fifth" is the fourth, the 28th.
        {{0, 2, 0, 5, 3, 0, 0, 0}, 2021, at(2021, 2, 28, 3)},
        // Second Tuesday of March 2024.
        {{0, 3, 2, 2, 1, 30, 0, 0}, 2024, at(2024, 3, 12, 1, 30)},
        // Fifth Thursday of February in a leap year that has one.
        {{0, 2, 4, 5, 0, 0, 0, 0}, 2024, at(2024, 2, 29)},
        // An absolute rule stands as it is.
        {{2019, 10, 0, 27, 3, 0, 0, 0}, 2024, at(2019, 10, 27, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.expected));
        // The second argument supplies the year for a relative rule; its June date plays no part
        // in the expected results.
        EXPECT_EQ(show(ComputeTzDate(c.rule, at(c.year, 6, 1))), show(c.expected));
    }

    TTimeZoneInformation zone;
    zone.Bias = -60;
    // In 2021 these rules run from 28 March 02:00 to 31 October 03:00. The end itself still counts
    // as daylight time, and one second later does not.
    zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
    zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
    EXPECT_TRUE(IsDaylightSavingsTime(zone, at(2021, 7, 1)));
    EXPECT_TRUE(IsDaylightSavingsTime(zone, at(2021, 10, 31, 3)));
    EXPECT_FALSE(IsDaylightSavingsTime(zone, at(2021, 10, 31, 3, 0, 1)));
    EXPECT_FALSE(IsDaylightSavingsTime(zone, at(2021, 1, 1)));
    // A zero month means the zone has no changeover, so even a July date is not daylight time.
    zone.StandardDate.wMonth = 0;
    EXPECT_FALSE(IsDaylightSavingsTime(zone, at(2021, 7, 1)));
}
