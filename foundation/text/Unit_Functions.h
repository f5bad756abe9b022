#pragma once

#include <QString>

// Number helpers of the format readers and renderers: VAT rates, tolerant decimals, values between
// markers, money rounded to kopecks, and the information fields of FNS documents turned into HTML lines.

// A VAT rate text as a factor: "18%" and "18" give 0.18, "10/110" and "18/118" the calculated rates;
// any other text gives the integer it reads as (0 when it reads as none).
double Get_NDS(const QString& rate);

// A decimal written with "," or "." (no thousands separator); 0 when it cannot be read.
double ConvertStrToFloat(const QString& text);

// The trimmed text between the markers read as an integer: the default when that text is empty,
// 0 when it is not a number; leading zeros are dropped first, so "000" gives 0.
int Get_Integer(const QString& text, const QString& startMarker, const QString& endMarker, int defaultValue);

// As Get_Integer, read as a decimal with "." as separator.
double Get_Float(const QString& text, const QString& startMarker, const QString& endMarker, double defaultValue);

// The decimal text (sign, digits, "." or ",", an optional exponent) rounded to `places` decimals, halves
// upward (2.345 gives "2.35", -2.345 gives "-2.34"), written with exactly `places` decimals and "."; empty
// when the text is not a decimal. Works on the digits themselves, so no binary fraction can tip a half.
QString RoundHalfUp(const QString& decimal, int places = 2);

namespace Unit_Functions {
// Two decimals, halves upward, decided on the decimal value as it is written (the shortest text that reads
// back as x), not on its binary approximation: 2.345 gives 2.35.
double MyRound(double x);
} // namespace Unit_Functions

// MyRound's value written with two decimals and "." ("2.35", "-0.50", "0.00").
QString Get_R(double x);

// The escaped content of an FNS information field as HTML lines: the element and attribute markup is
// blanked and every "/>" ends a line with "<br>".
QString Get_Text_Info(const QString& fragment);
