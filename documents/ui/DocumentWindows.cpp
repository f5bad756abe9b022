#include "DocumentWindows.h"

#include "DocumentViewPdf.h"
#include "ProgramServices.h"
#include "ProgramViews.h"
#include "ReceiptNoticeOpener.h"
#include "TDocument.h"
#include "TFrm_DocViewerUnknownType.h"
#include "TFrm_LinkedDocs.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TFrm_UTD_Create.h"
#include "TFrm_UniversalTransferDocument_Create.h"

#include <QCoreApplication>

namespace {

// A top-level window of the run goes with the application's end at the latest.
template <typename Window, typename Part> Window& madeOnce(QPointer<Window>& slot, Part& part)
{
    if (!slot) {
        slot = new Window(part);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
    }
    return *slot;
}

// The dispatch and the windows on it, kept together.
struct TDocumentParts
{
    TDocumentParts(TProgramServices& program, QWidget& mainWindow)
        : views(program)
        , documents(program, views, &mainWindow)
    {
    }

    TProgramViews views;
    TDocumentWindows documents;
};

} // namespace

std::shared_ptr<IDocumentWindows> MakeDocumentWindows(TProgramServices& program, QWidget& mainWindow)
{
    auto parts = std::make_shared<TDocumentParts>(program, mainWindow);
    return std::shared_ptr<IDocumentWindows>(parts, &parts->documents);
}

TDocumentWindows::TDocumentWindows(TProgramServices& program, const TProgramViews& views, QWidget* mainWindow)
    : m_program(program)
    , m_views(views)
    , m_mainWindow(mainWindow)
    , m_notices(program)
{
    m_linked = new TFrm_LinkedDocs(
        program,
        [this](const QString& file, TDocument& document, QString& info) { return DocumentView(file, document, info); },
        mainWindow);
    TFrm_DocViewerUnknownType::Services card;
    card.showLinkedDocs = [this](const ClientDataSet& rows, const QString& caption) { ShowLinkedDocs(rows, caption); };
    card.notices = &m_notices;
    m_unknown = new TFrm_DocViewerUnknownType(program, card, mainWindow);
}

TDocumentWindows::~TDocumentWindows()
{
    delete m_utdCreate.data();
    delete m_catalog.data();
}

TFrm_UTD_Create& TDocumentWindows::UtdCreate()
{
    const bool made = !m_utdCreate;
    TFrm_UTD_Create& window = madeOnce(m_utdCreate, m_program);
    if (made) {
        window.OpenCatalog = [this](const QString& mode) { Catalog().Open(mode); };
        window.DocumentView = [this](const QString& file, TDocument& document, QString& info) {
            return DocumentView(file, document, info);
        };
    }
    return window;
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
    if (!m_unknown)
        return;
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
    window.raise();
    window.activateWindow();
}

void TDocumentWindows::ShowPrimeDocsCreate()
{
    // Freed when closed; the next command makes a new one.
    if (!m_primeDocsCreate) {
        m_primeDocsCreate = new TFrm_UniversalTransferDocument_Create(m_program);
        m_primeDocsCreate->OpenCatalog = [this](const QString& mode) { Catalog().Open(mode); };
    }
    m_primeDocsCreate->show();
    m_primeDocsCreate->raise();
    m_primeDocsCreate->activateWindow();
}

void TDocumentWindows::ShowReceiptNotice(const TDocument& document)
{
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
