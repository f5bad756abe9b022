#pragma once

#include "ClientDataSet.h"
#include "CreationRoads.h"
#include "PrimeDocsCreate.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
struct TProgramServices;
class TCloseQuestion;
class TDateField;
class TPartyPages;

// "Создание документа": the TORG-12 waybill or the act of works made from scratch and handed over with
// the files attached. One instance at a time (the document windows keep it), freed when closed.
class TFrm_UniversalTransferDocument_Create : public QWidget
{
    Q_OBJECT
public:
    TFrm_UniversalTransferDocument_Create(TProgramServices& program, TDocumentServices services,
        TCreationDialogs dialogs = {}, TCreationRoads roads = {}, QWidget* parent = nullptr);
    // The services' own document bundle.
    explicit TFrm_UniversalTransferDocument_Create(
        TProgramServices& program, TCreationRoads roads = {}, QWidget* parent = nullptr);
    ~TFrm_UniversalTransferDocument_Create() override;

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

    // BitBtn5 "Отправить документ".
    void SendDocumentClick();
    // BitBtn7 "Удалить" and a click on a row's delete cell.
    void DeleteGoodsClick();
    // Payment documents: add (BitBtn3), delete (BitBtn4).
    void AddPaymentDocClick();
    void DeletePaymentDocClick();
    // Files: add (sBitBtn1), remove the selected (BitBtn13).
    void AddFilesClick();
    void RemoveFileClick();
    void chk_Doc_changesClick();
    void UpdateGUI();
    // BitBtn6 "Добавить": the goods catalogue in its mode "UTD", modeless.
    void AddFromCatalogClick();

    // The four parties with the boxes that choose and edit them.
    TPartyPages* Parties = nullptr;
    // The goods table the catalogue appends to; its rows move into the grid at once.
    ClientDataSet CDS_Invoice;

    QTabWidget* PagesUsers = nullptr;
    QComboBox* cmbx_PrimeDoc_Signers_PowersID = nullptr;
    QComboBox* cmbx_PowersId = nullptr;
    QComboBox* cmbx_Signer_IdStatus = nullptr;
    QComboBox* cmbx_Signer_BasisPerson = nullptr;
    QComboBox* cmbx_Signer_BasisOrganization = nullptr;
    QLineEdit* Signer_OtherInfo = nullptr;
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
    QWidget* CreatePowersPage();
    QWidget* PageOf(QWidget* box);
    void TakeCatalogRows();
    QWidget* CreatePaymentPage();
    QWidget* CreateFilesPage();
    QWidget* CreateAdditionalPage();
    void SendFinished(bool lastSucceeded);
    TPrimeDocKind Kind() const;

    TProgramServices& m_program;
    TDocumentServices m_env;
    TCreationDialogs m_dialogs;
    const TCreationRoads m_roads;
    TAttachmentSender* m_sender = nullptr;
    TPrimeDocHanded m_handed;
    TCloseQuestion* m_closeQuestion = nullptr;
};
