/*
 * Builds the surroundings in which answers composed as text are tested. SetUp lays out a temporary
 * program folder, binds the stub hooks to the services in env and fills the profile, while handed,
 * notices and log gather what the tested code passes out. Card makes a document record for a
 * fixture copied into that folder; its recipient, 2VQ1001, is the one id the profile hook accepts.
 * Bytes gives a file as hex for comparison.
 */
#include "TextAnswerFixture.h"

#include "FnsSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString DocData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/documents/tests/data/"_s + name;
}

const QString kTorg = u"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.xml"_s;
const QString kAct = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D.xml"_s;
const QString kGuid = u"11111111-2222-4333-8444-555555555555"_s;

void LegacyAnswers::SetUp()
{
    // One schema stands for the whole shared set. GTEST_SKIP leaves SetUp here, and the test body
    // is then not run.
    if (!QFileInfo::exists(SharedTestData(u"fns/xsd/DP_ZAKTPRM_1_990_00_05_01_02.xsd"_s)))
        GTEST_SKIP() << "the shared test data (schemas) is not there";
    // An empty second name keeps the file's own; the third schema is installed under a shorter
    // one.
    for (const auto& [from, to] : {std::pair {u"DP_ZAKTPRM_1_990_00_05_01_02.xsd"_s, QString()},
             std::pair {u"DP_PTORG12_1_989_00_05_01_02.xsd"_s, QString()},
             std::pair {u"DP_UVUTOCH_1_985_00_01_03_01.xsd"_s, u"1115113_1.03.xsd"_s}})
        home.copyShared(u"fns/xsd/"_s + from, u"xsd/"_s + (to.isEmpty() ? from : to));
    QDir().mkpath(home.path(u"tmp"_s));
    QDir().mkpath(home.path(u"CF1"_s));
    handOver.SetHooks({[this] { return home.path(u"CF1/"_s); }, {}, {}, [] { return 7; }});
    hooks.Bind(env);
    hooks.profile = [this](const QString& id, TUserProfile& p, QString& error) {
        if (id.compare(u"2VQ1001"_s, Qt::CaseInsensitive) != 0) {
            error = u"Не найдена информация в профиле пользователя ЭДО ["_s + id + u']';
            return false;
        }
        p = profile;
        return true;
    };
    hooks.handOver = [this](const TCF1Document& d, QString& error, QString& cf1) {
        handed = d;
        return handOver.CreateCF1(d, error, cf1);
    };
    env.tempDir = home.path(u"tmp/"_s);
    env.clock = &clock;
    env.newGuid = [] { return kGuid; };
    hooks.notify = [this](const QString& caption, const QString& text, int) { notices << caption + u": "_s + text; };
    hooks.log = [this](const QString& line) { log << line; };
    env.programVersion = u"1.0.0.1"_s;
    profile.Family = u"Łукин"_s; // Ł has no windows-1251 byte
    profile.FirstName = u"Олег"_s;
    profile.Position = u"Директор"_s;
    profile.Organization = u"ООО \"Покупатель\""_s;
    profile.INN = u"5001234569"_s;
    profile.KPP = u"500101001"_s;
}

TDocument LegacyAnswers::Card(const QString& fixture, int type)
{
    TDocument d;
    d.FilePath = home.path(fixture);
    QFile::copy(DocData(fixture), d.FilePath);
    d.FILENAME = fixture;
    d.FILETYPE = DocKind::FromStored(type);
    // The last 40 characters are a 36-character GUID and ".xml"; for kTorg this gives
    // 3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.
    d.FILEGUID = fixture.right(40).left(36);
    d.ID_AUTHOR = u"2VQ2002"_s;
    d.ID_RECIPIENT = u"2VQ1001"_s;
    return d;
}

QString LegacyAnswers::Bytes(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened gives the same empty string as an empty file.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString();
}
