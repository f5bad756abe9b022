/*
 * Opens each kind of notice as a new window under the owner and returns without waiting for it.
 * The owner is held by a guarded pointer, so once it is destroyed, later windows get a null
 * parent.
 */
#include "TWidgetNotifier.h"

#include "TFrm_Alert.h"
#include "TFrm_MessageDlg.h"
#include "TFrm_ShowInfo.h"

TWidgetNotifier::TWidgetNotifier(QWidget* owner)
    : m_owner(owner)
{
}

void TWidgetNotifier::ShowNotification(const QString& header, const QString& caption, const QString& text, int seconds)
{
    (new TFrm_Alert(header, caption, text, seconds, m_owner.data()))->Start();
}

void TWidgetNotifier::ShowMessage(const QString& text)
{
    auto* window = new TFrm_MessageDlg(text, m_owner.data());
    window->show();
    window->raise();
    window->activateWindow();
}

void TWidgetNotifier::ShowInfo(const QString& caption, const QString& text)
{
    (new TFrm_ShowInfo(caption, text, m_owner.data()))->show();
}
