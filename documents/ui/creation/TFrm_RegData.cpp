/*
 * Edits the registration data of one party of a document: names, tax numbers, bank, contacts and
 * address. GetRegData drives it: the party is turned into TRegDataFields and put into the edits,
 * the dialog runs, and after acceptance the edits are written back to the party. The kind of party
 * decides which edits are enabled; it comes from the INN length in the Utd2020 variant and from
 * the PartyKind box otherwise. Checking happens on "Применить", before the dialog may close, so a
 * refusal or a cancel leaves the party untouched.
 */
#include "TFrm_RegData.h"

#include "IUserNotices.h"
#include "TFrm_UsersSearch.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The notices object is kept by reference and must outlive the dialog. The edits are made first,
// since the layouts and signal handlers below use them.
TFrm_RegData::TFrm_RegData(IUserNotices& notices, TPartyVariant variant, QWidget* parent)
    : QDialog(parent)
    , m_notices(notices)
    , m_variant(variant)
{
    setWindowTitle(u"Информация"_s);
    OrganizationName = edit(u"OrganizationName");
    INN = edit(u"INN");
    KPP = edit(u"KPP");
    OKPO = edit(u"OKPO");
    OrganizationUnit = edit(u"OrganizationUnit", 1000);
    AddInfo = edit(u"AddInfo", 255);
    BankName = edit(u"BankName");
    BIC = edit(u"BIC");
    NumberInvoice = edit(u"NumberInvoice");
    BankKorAccount = edit(u"BankKorAccount");
    phone = edit(u"phone");
    email = edit(u"email");
    postal_index = edit(u"postal_index", 6, u"Почтовый индекс"_s);
    region_id = edit(u"region_id", 2, u"Код региона"_s);
    area = edit(u"area");
    city = edit(u"city");
    locality = edit(u"locality");
    street = edit(u"street");
    home = edit(u"home", 8);
    home_litera = edit(u"home_litera", 8);
    apartment = edit(u"apartment");
    CodeGAR = edit(u"CodeGAR", 36);
    INO_CodeCountry = edit(u"INO_CodeCountry", 3);
    INO_Address = edit(u"INO_Address", 255);
    Surname = edit(u"Surname", 60);
    FirstName = edit(u"FirstName", 60);
    Patronymic = edit(u"Patronymic", 60);
    Country = edit(u"Country", 255);
    PartyKind = new QComboBox(this);
    PartyKind->setObjectName(u"PartyKind"_s);
    // The list position is cast to TPartyKind and back, so the names must come in the order of
    // that enum's values. They are added before the box is connected, so the first index change
    // does not reach kindChanged while the Entrepreneur group is still missing.
    PartyKind->addItems(PartyKindNames());
    // Edits that a variant has no use for are hidden, not left out. Fields, SetFields and
    // btn_ClearClick can therefore use them without asking for the variant.
    const bool kinds = variant == TPartyVariant::Torg12Act;

    auto* org = new QFormLayout;
    // The УПД window knows an organisation and an entrepreneur only, told apart by the INN.
    if (kinds)
        org->addRow(u"Участник"_s, PartyKind);
    else
        PartyKind->hide();
    org->addRow(u"Наименование организации"_s, OrganizationName);
    org->addRow(u"ИНН"_s, INN);
    org->addRow(u"КПП"_s, KPP);
    if (kinds)
        org->addRow(u"Страна"_s, Country);
    else
        Country->hide();
    org->addRow(u"ОКПО"_s, OKPO);
    org->addRow(u"Структурное подразделение"_s, OrganizationUnit);
    org->addRow(u"Дополнительная информация для получателя"_s, AddInfo);

    Entrepreneur = new QGroupBox(u"Индивидуальный предприниматель (ИНН из 12 цифр)"_s, this);
    auto* names = new QFormLayout(Entrepreneur);
    names->addRow(u"Фамилия"_s, Surname);
    names->addRow(u"Имя"_s, FirstName);
    names->addRow(u"Отчество"_s, Patronymic);
    // Connected once the Entrepreneur group exists, because kindChanged enables and disables it.
    connect(INN, &QLineEdit::textChanged, this, [this] {
        // An INN of 12 digits is an entrepreneur's, one of 10 an organisation's, as in the УПД window.
        const int size = int(INN->text().size());
        // Moves between organisation and entrepreneur only: a natural person with a 12-digit INN
        // stays one, and a foreign party is not touched. In the Utd2020 variant kind() already
        // follows the length, so neither branch applies and the box keeps its index.
        if (kind() == TPartyKind::Organisation && size == 12)
            PartyKind->setCurrentIndex(int(TPartyKind::Entrepreneur));
        else if (kind() == TPartyKind::Entrepreneur && size == 10)
            PartyKind->setCurrentIndex(int(TPartyKind::Organisation));
        // Called directly because the box signals nothing when its index stays the same, and in
        // the Utd2020 variant this is how a typed INN reaches the group.
        kindChanged();
    });
    connect(PartyKind, &QComboBox::currentIndexChanged, this, &TFrm_RegData::kindChanged);
    // Sets the enabled state for the empty form, before anything has been typed.
    kindChanged();

    auto* bank = new QGroupBox(this);
    auto* bankForm = new QFormLayout(bank);
    bankForm->addRow(u"Наименование банка"_s, BankName);
    bankForm->addRow(u"БИК"_s, BIC);
    bankForm->addRow(u"Номер счета"_s, NumberInvoice);
    bankForm->addRow(u"Корреспондентский счет"_s, BankKorAccount);
    btn_ClearBank = PlainButton(u"Очистить"_s, bank);
    bankForm->addRow(QString(), btn_ClearBank);

    auto* contacts = new QGroupBox(this);
    auto* contactsForm = new QFormLayout(contacts);
    contactsForm->addRow(u"Телефон"_s, phone);
    contactsForm->addRow(u"Электронная почта"_s, email);
    btn_ClearContacts = PlainButton(u"Очистить"_s, contacts);
    contactsForm->addRow(QString(), btn_ClearContacts);

    AddressPages = new QTabWidget(this);
    auto* ru = new QWidget(AddressPages);
    auto* ruForm = new QFormLayout(ru);
    ruForm->addRow(u"Индекс"_s, postal_index);
    ruForm->addRow(u"Регион"_s, region_id);
    ruForm->addRow(u"Район в регионе"_s, area);
    ruForm->addRow(u"Город"_s, city);
    ruForm->addRow(u"Населенный пункт"_s, locality);
    ruForm->addRow(u"Улица"_s, street);
    ruForm->addRow(u"Дом"_s, home);
    ruForm->addRow(u"Корпус"_s, home_litera);
    ruForm->addRow(u"Офис\\Кв."_s, apartment);
    AddressPages->addTab(ru, u"Адрес РФ"_s);
    auto* gar = new QWidget(AddressPages);
    auto* garForm = new QFormLayout(gar);
    btn_GarHelp = PlainButton(u"?"_s, gar);
    btn_GarFind = PlainButton(u"Найти"_s, gar);
    auto* garRow = new QHBoxLayout;
    garRow->addWidget(CodeGAR, 1);
    garRow->addWidget(btn_GarHelp);
    garRow->addWidget(btn_GarFind);
    garForm->addRow(u"Код ГАР"_s, garRow);
    AddressPages->addTab(gar, u" Адрес в ФИАС "_s);
    auto* ino = new QWidget(AddressPages);
    auto* inoForm = new QFormLayout(ino);
    inoForm->addRow(u"Код страны"_s, INO_CodeCountry);
    inoForm->addRow(u"Полный адрес"_s, INO_Address);
    AddressPages->addTab(ino, u" Иностранный адрес "_s);
    // The label must exist before the connections and the first call below, as showWrittenAddress
    // writes into it. Texts set by SetFields refresh it too, since setText emits textChanged when
    // the text differs.
    WrittenAddress = new QLabel(this);
    WrittenAddress->setObjectName(u"WrittenAddress"_s);
    for (QLineEdit* e : {INN, region_id, CodeGAR, INO_CodeCountry, OrganizationName, Country})
        connect(e, &QLineEdit::textChanged, this, &TFrm_RegData::showWrittenAddress);
    connect(PartyKind, &QComboBox::currentIndexChanged, this, &TFrm_RegData::showWrittenAddress);
    showWrittenAddress();

    btn_Clear = PlainButton(u"Очистить поля"_s, this);
    btn_OK = PlainButton(u"Применить"_s, this);
    btn_Close = PlainButton(u"Закрыть"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Clear);
    buttons->addStretch();
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Close);

    auto* right = new QVBoxLayout;
    right->addWidget(AddressPages);
    right->addWidget(contacts);
    auto* left = new QVBoxLayout;
    left->addLayout(org);
    left->addWidget(Entrepreneur);
    left->addWidget(bank);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(WrittenAddress);
    layout->addLayout(buttons);

    connect(btn_OK, &QPushButton::clicked, this, &TFrm_RegData::btn_OKClick);
    connect(btn_Clear, &QPushButton::clicked, this, &TFrm_RegData::btn_ClearClick);
    connect(btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_ClearContacts, &QPushButton::clicked, this, [this] {
        phone->clear();
        email->clear();
    });
    connect(btn_ClearBank, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {BankName, BIC, NumberInvoice, BankKorAccount})
            e->clear();
    });
    connect(btn_GarHelp, &QPushButton::clicked, this, [this] {
        Dialogs::Message(this, u"Уникальный номер адреса объекта адресации в государственном адресном реестре"_s);
    });
    connect(btn_GarFind, &QPushButton::clicked, this, [this] { TFrm_UsersSearch::OpenGarSearch(this); });
}

// Makes an edit owned by the dialog and findable by its object name. A limit of 0 or less leaves
// Qt's default. The limit also cuts text set from code: a postal index of seven characters passed
// to SetFields keeps its first six.
QLineEdit* TFrm_RegData::edit(const char16_t* name, int maxLength, const QString& hint)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromUtf16(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

// The one source of the kind for the rest of the class. In the Utd2020 variant an INN of 12
// characters means an entrepreneur and any other length, an empty one included, an organisation.
// Otherwise the box decides, and an index of -1, nothing chosen, is raised to 0 so that the cast
// gets a listed value.
TPartyKind TFrm_RegData::kind() const
{
    if (m_variant == TPartyVariant::Utd2020)
        return INN->text().size() == 12 ? TPartyKind::Entrepreneur : TPartyKind::Organisation;
    return TPartyKind(std::max(0, PartyKind->currentIndex()));
}

// Disabling an edit does not empty it: its text is kept, still returned by Fields, and usable
// again when the kind changes back.
void TFrm_RegData::kindChanged()
{
    const TPartyKind k = kind();
    const bool person = k == TPartyKind::Entrepreneur || k == TPartyKind::Person;
    Entrepreneur->setEnabled(person);
    // The edits below depend on the kind only where the box is shown; in the Utd2020 variant they
    // stay enabled.
    if (m_variant == TPartyVariant::Utd2020)
        return;
    Entrepreneur->setTitle(k == TPartyKind::Person ? u"Физическое лицо"_s : u"Индивидуальный предприниматель"_s);
    // For a natural person this leaves the INN open and closes the organisation name, KPP and
    // country; for a foreign party the name and country are open and the INN and KPP closed.
    OrganizationName->setEnabled(k == TPartyKind::Organisation || k == TPartyKind::Foreign);
    INN->setEnabled(k != TPartyKind::Foreign);
    KPP->setEnabled(k == TPartyKind::Organisation);
    Country->setEnabled(k == TPartyKind::Foreign);
}

void TFrm_RegData::showWrittenAddress()
{
    WrittenAddress->setText(WrittenAddressText(Fields(), m_variant));
}

// The values are matched to the members of TRegDataFields by position. Nearly all are strings, so
// two swapped entries would compile and put the data in the wrong places; a new member needs its
// value at the same position here.
TRegDataFields TFrm_RegData::Fields() const
{
    return {OrganizationName->text(), INN->text(), KPP->text(), OKPO->text(), OrganizationUnit->text(), AddInfo->text(),
        BankName->text(), BIC->text(), NumberInvoice->text(), BankKorAccount->text(), phone->text(), email->text(),
        postal_index->text(), region_id->text(), area->text(), city->text(), locality->text(), street->text(),
        home->text(), home_litera->text(), apartment->text(), CodeGAR->text(), INO_CodeCountry->text(),
        INO_Address->text(), Surname->text(), FirstName->text(), Patronymic->text(), kind(), Country->text()};
}

// The pairs point into the caller's fields and are used within this call only. An edit missing
// from the list would keep its former text. In the Utd2020 variant the box index is set as well,
// but kind() does not read it.
void TFrm_RegData::SetFields(const TRegDataFields& f)
{
    const std::pair<QLineEdit*, const QString*> pairs[] = {{OrganizationName, &f.OrganizationName}, {INN, &f.INN},
        {KPP, &f.KPP}, {OKPO, &f.OKPO}, {OrganizationUnit, &f.OrganizationUnit}, {AddInfo, &f.AddInfo},
        {BankName, &f.BankName}, {BIC, &f.BIC}, {NumberInvoice, &f.NumberInvoice}, {BankKorAccount, &f.BankKorAccount},
        {phone, &f.phone}, {email, &f.email}, {postal_index, &f.postal_index}, {region_id, &f.region_id},
        {area, &f.area}, {city, &f.city}, {locality, &f.locality}, {street, &f.street}, {home, &f.home},
        {home_litera, &f.home_litera}, {apartment, &f.apartment}, {CodeGAR, &f.CodeGAR},
        {INO_CodeCountry, &f.INO_CodeCountry}, {INO_Address, &f.INO_Address}, {Surname, &f.Surname},
        {FirstName, &f.FirstName}, {Patronymic, &f.Patronymic}, {Country, &f.Country}};
    // The kind first: the INN typed in then keeps it.
    PartyKind->setCurrentIndex(int(f.Kind));
    for (const auto& [edit, text] : pairs)
        edit->setText(*text);
    kindChanged();
}

// The leading :: picks the free function that turns a party into fields; without it the name would
// mean this method.
void TFrm_RegData::FillFormData(const TSCHFDOPPR_User& party)
{
    SetFields(::FillFormData(party, m_variant));
}

// Works on a copy of the fields, which the free function may change while filling the party. The
// organisation name is then shown again as it stands in that copy.
void TFrm_RegData::FillDataFromForm(TSCHFDOPPR_User& party)
{
    TRegDataFields f = Fields();
    ::FillDataFromForm(f, party, m_variant);
    OrganizationName->setText(f.OrganizationName);
}

// Runs the check first and the INN question second, so the user is not asked about data that is
// refused anyway. The party is not written here; GetRegData does that after acceptance.
void TFrm_RegData::btn_OKClick()
{
    TRegDataFields f = Fields();
    TRegDataRefusal refusal;
    const bool passed = CheckRegData(f, refusal, m_variant);
    // CheckRegData receives the fields to change, and the region code is put back before the
    // result is looked at, so the user sees it as checked even on a refusal.
    region_id->setText(f.region_id);
    if (!passed) {
        m_notices.Show_Inf_Form(refusal.title, refusal.text, 0, 10);
        return;
    }
    // An empty question means there is nothing to confirm. Declining keeps the dialog open with
    // the cursor in the INN.
    if (const QString question = InnControlQuestion(f, m_variant);
        !question.isEmpty() && !Dialogs::Confirm(this, question)) {
        INN->setFocus();
        return;
    }
    accept();
}

// The chosen PartyKind stays too. Clearing the INN runs its handler, so in the Utd2020 variant the
// kind falls back to organisation and the entrepreneur group is disabled.
void TFrm_RegData::btn_ClearClick()
{
    // The GAR code and the foreign address stay: they are kept on pages of their own.
    for (QLineEdit* e : {OrganizationName, OrganizationUnit, AddInfo, OKPO, INN, KPP, postal_index, region_id, area,
             city, locality, street, home, home_litera, apartment, BankName, BIC, NumberInvoice, BankKorAccount, phone,
             email, Surname, FirstName, Patronymic, Country})
        e->clear();
}

// Returns true only when the dialog was accepted and the party has been rewritten. A set ExecHook
// gets the filled dialog and gives the result code in place of exec, so it has to return
// QDialog::Accepted for the data to be taken over.
bool TFrm_RegData::GetRegData(IUserNotices& notices, TSCHFDOPPR_User& party, TPartyVariant variant, QWidget* parent)
{
    TFrm_RegData dialog(notices, variant, parent);
    dialog.FillFormData(party);
    const int result = ExecHook ? ExecHook(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    dialog.FillDataFromForm(party);
    return true;
}
