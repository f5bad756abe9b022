/*
 * Replaces text ignoring case and searches it case-sensitively; the searches run on Qt's 0-based
 * indexes and report a miss as an empty text or 0.
 */
#include "eso.h"

#include "StrUtilsEx.h"

void ReplaceStrAll(QString& text, const QString& pattern, const QString& replacement)
{
    text = FastStringReplace(text, pattern, replacement, ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase);
}

void ReplaceStrEach(QString& text, std::initializer_list<std::pair<QString, QString>> replacements)
{
    // A later pattern also matches text that an earlier replacement put in.
    for (const auto& [pattern, replacement] : replacements)
        ReplaceStrAll(text, pattern, replacement);
}

QString CopyStrBetween(const QString& text, const QString& startMarker, const QString& endMarker)
{
    if (text.isEmpty() || startMarker.isEmpty() || endMarker.isEmpty())
        return {};
    const qsizetype start = text.indexOf(startMarker);
    if (start < 0)
        return {};
    // Searching behind the start marker lets both markers be equal: "|a|" gives "a".
    const qsizetype restFrom = start + startMarker.size();
    const qsizetype end = text.indexOf(endMarker, restFrom);
    if (end < 0)
        return {};
    return text.mid(restFrom, end - restFrom);
}

int PosStrMore(const QString& text, const QString& pattern, int from)
{
    if (pattern.isEmpty() || from < 1 || from > text.size() + 1)
        return 0;
    // In "abcabc", "b" from 3 is found at index 4, returned as 5.
    const qsizetype at = text.indexOf(pattern, from - 1);
    return at < 0 ? 0 : int(at + 1);
}
