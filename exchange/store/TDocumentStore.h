#pragma once

#include "TDocInfo.h"
#include "TDocument.h"
#include "TDocumentExport.h"
#include "TDocumentImport.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

class ClientDataSet;
class TDatabase;
class FbConnection;
class FbStatement;
class FbTransaction;

struct TFolderRow
{
    int ID = 0;
    int ID_PARENT = 0;
    QString FOLDERNAME;
};

// The local document store on one thread's pair of connections: the DOCS rows, the FILES blobs, the
// body cache "files/" beside the program, the user's folders and the small query routines other parts
// use. Every operation on the main connection, from any thread, holds the one store lock; an import
// holds it as a whole. Operations report failures as a false result with the text in `error`.
// The import and the export are classes of their own (TDocumentImport, TDocumentExport) behind the store,
// which callers reach through the store's entry points below.
class TDocumentStore
{
public:
    struct Hooks
    {
        // The own participant IDs (compared in upper case).
        std::function<QStringList()> ownParticipantIds;
        // The per-run temporary folder, for answers written without a target of their own.
        std::function<QString()> tempDir;
        TDocInfoSources card;
    };

    explicit TDocumentStore(TDatabase& db, Hooks hooks = {});
    ~TDocumentStore();
    TDocumentStore(const TDocumentStore&) = delete;
    TDocumentStore& operator=(const TDocumentStore&) = delete;

    // Serialises every write to the database of this process.
    static QMutex& StoreLock();
    // The body cache folder with a trailing '/', created when missing.
    static QString GetStorageDir();
    // The cache file of a stored body: "files/<GUID>.file"; its detached signatures take ".sig" and
    // ".p7s" after it. Every path into the cache is made here.
    static QString CacheFilePath(const QString& fileGuid);
    // Removes the temporary files a store or export killed half-way left in the cache folder (a copy written
    // under its temporary name, never put in place); for the start, before anything writes there. Returns
    // how many went.
    static int RemoveCacheLeftovers();
    // `folder` + the base name of `fileName`, cleaned (SenderFileNames::Clean): a name from a packet or a
    // row never leads out of the folder ("a/../../x" gives "x") nor carries a line break; an empty or dot
    // name gives "document".
    static QString ExportTargetPath(const QString& folder, const QString& fileName);

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // ---- Documents ---------------------------------------------------------------------------
    [[nodiscard]] bool DB_GetDocumentInfo(const QString& fileGuid, TDocument& doc, QString& error);
    // Stores one document, or one with its detached signature: TDocumentImport.
    [[nodiscard]] bool DB_ImportFile(TDocument& doc, QString& error) { return m_import.DB_ImportFile(doc, error); }
    [[nodiscard]] bool DB_ImportFile(TDocument& doc, TDocument& signature, QString& error)
    {
        return m_import.DB_ImportFile(doc, signature, error);
    }
    bool LastImportRefused() const { return m_import.LastImportRefused(); }
    bool LastImportPassedOver() const { return m_import.LastImportPassedOver(); }
    [[nodiscard]] bool DB_DeleteFile(const TDocument& doc, QString& error);
    [[nodiscard]] bool DB_DocumentSetStatus(
        const QString& fileGuid, int status, QString& error, const QDateTime& statusTime);
    [[nodiscard]] bool DB_DocumentSetRead(const QString& fileGuid, QString& error);
    // The status text and code of one row, as the answer commands set them after a hand-over. False with
    // the error when no row has that GUID.
    [[nodiscard]] bool UpdateStatus(const TDocument& doc, QString& error);
    // Start-up repair: a document still waiting for an answer whose answer title or clarification
    // notice is stored becomes answered or refused.
    // `changed`, when given, receives the number of documents whose status it set.
    bool DB_RestoreDocsStatus(int* changed = nullptr);

    // ---- Statements for other parts -----------------------------------------------------------
    // Runs a statement on the main connection; a valid dt1/dt2 is bound as the parameter ":DT1"/":DT2".
    [[nodiscard]] bool ExecuteQuery(
        const QString& sql, QString& error, const QDateTime& dt1 = {}, const QDateTime& dt2 = {});
    // Appends every row of a SELECT on the read connection to the open table: each field whose name is
    // also a result column takes that column's value, other fields stay empty. Nothing is emptied first.
    [[nodiscard]] bool QueryToCDS(const QString& sql, ClientDataSet& dataset, QString& error, const QDateTime& dt1 = {},
        const QDateTime& dt2 = {});
    // Rows of a SELECT on the read connection, one map of column name to value per row.
    [[nodiscard]] bool QueryRows(const QString& sql, QList<QVariantMap>& rows, QString& error,
        const QDateTime& dt1 = {}, const QDateTime& dt2 = {});
    // The same with each named parameter (":NAME") bound to its value.
    [[nodiscard]] bool QueryRows(
        const QString& sql, const QVariantMap& params, QList<QVariantMap>& rows, QString& error);
    // The column of every row as "'a','b'"; "''" when there is none. Apostrophes inside a value are
    // doubled, so the list stays one SQL literal per value.
    [[nodiscard]] bool GetValuesFromSQLRequest(
        const QString& fieldName, const QString& sql, QString& values, QString& error);
    [[nodiscard]] bool TEST_Query(const QString& sql, QString& error);

    // ---- Export: TDocumentExport ------------------------------------------------------------------
    [[nodiscard]] bool Q_ExportFile(TDocument& doc, QString& error, int flags)
    {
        return m_export.Q_ExportFile(doc, error, flags);
    }
    [[nodiscard]] bool DB_ExportFile(TDocument& doc, QString& error, int flags)
    {
        return m_export.DB_ExportFile(doc, error, flags);
    }
    [[nodiscard]] bool DB_ExportFileEXT(TDocument& doc, QString& error, int flags)
    {
        return m_export.DB_ExportFileEXT(doc, error, flags);
    }
    [[nodiscard]] bool DB_ExportP7S_File(const QString& fileGuid, const QString& targetFile, QString& signatureFile,
        QString& secondSignatureFile, QString& error)
    {
        return m_export.DB_ExportP7S_File(fileGuid, targetFile, signatureFile, secondSignatureFile, error);
    }

    // ---- Folders -------------------------------------------------------------------------------
    [[nodiscard]] bool DB_GetFolders(QList<TFolderRow>& folders, QString& error);
    int Get_FolderNewID(const QString& folderName);
    [[nodiscard]] bool DB_FolderCreate(const QString& folderName, QString& error);
    [[nodiscard]] bool DB_FolderRename(int folderId, const QString& folderName, QString& error);
    [[nodiscard]] bool DB_FolderDelete(int folderId, QString& error);
    [[nodiscard]] bool DB_DocumentSetFolder(const QString& fileGuid, int folderId, QString& error);

private:
    // The import runs on the store's statements and status change.
    friend class TDocumentImport;

    // The import's statements, prepared once on the main connection and reused (bound anew each time).
    FbStatement* statement(FbTransaction& tr, const QString& sql, QString& error);
    // A prepared SELECT opened for the one parameter :FILEGUID; null with the error when it fails.
    FbStatement* openCached(FbTransaction& tr, const QString& sql, const QString& fileGuid, QString& error);
    [[nodiscard]] bool runCached(FbTransaction& tr, const QString& sql,
        std::initializer_list<std::pair<QString, QVariant>> params, QString& error, qint64* rows = nullptr);
    [[nodiscard]] bool signatureBlobGuids(FbTransaction& tr, const QString& guid, QStringList& guids, QString& error);
    [[nodiscard]] bool deleteRows(FbTransaction& tr, const QString& guid, QString& error, bool* docsDeleted);
    [[nodiscard]] bool setStatus(
        FbTransaction& tr, const QString& guid, int status, const QDateTime& statusTime, QString& error);
    bool isOwnParticipant(const QString& id) const;

    TDatabase& m_db;
    Hooks m_hooks;
    std::map<QString, std::unique_ptr<FbStatement>> m_statements;
    TDocumentImport m_import;
    TDocumentExport m_export;
};
