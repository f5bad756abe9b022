/*
 * Prepares the Firebird client's environment, gives out its master interface and turns its status
 * into text. The variables must be set before the library is first used, so both master() and
 * shutdown() call prepareEnvironment, which does its work once.
 */
#include "FbEngine.h"
#include "FbInternal.h"

#include <QDir>
#include <QMutex>
#include <ibase.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FbEngine {

void prepareEnvironment()
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    done = true;
    // Root and a lock folder set from outside are left alone. Otherwise user 1000 gets
    // "firebird-1000" in the temporary folder, which keeps users apart.
    if (::geteuid() != 0 && !qEnvironmentVariableIsSet("FIREBIRD_LOCK")) {
        // The engine creates only the last part of the path; the temporary folder always exists.
        const QString dir = QDir::tempPath() + u"/firebird-"_s + QString::number(::geteuid());
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
        if (!qEnvironmentVariableIsSet("FIREBIRD_TMP"))
            qputenv("FIREBIRD_TMP", QFile::encodeName(dir));
    }
}

void shutdown()
{
    prepareEnvironment();
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

} // namespace FbEngine

namespace FbInternal {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const instance = [] {
        FbEngine::prepareEnvironment();
        return Firebird::fb_get_master_interface();
    }();
    return instance;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

QString Status::text() const
{
    if (!failed())
        return {};
    // A longer message is cut to the buffer; line breaks become spaces to keep it on one line.
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::CheckStatusWrapper*>(&m_wrapper));
    QString text = QString::fromUtf8(buffer).trimmed();
    text.replace(u'\n', u' ');
    return text;
}

// The limit counts UTF-8 bytes, not characters: 127 Cyrillic letters take 254 and fit.
QByteArray toEngineText(const QString& text)
{
    return text.toUtf8().left(255);
}

} // namespace FbInternal
