#pragma once

#include "PartyRequisites.h"

#include <QObject>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
struct TProgramServices;
class TFrm_SelectUser;
class TFrm_UsersSearch;

// The four parties of a creation window with the controls that choose and edit them: the sender among
// the own participants, the buyer, shipper and consignee through the participant search, every party in
// the requisites dialog, the shipper and consignee copied from the seller and the buyer. The window
// places the boxes where its pages want them.
class TPartyPages : public QObject
{
    Q_OBJECT
public:
    // The workstation's participants, the participant search and the notices of the services.
    TPartyPages(TProgramServices& services, TPartyVariant variant, QWidget* window);
    ~TPartyPages() override;

    TParties Parties;
    TSCHFDOPPR_User& Seller = Parties.Seller;
    TSCHFDOPPR_User& Shipper = Parties.Shipper;
    TSCHFDOPPR_User& Consignee = Parties.Consignee;
    TSCHFDOPPR_User& Buyer = Parties.Buyer;

    // The boxes: the sender ("Выбрать", the seller's name, the sender's ID and names, its position when
    // `withStatus`), the recipient ("Выбрать", "Изменить"), the shipper and the consignee ("Продавец" /
    // "Получатель", "Заполнить", "Найти").
    QWidget* CreateSenderBox(QWidget* parent, bool withStatus);
    QWidget* CreateRecipientBox(QWidget* parent);
    QWidget* CreateShipperBox(QWidget* parent);
    QWidget* CreateConsigneeBox(QWidget* parent);

    // The selection windows, each made once; tests answer them in the user's place through the hooks,
    // which get the window as the caller has set it up and return whether it closed with OK.
    [[nodiscard]] bool SelectUser(bool details);
    [[nodiscard]] bool SearchUser(bool showSelectButton);
    std::function<bool(TFrm_SelectUser&)> RunSelectUser;
    std::function<bool(TFrm_UsersSearch&)> RunSearchUser;
    TFrm_UsersSearch* UsersSearch() const { return m_search; }

    // Whether the buyer the file names is the participant it goes to: when the INN of the party differs from
    // the one the directory gave for the chosen participant, the user confirms it (true) or chooses the
    // participant again (false; the search is opened). True as well when the directory gave no INN.
    [[nodiscard]] bool CheckRecipient();

    // ---- event handlers -----------------------------------------------------------------------------
    void SelectSenderClick(); // BitBtn1
    void SelectRecipientClick(); // sBitBtn7
    void btn_CustomerEditClick();
    void btn_ShipperInfo_EditClick();
    void FindShipperClick(); // sBitBtn2
    void btn_Consignee_EditClick();
    void FindConsigneeClick(); // sBitBtn5
    void chk_shipper_is_vendorClick();
    void chk_consignee_is_customerClick();

    // ---- controls -----------------------------------------------------------------------------------
    QLineEdit* vendor = nullptr;
    QLineEdit* ID_Sender = nullptr;
    QLineEdit* SenderUserStatus = nullptr;
    QLineEdit* SenderUserFamily = nullptr;
    QLineEdit* SenderUserFName = nullptr;
    QLineEdit* SenderUserSName = nullptr;
    QPushButton* btn_SelectSender = nullptr;
    QLineEdit* ID_Recipient = nullptr;
    QLineEdit* customer = nullptr;
    QLineEdit* customer_inn = nullptr;
    QLineEdit* customer_kpp = nullptr;
    QPushButton* btn_SelectRecipient = nullptr;
    QPushButton* btn_CustomerEdit = nullptr;
    QCheckBox* chk_shipper_is_vendor = nullptr;
    QLineEdit* shipper = nullptr;
    QLineEdit* shipper_inn = nullptr;
    QLineEdit* shipper_kpp = nullptr;
    QPushButton* btn_ShipperInfo_Edit = nullptr;
    QPushButton* btn_ShipperFind = nullptr;
    QCheckBox* chk_consignee_is_customer = nullptr;
    QLineEdit* consignee = nullptr;
    QLineEdit* consignee_inn = nullptr;
    QLineEdit* consignee_kpp = nullptr;
    QPushButton* btn_Consignee_Edit = nullptr;
    QPushButton* btn_ConsigneeFind = nullptr;

signals:
    // The sender was chosen: the window moves on to its next page.
    void senderChosen();

private:
    QLineEdit* shownEdit(const QString& name);
    // Fills a party from the search's chosen participant; false, with the notification, when the search
    // was never opened.
    bool fromSearch(TSCHFDOPPR_User& party);
    void show(const TSCHFDOPPR_User& party, QLineEdit* name, QLineEdit* inn, QLineEdit* kpp);
    void editParty(TSCHFDOPPR_User& party, QLineEdit* name, QLineEdit* inn, QLineEdit* kpp);

    TProgramServices& m_services;
    TPartyVariant m_variant;
    QWidget* m_window;
    TFrm_SelectUser* m_select = nullptr;
    TFrm_UsersSearch* m_search = nullptr;
    // The chosen recipient's INN in the directory, and the different one the user confirmed for it.
    QString m_recipientInn;
    std::optional<QString> m_confirmedInn;
};
