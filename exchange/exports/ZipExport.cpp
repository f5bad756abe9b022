#include "ZipExport.h"

#include "ArchiveEntries.h"
#include "Clock.h"
#include "DocKinds.h"
#include "SenderFileNames.h"
#include "UNIT_XML.h"
#include "UNIT_Zip.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ZipExport {

namespace {

constexpr qint64 kSignatureMin = 500;

} // namespace

QString ErrorEntry(const TDocument& doc, const QString& error)
{
    return u"Документ: "_s + doc.DOCNAME + u"\r\n"_s + u"Файл: "_s + doc.FILENAME + u"\r\n"_s + u"Ошибка: "_s + error
        + u"\r\n"_s;
}

Result Run(const Job& job, TDocumentStore& store, const std::function<bool()>& terminated)
{
    Result result;
    result.archive = job.archive;
    result.stagingDir = job.stagingDir;
    QDir().mkpath(job.stagingDir);
    TArchiveEntries entries;
    QString errors;
    int rowNumber = 0;
    for (const TDocument& row : job.rows) {
        // Each row is staged in a folder of its own: two documents of one FILENAME, or two answers exported
        // within one millisecond (their default names are the time), would otherwise overwrite each other,
        // and the archive would carry the later file under both entries.
        const QString rowDir = job.stagingDir + QString::number(++rowNumber) + u'/';
        if (terminated && terminated()) {
            result.cancelled = true;
            break;
        }
        TDocument doc = row;
        QString error;
        // Any row with a parent stands for its parent: the parent is packed with it as its answer.
        if (!row.PARENTFILEGUID.trimmed().isEmpty()) {
            // A parent that is not stored is a failed lookup too, not an empty document to export.
            if (!store.DB_GetDocumentInfo(row.PARENTFILEGUID, doc, error) || doc.FILEGUID.isEmpty()) {
                errors += ErrorEntry(
                    row, error.isEmpty() ? u"Документ не найден в базе: "_s + row.PARENTFILEGUID.toUpper() : error);
                continue;
            }
        }
        // The document, its answer and a container's own file each in a folder of their own, whatever
        // the names they bring.
        for (const QString& part : {u"doc"_s, u"answer"_s, u"own"_s})
            QDir().mkpath(rowDir + part);
        doc.FilePath = TDocumentStore::ExportTargetPath(rowDir + u"doc/"_s, doc.FILENAME);
        doc.AnswerFilePath = rowDir + u"answer/answer.xml"_s;
        if (!store.DB_ExportFile(doc, error, ExportFlag::All)) {
            errors += ErrorEntry(doc, error);
            continue;
        }
        if (row.FILETYPE == DocKinds::SignatureContainer) {
            TDocument own = row;
            own.FilePath = TDocumentStore::ExportTargetPath(rowDir + u"own/"_s, row.FILENAME);
            if (store.DB_ExportFile(own, error, 0))
                doc.AnswerFilePath = own.FilePath;
        }
        const QString folder = PathDocDir(doc.DOCNAME, doc.FILEGUID) + u'/';
        const auto add = [&entries](const QString& file, const QString& name) { entries.AddFile(file, name); };
        const QString fileName = SenderFileNames::ForContent(QFileInfo(doc.FilePath).fileName(), doc.FilePath);
        add(doc.FilePath, folder + fileName);
        const QString sig = doc.FilePath + u".sig"_s;
        const QString p7s = doc.FilePath + u".p7s"_s;
        if (FSizeX64(sig) > kSignatureMin) {
            add(sig, folder + SgnEntryName(fileName));
            add(sig, folder + QFileInfo(sig).fileName());
        }
        if (FSizeX64(p7s) > kSignatureMin && FSizeX64(p7s) != FSizeX64(sig))
            add(p7s, folder + fileName + u".p7s"_s);
        QString identifier;
        if (!doc.AnswerFilePath.isEmpty() && QFileInfo::exists(doc.AnswerFilePath))
            Get_IdentFileName(doc.AnswerFilePath, identifier);
        // The identifier names a file: only a plain name is taken.
        identifier = QFileInfo(identifier.trimmed()).fileName();
        if (!identifier.isEmpty()) {
            const QString answer = doc.AnswerFilePath;
            add(answer, folder + identifier + u".xml"_s);
            const QString asig = answer + u".sig"_s;
            const QString ap7s = answer + u".p7s"_s;
            if (FSizeX64(asig) > kSignatureMin) {
                add(asig, folder + identifier + u".xml.sig"_s);
                add(asig, folder + identifier + u"SGN.sgn"_s);
            }
            if (FSizeX64(ap7s) > kSignatureMin && FSizeX64(ap7s) != FSizeX64(asig)) {
                add(ap7s, folder + identifier + u".xml.p7s"_s);
                add(ap7s, folder + identifier + u"SGN.p7s"_s);
            }
        }
    }
    if (!result.cancelled)
        result.packed = ZipFilesAndFoldersExt(entries.Files, entries.Names, job.archive, result.error, u"Default"_s);
    if (result.cancelled)
        result.error = u"Сохранение документов прервано"_s;
    FullRemoveDir(job.stagingDir, true, false, result.packed);
    if (!errors.isEmpty()) {
        // Kept in the per-run folder until the program ends, so the user can read it at leisure.
        const QString file = WithTrailingSlash(job.errorDir) + u"Список ошибок "_s
            + TClock::Of(job.clock).Now().toString(u"yyyyMMdd hhmmss"_s) + u".txt"_s;
        QString error;
        if (Save_Text(u"Список ошибок при обработке данных (сообщите в тех.поддержку "_s + job.supportEmail
                    + u"):\r\n"_s + errors,
                file, error))
            result.errorFile = file;
        else
            XLog(u"Не удалось сохранить список ошибок: "_s + error);
    }
    return result;
}

} // namespace ZipExport
