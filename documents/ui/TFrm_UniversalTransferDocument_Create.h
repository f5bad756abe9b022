#pragma once

#include "PrimeDocsCreate.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TDM;
class TDateField;

// "Создание документа": the TORG-12 waybill or the act of works made from scratch and handed over with
// the files attached. One instance at a time (ShowInstance), freed when closed.
class TFrm_UniversalTransferDocument_Create : public QWidget
{
    Q_OBJECT
public:
    TFrm_UniversalTransferDocument_Create(TDM& dm, TCreationEnvironment env, QWidget* parent = nullptr);
    explicit TFrm_UniversalTransferDocument_Create(TDM& dm, QWidget* parent = nullptr);
    ~TFrm_UniversalTransferDocument_Create() override;

    // The window of the menu command: the open one, else a new one; shown and raised.
    static TFrm_UniversalTransferDocument_Create* ShowInstance(TDM& dm);

    // Column order of the goods grid.
    enum Column {
        colName,
        colTypeRecordName,
        colExtInf,
        colCodeProduct,
        colOkeiName,
        colCount,
        colPrice,
        colNds,
        colF0,
        colDT1,
        colDT2,
        colDescription,
        colCount_
    };

    // A goods row appended to the grid (the catalogue and the Down key add rows so).
    void AddGoodsRow(const TPrimeDocRow& row);
    // The window's content as it stands.
    TPrimeDocForm Form() const;

    // "Отправить документ".
    void BitBtn5Click();
    // "Удалить" and a click on a row's delete cell.
    void BitBtn7Click();
    // Payment documents: add, delete.
    void BitBtn3Click();
    void BitBtn4Click();
    // Files: add, remove the selected.
    void sBitBtn1Click();
    void BitBtn13Click();
    void chk_Doc_changesClick();
    void UpdateGUI();
    // "Продавец" / "Получатель": the shipper as the seller, the consignee as the buyer.
    void chk_shipper_is_vendorClick();
    void chk_consignee_is_customerClick();

    // The parties, in the order seller, shipper, consignee, buyer.
    TSCHFDOPPR_User Users[4];
    // Shows the parties' names in their pages.
    void ShowParties();

    QTabWidget* PagesUsers = nullptr;
    QLineEdit* vendor = nullptr;
    QLineEdit* ID_Sender = nullptr;
    QLineEdit* SenderFamily = nullptr;
    QLineEdit* SenderFirstName = nullptr;
    QLineEdit* SenderSecondName = nullptr;
    QComboBox* cmbx_PrimeDoc_Signers_PowersID = nullptr;
    QComboBox* cmbx_PowersId = nullptr;
    QComboBox* cmbx_Signer_IdStatus = nullptr;
    QComboBox* cmbx_Signer_BasisPerson = nullptr;
    QComboBox* cmbx_Signer_BasisOrganization = nullptr;
    QLineEdit* Signer_OtherInfo = nullptr;
    QLineEdit* SenderUserStatus = nullptr;
    QLineEdit* customer = nullptr;
    QLineEdit* customer_inn = nullptr;
    QLineEdit* customer_kpp = nullptr;
    QLineEdit* ID_Recipient = nullptr;
    QLineEdit* shipper = nullptr;
    QLineEdit* consignee = nullptr;
    QCheckBox* chk_shipper_is_vendor = nullptr;
    QCheckBox* chk_consignee_is_customer = nullptr;
    QTableWidget* DBGridEh_PaymentDocs = nullptr;
    QListWidget* Files = nullptr;
    QSpinBox* ParentTypeDoc = nullptr;
    QLineEdit* ParentGUIDDoc = nullptr;
    QLineEdit* Doc_number = nullptr;
    TDateField* Doc_date = nullptr;
    QCheckBox* chk_Doc_changes = nullptr;
    QLineEdit* Doc_number_correct = nullptr;
    TDateField* Doc_date_correct = nullptr;
    QComboBox* Currency = nullptr;
    QComboBox* DocTypeName = nullptr;
    QTableWidget* DBGridEh_Invoice = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QComboBox* cmbx_ContentFactEconomicLife3_ContentOperation = nullptr;
    TDateField* TOVTORG_ContentFactEconomicLifeCargoReleaseDate = nullptr;

    // The document as handed over, once it is: a second "Отправить документ" sends only the files left.
    const TPrimeDocHanded& Handed() const { return m_handed; }
    TAttachmentSender& Sender() { return *m_sender; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QWidget* CreateSenderPage();
    QWidget* CreatePowersPage();
    QWidget* CreatePartyPage(int party, QLineEdit*& name, QCheckBox** copy, const QString& copyText);
    QWidget* CreatePaymentPage();
    QWidget* CreateFilesPage();
    QWidget* CreateAdditionalPage();
    void SendFinished(bool lastSucceeded);
    TPrimeDocKind Kind() const;

    TDM& m_dm;
    TCreationEnvironment m_env;
    TAttachmentSender* m_sender = nullptr;
    TPrimeDocHanded m_handed;
};
