#pragma once

#include "CreationRoads.h"
#include "TDocument.h"
#include "TreasuryRegister.h"
#include "UtdCreate.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
struct TProgramServices;
class TDateField;
class TPartyPages;
class TRowTableModel;

// "Создание документа. Приказ ФНС России от «19» декабря 2018 г. № ММВ-7-15/820": the 2020 УПД seller
// title made from scratch. One window for the run; closing it only hides it, so what was typed stays for
// the next opening. "Создать документ" checks, writes, checks against the schema and hands the file to
// the workstation program, or saves it where the user says and shows it as an unsent local file.
class TFrm_UTD_Create : public QWidget
{
    Q_OBJECT
public:
    // The document bundle, the reference tables, the participants and the notices of the services; the
    // roads to the viewer and the goods catalogue.
    explicit TFrm_UTD_Create(TProgramServices& services, TCreationRoads roads = {}, QWidget* parent = nullptr);
    ~TFrm_UTD_Create() override;

    // What the assembly takes from outside; tests put a clock and GUIDs of their own.
    TDocumentServices Environment;

    TUtdTables Tables;
    TPartyPages* Parties = nullptr;
    const TTreasuryRegister& Treasury() const { return m_treasury; }

    // The controls' values as the assembly reads them.
    TUtdInput Input() const;
    [[nodiscard]] bool FillData(TNSCHFDOPPR& rec, QString& error);

    // ---- event handlers -----------------------------------------------------------------------------
    void CreateDocumentClick(); // sBitBtn1
    void btnAddRecordClick();
    void btnDeleteRecordClick();
    void dbgrdhUTDKeyUp(int key);
    void dbgrdhUTDCellClick(const QModelIndex& index);
    void btnExtensionsClick();
    void AddTraceabilityClick(); // sBitBtn8
    void DeleteTraceabilityClick(); // sBitBtn9
    void AddIdentificationClick(); // sBitBtn6
    void DeleteIdentificationClick(); // sBitBtn10
    void AddPaymentDocumentClick(); // BitBtn3
    void DeletePaymentDocumentClick(); // BitBtn4
    void AddTransferBasisClick(); // sBitBtn3
    void DeleteTransferBasisClick(); // sBitBtn4
    void dbgrdh1CellClick(const QModelIndex& index);
    void AddShipmentDocumentClick(); // sbtbtn1
    void DeleteShipmentDocumentClick(); // sbtbtn2
    void dbgrdh4CellClick(const QModelIndex& index);
    void AddInformationClick(); // sbtbtn3
    void ClearInformationClick(); // sbtbtn4
    void chkServiceDTClick();
    void chk_Doc_changesClick();
    void DocTypeNameChange();
    void chkGosContractClick();
    void edtCodeTerritorialBodyFederalTreasuryChange();

    // The goods row whose details are edited (0 while the editor is closed).
    qint64 CurrentKey() const { return m_currentKey; }
    bool DetailsOpen() const;

    // ---- controls -----------------------------------------------------------------------------------
    QLineEdit* edtDoc_number = nullptr;
    TDateField* Doc_date = nullptr;
    QComboBox* DocTypeName = nullptr;
    QCheckBox* chk_Doc_changes = nullptr;
    QLineEdit* edtDoc_number_correct = nullptr;
    TDateField* Doc_date_correct = nullptr;
    QComboBox* UTDType = nullptr;
    QTabWidget* spgcntrl_Pages = nullptr;
    QTableView* dbgrdhUTD = nullptr;
    TRowTableModel* GoodsModel = nullptr;
    QTabWidget* spgcntrlExt = nullptr;
    QLineEdit* ProductDetails = nullptr;
    QLineEdit* Sort = nullptr;
    QLineEdit* Article = nullptr;
    QLineEdit* CodeProduct = nullptr;
    QLineEdit* ProductCodeType = nullptr;
    QLineEdit* CatalogCode = nullptr;
    QTableView* dbgrdhTraceability = nullptr;
    QTableView* dbgrdhIdentification = nullptr;
    QPlainTextEdit* CheckMarks = nullptr;
    QPlainTextEdit* IdPacks = nullptr;
    QComboBox* cmbx_PowersId = nullptr;
    QComboBox* cmbx_Signer_IdStatus = nullptr;
    QComboBox* cmbx_Signer_BasisPerson = nullptr;
    QComboBox* cmbx_Signer_BasisOrganization = nullptr;
    QTableView* dbgrdh_PaymentDocs = nullptr;
    QComboBox* cmbxContentOperation = nullptr;
    TDateField* DateShip = nullptr;
    QCheckBox* chkServiceDT = nullptr;
    TDateField* ServiceDTStart = nullptr;
    TDateField* ServiceDTFinish = nullptr;
    QTableView* dbgrdh1 = nullptr;
    QTableView* dbgrdh4 = nullptr;
    QSpinBox* ParentTypeDoc = nullptr;
    QLineEdit* edtParentGUIDDoc = nullptr;
    QLineEdit* edtIdFileInfo = nullptr;
    QTableView* dbgrdh5 = nullptr;
    QCheckBox* chkGosContract = nullptr;
    TDateField* GosContractDate = nullptr;
    QLineEdit* edtGosContractNumber = nullptr;
    QLineEdit* edtSellerPersonalAccountNumber = nullptr;
    QLineEdit* edtBudgetClassificationCode = nullptr;
    QLineEdit* edtTargetCode = nullptr;
    QLineEdit* edtCodeTerritorialBodyFederalTreasury = nullptr;
    QLineEdit* edtFederalTreasury = nullptr;
    QLineEdit* edtIdGosContract = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* btnAddRecord = nullptr;
    QPushButton* btnDeleteRecord = nullptr;
    QPushButton* btnExtensions = nullptr;
    QComboBox* cmbxFormationCircumstances = nullptr;
    QCheckBox* chkSendToAWP = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QWidget* createTopPanel();
    QWidget* createGoodsPage();
    QWidget* createSenderPage();
    QWidget* createRecipientPage();
    QWidget* createPaymentPage();
    QWidget* createShipmentPage();
    QWidget* createExtraPage();
    QWidget* createProcurementPage();
    QWidget* createBottomPanel();
    void showDetailsRow();
    void editGoodsField(const QString& field, const QString& value);
    void editIdentificationMemo(const QString& field, const QString& value);
    void showIdentificationMemos();
    // The file written and checked, saved where the user chooses and shown in the viewer.
    void saveAndPreview();

    TProgramServices& m_services;
    const TCreationRoads m_roads;
    TTreasuryRegister m_treasury;
    qint64 m_currentKey = 0;
    // The create road; it remembers what this window handed over (the window is reused between openings).
    TUtdCreate m_create;
};
