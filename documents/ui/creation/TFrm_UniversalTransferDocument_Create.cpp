/*
 * Builds a one-document window for a goods waybill or an act, collects what was typed and hands it
 * to the creation routine of the chosen kind. Goods rows come in from the catalogue through
 * CDS_Invoice or from the keyboard, and both ways end in AddGoodsRow; the grid itself is the
 * store, which Form reads back together with the other controls into one TPrimeDocForm. Sending
 * runs checks, then creation, then the attachments through m_sender, whose finished signal closes
 * the window on success. Once creation succeeds, m_handed keeps the resulting document, so a later
 * click sends attachments only.
 */
#include "TFrm_UniversalTransferDocument_Create.h"

#include "CloseQuestion.h"
#include "CreationDialogs.h"
#include "CreationWidgets.h"
#include "GoodsAmounts.h"
#include "GoodsCatalog.h"
#include "ProgramServices.h"
#include "TClassifierDelegate.h"
#include "TDateField.h"
#include "TDecimalDelegate.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TFrm_REZRUISPContentFactEconomicLife.h"
#include "TPartyPages.h"
#include "TReferenceTables.h"
#include "TVatRateDelegate.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using CreationWidgets::CellDate;
using CreationWidgets::CellText;
using CreationWidgets::DateCellText;
using CreationWidgets::NewEdit;
using CreationWidgets::NewList;

// The order in the body matters: the dialogs are completed first, Parties exists before FormCreate
// asks it for its boxes, and the catalogue dataset has its fields before it is created and
// registered.
TFrm_UniversalTransferDocument_Create::TFrm_UniversalTransferDocument_Create(TProgramServices& program,
    TDocumentServices services, TCreationDialogs dialogs, TCreationRoads roads, QWidget* parent)
    : QWidget(parent)
    , m_program(program)
    , m_env(std::move(services))
    , m_dialogs(std::move(dialogs))
    , m_roads(std::move(roads))
{
    // Closing destroys the window, so m_handed lasts for one document and the next window starts
    // with an empty one.
    setAttribute(Qt::WA_DeleteOnClose);
    CloseOnEscape(this);
    // The shorter constructor passes an empty set of dialogs, while DeleteGoodsClick and
    // AddPaymentDocClick call confirm and warningBox without testing them. This therefore has to
    // come before any command can run, and before m_sender receives the dialogs.
    FillCreationBoxes(m_dialogs, this);
    m_sender = new TAttachmentSender(m_env, m_dialogs, this);
    Parties = new TPartyPages(program, TPartyVariant::Torg12Act, this);
    // The catalogue's "Выбрать позицию" appends here while this window exists.
    for (const auto& [name, type, size] :
        {std::tuple {u"name"_s, FieldType::String, 500}, std::tuple {u"okei_id"_s, FieldType::String, 4},
            std::tuple {u"okei_name"_s, FieldType::String, 50}, std::tuple {u"count"_s, FieldType::String, 50},
            std::tuple {u"price"_s, FieldType::String, 50}, std::tuple {u"nds"_s, FieldType::String, 35},
            std::tuple {u"CodeProduct"_s, FieldType::String, 255}, std::tuple {u"Article"_s, FieldType::String, 50}})
        CDS_Invoice.AddFieldDef(name, type, size);
    CDS_Invoice.CreateDataSet();
    // The key is the same "UTD" that AddFromCatalogClick passes to the catalogue; change one and
    // the other must follow, or the chosen rows won't reach this window.
    RegisterGoodsTarget(u"UTD"_s, this, &CDS_Invoice, [this] { TakeCatalogRows(); });
    connect(m_sender, &TAttachmentSender::finished, this, &TFrm_UniversalTransferDocument_Create::SendFinished);
    FormCreate();
    // Made after FormCreate, when the controls and their starting values are in place, and marked
    // at once so that an untouched form counts as kept.
    m_closeQuestion = new TCloseQuestion(this);
    m_closeQuestion->MarkKept();
}

// For ordinary use: the document services come from the program and the dialogs are left empty for
// the main constructor to fill.
TFrm_UniversalTransferDocument_Create::TFrm_UniversalTransferDocument_Create(
    TProgramServices& program, TCreationRoads roads, QWidget* parent)
    : TFrm_UniversalTransferDocument_Create(program, program.Documents, {}, std::move(roads), parent)
{
}

TFrm_UniversalTransferDocument_Create::~TFrm_UniversalTransferDocument_Create() = default;

// Lays out the tabs, the header line, the goods grid and the bottom bar. The control signals are
// connected only near the end, so setting the starting values above them triggers no handlers; the
// closing UpdateGUI call then brings the visibility in line once.
void TFrm_UniversalTransferDocument_Create::FormCreate()
{
    setObjectName(u"Frm_UniversalTransferDocument_Create"_s);
    setWindowTitle(u"Создание документа"_s);
    auto* layout = new QVBoxLayout(this);

    PagesUsers = new QTabWidget(this);
    PagesUsers->setObjectName(u"PagesUsers"_s);
    PagesUsers->addTab(PageOf(Parties->CreateSenderBox(PagesUsers, false)), u"  Отправитель  "_s);
    // Has to stay the second tab, because the senderChosen handler selects it by its number, 1.
    PagesUsers->addTab(CreatePowersPage(), u"  Полномочия "_s);
    PagesUsers->addTab(PageOf(Parties->CreateRecipientBox(PagesUsers)), u"  Получатель  "_s);
    PagesUsers->addTab(PageOf(Parties->CreateShipperBox(PagesUsers)), u" Грузоотправитель "_s);
    PagesUsers->addTab(PageOf(Parties->CreateConsigneeBox(PagesUsers)), u" Грузополучатель "_s);
    // The sender chosen, its authority comes next.
    connect(Parties, &TPartyPages::senderChosen, this, [this] { PagesUsers->setCurrentIndex(1); });
    PagesUsers->addTab(CreatePaymentPage(), u" Платежно-расчетные документы "_s);
    PagesUsers->addTab(CreateFilesPage(), u" Прикрепить файлы "_s);
    PagesUsers->addTab(CreateAdditionalPage(), u"Дополнительно"_s);
    layout->addWidget(PagesUsers);

    auto* header = new QHBoxLayout();
    header->addWidget(new QLabel(u"№"_s, this));
    Doc_number = NewEdit(this, u"Doc_number"_s, false, 50);
    header->addWidget(Doc_number);
    header->addWidget(new QLabel(u"от"_s, this));
    Doc_date = new TDateField(TClock::Of(m_env.clock), this);
    Doc_date->setObjectName(u"Doc_date"_s);
    Doc_date->setCaption(u"Дата документа"_s);
    header->addWidget(Doc_date);
    chk_Doc_changes = new QCheckBox(u"Исправление:               от"_s, this);
    chk_Doc_changes->setObjectName(u"chk_Doc_changes"_s);
    header->addWidget(chk_Doc_changes);
    Doc_number_correct = NewEdit(this, u"Doc_number_correct"_s);
    Doc_number_correct->setMaximumWidth(60);
    header->addWidget(Doc_number_correct);
    Doc_date_correct = new TDateField(TClock::Of(m_env.clock), this);
    Doc_date_correct->setObjectName(u"Doc_date_correct"_s);
    Doc_date_correct->setCaption(u"Дата исправления"_s);
    header->addWidget(Doc_date_correct);
    Currency = NewList(this, u"Currency"_s, {u"643 Российский рубль"_s}, false);
    Currency->setEnabled(false);
    header->addWidget(Currency);
    DocTypeName
        = NewList(this, u"DocTypeName"_s, {u"Товарная накладная  (Приказ 551)"_s, u"АКТ (Приказ 552)"_s}, false);
    // With index -1 the box shows the waybill's name as a placeholder although nothing is
    // selected. Kind() reads -1 as the waybill too, and SendDocumentClick turns it into a real
    // choice of item 0.
    DocTypeName->setPlaceholderText(DocTypeName->itemText(0));
    DocTypeName->setCurrentIndex(-1);
    header->addWidget(DocTypeName, 1);
    layout->addLayout(header);
    // The correction box starts unchecked, and toggled fires only on a change, so the starting
    // state of its two fields is set by hand.
    Doc_number_correct->setEnabled(false);
    Doc_date_correct->setEnabled(false);

    // Here colCount_ is the number of columns, while colCount without the underscore is the
    // quantity column. The twelve headings below and the cells array in AddGoodsRow are both
    // positional, so a new or moved column must be changed in both places and in the enumeration.
    DBGridEh_Invoice = new QTableWidget(0, colCount_, this);
    DBGridEh_Invoice->setObjectName(u"DBGridEh_Invoice"_s);
    DBGridEh_Invoice->setHorizontalHeaderLabels(
        {u"Описание позиции"_s, u"Признак"_s, u"Доп.инфо"_s, u"Код продукта"_s, u"ОКЕИ"_s, u"Кол-во "_s, u"Цена"_s,
            u"НДС, %"_s, QString(), u"Начало работ"_s, u"Конец работ"_s, u"Описание работ"_s});
    DBGridEh_Invoice->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    DBGridEh_Invoice->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Disabled until AddGoodsRow puts in the first row. A disabled grid gets no key presses, so
    // the Down shortcut in eventFilter works only after that; deleting the rows later doesn't
    // disable it again.
    DBGridEh_Invoice->setEnabled(false);
    DBGridEh_Invoice->installEventFilter(this);
    // The unit is one of the classifier's, its name and code together; the work periods are dates.
    DBGridEh_Invoice->setItemDelegateForColumn(
        colOkeiName, new TClassifierDelegate(TClassifierDelegate::Units(m_program.References), this));
    // Quantities and prices are kept as typed; the rate is one the kind's schema lists.
    for (const int column : {int(colCount), int(colPrice)})
        DBGridEh_Invoice->setItemDelegateForColumn(column,
            new TDecimalDelegate(DBGridEh_Invoice->horizontalHeaderItem(column)->text(), kGoodsNumberPlaces, this));
    // The rates are asked for through a callback rather than fixed here, because the document kind
    // can change after the grid is built. Cells already filled keep their text when it does.
    DBGridEh_Invoice->setItemDelegateForColumn(
        colNds, new TVatRateDelegate([this] { return VatRates(Kind() == TPrimeDocKind::Torg12); }, this));
    DBGridEh_Invoice->setItemDelegateForColumn(
        colDT1, new TDateDelegate(TClock::Of(m_env.clock), u"Начало работ"_s, false, this));
    DBGridEh_Invoice->setItemDelegateForColumn(
        colDT2, new TDateDelegate(TClock::Of(m_env.clock), u"Конец работ"_s, false, this));
    layout->addWidget(DBGridEh_Invoice, 1);

    auto* bottom = new QHBoxLayout();
    BitBtn6 = new QPushButton(u"Добавить"_s, this);
    BitBtn6->setObjectName(u"BitBtn6"_s);
    BitBtn7 = new QPushButton(u"Удалить"_s, this);
    BitBtn7->setObjectName(u"BitBtn7"_s);
    cmbx_ContentFactEconomicLife3_ContentOperation
        = NewList(this, u"cmbx_ContentFactEconomicLife3_ContentOperation"_s, TorgContentOperations(), true);
    TOVTORG_ContentFactEconomicLifeCargoReleaseDate = new TDateField(TClock::Of(m_env.clock), this);
    TOVTORG_ContentFactEconomicLifeCargoReleaseDate->setObjectName(
        u"TOVTORG_ContentFactEconomicLifeCargoReleaseDate"_s);
    TOVTORG_ContentFactEconomicLifeCargoReleaseDate->setToolTip(u"Дата отпуска груза"_s);
    TOVTORG_ContentFactEconomicLifeCargoReleaseDate->setCaption(u"Дата отпуска груза"_s);
    // Today by the clock of m_env, not by the system directly, so a substituted clock governs this
    // default as well.
    TOVTORG_ContentFactEconomicLifeCargoReleaseDate->setDate(NowLocal(m_env).date());
    BitBtn5 = new QPushButton(u"Отправить документ"_s, this);
    BitBtn5->setObjectName(u"BitBtn5"_s);
    bottom->addWidget(BitBtn6);
    bottom->addWidget(BitBtn7);
    bottom->addWidget(cmbx_ContentFactEconomicLife3_ContentOperation, 1);
    bottom->addWidget(TOVTORG_ContentFactEconomicLifeCargoReleaseDate);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn5);
    layout->addLayout(bottom);
    resize(1100, 760);

    connect(chk_Doc_changes, &QCheckBox::toggled, this, &TFrm_UniversalTransferDocument_Create::chk_Doc_changesClick);
    connect(DocTypeName, &QComboBox::currentIndexChanged, this, &TFrm_UniversalTransferDocument_Create::UpdateGUI);
    connect(BitBtn5, &QPushButton::clicked, this, &TFrm_UniversalTransferDocument_Create::SendDocumentClick);
    connect(BitBtn7, &QPushButton::clicked, this, &TFrm_UniversalTransferDocument_Create::DeleteGoodsClick);
    connect(BitBtn6, &QPushButton::clicked, this, &TFrm_UniversalTransferDocument_Create::AddFromCatalogClick);
    // A click makes its row current before cellClicked arrives, so DeleteGoodsClick, which works
    // on the current row, removes the one that was clicked.
    connect(DBGridEh_Invoice, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column == colF0)
            DeleteGoodsClick();
    });
    PagesUsers->setCurrentIndex(0);
    UpdateGUI();
}

// Moves a ready box onto a tab page of its own; the stretch under it takes the spare height, so
// the box stays at the top at its natural size.
QWidget* TFrm_UniversalTransferDocument_Create::PageOf(QWidget* box)
{
    auto* page = new QWidget(PagesUsers);
    auto* layout = new QVBoxLayout(page);
    box->setParent(page);
    layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

// The lists made here are read by Form in two ways: the area of powers and the status by index,
// the two bases by their text. Reordering the entries of the first two therefore changes what is
// sent, while rewording matters for the bases.
QWidget* TFrm_UniversalTransferDocument_Create::CreatePowersPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    cmbx_PrimeDoc_Signers_PowersID = NewList(page, u"cmbx_PrimeDoc_Signers_PowersID"_s, PrimeDocPowers(), false);
    form->addRow(u"Область полномочий"_s, cmbx_PrimeDoc_Signers_PowersID);
    // Carried, not read: the act shows it beside the list that counts.
    const CreationWidgets::TAuthorityLists authority = CreationWidgets::NewAuthorityLists(page);
    cmbx_PowersId = authority.powers;
    form->addRow(QString(), cmbx_PowersId);
    cmbx_Signer_IdStatus = authority.status;
    form->addRow(u"Статус"_s, cmbx_Signer_IdStatus);
    cmbx_Signer_BasisPerson = authority.basisPerson;
    form->addRow(u"Основание полномочий"_s, cmbx_Signer_BasisPerson);
    cmbx_Signer_BasisOrganization = authority.basisOrganization;
    form->addRow(u"Основание полномочий организации"_s, cmbx_Signer_BasisOrganization);
    Signer_OtherInfo = NewEdit(page, u"Signer_OtherInfo"_s, false, 255);
    form->addRow(u"Иные сведения, идентифицирующие физическое лицо"_s, Signer_OtherInfo);
    // The edit belongs to Parties, yet is shown on this page; Form still reads it through Parties.
    form->addRow(u"Должность"_s, Parties->SenderUserStatus);
    return page;
}

QWidget* TFrm_UniversalTransferDocument_Create::CreatePaymentPage()
{
    auto* page = new QWidget(this);
    DBGridEh_PaymentDocs = CreationWidgets::NewDatedGrid(
        TClock::Of(m_env.clock), page, u"DBGridEh_PaymentDocs"_s, {u"Номер"_s, u"Дата"_s}, 1);
    // Stays disabled until AddPaymentDocClick adds the first row.
    DBGridEh_PaymentDocs->setEnabled(false);
    return CreationWidgets::ListPage(
        page, DBGridEh_PaymentDocs, u"BitBtn3"_s, [this] { AddPaymentDocClick(); }, u"BitBtn4"_s,
        [this] { DeletePaymentDocClick(); });
}

QWidget* TFrm_UniversalTransferDocument_Create::CreateFilesPage()
{
    auto* page = new QWidget(this);
    Files = new QListWidget(page);
    Files->setObjectName(u"Files"_s);
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return CreationWidgets::ListPage(
        page, Files, u"sBitBtn1"_s, [this] { AddFilesClick(); }, u"BitBtn13"_s, [this] { RemoveFileClick(); });
}

QWidget* TFrm_UniversalTransferDocument_Create::CreateAdditionalPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    ParentTypeDoc = new QSpinBox(page);
    ParentTypeDoc->setObjectName(u"ParentTypeDoc"_s);
    // Set explicitly because a spin box otherwise accepts 0 to 99 and would silently clamp other
    // numbers, negative ones included. Form passes the value through DocKind::FromStored.
    ParentTypeDoc->setRange(-999999, 999999);
    form->addRow(u"Тип документа-родителя"_s, ParentTypeDoc);
    ParentGUIDDoc = NewEdit(page, u"ParentGUIDDoc"_s);
    form->addRow(u"GUID документа-родителя"_s, ParentGUIDDoc);
    return page;
}

// ---- content ------------------------------------------------------------------------------------

TPrimeDocKind TFrm_UniversalTransferDocument_Create::Kind() const
{
    // Anything but index 1 is the waybill, including -1 when nothing is chosen yet.
    return DocTypeName->currentIndex() == 1 ? TPrimeDocKind::Act : TPrimeDocKind::Torg12;
}

// Appends one row and makes it current; catalogue rows and rows opened from the keyboard both pass
// through here. Values without a column are stored under Qt::UserRole, where Form looks for them:
// the unit code on the unit cell and the article on the name cell. Replacing either item without
// copying that data would lose the value.
void TFrm_UniversalTransferDocument_Create::AddGoodsRow(const TPrimeDocRow& r)
{
    const int row = DBGridEh_Invoice->rowCount();
    DBGridEh_Invoice->insertRow(row);
    const QString cells[colCount_] = {r.name, QString(), QString(), r.CodeProduct, r.okei_name, r.count, r.price, r.nds,
        QString(), DateCellText(r.DT1), DateCellText(r.DT2), r.Description};
    for (int c = 0; c < colCount_; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == colOkeiName)
            item->setData(Qt::UserRole, r.okei_id);
        // The article has no column of its own; it travels with the row's name.
        if (c == colName)
            item->setData(Qt::UserRole, r.Article);
        // This cell works as a delete button, so it carries an icon and must not open an editor
        // when clicked.
        if (c == colF0) {
            item->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        DBGridEh_Invoice->setItem(row, c, item);
    }
    DBGridEh_Invoice->setEnabled(true);
    // The new row becomes both last and current, so pressing Down again opens another. With three
    // rows before the call, row is 3 and the count becomes 4, and 3 equals 4 - 1 in the
    // eventFilter test.
    DBGridEh_Invoice->setCurrentCell(row, colName);
}

// Takes a snapshot of the controls without checking or changing them. Hidden and disabled controls
// are copied too: a correction number typed and then unticked still goes along, with
// chk_Doc_changes false beside it. Each call reads afresh, so an older snapshot doesn't follow
// later edits.
TPrimeDocForm TFrm_UniversalTransferDocument_Create::Form() const
{
    TPrimeDocForm f;
    f.kind = Kind();
    f.Doc_number = Doc_number->text();
    f.Doc_date = Doc_date->date();
    f.chk_Doc_changes = chk_Doc_changes->isChecked();
    f.Doc_number_correct = Doc_number_correct->text();
    f.Doc_date_correct = Doc_date_correct->date();
    f.ID_Sender = Parties->ID_Sender->text();
    f.ID_Recipient = Parties->ID_Recipient->text();
    f.SenderFamily = Parties->SenderUserFamily->text();
    f.SenderFirstName = Parties->SenderUserFName->text();
    f.SenderSecondName = Parties->SenderUserSName->text();
    f.SenderUserStatus = Parties->SenderUserStatus->text();
    f.Signer_OtherInfo = Signer_OtherInfo->text();
    f.powersIndex = cmbx_PrimeDoc_Signers_PowersID->currentIndex();
    f.statusIndex = cmbx_Signer_IdStatus->currentIndex();
    f.basisPerson = cmbx_Signer_BasisPerson->currentText();
    f.basisOrganization = cmbx_Signer_BasisOrganization->currentText();
    f.seller = Parties->Seller;
    f.shipper = Parties->Shipper;
    f.consignee = Parties->Consignee;
    f.buyer = Parties->Buyer;
    const auto cell = [this](int row, int column) { return CellText(DBGridEh_Invoice, row, column); };
    for (int row = 0; row < DBGridEh_Invoice->rowCount(); ++row) {
        TPrimeDocRow r;
        r.name = cell(row, colName);
        // item() gives null for a cell that was never set, hence the test; the article then stays
        // empty.
        if (const QTableWidgetItem* name = DBGridEh_Invoice->item(row, colName))
            r.Article = name->data(Qt::UserRole).toString();
        r.CodeProduct = cell(row, colCodeProduct);
        r.okei_name = cell(row, colOkeiName);
        if (const QTableWidgetItem* okei = DBGridEh_Invoice->item(row, colOkeiName))
            r.okei_id = okei->data(Qt::UserRole).toString();
        r.count = cell(row, colCount);
        r.price = cell(row, colPrice);
        r.nds = cell(row, colNds);
        r.DT1 = CellDate(DBGridEh_Invoice, row, colDT1);
        r.DT2 = CellDate(DBGridEh_Invoice, row, colDT2);
        r.Description = cell(row, colDescription);
        f.rows.push_back(r);
    }
    f.ContentOperation = cmbx_ContentFactEconomicLife3_ContentOperation->currentText();
    f.CargoReleaseDate = TOVTORG_ContentFactEconomicLifeCargoReleaseDate->date();
    f.ParentTypeDoc = DocKind::FromStored(ParentTypeDoc->value());
    f.ParentGUIDDoc = ParentGUIDDoc->text();
    // The list holds the paths as plain item text, so the text of an entry is the very value
    // handed to the sender.
    for (int i = 0; i < Files->count(); ++i)
        f.Files << Files->item(i)->text();
    return f;
}

// ---- commands -----------------------------------------------------------------------------------

void TFrm_UniversalTransferDocument_Create::UpdateGUI()
{
    // Three states are told apart here. Index 1 shows the work columns and the extra powers list
    // and hides the correction fields; index 0 shows the operation text and the release date; -1
    // shows neither of these groups but keeps the correction fields. Only visibility changes, so
    // values survive switching the kind back and forth.
    const int index = DocTypeName->currentIndex();
    const bool act = index == 1;
    chk_Doc_changes->setVisible(!act);
    Doc_number_correct->setVisible(!act);
    Doc_date_correct->setVisible(!act);
    cmbx_PowersId->setVisible(act);
    cmbx_ContentFactEconomicLife3_ContentOperation->setVisible(index == 0);
    TOVTORG_ContentFactEconomicLifeCargoReleaseDate->setVisible(index == 0);
    for (int column : {int(colDT1), int(colDT2), int(colDescription)})
        DBGridEh_Invoice->setColumnHidden(column, !act);
}

void TFrm_UniversalTransferDocument_Create::chk_Doc_changesClick()
{
    // Unticking only disables the fields; their contents stay and come back when the box is ticked
    // again.
    Doc_number_correct->setEnabled(chk_Doc_changes->isChecked());
    Doc_date_correct->setEnabled(chk_Doc_changes->isChecked());
}

void TFrm_UniversalTransferDocument_Create::AddFromCatalogClick()
{
    // The road may be unset, since calling an empty std::function would throw; the button then
    // does nothing. The rows don't return from this call but arrive through TakeCatalogRows.
    if (m_roads.OpenCatalog)
        m_roads.OpenCatalog(u"UTD"_s);
}

void TFrm_UniversalTransferDocument_Create::TakeCatalogRows()
{
    // Called back by the catalogue once it has put rows into CDS_Invoice. The work dates and
    // description aren't among its fields and stay at their defaults.
    for (CDS_Invoice.First(); !CDS_Invoice.Eof(); CDS_Invoice.Next()) {
        TPrimeDocRow row;
        row.name = CDS_Invoice.FieldByName(u"name"_s).AsString();
        row.okei_id = CDS_Invoice.FieldByName(u"okei_id"_s).AsString();
        row.okei_name = CDS_Invoice.FieldByName(u"okei_name"_s).AsString();
        row.count = CDS_Invoice.FieldByName(u"count"_s).AsString();
        row.price = CDS_Invoice.FieldByName(u"price"_s).AsString();
        row.nds = CDS_Invoice.FieldByName(u"nds"_s).AsString();
        row.CodeProduct = CDS_Invoice.FieldByName(u"CodeProduct"_s).AsString();
        row.Article = CDS_Invoice.FieldByName(u"Article"_s).AsString();
        AddGoodsRow(row);
    }
    // The dataset is only a transfer buffer. Left filled, it would repeat itself: after two rows
    // and then one more, the second call would append three.
    CDS_Invoice.EmptyDataSet();
}

void TFrm_UniversalTransferDocument_Create::DeleteGoodsClick()
{
    // currentRow() is -1 when no cell is current, and that must not reach removeRow. The question
    // is asked only when there is a row to delete.
    const int row = DBGridEh_Invoice->currentRow();
    if (DBGridEh_Invoice->rowCount() == 0 || row < 0)
        return;
    if (!m_dialogs.confirm(u"Удалить позицию из документа?"_s))
        return;
    DBGridEh_Invoice->removeRow(row);
}

void TFrm_UniversalTransferDocument_Create::AddPaymentDocClick()
{
    // With nine rows the tenth is still added; with ten the user gets the warning and nothing
    // changes.
    if (DBGridEh_PaymentDocs->rowCount() >= 10) {
        m_dialogs.warningBox(u"Можно добавлять не больше 10 платежно-расчетных документов"_s);
        return;
    }
    const int row = DBGridEh_PaymentDocs->rowCount();
    DBGridEh_PaymentDocs->insertRow(row);
    // A new row starts with the number "0" and today's date, to be typed over. The grid takes
    // ownership of the items.
    DBGridEh_PaymentDocs->setItem(row, 0, new QTableWidgetItem(u"0"_s));
    DBGridEh_PaymentDocs->setItem(row, 1, new QTableWidgetItem(DateCellText(NowLocal(m_env).date())));
    DBGridEh_PaymentDocs->setEnabled(true);
    DBGridEh_PaymentDocs->setFocus();
}

void TFrm_UniversalTransferDocument_Create::DeletePaymentDocClick()
{
    CreationWidgets::RemoveCurrentRow(DBGridEh_PaymentDocs);
}

void TFrm_UniversalTransferDocument_Create::AddFilesClick()
{
    QStringList files;
    // New paths are added after those already listed; a cancelled choice leaves the list as it
    // was.
    if (Dialogs::SelectFiles(this, u"Все файлы|*.*"_s, files))
        Files->addItems(files);
}

void TFrm_UniversalTransferDocument_Create::RemoveFileClick()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a separate
    // list of pointers, so the loop isn't disturbed by that. Only the entries go, not the files on
    // disk.
    qDeleteAll(Files->selectedItems());
}

bool TFrm_UniversalTransferDocument_Create::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh_Invoice && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows Tab, so it neither moves between cells nor takes the focus out
        // of the grid.
        if (key->key() == Qt::Key_Tab)
            return true;
        // Down on the last row opens a new one with the usual values, ready to be typed over.
        if (key->key() == Qt::Key_Down && DBGridEh_Invoice->currentRow() == DBGridEh_Invoice->rowCount() - 1) {
            // An enabled grid with no rows gets here too, as its current row of -1 equals 0 - 1;
            // that is how a first row can be opened again after the last was deleted. The unit
            // name is looked up from the code before AddGoodsRow, which stores both.
            TPrimeDocRow row;
            row.okei_id = u"796"_s;
            m_program.References.Get_OKEIByID(row.okei_id, QString(), row.okei_name);
            row.count = u"1"_s;
            row.nds = u"20%"_s;
            row.name = u"Введите описание товара"_s;
            AddGoodsRow(row);
            // Handled here, so the grid doesn't also move its selection for the same key press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs in a fixed order: dates, form contents, agreement of the recipient, creation, attachments.
// A failure before creation succeeds leaves m_handed empty, so the next click goes through all the
// steps again.
void TFrm_UniversalTransferDocument_Create::SendDocumentClick()
{
    // A click during a running transfer is ignored; otherwise the same attachments could be
    // started twice.
    if (m_sender->Running())
        return;
    const TPrimeDocForm form = Form();
    // Handed over already: only the attachments that did not go are sent, under the same document.
    if (!m_handed.guid.isEmpty()) {
        // The files are taken from the list as it stands now, so the user can change it between
        // attempts. The other controls no longer affect the document.
        m_sender->Start(m_handed, form.Files);
        return;
    }
    // Changing the index calls UpdateGUI at once, so the operation text and release date become
    // visible before the checks can point at them.
    if (DocTypeName->currentIndex() < 0)
        DocTypeName->setCurrentIndex(0);
    QString error, field;
    if (!TDateField::CheckDates(this, error)) {
        Notify(m_env, u"Проверка информации"_s, error, 10);
        return;
    }
    // CheckForm reports the offending control by its object name, and findChild looks it up by
    // that name. Renaming a control in FormCreate therefore has to be matched there; with an
    // unknown name the notice still appears but the focus doesn't move.
    if (!CheckForm(Form(), error, &field)) {
        Notify(m_env, u"Проверка информации"_s, error, 10);
        if (auto* widget = findChild<QWidget*>(field))
            widget->setFocus();
        return;
    }
    // The participant the file goes to and the buyer it names agree, or the user said they may differ.
    if (!Parties->CheckRecipient())
        return;
    // Read again after the checks and any question to the user. This one snapshot then decides the
    // kind, feeds the creation and supplies the attachment list, so the three can't disagree.
    const TPrimeDocForm checked = Form();
    TPrimeDocHanded handed;
    // The act's routine additionally receives a dialog for the content of the operation; the
    // waybill takes that from the bottom bar. Both report failure by returning false and fill
    // handed for the next step.
    const bool ok = checked.kind == TPrimeDocKind::Act ? REZRUISP_Create(m_env, m_dialogs, checked,
                        TFrm_REZRUISPContentFactEconomicLife::Dialog(TClock::Of(m_env.clock), this), handed)
                                                       : TOVTORGPR_Create(m_env, m_dialogs, checked, handed);
    if (!ok)
        return;
    // Stored before the attachments start: if they fail, the window stays open and the next click
    // must find this guid, or it would create a second document.
    m_handed = handed;
    m_sender->Start(m_handed, checked.Files);
}

void TFrm_UniversalTransferDocument_Create::SendFinished(bool lastSucceeded)
{
    // The window stays open with its file list, ready for another attempt through
    // SendDocumentClick.
    if (!lastSucceeded)
        return;
    // Marked before close(), so the close question finds the contents already dealt with.
    m_closeQuestion->MarkKept();
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so the window still exists
    // while the signal from m_sender returns.
    close();
}
