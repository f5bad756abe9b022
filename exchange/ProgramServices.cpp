#include "ProgramServices.h"

#include "IProgramSettings.h"
#include "IWorkerJobs.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_WorkThread.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The settings the data module keeps, as the settings window changes them.
class TDataModuleSettings final : public IProgramSettings
{
public:
    explicit TDataModuleSettings(TDM& dm)
        : m_dm(dm)
    {
    }

    QString AwpConfigDir() const override { return m_dm.AwpConfigDir; }
    bool Load_Config(QString& dir) override { return m_dm.Load_Config(dir); }
    QString Get_CF1Dir() const override { return m_dm.Get_CF1Dir(); }
    QString Get_CF2Dir() const override { return m_dm.Get_CF2Dir(); }
    void TakeOwnParticipants() override { m_dm.IDUsers = m_dm.Awp.IDUsers(); }
    void AnnounceOwnParticipants(const QString& before) override
    {
        // The main window's banner and the filters of its tree name the own participants.
        if (m_dm.IDUsers == before)
            return;
        XLog(u"Собственные участники: "_s + m_dm.IDUsers);
        emit m_dm.ownParticipantsChanged();
    }

    int RecordsLimit() const override { return m_dm.RecordsLimit; }
    void SetRecordsLimit(int limit) override
    {
        m_dm.RecordsLimit = limit;
        m_dm.Set_SelectSQL();
    }
    bool UseThreadExportDoc() const override { return m_dm.UseThreadExportDoc; }
    void SetUseThreadExportDoc(bool on) override { m_dm.UseThreadExportDoc = on; }
    bool UseSimpleCPL() const override { return m_dm.UseSimpleCPL; }
    void SetUseSimpleCPL(bool on) override
    {
        m_dm.UseSimpleCPL = on;
        m_dm.LoadCPL();
    }
    QString SkinName() const override { return m_dm.SkinName; }
    bool SkinActive() const override { return m_dm.SkinActive; }
    void SetSkin(const QString& name, bool active) override
    {
        m_dm.SkinName = name;
        m_dm.SkinActive = active;
    }

    bool SetAdminPassword(const QString& password) override
    {
        if (!INI_Write(TDM::kAdminPasswordSection, TDM::kAdminPasswordKey, password, TDM::IniFile(), true))
            return false;
        m_dm.Database.SetAdminPassword(password);
        return true;
    }

private:
    TDM& m_dm;
};

// The data module's worker jobs.
class TDataModuleJobs final : public IWorkerJobs
{
public:
    explicit TDataModuleJobs(TDM& dm)
        : m_dm(dm)
    {
    }

    TThreadWork* NewThreadWork() override { return new TThreadWork(m_dm); }
    std::atomic<bool>& MaintenanceActive() override { return m_dm.MaintenanceActive; }

private:
    TDM& m_dm;
};

} // namespace

const QStringList& ProgramSkinNames()
{
    return TDM::SkinNames();
}

TProgramServices::TProgramServices(TDM& dm)
    : m_settings(std::make_unique<TDataModuleSettings>(dm))
    , m_jobs(std::make_unique<TDataModuleJobs>(dm))
    , Clock(dm.Clock)
    , Database(dm.Database)
    , Store(dm.Store)
    , Awp(dm.Awp)
    , Templates(dm.Templates)
    , References(dm.References)
    , Users(dm.IBQ_Users)
    , LateAnswers(dm.LateAnswers)
    , LinkedDocs(dm.Q_LinkedDocs)
    , UsersSearch(dm.CDS_EDO_UsersSearch)
    , LocalRecipients(dm.CDS_LocalRecipients)
    , Organizations(dm.ADQ_Organizations)
    , FullTextHits(dm.CdsFTSearch)
    , Notices(dm)
    , Requests(dm)
    , Own(dm)
    , Queries(dm)
    , Settings(*m_settings)
    , Jobs(*m_jobs)
    , TempDir(dm.TempDir)
{
    Documents.profiles = &dm.Awp;
    Documents.handOver = &dm.HandOver;
    Documents.notices = &dm;
    Documents.tempDir = dm.TempDir;
    Documents.clock = &dm.Clock;
    Documents.newGuid = [] { return Get_Guid(); };
    Documents.programVersion = FileVersion();
    Documents.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

TProgramServices::~TProgramServices() = default;
