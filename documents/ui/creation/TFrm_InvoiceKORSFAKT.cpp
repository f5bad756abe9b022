/*
 * Builds the window for a correction invoice and keeps its widgets in step with one TKorsfaktForm,
 * m_form. ReadFileInvoice fills the form from a file and ShowForm puts it on screen. The edits of
 * a goods row write into m_form as the user types, while the other editable fields are read back
 * by CollectForm when a command needs them. Refreshing and creating both collect, work on m_form,
 * redraw the goods and lead the user to the field a refusal names. While m_filling is set, signals
 * raised by a redraw are ignored.
 */
#include "TFrm_InvoiceKORSFAKT.h"

#include "CloseQuestion.h"
#include "CreationDialogs.h"
#include "CreationWidgets.h"
#include "TDateField.h"
#include "Unit_Dialogs.h"
#include "Unit_Shell.h"
#include "WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using CreationWidgets::CellDate;
using CreationWidgets::CellText;
using CreationWidgets::NewEdit;

TFrm_InvoiceKORSFAKT::TFrm_InvoiceKORSFAKT(TDocumentServices services, TCreationDialogs dialogs, QWidget* parent)
    : QWidget(parent)
    , m_env(std::move(services))
    , m_dialogs(std::move(dialogs))
{
    // Closing the window also deletes it, so a pointer to it, or a reference from Form or
    // LastResult, must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    FillCreationBoxes(m_dialogs, this);
    if (!m_dialogs.openAssociated)
        m_dialogs.openAssociated = [](const QString& file) { OpenFile(file); };
    // Comes last because the date fields and the basis grid built there take their clock from
    // m_env.
    FormCreate();
}

void TFrm_InvoiceKORSFAKT::FormCreate()
{
    setObjectName(u"Frm_InvoiceKORSFAKT"_s);
    setWindowTitle(u"Корректировочный счет-фактура"_s);
    CloseOnEscape(this);
    m_closeQuestion = new TCloseQuestion(this);
    // The row page shows one row: the others' typed values are only in the form.
    m_closeQuestion->AddContent([this] {
        // Lists what can be edited in each row: five plain values after the change, then three
        // parts of each of the four amounts, 5 + 4 * 3 = 17 texts a row. The values before the
        // change are left out, since their edits are read-only. A new editable row value has to be
        // added here too.
        QStringList rows;
        for (const TKorsfaktRow& r : m_form.rows) {
            rows << r.okei_id2 << r.okei2 << r.count2 << r.price2 << r.nds2;
            for (const TKorsfaktAmount* a : {&r.summa_without_nds, &r.excise, &r.summa_nds, &r.summa_product_with_nds})
                rows << a->v2 << a->m << a->p;
        }
        return rows;
    });
    auto* layout = new QVBoxLayout(this);

    auto* upper = new QTabWidget(this);
    upper->setObjectName(u"PagesUpper"_s);
    upper->addTab(CreatePartyPage(u"vendor"_s, &TKorsfaktForm::vendor), u"Продавец"_s);
    upper->addTab(CreatePartyPage(u"Customer"_s, &TKorsfaktForm::customer), u"Покупатель"_s);
    upper->addTab(CreateSignerPage(), u"Подписант"_s);
    layout->addWidget(upper);

    auto* header = new QGroupBox(this);
    header->setObjectName(u"PanelHeader"_s);
    auto* grid = new QGridLayout(header);
    const auto label = [header](const QString& text) { return new QLabel(text, header); };
    const auto dateField = [this, header](const QString& name, const QString& caption) {
        auto* field = new TDateField(TClock::Of(m_env.clock), header);
        field->setObjectName(name);
        field->setCaption(caption);
        return field;
    };
    const auto spin = [header](const QString& name) {
        auto* box = new QSpinBox(header);
        box->setObjectName(name);
        // A spin box clamps what it is given, so a revision number has to lie within 0 to 999 to
        // come back unchanged from ShowForm and CollectForm.
        box->setRange(0, 999);
        return box;
    };
    KORSFAKT_Number = NewEdit(header, u"KORSFAKT_Number"_s);
    KORSFAKT_DT = dateField(u"KORSFAKT_DT"_s, u"Дата корректировочного счета-фактуры"_s);
    KORSFAKT_ChangeNumber = spin(u"KORSFAKT_ChangeNumber"_s);
    KORSFAKT_ChangeDT = dateField(u"KORSFAKT_ChangeDT"_s, u"Дата исправления корректировочного счета-фактуры"_s);
    INV_Number = NewEdit(header, u"INV_Number"_s);
    INV_Date = dateField(u"INV_Date"_s, u"Дата счета-фактуры"_s);
    INV_NumberChange = spin(u"INV_NumberChange"_s);
    INV_DateChange = dateField(u"INV_DateChange"_s, u"Дата исправления счета-фактуры"_s);
    // Two lines alike: the number and date of the correction and of the invoice, each with its revision's.
    const struct
    {
        QString caption;
        QWidget *number, *date, *changeNumber, *changeDate;
    } lines[] = {
        {u"Корректировочный счет-фактура №"_s, KORSFAKT_Number, KORSFAKT_DT, KORSFAKT_ChangeNumber, KORSFAKT_ChangeDT},
        {u"К счету-фактуре №"_s, INV_Number, INV_Date, INV_NumberChange, INV_DateChange},
    };
    // Each line fills columns 0 to 7 with four pairs of a label and a field. Column 8 stays free
    // for the check box and the button added below.
    for (int row = 0; row < 2; ++row) {
        const auto& l = lines[row];
        QWidget* const cells[] = {label(l.caption), l.number, label(u"от"_s), l.date, label(u"Исправление №"_s),
            l.changeNumber, label(u"от"_s), l.changeDate};
        for (int column = 0; column < 8; ++column)
            grid->addWidget(cells[column], row, column);
    }
    chk_SendDoc = new QCheckBox(u"Отправить документ"_s, header);
    chk_SendDoc->setObjectName(u"chk_SendDoc"_s);
    btn_DocCreate = new QPushButton(u"Предпросмотр УКД"_s, header);
    btn_DocCreate->setObjectName(u"btn_DocCreate"_s);
    grid->addWidget(chk_SendDoc, 0, 8);
    grid->addWidget(btn_DocCreate, 1, 8);
    layout->addWidget(header);

    DBGridEh1 = new QTableWidget(0, 6, this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setHorizontalHeaderLabels(
        {u"№"_s, u"Наименование"_s, u"Цена"_s, u"Количество"_s, u"НДС"_s, u"Сумма с НДС"_s});
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGridEh1->verticalHeader()->hide();
    layout->addWidget(DBGridEh1, 1);

    PagesLower = new QTabWidget(this);
    PagesLower->setObjectName(u"PagesLower"_s);
    // The order of the tabs matters: ShowRefusal uses the page number of a check as the tab index,
    // so 0 is the goods row, 1 the basis and 2 the additional details.
    PagesLower->addTab(CreateRowPage(), u"   Редактирование позиции  "_s);
    PagesLower->addTab(CreateBasisPage(), u"  Основание корректировки  "_s);
    PagesLower->addTab(CreateAdditionalPage(), u"  Дополнительные реквизиты  "_s);
    // Runs after CreateRowPage, which fills m_rowEdits. The text of these edits changes with the
    // selected row, so their values are given to the close question by the content function above
    // instead.
    for (const RowEdit& e : m_rowEdits)
        m_closeQuestion->Leave(e.edit);
    layout->addWidget(PagesLower);
    resize(1100, 820);

    // The signals are connected once all the widgets exist, so no handler runs on a half-built
    // window.
    connect(chk_SendDoc, &QCheckBox::toggled, this, &TFrm_InvoiceKORSFAKT::chk_SendDocClick);
    connect(btn_DocCreate, &QPushButton::clicked, this, &TFrm_InvoiceKORSFAKT::btn_DocCreateClick);
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { ShowCurrentRow(); });
}

// One builder serves both the seller and the buyer: the pointer to member says which party of the
// form the edits belong to. Each edit is stored in m_formEdits with a function that finds its text
// in a form, and ShowForm and CollectForm just walk that list.
QWidget* TFrm_InvoiceKORSFAKT::CreatePartyPage(const QString& prefix, TKorsfaktParty TKorsfaktForm::*party)
{
    auto* page = new QWidget(this);
    auto* form = new QGridLayout(page);
    struct Field
    {
        const char16_t* name;
        const char16_t* label;
        QString TKorsfaktParty::*value;
        bool readOnly;
        int maxLength;
    };
    // The organization, ИНН and КПП are read-only, so CollectForm skips them and they keep the
    // values the form was loaded with.
    const Field fields[] = {
        {u"organization", u"Организация", &TKorsfaktParty::organization, true, 0},
        {u"inn", u"ИНН", &TKorsfaktParty::inn, true, 0},
        {u"kpp", u"КПП", &TKorsfaktParty::kpp, true, 0},
        {u"postal_index", u"Индекс", &TKorsfaktParty::postal_index, false, 6},
        {u"region_id", u"Код региона", &TKorsfaktParty::region_id, false, 0},
        {u"city", u"Город", &TKorsfaktParty::city, false, 0},
        {u"settlement", u"Населенный пункт", &TKorsfaktParty::settlement, false, 0},
        {u"street", u"Улица", &TKorsfaktParty::street, false, 0},
        {u"home", u"Дом", &TKorsfaktParty::home, false, 8},
        {u"home_litera", u"Корпус", &TKorsfaktParty::home_litera, false, 8},
        {u"apartment", u"Квартира", &TKorsfaktParty::apartment, false, 8},
    };
    int cell = 0;
    for (const Field& f : fields) {
        // The seller's edits are "vendor_..." and the buyer's "Customer_..." with a capital first letter.
        QString name = QString::fromUtf16(f.name);
        if (prefix == u"Customer"_s && name == u"organization"_s)
            name = u"Organization"_s;
        QLineEdit* edit = NewEdit(page, prefix + u'_' + name, f.readOnly, f.maxLength);
        // Two label and edit pairs a line, so the goods keep the room.
        form->addWidget(new QLabel(QString::fromUtf16(f.label), page), cell / 2, (cell % 2) * 2);
        form->addWidget(edit, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
        // Copied out of the table because the function stored below outlives this method, while f
        // refers to a local array. For the seller's ИНН it returns form.vendor.inn.
        const auto value = f.value;
        m_formEdits.emplace_back(edit, [party, value](TKorsfaktForm& form) -> QString& { return form.*party.*value; });
    }
    return page;
}

QWidget* TFrm_InvoiceKORSFAKT::CreateSignerPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    const std::pair<const char16_t*, const char16_t*> names[]
        = {{u"Signer_Family", u"Фамилия"}, {u"Signer_FirstName", u"Имя"}, {u"Signer_SecondName", u"Отчество"},
            {u"Signer_UserStatus", u"Должность"}, {u"SID_Sender", u"Идентификатор отправителя"}};
    // Runs parallel to names: members[i] is the field shown by the edit names[i]. A new field
    // needs an entry in both arrays at the same place and a higher loop bound.
    QString TKorsfaktForm::*members[] = {&TKorsfaktForm::Signer_Family, &TKorsfaktForm::Signer_FirstName,
        &TKorsfaktForm::Signer_SecondName, &TKorsfaktForm::Signer_UserStatus, &TKorsfaktForm::SID_Sender};
    for (int i = 0; i < 5; ++i) {
        QLineEdit* edit = NewEdit(page, QString::fromUtf16(names[i].first), true);
        form->addRow(QString::fromUtf16(names[i].second), edit);
        const auto member = members[i];
        m_formEdits.emplace_back(edit, [member](TKorsfaktForm& f) -> QString& { return f.*member; });
    }
    // The correction takes its IDs and its signer from the source: this page only shows them.
    return page;
}

// Builds one set of edits that serves every goods row. Each edit is kept in m_rowEdits with a
// function that takes a row and returns the text to show or change, so selecting another row only
// means calling the same functions on a different TKorsfaktRow.
QWidget* TFrm_InvoiceKORSFAKT::CreateRowPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout();
    outer->addLayout(grid);
    using Get = std::function<QString&(TKorsfaktRow&)>;
    struct Column
    {
        const char16_t* name;
        const char16_t* label;
        Get before, after, decrease, increase;
    };
    // Joins two pointers to members into one accessor: excise with v2 gives r.excise.v2. It
    // returns a reference, so the same function both reads and writes.
    const auto amount = [](TKorsfaktAmount TKorsfaktRow::*a, QString TKorsfaktAmount::*part) {
        return Get([a, part](TKorsfaktRow& r) -> QString& { return r.*a.*part; });
    };
    const auto plain = [](QString TKorsfaktRow::*m) { return Get([m](TKorsfaktRow& r) -> QString& { return r.*m; }); };
    // The first five values exist only before and after the change. Their empty functions mark the
    // cells that the loop below leaves out, giving 5 * 2 + 4 * 4 = 26 edits in all.
    const Column columns[] = {
        {u"okei_id", u"Код ОКЕИ", plain(&TKorsfaktRow::okei_id1), plain(&TKorsfaktRow::okei_id2), {}, {}},
        {u"okei", u"Ед. изм.", plain(&TKorsfaktRow::okei1), plain(&TKorsfaktRow::okei2), {}, {}},
        {u"count", u"Количество", plain(&TKorsfaktRow::count1), plain(&TKorsfaktRow::count2), {}, {}},
        {u"price", u"Цена", plain(&TKorsfaktRow::price1), plain(&TKorsfaktRow::price2), {}, {}},
        {u"nds", u"НДС", plain(&TKorsfaktRow::nds1), plain(&TKorsfaktRow::nds2), {}, {}},
        {u"summa_without_nds", u"Сумма без НДС", amount(&TKorsfaktRow::summa_without_nds, &TKorsfaktAmount::v1),
            amount(&TKorsfaktRow::summa_without_nds, &TKorsfaktAmount::v2),
            amount(&TKorsfaktRow::summa_without_nds, &TKorsfaktAmount::m),
            amount(&TKorsfaktRow::summa_without_nds, &TKorsfaktAmount::p)},
        {u"excise", u"Акциз", amount(&TKorsfaktRow::excise, &TKorsfaktAmount::v1),
            amount(&TKorsfaktRow::excise, &TKorsfaktAmount::v2), amount(&TKorsfaktRow::excise, &TKorsfaktAmount::m),
            amount(&TKorsfaktRow::excise, &TKorsfaktAmount::p)},
        {u"summa_nds", u"Сумма НДС", amount(&TKorsfaktRow::summa_nds, &TKorsfaktAmount::v1),
            amount(&TKorsfaktRow::summa_nds, &TKorsfaktAmount::v2),
            amount(&TKorsfaktRow::summa_nds, &TKorsfaktAmount::m),
            amount(&TKorsfaktRow::summa_nds, &TKorsfaktAmount::p)},
        {u"summa_product_with_nds", u"Сумма с НДС", amount(&TKorsfaktRow::summa_product_with_nds, &TKorsfaktAmount::v1),
            amount(&TKorsfaktRow::summa_product_with_nds, &TKorsfaktAmount::v2),
            amount(&TKorsfaktRow::summa_product_with_nds, &TKorsfaktAmount::m),
            amount(&TKorsfaktRow::summa_product_with_nds, &TKorsfaktAmount::p)},
    };
    grid->addWidget(new QLabel(u"До изменения"_s, page), 1, 0);
    grid->addWidget(new QLabel(u"После изменения"_s, page), 2, 0);
    grid->addWidget(new QLabel(u"к доплате"_s, page), 3, 0);
    grid->addWidget(new QLabel(u"к уменьшению"_s, page), 4, 0);
    int column = 1;
    for (const Column& c : columns) {
        const QString name = QString::fromUtf16(c.name);
        grid->addWidget(new QLabel(QString::fromUtf16(c.label), page), 0, column);
        // The order follows the line labels above, so the increase comes before the decrease,
        // unlike in Column. The suffixes form the object names: summa_nds gives summa_nds1,
        // summa_nds2, summa_nds_p and summa_nds_m.
        const std::pair<QString, Get> cells[] = {{name + u'1', c.before}, {name + u'2', c.after},
            {name + u"_p"_s, c.increase}, {name + u"_m"_s, c.decrease}};
        for (int line = 0; line < 4; ++line) {
            if (!cells[line].second)
                continue;
            QLineEdit* edit = NewEdit(page, cells[line].first, line == 0, 50);
            grid->addWidget(edit, line + 1, column);
            m_rowEdits.push_back({edit, cells[line].second});
            // textEdited is raised by the user's typing and not by setText, so showing a row does
            // not write it back. The accessor is captured by value because cells is gone after
            // this pass of the loop.
            connect(edit, &QLineEdit::textEdited, this, [this, get = cells[line].second](const QString& text) {
                const int row = CurrentRow();
                if (m_filling || row < 0)
                    return;
                get(m_form.rows[size_t(row)]) = text;
                // Only the grid is refreshed. ShowCurrentRow would set the text of the edit being
                // typed in and move its cursor to the end.
                FillGrid();
            });
        }
        ++column;
    }
    QPushButton* refresh = AddButtonsRight(outer, page, {{u"Обновить суммы"_s, u"btnRefreshData"_s}}).front();
    connect(refresh, &QPushButton::clicked, this, &TFrm_InvoiceKORSFAKT::btnRefreshDataClick);
    return page;
}

QWidget* TFrm_InvoiceKORSFAKT::CreateBasisPage()
{
    auto* page = new QWidget(this);
    // CollectForm relies on this column order: the name, date, number and details are read from
    // columns 0 to 3, the date through CellDate.
    BasisAdjustments = CreationWidgets::NewDatedGrid(TClock::Of(m_env.clock), page, u"BasisAdjustments"_s,
        {u"Наименование документа - основания"_s, u"Дата документа"_s, u"Номер"_s, u"Дополнительные сведения"_s}, 1);
    BasisAdjustments->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return CreationWidgets::ListPage(
        page, BasisAdjustments, u"sBitBtn3"_s, [this] { AddBasisClick(); }, u"sBitBtn4"_s,
        [this] { DeleteBasisClick(); });
}

QWidget* TFrm_InvoiceKORSFAKT::CreateAdditionalPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    ContentOperation = new QComboBox(page);
    ContentOperation->setObjectName(u"ContentOperation"_s);
    ContentOperation->addItems(KorsfaktContentOperations());
    form->addRow(u"Содержание операции"_s, ContentOperation);
    RequisitesShippingDocuments = NewEdit(page, u"RequisitesShippingDocuments"_s);
    form->addRow(u"Реквизиты документов"_s, RequisitesShippingDocuments);
    FollowingStatementChangeStatus = NewEdit(page, u"FollowingStatementChangeStatus"_s);
    form->addRow(u"Иные сведения"_s, FollowingStatementChangeStatus);
    // Shown only: CollectForm does not read this edit, so the form keeps the recipient it was
    // loaded with.
    SID_Recipient = NewEdit(page, u"SID_Recipient"_s, true);
    form->addRow(u"Идентификатор получателя"_s, SID_Recipient);
    edtParentDoc_GUID = NewEdit(page, u"edtParentDoc_GUID"_s);
    edtParentDoc_GUID->setToolTip(u"Идентификатор исходного документа"_s);
    form->addRow(u"GUID исходного документа"_s, edtParentDoc_GUID);
    edtParentDocType = new QSpinBox(page);
    edtParentDocType->setObjectName(u"edtParentDocType"_s);
    // Holds the numeric code of a DocKind, which CollectForm turns back with FromStored. A code
    // outside the range would be clamped by the box.
    edtParentDocType->setRange(0, 99999);
    form->addRow(u"Тип исходного документа"_s, edtParentDocType);
    return page;
}

// ---- content ------------------------------------------------------------------------------------

int TFrm_InvoiceKORSFAKT::CurrentRow() const
{
    const int row = DBGridEh1->currentRow();
    // The grid may still have the rows of an earlier form, so its current row is checked against
    // the form's. Any result other than -1 is a valid index into m_form.rows.
    return row >= 0 && row < int(m_form.rows.size()) ? row : -1;
}

// Redraws the goods table from the values after the change and keeps the selected row if the form
// still has it. It leaves the row edits alone, so a caller that may have changed the current row's
// values or the selection calls ShowCurrentRow next.
void TFrm_InvoiceKORSFAKT::FillGrid()
{
    // Taken before the table is resized. If row 4 was selected and the form now has two rows, this
    // is -1 and the first row gets selected below.
    const int current = CurrentRow();
    m_filling = true;
    DBGridEh1->setRowCount(int(m_form.rows.size()));
    for (int i = 0; i < int(m_form.rows.size()); ++i) {
        const TKorsfaktRow& r = m_form.rows[size_t(i)];
        const QString cells[]
            = {QString::number(r.id), r.name, r.price2, r.count2, r.nds2, r.summa_product_with_nds.v2};
        for (int c = 0; c < 6; ++c) {
            auto* item = DBGridEh1->item(i, c);
            // Existing items are reused, since this runs on each keystroke in a row edit.
            if (!item) {
                item = new QTableWidgetItem();
                DBGridEh1->setItem(i, c, item);
            }
            item->setText(cells[c]);
        }
    }
    if (current < 0 && !m_form.rows.empty())
        DBGridEh1->setCurrentCell(0, 1);
    // Cleared only after setCurrentCell, whose signal would otherwise run ShowCurrentRow in the
    // middle of the redraw.
    m_filling = false;
}

// Loads the selected goods row into the row edits. With no row selected the edits are emptied and
// disabled, so there is nothing to type into without a row to receive it.
void TFrm_InvoiceKORSFAKT::ShowCurrentRow()
{
    if (m_filling)
        return;
    const int row = CurrentRow();
    m_filling = true;
    for (RowEdit& e : m_rowEdits) {
        e.edit->setText(row < 0 ? QString() : e.field(m_form.rows[size_t(row)]));
        e.edit->setEnabled(row >= 0);
    }
    m_filling = false;
}

// Copies the form into the widgets. The content operation, the shipping document and other details
// and the basis rows are not set here: they are entered in the window and only CollectForm moves
// them, into the form.
void TFrm_InvoiceKORSFAKT::ShowForm()
{
    for (auto& [edit, get] : m_formEdits)
        edit->setText(get(m_form));
    KORSFAKT_Number->setText(m_form.KORSFAKT_Number);
    KORSFAKT_DT->setDate(m_form.KORSFAKT_DT);
    INV_Number->setText(m_form.INV_Number);
    INV_Date->setDate(m_form.INV_Date);
    INV_NumberChange->setValue(m_form.INV_NumberChange);
    INV_DateChange->setDate(m_form.INV_DateChange);
    KORSFAKT_ChangeNumber->setValue(m_form.KORSFAKT_ChangeNumber);
    KORSFAKT_ChangeDT->setDate(m_form.KORSFAKT_ChangeDT);
    SID_Recipient->setText(m_form.SID_Recipient);
    edtParentDoc_GUID->setText(m_form.ParentDoc_GUID);
    edtParentDocType->setValue(m_form.ParentDocType.code());
    // The grid goes first, as it may select the first row, which ShowCurrentRow then loads into
    // the edits.
    FillGrid();
    ShowCurrentRow();
}

// Reads the widgets back into the form. The goods rows are absent because their edits have already
// written each change into m_form.rows.
void TFrm_InvoiceKORSFAKT::CollectForm()
{
    for (auto& [edit, get] : m_formEdits) {
        if (!edit->isReadOnly())
            get(m_form) = edit->text();
    }
    m_form.KORSFAKT_Number = KORSFAKT_Number->text();
    m_form.KORSFAKT_DT = KORSFAKT_DT->date();
    m_form.INV_Number = INV_Number->text();
    m_form.INV_Date = INV_Date->date();
    m_form.INV_NumberChange = INV_NumberChange->value();
    m_form.INV_DateChange = INV_DateChange->date();
    m_form.KORSFAKT_ChangeNumber = KORSFAKT_ChangeNumber->value();
    m_form.KORSFAKT_ChangeDT = KORSFAKT_ChangeDT->date();
    m_form.ContentOperation = ContentOperation->currentText();
    m_form.RequisitesShippingDocuments = RequisitesShippingDocuments->text();
    m_form.FollowingStatementChangeStatus = FollowingStatementChangeStatus->text();
    m_form.ParentDoc_GUID = edtParentDoc_GUID->text();
    m_form.ParentDocType = DocKind::FromStored(edtParentDocType->value());
    // The basis list is rebuilt from the grid, so calling this again does not add the same rows
    // twice. The texts are cut to 255, 255 and 1000 characters in the form, while the cells keep
    // what was typed.
    m_form.basis.clear();
    const auto cell = [this](int row, int column) { return CellText(BasisAdjustments, row, column); };
    for (int row = 0; row < BasisAdjustments->rowCount(); ++row) {
        TKorsfaktBasis b;
        b.DocName = cell(row, 0).left(255);
        b.Date = CellDate(BasisAdjustments, row, 1);
        b.Number = cell(row, 2).left(255);
        b.Info = cell(row, 3).left(1000);
        m_form.basis.push_back(b);
    }
}

// Not const because it reads the widgets first. The reference is to m_form itself, so later typing
// and commands change what the caller sees.
const TKorsfaktForm& TFrm_InvoiceKORSFAKT::Form()
{
    CollectForm();
    return m_form;
}

// ---- commands -----------------------------------------------------------------------------------

bool TFrm_InvoiceKORSFAKT::ReadFileInvoice(const QString& file, DocKind type, QString& error)
{
    // Starts from an empty form, so nothing of a previously read file remains in it.
    m_form = TKorsfaktForm {};
    // The leading :: picks the free function; without it the name would mean this method.
    const bool ok = ::ReadFileInvoice(m_env, file, type, m_source, m_form, error);
    // The window is filled even when reading failed, with whatever the form then holds. MarkKept
    // follows, since the values just loaded are not the user's changes.
    ShowForm();
    m_closeQuestion->MarkKept();
    return ok;
}

void TFrm_InvoiceKORSFAKT::btnRefreshDataClick()
{
    CollectForm();
    TKorsfaktCheck failure;
    // Works on the rows in place, after CollectForm has brought the rest of the form up to date.
    const bool refreshed = RefreshKorsfaktRows(m_form.rows, failure);
    // Redrawn on success and on failure alike, and before ShowRefusal, which selects a row in the
    // grid and focuses an edit.
    FillGrid();
    ShowCurrentRow();
    if (!refreshed) {
        Notify(m_env, u"Проверка корректности формы"_s, failure.text, 5);
        ShowRefusal(failure);
    }
}

void TFrm_InvoiceKORSFAKT::ShowRefusal(const TKorsfaktCheck& check)
{
    // A negative page or row means that the refusal names none. The page is switched first, so
    // that the field is on a visible tab when it gets the focus.
    if (check.page >= 0)
        PagesLower->setCurrentIndex(check.page);
    // Selecting another row raises currentCellChanged, which loads that row into the edits before
    // one of them is focused.
    if (check.row >= 0)
        DBGridEh1->setCurrentCell(check.row, 1);
    // Fields are found by object name, so renaming a widget also means changing the checks that
    // name it. If no widget has the name, the focus stays where it is.
    if (auto* field = findChild<QWidget*>(check.field))
        field->setFocus();
}

void TFrm_InvoiceKORSFAKT::chk_SendDocClick()
{
    // Only the caption changes. Both captions stand for the same command, which reads the check
    // box when it is clicked.
    btn_DocCreate->setText(chk_SendDoc->isChecked() ? u"Отправить УКД"_s : u"Предпросмотр УКД"_s);
}

void TFrm_InvoiceKORSFAKT::AddBasisClick()
{
    const int row = BasisAdjustments->rowCount();
    BasisAdjustments->insertRow(row);
    // The name starts as that of a default TKorsfaktBasis and the other cells start empty. The
    // table owns the items passed to setItem.
    BasisAdjustments->setItem(row, 0, new QTableWidgetItem(TKorsfaktBasis().DocName));
    for (int column = 1; column < 4; ++column)
        BasisAdjustments->setItem(row, column, new QTableWidgetItem());
    // Makes the new row current, which is also the row that the delete button would remove.
    BasisAdjustments->setCurrentCell(row, 0);
}

void TFrm_InvoiceKORSFAKT::DeleteBasisClick()
{
    CreationWidgets::RemoveCurrentRow(BasisAdjustments);
}

void TFrm_InvoiceKORSFAKT::btn_DocCreateClick()
{
    QString error;
    // The dates are checked before CollectForm, so a bad date stops the command with the form as
    // it was.
    if (!TDateField::CheckDates(this, error)) {
        Notify(m_env, u"Проверка корректности формы"_s, error, 5);
        return;
    }
    CollectForm();
    // The result is kept in m_result for LastResult. The check box decides here whether the
    // document is to be sent or previewed.
    m_result = CreateKorsfakt(m_env, m_dialogs, m_form, m_source, chk_SendDoc->isChecked());
    FillGrid();
    ShowCurrentRow();
    // A refusal leaves the window open with the named field in focus, so the user can correct it
    // and try again.
    if (m_result.outcome == TKorsfaktOutcome::Refused) {
        ShowRefusal(m_result.check);
        return;
    }
    // Only a document that was handed over closes the window. MarkKept has to precede close, so
    // that the close question does not treat the content as unsaved. Any other outcome leaves the
    // window open.
    if (m_result.outcome == TKorsfaktOutcome::Handed) {
        m_closeQuestion->MarkKept();
        close();
    }
}
