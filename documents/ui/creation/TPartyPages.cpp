/*
 * Creates the display fields and buttons of the four parties and runs the dialogs that fill them.
 * Data flows one way: a selection dialog or the requisites dialog writes into Seller, Buyer,
 * Shipper or Consignee, and ShownParty then turns that party into the name, INN and KPP texts of
 * its read-only edits. The two selection windows are kept between openings, so they are set up
 * again before each run. The recipient path also remembers the INN the directory gave, and
 * CheckRecipient compares the buyer's current INN with it.
 */
#include "TPartyPages.h"

#include "AwpConfig.h"
#include "ClientDataSet.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "TFrm_RegData.h"
#include "TFrm_SelectUser.h"
#include "TFrm_UsersSearch.h"
#include "Unit_Dialogs.h"
#include "UserProfile.h"
#include "WindowParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPartyPages::TPartyPages(TProgramServices& services, TPartyVariant variant, QWidget* window)
    : QObject(window)
    , m_services(services)
    , m_variant(variant)
    , m_window(window)
{
    // The controls are made here rather than in the Create…Box methods, so the handlers can write
    // to them even if a box was not built. Until a box takes them over, the window is their
    // parent.
    vendor = shownEdit(u"vendor"_s);
    ID_Sender = shownEdit(u"ID_Sender"_s);
    SenderUserStatus = shownEdit(u"SenderUserStatus"_s);
    SenderUserFamily = shownEdit(u"SenderUserFamily"_s);
    SenderUserFName = shownEdit(u"SenderUserFName"_s);
    SenderUserSName = shownEdit(u"SenderUserSName"_s);
    btn_SelectSender = PlainButton(u"Выбрать"_s, window);
    ID_Recipient = shownEdit(u"ID_Recipient"_s);
    customer = shownEdit(u"customer"_s);
    customer_inn = shownEdit(u"customer_inn"_s);
    customer_kpp = shownEdit(u"customer_kpp"_s);
    btn_SelectRecipient = PlainButton(u"Выбрать"_s, window);
    btn_CustomerEdit = PlainButton(u"Изменить"_s, window);
    // There is no buyer to edit yet; SelectRecipientClick shows the button after the first choice.
    btn_CustomerEdit->setVisible(false);
    chk_shipper_is_vendor = new QCheckBox(u"Продавец"_s, window);
    shipper = shownEdit(u"shipper"_s);
    shipper_inn = shownEdit(u"shipper_inn"_s);
    shipper_kpp = shownEdit(u"shipper_kpp"_s);
    btn_ShipperInfo_Edit = PlainButton(u"Заполнить"_s, window);
    btn_ShipperFind = PlainButton(u"Найти"_s, window);
    chk_consignee_is_customer = new QCheckBox(u"Получатель"_s, window);
    consignee = shownEdit(u"consignee"_s);
    consignee_inn = shownEdit(u"consignee_inn"_s);
    consignee_kpp = shownEdit(u"consignee_kpp"_s);
    btn_Consignee_Edit = PlainButton(u"Заполнить"_s, window);
    btn_ConsigneeFind = PlainButton(u"Найти"_s, window);

    connect(btn_SelectSender, &QPushButton::clicked, this, &TPartyPages::SelectSenderClick);
    connect(btn_SelectRecipient, &QPushButton::clicked, this, &TPartyPages::SelectRecipientClick);
    connect(btn_CustomerEdit, &QPushButton::clicked, this, &TPartyPages::btn_CustomerEditClick);
    connect(btn_ShipperInfo_Edit, &QPushButton::clicked, this, &TPartyPages::btn_ShipperInfo_EditClick);
    connect(btn_ShipperFind, &QPushButton::clicked, this, &TPartyPages::FindShipperClick);
    connect(btn_Consignee_Edit, &QPushButton::clicked, this, &TPartyPages::btn_Consignee_EditClick);
    connect(btn_ConsigneeFind, &QPushButton::clicked, this, &TPartyPages::FindConsigneeClick);
    // Each click copies, whatever state the box is left in.
    connect(chk_shipper_is_vendor, &QCheckBox::clicked, this, &TPartyPages::chk_shipper_is_vendorClick);
    connect(chk_consignee_is_customer, &QCheckBox::clicked, this, &TPartyPages::chk_consignee_is_customerClick);
}

TPartyPages::~TPartyPages() = default;

// Read-only because the text mirrors a party: typing here would change the display without
// changing the party that holds the data. Relies on m_window being set already, which the
// constructor's initialiser list does.
QLineEdit* TPartyPages::shownEdit(const QString& name)
{
    auto* e = new QLineEdit(m_window);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

// The layouts move the existing controls into the new box, so call this once per window: a second
// call would pull the same controls out of the first box. The other box builders work the same
// way.
QWidget* TPartyPages::CreateSenderBox(QWidget* parent, bool withStatus)
{
    auto* box = new QGroupBox(u"Отправитель"_s, parent);
    auto* form = new QFormLayout(box);
    auto* row = new QHBoxLayout;
    row->addWidget(ID_Sender, 1);
    row->addWidget(btn_SelectSender);
    form->addRow(u"Идентификатор"_s, row);
    form->addRow(u"Организация"_s, vendor);
    // Without this row SelectSenderClick still writes the position into SenderUserStatus, so the
    // text can be read there either way.
    if (withStatus)
        form->addRow(u"Должность"_s, SenderUserStatus);
    form->addRow(u"Фамилия"_s, SenderUserFamily);
    form->addRow(u"Имя"_s, SenderUserFName);
    form->addRow(u"Отчество"_s, SenderUserSName);
    return box;
}

QWidget* TPartyPages::CreateRecipientBox(QWidget* parent)
{
    auto* box = new QGroupBox(u"Получатель"_s, parent);
    auto* form = new QFormLayout(box);
    auto* row = new QHBoxLayout;
    row->addWidget(ID_Recipient, 1);
    row->addWidget(btn_SelectRecipient);
    row->addWidget(btn_CustomerEdit);
    form->addRow(u"Идентификатор"_s, row);
    form->addRow(u"Организация"_s, customer);
    form->addRow(u"ИНН"_s, customer_inn);
    form->addRow(u"КПП"_s, customer_kpp);
    return box;
}

namespace {

// Common layout of the shipper and consignee boxes; they differ only in the caption and the
// controls passed in.
QWidget* copiedPartyBox(const QString& caption, QWidget* parent, QCheckBox* copy, QLineEdit* name, QLineEdit* inn,
    QLineEdit* kpp, QPushButton* edit, QPushButton* find)
{
    auto* box = new QGroupBox(caption, parent);
    auto* form = new QFormLayout(box);
    auto* row = new QHBoxLayout;
    row->addWidget(copy);
    row->addStretch();
    row->addWidget(edit);
    row->addWidget(find);
    form->addRow(row);
    form->addRow(u"Организация"_s, name);
    form->addRow(u"ИНН"_s, inn);
    form->addRow(u"КПП"_s, kpp);
    return box;
}

} // namespace

QWidget* TPartyPages::CreateShipperBox(QWidget* parent)
{
    return copiedPartyBox(u"Грузоотправитель"_s, parent, chk_shipper_is_vendor, shipper, shipper_inn, shipper_kpp,
        btn_ShipperInfo_Edit, btn_ShipperFind);
}

QWidget* TPartyPages::CreateConsigneeBox(QWidget* parent)
{
    return copiedPartyBox(u"Грузополучатель"_s, parent, chk_consignee_is_customer, consignee, consignee_inn,
        consignee_kpp, btn_Consignee_Edit, btn_ConsigneeFind);
}

bool TPartyPages::SelectUser(bool details)
{
    if (!m_select)
        m_select = new TFrm_SelectUser(m_services.Awp, m_services.Requests, m_window);
    // Assigned before every run, since the reused window would otherwise keep the flag of the
    // previous caller.
    m_select->RequestDetails() = details;
    return RunSelectUser ? RunSelectUser(*m_select) : m_select->exec() == QDialog::Accepted;
}

bool TPartyPages::SearchUser(bool showSelectButton)
{
    if (!m_search)
        m_search = new TFrm_UsersSearch(m_services, m_window);
    // The window still holds the state of its last use, so its clear handler runs before each
    // opening, ahead of a test hook as well.
    m_search->btn_ClearClick();
    m_search->btn_select->setVisible(showSelectButton);
    return RunSearchUser ? RunSearchUser(*m_search) : m_search->exec() == QDialog::Accepted;
}

// Tests only that the search window exists, not that a participant was picked; callers therefore
// call it after SearchUser has returned true.
bool TPartyPages::fromSearch(TSCHFDOPPR_User& party)
{
    if (!m_search) {
        m_services.Notices.Show_Inf_Form(QString(), u"Нет данных"_s, 0, 5);
        return false;
    }
    // The party is filled before the selection is cleared. Anything else needed from
    // SelectedUser() has to be read before this method is called.
    SetInfoSCHFDOPPR_User(m_search->SelectedUser(), party);
    m_search->SelectedUserClear();
    return true;
}

void TPartyPages::show(const TSCHFDOPPR_User& party, QLineEdit* name, QLineEdit* inn, QLineEdit* kpp)
{
    const TPartyShown shown = ShownParty(party, m_variant);
    name->setText(shown.name);
    inn->setText(shown.inn);
    kpp->setText(shown.kpp);
}

// The dialog's result is ignored and the edits are rewritten in both cases, so they show whatever
// the party holds afterwards.
void TPartyPages::editParty(TSCHFDOPPR_User& party, QLineEdit* name, QLineEdit* inn, QLineEdit* kpp)
{
    (void)TFrm_RegData::GetRegData(m_services.Notices, party, m_variant, m_window);
    show(party, name, inn, kpp);
}

void TPartyPages::SelectSenderClick()
{
    if (!SelectUser(true))
        return;
    const std::optional<TOwnUser> user = m_select->Chosen();
    ClientDataSet& details = m_select->CDS_EDO_UsersSearch;
    // Leaves before anything is written, so the earlier sender stays whole when no user was chosen
    // or the details came back empty.
    if (!user || !details.Active() || details.IsEmpty())
        return;
    // The participant ID is the prefix followed by the user's own ID: 15 becomes 2VQ15.
    ID_Sender->setText(u"2VQ"_s + user->ID);
    SetInfoSCHFDOPPR_UserFrom2VQClients(details, Seller);
    // The organisation's details rarely carry the person's position; the users directory holds it.
    QString position = FieldText(details, u"UserStatus"_s);
    // A position made of spaces alone counts as missing and is replaced too.
    if (position.trimmed().isEmpty())
        position = user->Position;
    SenderUserStatus->setText(position);
    SenderUserFamily->setText(user->Family);
    SenderUserFName->setText(user->FirstName);
    SenderUserSName->setText(user->Patronymic);
    // Cancel keeps the seller as the details filled it.
    (void)TFrm_RegData::GetRegData(m_services.Notices, Seller, m_variant, m_window);
    vendor->setText(ShownParty(Seller, m_variant).name);
    // Emitted last, when all sender fields are filled, because the window reacts by leaving this
    // page. Cancelling the requisites dialog does not prevent it.
    emit senderChosen();
}

void TPartyPages::SelectRecipientClick()
{
    if (!SearchUser(true))
        return;
    // The ID and INN are taken first, because fromSearch clears the selection.
    ID_Recipient->setText(ParticipantIdFromNumber(m_search->SelectedUser().ID));
    m_recipientInn = m_search->SelectedUser().INN.trimmed();
    // A confirmation belongs to one participant; keeping it would let the same differing INN pass
    // unasked for the new one.
    m_confirmedInn.reset();
    fromSearch(Buyer);
    btn_CustomerEdit->setVisible(true);
    // Opens the requisites at once, and that ends in CheckRecipient. On a refused mismatch the
    // search opens again, so the round repeats until the INNs agree, the user confirms, or the
    // search is cancelled.
    btn_CustomerEditClick();
}

void TPartyPages::btn_CustomerEditClick()
{
    (void)TFrm_RegData::GetRegData(m_services.Notices, Buyer, m_variant, m_window);
    show(Buyer, customer, customer_inn, customer_kpp);
    // Said where it was typed; the document is not sent before it is settled.
    (void)CheckRecipient();
}

bool TPartyPages::CheckRecipient()
{
    // Compares the INN as shown for this variant, trimmed like the directory's. With 7700000001 in
    // the directory and 7700000002 in the requisites the user is asked; after OK that value passes
    // silently, while 7700000003 asks again. An empty INN is asked about too, since an unset
    // confirmation equals no string.
    const QString typed = ShownParty(Buyer, m_variant).inn.trimmed();
    if (m_recipientInn.isEmpty() || typed == m_recipientInn || typed == m_confirmedInn)
        return true;
    const QString id = ID_Recipient->text();
    const QString question = u"Документ будет отправлен участнику "_s + id + u", у которого в справочнике ИНН "_s
        + m_recipientInn + u", а в реквизитах получателя указан "_s
        + (typed.isEmpty() ? u"пустой ИНН"_s : u"ИНН "_s + typed)
        + u".\r\nНажмите «OK», чтобы отправить документ участнику "_s + id
        + u" с этими реквизитами, или «Отмена», чтобы выбрать участника заново."_s;
    if (Dialogs::Confirm(m_window, question)) {
        m_confirmedInn = typed;
        return true;
    }
    // Returns false even if the new choice matches, so the caller has to check again before going
    // on. If the search is cancelled, the old recipient stays and the next check repeats the
    // question.
    SelectRecipientClick();
    return false;
}

void TPartyPages::btn_ShipperInfo_EditClick()
{
    editParty(Shipper, shipper, shipper_inn, shipper_kpp);
}

void TPartyPages::FindShipperClick()
{
    // The requisites dialog opens only after a participant was taken over; a cancelled search
    // leaves the shipper as it was.
    if (SearchUser(true) && fromSearch(Shipper))
        btn_ShipperInfo_EditClick();
}

void TPartyPages::btn_Consignee_EditClick()
{
    editParty(Consignee, consignee, consignee_inn, consignee_kpp);
}

void TPartyPages::FindConsigneeClick()
{
    if (SearchUser(true) && fromSearch(Consignee))
        btn_Consignee_EditClick();
}

void TPartyPages::chk_shipper_is_vendorClick()
{
    // Seller and Shipper are references into Parties, so this assigns the contents and does not
    // rebind anything. Choosing another sender later does not refresh the shipper's edits; that
    // takes another click.
    Shipper = Seller;
    show(Shipper, shipper, shipper_inn, shipper_kpp);
}

void TPartyPages::chk_consignee_is_customerClick()
{
    Consignee = Buyer;
    // For this variant the recipient's displayed texts are repeated as they stand instead of being
    // formatted again through ShownParty. Before a recipient is chosen they are empty, which
    // empties the consignee's edits.
    if (m_variant == TPartyVariant::Utd2020) {
        consignee->setText(customer->text());
        consignee_inn->setText(customer_inn->text());
        consignee_kpp->setText(customer_kpp->text());
    } else {
        show(Consignee, consignee, consignee_inn, consignee_kpp);
    }
}
