#pragma once

#include "TDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ClientDataSet;
class TDocumentStore;

// The rows of an incoming ".CF2" or a result ".CF1.ok" packet turned into stored documents: each accepted
// row is stored with its detached signature, each refused one becomes a text for the user and, for an
// answer title, puts its parent back to waiting for an answer.
//
// Every row counts: the import fails when any accepted row could not be stored, so the packet is kept
// and read again rather than moved away with a document missing. Re-reading is harmless, as a GUID stored
// with the same body is passed over and stays as the user left it; a row whose GUID is stored with another
// body is refused (told to the user, nothing stored) and does not keep the packet back.
class TPacketImport
{
public:
    struct Hooks
    {
        // Now in UTC; the system clock when not set.
        std::function<QDateTime()> nowUtc;
        // The exchange folders; a document or signature file named by a packet is taken only from inside
        // one of them.
        std::function<QStringList()> exchangeFolders;
        // The program is closing: asked before every row, so the row in hand is finished and the rest
        // of the packet is left for the next start (which reads the packet again).
        std::function<bool()> terminated;
        // When set and true for a document's GUID, the document is stored already and stays as it is: its
        // row is passed over (a restore brings back only what its archive lacks, and keeps the archive's
        // statuses and folders).
        std::function<bool(const QString& fileGuid)> keepStored;
    };

    // A row that could not be stored: the document file (empty when it lies outside the exchange
    // folders), its name in the packet and the store's error.
    struct StoreFailure
    {
        QString file;
        QString fileName;
        QString error;
    };

    TPacketImport(TDocumentStore& store, Hooks hooks);

    // Imports every row of the loaded packet. True when every accepted row was stored (also when no row
    // was accepted); `ErrorText` holds the store's errors, `UserText` the refused rows, StoreFailures()
    // the rows that could not be stored. False when told to stop before the last row (Stopped()). Raises
    // DataSetError for a required field missing from the packet or a result code that is no number.
    [[nodiscard]] bool AnaliseCFRecords(ClientDataSet& dataset, QString& ErrorText, QString& UserText);

    const QList<StoreFailure>& StoreFailures() const { return m_storeFailures; }
    // The last import stopped before its last row because the program is closing.
    bool Stopped() const { return m_stopped; }

    // The document file of the last row that went into the user text (the one the message describes);
    // empty when there was none or its path is not inside the exchange folders. It may be missing or no
    // regular file: whoever reads it checks.
    QString DescribedFile() const { return m_describedFile; }

    // True when `path` lies inside one of `folders` (symbolic links resolved).
    static bool IsInsideFolders(const QString& path, const QStringList& folders);

    // Seller titles that wait for the user's answer.
    static bool IsAwaitingAnswerType(DocKind type);
    // Answer titles whose refusal puts their parent back to waiting.
    static bool IsAnswerType(DocKind type);

    // The GUID of a document's detached signature: the same signature of the same document always gets the
    // same one, so reading a packet again finds its signature stored instead of storing it twice.
    static QString SignatureGuid(const QString& documentGuid, const QString& signatureSha1);

    // The send time of a packet row: "yyyyMMddThhmmss" gets its colons, then the ISO form is read;
    // invalid when it does not read.
    static QDateTime ParseSendTime(const QString& text);

private:
    // What a path named by a packet row may be used for.
    enum class FileCheck {
        Usable, // a regular file inside the exchange folders, of one link
        NotFound, // missing, or a FIFO, socket, device or folder: never opened
        Outside, // outside the exchange folders, or a hard link that may name a file of elsewhere
    };
    static FileCheck checkFile(const QString& path, const QStringList& folders);
    QDateTime nowUtc() const;

    TDocumentStore& m_store;
    Hooks m_hooks;
    QString m_describedFile;
    QList<StoreFailure> m_storeFailures;
    bool m_stopped = false;
};
