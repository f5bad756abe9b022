#pragma once

#include <QDateTime>
#include <QString>

// Dates and times as they arrive in exchange packets and FNS files, and the conversion between local time and
// UTC. Every date-time here is a wall-clock value without a zone: a QDateTime whose timeSpec() is Qt::UTC,
// whether it shows local time or UTC (the routine's name says which), so that no zone rule can move a value
// behind the caller's back. An invalid QDateTime stands for the old zero date-time.

// True when `text` has the mask's length and each character matches: '9' stands for any digit 0-9, every other
// mask character must appear as it is.
bool CheckDateTimeFormat(const QString& text, const QString& mask);

// "yyyy-MM-dd" or "yyyyMMdd". On success the date part of `dt` is replaced and its time kept (midnight for an
// invalid `dt`); an impossible date (30 February, month 13, year 0) is refused and leaves `dt` untouched.
[[nodiscard]] bool TryISOStrToDate(const QString& text, QDateTime& dt);

// "hh:mm:ss", "hhmmss", "hh:mm" or "hhmm", optionally followed by "," or "." and exactly three digits of
// milliseconds (only after seconds). On success the time part is replaced and the date kept (30.12.1899 for an
// invalid `dt`); otherwise `dt` is untouched.
[[nodiscard]] bool TryISOStrToTime(const QString& text, QDateTime& dt);

// A date, "T" or a blank, and a time as above; no zone suffix. `dt` is invalid when the result is false.
// "00000000 00:00:00" is refused.
[[nodiscard]] bool TryISOStrToDateTime(const QString& text, QDateTime& dt);

// "dd.MM.yyyy" -> yyyy + separator + MM + separator + dd; "ddMMyyyy" likewise; any other length is returned
// unchanged. Neither digits nor the separators of the input are checked.
QString ddMMyyyyToyyyyMMdd(const QString& text, const QString& separator);

// Local wall-clock time to UTC by the zone rules in force at that date (the zone is read anew at every call, so
// a changed TZ takes effect). An invalid `dt` means now.
QDateTime LocalToUTC(const QDateTime& dt = {});
// UTC to local wall-clock time by the zone rules in force at that moment.
QDateTime UTCtoLocal(const QDateTime& dt);

// A zone change rule in the form of the zone tables it comes from: an absolute moment when wYear is set, else the
// wDay-th (1-5, 5 = last) weekday wDayOfWeek (0 Sunday - 6 Saturday) of month wMonth at the given clock time.
struct TSystemTime
{
    int wYear = 0;
    int wMonth = 0;
    int wDayOfWeek = 0;
    int wDay = 0;
    int wHour = 0;
    int wMinute = 0;
    int wSecond = 0;
    int wMilliseconds = 0;
};

struct TTimeZoneInformation
{
    int Bias = 0; // minutes, UTC = local + bias
    TSystemTime StandardDate;
    int StandardBias = 0;
    TSystemTime DaylightDate;
    int DaylightBias = 0;
};

// The moment `rule` takes effect in the year of `dt`. A fifth weekday that the month lacks becomes the fourth.
QDateTime ComputeTzDate(const TSystemTime& rule, const QDateTime& dt);
// True only when both rules name a month and `dt` lies from the daylight start up to and including the
// standard start of its year.
bool IsDaylightSavingsTime(const TTimeZoneInformation& zone, const QDateTime& dt);
