/*
 * Checks the detached signatures of a document and of its answer, turns each outcome into an HTML
 * cell and puts both cells into the page as one table. GetHTML_DocumentView builds the page, lets
 * GetCMSInfo add the table, then saves the file and passes the page to the PDF callback. For each
 * file checkedCell has CheckSignature fill an in-memory dataset, rowsOf copies it into plain rows,
 * and SignatureCell picks the layout by the check's result. Times stay UTC in the rows and become
 * local only when they are formatted.
 */
#include "SignatureReport.h"

#include "ClientDataSet.h"
#include "DocKinds.h"
#include "DocumentView.h"
#include "GostEngine.h"
#include "UNIT_XML.h"
#include "Unit_Dates.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Signature_Check.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The argument has to be UTC, as a local time would be shifted a second time. An invalid time
// gives an empty text, so its label stands with nothing after it.
QString localStamp(const QDateTime& utc)
{
    return utc.isValid() ? UTCtoLocal(utc).toString(u"dd.MM.yyyy hh:mm:ss"_s) : QString();
}

// Names, issuers and verdicts come from outside the program; an angle bracket in one of them would
// otherwise be read as markup.
QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

// The reason of a remark: what the verdict says after ", но ".
QString remarkOf(const QString& verdict)
{
    // The mark is five characters long, hence the + 5. In "Подпись верна, но сертификат истёк" it
    // starts at 13, so the text from 18 on is returned: "сертификат истёк". A verdict without the
    // mark is returned whole.
    const qsizetype at = verdict.indexOf(u", но "_s);
    return at < 0 ? verdict : verdict.mid(at + 5);
}

// A remark (3) does not make a signature a failed one; remarkLine adds the reason beside the good
// verdict.
bool verified(const TSignatureReportRow& row)
{
    return row.status == 1 || row.status == 3;
}

// Empty for any status but 3, so both row builders can append it without a test of their own.
QString remarkLine(const TSignatureReportRow& row)
{
    return row.status == 3 ? u"&nbsp;<font color=red>Замечание: "_s + html(remarkOf(row.resultCheck)) + u"</font><br>"_s
                           : QString();
}

// The check reads the certificate as the signature carries it and goes no further: every block that names
// a certificate says so.
const QString kTrustLine
    = u"Сертификат не проверен на доверие (цепочка до УЦ, отзыв), владелец указан по его данным<br>"_s;

// States a match without looking at the status, so it may be used only for rows of a check that
// returned 0.
QString validRow(const TSignatureReportRow& row, const QString& now)
{
    // A blank owner name drops the whole line, label included.
    const QString owner
        = row.ownerName.trimmed().isEmpty() ? QString() : u"<br>&nbsp;ФИО владельца: "_s + html(row.ownerName);
    return u"&nbsp;Информация о подписи: <b> подпись соответствует документу </b><br>"_s + u"&nbsp;"_s + kTrustLine
        + remarkLine(row) + u"&nbsp;Дата и время подписи:   "_s + localStamp(row.signingTime) + u"</b><br>"_s
        + u"&nbsp;Дата и время проверки:   "_s + now + u"</b><br>"_s + u"&nbsp;Владелец сертификата: "_s
        + html(row.signer) + owner + u"<br>"_s + u"&nbsp;Серийный номер: "_s + html(row.serialNumber) + u"<br>"_s
        + u"&nbsp;Действует с "_s + localStamp(row.notBefore) + u" до "_s + localStamp(row.notAfter) + u"<br>"_s
        + u"&nbsp;Кем выдан: "_s + html(row.issuer);
}

// `heading` is the cell's error line above the rows: a verdict it already tells is not told again.
QString failedRow(const TSignatureReportRow& row, const QString& now, const QString& heading)
{
    // One refused signer fails the whole check, so good rows arrive here too and keep their good
    // verdict. Status 2 shows its own verdict, and keeps the trust line even when the verdict is
    // dropped as a repeat of the heading. Any other status means that no certificate was found, so
    // there is no trust line to show.
    QString verdict;
    if (verified(row))
        verdict
            = u"Информация о подписи: <b> подпись соответствует документу </b><br>"_s + kTrustLine + remarkLine(row);
    else if (row.status == 2)
        verdict = (row.resultCheck == heading ? QString()
                                              : u"<font color=red>"_s + html(row.resultCheck) + u"</font><br>"_s)
            + kTrustLine;
    else
        verdict = u"<font color=red>Сертификат подписи не найден</font><br>"_s;
    return verdict + u"Дата и время подписи:   "_s + localStamp(row.signingTime) + u"</b></font><br>"_s
        + u"Дата и время проверки:   "_s + now + u"</b></font><br>"_s + u"Владелец сертификата: "_s + html(row.signer)
        + u"<br>"_s + u"Серийный номер: "_s + html(row.serialNumber) + u"<br>"_s + u"Действует до: "_s
        + localStamp(row.notAfter) + u"<br>"_s + u"Выдан УЦ: "_s + html(row.issuer) + u"<br>"_s;
}

// The report dataset of one check: the fields the block shows, and the verdict and owner name of each row.
void createReportDataSet(ClientDataSet& ds)
{
    ds.SetLogChanges(false);
    // rowsOf finds the columns by the names held in TFieldsSignInfo, so a column renamed here must
    // still match what Ini_CDS_Fields puts there.
    DefineFields(ds,
        {{u"DT_Signature", FieldType::DateTime}, {u"Signer", FieldType::String, 200},
            {u"SerialNumber", FieldType::String, 50}, {u"Thumbprint", FieldType::String, 40},
            {u"EMail", FieldType::String, 100}, {u"NotBefore", FieldType::DateTime}, {u"NotAfter", FieldType::DateTime},
            {u"IssuerName", FieldType::String, 100}, {u"IssuerFullInfo", FieldType::String, 500},
            {u"SignatureStatus", FieldType::Integer}, {u"CertificateStatus", FieldType::Integer},
            {u"FN", FieldType::String, 300}, {u"FN_SIGNATURE", FieldType::String, 300},
            {u"ENCRYPTED_DIGEST", FieldType::String, 256}, {u"COMPUTED_HASH_PARAM", FieldType::String, 256},
            {u"MessageDigest", FieldType::String, 256}, {u"SignatureUsage", FieldType::String, 256},
            {u"SignatureComment", FieldType::String, 500}, {u"SignerFullInfo", FieldType::String, 3000},
            {u"ResultCheck", FieldType::String, 500}, {u"SignerUserFullName", FieldType::String, 300}});
}

// Copies the values out because the dataset lives only as long as checkedCell runs. The rows keep
// the dataset's order, and its cursor is left at the end.
QList<TSignatureReportRow> rowsOf(ClientDataSet& ds, const TFieldsSignInfo& f)
{
    QList<TSignatureReportRow> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TSignatureReportRow row;
        row.signingTime = ds.FieldByName(f.DT_Signature).AsDateTime();
        row.signer = ds.FieldByName(f.Signer).AsString();
        row.ownerName = ds.FieldByName(f.SignerUserFullName).AsString();
        row.serialNumber = ds.FieldByName(f.SerialNumber).AsString();
        row.notBefore = ds.FieldByName(f.NotBefore).AsDateTime();
        row.notAfter = ds.FieldByName(f.NotAfter).AsDateTime();
        row.issuer = ds.FieldByName(f.IssuerName).AsString();
        row.status = ds.FieldByName(f.SignatureStatus).AsInteger();
        row.resultCheck = ds.FieldByName(f.ResultCheck).AsString();
        rows.append(row);
    }
    return rows;
}

// A signature file that is there but gives no signer to check (empty, cut, not a signature at all): the
// row says so, so a document with such a signature never looks like one without any.
QString unreadableCell(const QString& reason, const QDateTime& nowLocal)
{
    return u"&nbsp;Информация о подписи: <b><font color=red>подпись не читается</font></b><br>"_s
        + (reason.trimmed().isEmpty() ? QString() : u"&nbsp;"_s + html(reason) + u"<br>"_s)
        + u"&nbsp;Дата и время проверки:   "_s + nowLocal.toString(u"dd.MM.yyyy hh:mm:ss"_s) + u"<hr>"_s;
}

// Tells a bad signature file from a check that failed for some other cause. A path with no regular
// file is not "unreadable": the ordinary error cell reports it.
bool signatureUnreadable(const QString& file, const QString& signature)
{
    if (!IsRegularFile(signature))
        return false;
    QFile sig(signature);
    // Below 200 bytes the file is called unreadable at once, without a look at the document or the
    // engine: 199 bytes end here, 200 go on to the test below.
    if (FSizeX64(signature) < 200 || !sig.open(QIODevice::ReadOnly))
        return true;
    // The document itself is fine and the engine is there: what failed is the signature file.
    QString engineError;
    // With an empty document or an engine that does not load, the signature is not blamed and the
    // check's own error is shown.
    return FSizeX64(file) > 0 && GostEngine::Load(engineError);
}

QString checkedCell(const QString& file, const QString& signature, bool notice, QString& error, const TClock& clock)
{
    ClientDataSet report;
    createReportDataSet(report);
    TFieldsSignInfo fields;
    // The names must be filled in before CheckSignature writes the report and rowsOf reads it.
    Ini_CDS_Fields(fields);
    TWait wait;
    wait.Caption = file;
    int count = 0;
    const int result
        = CheckSignature(file, signature, 65536, SignatureDetached, &report, fields, error, &wait, nullptr, count);
    QList<TSignatureReportRow> rows;
    // The assignment happens only when rowsOf has finished, so after a DataSetError the list is
    // still empty and the message replaces the check's error text.
    try {
        rows = rowsOf(report, fields);
    } catch (const DataSetError& e) {
        error = e.message();
    }
    const QDateTime now = UTCtoLocal(clock.NowUtc());
    // Rows that were found are worth showing even after -1, so this cell is only for a check that
    // gave none. The file test stands last because it reads the disk and may load the engine.
    if (result == -1 && rows.isEmpty() && signatureUnreadable(file, signature))
        return unreadableCell(error, now);
    return SignatureCell(result, error, rows, notice, now);
}

} // namespace

QString SignatureFileOf(const QString& file)
{
    // The ".sig" file wins when both are there. The ".p7s" name is returned without a look at the
    // disk, so the caller has to test it.
    const QString sig = file + u".sig"_s;
    return QFileInfo::exists(sig) ? sig : file + u".p7s"_s;
}

QString SignatureCell(
    int result, const QString& error, const QList<TSignatureReportRow>& rows, bool notice, const QDateTime& nowLocal)
{
    const QString now = nowLocal.toString(u"dd.MM.yyyy hh:mm:ss"_s);
    // Without this case an empty list with result 0 would fall through to the heading that calls
    // the document signed.
    if (result == 0 && rows.isEmpty())
        return u"Ошибка: <font color=red>В файле подписи нет ни одной подписи</font><hr>"_s;
    // With two signers of status 1 and 2, both rows go through failedRow: the first still reads as
    // a match, but the cell never gets the "signed" heading.
    if (result != 0) {
        QStringList parts;
        for (const TSignatureReportRow& row : rows)
            parts << failedRow(row, now, error);
        // A signer refused for its times has its reason in its own row: no empty error heading above it.
        const QString heading
            = error.trimmed().isEmpty() ? QString() : u"Ошибка: <font color=red>"_s + html(error) + u"</font><hr>"_s;
        return heading + parts.join(u"<hr>"_s);
    }
    QStringList parts;
    for (const TSignatureReportRow& row : rows)
        parts << validRow(row, now);
    // The frame's violet, darkened for the text to read on white (contrast 5.7:1; the frame's own is 3.7:1).
    const QString heading = notice
        ? u"<font color=\"#605fa3\">&nbsp;<b><font color=red>Уведомление об уточнении</font></b><br>"_s
        : u"<font color=\"#605fa3\">&nbsp;<b>Документ подписан электронной подписью</b><br>"_s;
    return heading + parts.join(u"<br><hr>"_s) + u"</font>"_s;
}

bool GetCMSInfo(const QString& file, const QString& signature, const QString& answerFile,
    const QString& answerSignature, QString& page, QString& error, const TClock& clock)
{
    // This return comes before the removal below, so a table from an earlier call stays in the
    // page too.
    if (!QFileInfo::exists(signature)) {
        error.clear();
        return true;
    }
    // The lazy match ends at the first closing table tag, so a cell must not hold a table of its
    // own, or its tail would be left behind in the page.
    static const QRegularExpression earlier(u"<table id=cmsInfo.*?</table>"_s,
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    page.remove(earlier);

    // The first cell has its error text built in by the time the second check overwrites `error`.
    const QString first = checkedCell(file, signature, false, error, clock);
    QString second;
    if (!answerFile.isEmpty() && QFileInfo::exists(answerFile)) {
        QString answerSig = answerSignature;
        // An empty path does not exist either, so a caller may leave the answer's signature out
        // and have it looked for beside the answer.
        if (!QFileInfo::exists(answerSig))
            answerSig = SignatureFileOf(answerFile);
        QString ident;
        Get_IdentFileName(answerFile, ident);
        second = checkedCell(answerFile, answerSig, ident.contains(u"DP_UVUTOCH"_s), error, clock);
    }
    const QString table
        = u"<table id=cmsInfo style=\"BORDER-COLLAPSE: collapse\" borderColor=#807fbb cellpadding=\"2\" "
          u"width=\"100%\" border=\"2\"><tr><td width=\"50%\">"_s
        + first + u"</td><td width=\"50%\">"_s + second + u"</td></tr></table>"_s;
    static const QRegularExpression body(u"</body>"_s, QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype from = 0;
    // Each step copies the text up to the tag and adds the table; `from` stays on the tag, so the
    // tag itself goes out with the next piece. In "A</body>B</body>" the tags start at 1 and 9,
    // which gives A, table, </body>B, table, and the last </body> after the loop. A page without
    // the tag comes out without a table.
    for (QRegularExpressionMatchIterator it = body.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(page).mid(from, m.capturedStart() - from);
        result += table;
        from = m.capturedStart();
    }
    result += QStringView(page).mid(from);
    page = result;
    return true;
}

bool GetHTML_DocumentView(TDocumentViews& views, bool withSignatures, const QString& file, TDocument& document,
    QString& htmlFile, QString& pdfFile, QString& error,
    const std::function<void(const QString& html, const QString& pdfFile)>& startPdf)
{
    Log(u"@GetHTML_DocumentView("_s + file + u')');
    const QString unknown = u"Документ не распознан и не может быть отображен в программе"_s;
    // Set ahead of the first return, so a refusal with no reason of its own still carries a text.
    error = unknown;
    if (document.FILETYPE == DocKinds::InformalFile)
        return false;
    QString page;
    QString buildError;
    const bool built = views.BuildPage(file, document, page, buildError, false);
    if (document.FILETYPE != DocKinds::None)
        XLog(u"@GetHTML_DocumentView FILETYPE ["_s + QString::number(document.FILETYPE.code()) + u"]..."_s);
    if (!built) {
        // The dispatch's own "cannot show" becomes this routine's text; a reader's or the type's reason stays.
        if (!buildError.isEmpty() && buildError != u"Документ не может быть отображен в программе"_s)
            error = buildError;
        return false;
    }
    // Both paths are filled in only when empty and go back to the caller. Variables reused for a
    // second document would keep the first one's paths.
    if (htmlFile.isEmpty())
        htmlFile = document.FilePath + u".html"_s;
    if (pdfFile.isEmpty())
        pdfFile = document.FilePath + u".pdf"_s;
    if (withSignatures) {
        // Signature trouble is told inside the page, so its error text is dropped here and does
        // not stop the view.
        QString cmsError;
        (void)GetCMSInfo(document.FilePath, SignatureFileOf(document.FilePath), document.AnswerFilePath,
            document.AnswerFilePath.isEmpty() ? QString() : SignatureFileOf(document.AnswerFilePath), page, cmsError,
            views.Clock());
    }
    // The PDF callback runs only once the HTML file is written; on failure `error` is left as
    // Save_Text set it.
    if (!Save_Text(page, htmlFile, error))
        return false;
    error.clear();
    if (startPdf)
        startPdf(page, pdfFile);
    return true;
}
