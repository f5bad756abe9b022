// The incoming road against the stand-in: what the workstation program leaves is what the client reads.

#include "AwpStandin.h"
#include "Cp1251.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "SampleDocuments.h"
#include "TCF1HandOver.h"
#include "TCheckNewDocs.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TServiceRequests.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class IncomingRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with a half-made exchange folder or an unopened database.
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        ASSERT_TRUE(db.Connect(error)) << error.toStdString();
        check.SetStore(&store);
        check.SetExchangeFolders({standin.CF1Dir(), standin.CF2Dir()});
    }

    // Runs a query with the single parameter KEY in its own read-only transaction and returns the
    // first column of the first row. When there is no row it returns the text "<no row>", which
    // differs from the GUIDs and names expected here but turns into 0 under toInt(). A check for 0
    // therefore needs a text check on the same row beside it.
    QVariant value(const QString& sql, const QString& key)
    {
        FbTransaction tr(db.dbRead(), FbTransaction::Mode::ReadOnly);
        FbStatement st(db.dbRead());
        QString e;
        // The start comes first because the statement is prepared inside the transaction, and &&
        // skips the prepare when the start fails. EXPECT is used since ASSERT only compiles in
        // functions returning void, so a failure is recorded and the helper runs on.
        EXPECT_TRUE(tr.start(e) && st.prepare(tr, sql, e)) << e.toStdString();
        st.bind(u"KEY"_s, key);
        EXPECT_TRUE(st.open(tr, e)) << e.toStdString();
        return st.next(e) ? st.value(0) : QVariant(u"<no row>"_s);
    }

    // One pass of the client's reader over a folder for packets with the given ending. Text meant
    // for the user counts as a failure here, while the success flag goes back to the caller, which
    // has to check it.
    bool turn(const QString& folder, const QString& extension)
    {
        QString errorText, userText;
        const bool ok = check.Task_ReadDirCF(folder, extension, errorText, userText);
        EXPECT_TRUE(userText.isEmpty()) << userText.toStdString();
        return ok;
    }

    TempHome home;
    // The order of the members matters: this initializer calls home.path(), so home must be built
    // first. In the same way db precedes store, and store precedes check, which is given its
    // address in SetUp and is destroyed before it.
    AwpStandin standin {home.path(u"exchange"_s)};
    TDatabase db;
    // The list holds only 2VQ10, the recipient of the delivered samples and the author of the
    // handed-over one. The hand-over test relies on it when it expects the mark of an own
    // participant.
    TDocumentStore store {db, {[] { return QStringList {u"2VQ10"_s}; }, {}, {}}};
    TCheckNewDocs check;
    QString error;
};

TEST_F(IncomingRoad, DeliveredDocumentsAreStoredWithTheirSignatures)
{
    QStringList files;
    QStringList guids;
    for (int i = 1; i <= 3; ++i) {
        QString guid;
        files << WriteSampleDocument(home.path(u"source"_s), i, u"2VQ5"_s, u"2VQ10"_s, 2000, &guid);
        guids << guid;
    }
    ASSERT_TRUE(standin.Deliver(files, {}, {}, nullptr, error)) << error.toStdString();
    // Delivered moments ago, but complete: nothing waits.
    EXPECT_TRUE(turn(standin.CF2Dir(), u".CF2"_s));
    for (const QString& guid : guids) {
        // Each document must have a row of its own with status 5 and the sender as author, and
        // exactly one row of type 81 filed under its GUID. A count of 2 would mean the signature
        // was stored twice, 0 that it was lost.
        EXPECT_EQ(value(u"SELECT ID_STATUS FROM DOCS WHERE FILEGUID = :KEY"_s, guid).toInt(), 5);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :KEY AND FILETYPE = 81"_s, guid).toInt(), 1);
        EXPECT_EQ(value(u"SELECT ID_AUTHOR FROM DOCS WHERE FILEGUID = :KEY"_s, guid).toString(), u"2VQ5"_s);
    }
    // No packet may stay behind in the folder after the pass, or the next pass would meet it
    // again.
    EXPECT_TRUE(QDir(standin.CF2Dir()).entryList({u"*.CF2"_s}, QDir::Files).isEmpty());
}

// As the workstation program does, the stand-in files an answer under the document it answers, so that a
// delivered pair opens as one page: the buyer title names the seller's file, a notice the file it received.
TEST_F(IncomingRoad, DeliveredAnswersReachTheirParents)
{
    const QString data = QStringLiteral(QV_SOURCE_DIR) + u"/documents/tests/data/"_s;
    const QString seller = data + u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
    const QString buyer = data + u"ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml"_s;
    const QString sellerGuid = u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
    const QString noticeId = u"DP_UVUTOCH_2VQ1001_2VQ2002_20240319_0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s;
    const QString notice = home.path(u"source/"_s + noticeId + u".xml"_s);
    // QFile creates a file but not its folder, so the folder has to exist before the notice is
    // opened.
    QDir().mkpath(home.path(u"source"_s));
    QFile out(notice);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Файл ИдФайл=\""_s + noticeId
        + u"\" ВерсПрог=\"1\" ВерсФорм=\"1.02\"><Документ КНД=\"1115113\"><СвУведУточ><СведПолФайл "
          u"ИмяПостФайла=\"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml\"/>"
          u"</СвУведУточ></Документ></Файл>"_s));
    out.close();

    QStringList packets;
    // The seller's title stands first in the list, ahead of the two files that name it as their
    // parent.
    ASSERT_TRUE(standin.Deliver({seller, buyer, notice}, {}, {}, &packets, error)) << error.toStdString();
    ASSERT_EQ(packets.size(), 3);
    EXPECT_TRUE(turn(standin.CF2Dir(), u".CF2"_s));
    struct Case
    {
        QString guid;
        QString parent;
        int parentType;
    } const cases[] = {
        {sellerGuid, {}, 0},
        {u"6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s, sellerGuid, 21},
        {u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s, sellerGuid, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid.toStdString());
        // For the seller's title the expected parent is empty and the type 0. If its row were
        // missing, the type check would still pass, because "<no row>" converts to 0, but this
        // text check would fail.
        EXPECT_EQ(value(u"SELECT PARENTFILEGUID FROM DOCS WHERE FILEGUID = :KEY"_s, c.guid).toString(), c.parent);
        EXPECT_EQ(value(u"SELECT PARENTFILETYPE FROM DOCS WHERE FILEGUID = :KEY"_s, c.guid).toInt(), c.parentType);
    }
}

// Every kind of answer and notice names the file it answers under an attribute of its own; each is filed
// under its parent, whose type is that of the file the stand-in handled under that name. A title whose
// parent the stand-in never saw still answers the type one below its own.
TEST_F(IncomingRoad, EveryKindOfAnswerReachesItsParent)
{
    const QString source = home.path(u"kinds/"_s);
    QDir().mkpath(source);
    // A small windows-1251 FNS file: `id` with one element naming `reference` under `attribute`.
    const auto write = [&](const QString& id, const QString& knd, const QString& attribute, const QString& reference) {
        // An empty attribute name leaves the reference element out altogether, which is how the
        // three parent documents and the case answering nothing are written.
        const QString element
            = attribute.isEmpty() ? QString() : u"<Ссылка "_s + attribute + u"=\""_s + reference + u"\"/>"_s;
        QFile out(source + id + u".xml"_s);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Файл ИдФайл=\""_s + id
            + u"\" ВерсФорм=\"5.01\">\n<Документ КНД=\""_s + knd + u"\">\n"_s + element
            + u"\n</Документ>\n</Файл>\n"_s));
        // The name is copied out before the local QFile is destroyed, and its destructor closes
        // the file. The content is therefore complete on disk by the time the caller has the path.
        return out.fileName();
    };
    const QString act = u"DP_REZRUISP_2VQ1001_2VQ2002_20240301_11111111-1111-4111-8111-111111111111"_s;
    const QString torg = u"DP_OTORG12_2VQ1001_2VQ2002_20240302_22222222-2222-4222-8222-222222222222"_s;
    const QString legacyAct = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240303_33333333-3333-4333-8333-333333333333"_s;
    const QString unseen = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240303_44444444-4444-4444-8444-444444444444"_s;
    // The GUID is the last 36 characters of an id, so act gives
    // 11111111-1111-4111-8111-111111111111. It must be given an id without the .xml ending, which
    // would shift the cut by four characters.
    const auto guidOf = [](const QString& id) { return id.right(36); };

    QStringList files {
        write(act, u"1175012"_s, {}, {}), write(torg, u"1175004"_s, {}, {}), write(legacyAct, u"1175006"_s, {}, {})};
    struct Case
    {
        const char16_t* kind;
        QString id, knd, attribute, reference;
        QString parent;
        // Two cases expect 30 by different routes: one names a legacy act delivered in the same
        // batch, the other an act never delivered, where the type follows from the title's own.
        // The references also vary in form: one is in lower case and two end in .xml, yet the GUID
        // expected is the parent's own, in upper case.
        int parentType;
    } const cases[] = {
        {u"act customer title", u"DP_REZRUZAK_2VQ2002_2VQ1001_20240304_AAAAAAAA-0001-4000-8000-000000000001"_s,
            u"1175013"_s, u"ИдФайлИнфИсп"_s, act, guidOf(act), 33},
        {u"legacy TORG-12 buyer title", u"DP_PTORG12_2VQ1001_2VQ2002_20240304_AAAAAAAA-0002-4000-8000-000000000002"_s,
            u"1175005"_s, u"ИдФайлТН"_s, torg, guidOf(torg), 50},
        {u"legacy act customer title", u"DP_ZAKTPRM_2VQ1001_2VQ2002_20240304_AAAAAAAA-0003-4000-8000-000000000003"_s,
            u"1175007"_s, u"ИдФайлАктИ"_s, legacyAct, guidOf(legacyAct), 30},
        {u"title of a document never seen",
            u"DP_ZAKTPRM_2VQ1001_2VQ2002_20240304_AAAAAAAA-0004-4000-8000-000000000004"_s, u"1175007"_s,
            u"ИдФайлАктИ"_s, unseen, guidOf(unseen), 30},
        {u"confirmation of sending 1.01", u"DP_PDOTPR_2VQ_2VQ1001_20240304_AAAAAAAA-0005-4000-8000-000000000005"_s,
            u"1115111"_s, u"ИмяПостФайла"_s, torg, guidOf(torg), 50},
        {u"confirmation of sending 1.03", u"DP_PDOTPR_2VQ_2VQ1001_20240304_AAAAAAAA-0006-4000-8000-000000000006"_s,
            u"1115111"_s, u"ИмяОтпрФайла"_s, act.toLower(), guidOf(act), 33},
        {u"confirmation of receipt 1.03", u"DP_PDPOL_2VQ_2VQ2002_20240304_AAAAAAAA-0007-4000-8000-000000000007"_s,
            u"1115112"_s, u"ИмяПолФайла"_s, act + u".xml"_s, guidOf(act), 33},
        {u"receipt notice 1.03", u"DP_IZVPOL_2VQ1001_2VQ2002_20240304_AAAAAAAA-0008-4000-8000-000000000008"_s,
            u"1115110"_s, u"ИмяПолФайла"_s, legacyAct, guidOf(legacyAct), 30},
        {u"cancellation proposal", u"DP_PRANNUL_2VQ1001_2VQ2002_20240304_AAAAAAAA-000A-4000-8000-00000000000A"_s, {},
            u"ИмяАнФайла"_s, torg + u".xml"_s, guidOf(torg), 50},
        {u"document answering nothing", u"DP_IAKTPRM_2VQ1001_2VQ2002_20240304_AAAAAAAA-0009-4000-8000-000000000009"_s,
            u"1175006"_s, {}, {}, {}, 0},
    };
    // The answers are appended after the three parents, so a single delivery carries both and the
    // parents come first.
    for (const Case& c : cases)
        files << write(c.id, c.knd, c.attribute, c.reference);
    ASSERT_TRUE(standin.Deliver(files, {}, {}, nullptr, error)) << error.toStdString();
    EXPECT_TRUE(turn(standin.CF2Dir(), u".CF2"_s));
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.kind).toStdString());
        const QString guid = guidOf(c.id);
        EXPECT_EQ(value(u"SELECT PARENTFILEGUID FROM DOCS WHERE FILEGUID = :KEY"_s, guid).toString(), c.parent);
        EXPECT_EQ(value(u"SELECT PARENTFILETYPE FROM DOCS WHERE FILEGUID = :KEY"_s, guid).toInt(), c.parentType);
    }
}

TEST_F(IncomingRoad, ResultOfAHandOverIsStoredAsSent)
{
    QString guid;
    const QString file = WriteSampleDocument(home.path(u"outbox"_s), 7, u"2VQ10"_s, u"2VQ5"_s, 2000, &guid);
    TCF1HandOver handOver({[this] { return standin.CF1Dir(); }, {}, {}, {}});
    TCF1Document doc;
    doc.FileAddress = file;
    doc.FileGUID = guid;
    doc.FileName = QFileInfo(file).fileName();
    doc.PrimeDocType = DocKind::FromStored(21);
    doc.IdAuthor = u"2VQ10"_s;
    doc.IdRecipient = u"2VQ5"_s;
    QString packet;
    ASSERT_TRUE(handOver.CreateCF1(doc, error, packet)) << error.toStdString();
    ASSERT_EQ(standin.ProcessHandOvers(), 1);
    EXPECT_TRUE(turn(standin.CF1Dir(), u".CF1.ok"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM DOCS WHERE FILEGUID = :KEY"_s, guid).toInt(), 1);
    EXPECT_EQ(value(u"SELECT USERVIEWDOC FROM DOCS WHERE FILEGUID = :KEY"_s, guid).toString(), u"."_s)
        << "sent by an own participant";
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :KEY AND FILETYPE = 81"_s, guid).toInt(), 1);
}

TEST_F(IncomingRoad, DirectoryAnswerFillsTheParticipantsTable)
{
    TServiceRequests requests(
        {[this] { return standin.RequestsDir(); }, {}, {}, [this] { return home.path(u"test.ini"_s); }});
    ASSERT_TRUE(requests.Users_RequestChanges(error)) << error.toStdString();
    ASSERT_EQ(standin.ProcessRequests(), 1);
    TUsersDirectory users(db, {[this] { return standin.RequestsDir(); }, {}, {}});
    ASSERT_TRUE(users.Users_ReadChanges(error)) << error.toStdString();
    // With an empty directory the loop below would check nothing and the test would pass without
    // proving anything.
    ASSERT_FALSE(standin.Directory().empty());
    for (const AwpStandin::Participant& p : standin.Directory())
        EXPECT_EQ(value(u"SELECT ORGANIZATION FROM USERS WHERE ID_USER = :KEY"_s, p.id()).toString(), p.organization)
            << p.id().toStdString();
    EXPECT_TRUE(QDir(standin.RequestsDir()).entryList({u"*.SU100"_s, u"*.ok"_s}, QDir::Files).isEmpty())
        << "applied answers are removed with their ready signal";
}

} // namespace
