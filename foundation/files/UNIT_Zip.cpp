/*
 * Packs listed files into a zip archive through libzip. The public routines check the lists, turn
 * each given name into an entry name and collect both in a Build, which buildArchive() hands to
 * the library. The files are read and compressed only when the archive is closed, so they must
 * stay in place until then. ZipFilesAndFoldersExt() refuses the whole job for one unreadable file,
 * while ZipFilesAndFolders() leaves such files out when it deflates.
 */
#include "UNIT_Zip.h"

#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Method
{
    zip_int32_t method = ZIP_CM_DEFLATE;
    zip_uint32_t level = 0; // 0: the library's default level
};

const Method kStore {ZIP_CM_STORE, 0};

// Case does not matter here, and an unlisted name gets the library's default level.
// compressionByName() differs in both points: it compares exactly and gives an unlisted name level
// 9.
Method levelByName(const QString& name)
{
    if (name.compare(u"None"_s, Qt::CaseInsensitive) == 0 || name.compare(u"Store"_s, Qt::CaseInsensitive) == 0)
        return kStore;
    if (name.compare(u"Fast"_s, Qt::CaseInsensitive) == 0)
        return {ZIP_CM_DEFLATE, 1};
    if (name.compare(u"Max"_s, Qt::CaseInsensitive) == 0)
        return {ZIP_CM_DEFLATE, 9};
    return {ZIP_CM_DEFLATE, 0};
}

Method compressionByName(const QString& name)
{
    if (name == u"ctNormal"_s || name == u"ctUnknown"_s)
        return {ZIP_CM_DEFLATE, 6};
    if (name == u"ctFast"_s)
        return {ZIP_CM_DEFLATE, 3};
    if (name == u"ctSuperFast"_s)
        return {ZIP_CM_DEFLATE, 1};
    return {ZIP_CM_DEFLATE, 9};
}

// The entry name as it may stand in an archive: relative, with "/" only, and without a part that could
// lead an unpacking program out of its target folder.
QString entryName(const QString& name, bool keepFolders)
{
    QStringList parts;
    const QStringList raw = QString(name).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QString& part = raw.at(i);
        // Such parts are dropped, not resolved: "C:\Out\..\a.pdf" becomes "Out/a.pdf", and "a.pdf"
        // without folders. A name made of nothing else comes out empty, which the callers test
        // for.
        if (part == u"."_s || part == u".."_s)
            continue;
        // Only the first part can be a drive; "C:" further on is kept as a plain name.
        if (i == 0 && part.size() == 2 && part.at(1) == u':' && part.at(0).isLetter())
            continue;
        parts.append(part);
    }
    if (!keepFolders && parts.size() > 1)
        parts = QStringList {parts.last()};
    return parts.join(u'/');
}

struct Entry
{
    QString file;
    QString name;
};

// Everything one archive needs, gathered before the library is called. It must outlive
// buildArchive(), since the callbacks use its progress function through a pointer.
struct Build
{
    QString archive;
    QList<Entry> entries;
    Method method;
    TZipProgress progress;
};

struct ZipCloser
{
    // Discarding drops the pending changes without writing, so every early return in
    // buildArchive() leaves the target as it was.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Shared by the two callbacks: the progress one sets the cancel mark, and the cancel one passes it
// on to the library.
struct CallbackState
{
    const TZipProgress* progress = nullptr;
    bool cancelled = false;
};

QString zipMessage(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

enum class Outcome { Done, Failed, Cancelled };

// An archive without entries is still a valid archive: the library would rather remove the file.
bool writeEmptyArchive(const QString& archive, QString& detail)
{
    static const char kEnd[22] = {'P', 'K', 5, 6};
    // Save_Bytes() also writes beside the target and renames, so an older archive is replaced in
    // one step here too.
    return Save_Bytes(QByteArray(kEnd, sizeof kEnd), archive, detail);
}

// Builds the archive beside the target and lets the library move it into place at the end, so an old
// archive of the same name survives a failure or a cancel.
Outcome buildArchive(const Build& b, QString& detail)
{
    if (b.entries.isEmpty())
        return writeEmptyArchive(b.archive, detail) ? Outcome::Done : Outcome::Failed;

    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(
        zip_open(QFile::encodeName(b.archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z) {
        // A failed open leaves no archive handle to ask for the reason, so a temporary error
        // object turns the code into text.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        detail = zipMessage(&error);
        zip_error_fini(&error);
        return Outcome::Failed;
    }
    for (const Entry& e : b.entries) {
        // This only describes the file, from offset 0 to its end; its content is not packed yet.
        zip_source_t* source = zip_source_file(z.get(), QFile::encodeName(e.file).constData(), 0, -1);
        if (!source) {
            detail = zipMessage(zip_get_error(z.get()));
            return Outcome::Failed;
        }
        // With the overwrite flag a name that occurs twice keeps one entry, the one added last.
        const zip_int64_t index
            = zip_file_add(z.get(), e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive takes over the source only when adding succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            detail = zipMessage(zip_get_error(z.get()));
            return Outcome::Failed;
        }
        zip_set_file_compression(z.get(), zip_uint64_t(index), b.method.method, b.method.level);
    }

    // An empty function means that no callbacks are registered at all, and the archive cannot be
    // cancelled.
    CallbackState state {b.progress ? &b.progress : nullptr, false};
    if (state.progress) {
        // The step of 0.01 limits the calls to about one for each percent.
        zip_register_progress_callback_with_state(
            z.get(), 0.01,
            [](zip_t*, double done, void* data) {
                auto* s = static_cast<CallbackState*>(data);
                // The share is rounded to the nearest percent, so 0.256 is reported as 26. After a
                // refusal the caller is not asked again.
                if (!s->cancelled && !(*s->progress)(int(done * 100 + 0.5)))
                    s->cancelled = true;
            },
            nullptr, &state);
        zip_register_cancel_callback_with_state(
            z.get(), [](zip_t*, void* data) { return static_cast<CallbackState*>(data)->cancelled ? 1 : 0; }, nullptr,
            &state);
    }
    // The actual work happens in this call, and both callbacks run inside it. That is why state, a
    // local variable, lives long enough.
    if (zip_close(z.get()) != 0) {
        detail = zipMessage(zip_get_error(z.get()));
        // The library reports a cancel as an error like others; the mark tells the two apart.
        return state.cancelled ? Outcome::Cancelled : Outcome::Failed;
    }
    // A successful close has already freed the handle, so the deleter must not see it again. After
    // a failed close it is still open and gets discarded.
    z.release();
    return Outcome::Done;
}

std::optional<QString> countMismatch(const QStringList& files, const QStringList& names)
{
    // No value means that the lists match; otherwise the value is the error text with both
    // lengths.
    if (files.size() == names.size())
        return std::nullopt;
    return u"Ошибка в данных. В списке файлов: "_s + QString::number(files.size()) + u" список имен: "_s
        + QString::number(names.size());
}

bool makeArchiveFolder(const QString& archive, QString& errorText)
{
    const QString folder = QFileInfo(archive).absolutePath();
    if (QDir().mkpath(folder))
        return true;
    errorText = u"Не удалось создать папку: "_s + QDir::toNativeSeparators(folder);
    return false;
}

bool readableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

bool ZipFilesAndFoldersExt(const QStringList& files, const QStringList& names, const QString& archive,
    QString& errorText, const QString& level, const TZipProgress& progress)
{
    errorText.clear();
    if (!makeArchiveFolder(archive, errorText))
        return false;
    // The names are taken position by position: a shorter list would leave files without a name.
    if (auto mismatch = countMismatch(files, names)) {
        errorText = *mismatch;
        return false;
    }
    Build b {archive, {}, levelByName(level), progress};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = entryName(names.at(i), true);
        // The first bad file ends the job before the library has touched the archive, so an older
        // one stays.
        if (!readableFile(files.at(i)) || name.isEmpty()) {
            errorText = u"Ошибка добавления данных ["_s + files.at(i) + u"] в zip-архив"_s;
            return false;
        }
        b.entries.append({files.at(i), name});
    }
    QString detail;
    switch (buildArchive(b, detail)) {
    case Outcome::Done:
        return true;
    case Outcome::Cancelled:
        errorText = u"создание архива отменено"_s;
        return false;
    case Outcome::Failed:
        break;
    }
    errorText = u"ошибка создания архива"_s;
    if (!detail.isEmpty())
        errorText += u" ("_s + detail + u')';
    return false;
}

bool StoreFilesAndFolders(
    const QStringList& files, const QStringList& names, const QString& archive, QString& errorText)
{
    return ZipFilesAndFoldersExt(files, names, archive, errorText, u"Store"_s);
}

bool ZipFilesAndFolders(const QStringList& files, const QStringList& names, const QString& archive,
    QString& messageText, const QString& compression, bool storeFolders, bool storeRelativePath)
{
    Q_UNUSED(storeRelativePath);
    messageText.clear();
    if (!makeArchiveFolder(archive, messageText))
        return false;
    if (compression == u"ctNone"_s) {
        if (!StoreFilesAndFolders(files, names, archive, messageText))
            return false;
        messageText = u"Сжатие выполнено"_s;
        return true;
    }
    if (auto mismatch = countMismatch(files, names)) {
        messageText = *mismatch;
        return false;
    }
    // No progress function is given, so a result other than Done is a failure, never a cancel.
    Build b {archive, {}, compressionByName(compression), {}};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = entryName(names.at(i), storeFolders);
        // If no file passes this test, the result is still a success, with an archive that has no
        // entries.
        if (readableFile(files.at(i)) && !name.isEmpty())
            b.entries.append({files.at(i), name});
    }
    QString detail;
    if (buildArchive(b, detail) != Outcome::Done) {
        messageText = u"Не удалось создать архив "_s + QDir::toNativeSeparators(archive) + u": "_s + detail;
        return false;
    }
    messageText = u"Сжатие выполнено"_s;
    return true;
}
