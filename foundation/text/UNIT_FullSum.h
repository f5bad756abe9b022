#pragma once

#include <QString>

class ExactDecimal;

// Totals in words for the print forms: money, counts and masses, group by group (millions, thousands,
// units). Numbers from 0 up to 999 999 999 are named in words; an integer part of zero gets no words at all,
// only what follows it. A value the tables cannot name (a billion or more, a negative value) keeps its
// integer part in digits, followed by the same unit words, so a print form never shows a wrong amount;
// NaN and infinities give an empty text.

// Money: "одна тысяча двести тридцать четыре рубля 56 копеек".
QString SumNumToFull(double x);
// The same for amounts of more digits than a double keeps (a waybill's 17-digit totals), to the kopeck.
QString SumNumToFull(const ExactDecimal& x);

// A number followed by the caller's unit words: "двенадцать руб. 50 коп.", "семь  шт. ". With
// `wordsOnly` the fraction is dropped and nothing follows the integer unit word.
QString NumToFull(const QString& intUnit, const QString& fracUnit, bool wordsOnly, double x);
QString NumToFull(const QString& intUnit, const QString& fracUnit, bool wordsOnly, const ExactDecimal& x);

// A mass with its thousandths in digits: "двенадцать   345 "; the caller adds the unit.
QString MassaToStr(double x);
QString MassaToStr(const ExactDecimal& x);

namespace UNIT_FullSum {

// The same rounding as Unit_Functions::MyRound: two decimals, halves upward, decided on the decimal digits
// the value was written with.
double MyRound(double x);

} // namespace UNIT_FullSum
