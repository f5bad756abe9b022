/*
 * Gathers the basic file work of the program: names and temporary paths, search and deletion,
 * version lookup, digests, copying and text files. Reading goes through OpenForReading(), which
 * admits regular files only. Files that must appear whole go through AtomicWriter, used in the
 * order open(), write(), commit(); until the commit succeeds the old target stays untouched, and
 * the destructor removes the temporary file. Text is CP1251 on disk and QString in memory, with
 * line ends unified by SplitTextLines().
 */
#include "Unit_FS.h"

#include "Cp1251.h"
#include "Unit_Log.h"
#include "Unit_Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The build's version, kept in the executable where FileVersion of another build of ours can find it.
extern const char kEmbeddedVersionMarker[];
// The attribute keeps the array in the binary even when nothing refers to it. The version text may
// hold only digits and dots, 41 characters at most, or versionAt() rejects the marker.
__attribute__((used)) const char kEmbeddedVersionMarker[] = "QVFILEVERSION{" QV_VERSION_TEXT "}";

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool sameFile(const QString& a, const QString& b)
{
    // Identity, not names: two spellings of one file (links, "./", letter case on a case-blind mount)
    // must never be copied onto themselves, which would truncate the file.
    struct stat sa
    {
    }, sb {};
    // stat() follows links, so a link and its target count as one file. A path that cannot be
    // examined, such as a target not made yet, counts as a different file.
    if (::stat(nativePath(a).constData(), &sa) != 0 || ::stat(nativePath(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Reads in pieces of 64 KiB, so memory use does not grow with the file. A read error gives an
// empty string rather than the digest of the part read so far.
QString builtinSha1(const QString& file)
{
    QFile in(file);
    if (!OpenForReading(in))
        return {};
    Sha1Stream sha;
    QByteArray piece(65536, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(piece.data(), piece.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        sha.addData(QByteArrayView(piece.constData(), got));
    }
    return sha.hex();
}

// DER pieces of the detached CMS digested-data message that Get_HashFile can write out.
QByteArray derLength(qsizetype n)
{
    // Lengths below 128 are a single byte. Longer ones start with a byte that has the high bit set
    // and holds the number of length bytes, which follow with the highest first: 300 is 0x012C and
    // becomes 82 01 2C.
    if (n < 0x80)
        return QByteArray(1, char(n));
    QByteArray bytes;
    while (n > 0) {
        bytes.prepend(char(n & 0xFF));
        n >>= 8;
    }
    return char(0x80 | bytes.size()) + bytes;
}

// The length comes from the finished content, so nested values have to be built from the inside
// out.
QByteArray der(unsigned char tag, const QByteArray& content)
{
    return char(tag) + derLength(content.size()) + content;
}

QByteArray derOid(const ASN1_OBJECT* obj)
{
    // The first call only asks for the size. The second fills the buffer and moves p to its end,
    // which is why p is a pointer of its own. The bytes already include their tag and length.
    const int len = i2d_ASN1_OBJECT(obj, nullptr);
    if (len <= 0)
        return {};
    QByteArray bytes(len, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    i2d_ASN1_OBJECT(obj, &p);
    return bytes;
}

// Nests version 0, the algorithm, the content type and the digest, without the file's content. For
// SHA-1 these parts take 3, 9, 13 and 22 bytes, 47 together; the enclosing headers and the message
// type bring the whole to 64.
QByteArray digestedDataMessage(const ASN1_OBJECT* algorithm, const QByteArray& digest)
{
    ASN1_OBJECT* digestedData = OBJ_txt2obj("1.2.840.113549.1.7.5", 1);
    ASN1_OBJECT* data = OBJ_txt2obj("1.2.840.113549.1.7.1", 1);
    const QByteArray body
        = der(0x02, QByteArray(1, '\0')) + der(0x30, derOid(algorithm)) + der(0x30, derOid(data)) + der(0x04, digest);
    const QByteArray message = der(0x30, derOid(digestedData) + der(0xA0, der(0x30, body)));
    ASN1_OBJECT_free(digestedData);
    ASN1_OBJECT_free(data);
    return message;
}

// A file written beside its target and renamed over it at the end, so that readers see either the old
// file or the whole new one. Every write is checked to the last byte: a full disk or a size limit may
// accept part of a write and refuse the rest, which must fail the whole file.
class AtomicWriter
{
public:
    // `keepMode`: a replaced file keeps who may read and write it; otherwise the new file is made afresh.
    // `newMode`: the mode of a file that did not exist before, and of every file without `keepMode` (the
    // umask applies).
    explicit AtomicWriter(const QString& target, bool keepMode = true, mode_t newMode = 0666)
        : m_target(target)
        , m_keepMode(keepMode)
        , m_newMode(newMode)
    {
    }
    // Leaving the scope without a successful commit() removes the temporary file, so the early
    // returns of the callers need no cleanup.
    ~AtomicWriter() { cancel(); }
    // A copy would own the same descriptor and temporary file, and the first object destroyed
    // would take both from the other.
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    bool open(QString& reason)
    {
        const QFileInfo info(m_target);
        // The temporary file lies in the target's own folder because rename() works only within
        // one file system. The random part keeps two writers of one target apart.
        m_temp = info.absolutePath() + u"/."_s + info.fileName() + u"."_s + Get_UUID().left(12) + u".~new"_s;
        struct stat old
        {
        };
        const bool replacing = ::stat(nativePath(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode);
        // O_EXCL makes the open fail if the name exists, so an existing file or link is never
        // written through.
        m_fd = ::open(nativePath(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            replacing && m_keepMode ? 0666 : m_newMode);
        if (m_fd < 0) {
            reason = systemText(errno);
            return false;
        }
        // The umask has narrowed the mode given to open(), so the old one is set again in full:
        // under umask 022 a file of mode 0664 would otherwise come back as 0644.
        if (replacing && m_keepMode)
            ::fchmod(m_fd, old.st_mode & 07777);
        return true;
    }

    bool write(const char* data, qint64 size, QString& reason)
    {
        // write() may take less than asked, so the loop goes on from the first byte not taken. An
        // interrupted call is repeated; one that takes nothing sets no errno and is reported as a
        // full disk.
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                reason = systemText(n < 0 ? errno : ENOSPC);
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }

    int handle() const { return m_fd; }

    bool commit(QString& reason)
    {
        // The data is forced to disk before the rename, so that a crash cannot leave the target's
        // name on a file whose content never arrived. close() is checked because some file systems
        // report a failed write only there.
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            reason = systemText(errno);
            m_fd = -1;
            return false;
        }
        m_fd = -1;
        if (::rename(nativePath(m_temp).constData(), nativePath(m_target).constData()) != 0) {
            reason = systemText(errno);
            return false;
        }
        // The temporary name is gone now, and clearing it keeps cancel() from unlinking it. After
        // a failed rename it stays set, so the destructor deletes the file.
        m_temp.clear();
        return true;
    }

    void cancel()
    {
        // May run again or after commit(): a closed descriptor is -1 and a finished name is empty,
        // so both steps are then skipped.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temp.isEmpty())
            ::unlink(nativePath(m_temp).constData());
        m_temp.clear();
    }

private:
    QString m_target;
    QString m_temp;
    int m_fd = -1;
    bool m_keepMode = true;
    mode_t m_newMode = 0666;
};

} // namespace

// ---- Names, GUIDs and folders ---------------------------------------------------------------------

QString Get_Guid()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString Get_UUID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString WithTrailingSlash(const QString& folder)
{
    // An empty folder stays empty, since a slash alone would turn "no folder" into the root.
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString GetTempDirectoryString()
{
    return WithTrailingSlash(QDir::tempPath());
}

QString GetTmpFileName_inProfile()
{
    // The temporary folder is shared by all users here: the "tfs" folder must be ours and private, or
    // another user could read or plant the files we hash and hand over. A foreign one is left alone.
    QString dir = GetTempDirectoryString() + u"tfs"_s;
    struct stat st
    {
    };
    const QByteArray native = nativePath(dir);
    // lstat() looks at the name itself, so a link called "tfs" is passed over too. For user 1000
    // the folder then becomes "tfs-1000".
    if (::lstat(native.constData(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()))
        dir += u'-' + QString::number(::getuid());
    const QByteArray target = nativePath(dir);
    // An existing folder is no error. If it belongs to this user but has bits for group or others,
    // such as 0755, it is narrowed to 0700.
    if (::mkdir(target.constData(), 0700) != 0 && errno == EEXIST && ::lstat(target.constData(), &st) == 0
        && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) != 0)
        ::chmod(target.constData(), 0700);
    // Only the folder is made here; creating the file is left to the caller.
    return dir + u'/' + Get_UUID() + u".~tmp"_s;
}

QString GetTmpFileName()
{
    return GetTmpFileName_inProfile();
}

// ---- Masks, search and deletion -------------------------------------------------------------------

QRegularExpression MaskExpression(const QString& mask)
{
    // This mask must match names without a dot too, such as "README", so it is treated like the
    // empty one, which becomes "*".
    if (mask == u"*.*"_s)
        return MaskExpression(QString());
    // A mask of the original platform knows no sets of characters: its '[' is the character itself.
    return QRegularExpression::fromWildcard(
        mask.isEmpty() ? u"*"_s : QString(mask).replace(u"["_s, u"[[]"_s), Qt::CaseInsensitive);
}

bool MatchesMask(const QString& name, const QString& mask)
{
    return MaskExpression(mask).match(name).hasMatch();
}

bool File_Search(const QString& folder, const QString& mask, QStringList& list, qint64 limit)
{
    const QString dir = WithTrailingSlash(folder);
    // The sort by name settles which files are taken when the limit cuts the search short.
    const QStringList names
        = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    const QRegularExpression expression = MaskExpression(mask);
    qint64 added = 0;
    for (const QString& name : names) {
        if (!expression.match(name).hasMatch())
            continue;
        // The System flag also lists broken links, pipes and sockets; isFile() drops them and
        // keeps links to regular files.
        const QFileInfo info(dir + name);
        if (!info.isFile())
            continue;
        // Matches go after what the list already holds, which ScanDir() relies on to gather a
        // whole tree. The return value counts this call alone.
        list.append(dir + name);
        if (++added >= limit)
            break;
    }
    return added > 0;
}

void ScanDir(const QString& folder, const QString& mask, QStringList& list)
{
    const QString dir = WithTrailingSlash(folder);
    File_Search(dir, mask, list, kNoSearchLimit);
    // Links to folders are left out, so a link to a parent folder cannot send the recursion round
    // in circles.
    const QStringList subs
        = QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& sub : subs)
        ScanDir(dir + sub, mask, list);
}

QDateTime GetFileDateTime(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    return info.lastModified().toLocalTime();
}

void DeleteFiles(const QString& folder, const QString& mask, int mode, const QDateTime& limit)
{
    QStringList files;
    // Mode 0 takes the whole tree and 1 the folder alone; with another mode the list stays empty
    // and nothing is deleted.
    if (mode == 0)
        ScanDir(folder, mask, files);
    else if (mode == 1)
        File_Search(folder, mask, files, kNoSearchLimit);
    for (const QString& file : files) {
        const QDateTime when = GetFileDateTime(file);
        // A file dated exactly at the limit stays. One that vanished since the listing has no
        // valid date and is skipped.
        if (when.isValid() && when < limit)
            QFile::remove(file);
    }
}

bool FullRemoveDir(const QString& folder, bool resetAttributes, bool stopAtFirstFailure, bool removeSelf)
{
    QString dir = folder;
    // With a trailing slash lstat() would follow a link to a folder, and the linked folder's
    // content would be deleted.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    struct stat st
    {
    };
    // A missing path, a plain file and a link return false before anything is changed.
    if (dir.isEmpty() || ::lstat(nativePath(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Listing a folder and unlinking its entries need the owner's read, write and search rights on
    // it, so these are added before the listing.
    if (resetAttributes)
        ::chmod(nativePath(dir).constData(), (st.st_mode & 07777) | S_IRWXU);
    bool result = true;
    const QStringList entries
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QString path = dir + u'/' + name;
        const QByteArray native = nativePath(path);
        bool ok;
        // A link to a folder takes the other branch: the link is unlinked and what it points to
        // stays.
        if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // Subfolders go with their content whatever removeSelf says; that flag spares just the
            // top folder.
            ok = FullRemoveDir(path, resetAttributes, stopAtFirstFailure, true);
        } else {
            if (resetAttributes && ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
                ::chmod(native.constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
            ok = ::unlink(native.constData()) == 0;
        }
        // A failure anywhere is reported: a later success must not hide a file that was left behind.
        result = result && ok;
        if (!ok && stopAtFirstFailure)
            return false;
    }
    // rmdir() works only on an empty folder, so it is not tried after a failure inside.
    if (result && removeSelf)
        result = ::rmdir(nativePath(dir).constData()) == 0;
    return result;
}

// ---- Version ---------------------------------------------------------------------------------------

QByteArray VersionMarker(const QString& version)
{
    const char* open = std::strchr(kEmbeddedVersionMarker, '{');
    // The prefix is "QVFILEVERSION{", 14 characters with the brace. Cutting it from the embedded
    // marker keeps this routine and FileVersion() on one spelling.
    return QByteArray(kEmbeddedVersionMarker, open - kEmbeddedVersionMarker + 1) + version.toLatin1() + '}';
}

namespace {
// The version between the marker's braces when `at` starts a well-formed one.
QString versionAt(const char* at, const char* end, qsizetype prefixSize)
{
    const char* p = at + prefixSize;
    const char* start = p;
    while (p < end && p - start <= 40 && ((*p >= '0' && *p <= '9') || *p == '.'))
        ++p;
    if (p == start || p >= end || *p != '}')
        return {};
    return QString::fromLatin1(start, p - start);
}
} // namespace

QString FileVersion(const QString& file)
{
    const char* open = std::strchr(kEmbeddedVersionMarker, '{');
    const qsizetype prefixSize = open - kEmbeddedVersionMarker + 1;
    // Without a file name the answer is the running program's own version, taken from memory.
    if (file.isEmpty())
        return versionAt(
            kEmbeddedVersionMarker, kEmbeddedVersionMarker + std::strlen(kEmbeddedVersionMarker), prefixSize);
    QFile in(file);
    if (!OpenForReading(in))
        return {};
    const QByteArray prefix(kEmbeddedVersionMarker, prefixSize);
    constexpr qsizetype kPiece = 1 << 20;
    // The longest marker versionAt() accepts has 14 bytes of prefix, 41 of version and one closing
    // brace, 56 in all.
    constexpr qsizetype kKeep = 64; // longer than any marker, so one split across pieces is still found
    QByteArray window;
    for (;;) {
        const QByteArray piece = in.read(kPiece);
        if (piece.isEmpty())
            break;
        window += piece;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = window.indexOf(prefix, from);
            if (at < 0)
                break;
            const QString version = versionAt(window.constData() + at, window.constData() + window.size(), prefixSize);
            if (!version.isEmpty())
                return version.trimmed();
            // A prefix without a proper version behind it is passed over and the search goes on.
            // If the window's end cut it off, the kept tail shows it whole in the next round.
            from = at + 1;
        }
        if (window.size() > kKeep)
            window = window.right(kKeep);
    }
    return {};
}

QString FileVersion_Build(const QString& file)
{
    QString name = file;
    name.remove(u":app.exe"_s);
    const QString version = FileVersion(name);
    const qsizetype dot = version.lastIndexOf(u'.');
    return dot < 0 ? QString() : version.mid(dot + 1);
}

// ---- Reading files that come from outside ----------------------------------------------------------

bool OpenForReading(QFile& file, QString* error)
{
    // A file that is already open is opened afresh, so reading starts at its first byte.
    if (file.isOpen())
        file.close();
    const QString path = file.fileName();
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for its writer; O_NOCTTY: a
    // terminal named by a packet never becomes ours.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(systemText(errno));
    struct stat st
    {
    };
    // The descriptor is tested, not the name, so the file tested is the one that will be read even
    // if the name is given to another file in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(u"не является обычным файлом"_s);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode served the open alone and is taken off again, so that reads behave as
    // usual.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; after a failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

bool IsRegularFile(const QString& path, quint64* links)
{
    // Set before the test, so the count is 0 whenever the result is false. Links are followed, and
    // a count above 1 means that the file has further names.
    if (links)
        *links = 0;
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(nativePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (links)
        *links = quint64(st.st_nlink);
    return true;
}

// ---- Digests ---------------------------------------------------------------------------------------

int Get_HashFile(const QString& file, const QString& rawOutputFile, qint64 blockSize, QString& error, QString& hash,
    TWait* wait, int& percent, QStringList* log, const QString& oid)
{
    // Returns 0 with the hash, or -1 with an error text and an empty hash. The file is hashed
    // block by block, with the percentage reported before each read.
    error.clear();
    hash.clear();
    QElapsedTimer timer;
    timer.start();
    auto note = [log](const QString& text) {
        if (log)
            log->append(LogWriter().Now().toString(u"yyyy.MM.dd hh:mm:ss:zzz"_s) + u" @GetHash.      "_s + text);
    };
    const QString algorithm = oid.isEmpty() ? u"1.3.14.3.2.26"_s : oid;
    const QFileInfo info(file);
    if (!info.isFile()) {
        error = u"Не найден файл :"_s + file;
        note(error);
        return -1;
    }
    const qint64 size = info.size();
    // A block size under 100 becomes 1 MiB, and one larger than the file is cut down to it: a
    // 5000-byte file gets a 5000-byte buffer.
    if (blockSize < 100)
        blockSize = 1048576;
    if (size > 0 && size < blockSize)
        blockSize = size;
    note(u"Алгоритм хеширования: "_s + algorithm + u" "_s + algorithm);
    note(u"Исходные данные ["_s + QString::number(size) + u" байт]. Подключение ..."_s);

    // The argument 1 admits dotted numbers only, so an algorithm given by name ends in the error
    // below.
    ASN1_OBJECT* obj = OBJ_txt2obj(algorithm.toLatin1().constData(), 1);
    const EVP_MD* md = obj ? EVP_get_digestbyobj(obj) : nullptr;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Both calls accept null, so this also serves the exit where the algorithm was not found. Each
    // path from here has to run it exactly once.
    auto release = [&] {
        EVP_MD_CTX_free(ctx);
        ASN1_OBJECT_free(obj);
    };
    if (!md || !ctx || EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        error = u"Ошибка расчета хеша [-1]: неизвестный или недоступный алгоритм "_s + algorithm;
        note(error);
        release();
        return -1;
    }
    QFile in(file);
    QString openError;
    if (!OpenForReading(in, &openError)) {
        error = u"Ошибка расчета хеша [-1]: "_s + openError;
        note(error);
        release();
        return -1;
    }
    QByteArray block(blockSize, Qt::Uninitialized);
    qint64 position = 0;
    for (;;) {
        // Measured against the size taken at the start: 1 MiB of 3 MiB gives 33. The cap covers a
        // file that grew meanwhile, and an empty one counts as 100 without a division by zero.
        percent = size > 0 ? int(std::min<qint64>(100, std::llround(100.0 * double(position) / double(size)))) : 100;
        if (wait) {
            wait->Percent = percent;
            if (wait->OnProgress) {
                // An exception from the progress handler is dropped, so that a failing display
                // does not stop the digest.
                try {
                    wait->OnProgress(wait->Percent);
                } catch (...) {
                }
            }
        }
        // An empty file leaves here before the first read and gets the digest of no data.
        if (position >= size) {
            note(u"Достигнут последний блок"_s);
            break;
        }
        const qint64 got = in.read(block.data(), blockSize);
        if (got < 0) {
            error = u"Ошибка расчета хеша [-1]: "_s + in.errorString();
            note(error);
            release();
            return -1;
        }
        if (got == 0) {
            // The file shrank while it was read: the digest would describe neither version of it.
            error = u"Ошибка расчета хеша [-1]: файл изменился во время чтения"_s;
            note(error);
            release();
            return -1;
        }
        EVP_DigestUpdate(ctx, block.constData(), size_t(got));
        position += got;
        if (got < blockSize) {
            note(u"Последний блок.[0] size(len)=["_s + QString::number(got) + u"]:"_s);
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &digestSize) != 1) {
        error = u"Ошибка расчета хеша [-1]: сбой библиотеки хеширования"_s;
        note(error);
        release();
        return -1;
    }
    const QByteArray digestBytes(reinterpret_cast<const char*>(digest), int(digestSize));
    // Built before release(), because the algorithm's identifier is read from obj.
    const QByteArray message = digestedDataMessage(obj, digestBytes);
    note(u"Расчет параметров хеша Blob=["_s + QString::number(message.size()) + u"][0]: "_s);
    hash = ByteArrayToStr(digestBytes);
    note(u"расчет хеша [0]: "_s);
    note(u"Хеш=["_s + hash + u"]"_s);
    release();
    // The file receives the message around the digest, not the bare digest. If it cannot be
    // written the hash is withdrawn, so -1 never comes with a hash.
    if (!rawOutputFile.isEmpty()) {
        QFile raw(rawOutputFile);
        if (!raw.open(QIODevice::WriteOnly | QIODevice::Truncate) || raw.write(message) != message.size()) {
            error = u"Ошибка записи файла ["_s + rawOutputFile + u"]: "_s + raw.errorString();
            note(error);
            hash.clear();
            return -1;
        }
        note(u"Размер файла:"_s + QString::number(message.size()));
    }
    const qint64 ms = timer.elapsed();
    note(u"продолжительность: "_s + QTime(0, 0).addMSecs(int(ms)).toString(u"hh:mm:ss.zzz"_s) + u"   ["_s
        + QString::number(ms) + u" ms]"_s);
    return 0;
}

void File_SHA1(const QString& file, bool skipPlatform, QString& hash)
{
    hash.clear();
    // Get_HashFile() goes first. If it fails or throws, or is to be skipped, builtinSha1() reads
    // the file from the start.
    if (!skipPlatform) {
        QString error;
        int percent = 0;
        TWait wait;
        try {
            if (Get_HashFile(file, {}, 4194304, error, hash, &wait, percent, nullptr) == 0)
                return;
        } catch (...) {
        }
        hash.clear();
    }
    if (QFileInfo(file).isFile())
        hash = builtinSha1(file);
}

void Sha1Stream::FreeContext::operator()(EVP_MD_CTX* ctx) const
{
    EVP_MD_CTX_free(ctx);
}

Sha1Stream::Sha1Stream()
{
    // Looked up once: a digest named at every start costs a search of the library's providers.
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    // An empty m_ctx is the only error mark: when the digest is unavailable or a step fails,
    // addData() does nothing and hex() returns an empty string.
    if (sha1)
        m_ctx.reset(EVP_MD_CTX_new());
    if (m_ctx && EVP_DigestInit_ex(m_ctx.get(), sha1, nullptr) != 1)
        m_ctx.reset();
}

void Sha1Stream::addData(QByteArrayView bytes)
{
    if (m_ctx && EVP_DigestUpdate(m_ctx.get(), bytes.data(), size_t(bytes.size())) != 1)
        m_ctx.reset();
}

QString Sha1Stream::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool done = m_ctx && EVP_DigestFinal_ex(m_ctx.get(), digest, &size) == 1;
    // Finishing uses up the state, so a second call returns an empty string and bytes added later
    // are ignored.
    m_ctx.reset();
    if (!done)
        return {};
    return ByteArrayToStr(QByteArray(reinterpret_cast<const char*>(digest), int(size)));
}

QString Sha1Stream::Of(QByteArrayView bytes)
{
    Sha1Stream sha;
    sha.addData(bytes);
    return sha.hex();
}

QString File_SHA1_s(const QString& file)
{
    QString hash;
    File_SHA1(file, false, hash);
    return hash.remove(u' ');
}

void Str_SHA1(const QString& text, QString& hash)
{
    hash.clear();
    // Empty text gives an empty hash, not the digest of zero bytes.
    if (text.isEmpty())
        return;
    // Hashed in memory: the same bytes as a file holding the text would give, without a file to leak.
    hash = Sha1Stream::Of(Cp1251::encode(text));
}

QString Str_SHA1_s(const QString& text)
{
    QString hash;
    Str_SHA1(text, hash);
    return hash.remove(u' ');
}

QString ByteArrayToStr(const QByteArray& bytes)
{
    // Two digits for each byte without separators: the bytes 0A FF give "0AFF".
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// ---- Copy, move, text files, sizes ----------------------------------------------------------------

int File_Copy(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](int code, const QString& text) {
        if (error)
            *error = text;
        return code;
    };
    if (error)
        error->clear();
    if (source == target || sameFile(source, target))
        return FileCopy_Done;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(FileCopy_NoTargetFolder, u"Не удалось создать папку ["_s + folder + u"]"_s);
    if (!QFileInfo(source).isFile())
        return fail(FileCopy_NoSource, u"Не найден файл ["_s + source + u"]"_s);
    // A file cannot be renamed over a folder, so this is refused before any data is copied. A link
    // to a folder passes, since the rename replaces the link itself.
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir() && !targetInfo.isSymLink())
        return fail(FileCopy_TargetLocked, u"Не удалось заменить файл ["_s + target + u"]"_s);

    QFile in(source);
    QString openError;
    if (!OpenForReading(in, &openError))
        return fail(FileCopy_ReadWriteFailed,
            u"Ошибка копирования файла ["_s + source + u"] в ["_s + target + u"]: "_s + openError);
    const QString what = u"Ошибка копирования файла ["_s + source + u"] в ["_s + target + u"]: "_s;
    // The old target's read-only mark is cleared to replace it: the copy is a new file.
    AtomicWriter out(target, false);
    QString reason;
    if (!out.open(reason))
        return fail(FileCopy_ReadWriteFailed, what + reason);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    // A return from inside the loop leaves the old target as it was, because out then deletes its
    // temporary file.
    for (;;) {
        const qint64 got = in.read(piece.data(), piece.size());
        if (got < 0)
            return fail(FileCopy_ReadWriteFailed, what + in.errorString());
        if (got == 0)
            break;
        if (!out.write(piece.constData(), got, reason))
            return fail(FileCopy_ReadWriteFailed, what + reason);
    }
    // The copy carries the source's date: the exchange folders and the body cache are compared by it.
    struct stat st
    {
    };
    // The dates are set after the last write, which would renew them, and before commit() closes
    // the descriptor.
    if (::fstat(in.handle(), &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.handle(), times);
    }
    if (!out.commit(reason))
        return fail(FileCopy_ReadWriteFailed, what + reason);
    return FileCopy_Done;
}

int File_Move(const QString& source, const QString& target, QString& error)
{
    error.clear();
    const QString origin = u". Источник: Перемещение файла ["_s + source + u"] в ["_s + target + u"]"_s;
    if (source == target || sameFile(source, target))
        return 0;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = u"Ошибка: не удалось создать папку ["_s + folder + u"]"_s + origin;
        return 1;
    }
    // rename() replaces the target in one step, so no moment exists without either file.
    if (::rename(nativePath(source).constData(), nativePath(target).constData()) == 0)
        return 0;
    // Saved at once, since later calls may overwrite errno. EXDEV means that the paths lie on
    // different file systems, where rename() cannot work; the file is copied instead, and the
    // source goes only after a complete copy.
    const int code = errno;
    if (code == EXDEV) {
        QString copyError;
        if (File_Copy(source, target, &copyError) == FileCopy_Done) {
            QFile::remove(source);
            return 0;
        }
        error = u"Ошибка: ["_s + QString::number(code) + u"] "_s + copyError + origin;
        return code;
    }
    error = u"Ошибка: ["_s + QString::number(code) + u"] "_s + systemText(code) + origin;
    return code;
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // LF, CR and CR LF each end one line, and a final line end adds no empty line: "a\r\n\r\nb\n"
    // gives "a", "" and "b".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool Search_Str(const QString& file, const QString& substring, bool upperLines, QString& line)
{
    line.clear();
    QFile in(file);
    if (!OpenForReading(in))
        return false;
    // Lines end at LF or CR LF; a lone CR splits a line too, as when the whole file is read.
    QByteArray pending;
    // The caller gets the line in its own letter case. Only the probe is upper-cased, so with
    // upperLines the substring must be given in upper case.
    auto test = [&](const QByteArray& raw) {
        line = Cp1251::decode(raw);
        const QString probe = upperLines ? Cp1251::upper(line) : line;
        return probe.contains(substring);
    };
    // Kept across pieces, so a CR that ends one piece and the LF that starts the next still make
    // one line end.
    bool lastWasCr = false;
    for (;;) {
        const QByteArray piece = in.read(65536);
        if (piece.isEmpty())
            break;
        for (const char ch : piece) {
            if (ch == '\n' && lastWasCr) {
                lastWasCr = false;
                continue;
            }
            lastWasCr = ch == '\r';
            if (ch == '\r' || ch == '\n') {
                if (test(pending))
                    return true;
                pending.clear();
            } else {
                pending.append(ch);
            }
        }
    }
    // The last line may lack a line end and is tested here.
    if (!pending.isEmpty() && test(pending))
        return true;
    return false;
}

QString Get_Text(const QString& file)
{
    QFile in(file);
    if (!OpenForReading(in))
        return {};
    const QByteArray bytes = in.readAll();
    // A read that broke off gives an empty string, not the part that was read.
    if (in.error() != QFileDevice::NoError)
        return {};
    const QStringList lines = SplitTextLines(Cp1251::decode(bytes));
    QString text;
    text.reserve(bytes.size() + lines.size());
    // A last line without a line end gets one too: "a\nb" becomes "a\r\nb\r\n".
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n"_s;
    }
    return text;
}

bool Save_Text(const QString& text, const QString& file, QString& error)
{
    error.clear();
    // The limit counts the characters of the name as given, folders included, and is checked
    // before anything is written.
    if (file.size() > 260) {
        error = u"Слишком длинное имя файла: "_s + file;
        return false;
    }
    QByteArray bytes;
    for (const QString& line : SplitTextLines(text)) {
        bytes += Cp1251::encode(line);
        bytes += "\r\n";
    }
    return Save_Bytes(bytes, file, error);
}

namespace {

// The bytes through the writer into place, or the reason the file was not written.
bool writeWhole(AtomicWriter& out, const QByteArray& bytes, const QString& file, QString& error)
{
    // The file's mode was settled when the caller made the writer; this routine only runs its
    // steps in order.
    QString reason;
    if (!out.open(reason)) {
        error = u"Нет доступа на запись в файл: "_s + file;
        return false;
    }
    if (!out.write(bytes.constData(), bytes.size(), reason) || !out.commit(reason)) {
        error = u"Ошибка при записи информации в файл: "_s + reason;
        return false;
    }
    return true;
}

} // namespace

bool Save_Bytes(const QByteArray& bytes, const QString& file, QString& error)
{
    return Save_Bytes(bytes, file, error, 0666);
}

bool Save_Bytes(const QByteArray& bytes, const QString& file, QString& error, unsigned newFileMode)
{
    error.clear();
    const QFileInfo info(file);
    if (info.isDir()) {
        error = u"Нет доступа на запись в файл: "_s + file;
        return false;
    }
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        const int code = errno;
        error = u"Ошибка при создании папки ["_s + folder + u"]: не удалось создать папку Код ошибки:"_s
            + QString::number(code) + u" - "_s + systemText(code);
        return false;
    }
    // An existing file keeps its mode; newFileMode applies to a new one only.
    AtomicWriter out(file, true, mode_t(newFileMode));
    return writeWhole(out, bytes, file, error);
}

bool Save_PrivateBytes(const QByteArray& bytes, const QString& file, QString& error)
{
    error.clear();
    if (QFileInfo(file).isDir()) {
        error = u"Нет доступа на запись в файл: "_s + file;
        return false;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = u"Нет доступа на запись в файл: "_s + file;
        return false;
    }
    // An old file that others could read does not pass its mode on: the replacement is made afresh
    // with 0600.
    AtomicWriter out(file, false, 0600);
    return writeWhole(out, bytes, file, error);
}

qint64 FSizeX64(const QString& file)
{
    const QFileInfo info(file);
    // A missing file and a folder give 0, the same as an empty file.
    return info.isFile() ? info.size() : 0;
}

qint64 FSize_Kb(const QString& file)
{
    // Rounded down: 1500 bytes give 1, and 1000 give 0.
    return FSizeX64(file) / 1024;
}

qint64 FSize_Mb(const QString& file)
{
    return FSizeX64(file) / 1048576;
}

QString ReadableSize(qint64 bytes)
{
    static const char16_t* const units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
    if (bytes < 1024)
        return QString::number(std::max<qint64>(bytes, 0)) + u" байт"_s;
    double value = double(bytes) / 1024;
    int unit = 0;
    // The last unit has no successor, so beyond it the number simply grows.
    while (value >= 1024 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    // Whole units from ten on; below, one decimal that a whole number would hide ("1,4 МБ", not "1 МБ").
    QString number = value >= 10 ? QString::number(qRound64(value)) : QString::number(value, 'f', 1);
    // 1536 bytes are 1.5 and become "1,5 КБ"; 1024 bytes give "1,0", which is cut to "1 КБ".
    number.replace(u'.', u',');
    if (number.endsWith(u",0"_s))
        number.chop(2);
    return number + u' ' + QString::fromUtf16(units[unit]);
}

bool PutAside(const QString& file, QString& aside)
{
    aside.clear();
    // With no file there is nothing to move: the result is true and the empty aside tells this
    // from a real move.
    if (!QFileInfo::exists(file))
        return true;
    QString name = file + u".bad"_s;
    // Files put aside earlier are kept: after "x.bad" come "x.bad1", "x.bad2" and so on.
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = file + u".bad"_s + QString::number(i);
    if (!QFile::rename(file, name))
        return false;
    aside = name;
    return true;
}
