#pragma once

#include "Clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

// Log files: one per day and channel in the folder "LOG/" of the program folder, or in "LOG/" of the user's
// temporary folder when that one cannot be written. Every line is "yyyy-mm-dd hh:mm:ss.zzz; " + text + CR LF,
// appended under one process-wide lock so that lines of different threads never mix. Files are UTF-8.
//
// A file stays open for appending once its first line is written, so a line costs one write: each line is
// on the disk when the call returns, as when every line opened its file. A file removed since (old logs
// cleared, the folder deleted) is made again at its next line; the files of a day are closed when the next
// day's first line comes, and all of them by Stop().
//
// One writer serves the whole process at a time (LogWriter()); the free functions below go through it. The
// program's services make the writer of the run on its clock and put it in use (TLogInUse) while they live;
// before and after, lines go to a writer on the machine's clock. A test may make its own writer on a clock of its
// own.
class TLogWriter
{
public:
    // `clock`'s local time dates the lines and names the files; it outlives the writer.
    explicit TLogWriter(const TClock& clock = TClock::Machine());
    ~TLogWriter();
    TLogWriter(const TLogWriter&) = delete;
    TLogWriter& operator=(const TLogWriter&) = delete;

    // Nothing is written before Start().
    void Start();
    void Stop();
    bool Started() const;

    QDateTime Now() const { return m_clock.Now(); }

    // A dated line; an empty channel is the general log.
    void XLog(const QString& text, const QString& channel = {});
    // An undated line.
    void Log(const QString& text, const QString& channel = {});
    // An undated line: text + " Exception! " + class + ": " + message.
    void Log(const QString& text, const std::exception& error, const QString& channel = {});

    // A value that must never reach a log file (a password, a token): from now on every occurrence in a line is
    // written as "***".
    void AddSecret(const QString& secret);

    // Where lines go now: the program's "LOG/" or, when that cannot be made, the temporary folder's "LOG/".
    QString Folder() const;
    // Deletes every file in the log folder in use and below it last modified more than `days` days before now.
    void DeleteOldFiles(int days = 7) const;

    // Name of a log file (no folder): E.D.log, E.D.channel.log, E.channel.log or E.log, where E is the
    // executable's file name and D the date as yyyy_MM_dd.
    static QString FileName(const QString& channel, const QDate& date, bool dated);
    // The program's own log folder, "LOG/" below the program folder.
    static QString ProgramLogFolder();
    static QString FallbackLogFolder();

private:
    friend class TLogInUse;
    struct OpenFiles;

    void write(const QString& text, const QString& channel, bool dated);
    bool append(const QString& name, const QDate& day, const QByteArray& line);
    QString mask(QString text) const;
    QStringList Secrets() const;

    mutable std::mutex m_stateLock; // secrets
    const TClock& m_clock;
    QStringList m_secrets;
    std::atomic<bool> m_started {false}; // read without a lock, also by the crash report
    std::unique_ptr<OpenFiles> m_files; // used under the lock of the files
};

// The process-wide writer: the one in use, else the one on the machine's clock.
TLogWriter& LogWriter();

// Puts a writer in use for the process while it lives, and then the one before it again. The writer takes
// over whether the log is started and the secrets it must not write, and hands them back: a secret learnt by
// either is masked by both, and a log started or stopped stays so.
class TLogInUse
{
public:
    explicit TLogInUse(TLogWriter& writer);
    ~TLogInUse();
    TLogInUse(const TLogInUse&) = delete;
    TLogInUse& operator=(const TLogInUse&) = delete;

private:
    TLogWriter& m_writer;
};

// Holds back the dated lines that this thread writes to one channel while the object lives, so that the
// caller decides whether they are written: a failure that comes back the same at every turn of a task is
// written once. What is neither taken nor dropped is written when the object goes.
class TLogHold
{
public:
    explicit TLogHold(QString channel);
    ~TLogHold();
    TLogHold(const TLogHold&) = delete;
    TLogHold& operator=(const TLogHold&) = delete;

    // The lines held so far; they are no longer held, and nothing more is.
    QStringList Take();
    // Writes the lines to the channel.
    static void Write(const QStringList& lines, const QString& channel);

private:
    friend class TLogWriter;
    QString m_channel;
    QStringList m_lines;
    TLogHold* m_outer = nullptr;
    bool m_active = true;
};

// Switches the process-wide log on.
void StartLog();
void XLog(const QString& text, const QString& channel = {});
void Log(const QString& text, const QString& channel = {});
void Log(const QString& text, const std::exception& error, const QString& channel = {});

// The exception's class name as written in the source ("std::runtime_error").
QString ExceptionClassName(const std::exception& error);
// The exception's message as text (UTF-8 is assumed; invalid bytes are replaced).
QString ExceptionMessage(const std::exception& error);
