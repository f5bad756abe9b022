#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// Everyday text searches of the readers and renderers. Positions are 1-based, as the callers count them.

// Replaces every occurrence of the pattern in place, ignoring case.
void ReplaceStrAll(QString& text, const QString& pattern, const QString& replacement);
// The same for each pair of pattern and replacement in turn, in the order given.
void ReplaceStrEach(QString& text, std::initializer_list<std::pair<QString, QString>> replacements);

// The text between the first start marker and the first end marker after it, case-sensitive; empty when
// any argument is empty, the start marker is missing or no end marker follows it.
QString CopyStrBetween(const QString& text, const QString& startMarker, const QString& endMarker);

// 1-based position of the first occurrence of the pattern that begins at or after `from`; 0 when there is
// none, the pattern is empty or `from` lies outside 1 .. length + 1. Case-sensitive.
int PosStrMore(const QString& text, const QString& pattern, int from);
