#pragma once

#include "IDocumentWindows.h"
#include "NoticeWindows.h"

#include <QPointer>

#include <memory>

class QWidget;
class TFrm_DocViewerUnknownType;
class TFrm_LinkedDocs;
class TFrm_PrimeDocs_Catalog;
class TFrm_UTD_Create;
class TFrm_UniversalTransferDocument_Create;
class TProgramViews;
struct TProgramServices;

// The program's document windows, handed to the main window. They are given the program's services and
// its one viewing dispatch and pass each window the parts it uses. The linked documents and the card are
// children of the main window and go with it; the creation and notice windows are top-level, made at first
// use and reused.
class TDocumentWindows : public IDocumentWindows
{
public:
    TDocumentWindows(TProgramServices& program, const TProgramViews& views, QWidget* mainWindow);
    ~TDocumentWindows() override;

    [[nodiscard]] bool DocumentView(const QString& file, TDocument& document, QString& info) override;
    void ShowUnknownTypeCard(const TDocument& document) override;
    void ShowLinkedDocs(const ClientDataSet& rows, const QString& caption) override;
    void ShowUtdCreate() override;
    void ShowPrimeDocsCreate() override;
    void ShowReceiptNotice(const TDocument& document) override;
    void ShowCancellationProposal(const TDocument& document) override;
    void ExportPrintForms(
        const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done) override;

    TNoticeWindows& Notices() { return m_notices; }
    // The one УПД creation window and the one goods catalogue of the run, made at first use; closing
    // either only hides it, so what was typed stays for the next opening.
    TFrm_UTD_Create& UtdCreate();
    TFrm_PrimeDocs_Catalog& Catalog();

private:
    TProgramServices& m_program;
    const TProgramViews& m_views;
    QPointer<QWidget> m_mainWindow;
    TNoticeWindows m_notices;
    QPointer<TFrm_LinkedDocs> m_linked;
    QPointer<TFrm_DocViewerUnknownType> m_unknown;
    QPointer<TFrm_UniversalTransferDocument_Create> m_primeDocsCreate;
    QPointer<TFrm_UTD_Create> m_utdCreate;
    QPointer<TFrm_PrimeDocs_Catalog> m_catalog;
};

// The documents' windows as the program plugs them into its main window (TMainWindowParts): the one viewing
// dispatch on the services, then the windows that open documents through it, made in this order and
// destroyed in the reverse one when the last holder lets go.
std::shared_ptr<IDocumentWindows> MakeDocumentWindows(TProgramServices& program, QWidget& mainWindow);
