/*
 * Shows the user's goods catalogue in a sortable, searchable grid with a side form for further
 * fields, and appends the chosen entry to another window's goods table. CDS_Units is shared by the
 * grid model, the side form and m_catalog, and its current record ties them together: moving
 * through the grid sets the record, and showing, editing, deleting and choosing then work on it.
 * Edits from the side form and new entries go through CDS_UnitsAfterPost, which saves the
 * catalogue at once. Grid rows may be sorted or filtered, so they are mapped to table rows before
 * a record number is set.
 */
#include "TFrm_PrimeDocs_Catalog.h"

#include "GoodsAmounts.h"
#include "TClassifierDelegate.h"
#include "TDecimalDelegate.h"
#include "TReferenceTables.h"
#include "TRowTableModel.h"
#include "TVatRateDelegate.h"
#include "Unit_DBGrids.h"
#include "Unit_Dialogs.h"
#include "Unit_Log.h"
#include "WindowParts.h"

#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Mode is read again only when an entry is chosen, so opening the same window for another mode
// redirects the next choice. Raising and activating matter when the window is already visible
// behind others.
void TFrm_PrimeDocs_Catalog::Open(const QString& mode)
{
    Mode = mode;
    show();
    raise();
    activateWindow();
}

// The reference tables are kept by reference and must outlive the window. CDS_Units is declared
// before m_catalog, which is bound to it, so both are ready when FormCreate loads the data.
TFrm_PrimeDocs_Catalog::TFrm_PrimeDocs_Catalog(const TReferenceTables& references, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_references(references)
{
    setWindowTitle(u"Выбор из справочника"_s);
    CloseOnEscape(this);
    resize(1100, 520);
    FormCreate();
}

TFrm_PrimeDocs_Catalog::~TFrm_PrimeDocs_Catalog() = default;

void TFrm_PrimeDocs_Catalog::FormCreate()
{
    // A failed load is reported and the window is still built, so the code below has to cope with
    // an empty table.
    QString error;
    if (!m_catalog.Load(error))
        report(error);

    // The tabs are added before the signal is connected. QTabBar announces a current tab on the
    // first addTab, and the handler would then reach the grid while its pointer is still null.
    TV_Catalogs = new QTabBar(this);
    for (int tab = 0; tab < 4; ++tab)
        TV_Catalogs->addTab(TGoodsCatalog::TabCaption(tab));
    connect(TV_Catalogs, &QTabBar::currentChanged, this, &TFrm_PrimeDocs_Catalog::TV_CatalogsChange);

    // The column lambdas capture this name by reference. It denotes the object behind
    // m_references, not a local copy, so they stay valid after FormCreate returns.
    const TReferenceTables& refs = m_references;
    Model = new TRowTableModel(&CDS_Units,
        {
            {u"f0"_s, QString(), true,
                [](const ClientDataSet& t, int row) { return t.ValueAt(row, 0).toInt() == 1 ? u"✕"_s : QString(); }},
            {u"Name"_s, u" Наименование позиции"_s},
            {u"Price"_s, u"Цена"_s},
            {u"NDS"_s, u"НДС"_s},
            {u"OKEI_Name"_s, u"ОКЕИ"_s, false,
                [&refs](const ClientDataSet& t, int row) { return CatalogOkeiName(t, refs, row); }, u"OKEI_ID"_s},
            {u"Country_Name"_s, u"Страна"_s, false,
                [&refs](const ClientDataSet& t, int row) { return CatalogCountryName(t, refs, row); }, u"Country_ID"_s},
        },
        this);
    Model->AfterPost = [this] { CDS_UnitsAfterPost(); };
    DBGridEh_Units = new QTableView(this);
    DBGridEh_Units->setModel(Model);
    DBGridEh_Units->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_Units->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh_Units->verticalHeader()->hide();
    // A double click picks the entry; a click on the current cell or F2 edits it.
    DBGridEh_Units->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    DBGridEh_Units->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_Units->setColumnWidth(0, 28);
    DBGridEh_Units->setColumnWidth(1, 330);
    // After this call the view's model may be a sorting proxy instead of Model. Code below
    // therefore asks the view for its model, and takes the selection model only now, since setting
    // another model on a view replaces it.
    Add_Sort(DBGridEh_Units, false);
    // The unit and the country are chosen from the shipped classifiers, by name or code.
    DBGridEh_Units->setItemDelegateForColumn(
        Model->ColumnOf(u"OKEI_Name"_s), new TClassifierDelegate(TClassifierDelegate::Units(refs), this));
    DBGridEh_Units->setItemDelegateForColumn(
        Model->ColumnOf(u"Country_Name"_s), new TClassifierDelegate(TClassifierDelegate::Countries(refs), this));
    // A price is kept as typed to the four places the catalogue holds; the rate is one of the list.
    DBGridEh_Units->setItemDelegateForColumn(Model->ColumnOf(u"Price"_s), new TDecimalDelegate(u"Цена"_s, 4, this));
    DBGridEh_Units->setItemDelegateForColumn(
        Model->ColumnOf(u"NDS"_s), new TVatRateDelegate([] { return VatRates(); }, this));
    DBGridEh_Units->setColumnWidth(Model->ColumnOf(u"OKEI_Name"_s), 90);
    DBGridEh_Units->setColumnWidth(Model->ColumnOf(u"Country_Name"_s), 140);
    SearchPanel = new QLineEdit(this);
    SearchPanel->setObjectName(u"SearchPanel"_s);
    SearchPanel->setPlaceholderText(u"Поиск по справочнику"_s);
    SearchPanel->setClearButtonEnabled(true);
    // Key column -1 makes the proxy search every column, and the fixed string takes characters
    // such as "." or "*" literally.
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(DBGridEh_Units->model())) {
        proxy->setFilterKeyColumn(-1);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        connect(SearchPanel, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    }
    // Grid rows count from 0 and record numbers from 1, so table row 0 becomes record 1. With no
    // current row the index maps below 0 and the record stays where it was, while the side form is
    // still refreshed.
    connect(DBGridEh_Units->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            const int row = SourceRow(DBGridEh_Units, current);
            if (row >= 0 && CDS_Units.Active() && row < CDS_Units.RecordCount())
                CDS_Units.SetRecNo(row + 1);
            showCurrent();
        });
    connect(DBGridEh_Units, &QTableView::clicked, this, &TFrm_PrimeDocs_Catalog::DBGridEh_UnitsCellClick);
    // Column 0 is left out because a click there asks about deleting the entry.
    connect(DBGridEh_Units, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != 0)
            btnSelectClick();
    });

    auto* extra = new QGroupBox(u"Дополнительные данные"_s, this);
    auto* form = new QFormLayout(extra);
    Code_Product = new QLineEdit(extra);
    characterization = new QLineEdit(extra);
    grade = new QLineEdit(extra);
    packing = new QLineEdit(extra);
    Count = new QLineEdit(extra);
    Article = new QLineEdit(extra);
    Article->setMaxLength(50);
    Code_Product->setMaxLength(100);
    characterization->setMaxLength(1000);
    grade->setMaxLength(10);
    packing->setMaxLength(1000);
    form->addRow(u"Артикул"_s, Article);
    form->addRow(u"Код товара"_s, Code_Product);
    form->addRow(u"Характеристика"_s, characterization);
    form->addRow(u"Сорт"_s, grade);
    form->addRow(u"Вид упаковки"_s, packing);
    form->addRow(u"Количество"_s, Count);
    // The pointer and the field name are copied into the lambda, as the list returned by bound()
    // is gone after the loop. The signal comes on Enter and on loss of focus, also when nothing
    // was changed; editCurrent sorts that out.
    for (const auto& [edit, field] : bound())
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] { editCurrent(edit, field); });
    btnSelect = new QPushButton(u"Выбрать позицию"_s, extra);
    btn_AddRecord = new QPushButton(u"Создать позицию"_s, extra);
    connect(btnSelect, &QPushButton::clicked, this, &TFrm_PrimeDocs_Catalog::btnSelectClick);
    connect(btn_AddRecord, &QPushButton::clicked, this, &TFrm_PrimeDocs_Catalog::btn_AddRecordClick);
    form->addRow(btnSelect);
    form->addRow(btn_AddRecord);

    auto* left = new QVBoxLayout;
    left->addWidget(TV_Catalogs);
    left->addWidget(SearchPanel);
    left->addWidget(DBGridEh_Units, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(extra, 1);

    // The first row is made current in column 1, away from the deletion column. The closing
    // showCurrent is needed for an empty table, where no row change fires and the side edits must
    // be blanked and disabled.
    DBGridEh_Units->setEnabled(!CDS_Units.IsEmpty());
    scrollBarRule();
    if (!CDS_Units.IsEmpty())
        DBGridEh_Units->setCurrentIndex(DBGridEh_Units->model()->index(0, 1));
    showCurrent();
}

// Reads the edit pointers at the time of the call, so it may be used only once FormCreate has made
// the edits. A new side field added here is shown, enabled and stored with the rest.
std::vector<std::pair<QLineEdit*, QString>> TFrm_PrimeDocs_Catalog::bound() const
{
    return {{Article, u"Article"_s}, {Code_Product, u"Code_Product"_s}, {characterization, u"characterization"_s},
        {grade, u"grade"_s}, {packing, u"packing"_s}, {Count, u"Count"_s}};
}

void TFrm_PrimeDocs_Catalog::report(const QString& error)
{
    Dialogs::Warning(this, error);
}

// Depends on the record count, not on the grid's height: 20 records hide the bar, 21 show it. Call
// it after anything that changes the count.
void TFrm_PrimeDocs_Catalog::scrollBarRule()
{
    DBGridEh_Units->setVerticalScrollBarPolicy(
        CDS_Units.RecordCount() > 20 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// Loads the side edits from the current record, dropping text not yet posted. QLineEdit::setText
// does not emit editingFinished, so filling the edits cannot start editCurrent.
void TFrm_PrimeDocs_Catalog::showCurrent()
{
    const bool row = CDS_Units.Active() && !CDS_Units.IsEmpty();
    for (const auto& [edit, field] : bound()) {
        edit->setText(row ? CDS_Units.FieldByName(field).AsString() : QString());
        edit->setEnabled(row);
    }
}

// Stores one side edit in the current record. A refused quantity or a failed post brings the
// stored values back through showCurrent, so the form does not keep text the table lacks.
void TFrm_PrimeDocs_Catalog::editCurrent(QLineEdit* edit, const QString& field)
{
    if (edit == Count) {
        // The quantity as a person writes it ("1 000", "2,5").
        QString reason;
        const std::optional<QString> count = GoodsNumber(edit->text(), kGoodsNumberPlaces, &reason);
        if (!count) {
            Dialogs::Warning(this, u"«Количество»: "_s + reason);
            showCurrent();
            return;
        }
        // The normalised number replaces the typed one before the comparison below, so another
        // spelling of the stored quantity causes neither a post nor a save.
        edit->setText(*count);
    }
    if (!CDS_Units.Active() || CDS_Units.IsEmpty() || CDS_Units.FieldByName(field).AsString() == edit->text())
        return;
    // Cancel takes the record out of edit mode after a failed post; the save at the end is reached
    // only when the post went through.
    try {
        CDS_Units.Edit();
        CDS_Units.FieldByName(field).SetAsString(edit->text());
        CDS_Units.Post();
    } catch (const DataSetError& e) {
        CDS_Units.Cancel();
        Dialogs::Warning(this, e.message());
        showCurrent();
        return;
    }
    CDS_UnitsAfterPost();
}

void TFrm_PrimeDocs_Catalog::TV_CatalogsChange(int tab)
{
    m_catalog.TV_CatalogsChange(tab);
    scrollBarRule();
    showCurrent();
}

// Relies on AddRecord leaving the new record current, as its row is taken from RecNo: record 5 is
// table row 4. If the search text hides that row, the mapped index is invalid and the grid has no
// current row, yet the record stays current and the side form shows it.
void TFrm_PrimeDocs_Catalog::btn_AddRecordClick()
{
    m_catalog.AddRecord(TV_Catalogs->currentIndex());
    CDS_UnitsAfterPost();
    DBGridEh_Units->setEnabled(true);
    scrollBarRule();
    const int last = CDS_Units.RecNo() - 1;
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(DBGridEh_Units->model()))
        DBGridEh_Units->setCurrentIndex(proxy->mapFromSource(Model->index(last, 1)));
    showCurrent();
}

// Deletes on a click in column 0. The record is set before the question because DeleteCurrent
// works on the current record, and clicking the row that is already current raises no row change.
void TFrm_PrimeDocs_Catalog::DBGridEh_UnitsCellClick(const QModelIndex& index)
{
    if (index.column() != 0 || CDS_Units.IsEmpty())
        return;
    const int row = SourceRow(DBGridEh_Units, index);
    if (row < 0)
        return;
    CDS_Units.SetRecNo(row + 1);
    if (!Dialogs::Confirm(this, u"Удалить позицию из справочника?"_s))
        return;
    QString error;
    if (!m_catalog.DeleteCurrent(error)) {
        XLog(u"Сохранение справочника. Ошибка: "_s + error);
        Dialogs::Warning(this, u"Сохранение справочника. Произошла ошибка: \r\n"_s + error);
    }
    scrollBarRule();
    showCurrent();
}

// Success is silent. A failure is logged and shown, but nothing here undoes the post, so the table
// keeps the change.
void TFrm_PrimeDocs_Catalog::CDS_UnitsAfterPost()
{
    QString error;
    if (m_catalog.Catalog_Save(error))
        return;
    XLog(u"Сохранение справочника. Ошибка: "_s + error);
    Dialogs::Warning(this, u"Сохранение справочника. Произошла ошибка: \r\n"_s + error);
}

// An empty table leaves the window open with a message. When Mode has no target nothing is
// appended, and the window hides all the same.
void TFrm_PrimeDocs_Catalog::btnSelectClick()
{
    if (!CDS_Units.Active())
        return;
    if (CDS_Units.IsEmpty()) {
        Dialogs::Message(this, u"Нет информации для добавления!"_s);
        return;
    }
    if (TGoodsTarget* target = GoodsTarget(Mode)) {
        Invoice_AddSelectedRecord(CDS_Units, m_references, Mode, *target->table);
        if (target->enableGrid)
            target->enableGrid();
    }
    hide();
}
