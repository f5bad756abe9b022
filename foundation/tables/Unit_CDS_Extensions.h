#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ClientDataSet;

// Routines on in-memory tables: bringing a packet file's rows into an open table by a key field, and
// writing a table as an XHTML page. They report through their result and error text and never raise.

// Settings of CDS_ExportToHTML.
struct TReportSettings
{
    QString Title;
    // Attribute text of the table element; the bordered full-width table when empty.
    QString TableAttributes;
    // HTML written before and after the table, as it is.
    QString Header;
    QString Footer;
    // Only the fields whose display name is in the column list (when one is given).
    bool UseColumnList = false;
    // "y" switches OnProgress on.
    QString Progress;
    // Called with the number of the row just written, from 1.
    std::function<void(int)> OnProgress;
};

// The attribute text used when TReportSettings::TableAttributes is empty.
QString DefaultTableAttributes();

// Brings the rows of a packet file into `target` by `keyField`, inserting new keys and updating existing
// ones. A target that is not open is loaded from the file instead. `log`, when given, receives diagnostic
// lines "yyyy.MM.dd hh:mm:ss.zzz @CDS_MergeFromFile ...".
[[nodiscard]] bool CDS_MergeFromFile(
    ClientDataSet* target, const QString& file, const QString& keyField, QStringList* log, QString& errorText);

// Brings every row of `source` into `target` by `keyField` (exact, case-sensitive): a key that is missing
// is appended, an existing one updated. Fields of the source that the target lacks are skipped, except a
// 64-bit integer field, which the target must have. The target keeps its current row and its filter; its
// views are told once at the end. A failure half-way leaves the rows merged so far.
[[nodiscard]] bool CDS_Merge(
    ClientDataSet* target, ClientDataSet* source, const QString& keyField, QStringList* log, QString& errorText);

// Writes the table as an XHTML page in windows-1251: title, header, a table with a caption row and one row
// per record, footer. `columns` holds field display names and `captions` the caption of each, position
// by position. Every caption and value is escaped for HTML; header and footer are written as they are.
[[nodiscard]] bool CDS_ExportToHTML(ClientDataSet* dataset, const QString& file, const TReportSettings& settings,
    QString& errorText, const QStringList& columns = {}, const QStringList& captions = {});
