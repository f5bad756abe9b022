#include "QtMessageLog.h"

#include "Unit_Log.h"

#include <QtGlobal>

#include <atomic>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

std::atomic<QtMessageHandler> g_previous {nullptr};

QString logLine(QtMsgType type, const char* category, const QString& message)
{
    const char16_t* kind = u"debug";
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        kind = u"info";
        break;
    case QtWarningMsg:
        kind = u"warning";
        break;
    case QtCriticalMsg:
        kind = u"critical";
        break;
    case QtFatalMsg:
        kind = u"fatal";
        break;
    }
    QString line = u"Qt "_s + QString::fromUtf16(kind);
    if (category && std::strcmp(category, "default") != 0)
        line += u" ("_s + QString::fromUtf8(category) + u')';
    return line + u": "_s + message;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message that the log writer raises in here goes straight to stderr: Qt hands what is raised inside
    // a handler to no handler, so nothing comes back here.
    try {
        XLog(logLine(type, context.category, message));
    } catch (...) {
        // Qt calls the handler where no exception may pass; the message still goes on below.
    }
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
}

void restorePrevious()
{
    // The handler before stays known: a message of another thread that is being handled still reaches it.
    qInstallMessageHandler(g_previous.load());
}

} // namespace

QtMessageLog::QtMessageLog()
    : m_restore(&restorePrevious)
{
    g_previous = qInstallMessageHandler(&handleMessage);
}
