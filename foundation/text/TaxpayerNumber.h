#pragma once

#include <QString>

// Whether an INN's control digits agree with the digits before them, by the tax service's weights: the last
// digit of a 10-digit INN, the last two of a 12-digit one. False for any other text, so a caller checks the
// form of the code first and tells the two faults apart.
bool InnControlDigitsMatch(const QString& inn);
