#pragma once

#include "NoticeWindows.h"
#include "TNoticeWindow.h"

class TDateField;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// "Предложение об аннулировании": the proposal to the other side to cancel a document both signed.
class TFrm_PRANNUL : public TNoticeWindow
{
    Q_OBJECT
public:
    explicit TFrm_PRANNUL(TDM& dm, TDocumentServices env, QWidget* parent = nullptr);
    explicit TFrm_PRANNUL(TDM& dm, QWidget* parent = nullptr);

    // The proposal goes to `fill.senderId`; the user's text is kept between openings.
    void Fill(const TNoticeFill& fill);
    // "Отправить запрос на аннулирование": the proposal written and handed over; the window stays open.
    void btn_SendClick();
    QString LastWritten() const { return m_written; }

    QLineEdit* edtDocFullAddress = nullptr;
    QLineEdit* edtDocFullAddressSig = nullptr;
    QLineEdit* edtFileNameSource = nullptr;
    QLineEdit* edtDocFileGUID = nullptr;
    QSpinBox* edtDocFILETYPE = nullptr;
    TDateField* edtDocDate = nullptr;
    QLineEdit* edtRecipientIz_ID = nullptr;
    QLineEdit* edtRecipientIz_Org = nullptr;
    QLineEdit* edtRecipientIz_INN = nullptr;
    QLineEdit* edtRecipientIz_KPP = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    QLineEdit* edtSignerID = nullptr;
    QLineEdit* edtSignerOrg = nullptr;
    QLineEdit* edtSignerINN = nullptr;
    QLineEdit* edtSignerKPP = nullptr;
    QLineEdit* edtSignerStatus = nullptr;
    QLineEdit* edtSignerFamily = nullptr;
    QLineEdit* edtSignerFName = nullptr;
    QLineEdit* edtSignerSName = nullptr;
    QPushButton* btn_SelectSigner = nullptr;
    QPlainTextEdit* MsgText = nullptr;
    QPushButton* btn_Send = nullptr;

private:
    void FormCreate();
    QString m_written;
};
