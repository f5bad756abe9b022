// The main window's filter tree, document list, wait panel and the open command.

#include "TFrm_Exchange.h"

#include "DocKinds.h"
#include "IDocumentWindows.h"
#include "ProgramServices.h"
#include "TArchiveExport.h"
#include "TDocGridModel.h"
#include "TDocList.h"
#include "TGridFooter.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_Log.h"
#include "Unit_WorkThread.h"
#include "WaitPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- building the controls ------------------------------------------------------------------------

void TFrm_Exchange::CreateFilterTree(QWidget* parent)
{
    TView = new QTreeWidget(parent);
    TView->setObjectName(u"TView"_s);
    TView->setHeaderHidden(true);
    TView->setRootIsDecorated(false);
    // The user cannot fold the branches. They are opened once by expandAll below and stay open.
    TView->setItemsExpandable(false);
    TView->setSelectionBehavior(QAbstractItemView::SelectRows);
    TView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TView->setIndentation(16);
    struct Node
    {
        const char16_t* caption;
        int parent; // index of the parent node, -1 for a top node
        QStyle::StandardPixmap icon;
    };
    // The position in this table is the filter number that TViewClick hands to UpdateDocs and that
    // DocList::FilterCondition turns into SQL. The eleven rows match the range 0 to 10 tested
    // there, so adding or reordering rows means changing those places too. A parent must stand
    // before its children.
    const Node nodes[] = {
        {u"Входящие", -1, QStyle::SP_ArrowDown},
        {u"Сегодня", 0, QStyle::SP_FileIcon},
        {u"Вчера", 0, QStyle::SP_FileIcon},
        {u"За неделю", 0, QStyle::SP_FileIcon},
        {u"На подпись", 0, QStyle::SP_DialogApplyButton},
        {u"Исходящие", -1, QStyle::SP_ArrowUp},
        {u"Сегодня", 5, QStyle::SP_FileIcon},
        {u"Вчера", 5, QStyle::SP_FileIcon},
        {u"За неделю", 5, QStyle::SP_FileIcon},
        {u"Черновики", -1, QStyle::SP_FileDialogDetailedView},
        {u"Удаленные", -1, QStyle::SP_TrashIcon},
    };
    for (const Node& n : nodes) {
        // The parent is looked up among the items already made: a row with parent 5 hangs under
        // the sixth item. This holds only if m_nodes is empty when the loop starts.
        QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(TView) : new QTreeWidgetItem(m_nodes[n.parent]);
        item->setText(0, QString::fromUtf16(n.caption));
        item->setIcon(0, style()->standardIcon(n.icon));
        // The size is taken before the item is appended, so it equals the item's own index: 0 for
        // the first, 5 for the sixth.
        item->setData(0, Qt::UserRole, int(m_nodes.size()));
        m_nodes << item;
    }
    TView->expandAll();
    TView->setCurrentItem(m_nodes[0]);
    connect(TView, &QTreeWidget::itemClicked, this, [this] { TViewClick(); });
    // Activation covers the keyboard. Neither signal comes from setCurrentItem above, so building
    // the tree does not start a load.
    connect(TView, &QTreeWidget::itemActivated, this, [this] { TViewClick(); });
    parent->layout()->addWidget(TView);
}

// Builds the grid with its search row, error label and footer, and ties the grid's selection to
// the current row of m_dm.qEDO_Docs in both directions.
void TFrm_Exchange::CreateGrid(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 4, 4, 4);
    layout->setSpacing(0);
    EDOGrid = new QTableView(parent);
    EDOGrid->setObjectName(u"EDOGrid"_s);
    m_grid = new TDocGridModel(m_dm.qEDO_Docs, this);
    // The header starts with the marks of the order already stored in m_dm, so that it agrees with
    // the order StartList is given by the filters.
    m_grid->SetSortMarks(TDocGridModel::MarksOfOrder(m_dm.OrderSQL));
    EDOGrid->setModel(m_grid);
    EDOGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EDOGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EDOGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EDOGrid->setAlternatingRowColors(true);
    EDOGrid->setWordWrap(false);
    // Qt's own sorting stays off. A click on a title goes to EDOGridTitleBtnClick, which asks the
    // database for a newly ordered list.
    EDOGrid->setSortingEnabled(false);
    EDOGrid->verticalHeader()->setVisible(false);
    EDOGrid->verticalHeader()->setDefaultSectionSize(EDOGrid->fontMetrics().height() + 8);
    EDOGrid->setIconSize(QSize(16, 16));
    QHeaderView* header = EDOGrid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    // Room for two lines of text, as titles may contain a line break; ShowColumnsMenu replaces it
    // with a space.
    header->setMinimumHeight(2 * header->fontMetrics().height() + 10);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    const QList<TDocGridModel::Column>& columns = TDocGridModel::Columns();
    // The date columns take a full time stamp in the window's font.
    const int stampWidth = EDOGrid->fontMetrics().horizontalAdvance(u"00.00.0000 00:00:00"_s) + 16;
    for (int i = 0; i < columns.size(); ++i) {
        const QString field = QString::fromUtf16(columns[i].field);
        const bool stamp = field == u"DT_SEND"_s || field == u"DT_STATUS"_s;
        // A date column is widened when its set width is too small for the font: a set width of
        // 110 with a stamp of 130 gives 130, while 150 would stay 150.
        header->resizeSection(i, stamp ? qMax(columns[i].width, stampWidth) : columns[i].width);
        if (columns[i].fixed)
            header->setSectionResizeMode(i, QHeaderView::Fixed);
        EDOGrid->setColumnHidden(i, columns[i].hidden);
    }
    // Set after the loop so that it has the last word over the sizes and modes given there. The
    // name column takes whatever width the others leave.
    header->setSectionResizeMode(TDocGridModel::ColumnOf(u"DOCNAME"_s), QHeaderView::Stretch);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        EDOGridTitleBtnClick(column, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(header, &QHeaderView::customContextMenuRequested, this, &TFrm_Exchange::ShowColumnsMenu);
    connect(EDOGrid, &QTableView::clicked, this, &TFrm_Exchange::EDOGridCellClick);
    connect(EDOGrid, &QTableView::doubleClicked, this, [this] { EDOGridDblClick(); });
    // The filter catches Enter in the grid, which eventFilter treats like a double click.
    EDOGrid->installEventFilter(this);
    // Must come after setModel, because that call gives the view a new selection model. The
    // handler passes the user's choice on to the dataset; the flag shuts it off while
    // SyncGridSelection is moving the selection the other way.
    connect(
        EDOGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            if (!m_syncingSelection && current.isValid())
                m_dm.qEDO_Docs.SetCurrentRow(current.row());
        });
    connect(&m_dm.qEDO_Docs, &TDocListModel::currentRowChanged, this, [this] { SyncGridSelection(); });
    // A model reset makes the view forget its current row, so the selection is restored from the
    // dataset and the count is written anew.
    connect(m_grid, &QAbstractItemModel::modelReset, this, [this] {
        SyncGridSelection();
        UpdateFooter();
    });
    // The grid's search panel: typing finds the next listed document whose shown texts hold the text.
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(0, 0, 0, 4);
    searchRow->addWidget(new QLabel(u"Поиск:"_s, parent));
    m_gridSearch = new QLineEdit(parent);
    m_gridSearch->setObjectName(u"GridSearch"_s);
    m_gridSearch->setClearButtonEnabled(true);
    m_gridSearch->setPlaceholderText(u"текст в списке (Enter - следующий)"_s);
    m_gridSearch->setMaximumWidth(360);
    searchRow->addWidget(m_gridSearch);
    searchRow->addStretch();
    layout->addLayout(searchRow);
    // textEdited reports only changes made by the user. Typing searches from the current row
    // itself, while Enter starts one row further.
    connect(m_gridSearch, &QLineEdit::textEdited, this, [this] { FindInGrid(false); });
    connect(m_gridSearch, &QLineEdit::returnPressed, this, [this] { FindInGrid(true); });
    // A list the database would not give: said above the grid, so that no empty grid passes for an empty
    // inbox, and rows of an earlier load for the current ones.
    m_listUnreadable = new QLabel(parent);
    m_listUnreadable->setObjectName(u"ListUnreadable"_s);
    m_listUnreadable->setWordWrap(true);
    m_listUnreadable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_listUnreadable->setStyleSheet(u"QLabel { color: #a00000; font-weight: bold; padding: 4px 0px; }"_s);
    m_listUnreadable->setVisible(false);
    layout->addWidget(m_listUnreadable);
    // An empty error means that the list was read, and hides the label. Otherwise the label gives
    // the reason, and adds that older documents are shown if the dataset still has rows. The
    // footer is refreshed in both cases, since its text depends on the error too.
    connect(&m_dm, &TDM::documentListRead, this, [this](const QString& error) {
        m_listUnreadable->setText(error.isEmpty() ? QString()
                                                  : u"Список документов не прочитан из базы данных"_s
                    + (m_dm.qEDO_Docs.RecordCount() > 0 ? u" (показаны документы, прочитанные раньше)"_s : QString())
                    + u": "_s + error);
        m_listUnreadable->setVisible(!error.isEmpty());
        UpdateFooter();
    });
    layout->addWidget(EDOGrid, 1);

    m_footer = new TGridFooter(EDOGrid, parent);
    m_footer->setObjectName(u"Footer"_s);
    layout->addWidget(m_footer);
    UpdateFooter();
}

// PB and btnProccessCancel are taken from inside the wait panel as shortcuts and are not created
// separately.
void TFrm_Exchange::CreateWaitPanel(QWidget* parent)
{
    Panel_Wait = new TWaitPanel(parent);
    Panel_Wait->SetCaption(u"Пожалуйста, подождите ..."_s);
    PB = Panel_Wait->Bar();
    btnProccessCancel = Panel_Wait->CancelButton();
    connect(Panel_Wait, &TWaitPanel::cancelClicked, this, &TFrm_Exchange::btnProccessCancelClick);
}

// Needs EDOGrid, so CreateGrid has to run first.
void TFrm_Exchange::CreatePopups()
{
    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(u"Мои папки: Сохранить документ ..."_s, this, [this] { SaveToFolderClick(false); });
    m_gridMenu->addAction(u"Мои папки: Сохранить документы ..."_s, this, [this] { SaveToFolderClick(true); });
    m_gridMenu->addSeparator();
    QMenu* remove = m_gridMenu->addMenu(u"Удалить документ"_s);
    remove->addAction(u"Переместить в Удаленные"_s, this, &TFrm_Exchange::MoveToDeletedClick);
    remove->addAction(u"Удалить полностью из базы"_s, this, &TFrm_Exchange::DeleteFromBaseClick);
    EDOGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EDOGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's commands act on the current record, so the row under the pointer is made
        // current before the menu opens. A click below the last row leaves the current record as
        // it was.
        const QModelIndex index = EDOGrid->indexAt(at);
        if (index.isValid())
            m_dm.qEDO_Docs.SetCurrentRow(index.row());
        pmDocsPopup();
        m_gridMenu->popup(EDOGrid->viewport()->mapToGlobal(at));
    });
}

// Finds the documents linked to the current one and hands them to the document windows. A failed
// query is logged and shown. Without a current record nothing happens, and without m_documents the
// result is not displayed.
void TFrm_Exchange::LinkedDocsClick()
{
    TDocument document;
    QString error;
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(document, error))
        return;
    ClientDataSet linked;
    if (!m_program.Queries.Get_LinkedDocs(document.FILEGUID, linked, error)) {
        m_dm.Log(error);
        Dialogs::Warning(this, error);
        return;
    }
    if (m_documents)
        m_documents->ShowLinkedDocs(linked, document.DOCNAME + u". Связанные документы"_s);
}

void TFrm_Exchange::ShowColumnsMenu(const QPoint& at)
{
    // Hidden columns can be shown by the user; the mark and the name always stay.
    QMenu menu(this);
    const QList<TDocGridModel::Column>& columns = TDocGridModel::Columns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString title = m_grid->headerData(i, Qt::Horizontal).toString().replace(u'\n', u' ').trimmed();
        // Columns without a caption and the name column get no entry, so the user cannot hide them
        // here.
        if (QString::fromUtf16(columns[i].caption).isEmpty() || QString::fromUtf16(columns[i].field) == u"DOCNAME"_s)
            continue;
        QAction* a = menu.addAction(title);
        a->setCheckable(true);
        // The tick is set before toggled is connected, so that building the menu does not itself
        // change a column.
        a->setChecked(!EDOGrid->isColumnHidden(i));
        connect(a, &QAction::toggled, this, [this, i](bool on) { EDOGrid->setColumnHidden(i, !on); });
    }
    menu.exec(EDOGrid->horizontalHeader()->mapToGlobal(at));
}

// Watches two widgets. A resize or show of the list area moves the floating panel and then goes on
// its normal way. Enter in the grid opens the document and is swallowed, so the grid does not
// handle the key as well.
bool TFrm_Exchange::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listArea && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceOverlays();
    if (watched == EDOGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EDOGridDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Centres the folder panel over the list area. Either pointer may still be null while the window
// is being built, hence the tests.
void TFrm_Exchange::PlaceOverlays()
{
    if (!m_listArea)
        return;
    const QRect area = m_listArea->rect();
    if (PanelFolders) {
        PanelFolders->adjustSize();
        // The size must be settled by adjustSize first. In an area of 1000 by 600 the centre is
        // (499, 299), and a panel of 380 by 300 goes to (309, 149).
        PanelFolders->move(area.center() - QPoint(PanelFolders->width() / 2, PanelFolders->height() / 2));
    }
}

// ---- wait panel -------------------------------------------------------------------------------------

void TFrm_Exchange::ShowWait(bool shown, const QString& caption)
{
    // An empty caption brings back the standard text, so a special caption of an earlier wait does
    // not linger.
    if (shown)
        Panel_Wait->Start(caption.isEmpty() ? u"Пожалуйста, подождите ..."_s : caption);
    else
        Panel_Wait->Stop();
}

bool TFrm_Exchange::WaitPanelShown() const
{
    return !Panel_Wait->isHidden();
}

QString TFrm_Exchange::WaitPanelCaption() const
{
    return Panel_Wait->Caption();
}

void TFrm_Exchange::btnProccessCancelClick()
{
    // The cancel button only hides itself; the running work sees it and stops.
    btnProccessCancel->setVisible(false);
    CancelSearch();
    // The export object exists only at times, so it is tested, while the search is told to cancel
    // in every case.
    if (m_export)
        m_export->Cancel();
}

// ---- filters ----------------------------------------------------------------------------------------

bool TFrm_Exchange::StartList(const QString& order)
{
    // With a load already running, nothing is touched, not even the wait panel. If the start
    // itself fails, the panel shown just before is taken down. After a successful start it is left
    // on screen, as the load goes on after the return.
    if (m_dm.DocumentListRunning())
        return false;
    ShowWait(true);
    if (!m_dm.StartDocumentList(order)) {
        ShowWait(false);
        return false;
    }
    return true;
}

// Sets the filter and reads the list. An index from 0 to 10 chooses a filter of the tree, and a
// non-empty condition replaces it. With an index outside the range and no condition, as in
// UpdateDocs(-1), the stored filter is used again.
void TFrm_Exchange::UpdateDocs(int index, const QString& condition, const QVariantMap& params)
{
    ShowWait(false);
    if (index >= 0 && index <= 10) {
        const TListCondition filter
            = DocList::FilterCondition(index, m_program.Own.Get_IDUsers(), m_program.Clock.Now());
        m_dm.WhereSQL = filter.sql;
        m_dm.WhereParams = filter.params;
    }
    if (!condition.isEmpty()) {
        // The SQL and its parameters are replaced together, since the parameters belong to that
        // text.
        m_dm.WhereSQL = condition;
        m_dm.WhereParams = params;
    }
    // The filter is already stored here, but the load in progress is not restarted; the user is
    // only told to wait.
    if (m_dm.DocumentListRunning()) {
        m_program.Notices.Show_Inf_Form(
            u"Запрос к базе"_s, u"Подожите, предыдуший запрос еще не завершился..."_s, 0, 10);
        return;
    }
    StartList(m_dm.OrderSQL);
}

// Shows one folder's documents with the same stored filter fields as UpdateDocs, so a later
// UpdateDocs(-1) reads this folder again. If a load is already running, StartList returns without
// a notice.
void TFrm_Exchange::UpdateDocsFromFolders(int folderId)
{
    const TListCondition filter = DocList::FolderCondition(folderId);
    m_dm.WhereSQL = filter.sql;
    m_dm.WhereParams = filter.params;
    StartList(m_dm.OrderSQL);
}

void TFrm_Exchange::TViewClick()
{
    QTreeWidgetItem* item = TView->currentItem();
    // The number stored on the node is the filter number. Without a current node the first filter,
    // 0, is used.
    UpdateDocs(item ? item->data(0, Qt::UserRole).toInt() : 0);
}

// ---- grid -------------------------------------------------------------------------------------------

void TFrm_Exchange::EDOGridTitleBtnClick(int column, bool add)
{
    // The click must change the marks first, because OrderText is asked for the new order right
    // after it. With Ctrl held, add is true.
    m_grid->ClickTitle(column, add);
    // The list is sorted by the database, never in the grid.
    StartList(m_grid->OrderText());
}

// Only a click on the status cell of a document in the ExchangeError state shows something, and
// only if there is a status text to show.
void TFrm_Exchange::EDOGridCellClick(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != TDocGridModel::ColumnOf(u"ID_STATUS"_s))
        return;
    if (m_grid->Value(index.row(), u"ID_STATUS"_s).toInt() != DocStatus::ExchangeError)
        return;
    const QString status = m_grid->Value(index.row(), u"STATUS"_s).toString();
    if (!status.isEmpty())
        Dialogs::Warning(this, u"Статус документа:\r\n"_s + status);
}

// Brings the grid's selection to the dataset's current row. A negative row means that there is no
// current record, and the selection is cleared.
void TFrm_Exchange::SyncGridSelection()
{
    const int row = m_dm.qEDO_Docs.CurrentRow();
    // While this is set, the grid's currentRowChanged handler does not write back to the dataset.
    // The selection signals arrive during the calls below, so the flag can be dropped directly
    // after them.
    m_syncingSelection = true;
    if (row < 0) {
        EDOGrid->clearSelection();
    } else {
        const QModelIndex index = m_grid->index(row, TDocGridModel::ColumnOf(u"DOCNAME"_s));
        EDOGrid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EDOGrid->scrollTo(index);
    }
    m_syncingSelection = false;
}

// The count is replaced by words only when there are no rows and the last read failed. No rows
// without an error gives 0, and 12 rows from an earlier load still give 12, with the label above
// the grid telling of the error.
void TFrm_Exchange::UpdateFooter()
{
    m_footer->SetText(TDocGridModel::ColumnOf(u"DT_SEND"_s), u"В списке:"_s);
    const int count = m_dm.qEDO_Docs.RecordCount();
    m_footer->SetText(TDocGridModel::ColumnOf(u"DOCNAME"_s),
        count == 0 && !m_dm.DocumentListError().isEmpty() ? u"не прочитан"_s : QString::number(count));
}

QString TFrm_Exchange::ListUnreadableText() const
{
    // isVisibleTo ignores whether the main window itself is on screen, so the text is returned
    // even while the window is hidden.
    return m_listUnreadable->isVisibleTo(this) ? m_listUnreadable->text() : QString();
}

// Joins the two footer cells with a space, for example "В списке: 12".
QString TFrm_Exchange::FooterText() const
{
    return m_footer->Text(TDocGridModel::ColumnOf(u"DT_SEND"_s)) + u' '
        + m_footer->Text(TDocGridModel::ColumnOf(u"DOCNAME"_s));
}

// ---- opening a document -----------------------------------------------------------------------------

void TFrm_Exchange::EDOGridDblClick()
{
    ShowWait(false);
    // One document is opened at a time. Until onFinishDocExport clears m_openJob, another double
    // click or Enter starts no second job.
    if (m_openJob)
        return;
    TDocViewInfo info;
    QString error;
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(info.Document, error))
        return;
    if (info.Document.FILETYPE == DocKinds::SignatureContainer) {
        // A signature container is shown through the document it signs.
        info.ContainerGUID = info.Document.FILEGUID;
        // The container's own GUID has been saved before info.Document is replaced by the parent,
        // because onFinishDocExport needs it to mark the right record as read.
        const QString parent = info.Document.PARENTFILEGUID;
        TDocument parentDoc;
        // A failed query and a parent that is not in the database both end the open. In the second
        // case error is empty, and a text naming the missing GUID is shown.
        if (!m_program.Store.DB_GetDocumentInfo(parent, parentDoc, error) || parentDoc.FILEGUID.isEmpty()) {
            m_program.Notices.ShowMessageFrm(
                error.isEmpty() ? u"Документ не найден в базе данных: FILEGUID="_s + parent : error);
            return;
        }
        info.Document = parentDoc;
    }
    // Taken only now, after a container may have been exchanged for its parent, so that these
    // fields belong to the document that will be exported.
    info.FILEGUID = info.Document.FILEGUID;
    info.USERVIEWDOC = info.Document.USERVIEWDOC;
    auto* job = m_dm.NewThreadWork();
    job->ThreadWorkTask = WorkTask::ExportDoc;
    job->ViewInfo = info;
    // The job can outlast the window. QPointer turns null when the window is destroyed, and the
    // callback then does nothing.
    QPointer<TFrm_Exchange> self(this);
    job->OnTerminate = [self](TThreadWork* finished) {
        if (self)
            self->onFinishDocExport(finished);
    };
    // Stored before Start, so that onFinishDocExport has the last word on the pointer however soon
    // the job ends.
    m_openJob = job;
    ShowWait(true);
    job->Start();
}

// Second half of an open: shows the exported file or explains why it cannot, marks the document as
// read and reloads the list.
void TFrm_Exchange::onFinishDocExport(TThreadWork* job)
{
    // Cleared before anything is displayed, so this finished job no longer blocks the next open.
    m_openJob = nullptr;
    ShowWait(false);
    Log(u"onFinishDocExport"_s);
    // info and document refer into the job and are valid only as long as it lives.
    TDocViewInfo& info = job->ViewInfo;
    TDocument& document = info.Document;
    QString text = job->ErrorText;
    bool shown = false;
    // The viewer is tried only after an export without error. It gets text by name, and when it
    // reports failure the message below is built from what text then holds.
    if (text.isEmpty() && m_documents)
        shown = m_documents->DocumentView(info.FilePath, document, text);
    else if (text.isEmpty())
        text = u"Документ не может быть отображен в программе"_s;
    if (!shown) {
        // An answer without its stored document was read and written all right: it is only its page that
        // cannot be, and the temporary file is nothing the user looks for.
        const QString message = info.WithoutPage
            ? u"Документ "_s + document.DOCNAME + u" не может быть показан на странице документа:\r\n"_s + text
            : u"Выявлена ошибка при чтении файла:\r\n"_s + info.FilePath + u"\r\n"_s + u"Описание ошибки:"_s + u"\r\n"_s
                + text;
        m_dm.Log(u"@7 "_s + message);
        // Without the card window every failed view is told, so that an open never ends in silence. An
        // informal file has no print form by its nature: its card is its view, not an error. A failed export
        // (an answer whose document is not stored) is told before the card, which alone cannot say why. A
        // kind with a print form whose page could not be built (a file cut short) is told why, as its viewer
        // tells it of a file too large to build in place, and gets no card meant for the kinds without one.
        const bool pageFailed
            = m_documents && job->ErrorText.isEmpty() && DocKinds::ViewOf(document.FILETYPE) != DocKinds::View::None;
        if (document.FILETYPE == DocKinds::SignatureContainer || !m_documents || !job->ErrorText.isEmpty()
            || pageFailed)
            Dialogs::Error(this, message);
        if (m_documents && !pageFailed)
            m_documents->ShowUnknownTypeCard(document);
    }
    // Done whether or not the view succeeded, and skipped when USERVIEWDOC is a single dot.
    if (info.USERVIEWDOC != u"."_s) {
        // For a signature container the container's record is marked, not the parent that was
        // displayed. A value counts only at 36 characters, the length of a GUID with hyphens and
        // without braces; otherwise the document's own GUID is used.
        const QString guid = info.ContainerGUID.size() == 36 ? info.ContainerGUID : info.FILEGUID;
        QString error;
        if (!m_program.Store.DB_DocumentSetRead(guid, error)) {
            m_dm.Log(
                u"Ошибка при обновлении статуса (просмотрено) для FileGUID="_s + guid + u" текст ошибки: "_s + error);
            Dialogs::Warning(this, u"Ошибка при обновлении статуса (просмотрено)\r\nтекст ошибки: "_s + error);
        }
    }
    ShowWait(false);
    // The list is read again with the unchanged filter and order, so that it reflects the new
    // mark. If a load is already running, this call does nothing.
    StartList(m_dm.OrderSQL);
    emit documentOpened();
}

// Searches the visible columns and makes the first matching row current. Returns false for a blank
// text, an empty list or no match, and only the last of these colours the field.
bool TFrm_Exchange::FindInGrid(bool next)
{
    const QString text = m_gridSearch->text().trimmed();
    QPalette palette = m_gridSearch->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    // Takes away the colour left by an earlier miss before the new search begins.
    m_gridSearch->setPalette(palette);
    const int rows = m_grid->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    // From the current row on (the one after it for "next"), round the end back to the top.
    const int current = qMax(m_dm.qEDO_Docs.CurrentRow(), 0);
    // Without next, the current row is tested first, so typing more letters stays on it as long as
    // it still matches. With next, it is tested last: in five rows with row 4 current, start is 5
    // and the order is 0, 1, 2, 3, 4.
    const int start = next ? current + 1 : current;
    for (int i = 0; i < rows; ++i) {
        const int row = (start + i) % rows;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (EDOGrid->isColumnHidden(c))
                continue;
            if (m_grid->index(row, c).data().toString().contains(text, Qt::CaseInsensitive)) {
                // Only the dataset is told. Its currentRowChanged signal leads to
                // SyncGridSelection, which selects the row and scrolls to it.
                m_dm.qEDO_Docs.SetCurrentRow(row);
                return true;
            }
        }
    }
    // No row matched in a full round. The field is tinted and the current document stays where it
    // was.
    palette.setColor(QPalette::Base, QColor(255, 226, 213));
    m_gridSearch->setPalette(palette);
    return false;
}
