// The import: the DOCS row, the FILES blob and the copy into the body cache, in one transaction.
#include "TDocumentImport.h"
#include "DocKinds.h"
#include "ExactDecimal.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "StoreSql.h"
#include "TDatabase.h"
#include "TDocInfo.h"
#include "TDocumentStore.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace StoreSql;

namespace {

// A total for the NUMERIC(18,2) column: a decimal goes as its text with ".", which the engine stores exactly;
// through a double an amount of more than 13 whole digits would lose its kopecks. Text that is no plain decimal
// keeps the conversion it always had. The schemas allow 17 whole digits, the column holds a little over 16
// (its 64-bit count of kopecks): a total beyond it is stored as none (NULL), never refused with the document
// nor cut to another sum, and the document's file keeps it as written.
QVariant StoredAmount(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const ExactDecimal kHighest = *ExactDecimal::Parse(u"92233720368547758.07"_s);
    static const ExactDecimal kLowest = *ExactDecimal::Parse(u"-92233720368547758.08"_s);
    if (const std::optional<ExactDecimal> exact = ExactDecimal::Parse(text)) {
        const ExactDecimal rounded = exact->Rounded(2);
        if (kHighest < rounded || rounded < kLowest)
            return {};
        return exact->Text();
    }
    const double value = ConvertStrToFloat(text);
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e16)
        return {};
    return value;
}

// Reads through to a source device and hashes and counts what passes, so a body is read once on its way into
// a blob. What passes is written to `copy` as well, when given: the cache copy holds the very bytes of the blob.
class BodyReader : public QIODevice
{
public:
    BodyReader(QIODevice& source, QIODevice* copy)
        : m_source(source)
        , m_copy(copy)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    QString hex() { return m_hash.hex(); }
    qint64 count() const { return m_count; }
    // The copy could not be written whole; the blob does not depend on it.
    bool copyFailed() const { return m_copyFailed; }

protected:
    qint64 readData(char* data, qint64 len) override
    {
        const qint64 got = m_source.read(data, len);
        if (got > 0) {
            m_count += got;
            m_hash.addData(QByteArrayView(data, got));
            if (m_copy && !m_copyFailed && m_copy->write(data, got) != got)
                m_copyFailed = true;
        }
        if (got < 0)
            setErrorString(m_source.errorString());
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QIODevice& m_source;
    QIODevice* m_copy;
    Sha1Stream m_hash;
    qint64 m_count = 0;
    bool m_copyFailed = false;
};

// Hashes what is written to it: the SHA-1 of a stored blob without holding the blob.
class HashingSink : public QIODevice
{
public:
    HashingSink() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QString hex() { return m_hash.hex(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        m_hash.addData(QByteArrayView(data, len));
        return len;
    }

private:
    Sha1Stream m_hash;
};

bool sameSha1(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QString kNoSha1 = u"не удалось вычислить SHA-1"_s;

// Hands `take` the file's bytes a piece at a time, never more than one piece in memory, until the end or until
// `take` answers false; false with `error` only when a read fails.
template <class Take> bool readPieces(QFile& in, QString& error, Take take)
{
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (qint64 got; (got = in.read(piece.data(), piece.size())) != 0;) {
        if (got < 0) {
            error = in.errorString();
            return false;
        }
        if (!take(QByteArrayView(piece.constData(), got)))
            return true;
    }
    return true;
}

// The SHA-1 of a file as 40 upper-case hex digits; never waits on a FIFO put in the file's place.
bool fileSha1(const QString& path, QString& sha1, QString& error)
{
    QFile in(path);
    if (!OpenForReading(in, &error))
        return false;
    Sha1Stream hash;
    if (!readPieces(in, error, [&](QByteArrayView bytes) {
            hash.addData(bytes);
            return true;
        }))
        return false;
    sha1 = hash.hex();
    if (sha1.isEmpty())
        error = kNoSha1;
    return !sha1.isEmpty();
}

// Whether two files hold the same bytes; only small files (signatures) are compared.
bool sameBytes(const QString& a, const QString& b)
{
    const qint64 size = FSizeX64(a);
    if (size < 0 || size != FSizeX64(b) || size > (1 << 20))
        return false;
    QFile fa(a), fb(b);
    return OpenForReading(fa) && OpenForReading(fb) && fa.readAll() == fb.readAll();
}

// Where a document's copy goes in the body cache. A detached signature goes beside its document's body; a
// second one (the signature that came back with an answer) beside the first.
QString cacheTarget(const TDocument& doc)
{
    if (doc.FILETYPE != DocKinds::DetachedSignature)
        return TDocumentStore::CacheFilePath(doc.FILEGUID);
    const QString first = TDocumentStore::CacheFilePath(doc.PARENTFILEGUID) + u".sig"_s;
    return FSizeX64(first) > 500 ? TDocumentStore::CacheFilePath(doc.PARENTFILEGUID) + u".p7s"_s : first;
}

void logCopyError(int code, const QString& source, const QString& target)
{
    XLog(u"Ошибка "_s + QString::number(code) + u" при копировании файла ["_s + source + u"] в ["_s + target + u"]"_s,
        u"Errors"_s);
}

// A copy into the body cache: written under a temporary name beside its target and renamed over it, so a
// reader never sees half a file. The cache is a copy of the blob, so unlike a document the copy is not
// forced to the disk: after a crash a lost copy is written again from the blob by the next export. A copy
// that is never put in place goes with its object.
class CacheCopy
{
public:
    // `near` names the folder: the copy is written beside it.
    CacheCopy(const QString& source, const QString& near)
        : m_source(source)
        , m_file(near + u".~"_s + Get_UUID())
    {
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            m_code = QFileInfo(QFileInfo(near).absolutePath()).isDir() ? FileCopy_ReadWriteFailed
                                                                       : FileCopy_NoTargetFolder;
    }
    ~CacheCopy()
    {
        if (!m_placed && m_file.exists())
            m_file.remove();
    }
    CacheCopy(const CacheCopy&) = delete;
    CacheCopy& operator=(const CacheCopy&) = delete;

    // Where the body is written while it goes into the blob; null when the copy could not be begun.
    QIODevice* sink() { return m_code == FileCopy_Done && !m_taken ? &m_file : nullptr; }
    void markFailed() { m_code = FileCopy_ReadWriteFailed; }

    // Reads the source whole into the copy, once, before anything else looks at it: the card, the size, the
    // SHA-1 and the blob are then taken from the copy, one moment of a file that may still be growing. False
    // with `error` when the source could not be read; a copy that could not be written is only no copy (the
    // caller reads the source itself).
    [[nodiscard]] bool takeWhole(QString& error)
    {
        QFile in(m_source);
        if (!OpenForReading(in, &error))
            return false;
        if (!sink())
            return true;
        bool written = true;
        if (!readPieces(in, error, [&](QByteArrayView bytes) {
                written = m_file.write(bytes.data(), bytes.size()) == bytes.size();
                return written;
            }))
            return false;
        if (!written || !m_file.flush() || !m_file.seek(0)) {
            markFailed();
            return true;
        }
        m_taken = true;
        return true;
    }
    // The copy holds the body a whole read took; its path and its bytes stand for the source.
    bool taken() const { return m_taken && m_code == FileCopy_Done; }
    QString path() const { return m_file.fileName(); }
    QIODevice& body() { return m_file; }

    // Puts the copy in place at `target`, or logs why it could not be.
    void place(const QString& target)
    {
        if (m_code == FileCopy_Done
            && (!m_file.flush()
                || ::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(target).constData())
                    != 0))
            m_code = FileCopy_ReadWriteFailed;
        m_placed = m_code == FileCopy_Done;
        m_file.close();
        if (!m_placed)
            logCopyError(m_code, m_source, target);
    }

private:
    QString m_source;
    QFile m_file;
    int m_code = FileCopy_Done;
    bool m_placed = false;
    bool m_taken = false;
};

// Copies a file into the cache at `target` the same way, for a document whose copy is missing.
void copyIntoCache(const QString& source, const QString& target)
{
    QFile in(source);
    CacheCopy copy(source, target);
    QByteArray piece(1 << 16, Qt::Uninitialized);
    if (!OpenForReading(in))
        copy.markFailed();
    while (copy.sink()) {
        const qint64 got = in.read(piece.data(), piece.size());
        if (got == 0)
            break;
        if (got < 0 || copy.sink()->write(piece.constData(), got) != got)
            copy.markFailed();
    }
    copy.place(target);
}

// A document passed over keeps its cache copy; one lost to a crash between the commit and the copy is
// written again from the file, whose body is the stored one.
void ensureCached(const TDocument& doc)
{
    if (doc.FILETYPE != DocKinds::DetachedSignature) {
        if (!IsRegularFile(TDocumentStore::CacheFilePath(doc.FILEGUID)))
            copyIntoCache(doc.FilePath, TDocumentStore::CacheFilePath(doc.FILEGUID));
        return;
    }
    const QString body = TDocumentStore::CacheFilePath(doc.PARENTFILEGUID);
    if (!sameBytes(doc.FilePath, body + u".sig"_s) && !sameBytes(doc.FilePath, body + u".p7s"_s))
        copyIntoCache(doc.FilePath, cacheTarget(doc));
}

// A document the store could not take: the reason in `error`, and in the errors' log with the document's GUID
// and file. False, for the caller to return.
bool saveFailed(const TDocument& doc, const QString& message, QString& error)
{
    error = message;
    XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + doc.FILEGUID + u" Файл ["_s + doc.FilePath + u"] "_s
            + message,
        u"Errors"_s);
    return false;
}

} // namespace

// One document of an import and what became of it.
struct TDocumentImport::Incoming
{
    TDocument* doc = nullptr;
    QDateTime statusTime;
    bool passedOver = false;
    std::unique_ptr<CacheCopy> copy; // the copy written on the blob's way, put in place after the commit
};

TDocumentImport::TDocumentImport(TDocumentStore& store)
    : m_store(store)
{
}

TDocumentImport::~TDocumentImport() = default;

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
    m_lastPassedOver = false;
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

    std::vector<Incoming> rows(size_t(docs.size()));
    for (qsizetype i = 0; i < docs.size(); ++i) {
        rows[size_t(i)].doc = docs[i];
        rows[size_t(i)].statusTime = docs[i]->DT_SEND;
    }
    QMutexLocker lock(&TDocumentStore::StoreLock());
    FbTransaction tr(m_store.m_db.dbMain());
    if (!tr.start(error)) {
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + docs.first()->FILEGUID + u" Файл ["_s
                + docs.first()->FilePath + u"] "_s + error,
            u"Errors"_s);
        return false;
    }
    for (Incoming& row : rows) {
        if (!takeRow(tr, row, rows.front(), error))
            return false; // rolled back as the transaction goes
    }
    if (!tr.commit(error)) {
        XLog(u"Ошибка при сохранении файла в базу: FILEGUID="_s + docs.first()->FILEGUID + u" Файл ["_s
                + docs.first()->FilePath + u"] "_s + error,
            u"Errors"_s);
        return false;
    }
    m_lastPassedOver = rows.front().passedOver;
    // A body stored afresh has only the signature rows stored with it: any older ones went with an older
    // row of it. Their cache copies go too, before its new signature takes the first place, also where the
    // database had no row left (the document was deleted, or the database was restored from an archive
    // without it), so that an old copy never shows as a second signature beside the same one.
    for (const Incoming& row : rows) {
        if (!row.passedOver && row.doc->FILETYPE != DocKinds::DetachedSignature) {
            QFile::remove(TDocumentStore::CacheFilePath(row.doc->FILEGUID) + u".sig"_s);
            QFile::remove(TDocumentStore::CacheFilePath(row.doc->FILEGUID) + u".p7s"_s);
        }
    }
    // The signatures go into the cache before their document's body: a body in the cache is one whose
    // signatures are there too, and a crash between the two leaves the cache without the body, which the
    // export then takes from the blobs whole.
    for (const bool signatures : {true, false}) {
        for (Incoming& row : rows) {
            if ((row.doc->FILETYPE == DocKinds::DetachedSignature) != signatures)
                continue;
            if (row.passedOver)
                ensureCached(*row.doc);
            else if (row.copy)
                row.copy->place(cacheTarget(*row.doc));
        }
    }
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
        if (ok && sha1.isEmpty())
            error = kNoSha1;
    }
    blob->closeCursor();
    return ok && error.isEmpty();
}

bool TDocumentImport::hasSignature(
    FbTransaction& tr, const QString& parentGuid, const QString& sha1, bool& found, QString& error)
{
    FbStatement* st = m_store.statement(tr,
        u"SELECT 1 FROM DOCS WHERE PARENTFILEGUID = :FILEGUID AND FILETYPE = %1 AND FILESHA1 = :FILESHA1"_s.arg(
            DocKinds::DetachedSignature.code()),
        error);
    if (!st)
        return false;
    st->bind(u"FILEGUID"_s, parentGuid);
    st->bind(u"FILESHA1"_s, sha1.toUpper());
    if (!st->open(tr, error))
        return false;
    found = st->next(error);
    st->closeCursor();
    return error.isEmpty();
}

bool TDocumentImport::takeRow(FbTransaction& tr, Incoming& row, const Incoming& first, QString& error)
{
    TDocument& doc = *row.doc;
    auto fail = [&](const QString& message) { return saveFailed(doc, message, error); };

    // What the store holds under this GUID settles it. The same body again (the re-read of a packet after a
    // crash, a document delivered twice) leaves the stored document as the user left it; a different body
    // is refused before anything changes, whoever sent it.
    bool stored = false;
    QString storedHash;
    if (!storedSha1(tr, doc.FILEGUID, stored, storedHash, error))
        return fail(error);
    if (stored) {
        QString fileHash;
        if (!fileSha1(doc.FilePath, fileHash, error))
            return fail(error);
        if (!sameSha1(storedHash, fileHash)) {
            m_lastRefused = true;
            error = u"Документ с этим идентификатором уже получен с другим содержимым: FILEGUID="_s + doc.FILEGUID
                + u", SHA-1 полученного ранее: "_s + storedHash.toUpper() + u", SHA-1 нового: "_s + fileHash
                + u", отправитель: "_s + doc.ID_AUTHOR + u" Файл ["_s + doc.FilePath + u"]"_s;
            XLog(error, u"Errors"_s);
            return false;
        }
        doc.FILESHA1 = fileHash;
        row.passedOver = true;
        return true;
    }

    // The signature of the document in hand describes the same document, as it would had it been stored
    // after it: from the card just read, or from the row of a document passed over.
    const bool signatureOfFirst
        = &row != &first && doc.FILETYPE == DocKinds::DetachedSignature && doc.PARENTFILEGUID == first.doc->FILEGUID;
    const TDocument* described = first.doc;
    TDocument storedParent;
    if (signatureOfFirst && first.passedOver) {
        // A signature the document already has, under whichever GUID, is not stored twice.
        QString sigHash;
        bool had = false;
        if (!fileSha1(doc.FilePath, sigHash, error) || !hasSignature(tr, doc.PARENTFILEGUID, sigHash, had, error))
            return fail(error);
        if (had) {
            doc.FILESHA1 = sigHash;
            row.passedOver = true;
            return true;
        }
        if (!readDocument(m_store.m_db.dbMain(), tr, doc.PARENTFILEGUID, storedParent, error))
            return fail(error);
        described = &storedParent;
    }
    // The body is read once into its cache copy, and the card, the size, the SHA-1 and the blob come from
    // that copy: a file still being written is stored as one moment of it, never a card of one and a body of
    // another.
    row.copy = std::make_unique<CacheCopy>(doc.FilePath, cacheTarget(doc));
    if (!row.copy->takeWhole(error))
        return fail(error);
    // A document whose card cannot be read is stored all the same: it is what came in.
    QString cardError;
    const QString source = doc.FilePath;
    if (row.copy->taken())
        doc.FilePath = row.copy->path();
    (void)Get_DocInfo(doc, row.statusTime, cardError, m_store.m_hooks.card);
    doc.FilePath = source;
    if (signatureOfFirst) {
        doc.AUTHORORGANIZATION = described->AUTHORORGANIZATION;
        doc.RECIPIENTORGANIZATION = described->RECIPIENTORGANIZATION;
        doc.DOCNUMBER = described->DOCNUMBER;
        doc.DocDateText = described->DocDateText;
    }
    return insertRow(tr, row, error);
}

bool TDocumentImport::insertRow(FbTransaction& tr, Incoming& row, QString& error)
{
    TDocument& doc = *row.doc;
    FbConnection& db = m_store.m_db.dbMain();
    auto fail = [&](const QString& message) { return saveFailed(doc, message, error); };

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
                if (!m_store.setStatus(tr, doc.PARENTFILEGUID, status, row.statusTime, statusError))
                    return fail(statusError);
            }
        }
    }

    doc.USERVIEWDOC = m_store.isOwnParticipant(doc.ID_AUTHOR) ? u"."_s : QString();
    if (doc.DOCNUMBER.isEmpty())
        doc.DOCNUMBER = u"-"_s;

    // The blob is the master copy of the body; the import fails without it. A blob whose row is gone (its
    // deletion stopped half-way) is no body of this document: the one delivered takes its place.
    {
        QFile body(doc.FilePath);
        auto blobFail = [&](const QString& message) {
            error = u"Ошибка. Исключение при импорте файла ["_s + doc.FilePath + u"] FILEGUID["_s + doc.FILEGUID
                + u"]: "_s + message;
            XLog(error, u"Errors"_s);
            return false;
        };
        // Never waits on the open: a FIFO put in the document's place since it was checked is refused.
        QString openError;
        const bool fromCopy = row.copy && row.copy->taken();
        if (!fromCopy && !OpenForReading(body, &openError))
            return blobFail(openError);
        FbStatement* blob = m_store.statement(
            tr, u"UPDATE OR INSERT INTO FILES (FILEGUID, DATA) VALUES (:FILEGUID, :DATA) MATCHING (FILEGUID)"_s, error);
        if (!blob)
            return blobFail(error);
        // Streamed in pieces from the cache copy the card was read from (or, where no copy could be written,
        // from the file, hashed and counted on the way): memory stays the same whatever the body's size.
        if (!row.copy)
            row.copy = std::make_unique<CacheCopy>(doc.FilePath, cacheTarget(doc));
        BodyReader reader(fromCopy ? row.copy->body() : body, row.copy->sink());
        blob->bind(u"FILEGUID"_s, doc.FILEGUID);
        blob->bindBlob(u"DATA"_s, &reader);
        const bool written = blob->execute(tr, error);
        blob->clearBindings(); // the device goes out of scope
        if (!written)
            return blobFail(error);
        if (reader.copyFailed())
            row.copy->markFailed();
        // The row describes the body that went into the blob, whatever was measured before.
        doc.FILESHA1 = reader.hex();
        doc.FILESIZE = reader.count();
        if (doc.FILESHA1.isEmpty())
            return blobFail(kNoSha1);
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
    const QVariant amount = StoredAmount(doc.SUMMA);
    if (amount.isNull() && !doc.SUMMA.isEmpty())
        XLog(u"Сумма документа "_s + doc.SUMMA
            + u" больше, чем вмещает столбец SUMMA, и в базе не сохранена: FILEGUID="_s + doc.FILEGUID + u" Файл ["_s
            + doc.FilePath + u"]"_s);
    insert->bind(u"SUMMA"_s, amount);
    insert->bind(u"STATUS"_s, doc.STATUS);
    insert->bind(u"USERVIEWDOC"_s, doc.USERVIEWDOC);
    if (!insert->execute(tr, error))
        return fail(error);

    return true;
}
