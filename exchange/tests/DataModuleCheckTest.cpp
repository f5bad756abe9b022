/*
 * Drives a data module in a temporary program folder and judges it by the documents stored, the
 * packets left on disk, the status panel texts and the recorded notifications. A test lays out its
 * files, then calls makeDataModule, whose first check of the inbox starts by itself. Signals fill
 * the fixture's fields while a wait runs the event loop, so a test waits before it reads them.
 * Several tests then call Docs_CheckNew, the timer's handler or a maintenance job directly to
 * bring about overlaps, damage or a full disk.
 */
#include "AppPaths.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "DataModuleFixture.h"
#include "DatabasePages.h"
#include "FbDamage.h"
#include "PacketFixture.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_WorkThread.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A program folder whose workstation configuration points at exchange folders of its own.
class DataModuleCheck : public ::testing::Test
{
protected:
    // The workstation configuration naming the three exchange folders, and the ini pointing at it.
    void SetUp() override
    {
        WriteAwpConfig(cf1, cf2, requests, awp);
        INI_Write(u"Server"_s, u"Dir"_s, awp, AppPaths::IniFile());
    }

    void makeDataModule()
    {
        // The services come first because the data module is built on a reference to them and must
        // not outlive them.
        program = std::make_unique<TProgramServices>();
        dm = std::make_unique<TDM>(*program);
        // Notices takes ownership below; the raw pointer stays usable for as long as these
        // services live. A second call of makeDataModule brings a new recorder with no entries.
        recorder = new TRecordingNotifier;
        program->Notices.SetNotifier(std::unique_ptr<TNotifier>(recorder));
        // Connected after construction, so a signal raised inside the constructor would not be
        // counted.
        QObject::connect(dm.get(), &TDM::checkStatusChanged, [this](const QStringList& p) {
            panels = p;
            ++finishes;
        });
        QObject::connect(dm.get(), &TDM::updateDocsRequested, [this] { ++reloads; });
        QObject::connect(dm.get(), &TDM::newVersionFound, [this](const QString& text) { versionText = text; });
    }

    // A delivered document and its packet in the CF2 folder; `padding` more bytes of body.
    QString deliver(const QString& packetName, int padding = 0)
    {
        const QString guid = Get_Guid();
        const QString file = cf2 + u"ON_NSCHFDOPPR_"_s + guid + u".xml"_s;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Cp1251 takes one byte for a Cyrillic letter, so a padding of 2000 letters adds exactly
        // 2000 bytes to the body.
        f.write(Cp1251::encode(
            u"<Файл ИдФайл=\"X\"><Документ Функция=\"СЧФ\">%1</Документ></Файл>"_s.arg(QString(padding, u'д'))));
        f.close();
        // The packet is written after the body it names, so a check that runs meanwhile cannot
        // find the packet without its document. The signature is named in the packet, but no such
        // file is made.
        writeOld(cf2 + packetName, PacketFixture::Packet({PacketFixture::Delivered(file, file + u".sig"_s, guid, 80)}));
        return guid;
    }

    // Returns void because ASSERT_TRUE can only be used in such a function; deliver returns the
    // GUID and so uses EXPECT_TRUE.
    static void writeOld(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Flushed before the time is set: bytes still buffered would be written on closing and
        // bring the modification time back to now.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }

    // True only if the lookup succeeds and gives back the same GUID. A failed read also gives
    // false, so a false result alone does not prove that the document is absent.
    bool stored(const QString& guid)
    {
        TDocument doc;
        QString error;
        return program->Store.DB_GetDocumentInfo(guid, doc, error) && doc.FILEGUID == guid;
    }

    // Declared first, for the paths below are built from it. Members are destroyed in reverse
    // order, so the data module goes first, then the services, and the folder last.
    TempHome home;
    QString cf1 = home.path(u"Monitoring/CF1/"_s);
    QString cf2 = home.path(u"Monitoring/CF2/"_s);
    QString requests = home.path(u"Monitoring/Requests/"_s);
    QString awp = home.path(u"awp/"_s);
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    TRecordingNotifier* recorder = nullptr;
    // Texts of the latest status signal: 0 is the state of the checks, 2 the database size, 3 the
    // number of waiting packets. The tests read them with value(), which gives an empty string for
    // a missing index instead of failing.
    QStringList panels;
    // Counts status signals, not just finished checks: stopping the checks because of damage
    // raises one too.
    int finishes = 0;
    int reloads = 0;
    QString versionText;
};

} // namespace

TEST_F(DataModuleCheck, FirstTurnAsksForTheDirectoryAndStoresWhatWasDelivered)
{
    const QString guid = deliver(u"A.CF2"_s);
    makeDataModule();
    // No check is asked for here; the module's own first turn has to bring it.
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 20000));
    EXPECT_TRUE(stored(guid));
    EXPECT_EQ(panels.value(0), u"Проверка новых документов выполнена"_s);
    EXPECT_TRUE(panels.value(2).startsWith(u"Размер базы: "_s) && panels.value(2).endsWith(u" Кб"_s));
    EXPECT_EQ(panels.value(3), u"Ожидает обработку: 0"_s);
    EXPECT_EQ(reloads, 1) << "a packet was found: the list is reloaded";
    EXPECT_TRUE(
        QFileInfo::exists(cf2 + u"Обработанные/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"/A.CF2"_s));

    // The directory request went out once, with the first turn.
    EXPECT_FALSE(dm->UsersSyncPending);
    const QStringList sent = QDir(requests).entryList({u"*.AWPR1"_s}, QDir::Files);
    ASSERT_EQ(sent.size(), 1);
    ClientDataSet request;
    request.LoadFromFile(requests + sent.first());
    EXPECT_EQ(request.FieldByName(u"Report_ID"_s).AsInteger(), 99);
    EXPECT_TRUE(request.FieldByName(u"SaveToFile"_s).AsString().endsWith(u".SU100"_s));

    // The timer is armed again for the next turn, 30 seconds on.
    EXPECT_TRUE(dm->TM_DocsCheckNew.isActive());
    EXPECT_EQ(dm->TM_DocsCheckNew.interval(), 30000);
    EXPECT_FALSE(dm->CheckRunning());
}

// Stores and exports killed half-way leave their copies under temporary names in the body cache: the next start
// removes them and leaves every cached body and signature.
TEST_F(DataModuleCheck, AStartRemovesWhatAKilledStoreLeftInTheCache)
{
    // The leftovers must be there before the module is made, since the cleaning belongs to its
    // start.
    const QString cache = AppPaths::ProgramSubdir(u"files"_s);
    ASSERT_TRUE(QDir().mkpath(cache));
    const QString guid = Get_Guid().toUpper();
    // Each name is a cache name with a temporary tail. The third also begins with a dot, so a
    // directory listing that leaves out hidden files would miss it.
    const QStringList left {guid + u".file.~"_s + Get_UUID(), guid + u".file.sig.~"_s + Get_UUID(),
        u"."_s + guid + u".file."_s + Get_UUID().left(12) + u".~new"_s};
    const QStringList kept {guid + u".file"_s, guid + u".file.sig"_s, guid + u".file.p7s"_s};
    // Only the plain ".file" name gets content. The two kept signatures are empty, so a cleaning
    // that went by size instead of by name would fail the test.
    for (const QString& name : left + kept)
        writeOld(cache + name, name.endsWith(u"file"_s) ? QByteArray("<Файл/>") : QByteArray());
    makeDataModule();
    // Checked without a wait: the cleaning must be over when the constructor returns.
    for (const QString& name : left)
        EXPECT_FALSE(QFileInfo::exists(cache + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(cache + name)) << name.toStdString();
}

// The engine's error of a damaged file, met on any connection: told once, and the checks stop with every
// packet left in its folder until a maintenance job ends well.
TEST_F(DataModuleCheck, ADamagedDatabaseIsToldOnceAndStopsTheChecks)
{
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 20000));
    // Reads the recorder afresh at each call, so it can serve as a condition that WaitFor tries
    // again and again.
    const auto told = [&] {
        int n = 0;
        for (const TRecordingNotifier::Entry& e : recorder->Entries)
            n += e.kind == TRecordingNotifier::Kind::Message && e.text.contains(u"может быть повреждена"_s) ? 1 : 0;
        return n;
    };
    // Noted on a second thread, as a worker's connection would do. After the join the error is
    // known to be noted, but the message still needs the event loop of this thread, hence the
    // wait.
    std::thread other([] { FbDamage::Note(u"database file appears corrupt () -wrong page type"_s); });
    other.join();
    ASSERT_TRUE(WaitFor([&] { return told() == 1; }, 5000));
    EXPECT_TRUE(dm->DatabaseDamaged());
    EXPECT_FALSE(dm->TM_DocsCheckNew.isActive());
    // The iterator is valid without a test for the end, because the wait above has already
    // asserted that such an entry exists.
    const auto message = std::find_if(recorder->Entries.begin(), recorder->Entries.end(),
        [](const TRecordingNotifier::Entry& e) { return e.text.contains(u"может быть повреждена"_s); });
    EXPECT_TRUE(message->text.contains(u"wrong page type"_s)) << "what failed";
    EXPECT_TRUE(message->text.contains(u"Восстановить из архивной копии"_s)) << "what helps";
    // The status bar tells the checks stopped, not the last one done.
    EXPECT_EQ(panels.value(0), u"Проверка новых документов остановлена"_s);

    // A different error text on purpose: telling once goes by the damaged state, not by comparing
    // messages.
    FbDamage::Note(u"I/O error during \"read\" operation"_s);
    const QString packet = deliver(u"B.CF2"_s);
    dm->Docs_CheckNew(0);
    EXPECT_FALSE(dm->CheckRunning());
    // Gives a second message or a check started by mistake the time to show itself before the
    // counts are read.
    QTest::qWait(300);
    EXPECT_EQ(told(), 1) << "told once";
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"B.CF2"_s)) << "the packet waits in its folder";
    EXPECT_FALSE(stored(packet));

    // Stands for the maintenance job that ended well: with the state cleared, the same call that
    // did nothing above now takes the waiting packet.
    dm->ResetDatabaseDamage();
    dm->Docs_CheckNew(0);
    ASSERT_TRUE(WaitFor([&] { return stored(packet); }, 20000));
    // The document can be in the store while the check is still running, so the panel is read only
    // after this second wait.
    ASSERT_TRUE(WaitFor([&] { return !dm->CheckRunning(); }, 20000));
    EXPECT_EQ(panels.value(0), u"Проверка новых документов выполнена"_s);
}

// Pages of the document table overwritten while the program was away: the file opens, and only the start's
// reads meet the damage. It is told once, the list says it could not be read instead of passing for an
// empty inbox, and no packet delivered meanwhile is taken.
TEST_F(DataModuleCheck, DamageTheStartReadsIsToldTheListSaysSoAndNoPacketIsTaken)
{
    // Thirty documents with bodies of about 2000 bytes fill the table, so that there are data
    // pages to overwrite.
    QStringList kept;
    for (int i = 0; i < 30; ++i)
        kept << deliver(u"K%1.CF2"_s.arg(i), 2000);
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0 && !dm->CheckRunning(); }, 30000));
    ASSERT_TRUE(stored(kept.first()) && stored(kept.last()));
    // The table's number is read while the database is still whole; it picks the pages to
    // overwrite below.
    QList<QVariantMap> rows;
    QString error;
    ASSERT_TRUE(program->Store.QueryRows(
        u"SELECT RDB$RELATION_ID AS ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DOCS'"_s, rows, error))
        << error.toStdString();
    const int docs = rows.value(0).value(u"ID"_s).toInt();
    // Both objects go before the file is touched, the data module first. An open connection could
    // hold old pages in memory and hide the damage or write over it.
    dm.reset();
    program.reset();
    ASSERT_GT(DatabasePages::OverwriteDataPages(TDatabase::Get_DB_FileName(), docs), 0);
    for (int i = 0; i < 3; ++i)
        deliver(u"N%1.CF2"_s.arg(i));

    // The first run has left its count here; from zero, the single signal expected below can be
    // told apart.
    finishes = 0;
    makeDataModule();
    QString listError;
    QObject::connect(dm.get(), &TDM::documentListRead, [&](const QString& e) { listError = e; });
    const auto told = [&] {
        int n = 0;
        for (const TRecordingNotifier::Entry& e : recorder->Entries)
            n += e.kind == TRecordingNotifier::Kind::Message && e.text.contains(u"может быть повреждена"_s) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return !listError.isEmpty() && told() == 1; }, 20000))
        << listError.toStdString() << " told " << told();
    EXPECT_TRUE(listError.contains(u"encrypted"_s)) << listError.toStdString();
    EXPECT_EQ(dm->DocumentListError(), listError);
    EXPECT_EQ(dm->qEDO_Docs.RecordCount(), 0);
    EXPECT_TRUE(dm->DatabaseDamaged());
    // Past the first turn's second and the status repair, which meets the same pages.
    QTest::qWait(2500);
    EXPECT_FALSE(dm->StatusRepairRunning());
    EXPECT_EQ(told(), 1) << "told once";
    // The one change of the status bar is the damage's: the checks are stopped, and none ran.
    EXPECT_EQ(finishes, 1) << "no check ran";
    EXPECT_EQ(panels.value(0), u"Проверка новых документов остановлена"_s);
    // The thirty packets of the first run were moved away when they were handled, so just the
    // three new ones count.
    EXPECT_EQ(panels.value(3), u"Ожидает обработку: 3"_s) << "before any check ran";
    EXPECT_FALSE(dm->TM_DocsCheckNew.isActive());
    EXPECT_EQ(QDir(cf2).entryList({u"N*.CF2"_s}, QDir::Files).size(), 3) << "every packet waits in its folder";
}

// A full disk is no damaged database: told as such once, the checks go on, and nothing is lost.
TEST_F(DataModuleCheck, AFullDiskIsToldOnceAsSuchAndTheChecksGoOn)
{
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 20000));
    const auto told = [&](const QString& part) {
        int n = 0;
        for (const TRecordingNotifier::Entry& e : recorder->Entries)
            n += e.kind == TRecordingNotifier::Kind::Message && e.text.contains(part) ? 1 : 0;
        return n;
    };
    const QString engine = u"I/O error during \"write\" operation for file \"EDO.FDB\" -Error while trying to write "
                           u"to file -No space left on device"_s;
    // The kind of fault goes along with the text, which begins with "I/O error" just like the read
    // error noted in the damage test.
    std::thread other([&] { FbDamage::Note(engine, FbDamage::Fault::NoSpace); });
    other.join();
    ASSERT_TRUE(WaitFor([&] { return told(u"Недостаточно места на диске"_s) == 1; }, 5000));
    FbDamage::Note(engine, FbDamage::Fault::NoSpace);
    QTest::qWait(200);
    EXPECT_EQ(told(u"Недостаточно места на диске"_s), 1) << "told once";
    EXPECT_EQ(told(u"может быть повреждена"_s), 0) << "nothing is damaged";
    EXPECT_TRUE(told(u"Подробности: "_s + engine) == 1) << "the engine's text after ours";
    EXPECT_TRUE(dm->DiskFull());
    EXPECT_FALSE(dm->DatabaseDamaged());
    EXPECT_TRUE(dm->TM_DocsCheckNew.isActive()) << "the check keeps its turns";
}

// Not a test of its own: run in a mount namespace of its own by the test below, with the program folder on
// a small file system that fills up.
TEST_F(DataModuleCheck, FullProgramFolderInsideAMountOfItsOwn)
{
    // The variable is set only by the parent test, so an ordinary run of the whole suite skips
    // this body and mounts nothing.
    if (qEnvironmentVariable("QV_DISK_FULL_CHILD") != u"1"_s)
        GTEST_SKIP() << "run by DataModuleDiskFull.PacketsWaitForRoomAndAreAllStoredOnceItComes";
    // The parent looks for this line to learn that the namespace could be made. The flush gets it
    // out even if the process dies later.
    std::printf("disk-full child runs\n");
    std::fflush(stdout);
    const QString folder = home.path(u"program"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16m,mode=0700"), 0)
        << std::strerror(errno);
    // Taken before the variable changes, because AppPaths follows QUILLVANE_HOME: the copy below
    // goes from the old folder's ini to the new one's.
    const QString ini = AppPaths::IniFile();
    const QByteArray previousHome = qgetenv("QUILLVANE_HOME");
    qputenv("QUILLVANE_HOME", QFile::encodeName(folder));
    // Runs on an early return from a failed ASSERT too. The module and the services are destroyed
    // first, since files they hold open would keep the mount busy and make the unmount fail.
    const auto restore = qScopeGuard([&] {
        dm.reset();
        program.reset();
        qputenv("QUILLVANE_HOME", previousHome);
        ::umount(QFile::encodeName(folder).constData());
    });
    ASSERT_TRUE(QFile::copy(ini, AppPaths::IniFile()));
    makeDataModule();
    // The first check runs while there is room, so the database exists before the disk fills.
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 20000));

    QFile filler(folder + u"/filler"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray piece(65536, 'f');
    // Each piece is flushed, or a failed write could stay unnoticed in the buffer. The 16 MiB
    // would hold at most 256 pieces of 64 KiB, so the loop ends soon.
    while (filler.write(piece) == piece.size() && filler.flush()) { }
    filler.close();
    // The exchange folders lie beside the mounted folder, not in it, so delivering still works
    // with the program's disk full.
    const QStringList guids {deliver(u"F1.CF2"_s, 150000), deliver(u"F2.CF2"_s, 150000), deliver(u"F3.CF2"_s, 150000)};
    const auto told = [&](const QString& part) {
        int n = 0;
        for (const TRecordingNotifier::Entry& e : recorder->Entries)
            n += e.kind == TRecordingNotifier::Kind::Message && e.text.contains(part) ? 1 : 0;
        return n;
    };
    // A packet already taken up may wait under a ".work.wait" name; counting both forms shows that
    // none is lost.
    const auto waiting = [&] { return QDir(cf2).entryList({u"*.CF2"_s, u"*.work.wait"_s}, QDir::Files).size(); };
    const auto storedCount
        = [&] { return int(std::count_if(guids.begin(), guids.end(), [&](const QString& g) { return stored(g); })); };
    // Remembered so that the wait ends at the next status signal and not at one already counted.
    int turns = finishes;
    dm->Docs_CheckNew(0);
    ASSERT_TRUE(WaitFor([&] { return finishes > turns; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return told(u"Недостаточно места на диске"_s) == 1; }, 5000));
    EXPECT_EQ(told(u"может быть повреждена"_s), 0) << "a full disk is no damaged database";
    EXPECT_TRUE(dm->DiskFull());
    EXPECT_FALSE(dm->DatabaseDamaged());
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(waiting(), 3) << "every packet is kept";
    EXPECT_FALSE(dm->CheckRunning()) << "no new check every few seconds while the disk is full";

    // No more room than at the failure: the timer's turn waits.
    dm->TM_DocsCheckNewTimer();
    EXPECT_FALSE(dm->CheckRunning());
    EXPECT_TRUE(dm->TM_DocsCheckNew.isActive());

    // Frees the room; nothing else is reset, so the module has to notice it on the timer's turn.
    ASSERT_TRUE(filler.remove());
    turns = finishes;
    dm->TM_DocsCheckNewTimer();
    EXPECT_TRUE(dm->CheckRunning()) << "room again: the check goes on by itself";
    ASSERT_TRUE(WaitFor([&] { return storedCount() == 3 && !dm->CheckRunning(); }, 60000));
    EXPECT_FALSE(dm->DiskFull());
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(told(u"Недостаточно места на диске"_s), 1);
    EXPECT_EQ(told(u"может быть повреждена"_s), 0);
}

// Starts this same test program again under unshare with the filter set to the test above. Private
// propagation keeps the child's mount out of the rest of the system.
TEST(DataModuleDiskFull, PacketsWaitForRoomAndAreAllStoredOnceItComes)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QV_DISK_FULL_CHILD"_s, u"1"_s);
    child.setProcessEnvironment(env);
    // Merged, so that a complaint of unshare itself also ends up in the skip message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(u"unshare"_s,
        {u"--mount"_s, u"--propagation"_s, u"private"_s, QCoreApplication::applicationFilePath(),
            u"--gtest_filter=DataModuleCheck.FullProgramFolderInsideAMountOfItsOwn"_s});
    // The limit exceeds the child's own waits, which add up to 20 + 30 + 5 + 60 = 115 seconds, so
    // a stuck step is reported by the child first.
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Mounting needs the right to; where it is missing the test cannot make a full disk.
    if (!output.contains(u"disk-full child runs"_s))
        GTEST_SKIP() << "no mount namespace of its own here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, so the summary must say that one test passed.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

TEST_F(DataModuleCheck, CheckAskedForWhileOneRunsChangesNothing)
{
    makeDataModule();
    // Waits for the connection only. The timer is then stopped before its first turn, so the check
    // started below is the only one that can count.
    ASSERT_TRUE(WaitFor([&] { return program->Database.IsConnected(); }));
    dm->TM_DocsCheckNew.stop();
    dm->Docs_CheckNew(1);
    dm->Docs_CheckNew(0);
    // Starts no second check, but marks the running one as the user's, which is why one
    // notification follows at its end.
    dm->Docs_CheckNewByUser();
    EXPECT_TRUE(dm->CheckRunning());
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }));
    // A check wrongly queued behind the first would finish in this time and raise the count to 2.
    RunEventsFor(300);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(reloads, 0) << "nothing was found";
    ASSERT_EQ(recorder->Entries.size(), 1) << "the user's command is answered at the end";
    EXPECT_EQ(recorder->Entries[0].caption, u"Документы"_s);
    EXPECT_EQ(recorder->Entries[0].text, u"Проверка завершена"_s);
    EXPECT_EQ(recorder->Entries[0].seconds, 5);
    EXPECT_FALSE(dm->CheckStartedByUser);
}

// A restore holds every writer from before it reads the archive and counts until it has ended: a packet
// delivered while the question waits is stored after the restore, in the restored database; a check that
// runs when the restore is asked for ends first and is counted.
TEST_F(DataModuleCheck, ADocumentDeliveredWhileTheRestoreQuestionWaitsIsStoredAfterIt)
{
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 20000));
    const auto run = [this](TThreadWork* job) {
        // Shared with the callback, so the flag still exists if the job ends after the wait has
        // timed out and this function has returned.
        auto ended = std::make_shared<bool>(false);
        job->OnTerminate = [ended](TThreadWork*) { *ended = true; };
        job->Start();
        EXPECT_TRUE(WaitFor([ended] { return *ended; }, 60000));
    };
    const QString archive = home.path(u"copy.hvdb2"_s);
    // Taken while the database holds no documents: the first packet comes later, so the archive
    // itself cannot bring it back.
    auto* backup = dm->NewThreadWork();
    backup->ThreadWorkTask = WorkTask::Backup;
    backup->TargetFileName = archive;
    run(backup);
    ASSERT_TRUE(QFileInfo::exists(archive));

    const QString first = deliver(u"P1.CF2"_s);
    dm->Docs_CheckNew(1);
    ASSERT_TRUE(dm->CheckRunning());
    QString second;
    // Starts at -1 so that a question never asked differs from a count of zero documents.
    qint64 current = -1;
    bool checkStarted = false;
    auto* restore = dm->NewThreadWork();
    restore->ThreadWorkTask = WorkTask::Restore;
    restore->TargetFileName = archive;
    restore->ConfirmRestore = [&](TThreadWork* read) {
        current = read->CurrentDocuments;
        second = deliver(u"P2.CF2"_s);
        // The question waits in a loop of its own: the timer's turns and the user's command come meanwhile.
        dm->TM_DocsCheckNewTimer();
        dm->Docs_CheckNewByUser();
        checkStarted = dm->CheckRunning();
        QTest::qWait(1500);
        checkStarted = checkStarted || dm->CheckRunning();
        return true;
    };
    run(restore);
    EXPECT_EQ(current, 1) << "counted after the running check had stored its document";
    EXPECT_FALSE(checkStarted);
    EXPECT_TRUE(stored(first)) << "brought back from its processed packet";
    EXPECT_FALSE(stored(second));
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"P2.CF2"_s)) << "the packet waits in its folder";
    // With the restore over, the same turn that was refused during the question now starts a
    // check.
    dm->TM_DocsCheckNewTimer();
    ASSERT_TRUE(WaitFor([&] { return stored(second); }, 20000));
    EXPECT_TRUE(stored(first));
}

TEST_F(DataModuleCheck, TimerTurnDoesNothingWhileMaintenanceRuns)
{
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return program->Database.IsConnected(); }));
    // Set before the module's first turn, so the directory request is still pending and must stay
    // so.
    dm->MaintenanceActive = true;
    dm->TM_DocsCheckNewTimer();
    EXPECT_FALSE(dm->CheckRunning());
    // The refused turn does not arm the timer again either.
    EXPECT_FALSE(dm->TM_DocsCheckNew.isActive());
    EXPECT_TRUE(dm->UsersSyncPending);
    EXPECT_TRUE(QDir(requests).entryList({u"*.AWPR1"_s}, QDir::Files).isEmpty());
}

TEST_F(DataModuleCheck, PacketsLeftWaitingGetAnotherCheckSoon)
{
    // A thousand and one packets without rows: each is read and moved, none touches the store.
    const QByteArray empty = PacketFixture::Packet({});
    // The names run from 10000.CF2 to 11000.CF2, all of five digits. One check takes 1000 packets,
    // so 1001 - 1000 = 1 is left for the next.
    for (int i = 0; i < 1001; ++i)
        writeOld(cf2 + QString::number(10000 + i) + u".CF2"_s, empty);
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 60000));
    EXPECT_EQ(panels.value(3), u"Ожидает обработку: 1"_s);
    EXPECT_TRUE(dm->CheckRunning()) << "the follow-up check is on its way";
    EXPECT_EQ(QDir(cf2).entryList({u"*.CF2"_s}, QDir::Files).size(), 1);
}

TEST_F(DataModuleCheck, WhatCanNeverBeReadIsCountedButBringsNoCheckSooner)
{
    // A pipe without a writer would block a plain open for reading, and a directory cannot be read
    // as a file. Both match the packet name, hence the count of 2.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cf2 + u"x.CF2"_s).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(cf2 + u"d.CF2"_s));
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 60000));
    EXPECT_EQ(panels.value(3), u"Ожидает обработку: 2"_s);
    EXPECT_FALSE(dm->CheckRunning()) << "no check 5 s later: the next is the usual one";
    EXPECT_TRUE(dm->TM_DocsCheckNew.isActive());
    EXPECT_EQ(dm->TM_DocsCheckNew.interval(), 30000);
}

TEST_F(DataModuleCheck, FoundUpdateIsAnnouncedUnlessPutOff)
{
    const QString build = FileVersion_Build();
    QFile update(requests + u"Quillvane.Exchange.update"_s);
    ASSERT_TRUE(update.open(QIODevice::WriteOnly));
    // The marker sits between other bytes, so it has to be found inside the file. Five above the
    // running build is newer whatever that build is: build 100 would announce 105.
    update.write("binary" + VersionMarker(u"1.0.0."_s + QString::number(build.toInt() + 5)) + "more");
    update.close();
    makeDataModule();
    ASSERT_TRUE(WaitFor([&] { return finishes > 0; }, 20000));
    EXPECT_TRUE(dm->NewVersionFound);
    EXPECT_EQ(versionText, u"Новая версия: 1.0.0."_s + QString::number(build.toInt() + 5));
    ASSERT_FALSE(recorder->Entries.isEmpty());
    EXPECT_EQ(recorder->Entries.last().caption, u"Внимание"_s);
    EXPECT_EQ(recorder->Entries.last().text, u"Найдено важное обновление для программы"_s);
    EXPECT_EQ(recorder->Entries.last().seconds, 10);

    // Emptied so that anything found here later comes from the checks that follow.
    versionText.clear();
    recorder->Entries.clear();
    dm->UpdateReminderDeferred = true;
    dm->TM_DocsCheckNew.stop();
    dm->Docs_CheckNew(0);
    ASSERT_TRUE(WaitFor([&] { return finishes > 1; }));
    EXPECT_TRUE(dm->NewVersionFound);
    EXPECT_TRUE(versionText.isEmpty());
    EXPECT_TRUE(recorder->Entries.isEmpty());

    // Told once per run: the next checks keep the panel but show no notification again.
    dm->UpdateReminderDeferred = false;
    for (int turn = 0; turn < 2; ++turn) {
        dm->TM_DocsCheckNew.stop();
        dm->Docs_CheckNew(0);
        // Two checks have finished before the loop, so the first pass waits for the third signal
        // and the second for the fourth.
        ASSERT_TRUE(WaitFor([&] { return finishes > 2 + turn; }));
    }
    EXPECT_EQ(versionText, u"Новая версия: 1.0.0."_s + QString::number(build.toInt() + 5));
    EXPECT_TRUE(recorder->Entries.isEmpty());
}
