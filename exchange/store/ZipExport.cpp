/*
 * Packs a list of documents, with their signatures and answers, into one archive. Run exports each
 * row into a staging folder, collects the file paths and their archive names in two parallel
 * lists, zips them at the end and then clears the staging folder. A row that fails is noted in an
 * error text and the others go on; the text is saved to a file after the packing. The remaining
 * functions build the folder and entry names Run and its caller need.
 */
#include "ZipExport.h"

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

QString withoutXml(const QString& name)
{
    return name.endsWith(u".xml"_s, Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

} // namespace

// Only works out a name; Run creates the folder. The hour has no leading zero, so 09:07:02 ends
// the name in "90702". If that folder exists, ".2" is tried next, then ".3" and so on.
QString UniqueStagingFolder(const QString& root, const QDateTime& now)
{
    // Two exports started within one second would share a folder and delete each other's files.
    const QString base = WithTrailingSlash(root) + now.toString(u"yyMMddhmmss"_s);
    QString dir = base + u'/';
    for (int n = 2; QFileInfo::exists(dir) && n <= 100; ++n)
        dir = base + u'.' + QString::number(n) + u'/';
    return dir;
}

// Turns a document name into a folder name inside the archive: "A/B: 1" gives "AB 1". A name left
// empty or made of dots alone, such as "..", would not name a folder of its own, so the GUID takes
// its place.
QString PathDocDir(const QString& docName, const QString& guid)
{
    QString name;
    for (const QChar c : docName) {
        if (c.category() == QChar::Other_Control || QStringView(u":\\/?^|\"<>").contains(c))
            continue;
        name += c;
    }
    name = name.trimmed();
    if (name.isEmpty() || name.count(u'.') == name.size())
        return guid;
    return name;
}

// Entry i of `files` is stored under entry i of `names`, so both lists grow together or, on a
// false result, not at all.
bool AddFile(QStringList& files, QStringList& names, const QString& file, const QString& name)
{
    QString entry = name;
    if (names.contains(entry)) {
        const QFileInfo info(name);
        const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
        entry.clear();
        for (int n = 2; n <= 100 && entry.isEmpty(); ++n) {
            const QString candidate = base + u'.' + QString::number(n) + suffix;
            if (!names.contains(candidate))
                entry = candidate;
        }
        if (entry.isEmpty())
            return false;
    }
    files << file;
    names << entry;
    return true;
}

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
    QStringList files, names;
    QString errors;
    for (const TDocument& row : job.rows) {
        // An empty `terminated` means the run cannot be cancelled.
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
        doc.FilePath = TDocumentStore::ExportTargetPath(job.stagingDir, doc.FILENAME);
        // Cleared so that a path carried over in the row cannot pass for an answer of this export.
        doc.AnswerFilePath.clear();
        if (!store.DB_ExportFile(doc, error, ExportFlag::All)) {
            errors += ErrorEntry(doc, error);
            continue;
        }
        // Here the row's own body becomes the answer packed beside its parent. If its export
        // fails, AnswerFilePath keeps what the export above left in it.
        if (row.FILETYPE == 90) {
            TDocument own = row;
            own.FilePath = TDocumentStore::ExportTargetPath(job.stagingDir, row.FILENAME);
            if (store.DB_ExportFile(own, error, 0))
                doc.AnswerFilePath = own.FilePath;
        }
        const QString folder = PathDocDir(doc.DOCNAME, doc.FILEGUID) + u'/';
        const QString fileName = QFileInfo(doc.FilePath).fileName();
        AddFile(files, names, doc.FilePath, folder + fileName);
        const QString sig = doc.FilePath + u".sig"_s;
        const QString p7s = doc.FilePath + u".p7s"_s;
        // One signature goes in under two names: for "doc.xml" these are "docSGN.sgn" and
        // "doc.xml.sig". A file of 500 bytes or less is not packed as a signature.
        if (FSizeX64(sig) > kSignatureMin) {
            AddFile(files, names, sig, folder + withoutXml(fileName) + u"SGN.sgn"_s);
            AddFile(files, names, sig, folder + QFileInfo(sig).fileName());
        }
        // A ".p7s" of the same size as the ".sig" is taken for the same signature and left out.
        if (FSizeX64(p7s) > kSignatureMin && FSizeX64(p7s) != FSizeX64(sig))
            AddFile(files, names, p7s, folder + fileName + u".p7s"_s);
        QString identifier;
        if (!doc.AnswerFilePath.isEmpty() && QFileInfo::exists(doc.AnswerFilePath))
            Get_IdentFileName(doc.AnswerFilePath, identifier);
        // The identifier names a file: only a plain name is taken.
        identifier = QFileInfo(identifier.trimmed()).fileName();
        // Without an identifier the answer is not packed at all. With the identifier "X1" the
        // entries are "X1.xml", then "X1.xml.sig" and "X1SGN.sgn", and for a differing second
        // signature "X1.xml.p7s" and "X1SGN.p7s".
        if (!identifier.isEmpty()) {
            const QString answer = doc.AnswerFilePath;
            AddFile(files, names, answer, folder + identifier + u".xml"_s);
            const QString asig = answer + u".sig"_s;
            const QString ap7s = answer + u".p7s"_s;
            if (FSizeX64(asig) > kSignatureMin) {
                AddFile(files, names, asig, folder + identifier + u".xml.sig"_s);
                AddFile(files, names, asig, folder + identifier + u"SGN.sgn"_s);
            }
            if (FSizeX64(ap7s) > kSignatureMin && FSizeX64(ap7s) != FSizeX64(asig)) {
                AddFile(files, names, ap7s, folder + identifier + u".xml.p7s"_s);
                AddFile(files, names, ap7s, folder + identifier + u"SGN.p7s"_s);
            }
        }
    }
    if (!result.cancelled)
        result.packed = ZipFilesAndFoldersExt(files, names, job.archive, result.error, u"Default"_s);
    if (result.cancelled)
        result.error = u"Сохранение документов прервано"_s;
    // Must follow the packing, which reads the files from this folder. It runs after a cancel as
    // well.
    FullRemoveDir(job.stagingDir, true, false, result.packed);
    // The list is written whatever became of the archive, even after a cancel. The milliseconds in
    // its name keep two lists from the same second apart, and errorFile is set only once the file
    // is saved.
    if (!errors.isEmpty()) {
        // Kept in the per-run folder until the program ends, so the user can read it at leisure.
        const QString file = WithTrailingSlash(job.errorDir) + u"Ошибки "_s
            + QDateTime::currentDateTime().toString(u"yyyyMMdd hhmmsszzz"_s) + u".txt"_s;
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
