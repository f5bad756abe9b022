// The import: the DOCS row, the FILES blob and the copy into the body cache, in one transaction.
#include "TDocumentImport.h"
#include "DocKinds.h"
#include "ExactDecimal.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "StoreSql.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"
#include "Unit_Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace StoreSql;

namespace {

// A total for the NUMERIC(18,2) column: a decimal goes as its text with ".", which the engine stores exactly;
// through a double an amount of more than 13 whole digits would lose its kopecks. Text that is no plain decimal
// keeps the conversion it always had.
QVariant StoredAmount(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (const std::optional<ExactDecimal> exact = ExactDecimal::Parse(text))
        return exact->Text();
    return ConvertStrToFloat(text);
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

TDocumentImport::TDocumentImport(TDocumentStore& store)
    : m_store(store)
{
}

bool TDocumentImport::DB_ImportFile(TDocument& doc, QString& error)
{
    return importDocuments({&doc}, error);
}

bool TDocumentImport::DB_ImportFile(TDocument& doc, TDocument& signature, QString& error)
{
    return importDocuments({&doc, &signature}, error);
}

bool TDocumentImport::importDocuments(const QList<TDocument*>& docs, QString& error)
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
        (void)Get_DocInfo(*doc, statusTime, cardError, m_store.m_hooks.card);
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

    QMutexLocker lock(&TDocumentStore::StoreLock());
    FbTransaction tr(m_store.m_db.dbMain());
    if (!tr.start(error)) {
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + docs.first()->FILEGUID + u" Файл ["_s
                + docs.first()->FilePath + u"] "_s + error,
            u"Errors"_s);
        return false;
    }
    for (qsizetype i = 0; i < docs.size(); ++i) {
        if (!importRow(tr, *docs[i], statusTimes[i], error))
            return false; // rolled back as the transaction goes
    }
    if (!tr.commit(error)) {
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + docs.first()->FILEGUID + u" Файл ["_s
                + docs.first()->FilePath + u"] "_s + error,
            u"Errors"_s);
        return false;
    }
    // A stored body has only the signature rows stored with it or after it: any older ones went with its
    // older row. Their cache copies go too, before the new signature takes the first place, also where the
    // database had no row left (the document was deleted, or the database was restored from an archive
    // without it), so that an old copy never shows as a second signature beside the same one.
    for (const TDocument* doc : docs) {
        if (doc->FILETYPE != DocKinds::DetachedSignature) {
            QFile::remove(TDocumentStore::CacheFilePath(doc->FILEGUID) + u".sig"_s);
            QFile::remove(TDocumentStore::CacheFilePath(doc->FILEGUID) + u".p7s"_s);
        }
    }
    for (TDocument* doc : docs)
        copyToCache(*doc);
    return true;
}

bool TDocumentImport::storedSha1(FbTransaction& tr, const QString& guid, bool& found, QString& sha1, QString& error)
{
    found = false;
    sha1.clear();
    FbStatement* row = m_store.openCached(tr, u"SELECT FILESHA1 FROM DOCS WHERE FILEGUID = :FILEGUID"_s, guid, error);
    if (!row)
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
    FbStatement* blob = m_store.openCached(tr, u"SELECT DATA FROM FILES WHERE FILEGUID = :FILEGUID"_s, guid, error);
    if (!blob)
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

bool TDocumentImport::importRow(FbTransaction& tr, TDocument& doc, const QDateTime& statusTime, QString& error)
{
    FbConnection& db = m_store.m_db.dbMain();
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
                if (!m_store.setStatus(tr, doc.PARENTFILEGUID, status, statusTime, statusError))
                    return fail(statusError);
            }
        }
    }

    QString deleteError;
    if (!m_store.deleteRows(tr, doc.FILEGUID, deleteError, nullptr))
        return fail(deleteError);

    doc.USERVIEWDOC = m_store.isOwnParticipant(doc.ID_AUTHOR) ? u"."_s : QString();
    if (doc.DOCNUMBER.isEmpty())
        doc.DOCNUMBER = u"-"_s;

    // The blob is the master copy of the body; the import fails without it.
    FbStatement* exists
        = m_store.openCached(tr, u"SELECT 1 FROM FILES WHERE FILEGUID = :FILEGUID"_s, doc.FILEGUID, error);
    if (!exists)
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
        FbStatement* blob
            = m_store.statement(tr, u"INSERT INTO FILES (FILEGUID, DATA) VALUES (:FILEGUID, :DATA)"_s, error);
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

    // Prepared once for every document: a document without a send time or a total stores NULL in them, as
    // the columns' own default would.
    FbStatement* insert = m_store.statement(tr,
        u"INSERT INTO DOCS (DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, AUTHORORGANIZATION, "
        "RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILESIZE, FILETYPE, FILESHA1, FILEGUID, PARENTFILEGUID, "
        "PARENTFILETYPE, ID_FOLDER, STATUS, USERVIEWDOC, SUMMA) VALUES (:DT_SEND, :DT_STATUS, :ID_STATUS, :ID_AUTHOR, "
        ":ID_RECIPIENT, :AUTHORORGANIZATION, :RECIPIENTORGANIZATION, :DOCNAME, :DOCNUMBER, :FILENAME, :FILESIZE, "
        ":FILETYPE, :FILESHA1, :FILEGUID, :PARENTFILEGUID, :PARENTFILETYPE, :ID_FOLDER, :STATUS, :USERVIEWDOC, "
        ":SUMMA)"_s,
        error);
    if (!insert)
        return fail(error);
    insert->bind(u"DT_SEND"_s, doc.DT_SEND);
    insert->bind(u"DT_STATUS"_s, doc.DT_STATUS);
    insert->bind(u"ID_STATUS"_s, doc.ID_STATUS);
    insert->bind(u"ID_AUTHOR"_s, doc.ID_AUTHOR.toUpper());
    insert->bind(u"ID_RECIPIENT"_s, doc.ID_RECIPIENT.toUpper());
    insert->bind(u"AUTHORORGANIZATION"_s, doc.AUTHORORGANIZATION);
    insert->bind(u"RECIPIENTORGANIZATION"_s, doc.RECIPIENTORGANIZATION);
    insert->bind(u"DOCNAME"_s, doc.DOCNAME);
    insert->bind(u"DOCNUMBER"_s, doc.DOCNUMBER);
    insert->bind(u"FILENAME"_s, doc.FILENAME);
    insert->bind(u"FILESIZE"_s, doc.FILESIZE);
    insert->bind(u"FILETYPE"_s, doc.FILETYPE.code());
    insert->bind(u"FILESHA1"_s, doc.FILESHA1);
    insert->bind(u"FILEGUID"_s, doc.FILEGUID);
    insert->bind(u"PARENTFILEGUID"_s, doc.PARENTFILEGUID);
    insert->bind(u"PARENTFILETYPE"_s, doc.PARENTFILETYPE.code());
    insert->bind(u"ID_FOLDER"_s, doc.ID_FOLDER);
    insert->bind(u"SUMMA"_s, StoredAmount(doc.SUMMA));
    insert->bind(u"STATUS"_s, doc.STATUS);
    insert->bind(u"USERVIEWDOC"_s, doc.USERVIEWDOC);
    if (!insert->execute(tr, error))
        return fail(error);

    return true;
}

void TDocumentImport::copyToCache(const TDocument& doc)
{
    QString target;
    if (doc.FILETYPE == DocKinds::DetachedSignature) {
        target = TDocumentStore::CacheFilePath(doc.PARENTFILEGUID) + u".sig"_s;
        // A second signature (the one that came back with an answer) goes beside the first.
        if (FSizeX64(target) > 500)
            target = TDocumentStore::CacheFilePath(doc.PARENTFILEGUID) + u".p7s"_s;
    } else {
        target = TDocumentStore::CacheFilePath(doc.FILEGUID);
    }
    const int code = copyIntoCache(doc.FilePath, target, doc.FILESHA1);
    if (code != FileCopy_Done)
        XLog(u"Ошибка "_s + QString::number(code) + u" при копировании файла ["_s + doc.FilePath + u"] в ["_s + target
                + u"]"_s,
            u"Errors"_s);
}
