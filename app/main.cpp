#include "DocumentViewPdf.h"
#include "NoticeWindows.h"
#include "ProgramRun.h"
#include "ReceiptNoticeOpener.h"
#include "TApplication.h"
#include "TFrm_DocViewer.h"
#include "TFrm_DocViewerUnknownType.h"
#include "TFrm_Exchange.h"
#include "TFrm_LinkedDocs.h"
#include "TFrm_UTD_Create.h"
#include "TFrm_UniversalTransferDocument_Create.h"
#include "oids.h"

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    ProgramRunOptions options;
    options.prepare = [](TDM& dm, TFrm_Exchange& window) {
        const auto view = [&dm](const QString& file, TDocument& document, QString& info) {
            return OpenDocumentView(dm, file, document, info);
        };
        window.DocumentView = view;
        auto* linked = new TFrm_LinkedDocs(dm, view, &window);
        window.ShowLinkedDocs = [linked](const QString& caption) { linked->ShowLinked(caption); };
        auto notices = std::make_shared<TNoticeWindows>(dm);
        TFrm_DocViewerUnknownType::Services card;
        card.showLinkedDocs = window.ShowLinkedDocs;
        card.notices = notices.get();
        auto* unknown = new TFrm_DocViewerUnknownType(dm, card, &window);
        window.ShowUnknownTypeCard = [unknown, notices](const TDocument& document) {
            unknown->Document = document;
            unknown->UpdateInf();
            unknown->show();
            unknown->raise();
            unknown->activateWindow();
        };
        window.ExportPrintForms = [&dm](const QString& file, const TDocument& document, bool withSignatures,
                                      const auto& done) { ExportPrintForms(dm, file, document, withSignatures, done); };
        window.ShowUtdCreate = [&dm] { TFrm_UTD_Create::ShowWindow(dm); };
        window.ShowPrimeDocsCreate = [&dm] { TFrm_UniversalTransferDocument_Create::ShowInstance(dm); };
        window.ShowReceiptNotice = [&dm, &window, notices](const TDocument& document) {
            OpenReceiptNotice(dm, *notices, document, &window);
        };
        window.ShowCancellationProposal = [&dm, &window](const TDocument& document) {
            OpenCancellationProposal(dm, Frm_PRANNUL(dm), document, &window);
        };
        WarmUpViewersAfterFirstRows(dm);
    };
    return RunProgram(app, options);
}
