#pragma once

#include "TNotifier.h"

#include <QPointer>
#include <QWidget>

// Notifications, message and information windows as real windows, owned by the main window.
class TWidgetNotifier : public TNotifier
{
public:
    explicit TWidgetNotifier(QWidget* owner = nullptr);

    void ShowNotification(const QString& header, const QString& caption, const QString& text, int seconds) override;
    void ShowMessage(const QString& text) override;
    void ShowInfo(const QString& caption, const QString& text) override;

private:
    QPointer<QWidget> m_owner;
};
