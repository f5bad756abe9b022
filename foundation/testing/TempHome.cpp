/*
 * Points QUILLVANE_HOME and HOME into a fresh temporary folder and puts the earlier values back
 * when the object goes. Paths, log reading and copied samples all start from that folder. The free
 * functions find the shared test data under QV_SHARED_DIR, which is fixed at compile time.
 */
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

using namespace Qt::StringLiterals;

TempHome::TempHome()
{
    // An unset variable and an empty one both read back as empty, so the flag tells the destructor
    // whether to restore or unset.
    m_hadPrevious = qEnvironmentVariableIsSet("QUILLVANE_HOME");
    m_previous = qgetenv("QUILLVANE_HOME");
    qputenv("QUILLVANE_HOME", QFile::encodeName(m_dir.path()));
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_previousHome = qgetenv("HOME");
    QDir().mkpath(m_dir.path() + u"/home"_s);
    qputenv("HOME", QFile::encodeName(m_dir.path() + u"/home"_s));
}

TempHome::~TempHome()
{
    if (m_hadPrevious)
        qputenv("QUILLVANE_HOME", m_previous);
    else
        qunsetenv("QUILLVANE_HOME");
    if (m_hadHome)
        qputenv("HOME", m_previousHome);
    else
        qunsetenv("HOME");
}

QString TempHome::dir() const
{
    return m_dir.path() + u'/';
}

QString TempHome::path(const QString& relative) const
{
    return dir() + relative;
}

QString TempHome::logText() const
{
    QString text;
    QDirIterator it(path(u"LOG"_s), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

QString TempHome::copyShared(const QString& relativeSource, const QString& relativeTarget) const
{
    const QString target = path(relativeTarget);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(SharedTestData(relativeSource), target);
    // A copy takes over its source's permissions; from a read-only sample it would stay
    // unwritable.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString SharedTestData(const QString& relative)
{
    return QStringLiteral(QV_SHARED_DIR) + u"/testdata/"_s + relative;
}

bool SharedTestDataPresent()
{
    return QFileInfo(QStringLiteral(QV_SHARED_DIR) + u"/testdata/fns"_s).isDir();
}

bool SharedTestDataRequired()
{
    // Unset or non-numeric text reads as 0, which means not required.
    return qEnvironmentVariableIntValue("QV_REQUIRE_SHARED_DATA") != 0;
}

std::string SharedTestDataMissingText()
{
    return "needs the published FNS schemas and samples: " + std::string(QV_SHARED_DIR)
        + "/testdata/fns is absent (put the shared folder beside the checkout or set QV_SHARED_DIR)";
}
