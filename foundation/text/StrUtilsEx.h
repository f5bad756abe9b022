#pragma once

#include <QFlags>
#include <QString>

#include <vector>

// The replace that fills every template and cleans every text: search first, then build the result in
// one allocation, because templates are long and a key can occur hundreds of times.

enum class ReplaceFlag {
    ReplaceAll = 0x1, // otherwise only the first occurrence
    IgnoreCase = 0x2, // by the windows-1251 case rules
};
Q_DECLARE_FLAGS(TReplaceFlags, ReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

// Replaces the pattern in the text. Matches never overlap: the search goes on right behind each match.
// An empty text gives an empty result; an empty pattern finds nothing. Outside the matches the text keeps
// its case, also when the case is ignored.
QString FastStringReplace(const QString& text, const QString& pattern, const QString& replacement, TReplaceFlags flags);

// The text with each match (ascending positions of runs `length` long that do not overlap) replaced by
// `replacement`, built in one allocation. For callers that find the matches their own way.
QString SpliceMatches(
    const QString& text, const std::vector<qsizetype>& matches, qsizetype length, const QString& replacement);
