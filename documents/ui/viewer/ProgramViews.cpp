#include "ProgramViews.h"

#include "AnswerTitles.h"
#include "AwpConfig.h"
#include "ClarificationNotice.h"
#include "IDocumentQueries.h"
#include "ProgramServices.h"
#include "SafeWebPage.h"
#include "SignatureReport.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "TFrm_SendFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

TProgramViews::TProgramViews(TProgramServices& program)
    : m_program(program)
    , m_environment(ViewEnvironmentOf(program.Templates, program.Own, {}))
{
    m_environment.createViewer = [this] {
        auto* window = new TFrm_DocViewer(m_program, ViewerServices());
        QPointer<TFrm_DocViewer> guard(window);
        // The window owns itself once shown; one the dispatch never showed is not left behind.
        return std::shared_ptr<IDocViewer>(window, [guard](IDocViewer*) {
            if (guard && !guard->isVisible())
                guard->deleteLater();
        });
    };
}

bool TProgramViews::DocumentView(const QString& fileName, TDocument& document, QString& info) const
{
    TDocumentViews views(m_environment);
    return views.DocumentView(fileName, document, info);
}

TFrm_DocViewer::Services TProgramViews::ViewerServices() const
{
    TProgramServices& program = m_program;
    TFrm_DocViewer::Services services;
    services.signatureReport = GetCMSInfo;
    services.documentView = [this](const QString& file, TDocument& document, QString& info) {
        return DocumentView(file, document, info);
    };
    services.refusal = [&program](const TDocument& document, const QString& reason, QString& error) {
        return CreateXML_DP_UVUTOCH(program.Documents, document, reason, error);
    };
    services.updateStatus = [&program](const TDocument& document) { program.Queries.UpdateStatus(document); };
    services.answerRoad = [&program] { return AnswerTitles::RoadOf(program.Documents); };
    services.createCorrection = [this](const QString& file, DocKind type, QString& error) {
        TCreationDialogs dialogs;
        dialogs.preview = [this](const QString& written, TDocument& document, QString& info) {
            return DocumentView(written, document, info);
        };
        auto* window = new TFrm_InvoiceKORSFAKT(m_program.Documents, std::move(dialogs));
        window->show();
        return window->ReadFileInvoice(file, type, error);
    };
    services.addFiles = [&program](const TDocument& document) { TFrm_SendFile::OpenForDocument(program, document); };
    services.userProfile = [&program](const QString& participantId, QString& error) {
        TUserProfile profile;
        return program.Awp.UserProfile(participantId, profile, error);
    };
    return services;
}

void WarmUpViewersSoon()
{
    // The rows are put in the list after the signal that calls this and painted on the next turns of the
    // event loop.
    constexpr int kAfterRowsMs = 300;
    QTimer::singleShot(kAfterRowsMs, QCoreApplication::instance(), &SafeWebPage::WarmUp);
}
