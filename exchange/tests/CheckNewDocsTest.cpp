/*
 * Tests TCheckNewDocs, which reads exchange packets from the CF1 and CF2 folders, stores their
 * documents in a database and moves the packets to a processed folder. The first tests call its
 * static helpers for names, kinds and causes without a database. The fixture then adds a store,
 * two folders and hooks that record progress and user messages: a test delivers files, runs turns
 * and checks the DOCS rows, the place and name of the packet, the messages and the Errors log.
 * Several tests depend on one object remembering earlier turns, so they run repeated turns on the
 * same one. The last fixture adds a second client on the same folders.
 */
#include "AppPaths.h"
#include "LockHolder.h"
#include "PacketFixture.h"
#include "RunLock.h"
#include "StoreFixture.h"
#include "TCheckNewDocs.h"
#include "TServiceRequests.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using PacketFixture::kUpd21;
using PacketFixture::Row;

namespace {

// A turn that hangs cannot fail by itself: this ends the test program instead, 30 s after it was made.
class HangWatchdog
{
public:
    // The pointer is kept by the thread and not copied, so it must stay valid as long as the
    // watchdog does; the callers pass string literals.
    explicit HangWatchdog(const char* what)
        : m_thread([this, what] {
            // 300 rounds of 100 ms make the 30 seconds. Waiting in short steps lets the destructor
            // end the thread within about 100 ms instead of sitting out the whole time.
            for (int i = 0; i < 300 && !m_done; ++i)
                QThread::msleep(100);
            if (!m_done) {
                std::fprintf(stderr, "FAIL: the turn hangs on %s\n", what);
                // Ends the process without running destructors, which could themselves wait for
                // the thread that hangs.
                std::_Exit(1);
            }
        })
    {
    }
    ~HangWatchdog()
    {
        // The flag has to be set before the join, otherwise the join would last until the watchdog
        // ends the program.
        m_done = true;
        m_thread.join();
    }
    // The thread holds a pointer to this object, so it must be neither copied nor moved.
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    // Declared before the thread so that it is initialized when the thread starts reading it.
    std::atomic<bool> m_done {false};
    std::thread m_thread;
};

// Follows a packet name through its whole life, feeding the result of one step into the next. For
// example, N.CF1.work.work.finish is put back as N.CF1.ok.work.CF1.ok, read as N.CF1.work.wait and
// filed as N.CF1.ok.
TEST(CheckNames, RenameProtocol)
{
    // A name as found in the folder; what the leftover pass renames it to (empty: not a leftover); the work
    // name it is then read under; the name it lands under in the processed folder.
    const struct
    {
        QString name, extension, leftover, work, done;
    } cases[] = {
        {u"N.CF2"_s, u".CF2"_s, u""_s, u"N.work.wait"_s, u"N.CF2"_s},
        {u"N.CF1.ok"_s, u".CF1.ok"_s, u""_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"N.CF1.OK"_s, u".CF1.ok"_s, u""_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"N.work.wait"_s, u".CF2"_s, u"N.work.CF2"_s, u"N.work.wait"_s, u"N.CF2"_s},
        {u"N.CF1.work.wait"_s, u".CF1.ok"_s, u"N.CF1.OK"_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"N.work.work.finish"_s, u".CF2"_s, u"N.work.work.CF2"_s, u"N.work.wait"_s, u"N.CF2"_s},
        {u"N.CF1.work.work.finish"_s, u".CF1.ok"_s, u"N.CF1.ok.work.CF1.ok"_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"20240506.123.CF2"_s, u".CF2"_s, u""_s, u"20240506.123.work.wait"_s, u"20240506.123.CF2"_s},
    };
    for (const auto& c : cases) {
        QString listed = c.name;
        // A name that is not a leftover skips the first step and goes to WorkName as it was found.
        if (!c.leftover.isEmpty()) {
            listed = TCheckNewDocs::LeftoverName(c.name, c.extension);
            EXPECT_EQ(listed, c.leftover) << c.name.toStdString();
        }
        const QString work = TCheckNewDocs::WorkName(listed);
        EXPECT_EQ(work, c.work) << c.name.toStdString();
        // The extension comes from the caller, not from the name as found, so N.CF1.OK is filed as
        // N.CF1.ok.
        EXPECT_EQ(TCheckNewDocs::DoneName(work, c.extension), c.done) << c.name.toStdString();
    }
}

// Repeats the name steps with a client mark in the work name. The mark must be readable while the
// packet is being worked on and must be gone from both the put-back and the processed name.
TEST(CheckNames, WorkNameCarriesTheClientsMark)
{
    const QString mark = u"qv-0123ABCD"_s;
    // A packet as found; its work name under the mark; what a leftover of it becomes; where it lands.
    const struct
    {
        QString name, extension, work, leftover, done;
    } cases[] = {
        {u"N.CF2"_s, u".CF2"_s, u"N.qv-0123ABCD.work.wait"_s, u"N.work.CF2"_s, u"N.CF2"_s},
        {u"N.CF1.ok"_s, u".CF1.ok"_s, u"N.CF1.qv-0123ABCD.work.wait"_s, u"N.CF1.OK"_s, u"N.CF1.ok"_s},
        // Another client's work name put back after it stopped: the new work name carries one mark.
        {u"N.qv-99999999.work.wait"_s, u".CF2"_s, u"N.qv-0123ABCD.work.wait"_s, u"N.work.CF2"_s, u"N.CF2"_s},
    };
    for (const auto& c : cases) {
        const QString work = TCheckNewDocs::WorkName(c.name, mark);
        EXPECT_EQ(work, c.work) << c.name.toStdString();
        EXPECT_EQ(TCheckNewDocs::MarkOf(work), mark) << c.name.toStdString();
        EXPECT_EQ(TCheckNewDocs::LeftoverName(work, c.extension), c.leftover) << c.name.toStdString();
        EXPECT_EQ(TCheckNewDocs::DoneName(work, c.extension), c.done) << c.name.toStdString();
        // After a failed move the packet bears a finish name, which must still tell whose it is,
        // or another client could not know whether to leave it alone.
        const QString finish = TCheckNewDocs::ChangeLastExtension(work, u".work.finish"_s);
        EXPECT_EQ(TCheckNewDocs::MarkOf(finish), mark) << "a failed move keeps its owner";
    }
    // A work name without a mark gives an empty string. The hex digits are accepted in lower case
    // too and come back in upper case, so marks can be compared as plain text.
    EXPECT_EQ(TCheckNewDocs::MarkOf(u"N.work.wait"_s), QString());
    EXPECT_EQ(TCheckNewDocs::MarkOf(u"N.qv-0123abcd.work.wait"_s), mark);

    // Two program folders have two marks; one program folder keeps its mark from run to run.
    TempHome home;
    // Builds a check with nothing but a run marker. The mark follows from the marker's path alone;
    // the files named here are never created.
    auto markFor = [](const QString& marker) {
        TCheckNewDocs::Hooks hooks;
        hooks.runMarker = [marker] { return marker; };
        return TCheckNewDocs(hooks).Mark();
    };
    EXPECT_EQ(markFor(home.path(u"a/quillvane-edo.run"_s)), markFor(home.path(u"a/quillvane-edo.run"_s)));
    EXPECT_NE(markFor(home.path(u"a/quillvane-edo.run"_s)), markFor(home.path(u"b/quillvane-edo.run"_s)));
    // Three characters of "qv-" and eight hex digits make 11. If MarkOf did not recognize a
    // generated mark, the size would be 0.
    EXPECT_EQ(TCheckNewDocs::MarkOf(u"N."_s + markFor(home.path(u"a.run"_s)) + u".work.wait"_s).size(), 11);
}

// Compares build numbers supplied by a hook, so the update file itself can stay empty and only its
// presence matters.
TEST(CheckUpdate, NewerBuildOnlyWhenTheUpdateFileSaysSo)
{
    TempHome home;
    const QString update = home.path(u"Quillvane.Exchange.update"_s);
    const struct
    {
        QString running, update;
        bool exists;
        bool newer;
    } cases[] = {
        {u"7"_s, u"8"_s, true, true},
        {u"8"_s, u"8"_s, true, false},
        {u"9"_s, u"8"_s, true, false},
        {u"7"_s, u""_s, true, false}, // no version: build 0
        {u""_s, u"3"_s, true, true}, // a running program without a build number counts as 0
        {u"7"_s, u"8"_s, false, false},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, which the last case needs: there the build would be
        // newer, but no file exists.
        QFile::remove(update);
        if (c.exists) {
            QFile f(update);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TCheckNewDocs::Hooks hooks;
        // An empty file name asks for the build of the running program, any other name for that of
        // the update file.
        hooks.buildOf = [&](const QString& file) { return file.isEmpty() ? c.running : c.update; };
        TCheckNewDocs check(hooks);
        EXPECT_EQ(check.Check_UpdateApp(update), c.newer) << c.running.toStdString() << " " << c.update.toStdString();
    }

    // An update that is not newer is ignored with one line in the log, however often it is looked at.
    QFile f(update);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TCheckNewDocs::Hooks hooks;
    hooks.buildOf = [](const QString& file) { return file.isEmpty() ? u"9"_s : u"8"_s; };
    TCheckNewDocs check(hooks);
    StartLog();
    // All three looks go to the same object, and only the first may write the line.
    for (int turn = 0; turn < 3; ++turn)
        EXPECT_FALSE(check.Check_UpdateApp(update));
    // The writer is stopped before the log is read, so that no line is still on its way.
    LogWriter().Stop();
    QFile log(LogWriter().Folder() + u'/' + TLogWriter::FileName(QString(), QDate::currentDate(), true));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = SplitTextLines(QString::fromUtf8(log.readAll()));
    EXPECT_EQ(lines.filter(u"(сборка 8) не новее работающей программы (сборка 9) и пропущено"_s).size(), 1)
        << lines.join(u'\n').toStdString();
}

// Several stored codes share one word, such as 21, 24 and 183 for УПД. An empty word, as for 162,
// 70 and 0, means that the table has none for the code.
TEST(CheckDescription, KindWords)
{
    const struct
    {
        int type;
        const char16_t* word;
    } cases[] = {{20, u"Счёт-фактура"}, {180, u"Счёт-фактура"}, {21, u"УПД"}, {24, u"УПД"}, {183, u"УПД"}, {162, u""},
        {25, u"Кор.счёт-фактура"}, {26, u"УКД"}, {29, u"УКД"}, {33, u"АКТ"}, {50, u"Товарная накладная"},
        {59, u"Товарная накладная"}, {165, u"КСчФ"}, {175, u"КСчФ.Прослеживаемость"}, {185, u"КСчФ.Маркировка"},
        {70, u""}, {0, u""}};
    for (const auto& c : cases)
        EXPECT_EQ(TCheckNewDocs::KindWord(DocKind::FromStored(c.type)), QString::fromUtf16(c.word)) << c.type;
}

// A kind without a word of its own in the table (a legacy invoice) is described by its name in the list, not
// as a number alone.
TEST(CheckDescription, LegacyInvoiceIsDescribedByItsKind)
{
    TempHome home;
    const QString path = home.path(u"ON_SFAKT_invoice.xml"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR) + u"/formats/tests/data/ON_SFAKT_invoice.xml"_s, path));
    EXPECT_EQ(TCheckNewDocs::DescribeDocument(path), u"Испр.Счет-фактура № СФ-101 от 10.03.2015"_s);
}

// A refused act is described by the number its reader gives, also where the raw markers miss it.
TEST(CheckDescription, ActIsDescribedThroughItsReader)
{
    // The second case puts the number in single quotes, which is valid XML but does not match a
    // search for a double quote. The third shows that without a date there is no description at
    // all.
    const struct
    {
        const char* what;
        QString ident;
        QString text;
    } cases[] = {
        {"as_written", u"НомДокПРУ=\"А-17\" ДатаДокПРУ=\"01.03.2024\""_s, u"АКТ № А-17 от 01.03.2024"_s},
        {"number_the_markers_miss", u"НомДокПРУ='А-18' ДатаДокПРУ=\"02.03.2024\""_s, u"АКТ № А-18 от 02.03.2024"_s},
        {"no_date", u"НомДокПРУ=\"А-19\""_s, QString()},
    };
    TempHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The label of the case is part of the file name, so the cases do not overwrite each
        // other's files.
        const QString path = home.path(u"DP_REZRUISP_2VQ1_2VQ2_20240301_%1.xml"_s.arg(QString::fromLatin1(c.what)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is encoded to match the encoding its XML declaration names; the attributes of
        // the case are put in at the placeholder.
        f.write(Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Файл ИдФайл=\"DP_REZRUISP_1\">"
                               u"<Документ КНД=\"1175012\"><СвДокПРУ><ИдентДок %1/><СодФХЖ1>"
                               u"<ОписРабот СтУчНДСИт=\"100.5\"/><ОписРабот СтУчНДСИт=\"200\"/>"
                               u"</СодФХЖ1></СвДокПРУ></Документ></Файл>"_s.arg(c.ident)));
        f.close();
        EXPECT_EQ(TCheckNewDocs::DescribeDocument(path), c.text);
    }
}

// Combines the store of StoreTest with two exchange folders and one check object for the whole
// test. The helpers deliver files, run turns and look at the results; messages and progress gather
// what the hooks were told until a test clears them.
class CheckNewDocsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // Comes first because the base class prepares the store that is handed to the check below.
        StoreTest::SetUp();
        QDir().mkpath(cf1);
        QDir().mkpath(cf2);
        check.SetStore(&store);
        check.SetExchangeFolders({cf1, cf2});
        StartLog();
    }
    void TearDown() override { LogWriter().Stop(); }

    // Lines of today's "Errors" log that mention `part`.
    QStringList errorLines(const QString& part = {}) const
    {
        // The log is found by today's date. A log that cannot be opened gives an empty list, the
        // same as a log without matching lines.
        QFile log(TLogWriter::ProgramLogFolder() + TLogWriter::FileName(u"Errors"_s, QDate::currentDate(), true));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            // An empty part is contained in any line, so a call without an argument returns the
            // whole log of the day.
            if (line.contains(part))
                lines << line;
        }
        return lines;
    }

    // The packet's name while this test's check reads it.
    QString workName(const QString& packet) const { return TCheckNewDocs::WorkName(packet, check.Mark()); }

    // A document with its signature and the packet naming them, in `folder`.
    QString deliver(const QString& folder, const QString& packetName, const QString& guid = Get_Guid(),
        int resultCode = 0, const QString& message = u"OK"_s)
    {
        // The GUID is part of the document's name, so tests can work out the path again from the
        // value returned.
        const QString name = u"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_"_s + guid + u".xml"_s;
        write(folder + name, Cp1251::encode(kUpd21));
        write(folder + name + u".sig"_s, QByteArray(600, 's'));
        // The packet is dated two minutes back so that it counts as finished. A packet with a
        // fresh date may be taken for one that is still being written.
        write(folder + packetName,
            PacketFixture::Packet({row(folder + name, folder + name + u".sig"_s, guid, resultCode, message)}), 120);
        return guid;
    }

    static Row row(const QString& file, const QString& sig, const QString& guid, int resultCode = 0,
        const QString& message = u"OK"_s)
    {
        return PacketFixture::Delivered(file, sig, guid, 21, resultCode, message);
    }

    void write(const QString& path, const QByteArray& bytes, int ageSeconds = 0)
    {
        QFile f(path);
        // A failed ASSERT in a helper leaves only the helper, not the test that called it. It also
        // needs a function returning void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The bytes must reach the file before its time is set: a later write, at the latest on
        // closing, would set the modification time back to now.
        f.flush();
        if (ageSeconds > 0)
            f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }

    QString processed(const QString& folder, const QString& name) const
    {
        // Processed packets are filed by day in a subfolder of the exchange folder they came from.
        return folder + u"Обработанные/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u'/' + name;
    }

    bool turn(const QString& folder, const QString& extension)
    {
        // The two texts are dropped here; tests that need them call Task_ReadDirCF themselves.
        QString errorText, userText;
        return check.Task_ReadDirCF(folder, extension, errorText, userText);
    }

    qint64 docs(const QString& guid) { return count(u"SELECT COUNT(*) FROM DOCS WHERE FILEGUID = :GUID"_s, guid); }

    // Both paths end in a slash because file names are simply appended to them throughout the
    // tests.
    QString cf1 = home.path(u"CF1/"_s);
    QString cf2 = home.path(u"CF2/"_s);
    QStringList messages;
    // One pair for each packet taken up in a turn: how many there are and which one this is, so a
    // single packet gives {1, 1}.
    QList<std::pair<int, int>> progress;
    // The hooks write into the members of the fixture, so another check object built with them
    // reports to the same lists. Without messages the userMessage hook is left unset.
    TCheckNewDocs::Hooks hooks(bool withMessages = true)
    {
        TCheckNewDocs::Hooks h;
        h.progress = [this](int n, int i) { progress.append({n, i}); };
        if (withMessages)
            h.userMessage = [this](const QString& text) { messages << text; };
        return h;
    }

    // Declared last, after the members its hooks refer to. Tests may replace the hooks later and
    // keep the object with what it remembers.
    TCheckNewDocs check {hooks()};
};

// The plain case that the others vary: one good packet, one row in DOCS, and the packet filed
// under the name it came with.
TEST_F(CheckNewDocsTest, DeliveredPacketIsImportedAndMovedUnderItsOwnName)
{
    const QString guid = deliver(cf2, u"A.CF2"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"A.CF2"_s)));
    EXPECT_FALSE(QFileInfo::exists(cf2 + u"A.CF2"_s));
    EXPECT_FALSE(QFileInfo::exists(cf2 + u"A.work.wait"_s));
    EXPECT_EQ(progress, (QList<std::pair<int, int>> {{1, 1}}));
    EXPECT_TRUE(messages.isEmpty());
}

// Starts from work names as a stopped run leaves them. They carry no mark, so nobody else can own
// them, and the same turn that puts them back also reads them.
TEST_F(CheckNewDocsTest, LeftoversOfAnInterruptedTurnAreReadAgain)
{
    const QString incoming = deliver(cf2, u"B.work.wait"_s);
    const QString result = deliver(cf1, u"C.CF1.work.wait"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_TRUE(turn(cf1, u".CF1.ok"_s));
    EXPECT_EQ(docs(incoming), 1);
    EXPECT_EQ(docs(result), 1);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"B.CF2"_s)));
    EXPECT_TRUE(QFileInfo::exists(processed(cf1, u"C.CF1.ok"_s)));
}

// Size alone does not condemn a packet; its age decides. The old one is set aside, while the fresh
// one is left for its writer to finish.
TEST_F(CheckNewDocsTest, TooSmallPacketIsSetAsideUnlessStillBeingWritten)
{
    write(cf2 + u"old.CF2"_s, QByteArray(99, ' '), 120);
    write(cf2 + u"fresh.CF2"_s, QByteArray(10, ' '));
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    const QStringList bad = QDir(cf2).entryList({u"old.CF2_*.bad"_s}, QDir::Files);
    ASSERT_EQ(bad.size(), 1) << QDir(cf2).entryList().join(u' ').toStdString();
    // Only the length is compared, because the stamp is the time of the test: 8 characters for
    // "old.CF2_", 18 for the stamp and 4 for ".bad".
    EXPECT_EQ(bad.first().size(), QStringLiteral("old.CF2_yyyyMMdd hhmmsszzz.bad").size());
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"fresh.CF2"_s)) << "waits under its own name for the next turn";

    // The writer finishes; the set-aside one is never read again.
    write(cf2 + u"fresh.CF2"_s, QByteArray(99, ' '), 120);
    // Counts this turn alone. One packet taken up means that the file already set aside was not
    // looked at again.
    progress.clear();
    turn(cf2, u".CF2"_s);
    EXPECT_EQ(progress.size(), 1);
    EXPECT_EQ(QDir(cf2).entryList({u"*.bad"_s}, QDir::Files).size(), 2);
}

TEST_F(CheckNewDocsTest, PacketThatCannotBeLoadedStaysAndIsTriedAtEveryTurn)
{
    // The XML breaks off inside METADATA. The 200 spaces make the file large enough to get past
    // the size check, so it is the loading that fails.
    write(cf2 + u"broken.CF2"_s, "<DATAPACKET Version=\"2.0\"><METADATA>" + QByteArray(200, ' '), 120);
    for (int i = 0; i < 3; ++i) {
        progress.clear();
        EXPECT_FALSE(turn(cf2, u".CF2"_s));
        EXPECT_EQ(progress.size(), 1) << "read again at turn " << i;
        // After a failed reading the packet stays under its work name, and the next turn finds it
        // as a leftover of its own.
        EXPECT_TRUE(QFileInfo::exists(cf2 + workName(u"broken.CF2"_s)));
    }
    EXPECT_TRUE(messages.isEmpty()) << "a read error is for the log, not the user";
    EXPECT_EQ(errorLines(u"broken"_s).size(), 1) << "the same failure is written down once";

    // Truncated while its writer is still at it: it waits without an error.
    write(cf2 + u"growing.CF2"_s, "<DATAPACKET Version=\"2.0\"><METADATA>" + QByteArray(200, ' '));
    QString errorText, userText;
    EXPECT_FALSE(check.Task_ReadDirCF(cf2, u".CF2"_s, errorText, userText));
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"growing.CF2"_s));
    // The broken packet still fails in this turn, so the result is false anyway. Only the text can
    // show that the growing packet was not counted as an error.
    EXPECT_FALSE(errorText.contains(u"growing"_s)) << errorText.toStdString();
}

// A result with a nonzero code stores nothing, yet the turn succeeds: the refusal was read and
// passed on. The document is described from its file, which is why the message has its number and
// date.
TEST_F(CheckNewDocsTest, RefusedDuplicateHandOverIsDescribedToTheUser)
{
    const QString guid = deliver(cf1, u"D.CF1.ok"_s, Get_Guid(), 7, u"Ошибка: дублирование документа"_s);
    EXPECT_TRUE(turn(cf1, u".CF1.ok"_s));
    EXPECT_EQ(docs(guid), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].startsWith(u"Документ УПД № 15 от 01.02.2021 не отправлен, т.к. этот документ уже был "
                               "отправлен ранее, проверьте в Исходящих. \r\n\r\nОшибка: дублирование документа"_s))
        << messages[0].toStdString();
    // A refused packet ends up in two places: a copy in the program's Errors folder of the day,
    // and the packet itself among the processed ones.
    EXPECT_TRUE(QFileInfo::exists(
        AppPaths::ProgramSubdir(u"Errors"_s) + QDate::currentDate().toString(u"yyyy.MM.dd"_s) + u"/D.CF1.ok"_s));
    EXPECT_TRUE(QFileInfo::exists(processed(cf1, u"D.CF1.ok"_s))) << "a refusal is a result like any other";
}

TEST_F(CheckNewDocsTest, MissingDocumentIsReportedOnceAndStoredWhenItArrives)
{
    const QString guid = deliver(cf2, u"E.CF2"_s);
    const QString file = cf2 + u"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_"_s + guid + u".xml"_s;
    // Renaming the document aside makes it missing for the packet, and it can be brought back
    // later with the same contents.
    const QString kept = file + u".kept"_s;
    ASSERT_TRUE(QFile::rename(file, kept));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(turn(cf2, u".CF2"_s));
        EXPECT_EQ(docs(guid), 0);
    }
    ASSERT_EQ(messages.size(), 1) << "the same failure is shown once, not at every turn";
    EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
    // Not stored (nothing was refused by the workstation): the cause first; without the file to describe,
    // the document goes by its name in the packet.
    EXPECT_TRUE(messages[0].startsWith(
        u"Документ "_s + QFileInfo(file).fileName() + u" не сохранен: Не найден файл документа"_s))
        << messages[0].toStdString();

    ASSERT_TRUE(QFile::rename(kept, file));
    // The packet waited under its work name, so nothing has to be delivered again, and it is still
    // filed as E.CF2.
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"E.CF2"_s)));
}

// Closing while a large packet is read: the row in hand is finished, the packet gets its name back at
// once, and the next start reads it whole: the rows stored before are looked up and passed over, as the user
// left them, and the rest stored.
TEST_F(CheckNewDocsTest, ClosingInsideAPacketLeavesItForTheNextStart)
{
    QList<Row> rows;
    QStringList guids;
    for (int i = 0; i < 5; ++i) {
        const QString guid = Get_Guid();
        const QString name = u"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_"_s + guid + u".xml"_s;
        write(cf2 + name, Cp1251::encode(kUpd21));
        write(cf2 + name + u".sig"_s, QByteArray(600, 's'));
        rows << row(cf2 + name, cf2 + name + u".sig"_s, guid);
        guids << guid;
    }
    write(cf2 + u"M.CF2"_s, PacketFixture::Packet(rows), 120);
    int asked = 0;
    // The counter is raised once for the packet and once per row: question 1 is the packet, 2 and
    // 3 are the first two rows, and the 4th, before the third row, is answered with a close. That
    // leaves two rows stored.
    TCheckNewDocs::Hooks closing = hooks();
    // Asked before the packet and before every row: the close comes while the third row waits.
    closing.terminated = [&asked] { return ++asked > 3; };
    check.SetHooks(closing);
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    int stored = 0;
    for (const QString& guid : std::as_const(guids))
        stored += int(docs(guid));
    EXPECT_EQ(stored, 2);
    // After a close the packet bears its own name again, unlike after a failed reading, where it
    // keeps the work name.
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"M.CF2"_s)) << QDir(cf2).entryList().join(u' ').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << "a close is no failure to tell";

    // Before the next start the user opened the first document; the version of each stored row (the
    // transaction that wrote it) tells whether the next start wrote it again.
    ASSERT_TRUE(store.DB_DocumentSetRead(guids[0], error));
    // RDB$RECORD_VERSION is Firebird's number of the transaction that last wrote the row, so
    // rewriting a row shows even when its values stay the same.
    const QString version = u"SELECT RDB$RECORD_VERSION FROM DOCS WHERE FILEGUID = :GUID"_s;
    const QString signatureVersion
        = u"SELECT RDB$RECORD_VERSION FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s;
    // Taken after the document was marked as read, because that mark is itself a write and changes
    // the version. The list holds document and signature versions for the two stored rows, four
    // values in all.
    QVariantList before;
    for (int i = 0; i < 2; ++i)
        before << scalar(version, guids[i]) << scalar(signatureVersion, guids[i]);

    // Puts back hooks without the close; otherwise the counter would stop this turn before its
    // first packet.
    check.SetHooks(hooks());
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    for (const QString& guid : std::as_const(guids)) {
        EXPECT_EQ(docs(guid), 1);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s, guid), 1);
    }
    QVariantList after;
    for (int i = 0; i < 2; ++i)
        after << scalar(version, guids[i]) << scalar(signatureVersion, guids[i]);
    EXPECT_EQ(after, before) << "the rows stored before the close are not written again";
    // The mark the user's opening left must survive, which a second import of the row could have
    // overwritten.
    EXPECT_EQ(column(u"USERVIEWDOC"_s, guids[0]).toString(), u"."_s);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"M.CF2"_s)));
}

// Failures to store are told as such, with the cause first, and a turn's failures come in one window.
TEST_F(CheckNewDocsTest, FailuresToStoreAreToldTogether)
{
    // Three packets lose their documents but keep their signatures, so all three fail for the same
    // kind of reason within one turn.
    for (const QString& packet : {u"F1.CF2"_s, u"F2.CF2"_s, u"F3.CF2"_s}) {
        const QString guid = deliver(cf2, packet);
        QFile::remove(cf2 + u"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_"_s + guid + u".xml"_s);
    }
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    ASSERT_EQ(messages.size(), 1) << "one window for the turn, not one per packet";
    EXPECT_EQ(messages[0].count(u" не сохранен: Не найден файл документа"_s), 3) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(u"не отправлен"_s)) << "the workstation refused nothing";
    // The next turn fails the same way: nothing new to tell.
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(messages.size(), 1);
}

// A known cause is put in front in plain words, with the original text following as details. The
// first case matches the general I/O error too, so the lack of space must be recognized before it.
// A text that is already readable stays as it is.
TEST(CheckNewDocsCause, ReadableFirst)
{
    const struct
    {
        QString error, expectedStart;
    } cases[] = {
        {u"I/O error during \"write\" operation for file \"/x/EDO.FDB\" -Error while trying to write to file "
         u"-No space left on device"_s,
            u"на диске нет свободного места. Подробности: I/O error"_s},
        {u"database file appears corrupt () -wrong page type"_s, u"база данных повреждена. Подробности: "_s},
        {u"I/O error during \"read\" operation for file \"/x/EDO.FDB\""_s,
            u"ошибка чтения или записи файла базы данных. Подробности: "_s},
        {u"Не найден файл документа: FILEGUID=1"_s, u"Не найден файл документа: FILEGUID=1"_s},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(TCheckNewDocs::ReadableStoreCause(c.error).startsWith(c.expectedStart))
            << TCheckNewDocs::ReadableStoreCause(c.error).toStdString();
}

// Covers two places where a rename could hit an existing file: filing a processed packet and
// putting back a leftover.
TEST_F(CheckNewDocsTest, NoRenameReplacesAFileThatIsThere)
{
    // The same packet name delivered twice in one day keeps both processed copies.
    deliver(cf2, u"F.CF2"_s);
    turn(cf2, u".CF2"_s);
    // Uses the same packet name but a new GUID, since the default argument is evaluated at each
    // call. The document is therefore a different one and only the packet names collide.
    deliver(cf2, u"F.CF2"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"F.CF2"_s)));
    // The number goes before the extension, so the copy still ends in .CF2.
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"F_2.CF2"_s)));

    // A leftover whose packet name is taken waits beside it instead of replacing it.
    write(cf2 + u"G.work.CF2"_s, "new", 120);
    // Put back, this leftover would be called G.work.CF2, which is the name of the file written
    // just above.
    write(cf2 + u"G.work.wait"_s, "old");
    QString ignored, userText;
    (void)check.Task_ReadDirCF(cf2, u".CF2"_s, ignored, userText);
    QFile g(cf2 + u"G.work.wait"_s);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), "old");
}

TEST_F(CheckNewDocsTest, FailedMoveLeavesAFinishMarkThatIsReadAgain)
{
    const QString guid = deliver(cf2, u"H.CF2"_s);
    // A plain file takes the place of the processed folder, so the folder cannot be made and the
    // move fails after the document has been stored.
    write(cf2 + u"Обработанные"_s, "not a folder");
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    // The finish name keeps the mark of this client. With the obstacle gone, the next turn reads
    // the packet again; the document is found stored and gets no second row.
    EXPECT_TRUE(QFileInfo::exists(cf2 + TCheckNewDocs::ChangeLastExtension(workName(u"H.CF2"_s), u".work.finish"_s)));

    QFile::remove(cf2 + u"Обработанные"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1) << "stored again, still once";
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"H.CF2"_s)));
}

TEST_F(CheckNewDocsTest, AtMostAThousandPacketsPerTurn)
{
    // Refused results touch no table, so a thousand of them are quick.
    const QByteArray packet = PacketFixture::Packet({{{u"file_address"_s, cf1 + u"x.xml"_s},
        {u"file_name"_s, u"x.xml"_s}, {u"file_guid"_s, Get_Guid()}, {u"parent_guid"_s, u""_s},
        {u"parent_type"_s, u"0"_s}, {u"primedoctype"_s, u"80"_s}, {u"resultcode"_s, u"1"_s}, {u"resultmsg"_s, u"нет"_s},
        {u"id_author"_s, u"2VQ1"_s}, {u"id_recipient"_s, u"2VQ2"_s}}});
    for (int i = 0; i < 1001; ++i)
        write(cf1 + QString::number(100000 + i) + u".CF1.ok"_s, packet, 120);
    // Works without a message hook but still reports to the fixture's progress list, which is
    // counted below.
    TCheckNewDocs quiet {hooks(false)};
    quiet.SetStore(&store);
    quiet.SetExchangeFolders({cf1, cf2});
    QString errorText, userText;
    EXPECT_TRUE(quiet.Task_ReadDirCF(cf1, u".CF1.ok"_s, errorText, userText));
    // Of the 1001 packets 1000 are taken up, and the total given to the hook is the limited
    // number, not the number of files. One packet remains for the next turn.
    ASSERT_EQ(progress.size(), 1000);
    EXPECT_EQ(progress.back(), std::make_pair(1000, 1000));
    EXPECT_EQ(QDir(cf1).entryList({u"*.CF1.ok"_s}, QDir::Files).size(), 1);
}

TEST_F(CheckNewDocsTest, TurnStopsBeforeTheNextFileWhenTold)
{
    deliver(cf2, u"I1.CF2"_s);
    deliver(cf2, u"I2.CF2"_s);
    bool stop = false;
    TCheckNewDocs::Hooks h;
    h.terminated = [&] { return stop; };
    // Told while the second packet is taken up: the first is done, the second waits under its own name.
    h.progress = [&](int, int index) { stop = index == 2; };
    TCheckNewDocs stoppable {h};
    stoppable.SetStore(&store);
    stoppable.SetExchangeFolders({cf1, cf2});
    QString errorText, userText;
    (void)stoppable.Task_ReadDirCF(cf2, u".CF2"_s, errorText, userText);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"I1.CF2"_s)));
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"I2.CF2"_s));
}

// Runs a complete turn through Execute instead of reading one folder, with an answer for the user
// directory, a result and an incoming packet waiting together.
TEST_F(CheckNewDocsTest, TurnAppliesDirectoryAnswersThenResultsThenIncoming)
{
    const QString requests = home.path(u"Requests/"_s);
    QDir().mkpath(requests);
    // A directory answer is a packet with columns of its own, here only u and o. Its values turn
    // up in USERS as the organization of 2VQ200.
    write(requests + u"R.AWPR1.SU100"_s,
        PacketFixture::Packet(
            {{u"u"_s, u"string"_s}, {u"o"_s, u"string"_s}}, {{{u"u"_s, u"200"_s}, {u"o"_s, u"ООО Поставщик"_s}}}),
        120);
    const QString result = deliver(cf1, u"J.CF1.ok"_s);
    const QString incoming = deliver(cf2, u"K.CF2"_s);
    TUsersDirectory users(db, {[&] { return requests; }, {}, {}});
    TCheckNewDocs turnCheck {hooks(false)};
    const bool newer = turnCheck.Execute(
        TCheckNewDocs::kStartCode, 0, {cf1, cf2, requests, requests + u"Quillvane.Exchange.update"_s}, store, users);
    // There is no update file in the requests folder, so no newer build is reported.
    EXPECT_FALSE(newer);
    EXPECT_EQ(docs(result), 1);
    EXPECT_EQ(docs(incoming), 1);
    EXPECT_EQ(
        scalar(u"SELECT ORGANIZATION FROM USERS WHERE ID_USER = :GUID"_s, u"2VQ200"_s).toString(), u"ООО Поставщик"_s);
    // Only the CF1 and CF2 packets are counted as progress; the directory answer is not.
    EXPECT_EQ(progress.size(), 2);
}

// A special file named by a packet is never opened: the open of a FIFO would wait for a writer forever and a
// device may never end. If one were opened, the turn would never get to the good packet after it.
TEST_F(CheckNewDocsTest, SpecialFilesNeverHoldUpTheTurn)
{
    // The target of the hard link lies outside the exchange folders but in the same temporary
    // folder, because hard links cannot cross file systems.
    const QString outside = home.path(u"elsewhere/secret.xml"_s);
    QDir().mkpath(QFileInfo(outside).absolutePath());
    write(outside, Cp1251::encode(kUpd21));
    enum class Kind { Fifo, Socket, Device, HardLink, FifoSignature, FifoPacket };
    const struct
    {
        const char* what;
        Kind kind;
        const char16_t* refusal; // in the user text; empty: the document is stored
    } cases[] = {
        {"FIFO", Kind::Fifo, u"Не найден файл документа"},
        {"socket", Kind::Socket, u"Не найден файл документа"},
        {"device", Kind::Device, u"Не найден файл документа"},
        {"hard link to a file elsewhere", Kind::HardLink, u"Файл документа находится вне папок обмена"},
        {"FIFO as the signature", Kind::FifoSignature, u""},
        {"FIFO as the packet", Kind::FifoPacket, u""},
    };
    // One watchdog covers the whole loop, so all the cases together have 30 seconds.
    const HangWatchdog watchdog("a special file");
    for (const auto& c : cases) {
        messages.clear();
        // A new GUID for each case keeps the row counts and log lines of one case apart from those
        // of the others.
        const QString guid = Get_Guid();
        const QString special = cf2 + u"special_"_s + guid + u".xml"_s;
        QString sig = cf2 + u"special_"_s + guid + u".xml.sig"_s;
        write(sig, QByteArray(600, 's'));
        const QByteArray native = QFile::encodeName(special);
        int made = 0;
        int socketFd = -1;
        switch (c.kind) {
        case Kind::Fifo:
        case Kind::FifoPacket:
            // For the packet case the FIFO is made under the document's name first and renamed to
            // a packet name further down.
            made = ::mkfifo(native.constData(), 0600);
            break;
        case Kind::FifoSignature:
            write(special, Cp1251::encode(kUpd21));
            // The ordinary signature written above has to go first, since mkfifo fails on a name
            // that exists.
            QFile::remove(sig);
            made = ::mkfifo(QFile::encodeName(sig).constData(), 0600);
            break;
        case Kind::Socket: {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // Strictly less, so that at least one byte of the zeroed sun_path remains as the
            // terminator.
            ASSERT_LT(size_t(native.size()), sizeof(address.sun_path)) << "the temporary folder's path is too long";
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            // Binding is what creates the socket file in the folder.
            made = ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            break;
        }
        case Kind::Device:
            // The endless one: a reader of it never sees the end.
            made = ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 5));
            // Making a device node needs a privilege that ordinary users lack. The case is then
            // skipped: continue inside the switch goes on with the next round of the loop.
            if (made != 0 && errno == EPERM) {
                std::fprintf(stderr, "device case left out: no right to make a device node here\n");
                continue;
            }
            break;
        case Kind::HardLink:
            // The link is an ordinary file to look at, so its type gives no reason to refuse it.
            // It is refused as a document lying outside the exchange folders.
            made = ::link(QFile::encodeName(outside).constData(), native.constData());
            break;
        }
        ASSERT_EQ(made, 0) << c.what << ": " << std::strerror(errno);
        if (c.kind == Kind::FifoPacket) {
            QFile::remove(sig);
            QFile::rename(special, cf2 + u"A_"_s + guid + u".CF2"_s);
        } else {
            write(cf2 + u"A_"_s + guid + u".CF2"_s, PacketFixture::Packet({row(special, sig, guid, 0)}), 120);
        }
        // Its name begins with B, so it sorts after the special packet beginning with A and is
        // reached only if that one did not hold up the turn.
        const QString good = deliver(cf2, u"B_"_s + guid + u".CF2"_s);

        // A FIFO as the signature or as the packet does not make the turn fail. In the other cases
        // the document cannot be stored, which does.
        EXPECT_EQ(turn(cf2, u".CF2"_s), c.kind == Kind::FifoSignature || c.kind == Kind::FifoPacket) << c.what;
        EXPECT_EQ(docs(good), 1) << c.what << ": the next packet is imported in the same turn";
        if (c.kind == Kind::FifoSignature) {
            EXPECT_EQ(docs(guid), 1) << c.what;
            // The document is stored without its signature, so no row names it as parent.
            EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID"_s, guid), 0) << c.what;
        } else if (c.kind != Kind::FifoPacket) {
            EXPECT_EQ(docs(guid), 0) << c.what;
            ASSERT_EQ(messages.size(), 1) << c.what;
            EXPECT_TRUE(messages[0].contains(QString::fromUtf16(c.refusal))) << c.what << messages[0].toStdString();
            EXPECT_TRUE(messages[0].startsWith(u"Документ "_s)) << c.what << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(u" не сохранен: "_s)) << c.what << ": nothing read to describe";
        } else {
            EXPECT_TRUE(QFileInfo(cf2 + u"A_"_s + guid + u".CF2"_s).exists()) << c.what << ": not even renamed";
            EXPECT_EQ(errorLines(guid).size(), 1) << c.what << ": passed over with one line";
        }
        if (socketFd >= 0)
            ::close(socketFd);
        // Nothing of this case is tried again in the next one.
        for (const QString& name : QDir(cf2).entryList({u"A_*"_s, u"special_*"_s}, QDir::Files | QDir::System))
            QFile::remove(cf2 + name);
    }
}

// What can never be read as a packet is passed over: never opened nor renamed, told once however many
// turns pass, counted as waiting without bringing the next turn closer.
TEST_F(CheckNewDocsTest, EntriesThatCanNeverBeReadArePassedOverAndToldOnce)
{
    // Protects against a turn that opens the FIFO or reads the zero device, neither of which would
    // come to an end.
    const HangWatchdog watchdog("an entry that can never be read");
    // Builds paths from raw bytes, because one of the names is not valid UTF-8 and would not
    // survive a conversion to QString.
    const auto at = [folder = QFile::encodeName(cf2)](const QByteArray& name) { return folder + name; };
    ASSERT_EQ(::mkfifo(at("x.CF2").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(cf2 + u"d.CF2"_s));
    ASSERT_EQ(::symlink("/dev/zero", at("dev.CF2").constData()), 0);
    ASSERT_EQ(::symlink("/nowhere/at/all", at("gone.CF2").constData()), 0);
    // 247 letters and ".CF2" make 251 bytes, one over the limit of 250, yet still within the 255
    // bytes that common Linux file systems allow.
    const QByteArray longName = QByteArray(247, 'a') + ".CF2";
    // The bytes FF and FE never occur in valid UTF-8.
    const QByteArray notUtf8 = "\xFF\xFE.CF2";
    const QByteArray packet = PacketFixture::Packet({});
    for (const QByteArray& name : {longName, notUtf8}) {
        // The files are made with system calls so that the names reach the disk byte for byte. The
        // contents are a well-formed packet, so only the name can be the reason for passing them
        // over.
        const int fd = ::open(at(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, packet.constData(), size_t(packet.size())), packet.size());
        ::close(fd);
    }
    const struct
    {
        QByteArray name;
        const char16_t* reason;
    } entries[] = {
        {"x.CF2", u"это именованный канал"},
        {"d.CF2", u"это папка"},
        {"dev.CF2", u"это устройство"},
        {"gone.CF2", u"ссылка, которая никуда не ведёт"},
        {longName, u"имя файла длиннее 250 байт (251)"},
        {notUtf8, u"имя файла не в кодировке UTF-8"},
    };
    const QString good = deliver(cf2, u"good.CF2"_s);
    for (int i = 0; i < 3; ++i) {
        progress.clear();
        turn(cf2, u".CF2"_s);
        // Entries that are passed over do not count as progress, so the later turns report nothing
        // at all.
        EXPECT_EQ(progress.size(), i == 0 ? 1 : 0) << "turn " << i << ": only the good packet is taken";
    }
    EXPECT_EQ(docs(good), 1);
    for (const auto& e : entries) {
        const QString reason = QString::fromUtf16(e.reason);
        EXPECT_EQ(check.NeverReadable(cf2, e.name), reason) << e.name.toStdString();
        struct stat st
        {
        };
        // lstat looks at the link itself. With stat, the link that leads nowhere would seem to be
        // missing.
        EXPECT_EQ(::lstat(at(e.name).constData(), &st), 0) << e.name.toStdString() << ": left where it was";
        EXPECT_EQ(errorLines(u"пропущен ("_s + reason + u')').size(), 1) << e.name.toStdString();
    }
    EXPECT_EQ(errorLines(u"пропущен"_s).size(), 6) << errorLines().join(u'\n').toStdString();
    const TCheckNewDocs::Waiting waiting = check.WaitingIn(cf2, u".CF2"_s);
    // The six entries are waiting, but none is untried, so they give no reason to run the next
    // turn sooner.
    EXPECT_EQ(waiting.count, 6);
    EXPECT_EQ(waiting.untried, 0);

    // One that goes and comes back is told again; a new packet is one the turn has not read.
    ASSERT_EQ(::unlink(at("x.CF2").constData()), 0);
    // A turn has to see the folder without the entry before it is made again; that is how the
    // check learns that it was gone.
    turn(cf2, u".CF2"_s);
    ASSERT_EQ(::mkfifo(at("x.CF2").constData(), 0600), 0);
    deliver(cf2, u"new.CF2"_s);
    // Only the new packet is untried. The FIFO is back as well, but it can never be read and does
    // not count.
    EXPECT_EQ(check.WaitingIn(cf2, u".CF2"_s).untried, 1);
    turn(cf2, u".CF2"_s);
    EXPECT_EQ(errorLines(u"пропущен (это именованный канал)"_s).size(), 2);
}

// A packet whose row the store refuses at every turn (a GUID that is none) is read again at every turn,
// but its lines, the store's and its own, are written once; read in the turn, it waits for the next one.
TEST_F(CheckNewDocsTest, AFailureThatComesBackTheSameIsWrittenOnce)
{
    // The second packet's name leaves no room for the work name's marks: it is read under its own name.
    const QStringList names {u"refused.CF2"_s, QString(236, u'r') + u".CF2"_s};
    // The long name cannot take the marks: 236 letters, 12 characters for the mark and 10 for
    // ".work.wait" would make 258. The documents are readable, so the GUID in the row is all the
    // store has to object to.
    for (int n = 0; n < names.size(); ++n) {
        const QString file = cf2 + names[n] + u".xml"_s;
        write(file, Cp1251::encode(kUpd21));
        write(cf2 + names[n],
            PacketFixture::Packet({row(file, file + u".sig"_s, u"NOT-A-GUID-"_s + QString::number(n))}), 120);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(turn(cf2, u".CF2"_s));
    for (int n = 0; n < names.size(); ++n) {
        // The number at the end of the GUID separates the lines of the two packets. Four turns
        // must leave two lines for each, not eight.
        const QStringList lines = errorLines(u"NOT-A-GUID-"_s + QString::number(n));
        EXPECT_EQ(lines.size(), 2) << "the store's line and the check's, once\n" << lines.join(u'\n').toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(cf2 + names[1])) << "read under its own name";
    ASSERT_TRUE(QFileInfo::exists(cf2 + workName(names[0]))) << "kept under its work name";
    const TCheckNewDocs::Waiting waiting = check.WaitingIn(cf2, u".CF2"_s);
    // Both packets were read and failed, so neither is untried, although one lies there under its
    // work name and the other under its own.
    EXPECT_EQ(waiting.count, 2) << "both wait, under whichever name";
    EXPECT_EQ(waiting.untried, 0);
}

// A schema-valid УПД whose total has the 17 whole digits the schemas allow, more than the column's 64-bit count
// of kopecks holds: the document is stored (its total in the file as written, none in the column) and its
// packet processed, with nothing to tell the user.
TEST_F(CheckNewDocsTest, DocumentWhoseTotalTheColumnCannotHoldIsStored)
{
    const QString name = u"ON_SCHFDOPPR_2VQ200_2VQ100_20240301_7E0B5C1A-2D4F-4B6A-9C8D-1E2F3A4B5C6D.xml"_s;
    QFile fixture(QStringLiteral(QV_SOURCE_DIR) + u"/exchange/tests/data/"_s + name);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray body = fixture.readAll();
    // Makes sure that the test data still holds the oversized total: 99999999999999999.99 is
    // 9999999999999999999 kopecks, and a signed 64-bit number ends at 9223372036854775807.
    ASSERT_TRUE(body.contains(Cp1251::encode(u"СтТовУчНалВсего=\"99999999999999999.99\""_s)));
    write(cf2 + name, body);
    write(cf2 + name + u".sig"_s, QByteArray(600, 's'));
    const QString guid = Get_Guid();
    write(cf2 + u"big.CF2"_s, PacketFixture::Packet({row(cf2 + name, cf2 + name + u".sig"_s, guid)}), 120);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    // The column stays empty rather than holding a cut or wrapped number, while the file below is
    // stored byte for byte.
    EXPECT_TRUE(column(u"SUMMA"_s, guid).isNull());
    EXPECT_EQ(column(u"DOCNAME"_s, guid).toString(), u"УПД (Продавец) № ТМ-1 от 01.03.2024"_s);
    EXPECT_EQ(values(u"SELECT DATA FROM FILES WHERE FILEGUID = :GUID"_s, guid).value(0).toByteArray(), body);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"big.CF2"_s)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(check.WaitingIn(cf2, u".CF2"_s).count, 0);
}

// Two clients on one CF2 folder, each with a program folder (run marker) of its own.
class SharedFoldersTest : public CheckNewDocsTest
{
protected:
    // Gives a client its identity: the mark is derived from the marker, so different markers make
    // different clients. No message or progress hook is set.
    TCheckNewDocs::Hooks client(const QString& marker)
    {
        TCheckNewDocs::Hooks h;
        h.runMarker = [marker] { return marker; };
        return h;
    }
};

TEST_F(SharedFoldersTest, LeftoverOfAnotherClientIsPutBackOnlyOnceItsOwnerHasStopped)
{
    const QString otherMarker = home.path(u"other/quillvane-edo.run"_s);
    QDir().mkpath(QFileInfo(otherMarker).absolutePath());
    // Never runs a turn. It only supplies the mark of a second client.
    TCheckNewDocs other {client(otherMarker)};
    enum class Owner { Runs, Crashed, NoOwnerFile, OtherMachine, Ours, Unmarked };
    const struct
    {
        const char* what;
        Owner owner;
        bool putBack;
    } cases[] = {
        {"owner runs", Owner::Runs, false},
        {"owner crashed", Owner::Crashed, true},
        {"no file names the owner", Owner::NoOwnerFile, true},
        {"owner on another machine, whose lock cannot be tested", Owner::OtherMachine, false},
        {"our own", Owner::Ours, true},
        {"no mark (an older run)", Owner::Unmarked, true},
    };
    for (const auto& c : cases) {
        // The packet is delivered afresh for each case and then renamed to the leftover name, as
        // if a client had stopped while reading it.
        const QString guid = deliver(cf2, u"L.CF2"_s);
        QString leftover;
        switch (c.owner) {
        case Owner::Ours:
            leftover = workName(u"L.CF2"_s);
            break;
        case Owner::Unmarked:
            leftover = TCheckNewDocs::WorkName(u"L.CF2"_s);
            break;
        default:
            leftover = TCheckNewDocs::WorkName(u"L.CF2"_s, other.Mark());
            // The owner file has two lines, the machine name and the path of the run marker. They
            // tell the finder which lock to test and whether it can be tested from here.
            write(TCheckNewDocs::OwnerFile(cf2, other.Mark()),
                ((c.owner == Owner::OtherMachine ? u"elsewhere"_s : QSysInfo::machineHostName()) + u'\n' + otherMarker)
                    .toUtf8());
            if (c.owner == Owner::NoOwnerFile)
                QFile::remove(TCheckNewDocs::OwnerFile(cf2, other.Mark()));
        }
        ASSERT_TRUE(QFile::rename(cf2 + u"L.CF2"_s, cf2 + leftover));
        auto holder = std::make_unique<LockHolder>(otherMarker);
        ASSERT_TRUE(holder->holding());
        // In all cases but the first the lock is no longer held. The owner on another machine is
        // still left alone, because a lock that looks free here says nothing about that machine.
        if (c.owner != Owner::Runs)
            holder->crash();

        // Leaving the packet of a running client alone is no failure, so the turn succeeds in all
        // six cases.
        EXPECT_TRUE(turn(cf2, u".CF2"_s)) << c.what;
        EXPECT_EQ(docs(guid), c.putBack ? 1 : 0) << c.what;
        EXPECT_EQ(QFileInfo::exists(cf2 + leftover), !c.putBack) << c.what << ": the owner may be reading it";
        EXPECT_TRUE(errorLines().isEmpty()) << c.what << errorLines().join(u'\n').toStdString();
        holder.reset();
        // Removes what the cases without putting back leave behind, so that the next case starts
        // without it.
        QFile::remove(cf2 + leftover);
    }
}

// Two threads with separate databases compete for the same packets. Each document must end up in
// exactly one of the databases, and neither client may fail or write an error line.
TEST_F(SharedFoldersTest, TwoClientsImportEveryPacketOnceBetweenThem)
{
    // The second client's own program folder and database.
    const QString secondHome = home.path(u"second/"_s);
    QDir().mkpath(secondHome);
    TDatabase secondDb;
    secondDb.SetFileName(secondHome + u"EDO.FDB"_s);
    ASSERT_TRUE(secondDb.Connect(error)) << error.toStdString();
    TDocumentStore secondStore(secondDb);
    secondStore.SetHooks({[] { return QStringList {u"2VQ100"_s}; }, [&] { return secondHome + u"tmp"_s; }, {}});
    // Both databases are closed before the threads start; each thread opens its own one.
    secondDb.Disconnect();

    TRunLock firstRun, secondRun;
    // Both locks are held for the whole test. Without them a client would look stopped, and the
    // other would put back packets that are still being read.
    ASSERT_EQ(firstRun.Acquire(home.path(u"first.run"_s)), TRunLock::Result::Acquired);
    ASSERT_EQ(secondRun.Acquire(secondHome + u"quillvane-edo.run"_s), TRunLock::Result::Acquired);
    TCheckNewDocs first {client(firstRun.Path())}, second {client(secondRun.Path())};
    first.SetStore(&store);
    second.SetStore(&secondStore);
    for (TCheckNewDocs* c : {&first, &second})
        c->SetExchangeFolders({cf1, cf2});
    db.Disconnect();

    // The packets arrive while both clients turn, as the workstation program writes them: under a
    // temporary name, renamed into place.
    constexpr int kDeliveries = 30;
    QStringList guids;
    std::atomic<bool> delivering {true};
    std::atomic<int> failedTurns {0};
    auto turns = [&](TCheckNewDocs& check, TDatabase& database) {
        QString e;
        if (!database.Connect(e)) {
            ++failedTurns;
            return;
        }
        for (;;) {
            // Read before the turn, so that the last turn starts after the deliveries have ended.
            // Read afterwards, it could end the loop on a turn that had begun too early to see
            // everything.
            const bool last = !delivering;
            QString errorText, userText;
            if (!check.Task_ReadDirCF(cf2, u".CF2"_s, errorText, userText))
                ++failedTurns;
            if (last)
                break;
            QThread::msleep(5);
        }
        database.Disconnect();
    };
    std::thread a([&] { turns(first, db); });
    std::thread b([&] { turns(second, secondDb); });
    for (int i = 0; i < kDeliveries; ++i) {
        // Under the .tmp name the packet is invisible to both clients. By the time it is renamed,
        // its document and signature are complete and it is already dated back.
        guids << deliver(cf2, u"D"_s + QString::number(i) + u".tmp"_s);
        QFile::rename(cf2 + u"D"_s + QString::number(i) + u".tmp"_s, cf2 + u"D"_s + QString::number(i) + u".CF2"_s);
        QThread::msleep(2);
    }
    // Until every packet is through, then one more turn each.
    for (int i = 0; i < 600 && !QDir(cf2).entryList({u"*.CF2"_s, u"*.wait"_s}, QDir::Files).isEmpty(); ++i)
        QThread::msleep(50);
    // Reached once no packet or work name is left, or after 600 waits of 50 ms, which is 30
    // seconds. The loops then run one more turn and end.
    delivering = false;
    a.join();
    b.join();

    ASSERT_TRUE(db.Connect(error)) << error.toStdString();
    ASSERT_TRUE(secondDb.Connect(error)) << error.toStdString();
    // Returns -1 on any database error, so a failed query cannot pass for a zero: 1 and -1 do not
    // add up to 1.
    auto countIn = [](TDatabase& database, const QString& guid) {
        QString e;
        FbTransaction tr(database.dbRead(), FbTransaction::Mode::ReadOnly);
        FbStatement st(database.dbRead());
        if (!tr.start(e) || !st.prepare(tr, u"SELECT COUNT(*) FROM DOCS WHERE FILEGUID = :GUID"_s, e))
            return -1;
        st.bind(u"GUID"_s, guid);
        return st.open(tr, e) && st.next(e) ? st.value(0).toInt() : -1;
    };
    int inFirst = 0, inSecond = 0;
    for (const QString& guid : std::as_const(guids)) {
        const int x = countIn(db, guid), y = countIn(secondDb, guid);
        EXPECT_EQ(x + y, 1) << guid.toStdString() << ": in exactly one database";
        inFirst += x;
        inSecond += y;
    }
    // The split is only printed, because it depends on timing.
    std::fprintf(stderr, "first client: %d, second client: %d\n", inFirst, inSecond);
    EXPECT_EQ(failedTurns, 0);
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
    EXPECT_EQ(QDir(cf2 + u"Обработанные/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s))
                  .entryList({u"*.CF2"_s}, QDir::Files)
                  .size(),
        kDeliveries);
}

// A broken packet is read again while it may still be being written, then set aside; it never keeps a
// good one waiting nor writes its line at every turn.
TEST_F(CheckNewDocsTest, BrokenPacketIsSetAsideAfterTwentyTurnsOrTenMinutes)
{
    // Starts at the real time, because the packets are files with real modification times.
    TClock clock(QDateTime::currentDateTime());
    TCheckNewDocs::Hooks h = hooks();
    h.clock = &clock;
    check.SetHooks(h);
    const QByteArray broken = "<DATAPACKET Version=\"2.0\"><METADATA>" + QByteArray(200, ' ');
    // Tests each limit without reaching the other: with the clock standing still only the attempts
    // count, and at four minutes a turn the time runs out after four of them.
    const struct
    {
        const char* what;
        int minutesPerTurn;
        int turnsToSetAside;
    } cases[] = {
        {"twenty turns", 0, TCheckNewDocs::kSetAsideAttempts}, {"ten minutes", 4, 4}, // tried at 0, 4, 8 and 12 minutes
    };
    for (const auto& c : cases) {
        const QString name = u"broken_"_s + QString::number(c.minutesPerTurn) + u".CF2"_s;
        write(cf2 + name, broken, 120);
        int turns = 0;
        // The limit of 100 turns keeps the loop from running forever if the packet is never set
        // aside.
        while (turns < 100 && QDir(cf2).entryList({name + u"_*.bad"_s}, QDir::Files).isEmpty()) {
            turn(cf2, u".CF2"_s);
            ++turns;
            clock.Set(clock.Now().addSecs(60 * c.minutesPerTurn));
        }
        EXPECT_EQ(turns, c.turnsToSetAside) << c.what;
        // Without its extension the name also matches the work names, so a copy left under one of
        // them would be counted too.
        EXPECT_EQ(QDir(cf2).entryList({name.chopped(4) + u"*"_s}, QDir::Files).size(), 1)
            << c.what << ": only the .bad is left";
        const QStringList lines = errorLines(name.chopped(4));
        ASSERT_EQ(lines.size(), 2) << c.what << ": the failure once, its setting aside once\n"
                                   << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[1].contains(u"отложен"_s)) << lines[1].toStdString();
        progress.clear();
        turn(cf2, u".CF2"_s);
        EXPECT_TRUE(progress.isEmpty()) << c.what << ": a set-aside packet is never read again";
    }
}

TEST_F(CheckNewDocsTest, PacketsNotTriedBeforeGoAheadOfFailedOnes)
{
    for (const char16_t* name : {u"a1.CF2", u"a2.CF2", u"a3.CF2"})
        write(cf2 + QString::fromUtf16(name), "<DATAPACKET Version=\"2.0\"><METADATA>" + QByteArray(200, ' '), 120);
    turn(cf2, u".CF2"_s);
    const QString good = deliver(cf2, u"z.CF2"_s); // sorts after the broken ones
    // A turn that can take only one packet (told to stop once a document is stored) takes the new one.
    TCheckNewDocs::Hooks h = hooks();
    h.terminated = [&] { return docs(good) > 0; };
    // The hooks change but the object stays, because it has to remember which packets failed in
    // the first turn.
    check.SetHooks(h);
    turn(cf2, u".CF2"_s);
    EXPECT_EQ(docs(good), 1);
    // The pattern wants names ending in CF2, as the leftover pass gives them (a1.work.CF2). A
    // broken packet tried again in this turn would end in .work.wait and be missing from the
    // count.
    EXPECT_EQ(QDir(cf2).entryList({u"a?.*CF2"_s}, QDir::Files).size(), 3) << "the broken ones wait, put back";
}

} // namespace
