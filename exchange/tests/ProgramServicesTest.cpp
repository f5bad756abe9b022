#include "ProgramServices.h"
#include "AppPaths.h"
#include "Cp1251.h"
#include "IncludeXsdLocation.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_Files.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {
void writeIni(const TempHome& home, const QByteArray& text)
{
    QFile f(home.path(u"quillvane-edo.ini"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));
} // namespace

TEST(ProgramServices, IniValuesTakeEffect)
{
    struct Case
    {
        QByteArray ini;
        int records;
        bool threadExport, simpleCpl, xsdLocation, skinActive;
        QString skin;
    } cases[] = {
        {"[Database]\r\nRecordsLimit=500\r\n[Main]\r\nUseThreadExportDoc=0\r\nUseSimpleCPL=1\r\n"
         "IncludeXSInoNamespaceSchemaLocation=1\r\n[Themes]\r\nName=MetroUI (internal)\r\nActive=0\r\n",
            500, false, true, true, false, u"MetroUI (internal)"_s},
        // Only an exact "1" is on; a list limit that is not a number means no limit.
        {"[Database]\r\nRecordsLimit=abc\r\n[Main]\r\nUseThreadExportDoc=yes\r\nUseSimpleCPL=true\r\n"
         "[Themes]\r\nName=windows 10 (INTERNAL)\r\nActive=2\r\n",
            0, false, false, false, false, u"Windows 10 (internal)"_s},
        {"[Server]\r\nDir=/srv/awp/\r\n", 200, true, false, false, true, u"Windows 10 (internal)"_s},
    };
    for (const Case& c : cases) {
        TempHome home;
        writeIni(home, c.ini);
        TProgramServices program(kStart);
        SCOPED_TRACE(c.ini.toStdString());
        EXPECT_EQ(program.Settings.RecordsLimit(), c.records);
        EXPECT_EQ(program.Settings.UseThreadExportDoc(), c.threadExport);
        EXPECT_EQ(program.Settings.UseSimpleCPL(), c.simpleCpl);
        EXPECT_EQ(IncludeXsdLocation, c.xsdLocation);
        EXPECT_EQ(program.Settings.SkinActive(), c.skinActive);
        EXPECT_EQ(program.Settings.SkinName(), c.skin);
    }
    TempHome home;
    writeIni(home, "[Server]\r\nDir=/srv/awp/\r\n");
    EXPECT_EQ(TProgramServices(kStart).Settings.AwpConfigDir(), u"/srv/awp/"_s);
}

// The store's hooks read the own participants, the participant lookups and the per-run folder: it is built
// after them (members are built in the order they are declared, which is the order of their addresses), so
// the language takes it down before them and no hook of it is left reading a part that is gone.
TEST(ProgramServices, StoreGoesBeforeThePartsItsHooksRead)
{
    TempHome home;
    TProgramServices program(kStart);
    const auto at = [](const auto& part) { return reinterpret_cast<const char*>(&part); };
    const struct
    {
        const char* part;
        const char* address;
    } read[] = {
        {"own participants", at(program.Own)},
        {"participant lookups", at(program.Users)},
        {"per-run folder", at(program.RunFolder)},
    };
    for (const auto& r : read)
        EXPECT_LT(r.address, at(program.Store)) << r.part;
}

TEST(ProgramServices, PerRunFolderLivesAsLongAsTheServices)
{
    TempHome home;
    // Left behind by runs that crashed, and things under "tmp/" that are no run's folder.
    touch(home.path(u"tmp/240101000000/left.xml"_s));
    touch(home.path(u"tmp/240101000000/deep/er.xml"_s));
    touch(home.path(u"tmp/keep.xml"_s));
    touch(home.path(u"tmp/notarun/keep.xml"_s));

    auto first = std::make_unique<TProgramServices>(kStart);
    const QString firstDir = first->TempDir();
    EXPECT_EQ(firstDir, home.path(u"tmp/240315090507/"_s));
    EXPECT_TRUE(QFileInfo(firstDir).isDir());
    EXPECT_FALSE(QFileInfo::exists(home.path(u"tmp/240101000000"_s)));
    EXPECT_TRUE(QFileInfo::exists(home.path(u"tmp/keep.xml"_s)));
    EXPECT_TRUE(QFileInfo::exists(home.path(u"tmp/notarun/keep.xml"_s)));
    touch(firstDir + u"created.xml"_s);
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(firstDir));

    // Runs in different seconds get different folders, each gone at its exit.
    auto second = std::make_unique<TProgramServices>(kStart.addSecs(1));
    EXPECT_NE(second->TempDir(), firstDir);
    EXPECT_TRUE(QFileInfo(second->TempDir()).isDir());
    const QString secondDir = second->TempDir();
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(secondDir));
    EXPECT_TRUE(QFileInfo::exists(home.path(u"tmp/keep.xml"_s)));
}

TEST(ProgramServices, RunInTheSameSecondStartsWithAnEmptyFolder)
{
    TempHome home;
    const QString dir = home.path(u"tmp/240315090507/"_s);
    touch(dir + u"old.xml"_s);
    QFile old(dir + u"old.xml"_s);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime::currentDateTime().addSecs(-30), QFileDevice::FileModificationTime);
    old.close();
    TProgramServices program(kStart);
    EXPECT_EQ(program.TempDir(), dir);
    EXPECT_FALSE(QFileInfo::exists(dir + u"old.xml"_s));
}

// The card of an act executor title, as the import on a worker thread completes it through the own
// participants' store hooks: the number and the exact sum of the work totals come from the act's reader.
TEST(ProgramServices, ActCardValuesComeFromTheActReaderOnAWorker)
{
    struct Case
    {
        const char* what;
        QString number; // the ИдентДок attribute as written
        QStringList totals;
        QString cardNumber, cardSum;
    };
    const Case cases[] = {
        {"two_blocks", u"НомДокПРУ=\"А-17\""_s, {u"100.5"_s, u"200"_s}, u"А-17"_s, u"300.5"_s},
        {"decimal_not_binary_sum", u"НомДокПРУ=\"5\""_s, {u"0.1"_s, u"0.2"_s}, u"5"_s, u"0.3"_s},
        {"comma_counts_zero", u"НомДокПРУ=\"6\""_s, {u"100.50"_s, u"200,25"_s}, u"6"_s, u"100.5"_s},
        {"number_the_markers_miss", u"НомДокПРУ='А-18'"_s, {u"10"_s}, u"А-18"_s, u"10"_s},
    };
    TempHome home;
    TProgramServices program(kStart);
    const TDocumentStore::Hooks hooks = program.Own.StoreHooks();
    ASSERT_TRUE(hooks.card.actExecutorTitle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString blocks;
        for (const QString& t : c.totals)
            blocks += u"<ОписРабот СтУчНДСИт=\"%1\"><Работа/></ОписРабот>"_s.arg(t);
        const QString path = home.path(u"DP_REZRUISP_%1.xml"_s.arg(QString::fromLatin1(c.what)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1251::encode(
            u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Файл ИдФайл=\"DP_REZRUISP_1\">"
            u"<Документ КНД=\"1175012\"><СвДокПРУ><ИдентДок %1 ДатаДокПРУ=\"01.03.2024\"/>"
            u"<СодФХЖ1><Исполнитель/>%2</СодФХЖ1></СвДокПРУ></Документ></Файл>"_s.arg(c.number, blocks)));
        f.close();
        TDocument doc;
        doc.FILETYPE = DocKind::FromStored(33);
        doc.FilePath = path;
        QThread* worker = QThread::create([&] {
            QDateTime statusTime;
            QString error;
            (void)Get_DocInfo(doc, statusTime, error, hooks.card);
        });
        worker->start();
        worker->wait();
        delete worker;
        EXPECT_EQ(doc.DOCNUMBER, c.cardNumber);
        EXPECT_EQ(doc.SUMMA, c.cardSum);
    }
}

// The program's ini file cannot be written (a folder in its place): what the program would keep there is
// lost, and the user hears of it once however often it writes.
TEST(ProgramServices, ASettingsFileThatCannotBeWrittenIsToldOnce)
{
    TempHome home;
    ASSERT_TRUE(QDir().mkpath(AppPaths::IniFile()));
    TProgramServices program(kStart);
    auto* recorder = new TRecordingNotifier;
    program.Notices.SetNotifier(std::unique_ptr<TNotifier>(recorder));
    std::thread worker([] { (void)INI_Write(u"Global"_s, u"SynchronizationUsers_v3"_s, u"20240314"_s); });
    worker.join();
    EXPECT_FALSE(INI_Write(u"Database"_s, u"RecordsLimit"_s, u"500"_s));
    const auto told = [&] {
        QStringList texts;
        for (const TRecordingNotifier::Entry& e : recorder->Entries) {
            if (e.kind == TRecordingNotifier::Kind::Message)
                texts << e.text;
        }
        return texts;
    };
    ASSERT_TRUE(WaitFor([&] { return !told().isEmpty(); }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(told().size(), 1);
    EXPECT_TRUE(told()[0].startsWith(u"Не удалось записать файл настроек "_s
        + QDir::toNativeSeparators(AppPaths::IniFile()) + u": на месте файла настроек находится папка."_s))
        << told()[0].toStdString();
    EXPECT_TRUE(told()[0].contains(u"будут потеряны"_s));
}
