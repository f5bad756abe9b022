#pragma once

#include "PartyRequisites.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class IUserNotices;

// "Информация": the requisites of one party of a created document, edited as typed (nothing is trimmed).
// "Применить" closes only once the e-mail, the address and an entrepreneur's names pass their checks (in
// the TORG-12 and act window also a private person's names and a foreign organisation's name and country),
// and an INN whose control digits do not agree only once the user confirms it; "Закрыть" leaves the party
// as it was.
class TFrm_RegData : public QDialog
{
    Q_OBJECT
public:
    TFrm_RegData(IUserNotices& notices, TPartyVariant variant, QWidget* parent = nullptr);

    // Opens the dialog on the party and writes it back on OK; true then. On Cancel the party is unchanged.
    static bool GetRegData(
        IUserNotices& notices, TSCHFDOPPR_User& party, TPartyVariant variant, QWidget* parent = nullptr);
    // Tests run the dialog in the user's place: given the filled dialog, the hook returns its result
    // instead of the dialog waiting for the user.
    static inline std::function<int(TFrm_RegData&)> ExecHook;

    void FillFormData(const TSCHFDOPPR_User& party);
    void FillDataFromForm(TSCHFDOPPR_User& party);
    TRegDataFields Fields() const;
    void SetFields(const TRegDataFields& fields);

    void btn_OKClick();
    void btn_ClearClick();

    QLineEdit* OrganizationName = nullptr;
    QLineEdit* INN = nullptr;
    QLineEdit* KPP = nullptr;
    QLineEdit* OKPO = nullptr;
    QLineEdit* OrganizationUnit = nullptr;
    QLineEdit* AddInfo = nullptr;
    QLineEdit* BankName = nullptr;
    QLineEdit* BIC = nullptr;
    QLineEdit* NumberInvoice = nullptr;
    QLineEdit* BankKorAccount = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* postal_index = nullptr;
    QLineEdit* region_id = nullptr;
    QLineEdit* area = nullptr;
    QLineEdit* city = nullptr;
    QLineEdit* locality = nullptr;
    QLineEdit* street = nullptr;
    QLineEdit* home = nullptr;
    QLineEdit* home_litera = nullptr;
    QLineEdit* apartment = nullptr;
    QLineEdit* CodeGAR = nullptr;
    QLineEdit* INO_CodeCountry = nullptr;
    QLineEdit* INO_Address = nullptr;
    // Whom the party names: the TORG-12 and act window only; a 12-digit INN makes an entrepreneur.
    QComboBox* PartyKind = nullptr;
    // A foreign organisation's country (the TORG-12 and act window).
    QLineEdit* Country = nullptr;
    // The entrepreneur's or the private person's names, open while the party is one (in the УПД window while
    // the INN has 12 digits).
    QGroupBox* Entrepreneur = nullptr;
    QLineEdit* Surname = nullptr;
    QLineEdit* FirstName = nullptr;
    QLineEdit* Patronymic = nullptr;
    QTabWidget* AddressPages = nullptr;
    // Which of the addresses typed the file gets, kept up to date as the party and its addresses change.
    QLabel* WrittenAddress = nullptr;
    QPushButton* btn_OK = nullptr;
    QPushButton* btn_Clear = nullptr;
    QPushButton* btn_Close = nullptr;
    QPushButton* btn_ClearContacts = nullptr;
    QPushButton* btn_ClearBank = nullptr;
    QPushButton* btn_GarHelp = nullptr;
    QPushButton* btn_GarFind = nullptr;

private:
    QLineEdit* edit(const char16_t* name, int maxLength = 0, const QString& hint = {});
    TPartyKind kind() const;
    // The fields the party's kind writes are open, the others closed.
    void kindChanged();
    void showWrittenAddress();

    IUserNotices& m_notices;
    TPartyVariant m_variant;
};
