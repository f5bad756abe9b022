#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rows of a CSV text as the reference classifiers are written (RFC 4180 quoting, LF or CR LF); blank
// lines are skipped.
QList<QStringList> ParseCsv(const QString& text);
