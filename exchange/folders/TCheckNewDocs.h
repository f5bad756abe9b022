#pragma once

#include "Clock.h"
#include "TPacketImport.h"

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
// Two clients may watch the same exchange folders: the work name carries this client's mark, and the
// rename that gives it either wins or finds the packet gone (taken by the other client, which is no
// error). A marked leftover is put back only by its owner, or by anyone once its owner has stopped: the
// owner's run marker (the single-instance lock), named in a small file ".<mark>.owner" in the folder, is
// no longer held.
//
// A packet that cannot be loaded is read again while it may still be being written; still unreadable
// after kSetAsideAttempts turns or kSetAsideSeconds, it is set aside as ".bad". Packets not tried before
// go ahead of ones that failed.
//
// An entry under a packet's name that no turn can ever read (a FIFO, a folder, a device or a link to one, a
// name of more than 250 bytes or one that is no UTF-8) is passed over: never opened nor renamed, written to
// "Errors" once, counted among the waiting packets, and no reason to look again before the next turn.
//
// The object lives as long as the data module: it remembers which failures the user and the "Errors" log
// were already told about, so a packet that fails the same way at every turn shows its message and
// writes its lines (its own and the store's) once. Only the worker uses it while a turn runs.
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
        // The task is told to finish; checked between the steps, before every file and before every row
        // of a packet (the row in hand is finished, the packet is left under its own name for the next
        // start, which reads it again).
        std::function<bool()> terminated;
        // Message 100: files found, 1-based index of the file.
        std::function<void(int count, int index)> progress;
        // Message 101: a text for the user, once per turn with every packet's text of the turn. Unset when
        // no task runs the read (nothing is shown or copied).
        std::function<void(const QString& text)> userMessage;
        // The clock whose local time dates the folders and the packets set aside; the machine's when not set.
        const TClock* clock = nullptr;
        // Sleeps; wakes early when told to finish. A plain sliced sleep when not set.
        std::function<void(int ms)> sleep;
        // The program version's build number compared with the update file's; FileVersion_Build when not set.
        std::function<QString(const QString& file)> buildOf;
        // This client's run marker (its single-instance lock file); the program folder's ".run" when not set.
        std::function<QString()> runMarker;
    };

    static constexpr int kStartCode = 1234;
    static constexpr int kMsgProgress = 100;
    static constexpr int kMsgUser = 101;
    // At most this many packets of one folder in one turn.
    static constexpr int kMaxFilesPerTurn = 1000;
    // A packet that still does not load after this many turns, or this long after its first failed turn,
    // is set aside as ".bad".
    static constexpr int kSetAsideAttempts = 20;
    static constexpr int kSetAsideSeconds = 600;

    TCheckNewDocs();
    explicit TCheckNewDocs(Hooks hooks);
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // One turn in the worker, on the worker's own store and directory. Returns NewVersionFound.
    bool Execute(quint16 code, int delaySeconds, const Folders& folders, TDocumentStore& store, TUsersDirectory& users);

    // The scan of one folder. False when some packet failed; the user texts of the packets are collected.
    [[nodiscard]] bool Task_ReadDirCF(
        const QString& folder, const QString& extension, QString& ErrorText, QString& UserText);
    // Reads one packet (under its work name; `packetName` is the path under its own name, which names its
    // copies) and imports its rows.
    [[nodiscard]] bool ReadCF(
        const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText);

    // What waits in a folder after a turn: every entry under the packet's extension, a failed move's
    // ".finish" or a work name ".work.wait" kept by a failed store, counted once whatever it is; `untried` of them the
    // turn has not settled (arrived during it, or beyond the packets one turn takes), which a check 5 s later is for.
    struct Waiting
    {
        int count = 0;
        int untried = 0;
    };
    // Main thread, once the turn has ended.
    Waiting WaitingIn(const QString& folder, const QString& extension) const;
    // Why the entry `rawName` of `folder` can never be read as a packet; empty for one that may be. Looks at
    // the entry without opening it.
    static QString NeverReadable(const QString& folder, const QByteArray& rawName);

    // The cause of a failed store as the user reads it: what happened in plain words first (no room on
    // the disk, a damaged database ...), then the store's own text.
    static QString ReadableStoreCause(const QString& error);

    // True when the update file carries a higher build number than the running program. An update that is
    // not newer is ignored with a line in the general log, once for each update file and build.
    bool Check_UpdateApp(const QString& updateFile) const;

    // Names of the rename protocol. `mark` is the client's mark ("qv-" and eight hex digits) that the work
    // name carries; the other names never carry one.
    static QString WorkName(const QString& name, const QString& mark = {});
    static QString LeftoverName(const QString& name, const QString& extension);
    static QString DoneName(const QString& workName, const QString& extension);
    static QString ChangeLastExtension(const QString& name, const QString& extension);
    // The mark a work or leftover name carries; empty when none.
    static QString MarkOf(const QString& name);
    // This client's mark: the same for every run from one program folder on one machine.
    QString Mark() const;
    // The file in `folder` that names the run marker of the client with `mark`.
    static QString OwnerFile(const QString& folder, const QString& mark);

    // The refused document as the user knows it: kind word, number and date; empty when unknown.
    static QString DescribeDocument(const QString& file);
    static QString KindWord(DocKind type);

    void SetStore(TDocumentStore* store) { m_store = store; }
    void SetExchangeFolders(const QStringList& folders) { m_exchangeFolders = folders; }

private:
    enum class Outcome {
        Imported,
        Failed, // kept and read again at the next turn (a row that could not be stored)
        Unreadable, // does not load: read again for a while, then set aside
        SetAside, // renamed ".bad" already
        Waiting, // may still be being written: read at the next turn without a word
        Stopped, // the program is closing: put back under its own name and read whole at the next start
    };
    // A packet's failed turns, under its own name.
    struct Failure
    {
        QDateTime first;
        int attempts = 0;
        QString logged; // the last text written to "Errors" for it
        QStringList loggedLines; // the lines of its read (the store's) written with it
        bool setAsideFailed = false; // its rename to ".bad" failed and was told
    };
    enum class Take { Taken, Gone, Failed };

    // `logLines` gets the "Errors" lines the read wrote (the store's), held back for the caller.
    Outcome readPacket(const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText,
        QStringList& logLines);
    // The entries of `folder` under `extension` that can never be read, by their names' bytes; each is
    // told once while it stays.
    QSet<QByteArray> passOver(const QString& folder, const QString& extension);
    static QString packetKey(const QString& folder, const QString& name, const QString& extension);
    void reportToUser(const QString& fileName, const QString& packetName, const QString& describedFile,
        const QList<TPacketImport::StoreFailure>& failures, QString& UserText);
    // Hands the turn's gathered texts to the user in one message.
    void flushUserMessages();
    Take take(const QString& folder, const QString& packet, const QString& extension, QString& work) const;
    void putBackLeftovers(const QString& folder, const QString& extension) const;
    bool ownerRuns(const QString& folder, const QString& mark) const;
    void writeOwnerFile(const QString& folder) const;
    [[nodiscard]] bool setAside(const QString& work, const QString& own, QString& error) const;
    QString runMarker() const;
    QDateTime now() const;
    bool terminated() const { return m_hooks.terminated && m_hooks.terminated(); }

    Hooks m_hooks;
    TDocumentStore* m_store = nullptr;
    QStringList m_exchangeFolders;
    // Packet (under its own name) -> the user text already shown for it.
    QHash<QString, QString> m_reported;
    QSet<QString> m_seenThisTurn;
    // The texts for the user gathered while a turn runs, shown together at its end.
    QStringList m_pendingMessages;
    bool m_gathering = false;
    // Packet (under its own name) -> its failed turns; only packets still in their folder.
    QHash<QString, Failure> m_failures;
    // Entries passed over (the folder's and the name's bytes) -> the reason written to "Errors".
    QHash<QByteArray, QString> m_passedOver;
    // Packets (packetKey) this turn read and left in their folder; they wait for the next turn.
    QSet<QString> m_settled;
    // Extension of a scan -> the scan's failure text last written to the general log.
    QHash<QString, QString> m_scanLogged;
    // The ignored update last written to the log: its path and build.
    mutable QString m_ignoredUpdateLogged;
};
