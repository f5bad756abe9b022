#pragma once

#include <QString>

// УПД seller titles made up for the incoming road's load and crash runs: each with a GUID and number of
// its own, named by the FNS file-name rule, in windows-1251, with goods lines up to about `bytes` bytes.
// Returns the file's path; `guid` receives its GUID.
QString WriteSampleDocument(
    const QString& folder, int number, const QString& sender, const QString& recipient, int bytes, QString* guid);
