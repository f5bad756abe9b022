#include "TDocumentStore.h"
#include "AppPaths.h"
#include "DocKinds.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "SenderFileNames.h"
#include "StoreSql.h"
#include "TDatabase.h"
#include "Unit_Functions.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

// The store's own parts live beside this file: TDocumentImport (rows, blobs, the cache copy) and
// TDocumentExport as classes of their own, StoreFolders and StoreQueries as parts of this class; the
// statement helpers they share are in StoreSql.

using namespace Qt::StringLiterals;
using namespace StoreSql;

TDocumentStore::TDocumentStore(TDatabase& db, Hooks hooks)
    : m_db(db)
    , m_hooks(std::move(hooks))
    , m_import(*this)
    , m_export(
          db, [this] { return m_hooks.tempDir ? m_hooks.tempDir() : QString(); }, [this] { return m_hooks.card.clock; })
{
}

TDocumentStore::~TDocumentStore() = default;

FbStatement* TDocumentStore::statement(FbTransaction& tr, const QString& sql, QString& error)
{
    std::unique_ptr<FbStatement>& slot = m_statements[sql];
    if (!slot || !slot->isPrepared()) {
        // Prepared on an attachment that has since been closed (maintenance reconnects): prepare again.
        slot = std::make_unique<FbStatement>(m_db.dbMain());
        if (!slot->prepare(tr, sql, error)) {
            slot.reset();
            return nullptr;
        }
    }
    slot->closeCursor();
    slot->clearBindings();
    return slot.get();
}

FbStatement* TDocumentStore::openCached(FbTransaction& tr, const QString& sql, const QString& fileGuid, QString& error)
{
    FbStatement* st = statement(tr, sql, error);
    if (!st)
        return nullptr;
    st->bind(u"FILEGUID"_s, fileGuid);
    return st->open(tr, error) ? st : nullptr;
}

bool TDocumentStore::runCached(FbTransaction& tr, const QString& sql, Params params, QString& error, qint64* rows)
{
    FbStatement* st = statement(tr, sql, error);
    if (!st)
        return false;
    for (const auto& [name, value] : params)
        st->bind(name, value);
    if (!st->execute(tr, error))
        return false;
    if (rows)
        *rows = st->rowsAffected();
    return true;
}

QMutex& TDocumentStore::StoreLock()
{
    static QMutex lock;
    return lock;
}

QString TDocumentStore::GetStorageDir()
{
    const QString dir = AppPaths::ProgramSubdir(u"files"_s);
    QDir().mkpath(dir);
    return dir;
}

QString TDocumentStore::CacheFilePath(const QString& fileGuid)
{
    return GetStorageDir() + fileGuid + u".file"_s;
}

int TDocumentStore::RemoveCacheLeftovers()
{
    // The names the cache's writers give a copy before it is renamed into place: the import's
    // "<target>.~<32 hex>" and the atomic writer's ".<target>.<12 hex>.~new".
    static const QRegularExpression temporary(u"(\\.~[0-9a-f]{32}|^\\..+\\.[0-9a-f]{12}\\.~new)$"_s);
    const QString dir = GetStorageDir();
    int removed = 0;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!temporary.match(name).hasMatch())
            continue;
        if (QFile::remove(dir + name))
            ++removed;
        else
            XLog(u"Не удалось удалить временный файл ["_s + dir + name + u"]"_s, u"Errors"_s);
    }
    if (removed > 0)
        XLog(u"Удалены временные файлы, оставленные прерванным сохранением документов: "_s + QString::number(removed));
    return removed;
}

QString TDocumentStore::ExportTargetPath(const QString& folder, const QString& fileName)
{
    QString name = SenderFileNames::Clean(fileName);
    if (name.isEmpty())
        name = u"document"_s;
    QString dir = folder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + name;
}

bool TDocumentStore::isOwnParticipant(const QString& id) const
{
    if (!m_hooks.ownParticipantIds)
        return false;
    const QString upper = id.toUpper();
    for (const QString& own : m_hooks.ownParticipantIds()) {
        if (own.toUpper() == upper)
            return true;
    }
    return false;
}

// ---- Documents ---------------------------------------------------------------------------------

bool TDocumentStore::DB_GetDocumentInfo(const QString& fileGuid, TDocument& doc, QString& error)
{
    error.clear();
    XLog(u"Запрос GetDocumentInfo("_s + fileGuid + u")..."_s);
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    if (!tr.start(error) || !readDocument(m_db.dbRead(), tr, fileGuid, doc, error)) {
        error = kQueryError + error;
        XLog(u"Запрос GetDocumentInfo("_s + fileGuid + u")... Ошибка: "_s + error);
        return false;
    }
    XLog(u"Запрос GetDocumentInfo("_s + fileGuid + u")... выполнен"_s);
    return true;
}

bool TDocumentStore::deleteRows(FbTransaction& tr, const QString& guid, QString& error, bool* docsDeleted)
{
    // The document goes with its detached signatures; their blobs stay. Two statements rather than one
    // with OR: the engine cannot combine the two indexes for a parameter and would scan the table.
    const QString docSql = u"DELETE FROM DOCS WHERE FILEGUID = :FILEGUID"_s;
    const QString signaturesSql = u"DELETE FROM DOCS WHERE PARENTFILEGUID = :FILEGUID AND FILETYPE = %1"_s.arg(
        DocKinds::DetachedSignature.code());
    const QString docsSql = docSql + u";\r\n"_s + signaturesSql;
    const QString filesSql = u"DELETE FROM FILES WHERE FILEGUID = :FILEGUID"_s;
    bool ok = true;
    qint64 rows = 0, signatureRows = 0;
    QString stepError;
    XLog(u"Удаление из базы документа: "_s + guid + kCrLf + docsSql + kCrLf);
    // The blobs of the signature rows go with them: a blob without its row is never exported nor
    // deleted again. Their GUIDs are read first, so each blob goes through the key.
    QStringList signatureGuids;
    bool docsOk = signatureBlobGuids(tr, guid, signatureGuids, stepError);
    qint64 signatureBlobs = 0;
    for (const QString& sigGuid : std::as_const(signatureGuids)) {
        qint64 n = 0;
        if (!docsOk
            || !runCached(
                tr, u"DELETE FROM FILES WHERE FILEGUID = :FILEGUID"_s, {{u"FILEGUID"_s, sigGuid}}, stepError, &n)) {
            docsOk = false;
            break;
        }
        signatureBlobs += n;
    }
    docsOk = docsOk && runCached(tr, docSql, {{u"FILEGUID"_s, guid}}, stepError, &rows)
        && runCached(tr, signaturesSql, {{u"FILEGUID"_s, guid}}, stepError, &signatureRows);
    if (docsOk) {
        XLog(u"Удаление из базы документа: "_s + guid + u", удалено записей с документами: "_s
            + QString::number(rows + signatureRows));
    } else {
        XLog(u"Ошибка при удалении документа из базы: FILEGUID="_s + guid + kCrLf + docsSql, u"Errors"_s);
        error = stepError;
        ok = false;
    }
    if (docsDeleted)
        *docsDeleted = docsOk;
    XLog(u"Удаление из базы файла: "_s + guid + kCrLf + filesSql + kCrLf);
    if (runCached(tr, filesSql, {{u"FILEGUID"_s, guid}}, stepError, &rows)) {
        XLog(u"Удаление из базы файла: "_s + guid + u", удалено записей с файлами: "_s
            + QString::number(rows + signatureBlobs));
    } else {
        XLog(u"Ошибка при удалении файла из базы: FILEGUID="_s + guid + kCrLf + filesSql, u"Errors"_s);
        error = stepError;
        ok = false;
    }
    return ok;
}

bool TDocumentStore::signatureBlobGuids(FbTransaction& tr, const QString& guid, QStringList& guids, QString& error)
{
    FbStatement* st = openCached(tr,
        u"SELECT FILEGUID FROM DOCS WHERE PARENTFILEGUID = :FILEGUID AND FILETYPE = %1"_s.arg(
            DocKinds::DetachedSignature.code()),
        guid, error);
    if (!st)
        return false;
    while (st->next(error))
        guids << st->value(0).toString();
    st->closeCursor();
    return error.isEmpty();
}

bool TDocumentStore::DB_DeleteFile(const TDocument& doc, QString& error)
{
    error.clear();
    QMutexLocker lock(&StoreLock());
    FbTransaction tr(m_db.dbMain());
    if (!tr.start(error))
        return false;
    // A blob left behind when its row went is only space; rows that stay while their signatures' blobs
    // went are a document that can no longer be sent on. Then nothing of the change is kept.
    bool docsDeleted = false;
    if (!deleteRows(tr, doc.FILEGUID.toUpper(), error, &docsDeleted) && !docsDeleted)
        return false;
    QString commitError;
    if (!tr.commit(commitError)) {
        error = commitError;
        return false;
    }
    return docsDeleted;
}

bool TDocumentStore::setStatus(
    FbTransaction& tr, const QString& guid, int status, const QDateTime& statusTime, QString& error)
{
    const QString sql = statusTime.isValid()
        ? u"UPDATE DOCS SET ID_STATUS = :ID_STATUS, DT_STATUS = :DT_STATUS WHERE FILEGUID = :FILEGUID"_s
        : u"UPDATE DOCS SET ID_STATUS = :ID_STATUS WHERE FILEGUID = :FILEGUID"_s;
    return run(m_db.dbMain(), tr, sql,
        {{u"ID_STATUS"_s, status}, {u"DT_STATUS"_s, statusTime}, {u"FILEGUID"_s, guid.toUpper()}}, error);
}

bool TDocumentStore::DB_DocumentSetStatus(
    const QString& fileGuid, int status, QString& error, const QDateTime& statusTime)
{
    error.clear();
    QMutexLocker lock(&StoreLock());
    FbTransaction tr(m_db.dbMain());
    if (!tr.start(error) || !setStatus(tr, fileGuid, status, statusTime, error) || !tr.commit(error)) {
        error = kQueryError + error;
        return false;
    }
    return true;
}

bool TDocumentStore::DB_DocumentSetRead(const QString& fileGuid, QString& error)
{
    error.clear();
    Log(u"@DB_DocumentSetRead("_s + fileGuid + u")..."_s);
    const bool ok = runOnMain(m_db, u"UPDATE DOCS SET USERVIEWDOC = '.' WHERE FILEGUID = :FILEGUID"_s,
        {{u"FILEGUID"_s, fileGuid.toUpper()}}, error);
    if (!ok)
        error = kQueryError + error;
    Log(u"@DB_DocumentSetRead("_s + fileGuid + u") finish"_s);
    return ok;
}

bool TDocumentStore::UpdateStatus(const TDocument& doc, QString& error)
{
    error.clear();
    QString text = doc.STATUS;
    if (doc.DT_STATUS.isValid())
        text += u" статус установлен: "_s + doc.DT_STATUS.toString(u"yyyy.MM.dd hh:mm:ss"_s);
    qint64 rows = 0;
    if (!runOnMain(m_db, u"UPDATE DOCS SET STATUS = :STATUS, ID_STATUS = :ID_STATUS WHERE FILEGUID = :FILEGUID"_s,
            {{u"STATUS"_s, text}, {u"ID_STATUS"_s, doc.ID_STATUS}, {u"FILEGUID"_s, doc.FILEGUID.toUpper()}}, error,
            &rows)) {
        XLog(u"Ошибка "_s + error, u"Errors"_s);
        return false;
    }
    // A status that reached no row was not written: the caller must not count it.
    if (rows == 0) {
        error = u"Документ не найден в базе данных: FILEGUID="_s + doc.FILEGUID.toUpper();
        XLog(u"Ошибка "_s + error, u"Errors"_s);
        return false;
    }
    return true;
}

bool TDocumentStore::DB_RestoreDocsStatus(int* changed)
{
    XLog(u"DB_RestoreDocsStatus.Start ..."_s);
    int written = 0;
    if (changed)
        *changed = 0;
    QStringList guids;
    auto collect = [&](const QString& sql, QString& error) {
        FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
        FbStatement st(m_db.dbRead());
        if (!tr.start(error) || !st.prepare(tr, sql, error) || !st.open(tr, error))
            return false;
        while (st.next(error))
            guids << st.value(0).toString();
        return error.isEmpty();
    };
    auto apply = [&](int status) {
        const QString sql = u"UPDATE DOCS SET ID_STATUS = %1 WHERE FILEGUID = :FILEGUID"_s.arg(status);
        int number = 0;
        for (const QString& guid : std::as_const(guids)) {
            XLog(u"SQL["_s + QString::number(++number) + u"]"_s + sql);
            QString error;
            if (!runOnMain(m_db, sql, {{u"FILEGUID"_s, guid}}, error))
                XLog(u"DB_RestoreDocsStatus. Запрос списка - Ошибка: "_s + sql + kCrLf + error);
            else
                ++written;
        }
        if (changed)
            *changed = written;
    };

    // A list is collected and each of its documents given the status; a list that cannot be read stops the
    // repair. The log lines are each list's own.
    auto restoreList = [&](const QString& sql, const QString& failedLine, const QString& countLine, int status) {
        QString error;
        if (!collect(sql, error)) {
            XLog(failedLine + sql + kCrLf + error);
            return false;
        }
        XLog(countLine + QString::number(guids.size()));
        apply(status);
        return true;
    };

    // Both lists are found from the answer rows, joined to their parents through the primary key: one pass
    // over the table for each list, however many documents wait (one pass per seller-title type took
    // seconds at start-up with a hundred thousand documents).
    XLog(u"DB_RestoreDocsStatus.Get.Status_Agree.Start..."_s);
    const QString agreeSql = u"SELECT DISTINCT a.FILEGUID FROM DOCS b JOIN DOCS a ON a.FILEGUID = b.PARENTFILEGUID "
                             "WHERE b.FILETYPE IN ("_s
        + DocKinds::CodeList(DocKinds::RestoredAtStart) + u") AND a.ID_STATUS = 5 AND a.FILETYPE = b.FILETYPE - 1"_s;
    if (!restoreList(agreeSql, u"DB_RestoreDocsStatus. Запрос списка - Ошибка: "_s,
            u"DB_RestoreDocsStatus.Path.Status_Agree.Start... CDS.RecordCount="_s, DocStatus::Answered))
        return false;

    guids.clear();
    XLog(u"DB_RestoreDocsStatus.Get.Status_Cancel.Start..."_s);
    const QString refusedSql = u"SELECT DISTINCT a.FILEGUID FROM DOCS b JOIN DOCS a ON a.FILEGUID = b.PARENTFILEGUID "
                               "WHERE b.FILETYPE = %1 AND a.ID_STATUS = %2"_s.arg(DocKinds::ClarificationNotice.code())
                                   .arg(DocStatus::AwaitingAnswer);
    if (!restoreList(refusedSql, u"DB_RestoreDocsStatus70. Запрос списка - Ошибка: "_s,
            u"DB_RestoreDocsStatus.Path.Status_Cancel.Start...CDS.RecordCount="_s, DocStatus::Refused))
        return false;
    XLog(u"DB_RestoreDocsStatus.End"_s);
    return true;
}
