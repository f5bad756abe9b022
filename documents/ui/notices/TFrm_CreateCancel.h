#pragma once

#include "NoticeWindows.h"
#include "TNoticeWindow.h"

class QPlainTextEdit;
class QPushButton;

// "Создание уведомления об уточнении к документу": the notice of clarification, with its text.
class TFrm_CreateCancel : public TNoticeWindow
{
    Q_OBJECT
public:
    TFrm_CreateCancel(TProgramServices& program, TDocumentServices env, QWidget* parent = nullptr);

    // sBitBtn1 "Отправить": the notice written and handed over, then the window closes.
    void SendClick();
    // sBitBtn3 "Отмена".
    void CancelClick();

    QPlainTextEdit* TextUVUTOCH = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn3 = nullptr;
};
