/*
 * Lets the user pick one of the own users from a grid and shows the INN and KPP of the current row
 * below it. The button, a double click and Enter in the grid lead to btn_SelectClick, which passes
 * the choice to m_logic. That either completes at once or leaves a wait running, whose finished
 * signal accepts the dialog. Leaving the dialog any other way goes through done, which stops the
 * wait.
 */
#include "TFrm_SelectUser.h"

#include "ClientDataSet.h"
#include "FieldTitlesModel.h"
#include "GridEnterKey.h"
#include "ParticipantColumns.h"
#include "ReadableColumns.h"
#include "Unit_Dialogs.h"

#include <QAbstractProxyModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The columns the window shows of the users table.
const QStringList kShown
    = {u"ID_User"_s, u"UserFamily"_s, u"UserFName"_s, u"UserSName"_s, u"UserFullName"_s, u"Organization"_s};
} // namespace

TFrm_SelectUser::TFrm_SelectUser(IOwnUsers& users, IServiceRequests& requests, QWidget* parent)
    : QDialog(parent)
    , m_users(users)
    , m_logic(requests, CDS_EDO_UsersSearch)
{
    setWindowTitle(u"Выбор пользователя"_s);
    m_logic.Warn = [this](const QString& text) { Dialogs::OpenWarning(this, text); };
    // The waiting state is undone before accept, so the window is ready for use if it is shown
    // again.
    connect(&m_logic, &TSelectUser::finished, this, [this] {
        PanelWait->hide();
        btn_Select->setEnabled(true);
        accept();
    });

    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    m_model = m_users.OwnUsersModel(this);
    auto* titles = new FieldTitlesModel(OwnUsersTitles(), this);
    titles->setSourceModel(m_model);
    Grid->setModel(titles);
    const auto hideColumns = [this, titles] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            Grid->setColumnHidden(c, !kShown.contains(titles->FieldName(c), Qt::CaseInsensitive));
    };
    hideColumns();
    // Hiding goes by field name, so it is repeated after a reset, when the columns may have
    // changed.
    connect(m_model, &QAbstractItemModel::modelReset, this, hideColumns);
    ReadableColumns::Install(Grid);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrm_SelectUser::showCurrent);
    connect(Grid, &QTableView::doubleClicked, this, &TFrm_SelectUser::btn_SelectClick);
    GridEnterKey::Install(Grid, [this] { btn_SelectClick(); });

    INN = new QLineEdit(this);
    KPP = new QLineEdit(this);
    INN->setReadOnly(true);
    KPP->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(u"ИНН"_s, INN);
    form->addRow(u"КПП"_s, KPP);

    PanelWait = new QLabel(u"Подождите ...."_s, this);
    PanelWait->hide();
    btn_Select = new QPushButton(u"Выбрать"_s, this);
    btn_Cancel = new QPushButton(u"Отмена"_s, this);
    // In a dialog an auto-default button would react to Enter; turning this off leaves the key to
    // the grid's handler.
    btn_Select->setAutoDefault(false);
    btn_Cancel->setAutoDefault(false);
    connect(btn_Select, &QPushButton::clicked, this, &TFrm_SelectUser::btn_SelectClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PanelWait);
    buttons->addStretch();
    buttons->addWidget(btn_Select);
    buttons->addWidget(btn_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Room for the names and the organisation side by side, not a strip of the first two columns.
    resize(820, 360);
    if (m_model->rowCount() > 0)
        Grid->setCurrentIndex(Grid->model()->index(0, 0));
    // Needed for an empty list too, where no row becomes current and no signal fills the fields.
    showCurrent();
}

// The grid row is used directly as the index into OwnUsers(), so the grid must keep that list's
// order: sorting or filtering it would return another user. The list is read afresh on each call,
// and an empty or shortened one gives nullopt.
std::optional<TOwnUser> TFrm_SelectUser::Chosen() const
{
    const QModelIndex current = Grid->currentIndex();
    const QList<TOwnUser> users = m_users.OwnUsers();
    // Before any row is made current the first one is, as the list opens on it.
    const int row = current.isValid() ? current.row() : 0;
    if (row < 0 || row >= users.size())
        return std::nullopt;
    return users.at(row);
}

void TFrm_SelectUser::showCurrent()
{
    const std::optional<TOwnUser> chosen = Chosen();
    INN->setText(chosen ? chosen->INN : QString());
    KPP->setText(chosen ? chosen->KPP : QString());
}

// A second double click or Enter during a wait is dropped, so it can't start another selection.
// True from m_logic means the choice is complete; otherwise the button stays disabled until
// finished or done restores it.
void TFrm_SelectUser::btn_SelectClick()
{
    if (m_logic.Wait().Waiting())
        return;
    if (m_logic.btn_SelectClick(Chosen())) {
        accept();
        return;
    }
    PanelWait->show();
    btn_Select->setEnabled(false);
}

// Accept and reject both end here, so one check covers the cancel button, Escape and closing the
// window. The wait is stopped before the base class hides the dialog.
void TFrm_SelectUser::done(int result)
{
    // A wait left running after "Отмена" would end later with OK, closing the window the next time it is
    // shown as if the user had chosen.
    if (result != QDialog::Accepted && m_logic.Wait().Waiting()) {
        m_logic.Cancel();
        PanelWait->hide();
        btn_Select->setEnabled(true);
    }
    QDialog::done(result);
}
