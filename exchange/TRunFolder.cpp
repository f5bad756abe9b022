#include "TRunFolder.h"

#include "AppPaths.h"
#include "Unit_FS.h"

#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

TRunFolder::TRunFolder(const QDateTime& startMoment)
{
    const QString tmpRoot = AppPaths::ProgramSubdir(u"tmp"_s);
    const QString name = startMoment.toString(u"yyMMddhhmmss"_s);
    m_path = tmpRoot + name + u'/';
    // Folders of earlier runs that ended without their clean-up (a crash, a power cut). Only this instance
    // runs (it holds the single-instance lock), so every other run folder is a leftover; other entries of
    // "tmp/" belong to nobody's run and are kept.
    static const QRegularExpression runFolder(u"^\\d{12}$"_s);
    const QStringList entries = QDir(tmpRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        if (entry != name && runFolder.match(entry).hasMatch())
            FullRemoveDir(tmpRoot + entry, true, false, true);
    }
    QDir().mkpath(m_path);
    // A run started within the same second as an earlier one shares its folder: its files go. The machine's
    // time, as it is compared with the files' times.
    DeleteFiles(m_path, u"*.*"_s, 0, QDateTime::currentDateTime());
}

TRunFolder::~TRunFolder()
{
    FullRemoveDir(m_path, true, false, true);
}
