/*
 * Checks how AwpConfig finds the workstation's participants and exchange folders and when it keeps
 * or uses its local copy. Tests write users and configuration files into the workstation's folder,
 * the local one or both, load them, and compare the resulting list of ids, the folders and the
 * files left on disk. The return value and the loaded data are checked separately, since a load
 * can report false and still supply participants or folders. The fixture points HOME at a
 * temporary folder before each test, because the default folders are resolved from it.
 */
#include "AwpConfig.h"
#include "Cp1251.h"
#include "ProgramServices.h"
#include "TempHome.h"
#include "Unit_DataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A program folder and a home folder of the test's own, so that "~/Monitoring/" is never the real one.
class AwpConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value has to be saved before it is overwritten, as TearDown puts it back for the
        // tests that follow in the same process.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QDir().mkpath(station());
    }
    void TearDown() override { qputenv("HOME", m_oldHome); }

    QString home() const { return m_home.path() + u'/'; }
    // The workstation's configuration folder of these tests.
    QString station() const { return home() + u"station/CF1/"_s; }
    QString local() const { return m_program.path(u"config/"_s); }

    // The configuration loaded from the workstation's folder; `error` gets the reason of a failure.
    bool loadFromStation(AwpConfig& config)
    {
        // Load_Config takes the folder by reference and fills in the default when it is empty, so
        // it needs a variable and not the temporary that station() returns.
        QString dir = station();
        return config.Load_Config(dir, error);
    }

    // A users file as the workstation program writes it, windows-1251, with the "OGRN" field.
    void writeUsers(const QString& folder, const QStringList& ids, bool withOgrn = true)
    {
        ClientDataSet cds;
        cds.AddFieldDef(u"ID_User"_s, FieldType::String, 20);
        cds.AddFieldDef(u"UserFamily"_s, FieldType::String, 60);
        cds.AddFieldDef(u"Organization"_s, FieldType::String, 128);
        cds.AddFieldDef(u"INN"_s, FieldType::String, 12);
        // Leaving the field out gives the kind of users file that is rejected as a local copy.
        if (withOgrn)
            cds.AddFieldDef(u"OGRN"_s, FieldType::String, 15);
        cds.CreateDataSet();
        for (const QString& id : ids) {
            // Append also keeps the record filled in the previous round, so only the last one
            // needs the Post after the loop.
            cds.Append();
            cds.FieldByName(u"ID_User"_s).SetAsString(id);
            cds.FieldByName(u"UserFamily"_s).SetAsString(u"Участник "_s + id);
            cds.FieldByName(u"Organization"_s).SetAsString(u"ООО \"Ёлка-"_s + id + u'"');
        }
        cds.Post();
        // SetUp creates the workstation's folder only; the local one comes into being here when a
        // test writes to it.
        QDir().mkpath(folder);
        cds.SaveToFile(folder + u"Quillvane.AWP.Users.xml"_s, ClientDataSet::Format::Xml);
    }

    void writeConfig(const QString& folder, const QString& cf1, const QString& cf2, const QString& requests)
    {
        ClientDataSet cds;
        cds.AddFieldDef(u"Dir_CF"_s, FieldType::String, 260);
        cds.AddFieldDef(u"Dir_CF2"_s, FieldType::String, 260);
        cds.AddFieldDef(u"Dir_Requests"_s, FieldType::String, 260);
        cds.AddFieldDef(u"Operator"_s, FieldType::String, 10); // a value the system ignores
        cds.CreateDataSet();
        cds.Append();
        cds.FieldByName(u"Dir_CF"_s).SetAsString(cf1);
        cds.FieldByName(u"Dir_CF2"_s).SetAsString(cf2);
        cds.FieldByName(u"Dir_Requests"_s).SetAsString(requests);
        cds.FieldByName(u"Operator"_s).SetAsString(u"2VQ"_s);
        cds.Post();
        QDir().mkpath(folder);
        cds.SaveToFile(folder + u"Quillvane.AWP.Config.xml"_s, ClientDataSet::Format::Xml);
    }

    TempHome m_program;
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QString error;
};

} // namespace

// Having no configuration at all is not an error: the result is false but the reason stays empty,
// unlike for a file that cannot be read as a packet. The folder passed in empty comes back as the
// default one, and no local copy is made.
TEST_F(AwpConfigTest, DefaultsWithoutAnyConfiguration)
{
    AwpConfig config;
    QString dir;
    EXPECT_FALSE(config.Load_Config(dir, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dir, home() + u"Monitoring/CF1/"_s);
    EXPECT_EQ(config.Get_CF1Dir(), home() + u"Monitoring/CF1/"_s);
    EXPECT_EQ(config.Get_CF2Dir(), home() + u"Monitoring/CF2/"_s);
    EXPECT_EQ(config.Get_AWP_Dir_Requests(), home() + u"Monitoring/Requests/"_s);
    EXPECT_EQ(config.IDUsers(), QString());
    EXPECT_FALSE(QFileInfo::exists(local()));
}

TEST_F(AwpConfigTest, LoadsFoldersAndOwnIdsAndKeepsALocalCopy)
{
    writeUsers(station(), {u"5"_s, u"7"_s});
    // folders without their trailing separator, and one written as a Windows drive path
    writeConfig(station(), home() + u"x/CF1"_s, home() + u"x/CF2/"_s, u"C:\\Monitoring\\Requests\\"_s);
    AwpConfig config;
    ASSERT_TRUE(loadFromStation(config)) << error.toStdString();
    // The ids come out in lower case with the "2vq" prefix, each in quotes, the last record first:
    // 5 and 7 become '2vq7','2vq5'.
    EXPECT_EQ(config.IDUsers(), u"'2vq7','2vq5'"_s);
    EXPECT_EQ(config.Get_CF1Dir(), home() + u"x/CF1/"_s);
    EXPECT_EQ(config.Get_CF2Dir(), home() + u"x/CF2/"_s);
    // The drive path ends up below the home folder with forward slashes, which is the same folder
    // as the default for requests.
    EXPECT_EQ(config.Get_AWP_Dir_Requests(), home() + u"Monitoring/Requests/"_s);
    EXPECT_EQ(config.CDS_Users().RecordCount(), 2);

    // the local copy is UTF-8 and holds the same participants and folders
    QFile copy(local() + u"Quillvane.AWP.Users.xml"_s);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(bytes.contains("OGRN"));
    // The source file is windows-1251, so finding the name as UTF-8 bytes shows that the copy was
    // written anew and not copied byte for byte. Quotes are escaped because the value stands in an
    // XML attribute.
    EXPECT_TRUE(bytes.contains(u"ООО &quot;Ёлка-5&quot;"_s.toUtf8()));
    EXPECT_TRUE(QFileInfo::exists(local() + u"Quillvane.AWP.Config.xml"_s));
}

// An empty folder value (or blanks) means the default folder, not the current directory.
TEST_F(AwpConfigTest, EmptyFolderValuesFallBackToTheDefaults)
{
    // The fallback works for each value on its own: the second folder keeps what the file says,
    // and the load still counts as complete.
    writeUsers(station(), {u"5"_s});
    writeConfig(station(), QString(), home() + u"x/CF2/"_s, u"   "_s);
    AwpConfig config;
    ASSERT_TRUE(loadFromStation(config)) << error.toStdString();
    EXPECT_EQ(config.Get_CF1Dir(), home() + u"Monitoring/CF1/"_s);
    EXPECT_EQ(config.Get_CF2Dir(), home() + u"x/CF2/"_s);
    EXPECT_EQ(config.Get_AWP_Dir_Requests(), home() + u"Monitoring/Requests/"_s);
}

TEST_F(AwpConfigTest, UnreachableWorkstationFolderFallsBackToTheLocalCopy)
{
    writeUsers(station(), {u"5"_s, u"7"_s});
    writeConfig(station(), home() + u"x/CF1/"_s, home() + u"x/CF2/"_s, home() + u"x/Req/"_s);
    {
        // This first load exists only to create the local copy. The second object below starts
        // empty, so what it holds after the workstation's folder is gone can only come from disk.
        AwpConfig first;
        ASSERT_TRUE(loadFromStation(first));
    }
    QDir(home() + u"station"_s).removeRecursively();

    AwpConfig config;
    // False tells that the workstation's folder was not loaded, although participants and folders
    // are filled from the copy.
    EXPECT_FALSE(loadFromStation(config));
    EXPECT_EQ(config.IDUsers(), u"'2vq7','2vq5'"_s);
    EXPECT_EQ(config.Get_CF2Dir(), home() + u"x/CF2/"_s);
    EXPECT_EQ(config.Get_AWP_Dir_Requests(), home() + u"x/Req/"_s);
}

// A users file without OGRN makes the whole local copy unusable: the file is deleted, the list of
// users stays closed, and the configuration beside it is not applied either, so the second folder
// is the default and not x/CF2.
TEST_F(AwpConfigTest, LocalCopyWithoutOgrnIsDeletedAndNotLoaded)
{
    writeUsers(local(), {u"3"_s}, false);
    writeConfig(local(), home() + u"x/CF1/"_s, home() + u"x/CF2/"_s, home() + u"x/Req/"_s);
    AwpConfig config;
    EXPECT_FALSE(loadFromStation(config));
    EXPECT_FALSE(QFileInfo::exists(local() + u"Quillvane.AWP.Users.xml"_s));
    EXPECT_EQ(config.IDUsers(), QString());
    EXPECT_FALSE(config.CDS_Users().Active());
    EXPECT_EQ(config.Get_CF2Dir(), home() + u"Monitoring/CF2/"_s);
}

TEST_F(AwpConfigTest, LoadingTheLocalCopyFolderDoesNotRewriteIt)
{
    writeUsers(local(), {u"3"_s});
    writeConfig(local(), home() + u"x/CF1/"_s, home() + u"x/CF2/"_s, home() + u"x/Req/"_s);
    QFile users(local() + u"Quillvane.AWP.Users.xml"_s);
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    // The comparison works because the file is written here in windows-1251 while the program
    // saves its copy in UTF-8: any rewrite would change the bytes, even with the same
    // participants.
    const QByteArray before = users.readAll(); // windows-1251, as written above
    users.close();
    AwpConfig config;
    EXPECT_TRUE(config.Load_AWP_Files(local()));
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    EXPECT_EQ(users.readAll(), before);
    EXPECT_EQ(config.IDUsers(), u"'2vq3'"_s);
}

// Local 5 and 7 with the workstation's 7 and 9 give 5, 7 and 9, the shared number once. The merge
// lives in memory only: the file on disk still has its two records afterwards.
TEST_F(AwpConfigTest, WorkstationUsersMergeIntoTheLocalOnes)
{
    writeUsers(local(), {u"5"_s, u"7"_s});
    writeUsers(station(), {u"7"_s, u"9"_s});
    AwpConfig config;
    // no configuration file beside the users: the participants change, the result is false
    EXPECT_FALSE(loadFromStation(config));
    EXPECT_EQ(config.IDUsers(), u"'2vq9','2vq7','2vq5'"_s);
    EXPECT_EQ(config.Get_CF1Dir(), home() + u"Monitoring/CF1/"_s);
    // and the copy is only rewritten after a complete load
    ClientDataSet copy;
    copy.LoadFromFile(local() + u"Quillvane.AWP.Users.xml"_s);
    EXPECT_EQ(copy.RecordCount(), 2);
}

// IDUsers puts each number between quotes, so a quote inside one would end the literal early; only
// digits are accepted. The bad and the empty number are left out with one log line each, and the
// load still succeeds with the other two.
TEST_F(AwpConfigTest, ParticipantsWhoseNumberIsNotDigitsAreRefused)
{
    writeUsers(station(), {u"5"_s, u"7') or 1=1 --"_s, u""_s, u"12"_s});
    writeConfig(station(), home() + u"x/CF1/"_s, home() + u"x/CF2/"_s, home() + u"x/Req/"_s);
    QStringList logged;
    AwpConfig config([&](const QString& line) { logged << line; });
    ASSERT_TRUE(loadFromStation(config));
    EXPECT_EQ(config.IDUsers(), u"'2vq12','2vq5'"_s);
    EXPECT_EQ(config.CDS_Users().RecordCount(), 2);
    EXPECT_EQ(logged.size(), 2);
}

// The file is well-formed XML but not a data packet. The participants from the users file stay
// loaded, the folders fall back to the defaults, and the reason names the file at fault.
TEST_F(AwpConfigTest, ConfigurationThatIsNotAPacket)
{
    writeUsers(station(), {u"5"_s});
    QFile bad(station() + u"Quillvane.AWP.Config.xml"_s);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<Config Dir_CF=\"x\"/>");
    bad.close();
    AwpConfig config;
    EXPECT_FALSE(loadFromStation(config));
    EXPECT_TRUE(error.contains(u"Quillvane.AWP.Config.xml"_s)) << error.toStdString();
    EXPECT_EQ(config.IDUsers(), u"'2vq5'"_s);
    EXPECT_EQ(config.Get_CF1Dir(), home() + u"Monitoring/CF1/"_s);
}

TEST_F(AwpConfigTest, RunMarkerInAnyLetterCase)
{
    writeUsers(station(), {u"5"_s});
    writeConfig(station(), home() + u"x/CF1/"_s, home() + u"x/CF2/"_s, home() + u"x/Req/"_s);
    TProgramServices program;
    // The folder has to be set before Load_Config, which then fills both the folders in `Awp` and
    // the ids in `Own`.
    program.Settings.SetAwpConfigDir(station());
    ASSERT_TRUE(program.Load_Config());
    EXPECT_EQ(program.Own.IDUsers, u"'2vq5'"_s);
    EXPECT_EQ(program.Awp.Get_CF1Dir(), home() + u"x/CF1/"_s);

    auto recorder = std::make_unique<TRecordingNotifier>();
    // The pointer is taken before ownership moves to the notices, and it stays usable while they
    // hold the recorder.
    TRecordingNotifier* shown = recorder.get();
    program.Notices.SetNotifier(std::move(recorder));
    // The folder x/CF1 does not exist yet, which counts as exchange not running and shows a single
    // notification.
    EXPECT_FALSE(program.Awp.CheckAWP_Run(program.Notices));
    ASSERT_EQ(shown->Entries.size(), 1);
    EXPECT_EQ(shown->Entries[0].kind, TRecordingNotifier::Kind::Notification);
    EXPECT_EQ(shown->Entries[0].caption, QString());
    EXPECT_EQ(shown->Entries[0].text, u"В Quillvane.АРМ - не включен мониторинг. Запустите АРМ и включите обмен"_s);
    EXPECT_EQ(shown->Entries[0].seconds, 5);
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(home() + u"x/CF1"_s);
    QFile marker(home() + u"x/CF1/awp_RUN"_s);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(program.Awp.CheckAWP_Run(program.Notices));
    // A successful check shows nothing, so the one entry from the failed check is still the only
    // one. Removing the marker below turns the answer back to false, as the disk is looked at on
    // each call.
    EXPECT_EQ(shown->Entries.size(), 1);
    marker.remove();
    EXPECT_FALSE(program.Awp.CheckAWP_Run(program.Notices));
}

// The list follows the order of the file, 5 then 7, the reverse of IDUsers. A lookup accepts the
// number with or without the prefix, in any letter case and with blanks around it; a bare prefix,
// an empty string or an unknown number finds nobody.
TEST_F(AwpConfigTest, OwnUsersAreReadByIdWithoutMovingTheListsCursor)
{
    writeUsers(station(), {u"5"_s, u"7"_s});
    writeConfig(station(), home() + u"x/CF1/"_s, home() + u"x/CF2/"_s, home() + u"x/R/"_s);
    AwpConfig config;
    ASSERT_TRUE(loadFromStation(config)) << error.toStdString();
    const IOwnUsers& users = config;
    ASSERT_EQ(users.OwnUsers().size(), 2);
    EXPECT_EQ(users.OwnUsers()[0].ID, u"5"_s);
    EXPECT_EQ(users.OwnUsers()[1].ID, u"7"_s);
    EXPECT_EQ(users.OwnUsers()[1].Family, u"Участник 7"_s);
    EXPECT_EQ(users.OwnUsers()[1].Organization, u"ООО \"Ёлка-7\""_s);
    const struct
    {
        QString asked;
        QString found;
    } cases[] = {{u"7"_s, u"7"_s}, {u"2VQ7"_s, u"7"_s}, {u"2vq5"_s, u"5"_s}, {u" 5 "_s, u"5"_s}, {u"9"_s, {}},
        {u"2VQ"_s, {}}, {{}, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        const std::optional<TOwnUser> user = users.OwnUser(c.asked);
        EXPECT_EQ(user ? user->ID : QString(), c.found);
        // Participant 7 is the second record, so a lookup that walked the data set itself would
        // leave the cursor on 2 and disturb whoever is showing the list.
        EXPECT_EQ(config.CDS_Users().RecNo(), 1);
    }
}
