/*
 * Shows a two-page dialog for finding an exchange participant: one page queries the operator, the
 * other edits a local directory of recipients. The window holds the controls, while m_search runs
 * the request and its waiting state, and m_directory loads, changes and saves the local table.
 * Input is copied into m_search before a search, and showState copies its state back to the
 * controls whenever stateChanged arrives. Both grids move their table's current record along with
 * the selected row, and the selection, deletion and detail code relies on that record.
 */
#include "TFrm_UsersSearch.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "FieldTitlesModel.h"
#include "GridEnterKey.h"
#include "ParticipantColumns.h"
#include "ProgramServices.h"
#include "Unit_DBGrids.h"
#include "Unit_Dialogs.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QAbstractProxyModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The local directory edited in place: every posted change is stamped like any other posting.
class TLocalRecipientsModel : public ClientDataSetModel
{
public:
    TLocalRecipientsModel(ClientDataSet* table, const TClock& clock, QObject* parent)
        : ClientDataSetModel(table, parent)
        , m_clock(clock)
    {
    }

    // The two date fields and the status stay closed to typing. A click on the status cell changes
    // it through localCellClicked instead.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = ClientDataSetModel::flags(index);
        const QString name = dataset()->FieldDefs()[index.column()].name;
        if (name != u"DT_Add"_s && name != u"DT_Change"_s && name != u"ID_Status"_s)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Posts one cell at a time: the record is located, opened for editing, changed, stamped and
    // posted. Returning false tells the view that the value was not taken.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        ClientDataSet* table = dataset();
        try {
            // Model rows count from 0 and records from 1, so row 0 is record 1.
            table->SetRecNo(index.row() + 1);
            table->Edit();
            // A cleared cell is stored as null, not as an empty string.
            table->Field(index.column()).SetValue(value.toString().isEmpty() ? QVariant() : value);
            // This has to come between the new value and Post, so that the stamp is written with
            // the same change.
            TLocalRecipients::BeforePost(*table, m_clock.Now());
            table->Post();
        } catch (const DataSetError& e) {
            // Leaves the edit state, so that a refused value does not remain pending in the
            // record.
            table->Cancel();
            XLog(u"Справочник получателей: "_s + e.message());
            return false;
        }
        return true;
    }

private:
    // Held by reference, so the clock must outlive the model.
    const TClock& m_clock;
};

// Keeps the table's current record on the row selected in the grid. Call it after setModel,
// because the view gets a new selection model there and a connection to the former one would no
// longer follow the grid.
void followCursor(QTableView* grid, ClientDataSet* table)
{
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
        [grid, table](const QModelIndex& current) {
            // The view's row can differ from the table's when the grid is sorted, so it is
            // translated first; a negative result means there is no record to go to.
            const int row = SourceRow(grid, current);
            if (row >= 0 && table->Active())
                table->SetRecNo(row + 1);
        });
}

QTableView* makeGrid(QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them.
    // Enter is handled separately here by the search fields and the grids.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrm_UsersSearch::TFrm_UsersSearch(TProgramServices& services, QWidget* parent)
    : QDialog(parent)
    , m_found(CDS_EDO_UsersSearch)
    , m_local(CDS_LocalRecipients)
    , m_clock(services.Clock)
    , m_search(services.Requests, services.Notices, CDS_EDO_UsersSearch)
    , m_directory(CDS_LocalRecipients, services.Clock)
{
    // The table is created before the pages, whose models are built over its fields.
    TLocalRecipients::CreateTable(CDS_LocalRecipients);
    setWindowTitle(u"Поиск пользователей"_s);
    m_search.Warn = [this](const QString& text) { Dialogs::OpenWarning(this, text); };

    Pages = new QTabWidget(this);
    Pages->addTab(buildOperatorPage(), u" Поиск у Оператора ЭДО "_s);
    Pages->addTab(buildLocalPage(), u" Мой справочник "_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    Pages->setCurrentIndex(0);

    connect(&m_search, &TUsersSearch::stateChanged, this, &TFrm_UsersSearch::showState);
    connect(&m_search.Wait(), &TRequestWait::progress, this, [this](int turn) { PB->setValue(turn); });

    QString error;
    // Loading comes after the pages are built; a failure is reported in a warning and the window
    // still opens.
    reportDirectory(m_directory.Load(error), error);
    showState();
}

QWidget* TFrm_UsersSearch::buildOperatorPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout;
    ID_User = new QLineEdit(page);
    OrganizationINN = new QLineEdit(page);
    OrganizationName = new QLineEdit(page);
    UFN = new QLineEdit(page);
    form->addRow(u"Идентификатор"_s, ID_User);
    form->addRow(u"ИНН"_s, OrganizationINN);
    form->addRow(u"Организация"_s, OrganizationName);
    form->addRow(u"Фамилия"_s, UFN);
    for (QLineEdit* edit : {ID_User, OrganizationINN, OrganizationName, UFN})
        connect(edit, &QLineEdit::returnPressed, this, &TFrm_UsersSearch::btn_SearchClick);

    btn_Search = button(u"Поиск"_s, page);
    btn_Clear = button(u"Очистить"_s, page);
    btn_select = button(u"Выбрать"_s, page);
    // The menu opens the window to look only; callers that want a participant back show the button.
    btn_select->hide();
    connect(btn_Search, &QPushButton::clicked, this, &TFrm_UsersSearch::btn_SearchClick);
    connect(btn_Clear, &QPushButton::clicked, this, &TFrm_UsersSearch::btn_ClearClick);
    connect(btn_select, &QPushButton::clicked, this, &TFrm_UsersSearch::btn_selectClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Search);
    buttons->addWidget(btn_Clear);
    buttons->addStretch();
    buttons->addWidget(btn_select);

    PanelWait = new QWidget(page);
    auto* wait = new QVBoxLayout(PanelWait);
    wait->addWidget(new QLabel(u"Подождите, выполняется запрос к Quillvane.АРМ ..."_s, PanelWait));
    PB = new QProgressBar(PanelWait);
    // The scale is the number of waiting turns, so the turn from the progress signal goes to the
    // bar unconverted.
    PB->setRange(0, TRequestWait::kTurns);
    wait->addWidget(PB);

    GridResult = makeGrid(page);
    m_resultModel = new ClientDataSetModel(&m_found, this);
    auto* resultTitles = new FieldTitlesModel(OperatorSearchTitles(), this);
    resultTitles->SetYesNoFields({u"CS"_s});
    resultTitles->setSourceModel(m_resultModel);
    GridResult->setModel(resultTitles);
    GridResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Add_Sort(GridResult, false);
    // Slots run in the order they were connected, so this must stay ahead of the showDetails
    // connection: the table has to be on the new record before the details are read from it.
    followCursor(GridResult, &m_found);
    connect(
        GridResult->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrm_UsersSearch::showDetails);
    const auto chooseResult = [this] {
        // Double click and Enter choose a participant only where the caller has shown the button;
        // otherwise they do nothing.
        if (btn_select->isVisible())
            btn_selectClick();
    };
    connect(GridResult, &QTableView::doubleClicked, this, chooseResult);
    GridEnterKey::Install(GridResult, chooseResult);

    PanelDetails = new QLabel(page);
    PanelDetails->setWordWrap(true);
    // Field values are shown literally, even if they contain something that looks like markup.
    PanelDetails->setTextFormat(Qt::PlainText);
    PanelDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(PanelWait);
    layout->addWidget(GridResult, 1);
    layout->addWidget(PanelDetails);
    return page;
}

QWidget* TFrm_UsersSearch::buildLocalPage()
{
    auto* page = new QWidget(this);
    GridLocal = makeGrid(page);
    m_localModel = new TLocalRecipientsModel(&m_local, m_clock, this);
    auto* localTitles = new FieldTitlesModel(LocalRecipientsTitles(), this);
    localTitles->setSourceModel(m_localModel);
    GridLocal->setModel(localTitles);
    // Double click, the edit key or typing opens a cell, while Enter is installed below as
    // choosing the current recipient.
    GridLocal->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Add_Sort(GridLocal, false);
    followCursor(GridLocal, &m_local);
    connect(GridLocal, &QTableView::clicked, this, &TFrm_UsersSearch::localCellClicked);
    GridEnterKey::Install(GridLocal, [this] { localSelect(); });

    btn_LocalSelect = button(u"Выбрать"_s, page);
    btn_LocalDelete = button(u"Удалить запись"_s, page);
    btn_LocalAdd = button(u"Добавить"_s, page);
    btn_LocalCancel = button(u"Отмена"_s, page);
    btn_GarHelp = button(u"?"_s, page);
    btn_GarFind = button(u"Найти"_s, page);
    btn_GarHelp->setToolTip(u"Код ГАР"_s);
    connect(btn_LocalSelect, &QPushButton::clicked, this, &TFrm_UsersSearch::localSelect);
    connect(btn_LocalDelete, &QPushButton::clicked, this, &TFrm_UsersSearch::localDelete);
    connect(btn_LocalAdd, &QPushButton::clicked, this, &TFrm_UsersSearch::localAdd);
    connect(btn_LocalCancel, &QPushButton::clicked, this, &TFrm_UsersSearch::localCancel);
    connect(btn_GarHelp, &QPushButton::clicked, this, [this] {
        Dialogs::OpenWarning(this, u"Уникальный номер адреса объекта адресации в государственном адресном реестре"_s);
    });
    connect(btn_GarFind, &QPushButton::clicked, this, &TFrm_UsersSearch::garFind);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(u"Код ГАР:"_s, page));
    buttons->addWidget(btn_GarHelp);
    buttons->addWidget(btn_GarFind);
    buttons->addStretch();
    buttons->addWidget(btn_LocalAdd);
    buttons->addWidget(btn_LocalDelete);
    buttons->addWidget(btn_LocalSelect);
    buttons->addWidget(btn_LocalCancel);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GridLocal, 1);
    layout->addLayout(buttons);
    return page;
}

void TFrm_UsersSearch::showEvent(QShowEvent* event)
{
    setMinimumSize(900, 420);
    QDialog::showEvent(event);
}

// Accepting, rejecting and closing a QDialog lead here, so a request still waiting is cancelled on
// each of these ways out. The state is shown again to take the waiting panel off before the window
// is hidden.
void TFrm_UsersSearch::done(int result)
{
    if (m_search.Wait().Waiting()) {
        m_search.Cancel();
        showState();
    }
    QDialog::done(result);
}

// Brings the controls in line with m_search, overwriting the four search fields with its values.
// It needs both pages built, as it touches their widgets without checking them.
void TFrm_UsersSearch::showState()
{
    const QSignalBlocker b1(ID_User), b2(OrganizationINN), b3(OrganizationName), b4(UFN);
    ID_User->setText(m_search.ID_User);
    OrganizationINN->setText(m_search.OrganizationINN);
    OrganizationName->setText(m_search.OrganizationName);
    UFN->setText(m_search.UFN);
    const bool waiting = m_search.Wait().Waiting();
    PanelWait->setVisible(waiting);
    if (waiting)
        PB->setValue(m_search.Wait().Turn());
    btn_Search->setEnabled(!waiting);
    GridResult->setVisible(m_search.ResultVisible());
    PanelDetails->setVisible(m_search.DetailsVisible());
    // The first row is selected only when none is current, so a later state change keeps the
    // user's row. Selecting it also moves the table to its first record through followCursor.
    if (m_search.ResultVisible() && GridResult->model()->rowCount() > 0 && !GridResult->currentIndex().isValid()) {
        // Each column as wide as its title and values, so that no title is cut.
        GridResult->resizeColumnsToContents();
        GridResult->setCurrentIndex(GridResult->model()->index(0, 0));
    }
    // Called explicitly because the row may not have changed, for instance when the result is
    // empty and the former details must go.
    showDetails();
}

// Describes the table's current record, not a row passed in, so the table must be positioned
// before the call.
void TFrm_UsersSearch::showDetails()
{
    ClientDataSet& r = m_found;
    if (!r.Active() || r.IsEmpty()) {
        PanelDetails->clear();
        return;
    }
    const auto text = [&](const QString& name) { return FieldText(r, name); };
    QStringList address;
    for (const char16_t* name :
        {u"Index", u"Region", u"Area", u"City", u"Locality", u"Street", u"Home", u"Home_Litera", u"Apartment"}) {
        const QString part = text(QString::fromUtf16(name));
        // Empty parts are skipped so that no stray commas appear: an index of 101000, no region, a
        // city and house 5 give the index, the city and 5, separated by commas.
        if (!part.isEmpty())
            address << part;
    }
    PanelDetails->setText(text(u"Organization"_s) + u"\nИНН/КПП: "_s + text(u"INN"_s) + u" / "_s + text(u"KPP"_s)
        + u"\nАдрес: "_s + address.join(u", "_s) + u"\nТелефон: "_s + text(u"Phone"_s) + u"   E-mail: "_s
        + text(u"Email"_s) + u"\nБанк: "_s + text(u"Bank_info"_s) + u" БИК "_s + text(u"BIC"_s)
        + (text(u"CS"_s) == u"1"_s ? QString() : u"\nУчетная запись заблокирована"_s));
}

void TFrm_UsersSearch::btn_ClearClick()
{
    m_search.btn_ClearClick();
}

void TFrm_UsersSearch::btn_SearchClick()
{
    // The typed text must reach m_search before the search starts, since showState writes the
    // stored values back over the fields.
    m_search.ID_User = ID_User->text();
    m_search.OrganizationINN = OrganizationINN->text();
    m_search.OrganizationName = OrganizationName->text();
    m_search.UFN = UFN->text();
    m_search.btn_SearchClick();
}

void TFrm_UsersSearch::btn_selectClick()
{
    // The window closes only when m_search confirms a choice; otherwise it stays open.
    if (m_search.btn_selectClick())
        accept();
}

// A failure with an empty error text passes silently, which lets an operation end without success
// and without a warning.
void TFrm_UsersSearch::reportDirectory(bool ok, const QString& error)
{
    if (!ok && !error.isEmpty())
        Dialogs::OpenWarning(this, error);
}

void TFrm_UsersSearch::SaveLocalRecipients()
{
    QString error;
    reportDirectory(m_directory.SaveLocalRecipients(error), error);
}

// The chosen recipient goes into m_search.SelectedUser. The warning depends on the error text and
// the closing on the result, so a choice can succeed and still show a warning, and a refusal
// without text just leaves the window open.
void TFrm_UsersSearch::localSelect()
{
    QString error;
    const bool chosen = m_directory.SelectCurrent(m_search.SelectedUser, error);
    reportDirectory(error.isEmpty(), error);
    if (chosen)
        accept();
}

void TFrm_UsersSearch::localDelete()
{
    QString error;
    reportDirectory(m_directory.DeleteCurrent(error), error);
}

void TFrm_UsersSearch::localAdd()
{
    m_directory.Add();
    // Rows count from 0: with 3 rows the last is 2, and an empty grid gives -1, so nothing is
    // selected.
    const int last = GridLocal->model()->rowCount() - 1;
    if (last >= 0)
        GridLocal->setCurrentIndex(GridLocal->model()->index(last, 0));
}

// Closes without choosing a recipient, but writes the directory first, so edits made in the grid
// are kept. A failed save is reported and does not hold the window open.
void TFrm_UsersSearch::localCancel()
{
    SaveLocalRecipients();
    reject();
}

void TFrm_UsersSearch::localCellClicked(const QModelIndex& index)
{
    ClientDataSet& table = m_local;
    const int row = SourceRow(GridLocal, index);
    if (row < 0 || !table.Active() || table.IsEmpty())
        return;
    // Only the status column reacts to a single click; clicks elsewhere just select the row.
    if (table.FieldDefs()[index.column()].name.compare(u"ID_Status"_s, Qt::CaseInsensitive) != 0)
        return;
    // CycleMark takes no row and works on the table's current record, so the table is placed on
    // the clicked one first. With sorting, the top row of the grid may be source row 4, which is
    // record 5.
    table.SetRecNo(row + 1);
    QString error;
    reportDirectory(m_directory.CycleMark(error), error);
}

QString TFrm_UsersSearch::GarSearchUrl()
{
    // The public address register's own search page is passed as the default for the setting.
    return INI_Read(kGarSearchSection, kGarSearchKey, u"https://fias.nalog.ru/Search"_s, AppPaths::IniFile());
}

void TFrm_UsersSearch::garFind()
{
    OpenGarSearch(this);
}

void TFrm_UsersSearch::OpenGarSearch(QWidget* parent)
{
    // Only a web page is opened: the setting never starts a program or opens a local file.
    const QUrl url(GarSearchUrl());
    // QUrl lowercases the scheme while parsing, so an uppercase one passes this exact comparison
    // too. A value without a scheme leaves it empty and is refused.
    if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s)) {
        Dialogs::OpenWarning(parent, u"Не указан адрес страницы поиска в адресном реестре: "_s + GarSearchUrl());
        return;
    }
    // The address is passed as one element of an argument list, and a false result is reported to
    // the user along with the address.
    if (!OpenProgram(u"xdg-open"_s, {url.toString()}))
        Dialogs::OpenWarning(parent, u"Не удалось открыть страницу поиска в адресном реестре: "_s + url.toString());
}
