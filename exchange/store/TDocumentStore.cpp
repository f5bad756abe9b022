#include "TDocumentStore.h"
#include "AppPaths.h"
#include "ClientDataSet.h"
#include "DocKinds.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"
#include "Unit_Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
const QString kQueryError = u"При запросе информации выявлена ошибка: "_s;
const QString kUpdateError = u"При обновлении информации выявлена ошибка: "_s;

using Params = std::initializer_list<std::pair<QString, QVariant>>;

// The answer rows of a document: the condition on FILETYPE, or empty when no answer is looked for.
QString answerCondition(int type, bool listExport)
{
    switch (DocKinds::AnswerLookupFor(type, listExport)) {
    case DocKinds::AnswerLookup::Clarification:
        return u"FILETYPE = %1"_s.arg(DocKinds::ClarificationNotice);
    case DocKinds::AnswerLookup::OwnOrClarification:
        return u"(FILETYPE = %1 OR FILETYPE = %2)"_s.arg(type + 1).arg(DocKinds::ClarificationNotice);
    case DocKinds::AnswerLookup::None:
        break;
    }
    return {};
}

bool prepareBound(FbStatement& st, FbTransaction& tr, const QString& sql, Params params, QString& error)
{
    if (!st.prepare(tr, sql, error))
        return false;
    for (const auto& [name, value] : params)
        st.bind(name, value);
    return true;
}

bool run(FbConnection& db, FbTransaction& tr, const QString& sql, Params params, QString& error, qint64* rows = nullptr)
{
    FbStatement st(db);
    if (!prepareBound(st, tr, sql, params, error) || !st.execute(tr, error))
        return false;
    if (rows)
        *rows = st.rowsAffected();
    return true;
}

// Runs one change in its own transaction on the main connection, under the store lock.
bool runOnMain(TDatabase& db, const QString& sql, Params params, QString& error, qint64* rows = nullptr)
{
    QMutexLocker lock(&TDocumentStore::StoreLock());
    FbTransaction tr(db.dbMain());
    if (!tr.start(error) || !run(db.dbMain(), tr, sql, params, error, rows))
        return false;
    return tr.commit(error);
}

const QString kDocColumns = u"FILENAME, FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, "
                            "AUTHORORGANIZATION, RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILESIZE, FILETYPE, "
                            "FILESHA1, PARENTFILEGUID, PARENTFILETYPE, ID_FOLDER, SUMMA"_s;

// Reads one DOCS row into a cleared record; no row leaves it cleared and is no error.
bool readDocument(FbConnection& db, FbTransaction& tr, const QString& guid, TDocument& doc, QString& error)
{
    DocumentClear(doc);
    FbStatement st(db);
    if (!prepareBound(st, tr, u"SELECT "_s + kDocColumns + u" FROM DOCS WHERE FILEGUID = :FILEGUID"_s,
            {{u"FILEGUID"_s, guid.toUpper()}}, error)
        || !st.open(tr, error))
        return false;
    if (!st.next(error))
        return error.isEmpty();
    doc.FILENAME = st.value(u"FILENAME"_s).toString();
    doc.FILEGUID = st.value(u"FILEGUID"_s).toString().toUpper();
    doc.DT_SEND = st.value(u"DT_SEND"_s).toDateTime();
    doc.DT_STATUS = st.value(u"DT_STATUS"_s).toDateTime();
    doc.ID_STATUS = st.value(u"ID_STATUS"_s).toInt();
    doc.ID_AUTHOR = st.value(u"ID_AUTHOR"_s).toString();
    doc.ID_RECIPIENT = st.value(u"ID_RECIPIENT"_s).toString();
    doc.AUTHORORGANIZATION = st.value(u"AUTHORORGANIZATION"_s).toString();
    doc.RECIPIENTORGANIZATION = st.value(u"RECIPIENTORGANIZATION"_s).toString();
    doc.DOCNAME = st.value(u"DOCNAME"_s).toString();
    doc.DOCNUMBER = st.value(u"DOCNUMBER"_s).toString();
    doc.FILESIZE = st.value(u"FILESIZE"_s).toLongLong();
    doc.FILETYPE = st.value(u"FILETYPE"_s).toInt();
    doc.FILESHA1 = st.value(u"FILESHA1"_s).toString();
    doc.PARENTFILEGUID = st.value(u"PARENTFILEGUID"_s).toString().toUpper();
    doc.PARENTFILETYPE = st.value(u"PARENTFILETYPE"_s).toInt();
    doc.ID_FOLDER = st.value(u"ID_FOLDER"_s).toInt();
    doc.SUMMA = st.value(u"SUMMA"_s).toString();
    return true;
}

// Writes a blob column of the current row to a file, replacing it only once the whole blob is there.
bool blobToFile(const FbStatement& st, int column, const QString& file, QString& error)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        error = u"Нет доступа на запись в файл: "_s + file;
        return false;
    }
    if (!st.readBlob(column, out, error)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        error = u"Ошибка при записи информации в файл: "_s + file + u" "_s + out.errorString();
        return false;
    }
    return true;
}

// Reads through to a source device and hashes what passes, so a body is read once on its way into a blob.
class HashingReader : public QIODevice
{
public:
    explicit HashingReader(QIODevice& source)
        : m_source(source)
        , m_hash(QCryptographicHash::Sha1)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    QString hex() const { return QString::fromLatin1(m_hash.result().toHex().toUpper()); }

protected:
    qint64 readData(char* data, qint64 len) override
    {
        const qint64 got = m_source.read(data, len);
        if (got > 0)
            m_hash.addData(QByteArrayView(data, got));
        if (got < 0)
            setErrorString(m_source.errorString());
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QIODevice& m_source;
    QCryptographicHash m_hash;
};

// Hashes what is written to it: the SHA-1 of a stored blob without holding the blob.
class HashingSink : public QIODevice
{
public:
    HashingSink()
        : m_hash(QCryptographicHash::Sha1)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QString hex() const { return QString::fromLatin1(m_hash.result().toHex().toUpper()); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        m_hash.addData(QByteArrayView(data, len));
        return len;
    }

private:
    QCryptographicHash m_hash;
};

bool sameSha1(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool copyFile(const QString& source, const QString& target)
{
    return File_Copy(source, target) == FileCopy_Done;
}

// A copy into the body cache: written under a temporary name beside the target and renamed over it, so a
// reader never sees half a file. The cache is a copy of the blob, so unlike a document the copy is not
// forced to the disk: after a crash a lost copy is written again from the blob by the next export.
//
// `expectedSha1`, when given, is the SHA-1 of the stored blob: a file that no longer matches it (changed
// after it was stored) is not put into the cache, so the cache never holds what the blob does not.
int copyIntoCache(const QString& source, const QString& target, const QString& expectedSha1 = {})
{
    if (!QFileInfo(source).isFile())
        return FileCopy_NoSource;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return FileCopy_NoTargetFolder;
    QFile in(source);
    QFile out(target + u".~"_s + Get_UUID());
    if (!OpenForReading(in) || !out.open(QIODevice::WriteOnly))
        return FileCopy_ReadWriteFailed;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(piece.data(), piece.size());
        if (got < 0 || (got > 0 && out.write(piece.constData(), got) != got)) {
            out.remove();
            return FileCopy_ReadWriteFailed;
        }
        if (got == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), got));
    }
    if (!expectedSha1.isEmpty() && !sameSha1(QString::fromLatin1(hash.result().toHex()), expectedSha1)) {
        out.remove();
        return FileCopy_ReadWriteFailed;
    }
    if (!out.flush()
        || ::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        out.remove();
        return FileCopy_ReadWriteFailed;
    }
    out.close();
    return FileCopy_Done;
}

} // namespace

TDocumentStore::TDocumentStore(TDatabase& db, Hooks hooks)
    : m_db(db)
    , m_hooks(std::move(hooks))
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

QString TDocumentStore::ExportTargetPath(const QString& folder, const QString& fileName)
{
    QString name = fileName;
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1).trimmed();
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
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

bool TDocumentStore::DB_ImportFile(TDocument& doc, QString& error)
{
    return importDocuments({&doc}, error);
}

bool TDocumentStore::DB_ImportFile(TDocument& doc, TDocument& signature, QString& error)
{
    return importDocuments({&doc, &signature}, error);
}

bool TDocumentStore::importDocuments(const QList<TDocument*>& docs, QString& error)
{
    error.clear();
    m_lastRefused = false;
    for (TDocument* doc : docs) {
        doc->FILEGUID = doc->FILEGUID.toUpper();
        doc->PARENTFILEGUID = doc->PARENTFILEGUID.toUpper();
        // The GUID names the cache file: anything but a GUID could name another file.
        if (!IsValidGuid(doc->FILEGUID)) {
            error = u"Некорректный идентификатор документа: FILEGUID=["_s + doc->FILEGUID + u"] Файл ["_s
                + doc->FilePath + u"]"_s;
            XLog(u"Ошибка при сохранении файла в базу: "_s + error, u"Errors"_s);
            return false;
        }
        if (doc->FILETYPE == DocKinds::DetachedSignature && !IsValidGuid(doc->PARENTFILEGUID)) {
            error = u"Некорректный идентификатор документа подписи: PARENTFILEGUID=["_s + doc->PARENTFILEGUID
                + u"] Файл ["_s + doc->FilePath + u"]"_s;
            XLog(u"Ошибка при сохранении файла в базу: "_s + error, u"Errors"_s);
            return false;
        }
        // A row without its body would be listed but could never be opened.
        if (!QFileInfo(doc->FilePath).isFile()) {
            error = u"Не найден файл документа: FILEGUID="_s + doc->FILEGUID + u" Файл ["_s + doc->FilePath + u"]"_s;
            XLog(u"Ошибка при сохранении файла в базу: "_s + error, u"Errors"_s);
            return false;
        }
    }
    // The card is read from the files before the lock: it touches no table.
    QList<QDateTime> statusTimes;
    for (TDocument* doc : docs) {
        QDateTime statusTime = doc->DT_SEND;
        // A document whose card cannot be read is stored all the same: it is what came in.
        QString cardError;
        (void)Get_DocInfo(*doc, statusTime, cardError, m_hooks.card);
        statusTimes << statusTime;
    }
    // A signature stored together with its document describes the same document, as it would had it
    // been stored after it.
    for (qsizetype i = 1; i < docs.size(); ++i) {
        TDocument& sig = *docs[i];
        const TDocument& first = *docs.first();
        if (sig.FILETYPE == DocKinds::DetachedSignature && sig.PARENTFILEGUID == first.FILEGUID) {
            sig.AUTHORORGANIZATION = first.AUTHORORGANIZATION;
            sig.RECIPIENTORGANIZATION = first.RECIPIENTORGANIZATION;
            sig.DOCNUMBER = first.DOCNUMBER;
            sig.DocDateText = first.DocDateText;
        }
    }

    QMutexLocker lock(&StoreLock());
    FbTransaction tr(m_db.dbMain());
    if (!tr.start(error)) {
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + docs.first()->FILEGUID + u" Файл ["_s
                + docs.first()->FilePath + u"] "_s + error,
            u"Errors"_s);
        return false;
    }
    QList<bool> replaced(docs.size(), false);
    for (qsizetype i = 0; i < docs.size(); ++i) {
        if (!importRow(tr, *docs[i], statusTimes[i], error, replaced[i]))
            return false; // rolled back as the transaction goes
    }
    if (!tr.commit(error)) {
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + docs.first()->FILEGUID + u" Файл ["_s
                + docs.first()->FilePath + u"] "_s + error,
            u"Errors"_s);
        return false;
    }
    // The signatures of a replaced body went with its rows; their cache copies go too, before the new
    // signature takes the first place.
    const QString dir = GetStorageDir();
    for (qsizetype i = 0; i < docs.size(); ++i) {
        if (replaced[i] && docs[i]->FILETYPE != DocKinds::DetachedSignature) {
            QFile::remove(dir + docs[i]->FILEGUID + u".file.sig"_s);
            QFile::remove(dir + docs[i]->FILEGUID + u".file.p7s"_s);
        }
    }
    for (TDocument* doc : docs)
        copyToCache(*doc);
    return true;
}

bool TDocumentStore::storedSha1(FbTransaction& tr, const QString& guid, bool& found, QString& sha1, QString& error)
{
    found = false;
    sha1.clear();
    FbStatement* row = statement(tr, u"SELECT FILESHA1 FROM DOCS WHERE FILEGUID = :FILEGUID"_s, error);
    if (!row)
        return false;
    row->bind(u"FILEGUID"_s, guid);
    if (!row->open(tr, error))
        return false;
    found = row->next(error);
    if (found)
        sha1 = row->value(0).toString().trimmed();
    row->closeCursor();
    if (!error.isEmpty())
        return false;
    if (!found || !sha1.isEmpty())
        return true;
    // A row stored without its SHA-1: the blob tells what its body is.
    FbStatement* blob = statement(tr, u"SELECT DATA FROM FILES WHERE FILEGUID = :FILEGUID"_s, error);
    if (!blob)
        return false;
    blob->bind(u"FILEGUID"_s, guid);
    if (!blob->open(tr, error))
        return false;
    bool ok = true;
    if (blob->next(error)) {
        HashingSink sink;
        ok = blob->readBlob(0, sink, error);
        sha1 = sink.hex();
    }
    blob->closeCursor();
    return ok && error.isEmpty();
}

bool TDocumentStore::importRow(
    FbTransaction& tr, TDocument& doc, const QDateTime& statusTime, QString& error, bool& replaced)
{
    FbConnection& db = m_db.dbMain();
    replaced = false;
    auto fail = [&](const QString& message) {
        error = message;
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + doc.FILEGUID + u" Файл ["_s + doc.FilePath + u"] "_s
                + message,
            u"Errors"_s);
        return false;
    };

    // A GUID names one body. Storing it again is the re-read of a packet after a crash and replaces
    // the row with the same body; a different body under a stored GUID is refused before anything
    // changes, whoever sent it. The SHA-1 the caller measured settles it early; the one measured on the
    // way into the blob settles it for good.
    bool stored = false;
    QString storedHash;
    if (!storedSha1(tr, doc.FILEGUID, stored, storedHash, error))
        return fail(error);
    auto refuse = [&](const QString& newHash) {
        m_lastRefused = true;
        error = u"Документ с этим идентификатором уже получен с другим содержимым: FILEGUID="_s + doc.FILEGUID
            + u", SHA-1 полученного ранее: "_s + storedHash.toUpper() + u", SHA-1 нового: "_s + newHash.toUpper()
            + u", отправитель: "_s + doc.ID_AUTHOR + u" Файл ["_s + doc.FilePath + u"]"_s;
        XLog(error, u"Errors"_s);
        return false;
    };
    if (stored && !doc.FILESHA1.isEmpty() && !sameSha1(storedHash, doc.FILESHA1))
        return refuse(doc.FILESHA1);
    replaced = stored;

    // An answer takes its parent's total and names, and moves the parent's status.
    if (DocKinds::IsParent(doc.PARENTFILETYPE) && DocKinds::IsAnswerTo(doc.FILETYPE, doc.PARENTFILETYPE)) {
        TDocument parent;
        QString readError;
        if (!readDocument(db, tr, doc.PARENTFILEGUID, parent, readError))
            return fail(readError);
        if (!parent.FILEGUID.isEmpty()) {
            doc.SUMMA = parent.SUMMA;
            if (doc.AUTHORORGANIZATION.isEmpty()) {
                if (doc.ID_AUTHOR != parent.ID_AUTHOR) {
                    doc.AUTHORORGANIZATION = parent.RECIPIENTORGANIZATION;
                    doc.RECIPIENTORGANIZATION = parent.AUTHORORGANIZATION;
                } else {
                    doc.AUTHORORGANIZATION = parent.AUTHORORGANIZATION;
                    doc.RECIPIENTORGANIZATION = parent.RECIPIENTORGANIZATION;
                }
            }
            const int status = DocKinds::ParentStatusFor(doc.FILETYPE);
            if (status != 0) {
                if (!doc.DOCNAME.contains(u" № "_s))
                    doc.DOCNAME = doc.DOCNAME + u' ' + parent.DOCNAME;
                QString statusError;
                if (!setStatus(tr, doc.PARENTFILEGUID, status, statusTime, statusError))
                    return fail(statusError);
            }
        }
    }

    QString deleteError;
    if (!deleteRows(tr, doc.FILEGUID, deleteError, nullptr))
        return fail(deleteError);

    doc.USERVIEWDOC = isOwnParticipant(doc.ID_AUTHOR) ? u"."_s : QString();
    if (doc.DOCNUMBER.isEmpty())
        doc.DOCNUMBER = u"-"_s;

    // The blob is the master copy of the body; the import fails without it.
    FbStatement* exists = statement(tr, u"SELECT 1 FROM FILES WHERE FILEGUID = :FILEGUID"_s, error);
    if (!exists)
        return fail(error);
    exists->bind(u"FILEGUID"_s, doc.FILEGUID);
    if (!exists->open(tr, error))
        return fail(error);
    const bool hasBlob = exists->next(error);
    exists->closeCursor();
    if (!error.isEmpty())
        return fail(error);
    if (!hasBlob) {
        QFile body(doc.FilePath);
        auto blobFail = [&](const QString& message) {
            error = u"Ошибка. Исключение при импорте файла ["_s + doc.FilePath + u"] FILEGUID["_s + doc.FILEGUID
                + u"]: "_s + message;
            XLog(error, u"Errors"_s);
            return false;
        };
        // Never waits on the open: a FIFO put in the document's place since it was checked is refused.
        QString openError;
        if (!OpenForReading(body, &openError))
            return blobFail(openError);
        FbStatement* blob = statement(tr, u"INSERT INTO FILES (FILEGUID, DATA) VALUES (:FILEGUID, :DATA)"_s, error);
        if (!blob)
            return blobFail(error);
        // Streamed in pieces and hashed on the way: memory stays the same whatever the body's size.
        HashingReader reader(body);
        blob->bind(u"FILEGUID"_s, doc.FILEGUID);
        blob->bindBlob(u"DATA"_s, &reader);
        const bool written = blob->execute(tr, error);
        blob->clearBindings(); // the device goes out of scope
        if (!written)
            return blobFail(error);
        // The row describes the body that went into the blob, whatever was measured before.
        if (stored && !sameSha1(reader.hex(), storedHash))
            return refuse(reader.hex());
        doc.FILESHA1 = reader.hex();
    }

    QStringList columns = {u"DT_STATUS"_s, u"ID_STATUS"_s, u"ID_AUTHOR"_s, u"ID_RECIPIENT"_s, u"AUTHORORGANIZATION"_s,
        u"RECIPIENTORGANIZATION"_s, u"DOCNAME"_s, u"DOCNUMBER"_s, u"FILENAME"_s, u"FILESIZE"_s, u"FILETYPE"_s,
        u"FILESHA1"_s, u"FILEGUID"_s, u"PARENTFILEGUID"_s, u"PARENTFILETYPE"_s, u"ID_FOLDER"_s, u"STATUS"_s,
        u"USERVIEWDOC"_s};
    if (doc.DT_SEND.isValid())
        columns.prepend(u"DT_SEND"_s);
    if (!doc.SUMMA.isEmpty())
        columns << u"SUMMA"_s;
    QStringList placeholders;
    for (const QString& c : columns)
        placeholders << u':' + c;
    FbStatement insert(db);
    if (!insert.prepare(tr,
            u"INSERT INTO DOCS ("_s + columns.join(u", "_s) + u") VALUES ("_s + placeholders.join(u", "_s) + u')',
            error))
        return fail(error);
    insert.bind(u"DT_SEND"_s, doc.DT_SEND);
    insert.bind(u"DT_STATUS"_s, doc.DT_STATUS);
    insert.bind(u"ID_STATUS"_s, doc.ID_STATUS);
    insert.bind(u"ID_AUTHOR"_s, doc.ID_AUTHOR.toUpper());
    insert.bind(u"ID_RECIPIENT"_s, doc.ID_RECIPIENT.toUpper());
    insert.bind(u"AUTHORORGANIZATION"_s, doc.AUTHORORGANIZATION);
    insert.bind(u"RECIPIENTORGANIZATION"_s, doc.RECIPIENTORGANIZATION);
    insert.bind(u"DOCNAME"_s, doc.DOCNAME);
    insert.bind(u"DOCNUMBER"_s, doc.DOCNUMBER);
    insert.bind(u"FILENAME"_s, doc.FILENAME);
    insert.bind(u"FILESIZE"_s, doc.FILESIZE);
    insert.bind(u"FILETYPE"_s, doc.FILETYPE);
    insert.bind(u"FILESHA1"_s, doc.FILESHA1);
    insert.bind(u"FILEGUID"_s, doc.FILEGUID);
    insert.bind(u"PARENTFILEGUID"_s, doc.PARENTFILEGUID);
    insert.bind(u"PARENTFILETYPE"_s, doc.PARENTFILETYPE);
    insert.bind(u"ID_FOLDER"_s, doc.ID_FOLDER);
    insert.bind(u"SUMMA"_s, ConvertStrToFloat(doc.SUMMA));
    insert.bind(u"STATUS"_s, doc.STATUS);
    insert.bind(u"USERVIEWDOC"_s, doc.USERVIEWDOC);
    if (!insert.execute(tr, error))
        return fail(error);

    return true;
}

void TDocumentStore::copyToCache(const TDocument& doc)
{
    const QString dir = GetStorageDir();
    QString target;
    if (doc.FILETYPE == DocKinds::DetachedSignature) {
        target = dir + doc.PARENTFILEGUID + u".file.sig"_s;
        // A second signature (the one that came back with an answer) goes beside the first.
        if (FSizeX64(target) > 500)
            target = dir + doc.PARENTFILEGUID + u".file.p7s"_s;
    } else {
        target = dir + doc.FILEGUID + u".file"_s;
    }
    const int code = copyIntoCache(doc.FilePath, target, doc.FILESHA1);
    if (code != FileCopy_Done)
        XLog(u"Ошибка "_s + QString::number(code) + u" при копировании файла ["_s + doc.FilePath + u"] в ["_s + target
                + u"]"_s,
            u"Errors"_s);
}

bool TDocumentStore::deleteRows(FbTransaction& tr, const QString& guid, QString& error, bool* docsDeleted)
{
    // The document goes with its detached signatures; their blobs stay. Two statements rather than one
    // with OR: the engine cannot combine the two indexes for a parameter and would scan the table.
    const QString docSql = u"DELETE FROM DOCS WHERE FILEGUID = :FILEGUID"_s;
    const QString signaturesSql
        = u"DELETE FROM DOCS WHERE PARENTFILEGUID = :FILEGUID AND FILETYPE = %1"_s.arg(DocKinds::DetachedSignature);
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
    FbStatement* st = statement(tr,
        u"SELECT FILEGUID FROM DOCS WHERE PARENTFILEGUID = :FILEGUID AND FILETYPE = %1"_s.arg(
            DocKinds::DetachedSignature),
        error);
    if (!st)
        return false;
    st->bind(u"FILEGUID"_s, guid);
    if (!st->open(tr, error))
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

    // Both lists are found from the answer rows, joined to their parents through the primary key: one pass
    // over the table for each list, however many documents wait (one pass per seller-title type took
    // seconds at start-up with a hundred thousand documents).
    XLog(u"DB_RestoreDocsStatus.Get.Status_Agree.Start..."_s);
    const QString agreeSql = u"SELECT DISTINCT a.FILEGUID FROM DOCS b JOIN DOCS a ON a.FILEGUID = b.PARENTFILEGUID "
                             "WHERE b.FILETYPE IN ("_s
        + DocKinds::CodeList(DocKinds::RestoredAtStart) + u") AND a.ID_STATUS = 5 AND a.FILETYPE = b.FILETYPE - 1"_s;
    {
        QString error;
        if (!collect(agreeSql, error)) {
            XLog(u"DB_RestoreDocsStatus. Запрос списка - Ошибка: "_s + agreeSql + kCrLf + error);
            return false;
        }
    }
    XLog(u"DB_RestoreDocsStatus.Path.Status_Agree.Start... CDS.RecordCount="_s + QString::number(guids.size()));
    apply(DocStatus::Answered);

    guids.clear();
    XLog(u"DB_RestoreDocsStatus.Get.Status_Cancel.Start..."_s);
    const QString refusedSql = u"SELECT DISTINCT a.FILEGUID FROM DOCS b JOIN DOCS a ON a.FILEGUID = b.PARENTFILEGUID "
                               "WHERE b.FILETYPE = %1 AND a.ID_STATUS = %2"_s.arg(DocKinds::ClarificationNotice)
                                   .arg(DocStatus::AwaitingAnswer);
    QString error;
    if (!collect(refusedSql, error)) {
        XLog(u"DB_RestoreDocsStatus70. Запрос списка - Ошибка: "_s + refusedSql + kCrLf + error);
        return false;
    }
    XLog(u"DB_RestoreDocsStatus.Path.Status_Cancel.Start...CDS.RecordCount="_s + QString::number(guids.size()));
    apply(DocStatus::Refused);
    XLog(u"DB_RestoreDocsStatus.End"_s);
    return true;
}

// ---- Statements for other parts ------------------------------------------------------------------

namespace {
void bindDates(FbStatement& st, const QDateTime& dt1, const QDateTime& dt2)
{
    if (dt1.isValid())
        st.bind(u"DT1"_s, dt1);
    if (dt2.isValid())
        st.bind(u"DT2"_s, dt2);
}
} // namespace

bool TDocumentStore::ExecuteQuery(const QString& sql, QString& error, const QDateTime& dt1, const QDateTime& dt2)
{
    error.clear();
    QMutexLocker lock(&StoreLock());
    FbTransaction tr(m_db.dbMain());
    FbStatement st(m_db.dbMain());
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        return false;
    bindDates(st, dt1, dt2);
    return st.execute(tr, error) && tr.commit(error);
}

bool TDocumentStore::QueryRows(
    const QString& sql, QList<QVariantMap>& rows, QString& error, const QDateTime& dt1, const QDateTime& dt2)
{
    error.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        return false;
    bindDates(st, dt1, dt2);
    if (!st.open(tr, error))
        return false;
    while (st.next(error)) {
        QVariantMap row;
        for (int i = 0; i < st.columnCount(); ++i)
            row.insert(st.columnName(i), st.value(i));
        rows << row;
    }
    return error.isEmpty();
}

bool TDocumentStore::QueryToCDS(
    const QString& sql, ClientDataSet& dataset, QString& error, const QDateTime& dt1, const QDateTime& dt2)
{
    error.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        return false;
    bindDates(st, dt1, dt2);
    if (!st.open(tr, error))
        return false;
    try {
        // Which result column feeds which field, settled once.
        std::vector<std::pair<int, int>> map;
        for (int f = 0; f < dataset.FieldCount(); ++f) {
            const int column = st.columnIndex(dataset.FieldDefs()[f].name);
            if (column >= 0)
                map.emplace_back(f, column);
        }
        while (st.next(error)) {
            dataset.Append();
            for (const auto& [field, column] : map) {
                if (!st.isNull(column))
                    dataset.Field(field).SetValue(st.value(column));
            }
            dataset.Post();
        }
    } catch (const DataSetError& e) {
        if (dataset.DataSetState() != ClientDataSet::State::Browse)
            dataset.Cancel();
        error = e.message();
        return false;
    }
    return error.isEmpty();
}

bool TDocumentStore::GetValuesFromSQLRequest(
    const QString& fieldName, const QString& sql, QString& values, QString& error)
{
    error.clear();
    values.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (!tr.start(error) || !st.prepare(tr, sql, error) || !st.open(tr, error))
        return false;
    const int column = st.columnIndex(fieldName);
    QStringList list;
    while (st.next(error)) {
        if (column >= 0)
            list << u'\'' + st.value(column).toString().replace(u'\'', u"''"_s) + u'\'';
    }
    if (!error.isEmpty())
        return false;
    values = list.isEmpty() ? u"''"_s : list.join(u',');
    return true;
}

bool TDocumentStore::TEST_Query(const QString& sql, QString& error)
{
    error.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    return tr.start(error) && st.prepare(tr, sql, error) && st.open(tr, error);
}

// ---- Export ----------------------------------------------------------------------------------------

QString TDocumentStore::answerFilePath(TDocument& doc) const
{
    if (doc.AnswerFilePath.isEmpty()) {
        QString dir = m_hooks.tempDir ? m_hooks.tempDir() : QString();
        if (dir.isEmpty())
            dir = AppPaths::ProgramSubdir(u"tmp"_s);
        if (!dir.endsWith(u'/'))
            dir += u'/';
        doc.AnswerFilePath = dir + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmsszzz"_s) + u".tmp"_s;
    }
    return doc.AnswerFilePath;
}

bool TDocumentStore::Q_ExportFile(TDocument& doc, QString& error, int flags)
{
    error.clear();
    return cacheExport(doc, error, flags, ExportVariant::Full);
}

bool TDocumentStore::cacheExport(TDocument& doc, QString& error, int flags, ExportVariant variant)
{
    const bool quiet = variant == ExportVariant::Ext;
    auto log = [quiet](const QString& text) {
        if (!quiet)
            XLog(text);
    };
    const QString guid = doc.FILEGUID.toUpper();
    if (!IsValidGuid(guid)) {
        error = u"Некорректный идентификатор документа: FILEGUID=["_s + doc.FILEGUID + u"]"_s;
        log(u"@_ExportFile exit"_s);
        return false;
    }
    const QString dir = GetStorageDir();
    const QString body = dir + guid + u".file"_s;
    bool result = false;
    if (FSizeX64(body) > 0) {
        result = copyFile(body, doc.FilePath);
        // An empty or broken signature goes out as it came in: the signature table tells the user it does
        // not read, instead of showing the document as if it had none.
        if (IsRegularFile(body + u".sig"_s))
            result = copyFile(body + u".sig"_s, doc.FilePath + u".sig"_s) && result;
        if (IsRegularFile(body + u".p7s"_s))
            result = copyFile(body + u".p7s"_s, doc.FilePath + u".p7s"_s) && result;
        log(u"@_ExportFile Найден документ: "_s + body);
    } else {
        log(u"@_ExportFile Не найден документ: "_s + body);
        log(u"@_ExportFile exit"_s);
        return false;
    }
    const QString condition = answerCondition(doc.FILETYPE, quiet);
    if (result && (flags & ExportFlag::Answer) && !condition.isEmpty()) {
        const QString target = answerFilePath(doc);
        const QString sql = u"SELECT FILEGUID FROM DOCS WHERE PARENTFILEGUID = :GUID AND "_s + condition;
        log(u"@_ExportFile Запрос данных "_s + sql);
        FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
        FbStatement st(m_db.dbRead());
        if (!tr.start(error) || !prepareBound(st, tr, sql, {{u"GUID"_s, guid}}, error) || !st.open(tr, error)) {
            log(u"@_ExportFile exit"_s);
            return false;
        }
        const bool hasAnswer = st.next(error);
        log(u"@_ExportFile Запрос выполнен "_s);
        if (hasAnswer) {
            const QString answerGuid = st.value(0).toString().toUpper();
            st.closeCursor();
            if (!IsValidGuid(answerGuid)) {
                result = false;
            } else {
                const QString answer = dir + answerGuid + u".file"_s;
                if (FSizeX64(answer) > 0) {
                    result = copyFile(answer, target) && copyFile(answer + u".sig"_s, target + u".sig"_s);
                    log(u"@_ExportFile Найден файл с ответом: "_s + answer);
                } else {
                    result = false;
                }
                if ((flags & ExportFlag::AnswerSignature) && !QFileInfo::exists(answer + u".sig"_s)) {
                    FbStatement sig(m_db.dbRead());
                    if (prepareBound(sig, tr,
                            u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
                            "WHERE d.PARENTFILEGUID = :GUID AND d.FILETYPE = %1"_s.arg(DocKinds::DetachedSignature),
                            {{u"GUID"_s, answerGuid}}, error)
                        && sig.open(tr, error) && sig.next(error)) {
                        if (blobToFile(sig, 0, target + u".sig"_s, error)
                            && copyFile(target + u".sig"_s, answer + u".sig"_s)) {
                            log(u"@_ExportFile Запрос подписи к ответному файлу: файл сохранен "_s + target
                                + u".sig"_s);
                            result = true;
                        }
                    }
                }
            }
        }
    }
    log(u"@_ExportFile exit"_s);
    return result;
}

bool TDocumentStore::DB_ExportFile(TDocument& doc, QString& error, int flags)
{
    error.clear();
    XLog(u"@_ExportFile guid="_s + doc.FILEGUID + u", parent="_s + doc.PARENTFILEGUID);
    if (cacheExport(doc, error, flags, ExportVariant::Full)) {
        XLog(u"@_ExportFile finish"_s);
        return true;
    }
    error.clear();
    return blobExport(doc, error, flags, ExportVariant::Full);
}

bool TDocumentStore::DB_ExportFileEXT(TDocument& doc, QString& error, int flags)
{
    error.clear();
    if (cacheExport(doc, error, flags, ExportVariant::Ext))
        return true;
    error.clear();
    return blobExport(doc, error, flags, ExportVariant::Ext);
}

bool TDocumentStore::blobExport(TDocument& doc, QString& error, int flags, ExportVariant variant)
{
    const bool ext = variant == ExportVariant::Ext;
    auto log = [ext](const QString& text) {
        if (!ext)
            XLog(text);
    };
    const QString guid = doc.FILEGUID.toUpper();
    if (!IsValidGuid(guid)) {
        error = u"Некорректный идентификатор документа: FILEGUID=["_s + doc.FILEGUID + u"]"_s;
        return false;
    }
    const QString dir = GetStorageDir();
    const QString cache = dir + guid + u".file"_s;
    FbConnection& db = m_db.dbRead();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    if (!tr.start(error))
        return false;
    {
        FbStatement st(db);
        if (!prepareBound(st, tr, u"SELECT DATA FROM FILES WHERE FILEGUID = :GUID"_s, {{u"GUID"_s, guid}}, error)
            || !st.open(tr, error))
            return false;
        if (!st.next(error)) {
            if (error.isEmpty())
                error = u"Документ не найден в базе данных: FILEGUID="_s + guid;
            return false;
        }
        if (!blobToFile(st, 0, doc.FilePath, error))
            return false;
    }
    if (!copyFile(doc.FilePath, cache))
        XLog(u"Ошибка при копировании файла ["_s + doc.FilePath + u"] в ["_s + cache + u"]"_s, u"Errors"_s);

    if (flags & ExportFlag::Signatures) {
        const QString sql = u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
                            "WHERE d.PARENTFILEGUID = :GUID AND d.FILETYPE = %1"_s.arg(DocKinds::DetachedSignature);
        log(u"@DB_ExportFile ExportSignature.v2 SQL: "_s + sql);
        FbStatement st(db);
        QString sigError;
        if (prepareBound(st, tr, sql, {{u"GUID"_s, guid}}, sigError) && st.open(tr, sigError)) {
            int n = 0;
            while (st.next(sigError)) {
                ++n;
                const QString suffix = n == 2 ? u".p7s"_s : (n == 1 || !ext ? u".sig"_s : u"_.sig"_s);
                if (!blobToFile(st, 0, doc.FilePath + suffix, sigError))
                    break;
                copyFile(doc.FilePath + suffix, cache + suffix);
            }
        }
        if (sigError.isEmpty())
            log(u"@DB_ExportFile ExportSignature.v2 OK"_s);
        else
            error = sigError;
    }

    const QString condition = answerCondition(doc.FILETYPE, ext);
    if ((flags & ExportFlag::Answer) && !condition.isEmpty()) {
        const QString target = answerFilePath(doc);
        const QString sql = u"SELECT d.FILEGUID, f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
                            "WHERE d.PARENTFILEGUID = :GUID AND "_s
            + QString(condition).replace(u"FILETYPE"_s, u"d.FILETYPE"_s);
        log(u"@DB_ExportFile ExportAnswerFile, guid="_s + guid);
        FbStatement st(db);
        QString answerError;
        QString answerGuid;
        if (prepareBound(st, tr, sql, {{u"GUID"_s, guid}}, answerError) && st.open(tr, answerError)
            && st.next(answerError)) {
            answerGuid = st.value(0).toString().toUpper();
            if (blobToFile(st, 1, target, answerError) && IsValidGuid(answerGuid))
                copyFile(target, dir + answerGuid + u".file"_s);
        }
        st.closeCursor();
        if (answerError.isEmpty())
            log(u"@DB_ExportFile ExportAnswerFile OK : "_s + sql);
        else
            error = answerError;
        if ((flags & ExportFlag::AnswerSignature) && !answerGuid.isEmpty() && answerError.isEmpty()) {
            log(u"@DB_ExportFile ExportAnswerFileSig.v2, guid="_s + guid + u", AnswerFileGUID="_s + answerGuid);
            FbStatement sig(db);
            if (prepareBound(sig, tr,
                    u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
                    "WHERE d.PARENTFILEGUID = :GUID AND d.FILETYPE = %1"_s.arg(DocKinds::DetachedSignature),
                    {{u"GUID"_s, answerGuid}}, answerError)
                && sig.open(tr, answerError) && sig.next(answerError)
                && blobToFile(sig, 0, target + u".sig"_s, answerError)) {
                if (!ext && IsValidGuid(answerGuid))
                    copyFile(target + u".sig"_s, dir + answerGuid + u".file.sig"_s);
            }
            if (answerError.isEmpty())
                log(u"@DB_ExportFile ExportAnswerFileSig.v2 OK"_s);
            else
                error = answerError;
        }
    }
    log(u"@DB_ExportFile finish, guid="_s + guid + u", parent="_s + doc.PARENTFILEGUID);
    return true;
}

bool TDocumentStore::DB_ExportP7S_File(const QString& fileGuid, const QString& targetFile, QString& signatureFile,
    QString& secondSignatureFile, QString& error)
{
    error.clear();
    const QString guid = fileGuid.toUpper();
    FbConnection& db = m_db.dbRead();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    if (!tr.start(error))
        return true;
    if (!targetFile.isEmpty()) {
        XLog(u"@DB_ExportP7S_File guid="_s + guid);
        FbStatement st(db);
        if (prepareBound(st, tr, u"SELECT DATA FROM FILES WHERE FILEGUID = :GUID"_s, {{u"GUID"_s, guid}}, error)
            && st.open(tr, error)) {
            if (st.next(error))
                blobToFile(st, 0, targetFile, error);
            else if (error.isEmpty())
                error = u"Документ не найден в базе данных: FILEGUID="_s + guid;
        }
    }
    XLog(u"@DB_ExportP7S_File ExportSignatures, guid="_s + guid);
    const QString sql
        = u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
          "WHERE d.PARENTFILEGUID = :GUID AND (d.FILETYPE = %1 OR d.FILETYPE = %2)"_s.arg(DocKinds::DetachedSignature)
              .arg(DocKinds::SignatureContainer);
    XLog(u"@DB_ExportP7S_File ExportSignature.v2 SQL: "_s + sql);
    FbStatement st(db);
    QString sigError;
    if (prepareBound(st, tr, sql, {{u"GUID"_s, guid}}, sigError) && st.open(tr, sigError)) {
        int n = 0;
        while (st.next(sigError)) {
            ++n;
            QString target;
            if (n == 1) {
                if (signatureFile.isEmpty())
                    signatureFile = targetFile + u".sig"_s;
                target = signatureFile;
            } else if (n == 2) {
                if (secondSignatureFile.isEmpty())
                    secondSignatureFile = targetFile + u".p7s"_s;
                target = secondSignatureFile;
            } else {
                target = targetFile + u" ["_s + QString::number(n) + u"].sig"_s;
            }
            if (!blobToFile(st, 0, target, sigError))
                break;
        }
    }
    if (sigError.isEmpty())
        XLog(u"@DB_ExportP7S_File ExportSignature.v2 OK"_s);
    else
        error = sigError;
    return true;
}

// ---- Folders ---------------------------------------------------------------------------------------

bool TDocumentStore::DB_GetFolders(QList<TFolderRow>& folders, QString& error)
{
    error.clear();
    folders.clear();
    FbTransaction tr(m_db.dbMain(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbMain());
    if (!tr.start(error) || !st.prepare(tr, u"SELECT  r.ID, r.ID_PARENT, r.FOLDERNAME\nFROM FOLDERS r"_s, error)
        || !st.open(tr, error))
        return false;
    while (st.next(error))
        folders << TFolderRow {st.value(0).toInt(), st.value(1).toInt(), st.value(2).toString()};
    return error.isEmpty();
}

int TDocumentStore::Get_FolderNewID(const QString& folderName)
{
    int id = 1;
    QString error;
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (tr.start(error) && st.prepare(tr, u"SELECT MAX(ID) FROM FOLDERS"_s, error) && st.open(tr, error)
        && st.next(error)) {
        id = int(st.value(0).toLongLong()) + 1;
    }
    if (!error.isEmpty()) {
        XLog(kUpdateError + kCrLf + error);
        id = 1;
    }
    if (id <= 0)
        id = 1;
    XLog(u"Создание папки: ID="_s + QString::number(id) + u" ["_s + folderName + u"]"_s);
    return id;
}

bool TDocumentStore::DB_FolderCreate(const QString& folderName, QString& error)
{
    error.clear();
    QMutexLocker lock(&StoreLock());
    const int id = Get_FolderNewID(folderName);
    FbTransaction tr(m_db.dbMain());
    if (!tr.start(error)
        || !run(m_db.dbMain(), tr, u"INSERT INTO FOLDERS (ID, ID_PARENT, FOLDERNAME) VALUES (:ID, 0, :NAME)"_s,
            {{u"ID"_s, id}, {u"NAME"_s, folderName}}, error)
        || !tr.commit(error)) {
        error = kUpdateError + kCrLf + error;
        XLog(error);
        return false;
    }
    return true;
}

bool TDocumentStore::DB_FolderRename(int folderId, const QString& folderName, QString& error)
{
    error.clear();
    if (!runOnMain(m_db, u"UPDATE FOLDERS SET FOLDERNAME = :NAME WHERE ID = :ID"_s,
            {{u"NAME"_s, folderName}, {u"ID"_s, folderId}}, error)) {
        error = kUpdateError + kCrLf + error;
        XLog(error);
        return false;
    }
    return true;
}

bool TDocumentStore::DB_FolderDelete(int folderId, QString& error)
{
    error.clear();
    QString ignored;
    runOnMain(m_db, u"UPDATE DOCS SET ID_FOLDER = 0 WHERE ID_FOLDER = :ID"_s, {{u"ID"_s, folderId}}, ignored);
    return runOnMain(m_db, u"DELETE FROM FOLDERS WHERE ID = :ID"_s, {{u"ID"_s, folderId}}, error);
}

bool TDocumentStore::DB_DocumentSetFolder(const QString& fileGuid, int folderId, QString& error)
{
    error.clear();
    return runOnMain(m_db, u"UPDATE DOCS SET ID_FOLDER = :ID WHERE FILEGUID = :FILEGUID"_s,
        {{u"ID"_s, folderId}, {u"FILEGUID"_s, fileGuid.toUpper()}}, error);
}
