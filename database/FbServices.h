#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The engine's maintenance services on a local database file: backup, restore and validation. Each
// call runs to its end in the calling thread and hands every output line of the service to `onLine`.
// The database should have no other attachment while a restore or a repair runs.
class FbServices
{
public:
    enum class ValidateMode {
        Analyse, // full validation, nothing changed
        CheckOnly, // page structure check, nothing changed
        Repair, // full validation mending what it finds
        Sweep, // garbage collection of old record versions
    };

    using LineHandler = std::function<void(const QString& line)>;

    // `user` and `password` go to the engine only; they never appear in `error` or in a line.
    FbServices(const QString& user, const QString& password);

    [[nodiscard]] bool backup(
        const QString& database, const QString& backupFile, QString& error, const LineHandler& onLine = {});
    // `replace` overwrites an existing database file; otherwise the restore refuses one.
    [[nodiscard]] bool restore(const QString& backupFile, const QString& database, bool replace, QString& error,
        const LineHandler& onLine = {});
    [[nodiscard]] bool validate(
        const QString& database, ValidateMode mode, QString& error, const LineHandler& onLine = {});

    // When a backup file was made, as its header records it (the local time of the machine that made it);
    // invalid when the file is no backup or its header carries no date.
    static QDateTime BackupDate(const QString& backupFile);
    // True when the file opens with the header page of a database (not a backup): what a user choosing a
    // file to restore from may take for an archive.
    static bool IsDatabaseFile(const QString& file);

    // The reply buffer of a service query; the engine loops forever on 65536 bytes or more.
    static constexpr unsigned ReplyBufferSize = 16384;

private:
    enum class Action { Backup, Restore, Repair };
    [[nodiscard]] bool run(Action action, const QString& database, const QString& file, unsigned options,
        QString& error, const LineHandler& onLine);

    QString m_user;
    QString m_password;
};
