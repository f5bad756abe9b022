#pragma once

#include "ClientDataSet.h"
#include "IOwnUsers.h"
#include "IUserNotices.h"
#include "IUserProfiles.h"

#include <QString>

#include <functional>

// The workstation program's configuration as the system sees it: the three exchange folders from
// "Quillvane.AWP.Config.xml" and the own participants from "Quillvane.AWP.Users.xml", both kept in the
// workstation's configuration folder, with a copy in "config/" of the program folder so that the system
// still knows its participants when that folder cannot be reached. The run has one, among its services;
// it answers the folder questions of every other part.
class AwpConfig : public IUserProfiles, public IOwnUsers
{
public:
    static constexpr char16_t ConfigFileName[] = u"Quillvane.AWP.Config.xml";
    static constexpr char16_t UsersFileName[] = u"Quillvane.AWP.Users.xml";
    static constexpr char16_t RunMarkerName[] = u"AWP_run";

    // The Windows defaults "C:\Monitoring\CF1\" and so on, as the same folders under the user's home.
    static QString DefaultCF1Dir();
    static QString DefaultCF2Dir();
    static QString DefaultRequestsDir();
    // The program folder's "config/".
    static QString LocalCopyDir();

    using LogFn = std::function<void(const QString&)>;
    explicit AwpConfig(LogFn log = {});

    // Loads the local copy, then `dir` (the default CF1 folder when empty; `dir` is set to it). The
    // result is that of loading `dir`. An unreadable file does not stop the rest: its message goes to
    // `errorText` (and the log), and the folders fall back to what was loaded before or the defaults.
    [[nodiscard]] bool Load_Config(QString& dir, QString& errorText);
    // The configuration files in `dir` (the default CF1 folder when empty) have appeared or changed since
    // the last Load_Config.
    bool FilesChanged(const QString& dir) const;
    // Loads both files from one folder: true when both were there. Raises DataSetError for a file that
    // is not a packet. After a successful load from any folder but the local copy, the copy is rewritten.
    bool Load_AWP_Files(const QString& folder);

    // The exchange folders, each with a trailing '/'.
    QString Get_CF1Dir() const;
    QString Get_CF2Dir() const;
    QString Get_AWP_Dir_Requests() const;

    // What the two configuration files in `dir` look like now (presence, size, time written), so that a
    // file that appears or is rewritten is noticed without reading it.
    static QString FilesStamp(const QString& dir);

    // True while the workstation program's marker "AWP_run" (any letter case) is in the CF1 folder.
    bool AwpRunning() const;
    // The same; otherwise tells the user in a desktop notification that the workstation program's exchange
    // monitoring is off. Asked before every hand-over that needs the workstation program.
    bool CheckAWP_Run(IUserNotices& notices) const;

    // The own participant IDs: "'2vq" + ID_User + "'" for every participant, the last row first, joined
    // by commas, in lower case. Only participants whose ID_User is all digits are in it.
    QString IDUsers() const { return m_idUsers; }

    ClientDataSet& CDS_Users() { return m_users; }
    // The signing person of an own participant from CDS_Users (Get_UserFromProfile).
    [[nodiscard]] bool UserProfile(const QString& participantId, TUserProfile& profile, QString& error) override
    {
        return Get_UserFromProfile(m_users, participantId, profile, error);
    }
    ClientDataSet& CDS_AWP_Config() { return m_config; }

    QList<TOwnUser> OwnUsers() const override;
    std::optional<TOwnUser> OwnUser(const QString& participantId) const override;
    QAbstractItemModel* OwnUsersModel(QObject* parent) override;
    [[nodiscard]] bool RemoveOwnUser(int row, QString& error) override;

private:
    void rebuildIdUsers();
    void dropInvalidUsers();
    QString folderValue(const QString& field, const QString& fallback) const;

    LogFn m_log;
    // The configuration files as the last Load_Config found them.
    QString m_stamp;
    ClientDataSet m_users;
    ClientDataSet m_config;
    QString m_idUsers;
};
