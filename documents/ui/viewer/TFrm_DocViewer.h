#pragma once

#include "ClientDataSet.h"
#include "IDocViewer.h"
#include "IViewerRoads.h"
#include "TDocument.h"
#include "TLinkedDocs.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QPrinter;
class QProgressBar;
class QTableWidget;
class TTask;
class TWCThread;
class QToolButton;
class QWebEngineView;
class SafeWebPage;
class THtml2Pdf;
struct TProgramServices;
class TLinkedDocsZipJob;
class TPageAgree;
class TWaitPanel;
class TWorkerJob;

// The window one rendered document is shown in, with what can be done with it: print, PDF, saving the
// file with its signatures and answer, its identifiers, sending a document made here. The viewing
// dispatch creates one per document; it frees itself when closed. The window asks, waits and tells; the
// work on the document's files is DocumentActions'.
//
// A command whose road the window's roads do not offer (answers, refusal, attachments, the correction
// document, the signature report) never shows: the rules still decide whether it would be shown
// (ButtonVisible), but only a command that works appears in the window (ButtonShown).
class TFrm_DocViewer : public QWidget, public IDocViewer
{
    Q_OBJECT
public:
    // Everything on the tool bar, and the linked-documents panel.
    enum class Control {
        btn_Print,
        btn_ExportToPDF,
        btn_SaveToFile,
        btn_addfiles,
        sBitBtn2,
        btn_LinkedFiles,
        btnCheckCMS,
        btnCreateKORSFAKT,
        btnDocInfo,
        btnSendDoc,
        btn_agree,
        btn_cancel,
        Panel_LinkedFiles,
    };
    static constexpr int kControlCount = int(Control::Panel_LinkedFiles) + 1;

    // The window's commands go through `roads`; a road it does not offer leaves its command out.
    TFrm_DocViewer(TProgramServices& program, IViewerRoads& roads, QWidget* parent = nullptr);
    ~TFrm_DocViewer() override;

    // ---- IDocViewer ---------------------------------------------------------------------------------
    void SetButtonVisible(Button button, bool visible) override;
    bool ButtonVisible(Button button) const override;
    void ShowHTML(const TDocument& document, const QString& html) override;
    void Show() override;
    void btnCheckCMSClick() override;
    bool BuildAside(
        const QString& caption, std::function<void(const AsideProgress& progress)> build, AsideDone done) override;

    // ---- state --------------------------------------------------------------------------------------
    // The page as shown; banners and the signature report go into this text.
    QString HTMLText;
    TDocument Document;

    void SetVisible(Control control, bool visible);
    // Whether the rules show the control.
    bool IsSetVisible(Control control) const;
    // Whether the control is on screen: the rules show it and its command works.
    bool ButtonShown(Control control) const;
    bool CommandAvailable(Control control) const;

    // The display name with number and date, fit for a file name.
    QString GetDocSimplename() const;

    // ---- commands -----------------------------------------------------------------------------------
    void btn_PrintClick();
    // sBitBtn2 "Настройки печати".
    void PrinterSetupClick();
    void btn_ExportToPDFClick();
    void btn_SaveToFileClick();
    void btnDocInfoClick();
    void btnSendDocClick();
    // "Создать УКД": the correction document of this invoice in a window of its own.
    void btnCreateKORSFAKTClick();
    void btn_LinkedFilesClick();
    // "Добавить документы": files sent as attachments of this document.
    void btn_addfilesClick();
    // Double click on the grid DBGridEh1: the linked document of the current row in a viewer of its own.
    void OpenLinkedDocClick();
    // sBitBtn1 "Сохранить файлы  ...": every linked document, this one and its page as PDF in one archive.
    void SaveLinkedDocsClick();
    // "Отклонить": the refusal tab, for a kind that may be refused and a status that allows it.
    void btn_cancelClick();
    void btn_closecancelClick();
    // "Отправить отказ": the clarification notice with the reason typed, the banner, status 8.
    void btn_sendcancelClick();

    // "Подписать": the answer tab of the document's kind, after the status and the profile allow it.
    void btn_agreeClick();
    // The act tab's label: the document's identifier.
    void Label5Click();
    // The answer page, made at its first use.
    TPageAgree* AgreePage() const;

    // The refusal tab and its reason.
    QTabWidget* RefusalTab() const { return Page_Cancel; }
    QPlainTextEdit* RefusalText() const { return TextCancel; }

    // The linked documents as the last load found them (this window's own copy).
    ClientDataSet& LinkedDocs() { return m_linked; }
    QTableWidget* LinkedGrid() const { return DBGridEh1; }
    bool LinkedDocsLoading() const;
    bool ArchiveRunning() const;

    // The page finished loading (tests wait for it).
    bool PageLoaded() const { return m_loaded; }
    // A PDF export or a print is under way.
    bool Busy() const { return m_busy > 0; }
    bool WaitPanelShown() const;
    TWaitPanel* WaitPanel() const { return PanelWait; }
    // A page is being built aside, or shown after such a build and not yet loaded.
    bool BuildingAside() const { return m_build != nullptr || m_asideLoading; }
    QWebEngineView* View() const { return m_view; }
    // Whether a print goes into a file (by the print's own road) or to a printer (by painting the pages of a
    // long page's PDF): the printer's output format decides, unless a test sends a PDF printer to the printer.
    void SetPrintsIntoFile(std::function<bool(const QPrinter&)> intoFile) { m_printsIntoFile = std::move(intoFile); }

signals:
    void pageLoaded(bool ok);
    // A print, PDF export or save has ended (its messages have been given).
    void workFinished();
    // The linked documents have been loaded (or their load failed and was told).
    void linkedDocsLoaded();
    // The archive of the linked documents has been written or its failure told.
    void archiveFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void LoadPage();
    // Starts the load that LoadPage queued, if it has not started yet.
    void LoadQueuedPage();
    void ApplyVisibility();
    void ShowWait(bool shown);
    void BeginWork();
    void EndWork();
    bool OwnRecipient() const;
    // Writes the page shown as a PDF; `done` gets the outcome.
    void PageToPdf(const QString& pdfFile, const QString& footer, std::function<void(bool, const QString&)> done);
    void PrintFinished(bool ok);
    // A print into a file of a page of a long table: its PDF made in pieces, with the export's bar and cancel.
    void PrintToFileInPieces(const QPrinter& printer);
    // A print to a printer of a page of a long table: its PDF made in pieces, then painted page by page.
    void PrintInPieces(QPrinter& printer);
    // The end of a print in pieces, told as a print of the view's is, or as given up.
    void PiecesPrinted(bool cancelled, bool ok, const QString& error);
    // The wait panel follows the PDF job, and its "Отменить" gives the job up.
    void ShowPdfProgress(THtml2Pdf* pdf, const QString& caption);
    void CreateLinkedPanel(QWidget* parent);
    void CreateRefusalTab();
    void CreateAgreePage();
    // An answer title was handed over: the banner, status 7, the answer commands gone.
    void AnswerSigned(const QString& banner);
    void TaskGetLinkedDocsFinish(const QVariant& result);
    void FillLinkedGrid();
    // The archive's worker asks for the page: it is printed here and handed in.
    void ArchivePage();

    TProgramServices& m_program;
    IViewerRoads& m_roads;
    QWebEngineView* m_view = nullptr;
    SafeWebPage* m_page = nullptr;
    QToolButton* m_buttons[kControlCount] = {};
    QAction* m_actions[kControlCount] = {};
    QWidget* Panel_LinkedFiles = nullptr;
    TWaitPanel* PanelWait = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QTabWidget* Page_Cancel = nullptr;
    QPlainTextEdit* TextCancel = nullptr;
    TPageAgree* Page_Agree = nullptr;
    // btn_agree.Tag: the status of the document as it was shown.
    int m_agreeTag = 0;
    QLineEdit* m_linkedFileName = nullptr;
    QProgressBar* m_linkedPB = nullptr;
    std::unique_ptr<TWCThread> WCThread;
    TTask* TaskGetLinkedDocs = nullptr;
    // Made when the load starts: the worker reads nothing of the data module.
    LinkedDocs::Loader m_loadLinked;
    ClientDataSet m_linked;
    TLinkedDocsZipJob* m_zip = nullptr;
    // The page's build beside the window (BuildAside).
    TWorkerJob* m_build = nullptr;
    bool m_asideLoading = false;
    bool m_wanted[kControlCount] = {};
    bool m_loaded = false;
    bool m_loadQueued = false;
    bool m_shownOnce = false;
    int m_busy = 0;
    std::function<bool(const QPrinter&)> m_printsIntoFile;
};
