#pragma once

#include "NoticeWindows.h"
#include "TNoticeWindow.h"

class QPushButton;

// "Извещение о получении": the notice of receipt of a document.
class TFrm_CreateNotification : public TNoticeWindow
{
    Q_OBJECT
public:
    TFrm_CreateNotification(TProgramServices& program, TDocumentServices env, QWidget* parent = nullptr);

    // sBitBtn1 "Отправить": the notice written and handed over; the window stays open.
    void SendClick();

    QPushButton* sBitBtn1 = nullptr;
};
