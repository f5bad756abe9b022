/*
 * Replaces text in two passes: FastStringReplace collects match positions, searching upper-cased
 * copies when case is ignored, and SpliceMatches then builds the result from the original text and
 * those positions.
 */
#include "StrUtilsEx.h"

#include "Cp1251.h"

#include <algorithm>

QString FastStringReplace(const QString& text, const QString& pattern, const QString& replacement, TReplaceFlags flags)
{
    if (text.isEmpty())
        return {};
    if (pattern.isEmpty())
        return text;

    // Upper-casing maps one character to one character, so positions found in the upper-cased copy are
    // positions in the text as given.
    QString upperText;
    QString upperPattern;
    const QString* haystack = &text;
    const QString* needle = &pattern;
    if (flags.testFlag(ReplaceFlag::IgnoreCase)) {
        upperPattern = Cp1251::upper(pattern);
        needle = &upperPattern;
        // Equal upper and lower forms mean the pattern has no letter to fold, so the text is
        // searched as it stands and the upper-cased copy is saved.
        if (upperPattern != Cp1251::lower(pattern)) {
            upperText = Cp1251::upper(text);
            haystack = &upperText;
        }
    }

    std::vector<qsizetype> matches;
    matches.reserve(32);
    const qsizetype patternLength = pattern.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack->indexOf(*needle, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        matches.push_back(at);
        if (!flags.testFlag(ReplaceFlag::ReplaceAll))
            break;
        // Finding "aa" in "aaa" therefore gives position 0 only.
        from = at + patternLength;
    }
    return SpliceMatches(text, matches, patternLength, replacement);
}

QString SpliceMatches(
    const QString& text, const std::vector<qsizetype>& matches, qsizetype length, const QString& replacement)
{
    if (matches.empty())
        return text;
    // Equal lengths shift nothing, so the matches are overwritten in a copy; data() detaches it
    // from the caller's text.
    if (replacement.size() == length) {
        QString result = text;
        QChar* out = result.data();
        for (const qsizetype at : matches)
            std::copy(replacement.cbegin(), replacement.cend(), out + at);
        return result;
    }

    QString result;
    // The cast keeps the arithmetic signed for a shorter replacement: 10 characters with two
    // matches of 3 replaced by 1 give 10 + 2 × (1 - 3) = 6.
    result.reserve(text.size() + qsizetype(matches.size()) * (replacement.size() - length));
    qsizetype copied = 0;
    for (const qsizetype at : matches) {
        result.append(QStringView(text).mid(copied, at - copied));
        result.append(replacement);
        copied = at + length;
    }
    result.append(QStringView(text).mid(copied));
    return result;
}
