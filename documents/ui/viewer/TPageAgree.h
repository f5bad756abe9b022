#pragma once

#include "AnswerTitles.h"
#include "TDocument.h"

#include <QTabWidget>

class IViewerRoads;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class TDateField;

// The viewer's answer page: one tab per kind of answer title, only the tab of the shown document visible.
// Each tab's "Подписать" collects its values and runs the answer's road (AnswerTitles); a title handed over
// is announced by `answerSigned` with the banner for the page, and the viewer marks the document.
class TPageAgree : public QTabWidget
{
    Q_OBJECT
public:
    // The answers' road is asked of `roads` at every signing.
    explicit TPageAgree(IViewerRoads& roads, QWidget* parent = nullptr);

    // The acceptance dates of tabs 2 to 4 become today, kept between `sent` minus 14 days and today; the
    // contents lists go back to their first item.
    void PrepareDates(const QDate& today, const QDateTime& sent);
    // Shows only the tab of the index and makes it current; false, nothing changed, for no such tab.
    bool ShowTab(int index);
    // The document the tabs answer.
    void SetDocument(const TDocument& document) { m_document = document; }
    // Tab 0: the consignee; tab 3: the receiving person, then the remembered values over them.
    void FillFromProfile(int tab, const TUserProfile& profile);

    // The values of the tabs as the roads take them.
    AnswerTitles::TUpdForm UpdForm() const;
    AnswerTitles::TUkdForm UkdForm() const;
    AnswerTitles::TTorgForm TorgForm() const;
    AnswerTitles::TUpd2020Form Upd2020Form() const;
    AnswerTitles::TLegacyTorgForm LegacyTorgForm() const;

    // ---- the tabs' buttons ---------------------------------------------------------------------------
    void SignTorg12Click(); // tab 0, BitBtn1
    void btn_ACT_AgreeClick(); // tab 1
    void SignUpd501Click(); // tab 2, sBitBtn4
    void SignTorg501Click(); // tab 3, sBitBtn6
    void SignUkd501Click(); // tab 4, sBitBtn8
    void SignUpd2020Click(); // tab 5, sBitBtn10

    // ---- the tabs' helpers ---------------------------------------------------------------------------
    void chk_T12Click();
    void T12_warrant_chkClick();
    void chk_TypePersonHandingOverGoodsClick();
    void TypePersonHandingOverGoodsClick();
    void chk_InformationPersonReceiveGoodsClick();
    void rgbx_OperationCodeInfoClick();

    // Whether btn_ACT_Agree is enabled (it is off while the legacy act is being written).
    bool ActButtonEnabled() const;

signals:
    // A title was handed over; `banner` replaces "<body>" of the page.
    void answerSigned(const QString& banner);
    // Label5 of the act tab was clicked.
    void label5Clicked();

private:
    QWidget* CreateLegacyTorgTab();
    QWidget* CreateActTab();
    QWidget* CreateUpdTab();
    QWidget* CreateTorgTab();
    QWidget* CreateUkdTab();
    QWidget* CreateUpd2020Tab();
    QWidget* Buttons(QWidget* tab, QPushButton*& sign);
    void Finish(const AnswerTitles::TSigned& result);
    // Every date of the tab shown is a date within its range; else the warning naming the field.
    [[nodiscard]] bool DatesTyped();
    AnswerTitles::TRoad Road() const;

    IViewerRoads& m_roads;
    // The program's clock, by the answers' road: the dates' today.
    const TClock& m_clock;
    TDocument m_document;

    // tab 0
    QLineEdit* T12_Accept_Consignee_Family = nullptr;
    QLineEdit* T12_Accept_Consignee_FirstName = nullptr;
    QLineEdit* T12_Accept_Consignee_SecondName = nullptr;
    QLineEdit* T12_Accept_Consignee_Status = nullptr;
    TDateField* T12_Accept_Consignee_Date = nullptr;
    QLineEdit* T12_AcceptedUser_Family = nullptr;
    QLineEdit* T12_AcceptedUser_FirstName = nullptr;
    QLineEdit* T12_AcceptedUser_SecondName = nullptr;
    QLineEdit* T12_AcceptedUser_Status = nullptr;
    QCheckBox* chk_T12 = nullptr;
    QCheckBox* T12_warrant_chk = nullptr;
    QLineEdit* warrant_number = nullptr;
    TDateField* warrant_date = nullptr;
    QGroupBox* warrant_panel = nullptr;
    QLineEdit* Warrant_Family = nullptr;
    QLineEdit* Warrant_FirstName = nullptr;
    QLineEdit* Warrant_SecondName = nullptr;
    QLineEdit* Warrant_Status = nullptr;
    QLineEdit* Warrant_Organization = nullptr;
    QPlainTextEdit* warrant_ext_info = nullptr;
    // tab 1
    QPushButton* btn_ACT_Agree = nullptr;
    // tab 2
    QLineEdit* UTD_POK_PowerOfAttorney = nullptr;
    QComboBox* cmbx_ContentsOperation = nullptr;
    TDateField* UTD_POK_Date = nullptr;
    QCheckBox* chk_TypePersonHandingOverGoods = nullptr;
    QGroupBox* TypePersonHandingOverGoods = nullptr;
    QButtonGroup* m_personKind = nullptr;
    QWidget* PanelORG = nullptr;
    QLineEdit* EmployeeOrganization_Info = nullptr;
    QLineEdit* EmployeeOrganization_Basis = nullptr;
    QWidget* PanelDovORG = nullptr;
    QLineEdit* Representative_Info = nullptr;
    QLineEdit* Representative_BasisOrg = nullptr;
    QLineEdit* Representative_BasisPerson = nullptr;
    QWidget* PanelIndividualEntrustedShipmentGoods = nullptr;
    QLineEdit* IndividualEntrusted_Info = nullptr;
    QLineEdit* IndividualEntrusted_Basis = nullptr;
    QComboBox* UTD_Signer_PowersId = nullptr;
    QComboBox* UTD_Signer_StatusID = nullptr;
    // tab 3
    TDateField* TOVTORG_POK_DateAccept = nullptr;
    QLineEdit* TOVTORG_POK_BasisOrg = nullptr;
    QComboBox* TOVTORG_POK_PowersId = nullptr;
    QComboBox* TOVTORGPOK_ContentsOperation = nullptr;
    QComboBox* TOVTORG_POK_Status = nullptr;
    QCheckBox* chk_InformationPersonReceiveGoods = nullptr;
    QWidget* panel_InformationPersonReceiveGoods = nullptr;
    QLineEdit* InformationPersonReceiveGoods_UserFamily = nullptr;
    QLineEdit* InformationPersonReceiveGoods_UserFName = nullptr;
    QLineEdit* InformationPersonReceiveGoods_UserSName = nullptr;
    QComboBox* TOVTORG_POK_Basis = nullptr;
    QLineEdit* TOVTORG_POK_AddInfo = nullptr;
    QLineEdit* InformationPersonReceiveGoods_Status = nullptr;
    // tab 4
    TDateField* UCD_POK_Date = nullptr;
    QComboBox* cmbx_ContentsOperation_UCD = nullptr;
    QLineEdit* UCD_POK_PowerOfAttorney = nullptr;
    QComboBox* UCD_BasisPerson = nullptr;
    // tab 5
    QGroupBox* rgbx_OperationCodeInfo = nullptr;
    QButtonGroup* m_result = nullptr;
    QGroupBox* Panel_OperationCode = nullptr;
    QLineEdit* edtOperationCodeInfoDocName = nullptr;
    QLineEdit* edtOperationCodeInfoDocNumber = nullptr;
    TDateField* OperationCodeInfoDocDate = nullptr;
    QLineEdit* edtOperationCodeInfoIdentFile = nullptr;
    TDateField* utd2020_DateAdoption = nullptr;
    QComboBox* utd2020_ContentsOperation = nullptr;
    QComboBox* utd2020_PowersId = nullptr;
};
