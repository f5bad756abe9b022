#include "DocumentViewPdf.h"

#include "DocumentView.h"
#include "SignatureReport.h"
#include "TDocument.h"
#include "Unit_Log.h"

#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

TPdfPageSettings DocumentViewPdfSettings()
{
    TPdfPageSettings settings;
    settings.marginLeft = 0;
    settings.marginTop = 0;
    settings.marginRight = 0;
    settings.marginBottom = 0;
    settings.scaleToFit = false;
    settings.pageNumbers = true;
    settings.openAfter = false;
    settings.pageNumberText.clear();
    settings.orientation = 1;
    settings.paperSize = 0;
    return settings;
}

std::function<void(const QString& html, const QString& pdfFile)> DocumentViewPdfStarter(THtml2Pdf& pdf)
{
    return [&pdf](const QString& html, const QString& pdfFile) {
        if (!pdf.start(html, pdfFile, DocumentViewPdfSettings(), u"Times New Roman"_s, 12))
            XLog(u"Преобразование в PDF уже выполняется: "_s + pdfFile);
    };
}

void ExportPrintForms(const TViewEnvironment& environment, const QString& file, const TDocument& document,
    bool withSignatures, const std::function<void(bool ok, const QStringList& files, const QString& error)>& done)
{
    auto* pdf = new THtml2Pdf();
    auto files = std::make_shared<QStringList>();
    // Queued: the files are known by the time the conversion reports, however soon it does.
    QObject::connect(
        pdf, &THtml2Pdf::finished, pdf,
        [pdf, files, done](bool ok, const QString& text) {
            pdf->deleteLater();
            done(ok, ok ? *files : QStringList(), text);
        },
        Qt::QueuedConnection);
    TDocumentViews views(environment);
    TDocument copy = document;
    QString html;
    QString pdfFile;
    QString error;
    bool started = false;
    const bool written = GetHTML_DocumentView(views, withSignatures, file, copy, html, pdfFile, error,
        [pdf, &started](const QString& page, const QString& target) {
            started = pdf->start(page, target, DocumentViewPdfSettings(), u"Times New Roman"_s, 12);
        });
    if (!written || !started) {
        delete pdf;
        const QString reason = error.isEmpty() ? u"Не удалось начать преобразование в PDF: "_s + pdfFile : error;
        QTimer::singleShot(0, [done, reason] { done(false, {}, reason); });
        return;
    }
    *files = {html, pdfFile};
}
