#pragma once

#include "TDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TClock;
class TDocumentViews;

// The signature table at the end of a print form: one cell for the document's signatures, one for its
// answer's (an answer title or a clarification notice).

// The detached signature beside a file: the file + ".sig", or + ".p7s" when there is no ".sig".
QString SignatureFileOf(const QString& file);

// One signer's row of the report, as the cell shows it. Times are UTC.
struct TSignatureReportRow
{
    QDateTime signingTime;
    QString signer;
    QString ownerName; // surname and given names, read from the certificate name by OID
    QString serialNumber;
    QDateTime notBefore;
    QDateTime notAfter;
    QString issuer;
    int status = 0; // 1 valid, 2 invalid, 3 valid with a remark, 0 no certificate found
    QString resultCheck;
};

// The cell for one signature check: `result` and `error` as the check returned them, its rows in
// message order, `notice` for a clarification notice's heading. Every value is escaped for HTML.
// `nowLocal` is the check's local time.
QString SignatureCell(
    int result, const QString& error, const QList<TSignatureReportRow>& rows, bool notice, const QDateTime& nowLocal);

// Checks the document's signature and its answer's and puts the two-cell table before every "</body>" of
// the page, replacing an earlier one. The page is unchanged when the document's signature file does not
// exist. `error` holds the last check's error text. Always true.
[[nodiscard]] bool GetCMSInfo(const QString& file, const QString& signature, const QString& answerFile,
    const QString& answerSignature, QString& page, QString& error, const TClock& clock);

// Renders the document without a window, adds the signature table when `withSignatures`, saves the page
// as an HTML file (the document + ".html" when `htmlFile` is empty) and hands it to `startPdf` with the PDF
// path (the document + ".pdf" when `pdfFile` is empty). The conversion runs on its own and reports by its
// own signal; its outcome does not change the result, which is whether the HTML file was written.
[[nodiscard]] bool GetHTML_DocumentView(TDocumentViews& views, bool withSignatures, const QString& file,
    TDocument& document, QString& htmlFile, QString& pdfFile, QString& error,
    const std::function<void(const QString& html, const QString& pdfFile)>& startPdf);
