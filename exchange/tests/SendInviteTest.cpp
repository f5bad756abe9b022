#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "FileBytes.h"
#include "ProgramServices.h"
#include "TSendInvite.h"
#include "TServiceRequests.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "Unit_DataModule.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 3, 15), QTime(9, 5, 7, 123));

TSendInvite::Fields invitation()
{
    TSendInvite::Fields f;
    f.SenderID = u"2VQ5"_s;
    f.SenderOrganization = u"ООО \"Поставщик & Ко\""_s;
    f.SenderINN = u"7605016030"_s;
    f.SenderKPP = u"760501001"_s;
    f.SenderComments = u"Просим <подключить>"_s;
    f.RecipientID = u"2AL-1234"_s;
    f.RecipientOrganization = u"АО Покупатель"_s;
    f.RecipientINN = u"7701000001"_s;
    f.RecipientKPP = u"770101001"_s;
    return f;
}

// The golden packet: UTF-8 XML, the values escaped, the document's fields and flags absent without one.
const char kGoldenWithoutDocument[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<DATAPACKET Version=\"2.0\">\r\n"
      "<METADATA><FIELDS>\r\n"
      "<FIELD attrname=\"SenderID\" fieldtype=\"string\" WIDTH=\"46\"/>\r\n"
      "<FIELD attrname=\"SenderOrganization\" fieldtype=\"string\" WIDTH=\"64\"/>\r\n"
      "<FIELD attrname=\"SenderINN\" fieldtype=\"string\" WIDTH=\"12\"/>\r\n"
      "<FIELD attrname=\"SenderKPP\" fieldtype=\"string\" WIDTH=\"9\"/>\r\n"
      "<FIELD attrname=\"SenderComments\" fieldtype=\"string\" WIDTH=\"500\"/>\r\n"
      "<FIELD attrname=\"RecipientID\" fieldtype=\"string\" WIDTH=\"46\"/>\r\n"
      "<FIELD attrname=\"RecipientOrganization\" fieldtype=\"string\" WIDTH=\"64\"/>\r\n"
      "<FIELD attrname=\"RecipientINN\" fieldtype=\"string\" WIDTH=\"12\"/>\r\n"
      "<FIELD attrname=\"RecipientKPP\" fieldtype=\"string\" WIDTH=\"9\"/>\r\n"
      "<FIELD attrname=\"SignFile\" fieldtype=\"boolean\"/>\r\n"
      "<FIELD attrname=\"SendDisconnect\" fieldtype=\"boolean\"/>\r\n"
      "<FIELD attrname=\"SenderFileAddress\" fieldtype=\"string\" WIDTH=\"260\"/>\r\n"
      "<FIELD attrname=\"SenderFileName\" fieldtype=\"string\" WIDTH=\"260\"/>\r\n"
      "<FIELD attrname=\"SenderFileGUID\" fieldtype=\"string\" WIDTH=\"36\"/>\r\n"
      "<FIELD attrname=\"RequestSignature\" fieldtype=\"boolean\"/>\r\n"
      "<FIELD attrname=\"CryptFile\" fieldtype=\"boolean\"/>\r\n"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n"
      "<ROW SenderID=\"2VQ5\" SenderOrganization=\"ООО &quot;Поставщик &amp; Ко&quot;\" SenderINN=\"7605016030\" "
      "SenderKPP=\"760501001\" SenderComments=\"Просим &lt;подключить&gt;\" RecipientID=\"2AL-1234\" "
      "RecipientOrganization=\"АО Покупатель\" RecipientINN=\"7701000001\" RecipientKPP=\"770101001\" "
      "SendDisconnect=\"FALSE\" />\r\n"
      "</ROWDATA></DATAPACKET>";

class SendInvite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        program = std::make_unique<TProgramServices>(kNow);
        dm = std::make_unique<TDM>(*program);
        dm->TM_OnStart.stop();
        QString dir = standin.CF1Dir();
        program->Settings.SetAwpConfigDir(dir);
        ASSERT_TRUE(program->Load_Config());
        invite = std::make_unique<TSendInvite>(program->Requests, clock);
        invite->Random = [] { return 4711; };
        invite->NewGuid = [] { return u"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0"_s; };
        invite->Warn = [this](const QString& text) { warnings << text; };
        invite->Wait().IntervalMs = 5;
        QObject::connect(invite.get(), &TSendInvite::finished, [this](bool ok, const QString& error) {
            outcome = {ok ? 1 : 0, error};
        });
        serve = new QTimer(dm.get());
        QObject::connect(serve, &QTimer::timeout, [this] { standin.ProcessRequests(); });
        serve->start(2);
    }
    bool send(const TSendInvite::Fields& f, bool refusal, QString& error)
    {
        outcome = {-1, {}};
        if (!invite->SendInviteReq(f, refusal, error))
            return false;
        EXPECT_TRUE(WaitFor([&] { return outcome.first >= 0; }, 30000));
        return true;
    }

    TempHome home;
    AwpStandin standin {home.path(u"awp"_s)};
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    const TClock clock {kNow};
    std::unique_ptr<TSendInvite> invite;
    QTimer* serve = nullptr;
    QStringList warnings;
    std::pair<int, QString> outcome {-1, {}};
};

TEST_F(SendInvite, GoldenPacket)
{
    const QByteArray bytes = TSendInvite::InvitePacket(invitation(), false, {});
    EXPECT_EQ(bytes, QByteArray(kGoldenWithoutDocument));
}

TEST_F(SendInvite, InvitationWithADocumentIsHandedOverAndAnswered)
{
    const QString document = home.path(u"Договор поставки.pdf"_s);
    QFile(document).open(QIODevice::WriteOnly);
    TSendInvite::Fields f = invitation();
    f.FilePath = document;
    f.SignFile = true;
    f.RequestSignature = true;
    QString error;
    ASSERT_TRUE(send(f, false, error)) << error.toStdString();
    EXPECT_EQ(outcome, std::make_pair(1, u"Приглашение передано Оператору ЭДО"_s));
    const QString packet = invite->PacketFile();
    EXPECT_EQ(QFileInfo(packet).fileName(), u"20240315 090507123_4711.invite"_s);
    EXPECT_EQ(QFileInfo(packet).absolutePath(), QDir(standin.RequestsDir()).absolutePath());
    // The packet stays for the workstation program; the request's answer files are gone.
    EXPECT_EQ(QDir(standin.RequestsDir()).entryList(QDir::Files), QStringList {QFileInfo(packet).fileName()});
    ClientDataSet cds;
    cds.LoadFromFile(packet);
    cds.First();
    EXPECT_EQ(cds.FieldByName(u"SenderFileAddress"_s).AsString(), document);
    EXPECT_EQ(cds.FieldByName(u"SenderFileName"_s).AsString(), u"Договор поставки.pdf"_s);
    EXPECT_EQ(cds.FieldByName(u"SenderFileGUID"_s).AsString(), u"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0"_s);
    EXPECT_TRUE(cds.FieldByName(u"SignFile"_s).AsBoolean());
    EXPECT_TRUE(cds.FieldByName(u"RequestSignature"_s).AsBoolean());
    EXPECT_FALSE(cds.FieldByName(u"CryptFile"_s).IsNull());
    EXPECT_FALSE(cds.FieldByName(u"CryptFile"_s).AsBoolean());
    EXPECT_FALSE(cds.FieldByName(u"SendDisconnect"_s).AsBoolean());
    EXPECT_TRUE(FileBytes(packet).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
}

TEST_F(SendInvite, RefusalMissingDocumentAndARefusedRequest)
{
    QString error;
    // The refusal says so.
    ASSERT_TRUE(send(invitation(), true, error));
    EXPECT_EQ(outcome, std::make_pair(1, u"Отказ в ЭДО передан Оператору ЭДО"_s));
    ClientDataSet cds;
    cds.LoadFromFile(invite->PacketFile());
    cds.First();
    EXPECT_TRUE(cds.FieldByName(u"SendDisconnect"_s).AsBoolean());

    // A document that is not there: nothing is written.
    QDir(standin.RequestsDir()).removeRecursively();
    QDir().mkpath(standin.RequestsDir());
    TSendInvite::Fields f = invitation();
    f.FilePath = home.path(u"нет такого.pdf"_s);
    EXPECT_FALSE(send(f, false, error));
    EXPECT_EQ(error, u"Указанный файл не найден:\r\n"_s + f.FilePath);
    EXPECT_TRUE(QDir(standin.RequestsDir()).entryList(QDir::Files).isEmpty());

    // The workstation program refuses: its message comes back as the error.
    f = invitation();
    f.RecipientID.clear();
    ASSERT_TRUE(send(f, false, error));
    EXPECT_EQ(outcome, std::make_pair(0, u"В заявке не указан получатель"_s));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SendInvite, NoAnswerIsWarnedAbout)
{
    serve->stop();
    invite->Wait().Turns = 3;
    QString error;
    ASSERT_TRUE(send(invitation(), false, error));
    EXPECT_EQ(outcome.first, 0);
    EXPECT_EQ(warnings, QStringList {NoAnswerText()});
}

} // namespace

// The invitation needs no data module: the requests are all it asks, and a request that cannot be written
// comes back as the error.
TEST(SendInviteRequests, AskedOfTheRequestsAlone)
{
    struct Requests : IServiceRequests
    {
        QString dir;
        QList<std::pair<int, QString>> asked;
        bool CreateRequest(int code, const QString& value, QString&, QString&, QString& error, const QString&) override
        {
            asked.append({code, value});
            error = u"Нет доступа к папке запросов"_s;
            return false;
        }
        bool CreateRequestPing(QString&, QString&, QString&, const QString&) override { return false; }
        void GiveUpRequest(const QString&, const QString&, Untaken) override { }
        QString Get_AWP_Dir_Requests() const override { return dir; }
    } requests;
    TempHome home;
    requests.dir = home.path(u"requests"_s);
    ASSERT_TRUE(QDir().mkpath(requests.dir));
    const TClock clock(kNow);
    TSendInvite invite(requests, clock);
    invite.Random = [] { return 4711; };
    QString error;
    EXPECT_FALSE(invite.SendInviteReq(invitation(), false, error));
    EXPECT_EQ(error, u"Нет доступа к папке запросов"_s);
    const QString packet = requests.dir + u"/20240315 090507123_4711.invite"_s;
    EXPECT_EQ(requests.asked, (QList<std::pair<int, QString>> {{RequestCode::RoamingInvitation, packet}}));
    EXPECT_EQ(FileBytes(packet), QByteArray(kGoldenWithoutDocument));
}
