#pragma once

#include "TTemplates.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

// The data module: the one owner of the program's shared state (settings, exchange folders, document-list
// query, templates, timers and background tasks) for the whole run. Windows get it through their
// constructor. Creating it runs DataModuleCreate, destroying it DataModuleDestroy.
class TDM : public QObject
{
    Q_OBJECT
public:
    // Skins the settings offer; the first is in force when the ini names none.
    static const QStringList& SkinNames();

    // `startMoment` names the per-run temporary folder (injectable for tests).
    explicit TDM(QObject* parent = nullptr, const QDateTime& startMoment = QDateTime::currentDateTime());
    ~TDM() override;

    // ---- fields ------------------------------------------------------------------------------------
    // The users directory is still to be requested; the first check-timer turn asks for it.
    bool UsersSyncPending = true;
    // The check task reported progress; the list is reloaded when it ends.
    bool DocsChanged = false;
    // GUID of the row selected before a list reload, selected again after it.
    QString KeepFileGUID;
    bool UseSimpleCPL = false;
    bool UseThreadExportDoc = true;
    // The update file in the requests folder.
    QString UpdateFileName;
    // A maintenance job runs: the check timer skips its turn (read from the check task's thread).
    std::atomic<bool> MaintenanceActive {false};
    bool NewVersionFound = false;
    // Most rows in the document list; 0 or less: no limit.
    int RecordsLimit = 200;
    QString SelectSQL;
    QString WhereSQL;
    QString OrderSQL;
    // Folder of the workstation program's configuration files.
    QString AwpConfigDir;
    // Per-run temporary folder with a trailing '/', removed at exit.
    QString TempDir;
    TTemplates Templates;
    // The own participant IDs as a quoted list.
    QString IDUsers;
    QString CF1Dir;
    QString CF2Dir;
    // Skin in force and whether skins are on (the windows draw with it).
    QString SkinName;
    bool SkinActive = true;

    // ---- components --------------------------------------------------------------------------------
    // Fires once about 100 ms after the message loop starts: opens the database and starts the work.
    QTimer TM_OnStart;
    // The exchange check; armed by the start timer.
    QTimer TM_DocsCheckNew;

    // ---- operations --------------------------------------------------------------------------------
    // The ini file all settings are read from and written to.
    static QString IniFile();
    // The CF2 exchange folder (incoming documents); empty while the workstation configuration is unknown.
    QString Get_CF2Dir() const;
    QString Get_CF1Dir() const;

    // Loads the workstation configuration from the local copy and `dir`; reads the list limit.
    bool Load_Config(const QString& dir);
    // Builds the document-list query from RecordsLimit.
    void Set_SelectSQL();
    // Loads the print templates (simplified ones when UseSimpleCPL).
    void LoadCPL();

signals:
    // The start timer fired: the database layer connects, repairs statuses and arms the check timer.
    void startTimerFired();

private:
    void DataModuleCreate(const QDateTime& startMoment);
    void DataModuleDestroy();
    void ReadRecordsLimit();
    void FinishCheckTask(int timeoutMs);
    void PrepareTempDir(const QDateTime& startMoment);
};
