// The main window's folders pane, the moves of documents into folders and the two deletions.

#include "TFrm_Exchange.h"

#include "ProgramServices.h"
#include "TDocGridModel.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// With this many folders the list gets its scroll bar.
constexpr int kFoldersScrollFrom = 16;
// A move of more rows than this stops the grid's repainting while it runs.
constexpr int kMoveRepaintLimit = 50;

// After this call a non-empty list has a current row: the folder whose ID is keepId if it is still
// there, otherwise the first. With IDs 3, 7 and 9, keepId 7 selects the second row, while 8 falls
// back to the first. The old items are destroyed by clear(), so callers keep a folder by its ID
// and not by its item.
void fillFolders(QListWidget* grid, const QList<TFolderRow>& folders, int keepId)
{
    grid->clear();
    for (const TFolderRow& f : folders) {
        auto* item = new QListWidgetItem(f.FOLDERNAME, grid);
        // The ID rides on the item under UserRole, and CurrentFolderId reads it back from there,
        // so row order and duplicate folder names do not matter to the database calls.
        item->setData(Qt::UserRole, f.ID);
        if (f.ID == keepId)
            grid->setCurrentItem(item);
    }
    if (!grid->currentItem() && grid->count() > 0)
        grid->setCurrentRow(0);
}

} // namespace

// The parent must already have a layout, since the controls are added through parent->layout()
// without a check.
void TFrm_Exchange::CreateFoldersPane(QWidget* parent)
{
    auto* caption = new QLabel(u"Мои папки"_s, parent);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    parent->layout()->addWidget(caption);
    DBGFolders = new QListWidget(parent);
    DBGFolders->setObjectName(u"DBGFolders"_s);
    DBGFolders->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // itemClicked comes only from the user's click, so the selections made by fillFolders do not
    // load any documents. A click on the row that is already current does load its list again.
    connect(DBGFolders, &QListWidget::itemClicked, this, [this] { DBGFoldersCellClick(); });
    parent->layout()->addWidget(DBGFolders);

    auto* buttons = new QWidget(parent);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    btn_FolderAdd = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QString(), buttons);
    btn_FolderAdd->setToolTip(u"Добавить новую папку"_s);
    btn_FolderRename = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString(), buttons);
    btn_FolderRename->setToolTip(u"Переименовать папку"_s);
    btn_FolderDelete = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), buttons);
    btn_FolderDelete->setToolTip(u"Удалить папку"_s);
    for (QPushButton* b : {btn_FolderAdd, btn_FolderRename, btn_FolderDelete})
        row->addWidget(b);
    row->addStretch();
    connect(btn_FolderAdd, &QPushButton::clicked, this, &TFrm_Exchange::btn_FolderAddClick);
    connect(btn_FolderRename, &QPushButton::clicked, this, &TFrm_Exchange::btn_FolderRenameClick);
    connect(btn_FolderDelete, &QPushButton::clicked, this, &TFrm_Exchange::btn_FolderDeleteClick);
    parent->layout()->addWidget(buttons);

    // The menu runs the same slots as the three buttons, and these slots act on the current folder
    // of DBGFolders, not on a position handed over by the menu.
    m_foldersMenu = new QMenu(this);
    m_foldersMenu->addAction(u"Добавить папку ..."_s, this, &TFrm_Exchange::btn_FolderAddClick);
    m_foldersMenu->addAction(u"Переименовать папку ..."_s, this, &TFrm_Exchange::btn_FolderRenameClick);
    m_foldersMenu->addAction(u"Удалить папку ..."_s, this, &TFrm_Exchange::btn_FolderDeleteClick);
    DBGFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested position is in viewport coordinates, hence the mapping
    // through viewport() and not through the list itself.
    connect(DBGFolders, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_foldersMenu->popup(DBGFolders->viewport()->mapToGlobal(at)); });
    // The start timer reads the folders once the database is open.
    connect(&m_dm, &TDM::documentListRequested, this, [this] { fillFolders(DBGFolders, m_dm.Folders, -1); });
    // Shows at once whatever m_dm.Folders holds at this moment. The later fills come from the
    // signal above and from RefreshFolders.
    fillFolders(DBGFolders, m_dm.Folders, -1);
}

// Builds the folder chooser that floats over other controls. It is not put into the parent's
// layout, so PlaceOverlays has to size and centre it. It stays hidden until SaveToFolderClick
// fills it.
void TFrm_Exchange::CreateFoldersPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(u"PanelFolders"_s);
    panel->setFrameShape(QFrame::StyledPanel);
    // The panel lies on top of other widgets, and without its own background they could show
    // through.
    panel->setAutoFillBackground(true);
    PanelFolders = panel;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(u"Выберите папку:"_s, panel));
    m_folderDocName = new QLabel(panel);
    m_folderDocName->setWordWrap(true);
    layout->addWidget(m_folderDocName);
    auto* title = new QLabel(u"Папка"_s, panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_targetFolders = new QListWidget(panel);
    m_targetFolders->setObjectName(u"TargetFolders"_s);
    m_targetFolders->setMinimumHeight(180);
    layout->addWidget(m_targetFolders);
    // The bar is used only by a move of the whole list: btn_SaveToFolderClick shows it and
    // EndFolderMove hides it again.
    PB_SaveToFolder = new QProgressBar(panel);
    PB_SaveToFolder->setVisible(false);
    layout->addWidget(PB_SaveToFolder);
    auto* buttons = new QHBoxLayout();
    auto* apply = new QPushButton(u"Применить"_s, panel);
    apply->setObjectName(u"btn_SaveToFolder"_s);
    auto* cancel = new QPushButton(u"Отмена"_s, panel);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &TFrm_Exchange::btn_SaveToFolderClick);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Exchange::btn_SaveToFolderCancelClick);
    // With the width fixed, only the height follows the content. A long document name wraps to
    // more lines and makes the panel taller when PlaceOverlays calls adjustSize.
    panel->setFixedWidth(380);
    panel->hide();
}

// Gives 0 when no row is current. Callers for which that matters test currentItem() first.
int TFrm_Exchange::CurrentFolderId(const QListWidget* grid) const
{
    const QListWidgetItem* item = grid->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QString TFrm_Exchange::CurrentFolderName() const
{
    const QListWidgetItem* item = DBGFolders->currentItem();
    return item ? item->text() : QString();
}

// isHidden tells whether the panel itself was hidden, so the answer does not depend on the main
// window being on screen.
bool TFrm_Exchange::FoldersPanelShown() const
{
    return !PanelFolders->isHidden();
}

// Reads the folders again and rebuilds the pane. A failed read is only logged, and the pane is
// then filled from what m_dm.Folders holds after the call.
void TFrm_Exchange::RefreshFolders()
{
    QString error;
    if (!m_program.Store.DB_GetFolders(m_dm.Folders, error))
        m_dm.Log(error);
    // The current ID is taken as an argument before fillFolders clears the list, which is why the
    // selection survives the rebuild. A folder that has just been deleted is not found, and the
    // first row becomes current.
    fillFolders(DBGFolders, m_dm.Folders, CurrentFolderId(DBGFolders));
    DBGFolders->setVerticalScrollBarPolicy(
        m_dm.Folders.size() >= kFoldersScrollFrom ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---- the folders pane -------------------------------------------------------------------------------

void TFrm_Exchange::DBGFoldersCellClick()
{
    if (DBGFolders->currentItem())
        UpdateDocsFromFolders(CurrentFolderId(DBGFolders));
}

// Common end of adding, renaming and deleting. A failure is logged together with the action's
// name, while the user sees the bare error text and the pane stays as it was. Only a success reads
// the folders again.
void TFrm_Exchange::FolderChanged(bool done, const QString& action, const QString& error)
{
    if (!done) {
        m_dm.Log(u"Ошибка. "_s + action + u": "_s + error);
        Dialogs::Message(this, error);
        return;
    }
    RefreshFolders();
}

void TFrm_Exchange::btn_FolderAddClick()
{
    QString name;
    if (!Dialogs::InputQuery(this, u"Создание новой папки"_s, u"Укажите имя папки: "_s, name) || name.isEmpty())
        return;
    QString error;
    const bool done = m_program.Store.DB_FolderCreate(name, error);
    FolderChanged(done, u"Добавление папки"_s, error);
}

void TFrm_Exchange::btn_FolderRenameClick()
{
    if (!DBGFolders->currentItem())
        return;
    QString name = CurrentFolderName();
    if (!Dialogs::InputQuery(this, u"Изменение имени папки"_s, u"Введите новое имя для папки:"_s, name))
        return;
    // Trimming comes before the test for emptiness, so a name made only of blanks leaves the
    // folder unchanged.
    name = name.trimmed();
    if (name.isEmpty())
        return;
    QString error;
    const bool done = m_program.Store.DB_FolderRename(CurrentFolderId(DBGFolders), name, error);
    FolderChanged(done, u"Изменение имени папки"_s, error);
}

// Deletes the current folder after a confirmation. The refresh that follows moves the selection to
// another folder but does not reload the document list, because only a click does that.
void TFrm_Exchange::btn_FolderDeleteClick()
{
    if (!DBGFolders->currentItem())
        return;
    if (!Dialogs::Confirm(this,
            u"Удалить папку "_s + u'"' + CurrentFolderName() + u'"' + u"?"_s + u"\r\n\r\n"_s
                + u"Примечание: документы, которые были в папке - не удаляются"_s))
        return;
    QString error;
    const bool done = m_program.Store.DB_FolderDelete(CurrentFolderId(DBGFolders), error);
    FolderChanged(done, u"Удаление папки"_s, error);
}

// ---- moving documents into a folder -----------------------------------------------------------------

void TFrm_Exchange::SaveToFolderClick(bool listMode)
{
    // Reading the current record serves as the check that there is a document to move, and it
    // supplies the name shown in the panel. With no record, or while a move is still running, the
    // panel does not open.
    TDocument current;
    QString error;
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(current, error) || FolderMoveRunning())
        return;
    // The mode is kept until the user presses the apply button, where btn_SaveToFolderClick
    // chooses between one document and the whole list.
    m_folderListMode = listMode;
    // The folder chosen the last time is offered again if it still exists.
    fillFolders(m_targetFolders, m_dm.Folders, CurrentFolderId(m_targetFolders));
    m_folderDocName->setText(current.DOCNAME);
    PB_SaveToFolder->setVisible(false);
    // Placing comes after the name is set, because the panel's height, and with it the centred
    // position, depends on how many lines the name takes.
    PlaceOverlays();
    PanelFolders->raise();
    PanelFolders->show();
}

// A running move cannot be cancelled here. The panel stays open with its progress bar until
// EndFolderMove closes it.
void TFrm_Exchange::btn_SaveToFolderCancelClick()
{
    if (!FolderMoveRunning())
        PanelFolders->hide();
}

// Moves the current document at once, or only prepares the move of the whole list and leaves the
// work to FolderMoveNext. The test for a running move keeps a second click from replacing m_move
// halfway.
void TFrm_Exchange::btn_SaveToFolderClick()
{
    if (FolderMoveRunning() || !m_targetFolders->currentItem())
        return;
    const int folderId = CurrentFolderId(m_targetFolders);
    if (!m_folderListMode) {
        TDocument current;
        QString error;
        if (m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(current, error)
            && !m_program.Store.DB_DocumentSetFolder(current.FILEGUID, folderId, error))
            Dialogs::Message(this, error);
        PanelFolders->hide();
        return;
    }
    // The rows as they stand now are moved, one per turn of the message loop, so the window keeps
    // answering and a reload of the list meanwhile changes nothing of the move.
    m_move = std::make_unique<FolderMove>();
    m_move->folderId = folderId;
    const int guidColumn = m_dm.qEDO_Docs.ColumnIndex(u"FILEGUID"_s);
    // Without a FILEGUID column the loop does not run and the move has no documents.
    // FolderMoveNext then ends it on its first call.
    for (int r = 0; r < m_dm.qEDO_Docs.RecordCount() && guidColumn >= 0; ++r)
        m_move->guids << m_dm.qEDO_Docs.Table().Value(r, guidColumn).toString().toUpper();
    PB_SaveToFolder->setRange(0, int(m_move->guids.size()));
    PB_SaveToFolder->setValue(0);
    PB_SaveToFolder->setVisible(true);
    // A list of 50 rows is still repainted, one of 51 is not. suspendedPaint records the choice so
    // that EndFolderMove turns the painting on again only where it was turned off here.
    if (m_move->guids.size() > kMoveRepaintLimit) {
        m_move->suspendedPaint = true;
        EDOGrid->setUpdatesEnabled(false);
    }
    m_moveTimer->start();
}

// The existence of m_move is the only mark of a running move, so it must be reset whenever a move
// ends.
bool TFrm_Exchange::FolderMoveRunning() const
{
    return m_move != nullptr;
}

// Moves one document per call. With three GUIDs the first three calls move them, and the fourth
// finds next equal to the size and ends the move.
void TFrm_Exchange::FolderMoveNext()
{
    if (!m_move) {
        m_moveTimer->stop();
        return;
    }
    if (m_move->next >= m_move->guids.size()) {
        EndFolderMove();
        return;
    }
    const QString guid = m_move->guids[m_move->next];
    QString error;
    const bool ok = m_program.Store.DB_DocumentSetFolder(guid, m_move->folderId, error);
    // Counted before the result is looked at, so the bar and folderMoveStep report documents
    // tried, including one that failed.
    ++m_move->next;
    PB_SaveToFolder->setValue(m_move->next);
    emit folderMoveStep(m_move->next);
    if (!ok) {
        // The first failure ends the move and is shown.
        EndFolderMove();
        // The move must be over before this dialog opens: the dialog runs its own message loop, in
        // which a live timer would go on with the next document. Documents moved before the
        // failure stay in the new folder.
        Dialogs::Message(this, error);
    }
}

// Ends a move after its last document and after a failure alike. suspendedPaint must be read
// before the reset, and the reset comes before folderMoveFinished, so that a receiver of the
// signal already sees FolderMoveRunning() as false.
void TFrm_Exchange::EndFolderMove()
{
    m_moveTimer->stop();
    if (m_move && m_move->suspendedPaint)
        EDOGrid->setUpdatesEnabled(true);
    m_move.reset();
    PanelFolders->hide();
    PB_SaveToFolder->setVisible(false);
    emit folderMoveFinished();
}

// ---- deletions --------------------------------------------------------------------------------------

void TFrm_Exchange::MoveToDeletedClick()
{
    TDocument current;
    QString error;
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(current, error))
        return;
    if (!Dialogs::Confirm(this,
            u"Переместить документ "_s + u'"' + current.DOCNAME + u'"' + u" в папку "_s + u"\"Удаленные\""_s + u"?"_s))
        return;
    ShowWait(true);
    // The deleted documents are kept under folder ID -1, so this is the same call as a move into
    // one of the user's folders, and the document stays in the database.
    if (!m_program.Store.DB_DocumentSetFolder(current.FILEGUID, -1, error)) {
        ShowWait(false);
        Dialogs::Message(this, error);
        return;
    }
    // Index -1 with no condition leaves the stored filter alone, so the same list is read again.
    // UpdateDocs first takes down the wait panel shown above, and StartList puts it up anew.
    UpdateDocs(-1);
}

void TFrm_Exchange::DeleteFromBaseClick()
{
    TDocument current;
    QString error;
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(current, error))
        return;
    if (!Dialogs::Confirm(this, u"Удалить документ "_s + u'"' + current.DOCNAME + u'"' + u" из локальной базы?"_s))
        return;
    ShowWait(true);
    // Unlike the move to the deleted ones, this call gets the whole document record and not just
    // its GUID. The wait panel is taken down before an error is shown.
    if (!m_program.Store.DB_DeleteFile(current, error)) {
        ShowWait(false);
        Dialogs::Message(this, error);
        return;
    }
    UpdateDocs(-1);
}
