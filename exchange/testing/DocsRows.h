#pragma once

#include "Unit_FS.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class FbConnection;
struct TDocument;

// One DOCS row as the lists read it, put straight into the table (tests, benchmarks and the window shots
// fill a database this way): what the caller does not set is an inbox row of a seller title to the
// participant 2VQ100.
struct DocsRow
{
    QString guid = Get_Guid();
    QString author = QStringLiteral("2VQ200");
    QString recipient = QStringLiteral("2VQ100");
    QString authorOrganization = QStringLiteral("ООО Отправитель");
    QString recipientOrganization = QStringLiteral("ООО Получатель");
    QDateTime sent = QDateTime(QDate(2024, 3, 15), QTime(8, 0), Qt::UTC);
    // Invalid: the send time.
    QDateTime statusTime;
    int type = 21;
    int status = 2;
    int folder = 0;
    QString name = QStringLiteral("Документ");
    QString number = QStringLiteral("17");
    // Empty: ON_TEST_<guid>.xml.
    QString fileName;
    // Empty: no amount.
    QString summa = QStringLiteral("100.50");
    QString parent;
    int parentType = 0;
    QString viewed = QStringLiteral(" ");
    QString statusText;
    // No send time (a draft).
    bool unsent = false;
    // Not empty: stored as the document's file too, with its size and digest on the row.
    QByteArray body;
};

// Inserts the rows in one transaction of their own; false with the reason when one is refused (then none
// is kept).
[[nodiscard]] bool InsertDocsRows(FbConnection& db, const QList<DocsRow>& rows, QString& error);

// The row of the detached signature the incoming road stores beside the document `d`: the document's row
// under a GUID of its own, of the signature's kind, with `d` as its parent and "<file>.sig" as its name; the
// caller sets its path and size.
TDocument DetachedSignatureRow(const TDocument& d);
// The user's folder some of FillListDocuments' rows are in.
inline constexpr int kListFolder = 1;

// A working database's list as the benchmarks fill it, `documents` rows over the 60 days before `now`: most
// addressed to the own participants 2VQ100-2VQ102 by 300 others, of the kinds the list shows and a few it never
// shows; some deleted, some in the folder, some drafts never sent, some seller titles waiting with their buyer's
// title stored (what the start-up status repair looks for). Each row has a file of `bodyBytes` bytes when that
// is above 0. Written in transactions of 50,000 rows, so a million fits in memory.
[[nodiscard]] bool FillListDocuments(
    FbConnection& db, int documents, const QDateTime& now, QString& error, int bodyBytes = 0);
