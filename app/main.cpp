#include "DocumentViewPdf.h"
#include "NoticeWindows.h"
#include "ProgramRun.h"
#include "ReceiptNoticeOpener.h"
#include "TApplication.h"
#include "TFrm_DocViewer.h"
#include "TFrm_Exchange.h"
#include "oids.h"

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    ProgramRunOptions options;
    options.prepare = [](TDM& dm, TFrm_Exchange& window) {
        window.DocumentView = [&dm](const QString& file, TDocument& document, QString& info) {
            return OpenDocumentView(dm, file, document, info);
        };
        window.ExportPrintForms = [&dm](const QString& file, const TDocument& document, bool withSignatures,
                                      const auto& done) { ExportPrintForms(dm, file, document, withSignatures, done); };
        window.ShowReceiptNotice = [&dm, &window](const TDocument& document) {
            TNoticeWindows windows(dm);
            OpenReceiptNotice(dm, windows, document, &window);
        };
        WarmUpViewersAfterFirstRows(dm);
    };
    return RunProgram(app, options);
}
