#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TClock;

// The settings of the ini file the program keeps for its run, read once when the run's services are built
// (a missing ini or key takes its default) and changed by the settings window, which writes the ini itself.
// Reading never writes the ini. The schema-location switch of the FNS writers (IncludeXsdLocation) is set
// here too, and the secrets of the ini are given to the log so that it never writes them.
class TProgramSettings : public QObject
{
    Q_OBJECT
public:
    // Skins the settings offer; the first is in force when the ini names none.
    static const QStringList& SkinNames();

    // `clock`: whose day names the console code the log is not to write; it outlives the settings.
    explicit TProgramSettings(const TClock& clock);

    // Folder of the workstation program's configuration files (ini `Server`/`Dir`, the CF1 folder by default).
    QString AwpConfigDir() const { return m_awpConfigDir; }
    void SetAwpConfigDir(const QString& dir) { m_awpConfigDir = dir; }

    // Most rows in the document list; 0 or less: no limit. A change is announced (the list's statement is
    // built anew); reading it again from the ini with the workstation configuration is not.
    int RecordsLimit() const { return m_recordsLimit; }
    void SetRecordsLimit(int limit);
    void ReadRecordsLimit();

    bool UseThreadExportDoc() const { return m_useThreadExportDoc; }
    void SetUseThreadExportDoc(bool on) { m_useThreadExportDoc = on; }
    // The simplified print templates (".simple.cpl"); the templates are loaded again by whoever changes it.
    bool UseSimpleCPL() const { return m_useSimpleCpl; }
    void SetUseSimpleCPL(bool on) { m_useSimpleCpl = on; }

    // Skin in force and whether skins are on (the windows draw with it).
    QString SkinName() const { return m_skinName; }
    bool SkinActive() const { return m_skinActive; }
    void SetSkin(const QString& name, bool active);

    // The ini keys of the administrator password (stored Base64-coded) and the support address.
    static inline const QString kAdminPasswordSection = QStringLiteral("Database");
    static inline const QString kAdminPasswordKey = QStringLiteral("AdminPassword");
    static inline const QString kSupportEmailSection = QStringLiteral("Main");
    static inline const QString kSupportEmailKey = QStringLiteral("SupportEmail");
    static QString AdminPassword();
    // False when the ini could not be written.
    [[nodiscard]] static bool WriteAdminPassword(const QString& password);
    static QString SupportEmail();

signals:
    void recordsLimitChanged(int limit);

private:
    QString m_awpConfigDir;
    int m_recordsLimit = 200;
    bool m_useThreadExportDoc = true;
    bool m_useSimpleCpl = false;
    QString m_skinName;
    bool m_skinActive = true;
};
