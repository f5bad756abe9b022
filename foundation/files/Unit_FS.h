#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QRegularExpression;
struct TWait;
struct evp_md_ctx_st;

// File and folder toolbox shared by every layer. Plain functions without state of their own, safe on any
// thread. Paths use '/'; a folder argument may come with or without its trailing '/'.

// ---- Names, GUIDs and folders ---------------------------------------------------------------------

// A new GUID as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, no braces; empty when none can be made.
QString Get_Guid();
// A new GUID as 32 lower-case hexadecimal digits.
QString Get_UUID();

// The folder with a '/' at its end. An empty text stays empty: it names no folder, and "/" would be the
// root.
QString WithTrailingSlash(const QString& folder);

// The system temporary folder with a trailing '/'.
QString GetTempDirectoryString();
// A new name "<temp>/tfs/<uuid>.~tmp". The "tfs" folder is made (0700, private to the user) when missing;
// the file itself is not created.
QString GetTmpFileName_inProfile();
QString GetTmpFileName();

// ---- Masks, search and deletion -------------------------------------------------------------------

// A file name mask of '*' and '?' as an expression (Qt's wildcard conversion, '[' a plain character) that
// matches names without regard to case; "*.*", "*" and an empty mask match every name, also names without a
// dot. Made once for a loop over names: making one costs far more than matching a name.
QRegularExpression MaskExpression(const QString& mask);
bool MatchesMask(const QString& name, const QString& mask);

inline constexpr qint64 kNoSearchLimit = 999999999999LL;

// Appends the full path of every file (not folder) directly in `folder` that matches `mask`, in name
// order, hidden files included. Stops once `limit` paths were added (tested after each addition, so a
// limit below 1 still admits one). True when at least one path was added.
bool File_Search(const QString& folder, const QString& mask, QStringList& list, qint64 limit = kNoSearchLimit);
// The same for the whole tree: the folder's own matches first, then each subfolder in turn. Symbolic
// links to folders are not followed.
void ScanDir(const QString& folder, const QString& mask, QStringList& list);

// Last-write time in local time; an invalid date-time when the file does not exist.
QDateTime GetFileDateTime(const QString& file);

// Deletes the files collected by mode 0 (ScanDir, the whole tree) or mode 1 (File_Search, the folder only)
// whose last-write time is earlier than `limit`; other modes delete nothing. Failures are ignored.
void DeleteFiles(const QString& folder, const QString& mask, int mode, const QDateTime& limit);

// Removes the content of `folder` and, when `removeSelf`, the folder itself. `resetAttributes` makes
// read-only entries writable first. Symbolic links are removed, never followed. False when the folder
// does not exist or anything could not be removed; with `stopAtFirstFailure` the walk ends at the first
// failure.
bool FullRemoveDir(const QString& folder, bool resetAttributes, bool stopAtFirstFailure, bool removeSelf);

// ---- Reading files that come from outside ----------------------------------------------------------

// Opens `file` (its name set) for reading without ever waiting on the open: the path is opened
// non-blocking and the descriptor must be a regular file. A FIFO would wait for a writer that never
// comes and a device may never end; both are refused as if the file were not there. False with the
// reason in `error` (when given); the file is then closed.
[[nodiscard]] bool OpenForReading(QFile& file, QString* error = nullptr);

// True when `path` names a regular file (symbolic links followed), found out without opening it.
// `links`, when given, receives its hard-link count.
bool IsRegularFile(const QString& path, quint64* links = nullptr);

// ---- Version ---------------------------------------------------------------------------------------

// The version text embedded in a file built by this project ("1.0.0.7"); an empty name means the running
// program. Empty when the file does not exist or carries no version.
QString FileVersion(const QString& file = {});
// The part of FileVersion after its last '.' (the build number); a trailing ":app.exe" is removed from the
// name first and an empty name then means the running program.
QString FileVersion_Build(const QString& file = {});
// The marker as it is embedded in the executable; exposed so that tests can make a file that carries one.
QByteArray VersionMarker(const QString& version);

// ---- Digests ---------------------------------------------------------------------------------------

// Digest of a whole file, read in blocks. `oid` names the digest algorithm ("1.3.14.3.2.26", SHA-1, when
// empty). When `rawOutputFile` is named, the encoded detached CMS digested-data message is written to it.
// Returns 0 and the digest as upper-case hexadecimal in `hash`, or -1 with the reason in `error`.
// `percent` and `wait` receive the progress before each block; `log`, when given, receives diagnostic lines.
[[nodiscard]] int Get_HashFile(const QString& file, const QString& rawOutputFile, qint64 blockSize, QString& error,
    QString& hash, TWait* wait, int& percent, QStringList* log, const QString& oid = {});

// SHA-1 of a file as 40 upper-case hexadecimal digits; empty when the file does not exist. The file's hashed
// message (Get_HashFile) unless `skipPlatform`; the fallback is the plain digest of the file read in pieces of
// 64 KiB (Sha1Stream).
void File_SHA1(const QString& file, bool skipPlatform, QString& hash);
QString File_SHA1_s(const QString& file);
// SHA-1 of bytes given piece by piece (a body on its way somewhere else). The program's one SHA-1 is the digest
// library's, which also hashes files for their CMS message and gives certificates their thumbprints.
class Sha1Stream
{
public:
    Sha1Stream();

    void addData(QByteArrayView bytes);
    // 40 upper-case hexadecimal digits of everything given, empty when the library failed on the way; nothing
    // more may be given after it.
    QString hex();

    // The SHA-1 of bytes given at once.
    static QString Of(QByteArrayView bytes);

private:
    // Frees the library's digest context where the library is known, so that this header needs none of it.
    struct FreeContext
    {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    // None once the library failed or the digest was read: nothing more is taken.
    std::unique_ptr<evp_md_ctx_st, FreeContext> m_ctx;
};
// SHA-1 of a text's windows-1251 bytes; empty for an empty text.
void Str_SHA1(const QString& text, QString& hash);
QString Str_SHA1_s(const QString& text);
// Two upper-case hexadecimal digits per byte.
QString ByteArrayToStr(const QByteArray& bytes);

// ---- Copy, move, text files, sizes ----------------------------------------------------------------

// Result codes of File_Copy.
enum FileCopyResult : int {
    FileCopy_Done = 0,
    FileCopy_NoSource = -2,
    FileCopy_TargetLocked = -3,
    FileCopy_ReadWriteFailed = -4,
    FileCopy_NoTargetFolder = -12,
};

// Copies `source` over `target`, creating the target's folders. The target is replaced atomically (a
// failure keeps the old one) and takes the source's modification time. Source and target naming the same
// file is success with nothing done. `error`, when given, explains a failure.
[[nodiscard]] int File_Copy(const QString& source, const QString& target, QString* error = nullptr);

// Moves `source` to `target`, replacing an existing target, across file systems too. 0 on success, 1
// when the target folder cannot be made, else the system error code; `error` is empty on success.
[[nodiscard]] int File_Move(const QString& source, const QString& target, QString& error);

// Reads a windows-1251 text file line by line up to the first line containing `substring` (each line
// upper-cased first when `upperLines`). `line` is the matching line, or the last line read when none
// matched. False with an empty line when the file does not exist.
bool Search_Str(const QString& file, const QString& substring, bool upperLines, QString& line);

// The whole windows-1251 file with CR LF after every line (lone LF or CR become CR LF); empty when the
// file does not exist or cannot be read.
QString Get_Text(const QString& file);

// Writes the text as windows-1251 with CR LF after every line, creating the folders. The file is replaced
// atomically: on any failure the old file stays as it was. Error texts are those the user sees.
[[nodiscard]] bool Save_Text(const QString& text, const QString& file, QString& error);
// The same for bytes as they stand: every file that matters (packets, documents, the ini) is written so.
[[nodiscard]] bool Save_Bytes(const QByteArray& bytes, const QString& file, QString& error);
// The same; a file that did not exist is created with `newFileMode` (less the umask), an existing one keeps
// its mode.
[[nodiscard]] bool Save_Bytes(const QByteArray& bytes, const QString& file, QString& error, unsigned newFileMode);
// The same for a file that holds secrets: it is readable and writable by its owner only afterwards, also
// when it existed before with a wider mode.
[[nodiscard]] bool Save_PrivateBytes(const QByteArray& bytes, const QString& file, QString& error);

// Moves a file that could not be read out of the way, to a name beside it that no file has yet ("file.bad",
// "file.bad1", …), so that saving over it loses nothing. `aside` is that name, empty where there is no such
// file; false where the file stays because it cannot be moved.
[[nodiscard]] bool PutAside(const QString& file, QString& aside);

// Size in bytes; 0 when the file does not exist or is not a regular file.
qint64 FSizeX64(const QString& file);
qint64 FSize_Kb(const QString& file);
qint64 FSize_Mb(const QString& file);
// A size as a person reads it: "512 байт", "75 КБ", "1,4 МБ", "2,1 ГБ" (units of 1024).
QString ReadableSize(qint64 bytes);

// The lines of a text as the system splits them: CR LF, LF and CR each end a line, and a final break does
// not start another line.
QStringList SplitTextLines(const QString& text);
