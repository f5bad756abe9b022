#pragma once

#include "CreationRoads.h"
#include "IDocumentWindows.h"
#include "IViewerRoads.h"
#include "NoticeWindows.h"
#include "ProgramViews.h"

#include <QPointer>

#include <memory>

class QWidget;
class TFrm_DocViewerUnknownType;
class TFrm_LinkedDocs;
class TFrm_PrimeDocs_Catalog;
class TFrm_UTD_Create;
class TFrm_UniversalTransferDocument_Create;
struct TProgramServices;

// The program's document windows, handed to the main window, and the roads the viewers, the card and the
// linked-documents window take to the rest of the program: the one place where those roads are laid on the
// program's services. They hold the one viewing dispatch, whose viewers take these roads, and pass each
// window the parts it uses. The linked documents and the card are children of the main window; the
// creation and notice windows are top-level, made at first use and reused.
class TDocumentWindows : public IDocumentWindows, public IViewerRoads
{
public:
    TDocumentWindows(TProgramServices& program, QWidget* mainWindow);
    ~TDocumentWindows() override;

    // ---- IDocumentWindows (DocumentView and ShowLinkedDocs are roads as well) -------------------------
    [[nodiscard]] bool DocumentView(const QString& file, TDocument& document, QString& info) override;
    void ShowUnknownTypeCard(const TDocument& document) override;
    void ShowLinkedDocs(const ClientDataSet& rows, const QString& caption) override;
    void ShowUtdCreate() override;
    void ShowPrimeDocsCreate() override;
    void ShowReceiptNotice(const TDocument& document) override;
    void ShowCancellationProposal(const TDocument& document) override;
    void ExportPrintForms(
        const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done) override;

    // ---- IViewerRoads -------------------------------------------------------------------------------
    [[nodiscard]] bool SignatureReport(const QString& file, const QString& signature, const QString& answerFile,
        const QString& answerSignature, QString& page, QString& error) override;
    [[nodiscard]] bool KnowsProfile(const QString& participantId, QString& error) override;
    [[nodiscard]] bool Refuse(const TDocument& document, const QString& reason, QString& error) override;
    void UpdateStatus(const TDocument& document) override;
    AnswerTitles::TRoad AnswerRoad() override;
    // A new correction window for every document; it frees itself when closed.
    [[nodiscard]] bool OpenCorrection(const QString& file, DocKind type, QString& error) override;
    void OpenAttachments(const TDocument& document) override;
    INoticeWindows& NoticeWindows() override { return m_notices; }
    void CheckSignature(const QString& file, CMSCheckDone done, QWidget* parent) override;

    const TProgramViews& Views() const { return m_views; }
    TNoticeWindows& Notices() { return m_notices; }
    // The one УПД creation window and the one goods catalogue of the run, made at first use; closing
    // either only hides it, so what was typed stays for the next opening.
    TFrm_UTD_Create& UtdCreate();
    TFrm_PrimeDocs_Catalog& Catalog();

private:
    // The creation windows' roads to the one catalogue and the viewing dispatch.
    TCreationRoads creationRoads();

    TProgramServices& m_program;
    QPointer<QWidget> m_mainWindow;
    TProgramViews m_views;
    TNoticeWindows m_notices;
    QPointer<TFrm_LinkedDocs> m_linked;
    QPointer<TFrm_DocViewerUnknownType> m_unknown;
    QPointer<TFrm_UniversalTransferDocument_Create> m_primeDocsCreate;
    QPointer<TFrm_UTD_Create> m_utdCreate;
    QPointer<TFrm_PrimeDocs_Catalog> m_catalog;
};

// The documents' windows as the program plugs them into its main window (TMainWindowParts), with the one
// viewing dispatch they hold; they go when the last holder lets go.
std::shared_ptr<IDocumentWindows> MakeDocumentWindows(TProgramServices& program, QWidget& mainWindow);
