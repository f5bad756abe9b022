/*
 * Lays out the synchronization window and passes data between its controls and m_sync, which does
 * the actual work. A click on the request button gathers the participant, the period and the check
 * boxes into one Options value, checks the participant and the dates, and hands it to m_sync.
 * Status text, progress and the running state come back through m_sync's signals. The lower table
 * reads m_sync's own CDS_AWPR through RequestsView, so the window keeps no second copy of the day
 * requests.
 */
#include "TFrm_synchronization.h"

#include "AwpConfig.h"
#include "ClientDataSetModel.h"
#include "FieldTitlesModel.h"
#include "IOwnParticipants.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "ReadableColumns.h"
#include "TDateField.h"
#include "Unit_Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The day requests as the table shows them: titles, and the state as an image.
class RequestsView : public FieldTitlesModel
{
public:
    explicit RequestsView(QObject* parent)
        : FieldTitlesModel(
            {{u"id"_s, u"ID"_s}, {u"id_status"_s, u"Статус"_s}, {u"day"_s, u"День"_s}, {u"dt_start"_s, u"Старт"_s},
                {u"dt_end"_s, u"Завершено"_s}, {u"info"_s, u"Информация"_s}},
            parent)
    {
    }
    // Only the status column is changed, and only for the image, text and tooltip roles; other
    // roles and columns get the base model's answer. The raw number is read with EditRole whatever
    // role was asked for, then held to 0..2: a status of 1 gives "в работе", 5 gives "выполнено",
    // and a value that is not a number counts as 0, "запрошено".
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (FieldName(index.column()).compare(u"ID_Status"_s, Qt::CaseInsensitive) == 0) {
            const int status = FieldTitlesModel::data(index, Qt::EditRole).toInt();
            if (role == Qt::DecorationRole) {
                static const QStyle::StandardPixmap images[]
                    = {QStyle::SP_FileDialogStart, QStyle::SP_BrowserReload, QStyle::SP_DialogApplyButton};
                return QApplication::style()->standardIcon(images[qBound(0, status, 2)]);
            }
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
                static const QString texts[] = {u"запрошено"_s, u"в работе"_s, u"выполнено"_s};
                return texts[qBound(0, status, 2)];
            }
        }
        return FieldTitlesModel::data(index, role);
    }
};

// These lists decide only which columns stay visible. Their order has no effect, and the names are
// compared without regard to case.
const QStringList kUserColumns {u"ID_User"_s, u"UserFamily"_s, u"Organization"_s, u"INN"_s, u"KPP"_s};
const QStringList kRequestColumns {u"id"_s, u"ID_Status"_s, u"Day"_s, u"DT_Start"_s, u"DT_End"_s, u"Info"_s};

// The position of a field in FieldDefs is taken as the grid's column number, so the models between
// the table and the grid must keep the field order. The grid needs its model before this call.
void showOnly(QTableView* grid, ClientDataSet& table, const QStringList& columns)
{
    for (int c = 0; c < int(table.FieldDefs().size()); ++c)
        grid->setColumnHidden(c, !columns.contains(table.FieldDefs()[c].name, Qt::CaseInsensitive));
}

// The same choice by the names the titles model reports, for a grid whose source table is not at
// hand here.
void showOnly(QTableView* grid, const FieldTitlesModel& titles, const QStringList& columns)
{
    for (int c = 0; c < titles.columnCount(); ++c)
        grid->setColumnHidden(c, !columns.contains(titles.FieldName(c), Qt::CaseInsensitive));
}

} // namespace

// The program services are kept by reference, so they must outlive the window.
TFrm_synchronization::TFrm_synchronization(TProgramServices& program, IIncomingCheck& check, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_sync(program.Requests, program.Notices, program.Awp, check, program.Store, program.Clock)
{
    setWindowTitle(u"Синхронизация документов"_s);
    // m_sync asks its questions through this callback, which places them over this window.
    m_sync.Confirm = [this](const QString& text) { return Dialogs::Confirm(this, text); };
    auto* layout = new QVBoxLayout(this);

    lblUsers = new QLabel(u"Выберите участника ЭДО"_s, this);
    GridUsers = new QTableView(this);
    GridUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    GridUsers->verticalHeader()->hide();
    auto* usersTitles
        = new FieldTitlesModel({{u"id_user"_s, u"ID"_s}, {u"userfamily"_s, u"Фамилия"_s},
                                   {u"organization"_s, u"Организация"_s}, {u"inn"_s, u"ИНН"_s}, {u"kpp"_s, u"КПП"_s}},
            this);
    usersTitles->setSourceModel(m_program.Awp.OwnUsersModel(this));
    GridUsers->setModel(usersTitles);
    showOnly(GridUsers, *usersTitles, kUserColumns);
    // A reset may bring other columns, so the hidden ones are worked out again from the new field
    // names. The connection is made after setModel, so the grid has already handled the reset when
    // this runs.
    connect(GridUsers->model(), &QAbstractItemModel::modelReset, this,
        [this, usersTitles] { showOnly(GridUsers, *usersTitles, kUserColumns); });
    ReadableColumns::Install(GridUsers);
    layout->addWidget(lblUsers);
    layout->addWidget(GridUsers, 1);

    auto* period = new QHBoxLayout;
    StartDT = new TDateField(m_program.Clock, this);
    StartDT->setObjectName(u"StartDT"_s);
    StartDT->setCaption(u"Период отправки документов с"_s);
    FinishDT = new TDateField(m_program.Clock, this);
    FinishDT->setObjectName(u"FinishDT"_s);
    FinishDT->setCaption(u"Период отправки документов по"_s);
    // Both ends start at today, so an untouched period covers a single day.
    for (TDateField* d : {StartDT, FinishDT}) {
        d->setRequired(true);
        d->setDate(d->Today());
    }
    period->addWidget(new QLabel(u"Период отправки документов с"_s, this));
    period->addWidget(StartDT);
    period->addWidget(new QLabel(u"  по  "_s, this));
    period->addWidget(FinishDT);
    period->addStretch();
    layout->addLayout(period);

    layout->addWidget(new QLabel(u"Какие документы получить: "_s, this));
    chkInvoices = new QCheckBox(u"Счета-фактуры"_s, this);
    chkInvoices->setChecked(true);
    chkPrimary = new QCheckBox(u"Первичные и произвольные документы (ТОРГ-12, акты, счета на оплату, файлы)"_s, this);
    chkPrimary->setChecked(true);
    chkNotices = new QCheckBox(u"Извещения о получении"_s, this);
    chkDeleteLocal = new QCheckBox(u"удалить документы из локальной базы"_s, this);
    for (QCheckBox* box : {chkInvoices, chkPrimary, chkNotices, chkDeleteLocal})
        layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    btnCheckDocsRun = new QPushButton(u"Запросить"_s, this);
    btnClear = new QPushButton(u"Очистить"_s, this);
    buttons->addWidget(btnCheckDocsRun);
    buttons->addWidget(btnClear);
    buttons->addStretch();
    layout->addLayout(buttons);
    PB = new QProgressBar(this);
    // This range stands only until the first progress signal brings a real maximum.
    PB->setRange(0, 600);
    PB->setValue(0);
    lblStatus = new QLabel(u"Найдено для обработки: 0 "_s, this);
    layout->addWidget(PB);
    layout->addWidget(lblStatus);

    GridRequests = new QTableView(this);
    GridRequests->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRequests->verticalHeader()->hide();
    auto* view = new RequestsView(this);
    view->setSourceModel(new ClientDataSetModel(&m_sync.CDS_AWPR, this));
    GridRequests->setModel(view);
    showOnly(GridRequests, m_sync.CDS_AWPR, kRequestColumns);
    GridRequests->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(GridRequests, 2);
    layout->addWidget(new QLabel(u"Примечание: \r\nВозможно потребуется несколько минут и более для получения, анализа "
                                 u"и добавления документов\r\n "_s,
        this));
    resize(720, 640);

    connect(btnCheckDocsRun, &QPushButton::clicked, this, &TFrm_synchronization::btnCheckDocsRunClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrm_synchronization::btnClearClick);
    connect(&m_sync, &TSynchronization::statusChanged, lblStatus, &QLabel::setText);
    // A bar with the range 0..0 shows an endless busy animation, so the maximum is at least 1:
    // progress(0, 0) gives an empty bar instead.
    connect(&m_sync, &TSynchronization::progress, this, [this](int position, int maximum) {
        PB->setRange(0, qMax(maximum, 1));
        PB->setValue(position);
    });
    // The request button is off while a run lasts, so a second one can't be started from it. The
    // bar goes back to zero when the run ends, however far it came.
    connect(&m_sync, &TSynchronization::runningChanged, this, [this](bool running) {
        btnCheckDocsRun->setEnabled(!running);
        if (!running)
            PB->setValue(0);
    });
}

// Worked out at every showing, so a changed list of own participants counts the next time the
// window opens.
void TFrm_synchronization::showEvent(QShowEvent* event)
{
    // The choice is only worth showing with more than one participant.
    const bool several = m_program.Awp.OwnUsers().size() > 1;
    lblUsers->setVisible(several);
    GridUsers->setVisible(several);
    QDialog::showEvent(event);
}

// m_sync is told first, so it has handled the closing before QDialog hides the window and emits
// finished.
void TFrm_synchronization::done(int result)
{
    m_sync.FormClose();
    QDialog::done(result);
}

// The grid's row number is used as an index into OwnUsers(), so the grid must keep the order of
// that list; sorting it would pick another participant. A row past the end gives an empty string,
// as does an empty list: with no users, row 0 fails 0 < 0.
QString TFrm_synchronization::participant() const
{
    const QList<TOwnUser> users = m_program.Awp.OwnUsers();
    // The grid's row; the first while none is current, and the only one when the grid is hidden.
    const QModelIndex current = GridUsers->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    return row < users.size() ? users.at(row).ID.trimmed() : QString();
}

// The controls are read anew at each click. An empty participant is reported before the dates are
// checked, and either failure returns before m_sync is called, so nothing is started.
void TFrm_synchronization::btnCheckDocsRunClick()
{
    TSynchronization::Options o;
    o.participant = participant();
    o.start = StartDT->date();
    o.end = FinishDT->date();
    o.invoices = chkInvoices->isChecked();
    o.primary = chkPrimary->isChecked();
    o.notices = chkNotices->isChecked();
    o.deleteLocal = chkDeleteLocal->isChecked();
    if (o.participant.isEmpty()) {
        Dialogs::Warning(this, u"Не найден участник ЭДО в настройках Quillvane.АРМ"_s);
        return;
    }
    if (QString error; !TDateField::CheckDates(this, error)) {
        Dialogs::Warning(this, error);
        return;
    }
    m_sync.btnCheckDocsRunClick(o);
}

void TFrm_synchronization::btnClearClick()
{
    m_sync.btnClearClick();
}
