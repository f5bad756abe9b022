#pragma once

#include "NoticeWindows.h"
#include "TNoticeWindow.h"

class QPlainTextEdit;
class QPushButton;

// "Предложение об аннулировании": the proposal to the other side to cancel a document both signed. The proposal
// goes to the sender the opener fills in; the user's text is kept between openings.
class TFrm_PRANNUL : public TNoticeWindow
{
    Q_OBJECT
public:
    TFrm_PRANNUL(TProgramServices& program, TDocumentServices env, QWidget* parent = nullptr);

    // "Отправить запрос на аннулирование": the proposal written and handed over; the window stays open.
    void btn_SendClick();

    QPlainTextEdit* MsgText = nullptr;
    QPushButton* btn_Send = nullptr;
};
