/*
 * Creates the program's services and connects them through hooks and pointers, then keeps the
 * workstation configuration, the settings and the own participant IDs in step. Load_Config does
 * that at the start, and ReReadAwpConfig repeats it when the files have changed.
 */
#include "ProgramServices.h"

#include "AppPaths.h"
#include "TDatabase.h"
#include "TDocInfo.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// RunFolder may ask Clock for the time, so Clock has to be declared before it. The hooks capture
// `this` and ask Awp at each call, so they follow a configuration read later.
TProgramServices::TProgramServices(const QDateTime& startMoment)
    : RunFolder(startMoment.isValid() ? startMoment : Clock.Now())
    , DatabasePair(std::make_unique<TDatabase>())
    , Awp([](const QString& text) { XLog(text); })
    , Users(Database.dbRead())
    , HandOver(TCF1HandOver::Hooks {[this] { return Awp.Get_CF1Dir(); }, {}, &Clock, {}})
    , Requests(TServiceRequests::Hooks {
          [this] { return Awp.Get_AWP_Dir_Requests(); }, &Clock, {}, [] { return AppPaths::IniFile(); }})
{
    Database.SetAdminPassword(TProgramSettings::AdminPassword());
    Load_Config();
    Templates.LoadCPL(Settings.UseSimpleCPL());
    TDocInfoSources card;
    card.organization = [this](const QString& id) { return Users.Get_Organization(id); };
    card.actExecutorTitle = ActExecutorTitleCard;
    card.clock = &Clock;
    // The store asks for the IDs and the folder at each call, while Documents below gets the
    // folder's present value.
    Store.SetHooks({[this] { return Own.Get_IDUsers(); }, [this] { return TempDir(); }, card});
    Documents.profiles = &Awp;
    Documents.handOver = &HandOver;
    Documents.notices = &Notices;
    Documents.tempDir = TempDir();
    Documents.clock = &Clock;
    Documents.newGuid = [] { return Get_Guid(); };
    Documents.programVersion = FileVersion();
    Documents.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

TProgramServices::~TProgramServices() = default;

QString TProgramServices::DatabaseFile()
{
    return TDatabase::Get_DB_FileName();
}

FbParams TProgramServices::DatabaseParams() const
{
    return Database.Params();
}

void TProgramServices::SetAdminPassword(const QString& password)
{
    Database.SetAdminPassword(password);
}

bool TProgramServices::Load_Config()
{
    QString dir = Settings.AwpConfigDir();
    QString error;
    const bool result = Awp.Load_Config(dir, error);
    // Awp may have changed `dir`, so it is stored back. This and the two steps below run even when
    // the load returned false.
    Settings.SetAwpConfigDir(dir);
    Own.IDUsers = Awp.IDUsers();
    Settings.ReadRecordsLimit();
    return result;
}

bool TProgramServices::ReReadAwpConfig()
{
    if (!Awp.FilesChanged(Settings.AwpConfigDir()))
        return false;
    // The default folder is put in for the log line only; Load_Config passes the setting on as it
    // is.
    const QString dir = Settings.AwpConfigDir().isEmpty() ? AwpConfig::DefaultCF1Dir() : Settings.AwpConfigDir();
    XLog(u"Конфигурация Quillvane.АРМ изменилась, чтение из "_s + dir);
    // Taken before Load_Config overwrites the IDs, or there would be no old value to compare with.
    const QString before = Own.IDUsers;
    Load_Config();
    Own.AnnounceOwnParticipants(before);
    return true;
}
