#pragma once

#include "RunLock.h"
#include "TDocument.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class ClientDataSet;
class IUserNotices;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TClock;
class TArchiveExport;
class IDocumentWindows;
class TDM;
struct TProgramServices;
class TDocGridModel;
class TFrm_DocFilter;
class TFrm_Reports;
class TFullTextSearchJob;
class TGridFooter;
class TWaitPanel;
class TThreadWork;

// The results window of the full-text search as the main window drives it.
class IFullTextSearchResults
{
public:
    virtual ~IFullTextSearchResults() = default;
    // Caption "Результаты поиска: " + text, the cancel button "Отменить поиск", its progress bar
    // (0..rows) and its wait panel "Подождите ..." shown; the window is shown.
    virtual void BeginSearch(const QString& caption, int rows) = 0;
    virtual void Progress(int position) = 0;
    // A hit was appended to the data module's CdsFTSearch (SearchHits): the window shows it and sums again.
    virtual void HitAdded() = 0;
    // The waiting state ends (cancel button and wait panel hidden, sums again), found or not.
    virtual void EndSearch() = 0;
};

// What the program plugs into the main window as it is made.
struct TMainWindowParts
{
    // Makes the windows of the documents (viewers, card, linked documents, creation, notices, print forms)
    // with the main window as their parent; they go before it. Without them their menu entries stay greyed
    // out and a failed view is shown as an error.
    std::function<std::shared_ptr<IDocumentWindows>(TProgramServices& program, QWidget& mainWindow)> documentWindows;
    // Run once when the first list load has ended (the viewers' page engine starts then).
    std::function<void()> warmUpViewers;
};

// The main window: the filter tree and the user's folders on the left, the document list of the
// current filter on the right, the wait panel over the list while long work runs, the status bar fed by
// the incoming check. Opening a document exports it in a worker job and shows it through the viewing
// dispatch; nothing here loops over the live list while the window waits.
class TFrm_Exchange : public QMainWindow
{
    Q_OBJECT
public:
    // The tag value that asks for the update script at exit.
    static constexpr int kUpdateAcceptedTag = 777;

    // Shows the data module's list and works on the program's services; takes over the single-instance lock
    // and holds it until the window closes. The window is whole once made: `parts` are made and plugged in
    // here.
    TFrm_Exchange(
        TDM& dm, TProgramServices& program, TRunLock runLock, TMainWindowParts parts = {}, QWidget* parent = nullptr);
    ~TFrm_Exchange() override;

    // Set by the update command; kUpdateAcceptedTag asks the program to start the update script once the
    // run's window, data module and services are gone (StartUpdate).
    int Tag = 0;
    // Starts "App_Upd.cmd" with " /SILENT" and does not wait; a start that fails is written down.
    static void StartUpdate();

    bool HoldsRunLock() const { return RunLockHandle.IsHeld(); }
    QString VersionText() const;

    // The status bar's panels 0 to 3 (check result, its time, database size, progress or waiting packets).
    QString StatusPanelText(int panel) const;
    // The word that no own participant is known, on a line of its own above the status bar (empty while some
    // are).
    QString NoParticipantsText() const;
    bool UpdatePanelShown() const;
    QString UpdatePanelText() const;

    // ---- what other parts plug in -------------------------------------------------------------------
    // The windows of the documents the program plugged in; null when none were.
    IDocumentWindows* DocumentWindows() const { return m_documents.get(); }
    // The program's services (app/): the service windows this window opens and its own roads out take their
    // parts from them.
    TProgramServices& Program() const { return m_program; }
    // The data module's hits of the full-text search, shown by the results window.
    ClientDataSet& SearchHits() const;

    // ---- service windows (one instance each, created at first use; the menus open them) --------------
    void OpenSettings();
    void OpenSynchronization();
    void OpenSynchronizationQuick();
    void OpenSendInvite();
    // "Сохранить документы без PDF": the list packed in the background without print forms.
    void SaveDocumentsWithoutPdfClick();
    // Plugs the service windows into their menu entries (after the entries exist).
    void CreateServiceEntries();

    // ---- the list -----------------------------------------------------------------------------------
    // The tree's filters 0-10 ("Входящие" .. "Удаленные"); another index keeps the filter in force. A
    // condition beginning with "where", with the values of its named parameters, replaces the filter.
    void UpdateDocs(int index, const QString& condition = {}, const QVariantMap& params = {});
    void UpdateDocsFromFolders(int folderId);

    // ---- full-text search ---------------------------------------------------------------------------
    // Searches the listed documents for the text; `done` gets the outcome (false, count 0 and no text
    // when the list is empty or not loaded; false with the export's error when a document could not be
    // written). Hits go to the data module's CdsFTSearch and to the results window.
    using SearchDone = std::function<void(bool ok, int count, const QString& error)>;
    void SearchInDocuments(const QString& text, IFullTextSearchResults& results, SearchDone done);
    // The results window's cancel button: the search stops before the next document.
    void CancelSearch();
    bool SearchRunning() const;

    // ---- event handlers (tests and other windows call them as the controls do) ----------------------
    void TViewClick();
    // A title click on a grid column (`add`: with Ctrl held).
    void EDOGridTitleBtnClick(int column, bool add = false);
    void EDOGridCellClick(const QModelIndex& index);
    void EDOGridDblClick();
    void DBGFoldersCellClick();
    void btn_FolderAddClick();
    void btn_FolderRenameClick();
    void btn_FolderDeleteClick();
    // "Мои папки: Сохранить документ ..." (single) and "... документы ..." (the whole list).
    void SaveToFolderClick(bool listMode);
    void btn_SaveToFolderClick();
    void btn_SaveToFolderCancelClick();
    // "Удалить документ" -> "Переместить в Удаленные" and "Удалить полностью из базы".
    void MoveToDeletedClick();
    void DeleteFromBaseClick();
    // N6 "Связанные документы": the documents linked to the current row.
    void LinkedDocsClick();
    void btnProccessCancelClick();
    // The grid's search panel: makes the next row (from the current one, or after it with `next`) whose
    // shown texts hold the panel's text current; false when none does.
    bool FindInGrid(bool next);
    // E2 "Создать и отправить" -> the 2020 УПД (its hidden twin E3 of the newer order does the same).
    void CreateUtd2020Click();
    // N37 "Создание АКТ-ов и Товарных накладных": only while the workstation program runs.
    void CreateActsAndWaybillsClick();
    QLineEdit* GridSearch() const { return m_gridSearch; }

    // ---- exports and reports -------------------------------------------------------------------------
    // Runs a modal window of this one and gives its result (tests answer in the user's place).
    std::function<int(QDialog& dialog)> ExecDialog;
    // "Сохранить текущие документы в zip-архив ...", "Сохранить в zip-архив ..." (the current row),
    // "Сохранить документы по папкам + PDF  в zip-архив ...", the register, the pairs report and the
    // diagnostic report.
    void SaveListToZipClick(); // N4
    void SaveCurrentToZipClick(); // N8
    void SaveFoldersWithPdfToZipClick(); // zip1
    void SaveRegisterClick(); // N23
    void PairsReportClick(); // N30
    void DiagnosticReportClick(); // J2
    bool ExportRunning() const { return m_export != nullptr; }
    // The folder export's error list, kept in the per-run folder (empty when it had no errors).
    QString LastErrorListFile() const { return m_errorListFile; }
    TFrm_Reports* ReportsWindow() const { return m_reports; }

    // ---- main menu and list popup commands -----------------------------------------------------------
    // Windows of other parts the menus open; an entry whose window is not plugged in stays greyed out.
    std::function<void()> ShowSendInvite;
    std::function<void()> ShowSynchronization;
    // Replaces the search dialog (tests); the dialog of this window otherwise.
    std::function<void()> ShowDocFilter;
    TFrm_DocFilter* DocFilter() const { return m_docFilter; }
    void SendCreatedXmlClick(); // N17 "Отправить созданный XML-документ"
    void SendInformalFilesClick(); // N22 "Произвольные документы (.doc\.pdf\.jpg)"
    void RoamingInvitationClick(); // N29 "Роуминг. Пригласить к ЭДО\Отказать в ЭДО"
    void SynchronizationClick(); // N25 "Синхронизация данных"
    void MenuDocSearchClick();
    void Menu_DocsCheckClick();
    void ViewFromFileClick(); // N11 "Просмотр из файла ..."
    void HelpClick(); // G3 "Помощь"
    void SiteClick(); // N51 "Сайт Quillvane.ЭДО"
    void pMenu_SigDocClick();
    void pMenu_SendDocAgainClick();
    void SendReceiptNoticeClick(); // N47 "Отправить извещение о получении"
    void SendCancellationProposalClick(); // N50 "Отправить предложение об аннулировании"
    // What the list popup offers for the current row (pmDocsPopup).
    void pmDocsPopup();
    // "Установить обновление": a verified copy of the update waits for the exit script, and the program ends.
    void btn_InstallRunClick();
    QMenu* GridMenu() const { return m_gridMenu; }
    QMenu* MenuReports() const { return m_menuReports; }
    // Entries by their names (N4, pMenu_SigDoc ...); null for an unknown name.
    QAction* MenuAction(const QString& name) const;

    // ---- what tests look at -------------------------------------------------------------------------
    QTreeWidget* FilterTree() const { return TView; }
    QTableView* Grid() const { return EDOGrid; }
    TDocGridModel* GridModel() const { return m_grid; }
    QListWidget* FoldersGrid() const { return DBGFolders; }
    QListWidget* TargetFoldersGrid() const { return m_targetFolders; }
    // The main menu's "  Документы    " and its "Создать и отправить".
    QMenu* MenuDocuments() const { return m_menuDocuments; }
    QMenu* MenuCreate() const { return m_menuCreate; }
    QAction* E2 = nullptr;
    QAction* E3 = nullptr;
    QAction* N37 = nullptr;
    bool WaitPanelShown() const;
    QString WaitPanelCaption() const;
    bool FoldersPanelShown() const;
    QString FooterText() const;
    // What the line above the grid says of a list that could not be read (empty while it is hidden).
    QString ListUnreadableText() const;
    // A folder move of the whole list is under way.
    bool FolderMoveRunning() const;
    // An opened document is still being exported.
    bool OpenRunning() const { return m_openJob != nullptr; }
    // The list's load runs (from its start until its rows are in), and the rows the list holds.
    bool DocumentListRunning() const;
    int ListedCount() const;

signals:
    // The list's load has ended: emitted before its rows are put into the list (a queued connection sees
    // them).
    void documentListLoaded();
    // One document of a folder move of the list has been handled (tests watch the grid meanwhile).
    void folderMoveStep(int position);
    void folderMoveFinished();
    // An open command has ended (viewer shown, or its failure told).
    void documentOpened();
    // A zip export has done a row, and has ended, packed or not.
    void exportStep(int position);
    void exportFinished();
    // The pairs report's job has ended.
    void reportFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    // The incoming check's progress gauge, status panels and the update panel.
    void CreateCheckControls();
    void CreateFilterTree(QWidget* parent);
    void CreateFoldersPane(QWidget* parent);
    void CreateGrid(QWidget* parent);
    void CreateWaitPanel(QWidget* parent);
    void CreateFoldersPanel(QWidget* parent);
    void CreatePopups();
    void CreateMenuBar();

    void ShowWait(bool shown, const QString& caption = {});
    void PlaceOverlays();
    // Starts the list load with the order text when none runs; false when one runs.
    bool StartList(const QString& order);
    void onFinishDocExport(TThreadWork* job);
    void RefreshFolders();
    // What the store made of a change of the folders (`action` names it for the log): the list read again, or
    // the refusal logged and shown.
    void FolderChanged(bool done, const QString& action, const QString& error);
    int CurrentFolderId(const QListWidget* grid) const;
    QString CurrentFolderName() const;
    void FolderMoveNext();
    void EndFolderMove();
    void SyncGridSelection();
    void UpdateFooter();
    void ShowColumnsMenu(const QPoint& at);

    TDM& m_dm;
    TProgramServices& m_program;
    TRunLock RunLockHandle;
    QLabel* appVersion = nullptr;
    QProgressBar* PB_Progress = nullptr;
    QLabel* StatusPanels[4] = {};
    QLabel* m_noParticipants = nullptr;
    void ShowParticipantsState();
    void SetStatusPanel(int panel, const QString& text);
    QWidget* Panel_UpdateApp = nullptr;
    QLabel* InfoNewVersion = nullptr;
    QPushButton* btnIgnoredNewVersion = nullptr;
    QPushButton* btn_InstallRun = nullptr;
    bool m_shown = false;

    QTreeWidget* TView = nullptr;
    QList<QTreeWidgetItem*> m_nodes;
    QListWidget* DBGFolders = nullptr;
    QPushButton* btn_FolderAdd = nullptr;
    QPushButton* btn_FolderRename = nullptr;
    QPushButton* btn_FolderDelete = nullptr;
    QWidget* m_listArea = nullptr;
    QTableView* EDOGrid = nullptr;
    TDocGridModel* m_grid = nullptr;
    TGridFooter* m_footer = nullptr;
    QLabel* m_listUnreadable = nullptr;
    QLineEdit* m_gridSearch = nullptr;
    TWaitPanel* Panel_Wait = nullptr;
    QProgressBar* PB = nullptr;
    QPushButton* btnProccessCancel = nullptr;
    QWidget* PanelFolders = nullptr;
    QLabel* m_folderDocName = nullptr;
    QListWidget* m_targetFolders = nullptr;
    QProgressBar* PB_SaveToFolder = nullptr;
    QMenu* m_gridMenu = nullptr;
    QMenu* m_foldersMenu = nullptr;
    QMenu* m_menuDocuments = nullptr;
    QMenu* m_menuCreate = nullptr;
    bool m_syncingSelection = false;

    // Open command in progress.
    TThreadWork* m_openJob = nullptr;
    // Folder choice: single (false) or the whole list (true).
    bool m_folderListMode = false;
    // A folder move of the list: the rows as they were when it started, one per timer turn.
    struct FolderMove
    {
        QStringList guids;
        int folderId = 0;
        int next = 0;
        bool suspendedPaint = false;
    };
    std::unique_ptr<FolderMove> m_move;
    QTimer* m_moveTimer = nullptr;
    // The full-text search in progress.
    TFullTextSearchJob* m_search = nullptr;

    // Menus.
    void CreateCommandEntries();
    QAction* AddEntry(QMenu* menu, const QString& name, const QString& caption, void (TFrm_Exchange::*handler)());
    QMenu* m_menuReports = nullptr;
    QAction* pMenu_SigDoc = nullptr;
    QAction* pMenu_SendDocAgain = nullptr;
    TFrm_DocFilter* m_docFilter = nullptr;
    std::shared_ptr<IDocumentWindows> m_documents;
    std::function<void()> m_warmUpViewers;

    // Exports and reports.
    void StartArchiveExport(int mode, const QList<TDocument>& rows, const QString& archive, bool withSignatures);
    void onArchiveExportFinished();
    QList<TDocument> ListedDocuments() const;
    TArchiveExport* m_export = nullptr;
    QString m_errorListFile;
    TFrm_Reports* m_reports = nullptr;
};

// "Сохранить документы без PDF": the list shown packed into a zip archive in the background, without
// print forms. Asks for the archive's name; nothing starts when the list is empty or the dialog is
// cancelled. False when nothing was started.
bool SaveDocumentsWithoutPdf(TDM& dm, IUserNotices& notices, const TClock& clock, QWidget* parent);
