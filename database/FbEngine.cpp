#include "FbEngine.h"
#include "FbDamage.h"
#include "FbInternal.h"
#include "TerminationSignals.h"
#include "Unit_ExceptLog.h"

#include <QDir>
#include <QMutex>
#include <csignal>
#include <cstring>
#include <ibase.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FbEngine {

namespace {
// Once loaded, the engine answers SIGTERM and SIGINT by shutting itself down from a thread of its own, under
// the program's open attachments: closing them afterwards fails or crashes. It asks for confirmation first;
// refusing it hands the signal to the program's own orderly close, which detaches everything in turn.
int confirmShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    return TerminationSignals::RequestTermination(SIGTERM) ? 1 : 0;
}
} // namespace

// The engine's own libraries (the client library and the plugins it loads: engine, character sets) raise
// and catch exceptions of their own on ordinary paths (every attach tries the providers in turn); failures
// reach the program through status vectors only.
static bool isEngineModule(const char* modulePath)
{
    const char* slash = std::strrchr(modulePath, '/');
    const char* name = slash ? slash + 1 : modulePath;
    return std::strncmp(name, "libfbclient", 11) == 0 || std::strncmp(name, "libEngine", 9) == 0
        || std::strstr(modulePath, "/firebird/") != nullptr;
}

void prepareEnvironment()
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    done = true;
    SetSelfHandlingModules(isEngineModule);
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
        Firebird::IMaster* created = Firebird::fb_get_master_interface();
        ISC_STATUS_ARRAY status {};
        fb_shutdown_callback(status, FbEngine::confirmShutdown, fb_shut_confirmation, nullptr);
        return created;
    }();
    return instance;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status.get())
{
}

bool Status::failed() const
{
    return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

FbDamage::Fault Status::fault() const
{
    if (!failed())
        return FbDamage::Fault::None;
    std::vector<long> codes;
    std::vector<long> systemErrors;
    const intptr_t* v = m_wrapper.getErrors();
    for (int i = 0; v && v[i] != isc_arg_end && i < 64;) {
        if (v[i] == isc_arg_gds)
            codes.push_back(long(v[i + 1]));
        else if (v[i] == isc_arg_unix)
            systemErrors.push_back(long(v[i + 1]));
        // A counted string takes a length and a pointer; every other argument one value.
        i += v[i] == isc_arg_cstring ? 3 : 2;
    }
    return FbDamage::Classify(codes, systemErrors);
}

QString Status::text() const
{
    if (!failed())
        return {};
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::CheckStatusWrapper*>(&m_wrapper));
    QString text = QString::fromUtf8(buffer).trimmed();
    text.replace(u'\n', u' ');
    // Every engine error becomes a text here, whoever met it: the one place where a damaged file, or a
    // full disk, is sure to be noticed.
    const FbDamage::Fault found = fault();
    FbDamage::SetLast(found);
    FbDamage::Note(text, found);
    return text;
}

QByteArray toEngineText(const QString& text)
{
    return text.toUtf8().left(255);
}

} // namespace FbInternal
