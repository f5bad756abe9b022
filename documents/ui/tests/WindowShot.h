#pragma once

#include <QString>
#include <QWidget>

// QV_SCREENSHOT_DIR=folder keeps a picture of the window as the test left it.
inline void ShotOf(QWidget& window, const QString& name)
{
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + QLatin1Char('/') + name);
}
