/*
 * Builds search conditions for the main window's document list, either from filters or from a
 * document's GUID. SearchClick() and SearchByGuidClick() turn the input into SQL with parameters
 * and pass it to the main window, which loads the list. A filter search can go on to look for text
 * inside the documents found, once that list has arrived, and textSearchFinished marks the end of
 * that second stage. A separate picker dialog, loaded shortly after it is created, supplies the
 * organisation name.
 */
#include "TFrm_DocFilter.h"

#include "ClientDataSetModel.h"
#include "IDocumentQueries.h"
#include "IDocumentWindows.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "TDateField.h"
#include "TFrm_Exchange.h"
#include "TFrm_FullTextSearchResults.h"
#include "Unit_Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- the organisation picker ------------------------------------------------------------------------

TFrm_Organizations::TFrm_Organizations(TProgramServices& program, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
{
    setWindowTitle(u"Организации"_s);
    setObjectName(u"TFrm_Organizations"_s);
    resize(700, 450);
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableView(this);
    // The model shows the dialog's own dataset, which stays unfilled until the timer below fires.
    m_model = new ClientDataSetModel(&ADQ_Organizations, this);
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    connect(Grid, &QTableView::doubleClicked, this, &QDialog::accept);
    layout->addWidget(Grid);
    PanelWait = new QLabel(u"Подождите ..."_s, this);
    PanelWait->hide();
    layout->addWidget(PanelWait, 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* ok = new QPushButton(u"Выбрать"_s, this);
    auto* close = new QPushButton(u"Закрыть"_s, this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The load waits 100 ms instead of running in the constructor, which gives the dialog the
    // chance to appear first.
    TM_UpdateOrgs = new QTimer(this);
    TM_UpdateOrgs->setInterval(100);
    connect(TM_UpdateOrgs, &QTimer::timeout, this, &TFrm_Organizations::TM_UpdateOrgsTimer);
    TM_UpdateOrgs->start();
}

void TFrm_Organizations::TM_UpdateOrgsTimer()
{
    // The timer repeats by default; stopping it makes this a single load instead of a new one
    // every 100 ms.
    TM_UpdateOrgs->stop();
    PanelWait->show();
    ADQ_Organizations.Close();
    QString error;
    // A failed load is only logged. The dialog stays open, and ChooseClick() copes with a list
    // that is closed or empty.
    if (!m_program.Queries.Open_Organizations(ADQ_Organizations, error))
        m_program.Notices.WriteLog(u"Организации не загружены: "_s + error);
    PanelWait->hide();
    const std::pair<QString, QString> captions[]
        = {{u"ORGANIZATION"_s, u"Организация"_s}, {u"INN"_s, u"ИНН"_s}, {u"KPP"_s, u"КПП"_s}};
    for (const auto& [field, caption] : captions) {
        // A field the dataset lacks is skipped, which also covers the case after a failed load, so
        // the captions need no check of their own.
        if (DataField f = ADQ_Organizations.FindField(field))
            f.SetDisplayLabel(caption);
    }
}

// ---- the search dialog ------------------------------------------------------------------------------

TFrm_DocFilter::TFrm_DocFilter(TProgramServices& program, TFrm_Exchange& main, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_main(main)
{
    setWindowTitle(u"Поиск документов"_s);
    setObjectName(u"TFrm_DocFilter"_s);
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages);

    auto* filters = new QWidget(Pages);
    auto* f = new QGridLayout(filters);
    // The next free grid line. Only the last widget of a line advances it with row++, so a label
    // and its field share one line.
    int row = 0;
    chk_DT_Send = new QCheckBox(u"Интервал отправки документов"_s, filters);
    chk_DT_Send->setChecked(true);
    DT1 = new TDateField(m_program.Clock, filters);
    DT2 = new TDateField(m_program.Clock, filters);
    DT1->setCaption(u"Интервал отправки документов с"_s);
    DT2->setCaption(u"Интервал отправки документов по"_s);
    for (TDateField* d : {DT1, DT2})
        d->setRequired(true);
    auto* dates = new QHBoxLayout();
    dates->addWidget(chk_DT_Send);
    dates->addWidget(DT1);
    dates->addWidget(new QLabel(u"-"_s, filters));
    dates->addWidget(DT2);
    dates->addStretch();
    f->addLayout(dates, row++, 0, 1, 3);
    f->addWidget(new QLabel(u"Искать по номеру\\в названии документа:"_s, filters), row, 0);
    edtDocName = new QLineEdit(filters);
    edtDocName->setToolTip(u"Например: № 1*2 от 20.04 \r\nИспользуйте символ  *  для поиска по маске"_s);
    f->addWidget(edtDocName, row++, 1, 1, 2);
    f->addWidget(new QLabel(u"Обмен с организацией (без правовой формы)"_s, filters), row, 0);
    edtUserOrganization = new QLineEdit(filters);
    f->addWidget(edtUserOrganization, row, 1);
    auto* pick = new QPushButton(u"Выбрать"_s, filters);
    connect(pick, &QPushButton::clicked, this, &TFrm_DocFilter::ChooseClick);
    f->addWidget(pick, row++, 2);

    auto* kinds = new QGroupBox(u" Типы документов"_s, filters);
    auto* k = new QGridLayout(kinds);
    // Creates a check box, sets its starting state and stores it in the member passed by
    // reference. The members are valid only after their box() call, so these calls must come
    // before the layout loops below.
    const auto box = [kinds](const QString& caption, bool on, QCheckBox*& target) {
        target = new QCheckBox(caption, kinds);
        target->setChecked(on);
    };
    box(u"Счет-фактура, кор.счёт-фактура, до 01.07.2017"_s, false, chk_Invoice);
    box(u"АКТ выполненных работ"_s, true, chk_ACT);
    box(u"Товарная накладная"_s, true, chk_TORG12);
    box(u"Произвольные документы (PDF\\DOC)"_s, true, chk_OtherDocs);
    box(u"Уведомления об уточнении"_s, true, chk_type70);
    box(u"Предложения об аннулировании"_s, true, chk_type71);
    box(u"УПД, до 31.12.2019"_s, false, chk_UTD);
    box(u"УКД, действует до 30.09.2021"_s, true, chk_UCD);
    box(u"УКД, Приказ ФНС России от 12.10.2020 N ЕД-7-26/736"_s, true, chk_UCD376);
    box(u"УКД"_s, false, chk_UCD376_Ucd);
    box(u"Прослеживаемость"_s, false, chk_UCD376_Trace);
    box(u"Маркировка"_s, false, chk_UCD376_Mark);
    box(u"УПД, Приказ ФНС России от 19.12.2018 № ММВ-7-15/820"_s, true, chk_UTD2020);
    box(u"УПД"_s, true, chk_UTD2020_Utd);
    box(u"Прослеживаемость"_s, true, chk_UTD2020_Trace);
    box(u"Маркировка"_s, true, chk_UTD2020_Mark);
    // The first eight kinds take a full line of four columns each. The two kinds with subkinds
    // follow, each with its main box in column 0 and its three subkinds beside it.
    int r = 0;
    for (QCheckBox* c : {chk_Invoice, chk_ACT, chk_TORG12, chk_OtherDocs, chk_type70, chk_type71, chk_UTD, chk_UCD})
        k->addWidget(c, r++, 0, 1, 4);
    k->addWidget(chk_UCD376, r, 0);
    k->addWidget(chk_UCD376_Ucd, r, 1);
    k->addWidget(chk_UCD376_Trace, r, 2);
    k->addWidget(chk_UCD376_Mark, r++, 3);
    k->addWidget(chk_UTD2020, r, 0);
    k->addWidget(chk_UTD2020_Utd, r, 1);
    k->addWidget(chk_UTD2020_Trace, r, 2);
    k->addWidget(chk_UTD2020_Mark, r++, 3);
    f->addWidget(kinds, row++, 0, 1, 3);

    chk_UseInDocument = new QCheckBox(u"Найти текст, внутри найденных по фильтру документам:"_s, filters);
    // The signal comes only when the state changes, so FormCreate() calls the same handler once
    // for the starting state.
    connect(chk_UseInDocument, &QCheckBox::toggled, this, &TFrm_DocFilter::chk_UseInDocumentClick);
    f->addWidget(chk_UseInDocument, row++, 0, 1, 3);
    edtTextInDoc = new QLineEdit(filters);
    f->addWidget(edtTextInDoc, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* find = new QPushButton(u"Поиск"_s, filters);
    auto* clear = new QPushButton(u"Очистить"_s, filters);
    connect(find, &QPushButton::clicked, this, &TFrm_DocFilter::SearchClick);
    connect(clear, &QPushButton::clicked, this, &TFrm_DocFilter::ClearClick);
    buttons->addWidget(find);
    buttons->addWidget(clear);
    f->addLayout(buttons, row++, 0, 1, 3);
    Pages->addTab(filters, u"Поиск по фильтрам"_s);

    auto* byGuid = new QWidget(Pages);
    auto* g = new QVBoxLayout(byGuid);
    g->addWidget(new QLabel(u"Глобальный идентификатор (GUID) документа"_s, byGuid));
    edtFindByGUID = new QLineEdit(byGuid);
    g->addWidget(edtFindByGUID);
    auto* findGuid = new QPushButton(u"Поиск"_s, byGuid);
    connect(findGuid, &QPushButton::clicked, this, &TFrm_DocFilter::SearchByGuidClick);
    g->addWidget(findGuid, 0, Qt::AlignRight);
    g->addStretch();
    Pages->addTab(byGuid, u"Поиск по идентификатору"_s);
    // Enter in a field searches on its page; no button is the dialog's default, so Enter never opens the
    // organisation picker (the first button of the page).
    for (QPushButton* b : {pick, find, clear, findGuid})
        b->setAutoDefault(false);
    // Enter in the text field starts the same filter search as in the other two; whether the text
    // is used still depends on chk_UseInDocument.
    for (QLineEdit* edit : {edtDocName, edtUserOrganization, edtTextInDoc})
        connect(edit, &QLineEdit::returnPressed, this, &TFrm_DocFilter::SearchClick);
    connect(edtFindByGUID, &QLineEdit::returnPressed, this, &TFrm_DocFilter::SearchByGuidClick);
    // Last, because it sets widgets that have to exist by then.
    FormCreate();
}

void TFrm_DocFilter::FormCreate()
{
    // The interval starts a week back and ends today: on the 15th it runs from the 8th to the
    // 15th.
    const QDate today = m_program.Clock.Today();
    DT1->setDate(today.addDays(-7));
    DT2->setDate(today);
    Pages->setCurrentIndex(0);
    chk_UseInDocumentClick();
}

void TFrm_DocFilter::chk_UseInDocumentClick()
{
    edtTextInDoc->setEnabled(chk_UseInDocument->isChecked());
}

TDocSearchSettings TFrm_DocFilter::Settings() const
{
    // A plain copy of the widgets without any checks. The dates are filled in even when DateOn is
    // false, so whoever uses them has to look at DateOn first.
    TDocSearchSettings s;
    s.Invoice = chk_Invoice->isChecked();
    s.Act = chk_ACT->isChecked();
    s.Torg12 = chk_TORG12->isChecked();
    s.OtherDocs = chk_OtherDocs->isChecked();
    s.Type70 = chk_type70->isChecked();
    s.Type71 = chk_type71->isChecked();
    s.Utd = chk_UTD->isChecked();
    s.Ucd = chk_UCD->isChecked();
    s.Ucd2020 = chk_UCD376->isChecked();
    s.Ucd2020Ucd = chk_UCD376_Ucd->isChecked();
    s.Ucd2020Trace = chk_UCD376_Trace->isChecked();
    s.Ucd2020Mark = chk_UCD376_Mark->isChecked();
    s.Utd2020 = chk_UTD2020->isChecked();
    s.Utd2020Utd = chk_UTD2020_Utd->isChecked();
    s.Utd2020Trace = chk_UTD2020_Trace->isChecked();
    s.Utd2020Mark = chk_UTD2020_Mark->isChecked();
    s.DateOn = chk_DT_Send->isChecked();
    s.DT1 = DT1->date();
    s.DT2 = DT2->date();
    s.DocName = edtDocName->text();
    s.Organization = edtUserOrganization->text();
    return s;
}

void TFrm_DocFilter::SearchClick()
{
    TListCondition condition;
    QString message;
    // The dates are checked only when the interval is switched on, so a bad date in an unused
    // interval does not block the search.
    if (chk_DT_Send->isChecked() && !TDateField::CheckDates(this, message)) {
        Dialogs::Warning(this, message);
        return;
    }
    // On failure the message says why and the list is left as it is.
    if (!DocSearch::FilterCondition(Settings(), condition, message)) {
        Dialogs::Message(this, message);
        return;
    }
    // The text is searched in the list this condition loads: a load already running would deliver the
    // rows of the filter before it.
    const bool loadsNow = !m_main.DocumentListRunning();
    m_main.UpdateDocs(-1, condition.sql, condition.params);
    // When another load was already running, the list request above still goes out but the text
    // search is dropped, and textSearchFinished is not emitted for this click.
    if (!chk_UseInDocument->isChecked() || !loadsNow)
        return;
    // Taken now, so editing the field during the load does not change what is searched. The
    // connection below is made after UpdateDocs() and so relies on the load ending later, not
    // inside that call. It serves one signal only; otherwise every later load of the list would
    // start this search again.
    const QString text = edtTextInDoc->text();
    // Queued: the signal comes before the loaded rows are put into the list.
    connect(
        &m_main, &TFrm_Exchange::documentListLoaded, this,
        [this, text] {
            // With no documents listed there is nothing to search, but the end is still signalled
            // for those waiting on it.
            if (m_main.ListedCount() > 0)
                SearchText(text);
            else
                emit textSearchFinished();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void TFrm_DocFilter::SearchText(const QString& text)
{
    // The results window is created at the first search and used again for later ones, so its
    // hooks are set just once.
    if (!m_results) {
        m_results = new TFrm_FullTextSearchResults(m_program, m_main.SearchHits(), this);
        // Without document windows the two viewing hooks stay unset. When they are set, they hold
        // the plain pointer, so that object has to live as long as the results window can call it.
        if (IDocumentWindows* documents = m_main.DocumentWindows()) {
            m_results->DocumentView = [documents](const QString& file, TDocument& document, QString& info) {
                return documents->DocumentView(file, document, info);
            };
            m_results->ShowUnknownTypeCard
                = [documents](const TDocument& document) { documents->ShowUnknownTypeCard(document); };
        }
        // The main window runs the search, so a cancel in the results window is passed on to it.
        m_results->CancelSearch = [this] { m_main.CancelSearch(); };
    }
    // The callback ignores its arguments: textSearchFinished tells that the search ended, not how.
    // It uses this dialog, which therefore has to exist when the search ends.
    m_main.SearchInDocuments(text, *m_results, [this](bool, int, const QString&) { emit textSearchFinished(); });
}

void TFrm_DocFilter::ClearClick()
{
    // Sets the same week as FormCreate(). The seven kinds listed below are ticked; the remaining
    // boxes, the organisation and the text to find keep their values.
    const QDate today = m_program.Clock.Today();
    DT1->setDate(today.addDays(-7));
    DT2->setDate(today);
    edtDocName->clear();
    for (QCheckBox* c : {chk_Invoice, chk_ACT, chk_TORG12, chk_OtherDocs, chk_UTD, chk_type70, chk_type71})
        c->setChecked(true);
}

void TFrm_DocFilter::ChooseClick()
{
    // Kept after the first use, so the organisations already loaded and the grid's position are
    // there the next time.
    if (!m_organizations)
        m_organizations = new TFrm_Organizations(m_program, this);
    // ExecDialog, when set, stands in for the modal exec() and gives the result in its place.
    const int result = ExecDialog ? ExecDialog(*m_organizations) : m_organizations->exec();
    ClientDataSet& orgs = m_organizations->ADQ_Organizations;
    // The choose button works on an empty list as well, so an accepted dialog does not yet mean
    // there is a record to read.
    if (result != QDialog::Accepted || !orgs.Active() || orgs.RecordCount() == 0)
        return;
    const QModelIndex current = m_organizations->Grid->currentIndex();
    // Grid rows count from 0 and records from 1, so row 4 is record 5. Without a current row the
    // dataset's own current record is taken.
    if (current.isValid())
        orgs.SetRecNo(current.row() + 1);
    edtUserOrganization->setText(orgs.FieldByName(u"ORGANIZATION"_s).AsString());
}

void TFrm_DocFilter::SearchByGuidClick()
{
    // The filters of the other page play no part here, not even the date interval, and no text
    // search follows.
    TListCondition condition;
    QString message;
    if (!DocSearch::GuidCondition(edtFindByGUID->text(), condition, message)) {
        m_program.Notices.ShowMessageFrm(message);
        return;
    }
    m_main.UpdateDocs(-1, condition.sql, condition.params);
}
