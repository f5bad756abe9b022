#pragma once

#include "TDocument.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TClock;

// The summary cut out of a document file: date (invalid = none), number and total as written.
struct TDocInfo
{
    QDateTime Date;
    QString Number;
    QString Total;
};

void DocInfo_Clear(TDocInfo& info);

// What the card needs from elsewhere in the program; an unset source gives nothing.
struct TDocInfoSources
{
    // The organisation of a participant ID from the participants directory (the participants lookup).
    std::function<QString(const QString& participantId)> organization;
    // An act executor title read with its format reader: its number and the total of its works.
    std::function<bool(const QString& file, QString& number, QString& total)> actExecutorTitle;
    // The run's clock: a buyer's title that names no moment of its own is dated by it (the machine's when null).
    const TClock* clock = nullptr;
};

// The card values of an act executor title read with its format reader: its number and the exact sum of
// the totals of its work blocks. What the program plugs into `actExecutorTitle`; safe on any thread.
bool ActExecutorTitleCard(const QString& file, QString& number, QString& total);

// Number, date and total of a document file by its type code; true when a number was found and the
// date is set.
[[nodiscard]] bool GetDocNumSumInfo(
    DocKind typeCode, const QString& fileName, TDocInfo& info, QString& error, const TDocInfoSources& sources = {});

// Completes the card of `doc` (organisations, number, date text, total, display name) from the file at
// its FilePath, by its FILETYPE. The values are cut from the raw windows-1251 text with start and end
// markers, not parsed. `statusTime` changes only for a TORG-12 buyer title (type 51): the buyer's
// signing time. Always true; `error` reports only a signing time that does not convert.
[[nodiscard]] bool Get_DocInfo(
    TDocument& doc, QDateTime& statusTime, QString& error, const TDocInfoSources& sources = {});

// The display name: the kind of the type code, then " № " and the number, then " от " and the date
// text, with single blanks. Types without a kind name show the file name.
QString DocDisplayName(const TDocument& doc);
