#pragma once

#include "NoticeWindows.h"
#include "TNoticeWindow.h"

class TDateField;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QPlainTextEdit;

// "Создание уведомления об уточнении к документу": the notice of clarification, with its text.
class TFrm_CreateCancel : public TNoticeWindow
{
    Q_OBJECT
public:
    explicit TFrm_CreateCancel(TDM& dm, TDocumentServices env, QWidget* parent = nullptr);
    explicit TFrm_CreateCancel(TDM& dm, QWidget* parent = nullptr);

    void Fill(const TNoticeFill& fill);
    // sBitBtn1 "Отправить": the notice written and handed over, then the window closes.
    void SendClick();
    // sBitBtn3 "Отмена".
    void CancelClick();
    QString LastWritten() const { return m_written; }

    QLineEdit* edtRecipientUVUTOCH_ID = nullptr;
    QLineEdit* edtRecipientUVUTOCH_Org = nullptr;
    QLineEdit* edtRecipientUVUTOCH_INN = nullptr;
    QLineEdit* edtRecipientUVUTOCH_KPP = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    QLineEdit* edtDocFullAddress = nullptr;
    QLineEdit* edtDocFullAddressSig = nullptr;
    QSpinBox* DocFILETYPE = nullptr;
    QLineEdit* edtDocFileGUID = nullptr;
    TDateField* DocDate = nullptr;
    QLineEdit* edtSignerID = nullptr;
    QLineEdit* edtSignerOrg = nullptr;
    QLineEdit* edtSignerINN = nullptr;
    QLineEdit* edtSignerKPP = nullptr;
    QLineEdit* edtSignerStatus = nullptr;
    QLineEdit* edtSignerFamily = nullptr;
    QLineEdit* edtSignerFName = nullptr;
    QLineEdit* edtSignerSName = nullptr;
    QPushButton* btn_SelectSigner = nullptr;
    QPlainTextEdit* TextUVUTOCH = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn3 = nullptr;

private:
    void FormCreate();
    QString m_written;
};
