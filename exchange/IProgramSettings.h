#pragma once

#include <QString>
#include <QStringList>

// The settings the data module keeps for the run, as the settings window shows and changes them. Each
// change takes effect at once: the list query is built anew for a new limit, the templates are loaded
// again for the other set, the own participants are announced when they changed. The window writes the
// ini file itself.
class IProgramSettings
{
public:
    virtual ~IProgramSettings() = default;

    // Folder of the workstation program's configuration files (ini `Server`/`Dir`).
    virtual QString AwpConfigDir() const = 0;
    // Loads the workstation configuration from the local copy and `dir` (TDM::Load_Config); false when
    // `dir` held no complete configuration.
    [[nodiscard]] virtual bool Load_Config(QString& dir) = 0;
    // The exchange folders of the configuration in force, each with a trailing '/'.
    virtual QString Get_CF1Dir() const = 0;
    virtual QString Get_CF2Dir() const = 0;
    // The own participant IDs become those of the configuration just read.
    virtual void TakeOwnParticipants() = 0;
    // When the own participant IDs are no longer `before`: logged, and the main window builds its filters
    // anew.
    virtual void AnnounceOwnParticipants(const QString& before) = 0;

    virtual int RecordsLimit() const = 0;
    virtual void SetRecordsLimit(int limit) = 0;
    virtual bool UseThreadExportDoc() const = 0;
    virtual void SetUseThreadExportDoc(bool on) = 0;
    virtual bool UseSimpleCPL() const = 0;
    virtual void SetUseSimpleCPL(bool on) = 0;
    virtual QString SkinName() const = 0;
    virtual bool SkinActive() const = 0;
    virtual void SetSkin(const QString& name, bool active) = 0;

    // Writes the database administrator's password into the ini file (Base64-coded) and gives it to the
    // connections; false when the file could not be written.
    [[nodiscard]] virtual bool SetAdminPassword(const QString& password) = 0;

protected:
    IProgramSettings() = default;
    IProgramSettings(const IProgramSettings&) = default;
    IProgramSettings& operator=(const IProgramSettings&) = default;
};

// Skins the settings offer (TDM::SkinNames); the first is in force when the ini names none.
const QStringList& ProgramSkinNames();
