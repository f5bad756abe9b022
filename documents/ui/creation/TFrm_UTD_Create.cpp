/*
 * Builds the tabbed window in which an invoice or transfer document is filled in, and turns its
 * contents into a file that is handed over for sending or saved to disk. Goods, payments, shipment
 * papers and information fields are edited directly in the data sets of Tables through grids,
 * while Input collects the single-value controls into one structure. CreateDocumentClick runs the
 * whole road: close the details editor, check dates and recipient, prepare the file, then save it
 * or hand it over. The details editor serves one goods row at a time; m_currentKey holds that
 * row's IdRecord and ties the two detail tables to it.
 */
#include "TFrm_UTD_Create.h"

#include "CreationWidgets.h"
#include "GoodsAmounts.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "TClassifierDelegate.h"
#include "TDateField.h"
#include "TDecimalDelegate.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TPartyPages.h"
#include "TReferenceTables.h"
#include "TRowTableModel.h"
#include "TVatRateDelegate.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"
#include "WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Builds a table view over a model and makes the view drive the table. The model has to be set
// before the selection signal is connected, because setModel gives the view a new selection model
// and a connection to the earlier one would be lost.
QTableView* grid(const TClock& clock, QWidget* parent, TRowTableModel* model)
{
    auto* g = new QTableView(parent);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    g->horizontalHeader()->setMinimumSectionSize(60);
    g->resizeColumnsToContents();
    // Every date column is typed or picked in the one date field of the windows.
    for (int column = 0; column < model->columnCount(); ++column) {
        const TRowTableModel::Column& c = model->columns()[size_t(column)];
        // A lookup column has its text worked out by a function, so there is no stored field whose
        // type could be asked; an empty DataField stands in for it and the column gets no date
        // editor.
        const DataField f = c.lookup ? DataField() : model->table()->FindField(c.field);
        if (f && (f.DataType() == FieldType::Date || f.DataType() == FieldType::DateTime))
            g->setItemDelegateForColumn(column, new TDateDelegate(clock, c.caption.trimmed(), true, g));
    }
    // The grid's current row is the table's current row.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g, [model](const QModelIndex& i) {
        // View rows count from 0 and records from 1, so row 0 becomes record 1. The view reports
        // an invalid index when it has no current row, and the row may lie past the end of a table
        // that has just shrunk or been closed; the table's position is left alone in those cases.
        ClientDataSet* t = model->table();
        if (i.isValid() && t->Active() && i.row() < t->RecordCount())
            t->SetRecNo(i.row() + 1);
    });
    return g;
}

// The object name is more than a label for the details edits: showDetailsRow and editGoodsField
// use it as the name of the goods field. A maxLength of 0 leaves Qt's own limit in place.
QLineEdit* lineEdit(QWidget* parent, const char16_t* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf16(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* combo(QWidget* parent, const QStringList& items, bool editable = false)
{
    // The items go in before any caller can connect a signal, so filling the list triggers no
    // handler. Adding items to an empty combo box also selects the first one, so the index starts
    // at 0 and not at -1.
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

// The code of the first row whose column holds the text; none when none does.
QString keyOf(const ClientDataSet& table, int column, const QString& text)
{
    // The comparison is exact, letter case included, and the first match wins when two rows share
    // a text. Column 0 has to be the code column in each table passed here.
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (table.TextAt(r, column) == text)
            return table.TextAt(r, 0);
    }
    return {};
}

// Appends a row with the values and posts it.
void appendRow(ClientDataSet& table, std::initializer_list<std::pair<const char16_t*, QVariant>> values)
{
    // The values are set between Append and Post, so the row is stored in one go. Fields that are
    // not listed keep what Append gave them.
    table.Append();
    for (const auto& [field, value] : values)
        table.FieldByName(QString::fromUtf16(field)).SetValue(value);
    table.Post();
}

// Delete works on the table's current record, so a caller that means a particular row has to move
// the table there first, as deleteOnIconClick does. A closed or empty table is left untouched.
void deleteCurrent(ClientDataSet& table)
{
    if (table.Active() && !table.IsEmpty())
        table.Delete();
}

// Removes the rows the table holds, without asking the user. The test for an open, non-empty table
// makes a second press do nothing.
void emptyTable(ClientDataSet& table)
{
    if (table.Active() && !table.IsEmpty())
        table.EmptyDataSet();
}

// The row's delete icon in the column named "id_img".
bool onIconCell(const QModelIndex& index, TRowTableModel* model)
{
    // The column is found by its field name, so moving the icon column in a grid's column list
    // needs no change here.
    return index.isValid() && index.column() == model->ColumnOf(u"id_img"_s);
}

// A click on a row's delete icon deletes that row.
void deleteOnIconClick(const QModelIndex& index, const QAbstractItemView* grid, ClientDataSet& table)
{
    // The cast is unchecked: the view passed in must have a TRowTableModel, which holds for views
    // made by grid(). The table must also be the one behind that model, since the clicked row
    // number is used as its record number.
    if (onIconCell(index, static_cast<TRowTableModel*>(grid->model()))) {
        table.SetRecNo(index.row() + 1);
        deleteCurrent(table);
    }
}

// The field argument is a position in the data set, not a grid column, so the numbers passed by
// the column lists must follow the table's own column order. A null value reads as 0 and gives an
// empty cell.
QString iconText(const ClientDataSet& t, int row, int field)
{
    return t.ValueAt(row, field).toInt() > 0 ? u"✕"_s : QString();
}

} // namespace

// Qt::Window makes this a separate top-level window even when it has a parent, while the parent
// still owns it and deletes it. The controls are built in FormCreate, after the members they use
// have been initialised.
TFrm_UTD_Create::TFrm_UTD_Create(TProgramServices& services, TCreationRoads roads, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , Environment(services.Documents)
    , m_services(services)
    , m_roads(std::move(roads))
    , m_create(Environment)
{
    CloseOnEscape(this);
    FormCreate();
}

TFrm_UTD_Create::~TFrm_UTD_Create() = default;

void TFrm_UTD_Create::FormCreate()
{
    setWindowTitle(u"Создание документа. Приказ ФНС России от «19» декабря 2018 г. № ММВ-7-15/820"_s);
    resize(1272, 552);
    // Parties has to exist before the pages are made, because the sender, recipient and extra
    // pages ask it for their boxes, and Input later reads the party fields through it.
    Parties = new TPartyPages(m_services, TPartyVariant::Utd2020, this);

    spgcntrl_Pages = new QTabWidget(this);
    spgcntrl_Pages->addTab(createGoodsPage(), u"Товары\\Услуги"_s);
    spgcntrl_Pages->addTab(createSenderPage(), u"  Отправитель  "_s);
    spgcntrl_Pages->addTab(createRecipientPage(), u"  Получатель  "_s);
    spgcntrl_Pages->addTab(createPaymentPage(), u"  Платёжно-расчётные документы  "_s);
    spgcntrl_Pages->addTab(createShipmentPage(), u"  Отгрузка  "_s);
    spgcntrl_Pages->addTab(createExtraPage(), u"  Дополнительно "_s);
    spgcntrl_Pages->addTab(createProcurementPage(), u"Гос.закупки"_s);
    spgcntrl_Pages->setCurrentIndex(0);
    // Index 2 is the recipient page, counting from 0 in the order of the addTab calls above.
    // Inserting a page before it means changing this number, otherwise choosing a sender leads to
    // the wrong page.
    connect(Parties, &TPartyPages::senderChosen, this, [this] { spgcntrl_Pages->setCurrentIndex(2); });

    auto* layout = new QVBoxLayout(this);
    // The top panel is made before the bottom one, though DocTypeNameChange uses a list from the
    // bottom panel. That works because DocTypeName is filled before its signal is connected, so
    // the handler cannot run until the user or later code changes the type.
    layout->addWidget(createTopPanel());
    layout->addWidget(spgcntrl_Pages, 1);
    layout->addWidget(createBottomPanel());

    // The catalogue appends to this window's goods table while the window exists.
    RegisterGoodsTarget(u"UTD2020"_s, this, &Tables.dsUTD, [this] { dbgrdhUTD->setEnabled(true); });
}

QWidget* TFrm_UTD_Create::createTopPanel()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    edtDoc_number = lineEdit(panel, u"edtDoc_number", 50);
    Doc_date = new TDateField(m_services.Clock, panel);
    // Input passes on the index, not the text, so the order of the items carries the meaning.
    // DocTypeNameChange also relies on it: index 0 is the type for which the circumstances list is
    // shown. UTDType below is passed on by index in the same way.
    DocTypeName = combo(panel,
        {u"Счёт-фактура"_s, u"Счёт-фактура + первичный документ "_s, u"Первичный документ (АКТ\\Тов.накладная)"_s});
    chk_Doc_changes = new QCheckBox(u"Исправление:               от"_s, panel);
    edtDoc_number_correct = lineEdit(panel, u"edtDoc_number_correct", 50);
    Doc_date_correct = new TDateField(m_services.Clock, panel);
    // The correction fields start closed to match the unticked box. Nothing calls
    // chk_Doc_changesClick while the window is built, so the starting state has to be set by hand.
    edtDoc_number_correct->setEnabled(false);
    Doc_date_correct->setEnabled(false);
    Doc_date->setCaption(u"Дата документа"_s);
    Doc_date_correct->setCaption(u"Дата исправления"_s);
    UTDType = combo(panel,
        {u"Стандартный документ"_s, u"PROS  - для товаров, подлежащих прослеживаемости"_s,
            u"MARК - для товаров, подлежащих маркировке"_s});
    row->addWidget(new QLabel(u"Номер:"_s, panel));
    row->addWidget(edtDoc_number);
    row->addWidget(new QLabel(u"от"_s, panel));
    row->addWidget(Doc_date);
    row->addWidget(DocTypeName);
    row->addWidget(chk_Doc_changes);
    row->addWidget(edtDoc_number_correct);
    row->addWidget(Doc_date_correct);
    row->addWidget(UTDType);
    row->addStretch();
    // The clicked signal comes from a user's click and not from setChecked, so code that ticks
    // this box itself must also call chk_Doc_changesClick to open the fields. The same goes for
    // the other check boxes connected this way.
    connect(chk_Doc_changes, &QCheckBox::clicked, this, &TFrm_UTD_Create::chk_Doc_changesClick);
    connect(DocTypeName, &QComboBox::currentIndexChanged, this, &TFrm_UTD_Create::DocTypeNameChange);
    return panel;
}

QWidget* TFrm_UTD_Create::createGoodsPage()
{
    auto* page = new QWidget(this);
    const TReferenceTables& refs = m_services.References;
    // Columns marked true get their text from the function given with them. These functions read
    // the goods table by position (13, 20 and 10), so a change in the order of its columns must be
    // carried over here. They hold refs by reference and run whenever cells are drawn, so the
    // reference tables have to outlive this model.
    GoodsModel = new TRowTableModel(&Tables.dsUTD,
        {{u"name"_s, u"Описание позиции"_s},
            {u"TypeRecordName"_s, u"Признак"_s, true,
                [&refs](const ClientDataSet& t, int row) {
                    // The row stores only a number, and the name is searched for in the reference
                    // table, with the number in column 0 and the name in column 1. A null value
                    // counts as 0, and an unknown number leaves the cell blank.
                    const int kind = t.ValueAt(row, 13).toInt();
                    const ClientDataSet& kinds = refs.dsCDS_UTD_TypeRecord;
                    for (int r = 0; r < kinds.RecordCount(); ++r) {
                        if (kinds.ValueAt(r, 0).toInt() == kind)
                            return kinds.TextAt(r, 1);
                    }
                    return QString();
                }},
            {u"ExtInf"_s, u"Доп.инфо"_s}, {u"Article"_s, u"Артикул"_s},
            {u"fExtensions"_s, u">>"_s, true,
                [](const ClientDataSet& t, int row) { return t.ValueAt(row, 20).toInt() > 0 ? u">>"_s : QString(); }},
            {u"okei_name"_s, u"ОКЕИ"_s, false, {}, u"okei_id"_s}, {u"count"_s, u"Кол-во "_s}, {u"price"_s, u"Цена"_s},
            {u"excise"_s, u"Акциз"_s}, {u"nds"_s, u"НДС, %"_s},
            {u"country_name"_s, u"Страна"_s, false, {}, u"country_id"_s},
            {u"number_customs_declaration"_s, u"№ декларации"_s},
            {u"f0"_s, QString(), true, [](const ClientDataSet& t, int row) { return iconText(t, row, 10); }},
            {u"DT1"_s, u"Начало работ"_s}, {u"DT2"_s, u"Конец работ"_s}, {u"Description"_s, u"Описание работ"_s}},
        this);
    dbgrdhUTD = grid(m_services.Clock, page, GoodsModel);
    dbgrdhUTD->setObjectName(u"dbgrdhUTD"_s);
    // Undoes the stretching that grid() switched on, so the last column keeps its own width and
    // the grid scrolls sideways when its columns do not fit.
    dbgrdhUTD->horizontalHeader()->setStretchLastSection(false);
    dbgrdhUTD->setColumnWidth(0, 380);
    for (const QString& hidden : {u"TypeRecordName"_s, u"ExtInf"_s, u"DT1"_s, u"DT2"_s, u"Description"_s})
        dbgrdhUTD->setColumnHidden(GoodsModel->ColumnOf(hidden), true);
    // The grid starts disabled and is opened by the callback given to RegisterGoodsTarget in
    // FormCreate. Closing the details editor enables it as well.
    dbgrdhUTD->setEnabled(false);
    // The view's key presses go through eventFilter first, which takes Tab away and lets Down
    // append a row at the end of the table.
    dbgrdhUTD->installEventFilter(this);
    // The unit and the country are chosen by name and code together; the row keeps both.
    dbgrdhUTD->setItemDelegateForColumn(
        GoodsModel->ColumnOf(u"okei_name"_s), new TClassifierDelegate(TClassifierDelegate::Units(refs), this));
    // A view does not take ownership of a delegate set for a column, so the window is passed as
    // parent and deletes it.
    dbgrdhUTD->setItemDelegateForColumn(
        GoodsModel->ColumnOf(u"country_name"_s), new TClassifierDelegate(TClassifierDelegate::Countries(refs), this));
    // Quantities and prices are kept as typed; the rate is one the program computes.
    for (const auto& [field, places] : {std::pair {u"count"_s, kGoodsNumberPlaces},
             std::pair {u"price"_s, kGoodsNumberPlaces}, std::pair {u"excise"_s, kAmountPlaces}}) {
        const int column = GoodsModel->ColumnOf(field);
        dbgrdhUTD->setItemDelegateForColumn(
            column, new TDecimalDelegate(GoodsModel->headerData(column, Qt::Horizontal).toString(), places, this));
    }
    CreationWidgets::WidenToValues(dbgrdhUTD, {GoodsModel->ColumnOf(u"count"_s), GoodsModel->ColumnOf(u"price"_s)});
    dbgrdhUTD->setItemDelegateForColumn(
        GoodsModel->ColumnOf(u"nds"_s), new TVatRateDelegate([] { return VatRates(); }, this));
    GoodsModel->BeforePost = [&refs](ClientDataSet& t) {
        QString unit, country;
        // Keeps name and code a pair. The name belonging to the stored code is fetched and
        // compared with the name in the row; only when they differ is the code looked up anew from
        // the name. If the row holds 796 and its name is changed to another unit, that unit's code
        // replaces 796. A name found nowhere leaves the code empty.
        refs.Get_OKEIByID(t.FieldByName(u"okei_id"_s).AsString(), QString(), unit);
        if (const QString typed = t.FieldByName(u"okei_name"_s).AsString(); typed != unit)
            t.FieldByName(u"okei_id"_s).SetAsString(keyOf(refs.CDS_Units_OKEI, 2, typed));
        refs.Get_CountryByID(t.FieldByName(u"country_id"_s).AsString(), QString(), country);
        if (const QString typed = t.FieldByName(u"country_name"_s).AsString(); typed != country)
            t.FieldByName(u"country_id"_s).SetAsString(keyOf(refs.CDS_Countries, 1, typed));
    };
    connect(dbgrdhUTD, &QTableView::clicked, this, &TFrm_UTD_Create::dbgrdhUTDCellClick);
    auto* footer = new QLabel(u"Всего к оплате"_s, page);

    spgcntrlExt = new QTabWidget(page);
    auto* extra = new QWidget(spgcntrlExt);
    auto* form = new QFormLayout(extra);
    ProductDetails = lineEdit(extra, u"ProductDetails", 1000);
    Sort = lineEdit(extra, u"Sort", 10);
    Article = lineEdit(extra, u"Article", 50);
    CodeProduct = lineEdit(extra, u"CodeProduct", 255);
    ProductCodeType = lineEdit(extra, u"ProductCodeType", 10);
    CatalogCode = lineEdit(extra, u"CatalogCode", 27);
    form->addRow(u"Характеристика/описание товара "_s, ProductDetails);
    form->addRow(u"Сорт товара"_s, Sort);
    form->addRow(u"Артикул "_s, Article);
    form->addRow(u"Код товара "_s, CodeProduct);
    form->addRow(u"Код вида товара"_s, ProductCodeType);
    form->addRow(u"Код каталога"_s, CatalogCode);
    // One handler serves the six edits because their object names match the goods fields. The
    // signal comes on Enter and again when focus leaves, so editGoodsField has to tolerate being
    // called twice with the same text.
    for (QLineEdit* e : {ProductDetails, Sort, Article, CodeProduct, ProductCodeType, CatalogCode})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { editGoodsField(e->objectName(), e->text()); });
    spgcntrlExt->addTab(extra, u"  Дополнительные сведения  "_s);

    auto* tracePage = new QWidget(spgcntrlExt);
    auto* traceModel = new TRowTableModel(&Tables.dsExtensionTraceabilitys,
        {{u"QuantityGoods"_s, u"Количество товара"_s}, {u"RegistrationNumber"_s, u"№ партии товаров"_s},
            {u"QuantitativeAccountingUnit"_s, u"Единица количественного учета"_s},
            {u"QuantitativeAccountingUnitName"_s, u"Наименование единицы учёта"_s},
            {u"AdditionalIndicator"_s, u"Доп. показатель"_s}},
        this);
    // Stamps the row with the goods row whose details are open. The table is filtered on IdRecord,
    // so a row posted without the key would drop out of the list and belong to no goods row.
    traceModel->BeforePost = [this](ClientDataSet& t) { t.FieldByName(u"IdRecord"_s).SetAsInteger(m_currentKey); };
    dbgrdhTraceability = grid(m_services.Clock, tracePage, traceModel);
    auto* traceAdd = PlainButton(u"Добавить"_s, tracePage);
    auto* traceDelete = PlainButton(u"Удалить"_s, tracePage);
    connect(traceAdd, &QPushButton::clicked, this, &TFrm_UTD_Create::AddTraceabilityClick);
    connect(traceDelete, &QPushButton::clicked, this, &TFrm_UTD_Create::DeleteTraceabilityClick);
    auto* traceLayout = new QHBoxLayout(tracePage);
    traceLayout->addWidget(dbgrdhTraceability, 1);
    auto* traceButtons = new QVBoxLayout;
    traceButtons->addWidget(traceAdd);
    traceButtons->addWidget(traceDelete);
    traceButtons->addStretch();
    traceLayout->addLayout(traceButtons);
    spgcntrlExt->addTab(tracePage, u"  Сведения о товаре, подлежащем прослеживаемости  "_s);

    auto* identPage = new QWidget(spgcntrlExt);
    auto* identModel = new TRowTableModel(
        &Tables.dsExtensionIdentificationNumbers, {{u"Id"_s, u"Идентификаторы транспортной упаковки"_s}}, this);
    identModel->BeforePost = [this](ClientDataSet& t) { t.FieldByName(u"IdRecord"_s).SetAsInteger(m_currentKey); };
    dbgrdhIdentification = grid(m_services.Clock, identPage, identModel);
    // This must come after grid(), which connects its own handler to the same signal. Qt calls
    // slots in the order they were connected, so the table has already moved to the new record
    // when the memos are read from it; the other way round they would show the previous
    // identifier's lists.
    connect(dbgrdhIdentification->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TFrm_UTD_Create::showIdentificationMemos);
    CheckMarks = new QPlainTextEdit(identPage);
    IdPacks = new QPlainTextEdit(identPage);
    // Fires on each change of the text, so the list is stored while it is being typed and there is
    // no separate save step.
    connect(CheckMarks, &QPlainTextEdit::textChanged, this,
        [this] { editIdentificationMemo(u"CheckMarks"_s, CheckMarks->toPlainText()); });
    connect(IdPacks, &QPlainTextEdit::textChanged, this,
        [this] { editIdentificationMemo(u"IdPacks"_s, IdPacks->toPlainText()); });
    auto* identAdd = PlainButton(u"Добавить"_s, identPage);
    auto* identDelete = PlainButton(u"Удалить"_s, identPage);
    connect(identAdd, &QPushButton::clicked, this, &TFrm_UTD_Create::AddIdentificationClick);
    connect(identDelete, &QPushButton::clicked, this, &TFrm_UTD_Create::DeleteIdentificationClick);
    auto* memos = new QVBoxLayout;
    memos->addWidget(new QLabel(u"Связанные с этим идентификатором номера, заполните один из списков:"_s, identPage));
    memos->addWidget(new QLabel(u"Список контрольных идентификационных знаков"_s, identPage));
    memos->addWidget(CheckMarks);
    memos->addWidget(new QLabel(u"Список уникальных идентификаторов вторичной/третичной упаковки"_s, identPage));
    memos->addWidget(IdPacks);
    auto* identButtons = new QVBoxLayout;
    identButtons->addWidget(identAdd);
    identButtons->addWidget(identDelete);
    identButtons->addStretch();
    auto* identLayout = new QHBoxLayout(identPage);
    identLayout->addWidget(dbgrdhIdentification, 1);
    identLayout->addLayout(memos, 1);
    identLayout->addLayout(identButtons);
    spgcntrlExt->addTab(identPage, u"Номера средств идентификации товаров"_s);
    // Hidden explicitly, since DetailsOpen takes this flag as its answer; without the call the
    // editor would count as open from the start.
    spgcntrlExt->hide();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dbgrdhUTD, 1);
    layout->addWidget(footer);
    layout->addWidget(spgcntrlExt, 1);
    return page;
}

// Joins the sender's box from Parties with the lists that describe the signer's authority. The
// lists come from CreationWidgets, and the members keep pointers to them so that Input can read
// the choice.
QWidget* TFrm_UTD_Create::createSenderPage()
{
    auto* page = new QWidget(this);
    const CreationWidgets::TAuthorityLists authority = CreationWidgets::NewAuthorityLists(page);
    cmbx_PowersId = authority.powers;
    cmbx_Signer_IdStatus = authority.status;
    cmbx_Signer_BasisPerson = authority.basisPerson;
    cmbx_Signer_BasisOrganization = authority.basisOrganization;
    // The status list is left off the form and hidden, but it has to exist: Input still reads its
    // index.
    cmbx_Signer_IdStatus->hide();
    auto* signer = new QGroupBox(u"Полномочия"_s, page);
    auto* form = new QFormLayout(signer);
    form->addRow(u"Область полномочий"_s, cmbx_PowersId);
    form->addRow(u"Основание полномочий"_s, cmbx_Signer_BasisPerson);
    form->addRow(u"Основание полномочий организации"_s, cmbx_Signer_BasisOrganization);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(Parties->CreateSenderBox(page, true), 1);
    layout->addWidget(signer, 1);
    return page;
}

QWidget* TFrm_UTD_Create::createRecipientPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(Parties->CreateRecipientBox(page), 1);
    layout->addStretch(1);
    return page;
}

QWidget* TFrm_UTD_Create::createPaymentPage()
{
    auto* page = new QWidget(this);
    auto* model = new TRowTableModel(&Tables.dsCDS_PaymentDocs,
        {{u"Number"_s, u"  Номер  "_s}, {u"DT"_s, u"Дата"_s}, {u"Summa"_s, u"Сумма (при наличии)"_s}}, this);
    dbgrdh_PaymentDocs = grid(m_services.Clock, page, model);
    // There is nothing to edit at first; AddPaymentDocumentClick enables the grid along with the
    // first row.
    dbgrdh_PaymentDocs->setEnabled(false);
    auto* add = PlainButton(u"Добавить"_s, page);
    auto* remove = PlainButton(u"Удалить"_s, page);
    connect(add, &QPushButton::clicked, this, &TFrm_UTD_Create::AddPaymentDocumentClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_UTD_Create::DeletePaymentDocumentClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(dbgrdh_PaymentDocs, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFrm_UTD_Create::createShipmentPage()
{
    auto* page = new QWidget(this);
    // The list is editable and Input takes its text, not its index, so a wording typed by the user
    // is used just as the ready ones are.
    cmbxContentOperation = combo(page,
        {u"Товары переданы"_s, u"Результаты работ сдал"_s, u"Услуги оказаны в полном объеме"_s,
            u"Введите Ваш вариант..."_s},
        true);
    // lineEdit() is null for a combo box that is not editable, so this line depends on the true
    // passed above.
    cmbxContentOperation->lineEdit()->setMaxLength(255);
    DateShip = new TDateField(m_services.Clock, page);
    chkServiceDT = new QCheckBox(u"Период оказания услуг"_s, page);
    ServiceDTStart = new TDateField(m_services.Clock, page);
    ServiceDTFinish = new TDateField(m_services.Clock, page);
    // Both period dates start closed to agree with the unticked box, and chkServiceDTClick opens
    // them together.
    ServiceDTStart->setEnabled(false);
    ServiceDTFinish->setEnabled(false);
    DateShip->setCaption(u"Дата отгрузки"_s);
    ServiceDTStart->setCaption(u"Начало периода оказания услуг"_s);
    ServiceDTFinish->setCaption(u"Конец периода оказания услуг"_s);
    connect(chkServiceDT, &QCheckBox::clicked, this, &TFrm_UTD_Create::chkServiceDTClick);

    auto* basesModel = new TRowTableModel(&Tables.dsBasisForShipmentGoods,
        {{u"DocDate"_s, u"Дата"_s}, {u"DocNumber"_s, u"Номер"_s}, {u"Name"_s, u"Наименование документа"_s},
            {u"IdDoc"_s, u"Идентификатор"_s}, {u"Info"_s, u"Дополнительная информация"_s},
            {u"id_img"_s, QString(), true, [](const ClientDataSet& t, int row) { return iconText(t, row, 4); }}},
        this);
    dbgrdh1 = grid(m_services.Clock, page, basesModel);
    connect(dbgrdh1, &QTableView::clicked, this, &TFrm_UTD_Create::dbgrdh1CellClick);
    auto* docsModel = new TRowTableModel(&Tables.dsDocConfirmUpload,
        {{u"DocName"_s, u"Наименование документа об отгрузке"_s}, {u"DocDate"_s, u"Дата"_s},
            {u"DocNumber"_s, u"Номер"_s},
            {u"id_img"_s, QString(), true, [](const ClientDataSet& t, int row) { return iconText(t, row, 3); }}},
        this);
    dbgrdh4 = grid(m_services.Clock, page, docsModel);
    connect(dbgrdh4, &QTableView::clicked, this, &TFrm_UTD_Create::dbgrdh4CellClick);

    // Wraps a grid and its two buttons in a titled box. The widgets were created with the page as
    // parent; adding them to the box's layout moves them under the box, which then owns them.
    const auto gridBox = [page](const QString& caption, QTableView* g, QPushButton* add, QPushButton* remove) {
        auto* box = new QGroupBox(caption, page);
        auto* l = new QVBoxLayout(box);
        l->addWidget(g, 1);
        auto* b = new QHBoxLayout;
        b->addWidget(add);
        b->addWidget(remove);
        b->addStretch();
        l->addLayout(b);
        return box;
    };
    auto* basesAdd = PlainButton(u"Добавить позицию"_s, page);
    auto* basesDelete = PlainButton(u"Удалить позицию"_s, page);
    auto* docsAdd = PlainButton(u"Добавить позицию"_s, page);
    auto* docsDelete = PlainButton(u"Удалить позицию"_s, page);
    connect(basesAdd, &QPushButton::clicked, this, &TFrm_UTD_Create::AddTransferBasisClick);
    connect(basesDelete, &QPushButton::clicked, this, &TFrm_UTD_Create::DeleteTransferBasisClick);
    connect(docsAdd, &QPushButton::clicked, this, &TFrm_UTD_Create::AddShipmentDocumentClick);
    connect(docsDelete, &QPushButton::clicked, this, &TFrm_UTD_Create::DeleteShipmentDocumentClick);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Содержание операции"_s, page));
    top->addWidget(cmbxContentOperation, 1);
    top->addWidget(new QLabel(u"Дата отгрузки"_s, page));
    top->addWidget(DateShip);
    top->addWidget(chkServiceDT);
    top->addWidget(ServiceDTStart);
    top->addWidget(ServiceDTFinish);
    auto* grids = new QHBoxLayout;
    grids->addWidget(gridBox(u"Основание передачи"_s, dbgrdh1, basesAdd, basesDelete), 1);
    grids->addWidget(gridBox(u"Документы об отгрузке"_s, dbgrdh4, docsAdd, docsDelete), 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    return page;
}

QWidget* TFrm_UTD_Create::createExtraPage()
{
    auto* page = new QWidget(this);
    ParentTypeDoc = new QSpinBox(page);
    // A spin box accepts only 0 to 99 by default. The full int range lets any stored document type
    // number be entered; the value starts at 0, and Input converts it with DocKind::FromStored.
    ParentTypeDoc->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    edtParentGUIDDoc = lineEdit(page, u"edtParentGUIDDoc");
    edtIdFileInfo = lineEdit(page, u"edtIdFileInfo", 36);
    auto* model
        = new TRowTableModel(&Tables.dsInfPolFX1, {{u"Id"_s, u"Идентификатор"_s}, {u"Value"_s, u"Значение"_s}}, this);
    dbgrdh5 = grid(m_services.Clock, page, model);
    auto* add = PlainButton(u"Добавить позицию"_s, page);
    auto* remove = PlainButton(u"Удалить позицию"_s, page);
    connect(add, &QPushButton::clicked, this, &TFrm_UTD_Create::AddInformationClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_UTD_Create::ClearInformationClick);

    auto* parent = new QGroupBox(u"Документ-основание"_s, page);
    auto* parentForm = new QFormLayout(parent);
    parentForm->addRow(u"Тип документа"_s, ParentTypeDoc);
    parentForm->addRow(u"GUID документа"_s, edtParentGUIDDoc);
    auto* info = new QGroupBox(u"Информационное поле"_s, page);
    auto* infoLayout = new QVBoxLayout(info);
    auto* infoForm = new QFormLayout;
    infoForm->addRow(u"ИД файла информационного поля"_s, edtIdFileInfo);
    infoLayout->addLayout(infoForm);
    infoLayout->addWidget(dbgrdh5, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(add);
    b->addWidget(remove);
    b->addStretch();
    infoLayout->addLayout(b);

    auto* left = new QVBoxLayout;
    // The shipper's and consignee's boxes are made by the same Parties object as the sender's and
    // recipient's, so the four share one store, Parties->Parties, which is passed on when the
    // document is made.
    left->addWidget(Parties->CreateShipperBox(page));
    left->addWidget(Parties->CreateConsigneeBox(page));
    left->addWidget(parent);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(info, 1);
    return page;
}

QWidget* TFrm_UTD_Create::createProcurementPage()
{
    auto* page = new QWidget(this);
    chkGosContract = new QCheckBox(u"Добавить информацию в документ"_s, page);
    GosContractDate = new TDateField(m_services.Clock, page);
    GosContractDate->setCaption(u"Дата государственного контракта"_s);
    edtGosContractNumber = lineEdit(page, u"edtGosContractNumber", 100);
    edtSellerPersonalAccountNumber = lineEdit(page, u"edtSellerPersonalAccountNumber", 11);
    edtBudgetClassificationCode = lineEdit(page, u"edtBudgetClassificationCode", 20);
    edtTargetCode = lineEdit(page, u"edtTargetCode", 20);
    edtCodeTerritorialBodyFederalTreasury = lineEdit(page, u"edtCodeTerritorialBodyFederalTreasury", 4);
    edtFederalTreasury = lineEdit(page, u"edtFederalTreasury", 2000);
    edtIdGosContract = lineEdit(page, u"edtIdGosContract");
    auto* form = new QFormLayout;
    form->addRow(chkGosContract);
    form->addRow(u"Дата государственного контракта"_s, GosContractDate);
    form->addRow(u"Номер государственного контракта"_s, edtGosContractNumber);
    form->addRow(u"Лицевой счет продавца"_s, edtSellerPersonalAccountNumber);
    form->addRow(u"Код по бюджетной классификации"_s, edtBudgetClassificationCode);
    form->addRow(u"Код цели"_s, edtTargetCode);
    form->addRow(u"Код территориального органа Федерального казначейства"_s, edtCodeTerritorialBodyFederalTreasury);
    form->addRow(u"Наименование территориального органа"_s, edtFederalTreasury);
    form->addRow(u"Идентификатор государственного контракта"_s, edtIdGosContract);
    connect(chkGosContract, &QCheckBox::clicked, this, &TFrm_UTD_Create::chkGosContractClick);
    // textChanged also reacts to text set by code, so filling in the body's code from anywhere
    // looks its name up again and replaces the name field.
    connect(edtCodeTerritorialBodyFederalTreasury, &QLineEdit::textChanged, this,
        &TFrm_UTD_Create::edtCodeTerritorialBodyFederalTreasuryChange);
    // Called once by hand because building the page emits no click; it closes the contract fields
    // while the box is unticked.
    chkGosContractClick();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(form, 2);
    layout->addStretch(1);
    return page;
}

QWidget* TFrm_UTD_Create::createBottomPanel()
{
    auto* panel = new QWidget(this);
    sBitBtn1 = PlainButton(u"Создать документ"_s, panel);
    btnAddRecord = PlainButton(u"Добавить"_s, panel);
    btnDeleteRecord = PlainButton(u"Удалить"_s, panel);
    btnExtensions = PlainButton(u"Закрыть редактор сведений"_s, panel);
    // Only one set of buttons shows at a time: this one while the details editor is open, the add
    // and delete buttons otherwise. dbgrdhUTDCellClick and btnExtensionsClick switch between them.
    btnExtensions->hide();
    cmbxFormationCircumstances = combo(panel,
        {u"реализация товаров (работ, услуг), передача имущественных прав"_s, u"получена оплата, частичная оплата"_s});
    chkSendToAWP = new QCheckBox(u"отправить на сервер"_s, panel);
    // Sending is the default. Unticking the box makes CreateDocumentClick save the file to disk,
    // and the recipient check is then skipped.
    chkSendToAWP->setChecked(true);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // The close button takes the add button's place while the details editor is open.
    row->addWidget(btnExtensions);
    row->addWidget(btnAddRecord);
    row->addWidget(btnDeleteRecord);
    row->addStretch();
    row->addWidget(cmbxFormationCircumstances);
    row->addWidget(chkSendToAWP);
    row->addWidget(sBitBtn1);
    connect(sBitBtn1, &QPushButton::clicked, this, &TFrm_UTD_Create::CreateDocumentClick);
    connect(btnAddRecord, &QPushButton::clicked, this, &TFrm_UTD_Create::btnAddRecordClick);
    connect(btnDeleteRecord, &QPushButton::clicked, this, &TFrm_UTD_Create::btnDeleteRecordClick);
    connect(btnExtensions, &QPushButton::clicked, this, &TFrm_UTD_Create::btnExtensionsClick);
    return panel;
}

// ---- the controls' values --------------------------------------------------------------------------------

TUtdInput TFrm_UTD_Create::Input() const
{
    // Reads the controls and changes nothing. Grid rows and party details are not part of the
    // result; they travel separately as Tables and Parties->Parties. Dates and numbers of
    // switched-off sections are copied as well, together with the state of their check boxes, so
    // whoever uses the result has to look at the flag first.
    TUtdInput in;
    in.DocTypeName = DocTypeName->currentIndex();
    in.edtDoc_number = edtDoc_number->text();
    in.Doc_date = Doc_date->date();
    in.chk_Doc_changes = chk_Doc_changes->isChecked();
    in.edtDoc_number_correct = edtDoc_number_correct->text();
    in.Doc_date_correct = Doc_date_correct->date();
    in.UTDType = UTDType->currentIndex();
    in.ID_Sender = Parties->ID_Sender->text();
    in.SenderUserStatus = Parties->SenderUserStatus->text();
    in.SenderUserFamily = Parties->SenderUserFamily->text();
    in.SenderUserFName = Parties->SenderUserFName->text();
    in.SenderUserSName = Parties->SenderUserSName->text();
    in.cmbx_PowersId = cmbx_PowersId->currentIndex();
    in.cmbx_Signer_IdStatus = cmbx_Signer_IdStatus->currentIndex();
    in.cmbx_Signer_BasisPerson = cmbx_Signer_BasisPerson->currentText();
    in.cmbx_Signer_BasisOrganization = cmbx_Signer_BasisOrganization->currentText();
    in.ID_Recipient = Parties->ID_Recipient->text();
    in.cmbxContentOperation = cmbxContentOperation->currentText();
    in.DateShip = DateShip->date();
    in.chkServiceDT = chkServiceDT->isChecked();
    in.ServiceDTStart = ServiceDTStart->date();
    in.ServiceDTFinish = ServiceDTFinish->date();
    in.ParentTypeDoc = DocKind::FromStored(ParentTypeDoc->value());
    in.edtParentGUIDDoc = edtParentGUIDDoc->text();
    in.edtIdFileInfo = edtIdFileInfo->text();
    in.chkGosContract = chkGosContract->isChecked();
    in.GosContractDate = GosContractDate->date();
    in.edtGosContractNumber = edtGosContractNumber->text();
    in.edtSellerPersonalAccountNumber = edtSellerPersonalAccountNumber->text();
    in.edtBudgetClassificationCode = edtBudgetClassificationCode->text();
    in.edtTargetCode = edtTargetCode->text();
    in.edtCodeTerritorialBodyFederalTreasury = edtCodeTerritorialBodyFederalTreasury->text();
    in.edtFederalTreasury = edtFederalTreasury->text();
    in.edtIdGosContract = edtIdGosContract->text();
    in.cmbxFormationCircumstances = cmbxFormationCircumstances->currentIndex();
    return in;
}

// Fills a record from the window without going through m_create. The leading :: is needed because
// the member function hides the free function of the same name, and without it the call would not
// resolve to that one.
bool TFrm_UTD_Create::FillData(TNSCHFDOPPR& rec, QString& error)
{
    TUtdInput in = Input();
    const bool ok = ::FillData(rec, error, in, Tables, Parties->Parties, Environment,
        [this](const QString& text) { Dialogs::Message(this, text); });
    // The structure is passed as a variable that the call can change, and the information file
    // identifier is copied back to the window even when filling failed, so the field shows the
    // value that was used.
    edtIdFileInfo->setText(in.edtIdFileInfo);
    return ok;
}

// ---- the create road -------------------------------------------------------------------------------------

// sBitBtn1
void TFrm_UTD_Create::CreateDocumentClick()
{
    // Closing the editor first brings back the goods grid and its buttons, so if a later check
    // stops the process the user returns to the normal view.
    if (DetailsOpen())
        btnExtensionsClick();
    // Dates are checked before anything is prepared, so a wrong one leaves no file behind.
    if (QString invalid; !TDateField::CheckDates(this, invalid)) {
        m_services.Notices.ShowMessageFrm(invalid);
        return;
    }
    // Only what goes out must go to the participant the file names (or one the user accepted).
    if (chkSendToAWP->isChecked() && !Parties->CheckRecipient())
        return;
    // The input is read only after the recipient check. Prepare works on this copy, so the
    // identifier it may put there has to be shown in the window again, whether or not it
    // succeeded.
    TUtdInput in = Input();
    const bool prepared
        = m_create.Prepare(in, Tables, Parties->Parties, [this](const QString& text) { Dialogs::Message(this, text); });
    edtIdFileInfo->setText(in.edtIdFileInfo);
    if (!prepared)
        return;
    if (!chkSendToAWP->isChecked()) {
        saveAndPreview();
        return;
    }
    // The window keeps what it was filled with: pressing again must not send the same invoice twice under two
    // identifiers unless the user means it.
    if (m_create.HandedBefore() && !Dialogs::Confirm(this, m_create.RepeatQuestion())) {
        // The file has already been prepared when the question is asked, so a refusal has to drop
        // it. The window stays open with its contents.
        m_create.Discard();
        return;
    }
    // The window goes away only when the hand-over succeeded; otherwise it stays as filled in and
    // the user can try again. It is hidden and not cleared here, so m_create still knows on the
    // next press that a document was handed over.
    if (m_create.HandOver(DocKind::FromStored(ParentTypeDoc->value())))
        hide();
}

// Takes the file made by Prepare, moves it to a place the user picks and opens it for viewing. The
// prepared file is removed when the user cancels or the move fails, so neither leaves a copy
// behind. Once moved, the file stays at its target even if it cannot be shown.
void TFrm_UTD_Create::saveAndPreview()
{
    const QString file = m_create.File();
    // Starts as the suggested name, the record's file identifier plus the extension, and after the
    // dialog serves as the path for the move, the draft card and the viewer.
    QString target = m_create.Record().ИдФайл + u".xml"_s;
    if (!Dialogs::SaveFile(this, u"XML|*.xml"_s, u"xml"_s, target)) {
        QFile::remove(file);
        return;
    }
    QString error;
    // Any result other than 0 counts as failure, and the reason is then in error.
    if (File_Move(file, target, error) != 0) {
        Dialogs::Warning(this, error);
        QFile::remove(file);
        return;
    }
    // The viewer needs a document card beside the file, and DraftCard fills one for the saved
    // path. Without a card the viewing step is left out.
    TDocument document;
    if (!m_create.DraftCard(target, document))
        return;
    QString info;
    // The viewer is a function supplied by whoever opened the window and may be unset, so it is
    // tested before the call. When it reports failure, info holds the text for the message.
    if (m_roads.DocumentView && m_roads.DocumentView(target, document, info)) {
        Dialogs::ShowWrittenInFolder(this, target);
        return;
    }
    const QString text
        = u"Выявлена ошибка при чтении файла:\r\n"_s + target + u"\r\n"_s + u"Описание ошибки:"_s + u"\r\n"_s + info;
    XLog(text);
    Dialogs::Error(this, text);
}

// ---- the goods grid and its details ----------------------------------------------------------------------

bool TFrm_UTD_Create::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgrdhUTD && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key, so Tab neither moves between cells nor leaves the grid.
        if (key->key() == Qt::Key_Tab)
            return true;
        if (key->key() == Qt::Key_Down && Tables.dsUTD.RecNo() == Tables.dsUTD.RecordCount()
            && !Tables.dsUTD.IsEmpty()) {
            // Down on the last row appends the blank row the defaults then fill.
            Tables.dsUTD.Append();
            // The row is posted blank here, and the key's release then calls dbgrdhUTDKeyUp, which
            // fills it. With 3 rows and record 3 current, the append makes 4 and view row 3,
            // counted from 0, becomes current.
            Tables.dsUTD.Post();
            dbgrdhUTD->setCurrentIndex(GoodsModel->index(Tables.dsUTD.RecordCount() - 1, 0));
        }
    }
    if (watched == dbgrdhUTD && event->type() == QEvent::KeyRelease)
        dbgrdhUTDKeyUp(static_cast<QKeyEvent*>(event)->key());
    // The base class returns false, so the grid still handles the key itself after this filter.
    return QWidget::eventFilter(watched, event);
}

// Fills the defaults into a freshly appended row. An empty unit code marks such a row: the code is
// set below, so releasing Down on a row that is already filled changes nothing. The closing Post
// stores the values together.
void TFrm_UTD_Create::dbgrdhUTDKeyUp(int key)
{
    ClientDataSet& t = Tables.dsUTD;
    if (key != Qt::Key_Down || !t.Active() || t.IsEmpty() || !t.FieldByName(u"okei_id"_s).AsString().isEmpty())
        return;
    t.Edit();
    t.FieldByName(u"TypeRecord"_s).SetAsInteger(0);
    t.FieldByName(u"nds"_s).SetAsString(u"20%"_s);
    t.FieldByName(u"fExtensions"_s).SetAsInteger(2);
    t.FieldByName(u"f0"_s).SetAsInteger(1);
    t.FieldByName(u"count"_s).SetAsString(u"1"_s);
    t.FieldByName(u"price"_s).SetAsString(u"0"_s);
    t.FieldByName(u"name"_s).SetAsString(u"Введите описание товара"_s);
    t.FieldByName(u"okei_id"_s).SetAsString(u"796"_s);
    QString unit;
    // The unit's name is taken from the reference table and not written here as a constant, so
    // that name and code agree when the goods model compares them.
    m_services.References.Get_OKEIByID(u"796"_s, u"шт"_s, unit);
    t.FieldByName(u"okei_name"_s).SetAsString(unit);
    t.FieldByName(u"excise"_s).SetAsString(u"0"_s);
    t.Post();
}

// The name passed must be the one used in RegisterGoodsTarget, since that is how the catalogue
// finds this window's table. If no catalogue function was supplied, the click does nothing.
void TFrm_UTD_Create::btnAddRecordClick()
{
    if (m_roads.OpenCatalog)
        m_roads.OpenCatalog(u"UTD2020"_s);
}

// The emptiness test comes first, so an empty table raises no question. The current record is
// deleted, which is the grid's current row.
void TFrm_UTD_Create::btnDeleteRecordClick()
{
    if (!Tables.dsUTD.IsEmpty() && Dialogs::Confirm(this, u"Удалить позицию из документа?"_s))
        Tables.dsUTD.Delete();
}

// isHidden tells whether the editor itself was hidden. isVisible would also be false while another
// page is in front, and the editor would then seem closed although it is open for a row.
bool TFrm_UTD_Create::DetailsOpen() const
{
    return !spgcntrlExt->isHidden();
}

// Opens the details editor for the clicked row; clicks outside the details column are ignored. The
// table is moved to the row first, because its key and later its fields are read from the current
// record.
void TFrm_UTD_Create::dbgrdhUTDCellClick(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != GoodsModel->ColumnOf(u"fExtensions"_s) || Tables.dsUTD.IsEmpty())
        return;
    Tables.dsUTD.SetRecNo(index.row() + 1);
    spgcntrlExt->setCurrentIndex(0);
    // The key has to be stored before the filters are set and before rows can be added, since both
    // use it.
    m_currentKey = Tables.dsUTD.FieldByName(u"IdRecord"_s).AsLargeInt();
    spgcntrlExt->show();
    // While the editor is open the goods grid must not change its current row: editGoodsField
    // writes to the table's current record, and a move would send the text to another row.
    dbgrdhUTD->setEnabled(false);
    for (ClientDataSet* details : {&Tables.dsExtensionTraceabilitys, &Tables.dsExtensionIdentificationNumbers}) {
        // Narrows both detail tables to the chosen goods row; for key 7 the filter reads
        // IdRecord=7. Each opening sets it anew, so the previous row's details disappear from the
        // lists.
        details->SetFilter(u"IdRecord="_s + QString::number(m_currentKey));
        details->SetFiltered(true);
    }
    btnAddRecord->hide();
    btnDeleteRecord->hide();
    btnExtensions->show();
    showDetailsRow();
    // Called directly because changing the filter need not cause a current-row signal, and the
    // memos would otherwise keep another row's text.
    showIdentificationMemos();
}

// Reverses what dbgrdhUTDCellClick did to the controls. The details themselves need no saving at
// this point, as they are posted to the tables while being edited.
void TFrm_UTD_Create::btnExtensionsClick()
{
    spgcntrlExt->hide();
    btnExtensions->hide();
    dbgrdhUTD->setEnabled(true);
    btnAddRecord->show();
    btnDeleteRecord->show();
}

void TFrm_UTD_Create::showDetailsRow()
{
    for (QLineEdit* e : {ProductDetails, Sort, Article, CodeProduct, ProductCodeType, CatalogCode}) {
        // Signals are held back while the edits are filled, so loading a row cannot be taken for
        // the user's typing.
        const QSignalBlocker block(e);
        e->setText(Tables.dsUTD.FieldByName(e->objectName()).AsString());
    }
}

void TFrm_UTD_Create::editGoodsField(const QString& field, const QString& value)
{
    ClientDataSet& t = Tables.dsUTD;
    // Text that is already stored is not written again, which makes the repeated editingFinished
    // signal harmless. Nothing is written when the editor is closed, since the current record may
    // then be a different one.
    if (!DetailsOpen() || t.IsEmpty() || t.FieldByName(field).AsString() == value)
        return;
    t.Edit();
    t.FieldByName(field).SetAsString(value);
    t.Post();
}

// Shows the lists of the current identifier, or empties and disables both memos when there is
// none, so that text cannot be typed without a row to hold it.
void TFrm_UTD_Create::showIdentificationMemos()
{
    ClientDataSet& t = Tables.dsExtensionIdentificationNumbers;
    const bool row = t.Active() && !t.IsEmpty();
    for (QPlainTextEdit* memo : {CheckMarks, IdPacks}) {
        // setPlainText emits textChanged, which would lead straight to editIdentificationMemo.
        // Text stored with \r\n comes back from the memo with \n, so it would look edited and be
        // written again just by being shown.
        const QSignalBlocker block(memo);
        memo->setPlainText(
            row ? t.FieldByName(memo == CheckMarks ? u"CheckMarks"_s : u"IdPacks"_s).AsString() : QString());
        memo->setEnabled(row);
    }
}

void TFrm_UTD_Create::editIdentificationMemo(const QString& field, const QString& value)
{
    ClientDataSet& t = Tables.dsExtensionIdentificationNumbers;
    // With no row there is nothing to write to, and unchanged text is skipped to avoid a needless
    // post.
    if (t.IsEmpty() || t.FieldByName(field).AsString() == value)
        return;
    t.Edit();
    t.FieldByName(field).SetAsString(value);
    t.FieldByName(u"IdRecord"_s).SetAsInteger(m_currentKey);
    t.Post();
}

// Adds a row that carries only the key of the open goods row; the rest is typed in the grid.
// Without the key the filter would hide the new row at once.
void TFrm_UTD_Create::AddTraceabilityClick()
{
    appendRow(Tables.dsExtensionTraceabilitys, {{u"IdRecord", m_currentKey}});
}

void TFrm_UTD_Create::DeleteTraceabilityClick()
{
    deleteCurrent(Tables.dsExtensionTraceabilitys);
}

void TFrm_UTD_Create::AddIdentificationClick()
{
    appendRow(
        Tables.dsExtensionIdentificationNumbers, {{u"IdRecord", m_currentKey}, {u"Id", u"введите идентификатор"_s}});
    // Refreshes the memos at once, so that they become enabled when the first identifier is added.
    showIdentificationMemos();
}

void TFrm_UTD_Create::DeleteIdentificationClick()
{
    if (!Tables.dsExtensionIdentificationNumbers.IsEmpty()
        && Dialogs::Confirm(this, u"Удалить идентификатор из списка?"_s))
        Tables.dsExtensionIdentificationNumbers.Delete();
    // Runs even when the deletion was declined or the list was empty. After a deletion it shows
    // the next current identifier's lists, or disables the memos if none is left.
    showIdentificationMemos();
}

// ---- payment documents, shipment and information fields -------------------------------------------------

void TFrm_UTD_Create::AddPaymentDocumentClick()
{
    // The limit is tested before adding: with 9 rows the tenth is still added, with 10 the warning
    // appears and the table stays as it is.
    if (Tables.dsCDS_PaymentDocs.RecordCount() >= 10) {
        Dialogs::Warning(this, u"Можно добавлять не больше 10 платежно-расчетных документов"_s);
        return;
    }
    appendRow(Tables.dsCDS_PaymentDocs, {{u"Number", 0}, {u"DT", NowLocal(Environment)}});
    dbgrdh_PaymentDocs->setEnabled(true);
    dbgrdh_PaymentDocs->setFocus();
}

// Deletes the current payment document without asking; with no rows the press does nothing.
void TFrm_UTD_Create::DeletePaymentDocumentClick()
{
    deleteCurrent(Tables.dsCDS_PaymentDocs);
}

// The new row is a ready answer for a transfer without a basis document, dated now, which the user
// overwrites as needed. An id_img above zero is what makes the row show its delete mark.
void TFrm_UTD_Create::AddTransferBasisClick()
{
    appendRow(Tables.dsBasisForShipmentGoods,
        {{u"DocNumber", QString()}, {u"Name", u"Без документа-основания"_s}, {u"Info", QString()},
            {u"IdDoc", QString()}, {u"DocDate", NowLocal(Environment)}, {u"id_img", 1}});
}

void TFrm_UTD_Create::DeleteTransferBasisClick()
{
    emptyTable(Tables.dsBasisForShipmentGoods);
}

void TFrm_UTD_Create::dbgrdh1CellClick(const QModelIndex& index)
{
    // Works on a click in the mark's column; clicks in the other cells only select or edit.
    deleteOnIconClick(index, dbgrdh1, Tables.dsBasisForShipmentGoods);
}

// Number and name start as prompts that the user replaces, and they are ordinary stored values
// until then. The date is the current local time taken from Environment.
void TFrm_UTD_Create::AddShipmentDocumentClick()
{
    appendRow(Tables.dsDocConfirmUpload,
        {{u"DocNumber", u"Введите номер"_s}, {u"DocName", u"Введите наименование"_s},
            {u"DocDate", NowLocal(Environment)}, {u"id_img", 1}});
}

void TFrm_UTD_Create::DeleteShipmentDocumentClick()
{
    emptyTable(Tables.dsDocConfirmUpload);
}

void TFrm_UTD_Create::dbgrdh4CellClick(const QModelIndex& index)
{
    deleteOnIconClick(index, dbgrdh4, Tables.dsDocConfirmUpload);
}

// Adds an identifier and value pair whose texts are prompts to be overwritten in the grid.
void TFrm_UTD_Create::AddInformationClick()
{
    appendRow(Tables.dsInfPolFX1, {{u"Id", u"Введите идентификатор"_s}, {u"Value", u"Введите значение"_s}});
}

void TFrm_UTD_Create::ClearInformationClick()
{
    emptyTable(Tables.dsInfPolFX1);
}

// ---- switches ----------------------------------------------------------------------------------------------

void TFrm_UTD_Create::chkServiceDTClick()
{
    // The dates are kept when the box is unticked, so ticking it again brings them back; Input
    // passes the flag along with them.
    ServiceDTStart->setEnabled(chkServiceDT->isChecked());
    ServiceDTFinish->setEnabled(chkServiceDT->isChecked());
}

void TFrm_UTD_Create::chk_Doc_changesClick()
{
    const bool on = chk_Doc_changes->isChecked();
    edtDoc_number_correct->setEnabled(on);
    Doc_date_correct->setEnabled(on);
    // Unlike the service period, the correction's number and date are erased when the box is
    // unticked, so Input no longer returns them and ticking it again starts from empty fields.
    if (!on) {
        Doc_date_correct->clearDate();
        edtDoc_number_correct->clear();
    }
}

// The circumstances list applies to index 0 of the type list only. Hiding it leaves its choice
// alone, and Input goes on returning that index for the other types.
void TFrm_UTD_Create::DocTypeNameChange()
{
    cmbxFormationCircumstances->setVisible(DocTypeName->currentIndex() == 0);
}

void TFrm_UTD_Create::chkGosContractClick()
{
    // The initializer list names QWidget* explicitly because the date field and the line edits are
    // different classes, from which a common type could not be deduced.
    for (QWidget* w :
        std::initializer_list<QWidget*> {GosContractDate, edtGosContractNumber, edtSellerPersonalAccountNumber,
            edtBudgetClassificationCode, edtTargetCode, edtCodeTerritorialBodyFederalTreasury, edtFederalTreasury})
        w->setEnabled(chkGosContract->isChecked());
}

void TFrm_UTD_Create::edtCodeTerritorialBodyFederalTreasuryChange()
{
    // The old name is erased before anything else, so a name never stays beside a code it does not
    // belong to. This also removes a name typed by hand as soon as the code changes.
    edtFederalTreasury->clear();
    const QString code = edtCodeTerritorialBodyFederalTreasury->text().trimmed();
    // The lookup waits for four characters after trimming, which is also the field's length limit.
    // While 0100 is being typed, 010 stops here silently and the fourth character starts the
    // search, so the not-found message cannot appear halfway through.
    if (code.size() != 4)
        return;
    const QString name = m_treasury.FullName(code);
    if (name.isEmpty()) {
        Dialogs::Message(this, u"Информация не найдена, проверьте корректность кода"_s);
        return;
    }
    edtFederalTreasury->setText(name);
}
