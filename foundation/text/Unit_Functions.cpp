/*
 * Reads loosely written numbers, rounds decimals and blanks the markup of information fields.
 * Number texts are checked against a strict pattern before Qt converts them, and a text that fails
 * yields 0 rather than an error. Rounding works on decimal digits: a double is first written as
 * its shortest exact text, RoundHalfUp rounds that text, and the result is either parsed back or
 * returned as it is.
 */
#include "Unit_Functions.h"

#include "eso.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An integer as the platform's integer conversion reads it: optional sign and digits, nothing else.
bool readInt(const QString& text, int& value)
{
    static const QRegularExpression form(u"^[+-]?[0-9]+$"_s);
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.toInt(&ok, 10);
    // False also for digits that don't fit an int, such as "3000000000".
    return ok;
}

bool readDecimal(const QString& text, double& value)
{
    // Allows "5.", ".5" and "1e3", but keeps out words like "inf" and "nan", which the conversion
    // itself would accept.
    static const QRegularExpression form(u"^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    value = QLocale::c().toDouble(trimmed, &ok);
    // A well-formed number can still be too large for a double, as "1e999" is. The value may have
    // been overwritten by then, so callers must go by the result.
    return ok && std::isfinite(value);
}

// Adds one to a string of decimal digits.
void incrementDigits(QString& digits)
{
    // Carries from the right: "199" becomes "200". When every digit was 9, or there was none, the
    // leading 1 is added after the loop, so "99" becomes "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

} // namespace

double Get_NDS(const QString& rate)
{
    QString rest = rate;
    rest.remove(u'%');
    int whole = 0;
    const bool isInt = readInt(rest, whole);
    if (isInt && whole > 0)
        return whole / 100.0;
    if (rest == u"10/110"_s)
        return 10.0 / 110.0;
    if (rest == u"18/118"_s)
        return 18.0 / 118.0;
    // Of the integers only zero and negative ones get here, and they are returned undivided.
    return isInt ? whole : 0;
}

double ConvertStrToFloat(const QString& text)
{
    QString dotted = text;
    // Every comma is turned into a point, so "1,5" reads as 1.5, while "1,234.5" ends up with two
    // points and gives 0.
    dotted.replace(u',', u'.');
    double value = 0;
    return readDecimal(dotted, value) ? value : 0;
}

namespace {
// The trimmed text between the markers with its leading zeros dropped; nullopt-like flag when empty.
bool betweenMarkers(const QString& text, const QString& startMarker, const QString& endMarker, QString& value)
{
    value = CopyStrBetween(text, startMarker, endMarker).trimmed();
    // Tested before the zeros are dropped: "000" returns true with an empty value, which lets
    // callers tell a zero from a missing value.
    if (value.isEmpty())
        return false;
    qsizetype zeros = 0;
    while (zeros < value.size() && value[zeros] == u'0')
        ++zeros;
    value.remove(0, zeros);
    return true;
}
} // namespace

int Get_Integer(const QString& text, const QString& startMarker, const QString& endMarker, int defaultValue)
{
    QString value;
    if (!betweenMarkers(text, startMarker, endMarker, value))
        return defaultValue;
    int result = 0;
    return readInt(value, result) ? result : 0;
}

double Get_Float(const QString& text, const QString& startMarker, const QString& endMarker, double defaultValue)
{
    QString value;
    if (!betweenMarkers(text, startMarker, endMarker, value))
        return defaultValue;
    // Only zeros stood between the markers. A value such as "0.50" arrives as ".50", which
    // readDecimal accepts.
    if (value.isEmpty())
        return 0;
    double result = 0;
    return readDecimal(value, result) ? result : 0;
}

QString RoundHalfUp(const QString& decimal, int places)
{
    // The exponent is limited to six digits, so it fits an int and bounds the zeros added below.
    // Both digit groups may be empty, hence the check that at least one is not.
    static const QRegularExpression form(u"^([+-]?)([0-9]*)(?:[.,]([0-9]*))?(?:[eE]([+-]?[0-9]{1,6}))?$"_s);
    const QRegularExpressionMatch m = form.match(decimal.trimmed());
    if (!m.hasMatch() || places < 0 || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return {};
    const bool negative = m.captured(1) == u"-"_s;
    // value = digits × 10^exponent
    QString digits = m.captured(2) + m.captured(3);
    // For "2.345" and two places: digits "2345", exponent -3, shift -1. One digit is cut, leaving
    // "234" and exactly a half, so the result is "2.35", or "-2.34" for the negative value.
    qsizetype exponent = m.captured(4).toInt() - m.captured(3).size();
    qsizetype shift = exponent + places; // the value in units of 10^-places is digits × 10^shift
    QString kept;
    int dropped = 0; // -1 below a half, 0 exactly a half, 1 above, -2 nothing dropped
    if (shift >= 0) {
        kept = digits + QString(shift, u'0');
        dropped = -2;
    } else {
        const qsizetype cut = -shift;
        // Zeros in front make the digits at least as long as the cut: "1e-5" to two places cuts
        // three digits, so "1" becomes "001". The cut is at least 1, so rest[0] exists.
        if (cut > digits.size())
            digits = QString(cut - digits.size(), u'0') + digits;
        kept = digits.left(digits.size() - cut);
        const QString rest = digits.right(cut);
        if (rest[0] > u'5')
            dropped = 1;
        else if (rest[0] < u'5')
            dropped = -1;
        else
            dropped = rest.mid(1).contains(QRegularExpression(u"[1-9]"_s)) ? 1 : 0;
    }
    // Halves go upward: away from zero for positive values, toward zero for negative ones.
    if (dropped == 1 || (dropped == 0 && !negative))
        incrementDigits(kept);
    // Guarantees a digit before the point: "5" in hundredths becomes "005" and is written "0.05".
    if (kept.size() < places + 1)
        kept = QString(places + 1 - kept.size(), u'0') + kept;
    qsizetype lead = 0;
    while (lead < kept.size() - places - 1 && kept[lead] == u'0')
        ++lead;
    kept.remove(0, lead);
    // A negative value rounded to zero loses its sign: "-0.004" gives "0.00".
    const bool zero = !kept.contains(QRegularExpression(u"[1-9]"_s));
    QString result = (negative && !zero) ? u"-"_s : QString();
    result += kept.left(kept.size() - places);
    if (places > 0)
        result += u'.' + kept.right(places);
    return result;
}

namespace {
// The shortest decimal text that reads back as exactly x.
QString shortestText(double x)
{
    char buffer[64];
    // May choose the exponent form when that is shorter, which RoundHalfUp reads too.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    if (ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, end - buffer);
}
} // namespace

double Unit_Functions::MyRound(double x)
{
    // The text of an infinity or NaN doesn't match RoundHalfUp's pattern and would come back as 0.
    if (!std::isfinite(x))
        return x;
    return QLocale::c().toDouble(RoundHalfUp(shortestText(x), 2));
}

QString Get_R(double x)
{
    if (!std::isfinite(x))
        return u"0.00"_s;
    return RoundHalfUp(shortestText(x), 2);
}

QString Get_Text_Info(const QString& fragment)
{
    QString text = fragment + u' ';
    // The pairs run in turn over the text left by the previous one, ignoring case, so the names
    // and values remain, parted by blanks.
    ReplaceStrEach(text,
        {{u"&#60;Данные>"_s, u" "_s}, {u"&#60;/Данные>"_s, u" "_s}, {u"&#60;Реквизит"_s, u" "_s}, {u" Имя="_s, u" "_s},
            {u" Значение="_s, u" "_s}, {u"&#34;"_s, u" "_s}, {u"/>"_s, u" <br>"_s}});
    return text;
}
