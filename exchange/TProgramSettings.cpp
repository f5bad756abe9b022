#include "TProgramSettings.h"

#include "AppPaths.h"
#include "Clock.h"
#include "IncludeXsdLocation.h"
#include "InstallSettings.h"
#include "TDatabase.h"
#include "Unit_Files.h"
#include "Unit_Log.h"

#include <QDate>

using namespace Qt::StringLiterals;

const QStringList& TProgramSettings::SkinNames()
{
    static const QStringList names {
        u"Windows 10 (internal)"_s, u"Beijing Ext (internal)"_s, u"MetroUI (internal)"_s, u"WLM (internal)"_s};
    return names;
}

TProgramSettings::TProgramSettings(const TClock& clock)
    : m_skinName(SkinNames().first())
{
    const QString ini = AppPaths::IniFile();
    m_awpConfigDir = AppPaths::FromWindowsDefault(INI_Read(u"Server"_s, u"Dir"_s, u"C:\\Monitoring\\CF1\\"_s, ini));
    m_useThreadExportDoc = INI_Read(u"Main"_s, u"UseThreadExportDoc"_s, u"1"_s, ini) == u"1"_s;
    m_useSimpleCpl = INI_Read(u"Main"_s, u"UseSimpleCPL"_s, u"0"_s, ini) == u"1"_s;
    IncludeXsdLocation = INI_Read(u"Main"_s, u"IncludeXSInoNamespaceSchemaLocation"_s, u"0"_s, ini) == u"1"_s;
    ReadRecordsLimit();
    const QString skin = INI_Read(u"Themes"_s, u"Name"_s, m_skinName, ini);
    if (skin.compare(m_skinName, Qt::CaseInsensitive) != 0)
        m_skinName = skin;
    m_skinActive = INI_Read(u"Themes"_s, u"Active"_s, u"1"_s, ini) == u"1"_s;
    LogWriter().AddSecret(AdminPassword());
    InstallSettings::RegisterSecrets(clock.Today(), ini);
}

void TProgramSettings::SetRecordsLimit(int limit)
{
    m_recordsLimit = limit;
    emit recordsLimitChanged(limit);
}

void TProgramSettings::ReadRecordsLimit()
{
    // A text that is not a number means no limit.
    const QString text
        = INI_Read(u"Database"_s, u"RecordsLimit"_s, QString::number(m_recordsLimit), AppPaths::IniFile());
    bool ok = false;
    const int limit = text.trimmed().toInt(&ok);
    m_recordsLimit = ok ? limit : 0;
}

void TProgramSettings::SetSkin(const QString& name, bool active)
{
    m_skinName = name;
    m_skinActive = active;
}

QString TProgramSettings::AdminPassword()
{
    return INI_Read(
        kAdminPasswordSection, kAdminPasswordKey, TDatabase::DefaultAdminPassword, AppPaths::IniFile(), true);
}

bool TProgramSettings::WriteAdminPassword(const QString& password)
{
    return INI_Write(kAdminPasswordSection, kAdminPasswordKey, password, AppPaths::IniFile(), true);
}

QString TProgramSettings::SupportEmail()
{
    return INI_Read(kSupportEmailSection, kSupportEmailKey, QString(), AppPaths::IniFile());
}
