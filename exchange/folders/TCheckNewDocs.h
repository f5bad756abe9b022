#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentStore;
class TUsersDirectory;

// The worker side of the incoming check: one turn looks into the CF1 folder for the results of the own
// hand-overs (".CF1.ok") and into the CF2 folder for incoming documents (".CF2"), imports every packet
// and moves it into "Обработанные/yyyyMMdd/", applies the users-directory answers and looks for an update.
//
// A packet is read only under its work name, so the workstation program and this program never read the
// same file at once; a packet whose import failed stays under that name and is renamed back and read
// again at the next turn. No rename replaces a file that is there already.
//
// The object lives as long as the data module: it remembers which failures the user was already told
// about, so a packet that fails the same way at every turn shows its message once. Only the worker uses
// it while a turn runs.
class TCheckNewDocs
{
public:
    // What the main thread fixes before a turn starts.
    struct Folders
    {
        QString CF1Dir;
        QString CF2Dir;
        QString RequestsDir;
        QString UpdateFileName;
    };

    struct Hooks
    {
        // The task is told to finish; checked between the steps and before every file.
        std::function<bool()> terminated;
        // Message 100: files found, 1-based index of the file.
        std::function<void(int count, int index)> progress;
        // Message 101: a text for the user. Unset when no task runs the read (nothing is shown or copied).
        std::function<void(const QString& text)> userMessage;
        // Local time; the system clock when not set.
        std::function<QDateTime()> now;
        // Sleeps; wakes early when told to finish. A plain sliced sleep when not set.
        std::function<void(int ms)> sleep;
        // The program version's build number compared with the update file's; FileVersion_Build when not set.
        std::function<QString(const QString& file)> buildOf;
    };

    static constexpr int kStartCode = 1234;
    static constexpr int kMsgProgress = 100;
    static constexpr int kMsgUser = 101;
    // At most this many packets of one folder in one turn.
    static constexpr int kMaxFilesPerTurn = 1000;

    explicit TCheckNewDocs(Hooks hooks = {});
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // One turn in the worker, on the worker's own store and directory. Returns NewVersionFound.
    bool Execute(quint16 code, int delaySeconds, const Folders& folders, TDocumentStore& store, TUsersDirectory& users);

    // The scan of one folder. False when some packet failed; the user texts of the packets are collected.
    bool Task_ReadDirCF(const QString& folder, const QString& extension, QString& ErrorText, QString& UserText);
    // Reads one packet (under its work name; `packetName` is the path under its own name, which names its
    // copies) and imports its rows.
    bool ReadCF(const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText);

    // True when the update file carries a higher build number than the running program.
    bool Check_UpdateApp(const QString& updateFile) const;

    // Names of the rename protocol.
    static QString WorkName(const QString& name);
    static QString LeftoverName(const QString& name, const QString& extension);
    static QString DoneName(const QString& workName, const QString& extension);
    static QString ChangeLastExtension(const QString& name, const QString& extension);

    // The refused document as the user knows it: kind word, number and date; empty when unknown.
    static QString DescribeDocument(const QString& file);
    static QString KindWord(int type);

    void SetStore(TDocumentStore* store) { m_store = store; }
    void SetExchangeFolders(const QStringList& folders) { m_exchangeFolders = folders; }

private:
    enum class Outcome { Imported, Failed, Waiting };
    Outcome readPacket(const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText);
    void reportToUser(
        const QString& fileName, const QString& packetName, const QString& describedFile, QString& UserText);
    QDateTime now() const;
    bool terminated() const { return m_hooks.terminated && m_hooks.terminated(); }

    Hooks m_hooks;
    TDocumentStore* m_store = nullptr;
    QStringList m_exchangeFolders;
    // Packet (under its own name) -> the user text already shown for it.
    QHash<QString, QString> m_reported;
    QSet<QString> m_seenThisTurn;
};
