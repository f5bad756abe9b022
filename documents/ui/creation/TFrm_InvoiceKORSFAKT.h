#pragma once

#include "InvoiceKorsfakt.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TCloseQuestion;
class TDateField;

// "Корректировочный счет-фактура": the correction document of a УПД the user sent, opened from the
// viewer's "Создать УКД". Created per use and freed when closed.
class TFrm_InvoiceKORSFAKT : public QWidget
{
    Q_OBJECT
public:
    // The boxes and message window of `dialogs` that are not set are the program's; the preview (the viewing
    // dispatch) is the opener's.
    explicit TFrm_InvoiceKORSFAKT(TDocumentServices services, TCreationDialogs dialogs = {}, QWidget* parent = nullptr);

    [[nodiscard]] bool ReadFileInvoice(const QString& file, DocKind type, QString& error);
    // "Обновить суммы".
    void btnRefreshDataClick();
    // "Предпросмотр УКД" / "Отправить УКД".
    void btn_DocCreateClick();
    void chk_SendDocClick();
    // Add and delete a basis row (sBitBtn3, sBitBtn4).
    void AddBasisClick();
    void DeleteBasisClick();

    // The window's content as it stands (the edits read back).
    const TKorsfaktForm& Form();
    const TKorsfaktResult& LastResult() const { return m_result; }

    QLineEdit* KORSFAKT_Number = nullptr;
    TDateField* KORSFAKT_DT = nullptr;
    QLineEdit* INV_Number = nullptr;
    TDateField* INV_Date = nullptr;
    QSpinBox* INV_NumberChange = nullptr;
    TDateField* INV_DateChange = nullptr;
    QSpinBox* KORSFAKT_ChangeNumber = nullptr;
    TDateField* KORSFAKT_ChangeDT = nullptr;
    QCheckBox* chk_SendDoc = nullptr;
    QPushButton* btn_DocCreate = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QTabWidget* PagesLower = nullptr;
    QTableWidget* BasisAdjustments = nullptr;
    QComboBox* ContentOperation = nullptr;
    QLineEdit* RequisitesShippingDocuments = nullptr;
    QLineEdit* FollowingStatementChangeStatus = nullptr;
    QLineEdit* SID_Recipient = nullptr;
    QLineEdit* edtParentDoc_GUID = nullptr;
    QSpinBox* edtParentDocType = nullptr;

private:
    struct RowEdit
    {
        QLineEdit* edit;
        std::function<QString&(TKorsfaktRow&)> field;
    };
    void FormCreate();
    QWidget* CreatePartyPage(const QString& prefix, TKorsfaktParty TKorsfaktForm::*party);
    QWidget* CreateSignerPage();
    QWidget* CreateRowPage();
    QWidget* CreateBasisPage();
    QWidget* CreateAdditionalPage();
    void ShowForm();
    void CollectForm();
    void FillGrid();
    void ShowCurrentRow();
    int CurrentRow() const;
    // The page, the goods row and the field a refusal names.
    void ShowRefusal(const TKorsfaktCheck& check);

    TDocumentServices m_env;
    TCreationDialogs m_dialogs;
    TSCHFDOPPR m_source;
    TKorsfaktForm m_form;
    TKorsfaktResult m_result;
    // The party and signer edits with the form field each shows.
    std::vector<std::pair<QLineEdit*, std::function<QString&(TKorsfaktForm&)>>> m_formEdits;
    std::vector<RowEdit> m_rowEdits;
    bool m_filling = false;
    TCloseQuestion* m_closeQuestion = nullptr;
};
