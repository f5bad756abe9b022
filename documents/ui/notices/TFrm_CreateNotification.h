#pragma once

#include "NoticeWindows.h"
#include "TNoticeWindow.h"

class TDateField;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Извещение о получении": the notice of receipt of a document.
class TFrm_CreateNotification : public TNoticeWindow
{
    Q_OBJECT
public:
    explicit TFrm_CreateNotification(TDM& dm, TDocumentServices env, QWidget* parent = nullptr);
    explicit TFrm_CreateNotification(TDM& dm, QWidget* parent = nullptr);

    void Fill(const TNoticeFill& fill);
    // sBitBtn1 "Отправить": the notice written and handed over; the window stays open.
    void SendClick();
    // The file of the last notice written (empty before one is).
    QString LastWritten() const { return m_written; }

    QLineEdit* RecipientIz_ID = nullptr;
    QLineEdit* RecipientIz_Org = nullptr;
    QLineEdit* RecipientIz_INN = nullptr;
    QLineEdit* RecipientIz_KPP = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    QLineEdit* DocFullAddress = nullptr;
    QLineEdit* DocFullAddressSig = nullptr;
    QLineEdit* DocFileGUID = nullptr;
    QSpinBox* DocFILETYPE = nullptr;
    TDateField* DocDate = nullptr;
    QLineEdit* edtSourceFileName = nullptr;
    QLineEdit* SignerID = nullptr;
    QLineEdit* SignerOrg = nullptr;
    QLineEdit* SignerINN = nullptr;
    QLineEdit* SignerKPP = nullptr;
    QLineEdit* SignerStatus = nullptr;
    QLineEdit* SignerFamily = nullptr;
    QLineEdit* SignerFName = nullptr;
    QLineEdit* SignerSName = nullptr;
    QPushButton* btn_SelectSigner = nullptr;
    QPushButton* sBitBtn1 = nullptr;

private:
    void FormCreate();
    QString m_written;
};
