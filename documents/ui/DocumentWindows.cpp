/*
 * Opens, reuses and raises the document windows and forwards requests from the viewers to the
 * program's services. The viewing dispatch and the two windows made in the constructor receive
 * this object itself, so their calls come back here. Windows kept in fields are held through
 * QPointer, which turns null once the window is destroyed, so a slot is tested before it is used.
 * Creation windows reach the catalogue and the viewer through lambdas that hold `this`.
 */
#include "DocumentWindows.h"

#include "ClarificationNotice.h"
#include "DocumentViewPdf.h"
#include "IDocumentQueries.h"
#include "ProgramServices.h"
#include "ReceiptNoticeOpener.h"
#include "SignatureReport.h"
#include "TDocument.h"
#include "TFrm_DocViewerUnknownType.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "TFrm_LinkedDocs.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TFrm_SendFile.h"
#include "TFrm_UTD_Create.h"
#include "TFrm_UniversalTransferDocument_Create.h"

#include <QCoreApplication>

namespace {

// A top-level window of the run goes with the application's end at the latest.
template <typename Window, typename Part, typename... Rest>
Window& madeOnce(QPointer<Window>& slot, Part& part, Rest&&... rest)
{
    // The slot is null before the first use and again after the window was destroyed; both cases
    // make a new window. Otherwise the existing one comes back and the arguments are ignored.
    if (!slot) {
        slot = new Window(part, std::forward<Rest>(rest)...);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
    }
    return *slot;
}

} // namespace

std::shared_ptr<IDocumentWindows> MakeDocumentWindows(TProgramServices& program, QWidget& mainWindow)
{
    // Only a reference to `program` is kept, so it must outlive the last holder of this pointer.
    return std::make_shared<TDocumentWindows>(program, &mainWindow);
}

TDocumentWindows::TDocumentWindows(TProgramServices& program, QWidget* mainWindow)
    : m_program(program)
    , m_mainWindow(mainWindow)
    , m_views(program, *this)
    , m_notices(program)
{
    // Made in the body, once m_views and m_notices exist, because both windows get *this and may
    // call back into them.
    m_linked = new TFrm_LinkedDocs(program, *this, mainWindow);
    m_unknown = new TFrm_DocViewerUnknownType(program, *this, mainWindow);
}

TDocumentWindows::~TDocumentWindows()
{
    // The card and the linked documents take their roads from here: they go first (with a main window
    // they would go with it, later).
    delete m_unknown.data();
    // Deleting through a null QPointer does nothing, so a window already destroyed by its parent
    // or by deleteLater is not deleted twice.
    delete m_linked.data();
    // This window's roads reach the catalogue, so it goes before the catalogue does.
    delete m_utdCreate.data();
    delete m_catalog.data();
}

TFrm_UTD_Create& TDocumentWindows::UtdCreate()
{
    return madeOnce(m_utdCreate, m_program, creationRoads());
}

TCreationRoads TDocumentWindows::creationRoads()
{
    TCreationRoads roads;
    // Catalog() runs when the road is called, so handing out the roads does not yet make a
    // catalogue.
    roads.OpenCatalog = [this](const QString& mode) { Catalog().Open(mode); };
    roads.DocumentView = [this](const QString& file, TDocument& document, QString& info) {
        return DocumentView(file, document, info);
    };
    return roads;
}

TFrm_PrimeDocs_Catalog& TDocumentWindows::Catalog()
{
    return madeOnce(m_catalog, m_program.References);
}

bool TDocumentWindows::DocumentView(const QString& file, TDocument& document, QString& info)
{
    return m_views.DocumentView(file, document, info);
}

void TDocumentWindows::ShowUnknownTypeCard(const TDocument& document)
{
    // The card is made once, in the constructor, as a child of the main window; after it is gone
    // the call does nothing.
    if (!m_unknown)
        return;
    // One card serves every document, so the new one is assigned before UpdateInf() is called and
    // the window is shown last.
    m_unknown->Document = document;
    m_unknown->UpdateInf();
    m_unknown->show();
    m_unknown->raise();
    m_unknown->activateWindow();
}

void TDocumentWindows::ShowLinkedDocs(const ClientDataSet& rows, const QString& caption)
{
    if (m_linked)
        m_linked->ShowLinked(rows, caption);
}

void TDocumentWindows::ShowUtdCreate()
{
    TFrm_UTD_Create& window = UtdCreate();
    window.show();
    // show() alone does not bring forward a window that is already visible, so it is raised and
    // activated as well.
    window.raise();
    window.activateWindow();
}

void TDocumentWindows::ShowPrimeDocsCreate()
{
    // Freed when closed; the next command makes a new one.
    if (!m_primeDocsCreate)
        m_primeDocsCreate = new TFrm_UniversalTransferDocument_Create(m_program, creationRoads());
    m_primeDocsCreate->show();
    m_primeDocsCreate->raise();
    m_primeDocsCreate->activateWindow();
}

void TDocumentWindows::ShowReceiptNotice(const TDocument& document)
{
    // The QPointer gives a null parent, not a dangling one, if the main window has already been
    // destroyed.
    OpenReceiptNotice(m_program, m_notices, document, m_mainWindow);
}

void TDocumentWindows::ShowCancellationProposal(const TDocument& document)
{
    OpenCancellationProposal(m_program, m_notices.Frm_PRANNUL(), document, m_mainWindow);
}

void TDocumentWindows::ExportPrintForms(
    const QString& file, const TDocument& document, bool withSignatures, const PrintFormsDone& done)
{
    ::ExportPrintForms(m_views.Environment(), file, document, withSignatures, done);
}

// ---- the roads of the viewers, the card and the linked documents ------------------------------------------

bool TDocumentWindows::SignatureReport(const QString& file, const QString& signature, const QString& answerFile,
    const QString& answerSignature, QString& page, QString& error)
{
    return GetCMSInfo(file, signature, answerFile, answerSignature, page, error, m_program.Clock);
}

bool TDocumentWindows::KnowsProfile(const QString& participantId, QString& error)
{
    // The profile is dropped: the caller only learns whether the lookup succeeded.
    TUserProfile profile;
    return m_program.Awp.UserProfile(participantId, profile, error);
}

bool TDocumentWindows::Refuse(const TDocument& document, const QString& reason, QString& error)
{
    return CreateXML_DP_UVUTOCH(m_program.Documents, document, reason, error);
}

void TDocumentWindows::UpdateStatus(const TDocument& document)
{
    m_program.Queries.UpdateStatus(document);
}

AnswerTitles::TRoad TDocumentWindows::AnswerRoad()
{
    return AnswerTitles::RoadOf(m_program.Documents);
}

bool TDocumentWindows::OpenCorrection(const QString& file, DocKind type, QString& error)
{
    // The correction road is the documents' logic: it previews what it wrote through the dispatch.
    TCreationDialogs dialogs;
    // The lambda holds `this`, so it counts on this object living as long as the correction
    // window.
    dialogs.preview = [this](const QString& written, TDocument& document, QString& info) {
        return DocumentView(written, document, info);
    };
    auto* window = new TFrm_InvoiceKORSFAKT(m_program.Documents, std::move(dialogs));
    // Shown before the file is read, so the window is already on screen whatever ReadFileInvoice
    // returns.
    window->show();
    return window->ReadFileInvoice(file, type, error);
}

void TDocumentWindows::OpenAttachments(const TDocument& document)
{
    TFrm_SendFile::OpenForDocument(m_program, document);
}

void TDocumentWindows::CheckSignature(const QString& file, CMSCheckDone done, QWidget* parent)
{
    (void)CMS_CheckFile(m_program, file, std::move(done), parent);
}
