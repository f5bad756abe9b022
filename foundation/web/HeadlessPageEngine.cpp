/*
 * Fills in two environment variables where they are unset or empty, then asks Qt to share OpenGL
 * contexts between windows.
 */
#include "HeadlessPageEngine.h"

#include <QCoreApplication>

void PrepareHeadlessPageEngine()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
