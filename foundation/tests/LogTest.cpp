/*
 * Checks the log writer through the files it leaves: their names, line format, folder, retention,
 * masking and behaviour with threads. Most tests make a TempHome first and then a writer, write a
 * few lines and read the file back. ClockedWriter supplies a clock that stands still until a test
 * sets it, so names and time stamps can be compared exactly. The tests of a plain TLogWriter or of
 * the shared writer use the real date and match only part of the text.
 */
#include "Unit_Log.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The file is read without text translation, so the \r\n ends can be compared. A missing file
// reads as empty.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A writer of its own whose clock the test moves.
struct ClockedWriter
{
    TClock clock {QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 45))};
    // Declared after the clock because members are built in that order and the writer takes the
    // clock. Moving the clock later shows in the lines written afterwards.
    TLogWriter writer {clock};
    // A writer drops lines until it is started.
    ClockedWriter() { writer.Start(); }
};

} // namespace

TEST(Log, FileNamesFollowChannelAndDate)
{
    TempHome home;
    ClockedWriter log;
    struct Case
    {
        bool dated;
        QString channel;
        QString file;
    };
    // XLog writes to the dated file and Log to the undated one; a channel name goes just before
    // the extension.
    const Case cases[] = {
        {true, {}, u"quillvane-edo.2024_03_05.log"_s},
        {true, u"DB"_s, u"quillvane-edo.2024_03_05.DB.log"_s},
        {true, u"SQL"_s, u"quillvane-edo.2024_03_05.SQL.log"_s},
        {true, u"Errors"_s, u"quillvane-edo.2024_03_05.Errors.log"_s},
        {true, u"Exception"_s, u"quillvane-edo.2024_03_05.Exception.log"_s},
        {true, u"dbmanager"_s, u"quillvane-edo.2024_03_05.dbmanager.log"_s},
        {true, u"Report"_s, u"quillvane-edo.2024_03_05.Report.log"_s},
        {false, {}, u"quillvane-edo.log"_s},
        {false, u"DB"_s, u"quillvane-edo.DB.log"_s},
        {false, u"Errors"_s, u"quillvane-edo.Errors.log"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString text = u"строка "_s + c.file;
        if (c.dated)
            log.writer.XLog(text, c.channel);
        else
            log.writer.Log(text, c.channel);
        // The name is checked twice: as FileName builds it here, and below as the file the writer
        // really used.
        EXPECT_EQ(TLogWriter::FileName(c.channel, log.clock.Today(), c.dated), c.file);
        // The month, not the minutes: "2024-03-05 09:07:03.045".
        EXPECT_TRUE(
            readText(home.path(u"LOG/"_s + c.file)).contains(u"2024-03-05 09:07:03.045; "_s + text + u"\r\n"_s));
    }
    // One file for each case and no others: a line sent to a second file as well would raise the
    // count.
    EXPECT_EQ(QDir(home.path(u"LOG"_s)).entryList(QDir::Files).size(), std::size(cases));
}

TEST(Log, ALineJustAfterMidnightGoesToTheNewDatesFile)
{
    TempHome home;
    ClockedWriter log;
    log.clock.Set(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    log.writer.XLog(u"до полуночи"_s, u"DB"_s);
    // Only two milliseconds pass, so the writer has to compare dates for each line and cannot rely
    // on elapsed time.
    log.clock.Set(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 1)));
    log.writer.XLog(u"после полуночи"_s, u"DB"_s);

    const QString before = readText(home.path(u"LOG/quillvane-edo.2023_12_31.DB.log"_s));
    const QString after = readText(home.path(u"LOG/quillvane-edo.2024_01_01.DB.log"_s));
    EXPECT_EQ(before, u"2023-12-31 23:59:59.999; до полуночи\r\n"_s);
    EXPECT_EQ(after, u"2024-01-01 00:00:00.001; после полуночи\r\n"_s);
}

// A log file stays open between lines: a file or folder removed meanwhile, or another program folder, still
// gets the next line where it belongs.
TEST(Log, TheNextLineFindsItsFileWhateverBecameOfTheOpenOne)
{
    const struct
    {
        const char* what;
        std::function<void(TempHome&)> change;
        bool otherHome;
    } cases[] = {
        {"file removed", [](TempHome& home) { QFile::remove(home.path(u"LOG/quillvane-edo.2024_03_05.DB.log"_s)); },
            false},
        {"folder removed", [](TempHome& home) { QDir(home.path(u"LOG"_s)).removeRecursively(); }, false},
        {"another program folder", [](TempHome&) {}, true},
    };
    for (const auto& c : cases) {
        TempHome home;
        ClockedWriter log;
        // Makes the writer open the file before the change; without it there would be no open file
        // to go stale.
        log.writer.XLog(u"первая"_s, u"DB"_s);
        c.change(home);
        // The second home is made only in its own case and only after the first line. Declared
        // later than the first, it is also destroyed earlier.
        std::optional<TempHome> other;
        if (c.otherHome)
            other.emplace();
        log.writer.XLog(u"вторая"_s, u"DB"_s);
        const TempHome& target = other ? *other : home;
        // The whole text is compared, so the first line must be absent: it went with the removed
        // file or stayed in the first home.
        EXPECT_EQ(
            readText(target.path(u"LOG/quillvane-edo.2024_03_05.DB.log"_s)), u"2024-03-05 09:07:03.045; вторая\r\n"_s)
            << c.what;
    }
}

TEST(Log, NothingIsWrittenBeforeStart)
{
    TempHome home;
    TLogWriter writer;
    writer.XLog(u"рано"_s);
    // Not even the folder is made for a line that comes too early.
    EXPECT_FALSE(QFileInfo::exists(home.path(u"LOG"_s)));
    writer.Start();
    writer.XLog(u"вовремя"_s);
    EXPECT_TRUE(readText(home.path(u"LOG/"_s + TLogWriter::FileName({}, QDate::currentDate(), true)))
                    .endsWith(u"; вовремя\r\n"_s));
}

TEST(Log, LinesOfTwoThreadsNeverMix)
{
    TempHome home;
    TLogWriter writer;
    writer.Start();
    constexpr int kLines = 10000;
    const auto writeMany = [&writer](QChar mark) {
        // Each line is 200 copies of its thread's letter and a number, so a piece of the other
        // thread's line shows at once.
        const QString text = QString(200, mark);
        for (int i = 0; i < kLines; ++i)
            writer.XLog(text + QString::number(i), u"Errors"_s);
    };
    std::thread a(writeMany, u'А');
    std::thread b(writeMany, u'Б');
    a.join();
    b.join();

    const QString text = readText(home.path(u"LOG/"_s + TLogWriter::FileName(u"Errors"_s, QDate::currentDate(), true)));
    const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // Two threads of 10000 lines must give 20000; a lost line or break changes the count. It has
    // to hold before the single lines are worth checking.
    ASSERT_EQ(lines.size(), 2 * kLines);
    // The alternatives allow 200 of one letter or 200 of the other, but no mixture of both.
    static const QRegularExpression whole(
        u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}; (А{200}|Б{200})\\d+$"_s);
    // Torn lines are counted, so that a failure gives one number instead of thousands of messages.
    int torn = 0;
    for (const QString& line : lines) {
        if (!whole.match(line).hasMatch())
            ++torn;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(text.endsWith(u"\r\n"_s));
}

TEST(Log, UnwritableProgramFolderFallsBackToTheTemporaryFolder)
{
    TempHome home;
    QTemporaryDir temp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Qt takes its temporary path from TMPDIR on Unix, so the fallback lands in a folder this test
    // owns. That folder was made before the change.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // A plain file where the log folder should be: neither root nor anyone else can write below it.
    QFile blocker(home.path(u"LOG"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ClockedWriter log;
    log.writer.XLog(u"в запасную папку"_s);
    // Folder() must name the folder really in use, not the one that was wanted.
    EXPECT_EQ(log.writer.Folder(), temp.path() + u"/LOG/"_s);
    EXPECT_EQ(readText(temp.path() + u"/LOG/quillvane-edo.2024_03_05.log"_s),
        u"2024-03-05 09:07:03.045; в запасную папку\r\n"_s);
    qputenv("TMPDIR", oldTmp);
}

TEST(Log, ExceptionLineCarriesClassAndMessage)
{
    TempHome home;
    ClockedWriter log;
    log.writer.Log(u"Ошибка подключения базы"_s, std::runtime_error("connection refused"), u"DB"_s);
    EXPECT_EQ(readText(home.path(u"LOG/quillvane-edo.DB.log"_s)),
        u"2024-03-05 09:07:03.045; Ошибка подключения базы Exception! std::runtime_error: connection refused\r\n"_s);
}

TEST(Log, RegisteredSecretsNeverReachTheFile)
{
    TempHome home;
    ClockedWriter log;
    log.writer.AddSecret(u"masterkey"_s);
    // An empty secret must change nothing: replacing an empty text would put the mask between all
    // characters, and the exact text checked below would not be found.
    log.writer.AddSecret({});
    log.writer.XLog(u"user=SYSDBA password=masterkey; again masterkey"_s, u"DB"_s);
    // The second way in: the secret comes with the exception's message and goes to the undated
    // file.
    log.writer.Log(u"connect"_s, std::runtime_error("login masterkey refused"), u"DB"_s);
    const QString dated = readText(home.path(u"LOG/quillvane-edo.2024_03_05.DB.log"_s));
    const QString undated = readText(home.path(u"LOG/quillvane-edo.DB.log"_s));
    EXPECT_FALSE(dated.contains(u"masterkey"_s));
    EXPECT_FALSE(undated.contains(u"masterkey"_s));
    // Both occurrences in one line are masked, and the text around them stays.
    EXPECT_TRUE(dated.contains(u"password=***; again ***"_s));
}

TEST(Log, HeldLinesAreWrittenOnlyWhenTheHolderLetsThem)
{
    TempHome home;
    // The free XLog and TLogHold work on the shared writer, so that one is started instead of a
    // local one.
    StartLog();
    const QString errors
        = TLogWriter::ProgramLogFolder() + TLogWriter::FileName(u"Errors"_s, QDate::currentDate(), true);
    {
        TLogHold hold(u"Errors"_s);
        XLog(u"taken"_s, u"Errors"_s);
        XLog(u"to the general log"_s);
        // A hold covers one channel and only the thread that made it, so this line goes straight
        // to the file.
        std::thread other([] { XLog(u"of another thread"_s, u"Errors"_s); });
        other.join();
        // Take hands over the held lines and forgets them, so "taken" never reaches the file. The
        // general line is not in the list because its channel was not held.
        EXPECT_EQ(hold.Take(), QStringList {u"taken"_s});
        // The hold goes on after Take; this line is written when the hold ends with the block.
        XLog(u"after the take"_s, u"Errors"_s);
    }
    {
        TLogHold hold(u"Errors"_s);
        XLog(u"left to the end"_s, u"Errors"_s);
        // Read while the hold is alive, to show that the line waits and is not written at once.
        EXPECT_FALSE(readText(errors).contains(u"left to the end"_s));
    }
    const QString text = readText(errors);
    EXPECT_FALSE(text.contains(u"taken"_s));
    for (const QString& line : {u"of another thread"_s, u"after the take"_s, u"left to the end"_s})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    LogWriter().Stop();
}

TEST(Log, FilesOlderThanSevenDaysAreDeleted)
{
    TempHome home;
    ClockedWriter log;
    // The ages below are set from this clock, so it is moved to the present.
    log.clock.Set(QDateTime::currentDateTime());
    QDir().mkpath(home.path(u"LOG/old"_s));
    struct Case
    {
        QString file;
        int ageDays;
        bool kept;
    };
    // Ages of 8 and 30 days lie beyond the limit of 7, and 6 and 0 within it. The age comes from
    // the file's time and not from its name, and files in subfolders or without a log name are
    // deleted too.
    const Case cases[] = {
        {u"LOG/quillvane-edo.2024_01_01.log"_s, 8, false},
        {u"LOG/old/anything.txt"_s, 30, false},
        {u"LOG/quillvane-edo.DB.log"_s, 6, true},
        {u"LOG/fresh.log"_s, 0, true},
    };
    for (const Case& c : cases) {
        QFile file(home.path(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // The byte has to reach the file before its time is set; written later, at close, it would
        // make the file new again.
        file.flush();
        file.setFileTime(log.clock.Now().addDays(-c.ageDays), QFileDevice::FileModificationTime);
        file.close();
    }
    log.writer.DeleteOldFiles(7);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(home.path(c.file)), c.kept) << c.file.toStdString();
}
