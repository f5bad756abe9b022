#pragma once

#include <QString>

// Goods-row arithmetic of the created УПД on decimal values: a price times a quantity, times a tax
// factor, and sums, computed on the digits as written, so no binary fraction tips a half kopeck.
// Results round to two places, halves upward, and print locale-free in their shortest form ("360",
// "0.5", "12.35").
namespace UtdAmounts {

// The product of two decimal texts ("," read as "."), as a decimal text; "0" for a text that is no number.
QString Multiply(const QString& a, const QString& b);
QString Add(const QString& a, const QString& b);
// Two places, halves upward, shortest text.
QString Round2(const QString& decimal);
// A decimal text in its shortest form ("1.50" gives "1.5", "3.00" gives "3"); "0" for no number.
QString Shortest(const QString& decimal);

} // namespace UtdAmounts
