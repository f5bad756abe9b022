// The export of a stored document with its signatures and answer, from the body cache or the blobs.
#include "TDocumentExport.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DocKinds.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "StoreSql.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;
using namespace StoreSql;

namespace {

// The answer rows of a document: the condition on FILETYPE, or empty when no answer is looked for.
QString answerCondition(DocKind type, bool listExport)
{
    switch (DocKinds::AnswerLookupFor(type, listExport)) {
    case DocKinds::AnswerLookup::Clarification:
        return u"FILETYPE = %1"_s.arg(DocKinds::ClarificationNotice.code());
    case DocKinds::AnswerLookup::OwnOrClarification:
        return u"(FILETYPE = %1 OR FILETYPE = %2)"_s.arg(DocKinds::BuyerTitleOf(type).code())
            .arg(DocKinds::ClarificationNotice.code());
    case DocKinds::AnswerLookup::None:
        break;
    }
    return {};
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

// The order in which a document's signatures were stored, as the row keeps it through a backup and restore.
// Where its row lies says nothing: the engine puts a new row in the room an old version left, ahead of rows
// stored before it, and a restore gives every row the same version.
const QString kStoredOrder = u" ORDER BY d.STORE_ORDER, d.RDB$DB_KEY"_s;

// The detached signatures of a document, their bodies first column, the first stored first.
QString signaturesSql()
{
    return u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
           "WHERE d.PARENTFILEGUID = :GUID AND d.FILETYPE = %1"_s.arg(DocKinds::DetachedSignature.code())
        + kStoredOrder;
}

bool copyFile(const QString& source, const QString& target)
{
    return File_Copy(source, target) == FileCopy_Done;
}

} // namespace

TDocumentExport::TDocumentExport(TDatabase& db, std::function<QString()> tempDir, std::function<const TClock*()> clock)
    : m_db(db)
    , m_tempDir(std::move(tempDir))
    , m_clock(std::move(clock))
{
}

QString TDocumentExport::answerFilePath(TDocument& doc) const
{
    if (doc.AnswerFilePath.isEmpty()) {
        QString dir = m_tempDir ? m_tempDir() : QString();
        if (dir.isEmpty())
            dir = AppPaths::ProgramSubdir(u"tmp"_s);
        if (!dir.endsWith(u'/'))
            dir += u'/';
        doc.AnswerFilePath = dir + TClock::Of(m_clock()).Now().toString(u"yyyyMMddhhmmsszzz"_s) + u".tmp"_s;
    }
    return doc.AnswerFilePath;
}

bool TDocumentExport::Q_ExportFile(TDocument& doc, QString& error, int flags)
{
    error.clear();
    return exportFrom(ExportSource::Cache, doc, error, flags, ExportVariant::Full);
}

bool TDocumentExport::DB_ExportFile(TDocument& doc, QString& error, int flags)
{
    error.clear();
    XLog(u"@_ExportFile guid="_s + doc.FILEGUID + u", parent="_s + doc.PARENTFILEGUID);
    if (exportFrom(ExportSource::Cache, doc, error, flags, ExportVariant::Full)) {
        XLog(u"@_ExportFile finish"_s);
        return true;
    }
    error.clear();
    return exportFrom(ExportSource::Database, doc, error, flags, ExportVariant::Full);
}

bool TDocumentExport::DB_ExportFileEXT(TDocument& doc, QString& error, int flags)
{
    error.clear();
    if (exportFrom(ExportSource::Cache, doc, error, flags, ExportVariant::Ext))
        return true;
    error.clear();
    return exportFrom(ExportSource::Database, doc, error, flags, ExportVariant::Ext);
}

// The cache answers with what it holds or not at all (false: the caller turns to the database); the
// database writes what it finds, collects the errors of the signatures and the answer in `error`, and
// fails only when the body itself cannot be written. Each body taken from the database is copied into
// the cache for the next export. The list export (Ext) logs nothing.
bool TDocumentExport::exportFrom(ExportSource source, TDocument& doc, QString& error, int flags, ExportVariant variant)
{
    const bool fromCache = source == ExportSource::Cache;
    const bool ext = variant == ExportVariant::Ext;
    auto log = [ext](const QString& text) {
        if (!ext)
            XLog(text);
    };
    const QString guid = doc.FILEGUID.toUpper();
    if (!IsValidGuid(guid)) {
        error = u"Некорректный идентификатор документа: FILEGUID=["_s + doc.FILEGUID + u"]"_s;
        if (fromCache)
            log(u"@_ExportFile exit"_s);
        return false;
    }
    const QString body = TDocumentStore::CacheFilePath(guid);
    FbConnection& db = m_db.dbRead();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    auto begin = [&tr](QString& e) { return tr.isActive() || tr.start(e); };

    // ---- The body and its signatures.
    bool result = true;
    if (fromCache) {
        if (FSizeX64(body) <= 0) {
            log(u"@_ExportFile Не найден документ: "_s + body);
            log(u"@_ExportFile exit"_s);
            return false;
        }
        result = copyFile(body, doc.FilePath);
        // An empty or broken signature goes out as it came in: the signature table tells the user it does
        // not read, instead of showing the document as if it had none.
        for (const QString& suffix : {u".sig"_s, u".p7s"_s}) {
            if (IsRegularFile(body + suffix))
                result = copyFile(body + suffix, doc.FilePath + suffix) && result;
        }
        log(u"@_ExportFile Найден документ: "_s + body);
    } else {
        if (!begin(error))
            return false;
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
        if (!copyFile(doc.FilePath, body))
            XLog(u"Ошибка при копировании файла ["_s + doc.FilePath + u"] в ["_s + body + u"]"_s, u"Errors"_s);
        if (flags & ExportFlag::Signatures) {
            log(u"@DB_ExportFile ExportSignature.v2 SQL: "_s + signaturesSql());
            FbStatement sig(db);
            QString sigError;
            if (prepareBound(sig, tr, signaturesSql(), {{u"GUID"_s, guid}}, sigError) && sig.open(tr, sigError)) {
                int n = 0;
                while (sig.next(sigError)) {
                    ++n;
                    const QString suffix = n == 2 ? u".p7s"_s : (n == 1 || !ext ? u".sig"_s : u"_.sig"_s);
                    if (!blobToFile(sig, 0, doc.FilePath + suffix, sigError))
                        break;
                    copyFile(doc.FilePath + suffix, body + suffix);
                }
            }
            if (sigError.isEmpty())
                log(u"@DB_ExportFile ExportSignature.v2 OK"_s);
            else
                error = sigError;
        }
    }

    // ---- The answer and its signature.
    const QString condition = answerCondition(doc.FILETYPE, ext);
    if (result && (flags & ExportFlag::Answer) && !condition.isEmpty()) {
        const QString target = answerFilePath(doc);
        const QString sql = fromCache
            ? u"SELECT FILEGUID FROM DOCS WHERE PARENTFILEGUID = :GUID AND "_s + condition
            : u"SELECT d.FILEGUID, f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
              "WHERE d.PARENTFILEGUID = :GUID AND "_s
                + QString(condition).replace(u"FILETYPE"_s, u"d.FILETYPE"_s);
        log(fromCache ? u"@_ExportFile Запрос данных "_s + sql : u"@DB_ExportFile ExportAnswerFile, guid="_s + guid);
        FbStatement st(db);
        // The cache gives up on a failed lookup; the database notes it and keeps what it has written.
        QString answerError;
        QString& lookupError = fromCache ? error : answerError;
        const bool opened = begin(lookupError) && prepareBound(st, tr, sql, {{u"GUID"_s, guid}}, lookupError)
            && st.open(tr, lookupError);
        if (fromCache && !opened) {
            log(u"@_ExportFile exit"_s);
            return false;
        }
        const bool hasAnswer = opened && st.next(lookupError);
        QString answerGuid = hasAnswer ? st.value(0).toString().toUpper() : QString();
        const QString answer = TDocumentStore::CacheFilePath(answerGuid);
        bool fetchSignature = false;
        if (fromCache) {
            log(u"@_ExportFile Запрос выполнен "_s);
            st.closeCursor();
            if (hasAnswer && !IsValidGuid(answerGuid)) {
                result = false;
            } else if (hasAnswer) {
                if (FSizeX64(answer) > 0) {
                    result = copyFile(answer, target) && copyFile(answer + u".sig"_s, target + u".sig"_s);
                    log(u"@_ExportFile Найден файл с ответом: "_s + answer);
                } else {
                    result = false;
                }
                fetchSignature = (flags & ExportFlag::AnswerSignature) && !QFileInfo::exists(answer + u".sig"_s);
            }
        } else {
            if (hasAnswer && blobToFile(st, 1, target, answerError) && IsValidGuid(answerGuid))
                copyFile(target, answer);
            st.closeCursor();
            if (answerError.isEmpty())
                log(u"@DB_ExportFile ExportAnswerFile OK : "_s + sql);
            else
                error = answerError;
            fetchSignature = (flags & ExportFlag::AnswerSignature) && !answerGuid.isEmpty() && answerError.isEmpty();
            if (fetchSignature)
                log(u"@DB_ExportFile ExportAnswerFileSig.v2, guid="_s + guid + u", AnswerFileGUID="_s + answerGuid);
        }
        if (fetchSignature) {
            QString& sigError = fromCache ? error : answerError;
            FbStatement sig(db);
            const bool written = prepareBound(sig, tr, signaturesSql(), {{u"GUID"_s, answerGuid}}, sigError)
                && sig.open(tr, sigError) && sig.next(sigError) && blobToFile(sig, 0, target + u".sig"_s, sigError);
            if (fromCache) {
                if (written && copyFile(target + u".sig"_s, answer + u".sig"_s)) {
                    log(u"@_ExportFile Запрос подписи к ответному файлу: файл сохранен "_s + target + u".sig"_s);
                    result = true;
                }
            } else {
                if (written && !ext && IsValidGuid(answerGuid))
                    copyFile(target + u".sig"_s, answer + u".sig"_s);
                if (answerError.isEmpty())
                    log(u"@DB_ExportFile ExportAnswerFileSig.v2 OK"_s);
                else
                    error = answerError;
            }
        }
    }
    if (fromCache) {
        log(u"@_ExportFile exit"_s);
        return result;
    }
    log(u"@DB_ExportFile finish, guid="_s + guid + u", parent="_s + doc.PARENTFILEGUID);
    return true;
}

bool TDocumentExport::DB_ExportP7S_File(const QString& fileGuid, const QString& targetFile, QString& signatureFile,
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
    const QString sql = u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID "
                        "WHERE d.PARENTFILEGUID = :GUID AND (d.FILETYPE = %1 OR d.FILETYPE = %2)"_s
                            .arg(DocKinds::DetachedSignature.code())
                            .arg(DocKinds::SignatureContainer.code())
        + kStoredOrder;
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
