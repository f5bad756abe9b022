/*
 * Asks for the details of an act in a modal dialog and hands them back as a TActBasis. Dialog
 * wraps the whole exchange in a function: it builds a dialog, lets Fill load the given values,
 * waits in Run, and reads the result with Basis only after acceptance. The basis documents live in
 * a grid whose column order is shared by the constructor, Fill and Basis. One process-wide hook
 * can answer in place of the modal loop.
 */
#include "TFrm_REZRUISPContentFactEconomicLife.h"

#include "Clock.h"
#include "CreationWidgets.h"
#include "TDateField.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The function-local static is made on first use and shared by every dialog of the process. It
// starts as an empty std::function, which tests false in Run.
TFrm_REZRUISPContentFactEconomicLife::AnswerHook& Hook()
{
    static TFrm_REZRUISPContentFactEconomicLife::AnswerHook hook;
    return hook;
}

} // namespace

TFrm_REZRUISPContentFactEconomicLife::TFrm_REZRUISPContentFactEconomicLife(const TClock& clock, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"Frm_REZRUISPContentFactEconomicLife"_s);
    setWindowTitle(u"Документ о передаче результатов работ (Документ об оказании услуг)"_s);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    layout->addLayout(form);
    DocNameOrg = new QLineEdit(this);
    DocNameOrg->setObjectName(u"DocNameOrg"_s);
    DocNameOrg->setMaxLength(255);
    form->addRow(
        u"Наименование первичного документа, определенное организацией (согласованное сторонами сделки)"_s, DocNameOrg);
    Title = new QPlainTextEdit(this);
    Title->setObjectName(u"Title"_s);
    Title->setMaximumHeight(70);
    form->addRow(u"Заголовок содержания операции"_s, Title);
    IdGosContract = new QLineEdit(this);
    IdGosContract->setObjectName(u"IdGosContract"_s);
    form->addRow(u"Идентификатор гос. контракта"_s, IdGosContract);
    TypeOperation = new QLineEdit(this);
    TypeOperation->setObjectName(u"TypeOperation"_s);
    form->addRow(u"Дополнительная информация"_s, TypeOperation);
    ContentOperation = new QComboBox(this);
    ContentOperation->setObjectName(u"ContentOperation"_s);
    // Being editable, the box accepts text outside its two entries; Fill and Basis therefore work
    // with the text and not with an index.
    ContentOperation->setEditable(true);
    ContentOperation->addItems({u"Результаты работ переданы (услуги оказаны)"_s, u"Укажите Ваш вариант"_s});
    ContentOperation->setToolTip(u"Содержание операции"_s);
    form->addRow(u"Содержание операции"_s, ContentOperation);
    DT = new TDateField(clock, this);
    DT->setObjectName(u"DT"_s);
    DT->setCaption(u"Дата передачи результатов работ"_s);
    DT->setDate(clock.Today());
    form->addRow(u"Дата передачи результатов работ"_s, DT);

    layout->addWidget(new QLabel(u"Основание"_s, this));
    // The closing 2 is the zero-based date column, the third caption. Basis reads a date from the
    // same column, so moving it means changing the captions, this number, Fill and Basis together.
    Basis_Grid = CreationWidgets::NewDatedGrid(clock, this, u"DBGridEh_Basis"_s,
        {u"Наименование документа"_s, u"Номер"_s, u"Дата"_s, u"Дополнительные сведения"_s}, 2);
    Basis_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(Basis_Grid, 1);
    layout->addLayout(CreationWidgets::AddRemoveRow(
        this, u"btn_AddBasis"_s,
        [this] {
            // insertRow creates no items, so each of the four cells is given an empty one. The new
            // row goes to the end, its index being the count before insertion.
            const int row = Basis_Grid->rowCount();
            Basis_Grid->insertRow(row);
            for (int c = 0; c < 4; ++c)
                Basis_Grid->setItem(row, c, new QTableWidgetItem());
        },
        u"btn_DeleteBasis"_s, [this] { CreationWidgets::RemoveCurrentRow(Basis_Grid); }));

    const auto buttons
        = AddButtonsRight(layout, this, {{u"Продолжить"_s, u"btn_OK"_s}, {u"Отмена"_s, u"btn_Cancel"_s}});
    // The buttons come back in the order of the list above, so reordering the list would swap the
    // two roles.
    QPushButton* ok = buttons[0];
    QPushButton* cancel = buttons[1];
    resize(760, 520);

    // A date typed otherwise than as a date is refused here, not dropped from the act.
    connect(ok, &QPushButton::clicked, this, [this] {
        QString error;
        // A failed check leaves the dialog open with what was typed, since accept is not reached.
        if (!TDateField::CheckDates(this, error)) {
            Dialogs::Warning(this, error);
            return;
        }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads the values as given; the rows are not shortened here but when they are read back.
void TFrm_REZRUISPContentFactEconomicLife::Fill(const QString& docName, const QString& title, const TActBasis& basis)
{
    DocNameOrg->setText(docName);
    Title->setPlainText(title);
    IdGosContract->setText(basis.IdGosContract);
    TypeOperation->setText(basis.TypeOperation);
    ContentOperation->setCurrentText(basis.ContentOperation);
    DT->setDate(basis.DT);
    // Old rows are dropped first, so a second Fill replaces the list and does not add to it.
    Basis_Grid->setRowCount(0);
    for (const TActBasisRow& r : basis.rows) {
        const int row = Basis_Grid->rowCount();
        Basis_Grid->insertRow(row);
        const QString cells[] = {r.Name, r.DocNumber, CreationWidgets::DateCellText(r.DocDate), r.Info};
        for (int c = 0; c < 4; ++c)
            Basis_Grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

// Grid cells have no length limit of their own, so texts are cut here: a name of 300 characters
// comes back with its first 255, and the additional information keeps up to 1000. Blank rows are
// returned too, as nothing filters them out.
TActBasis TFrm_REZRUISPContentFactEconomicLife::Basis() const
{
    TActBasis basis;
    const auto cell = [this](int row, int column) { return CreationWidgets::CellText(Basis_Grid, row, column); };
    for (int row = 0; row < Basis_Grid->rowCount(); ++row)
        basis.rows.push_back({cell(row, 0).left(255), cell(row, 1).left(255),
            CreationWidgets::CellDate(Basis_Grid, row, 2), cell(row, 3).left(1000)});
    basis.IdGosContract = IdGosContract->text();
    basis.TypeOperation = TypeOperation->text();
    basis.ContentOperation = ContentOperation->currentText();
    basis.DT = DT->date();
    return basis;
}

// A hook's answer is returned as it stands and exec is not entered, so the date check behind
// "Продолжить" runs only if the hook clicks that button.
bool TFrm_REZRUISPContentFactEconomicLife::Run()
{
    if (Hook())
        return Hook()(*this);
    return exec() == QDialog::Accepted;
}

// Stays in force for later dialogs until replaced; an empty hook brings the modal dialog back.
void TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook(AnswerHook hook)
{
    Hook() = std::move(hook);
}

// The returned function keeps a reference to the clock and the bare parent pointer, so both must
// still exist whenever it is called. Each call has a fresh dialog, and nothing typed carries over
// from the last one.
TActBasisDialog TFrm_REZRUISPContentFactEconomicLife::Dialog(const TClock& clock, QWidget* parent)
{
    return [&clock, parent](const QString& docName, const QString& title, TActBasis& basis) {
        TFrm_REZRUISPContentFactEconomicLife dialog(clock, parent);
        dialog.Fill(docName, title, basis);
        if (!dialog.Run())
            return false;
        // Reached only after acceptance: a cancelled dialog leaves the caller's basis as it was.
        basis = dialog.Basis();
        return true;
    };
}
