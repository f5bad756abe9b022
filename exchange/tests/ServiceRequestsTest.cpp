#include "ClientDataSet.h"
#include "FileBytes.h"
#include "PacketFixture.h"
#include "StoreFixture.h"
#include "TLateAnswers.h"
#include "TServiceRequests.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "WaitFor.h"

#include <QDir>

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9, 123));

class RequestsTest : public ::testing::Test
{
protected:
    TServiceRequests requests() const
    {
        return TServiceRequests({[this] { return home.path(u"Requests/"_s); }, &clock, [this] { return random; },
            [this] { return home.path(u"test.ini"_s); }});
    }

    TempHome home;
    int random = 42;
    TClock clock {kNow};
    QString requestFile, answerFile, error;
};

TEST_F(RequestsTest, RequestPacketHasTheWorkstationsLayout)
{
    ASSERT_TRUE(requests().CreateRequest(RequestCode::SearchByInn, u"7701234560"_s, requestFile, answerFile, error))
        << error.toStdString();
    EXPECT_EQ(requestFile, home.path(u"Requests/20240506 070809123_42.AWPR1"_s));
    EXPECT_EQ(answerFile, requestFile + u".answer"_s);
    const QString expected = u"<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
                             "<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>\r\n"
                             "<FIELD attrname=\"Report_ID\" fieldtype=\"i4\"/>\r\n"
                             "<FIELD attrname=\"Value\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                             "<FIELD attrname=\"SaveToFile\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                             "<FIELD attrname=\"ResultMsg\" fieldtype=\"string\" WIDTH=\"1000\"/>\r\n"
                             "<FIELD attrname=\"ResultCode\" fieldtype= \"i4\"/>\r\n"
                             "</FIELDS>\r\n<PARAMS/>\r\n</METADATA>\r\n<ROWDATA>\r\n"
                             "<ROW Report_ID=\"1\" Value=\"7701234560\" SaveToFile=\""_s
        + answerFile + u"\" />\r\n</ROWDATA>\r\n</DATAPACKET>"_s;
    EXPECT_EQ(FileBytes(requestFile), Cp1251::encode(expected));
}

TEST_F(RequestsTest, ValuesAreEscapedAndNeverTakenForMarkers)
{
    const QStringList values {
        u"ООО \"Рога & копыта\""_s, u"<a>'b'"_s, u"@SaveToFile @Report_ID @value"_s, u"C:\\папка"_s, u"Ёлка №1"_s};
    for (const QString& value : values) {
        ASSERT_TRUE(requests().CreateRequest(RequestCode::SearchByName, value, requestFile, answerFile, error));
        ClientDataSet ds;
        ASSERT_NO_THROW(ds.LoadFromFile(requestFile)) << value.toStdString();
        EXPECT_EQ(ds.FieldByName(u"Value"_s).AsString(), value);
        EXPECT_EQ(ds.FieldByName(u"Report_ID"_s).AsInteger(), RequestCode::SearchByName);
        EXPECT_EQ(ds.FieldByName(u"SaveToFile"_s).AsString(), answerFile);
        ++random;
    }
}

TEST_F(RequestsTest, RequestsOfTheSameMomentNeverShareAFile)
{
    QString first, second, answer;
    ASSERT_TRUE(requests().CreateRequestPing(first, answer, error));
    ASSERT_TRUE(requests().CreateRequestPing(second, answer, error)); // same moment, same number
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    random = 43;
    QString third;
    ASSERT_TRUE(requests().CreateRequestPing(third, answer, error));
    EXPECT_EQ(third, home.path(u"Requests/20240506 070809123_43.AWPR1"_s));
}

TEST_F(RequestsTest, DirectoryRequestAsksFromTheDayBeforeTheLastOne)
{
    ASSERT_TRUE(requests().Users_RequestChanges(error)) << error.toStdString();
    ClientDataSet ds;
    ds.LoadFromFile(home.path(u"Requests/20240506 070809123_42.AWPR1"_s));
    EXPECT_EQ(ds.FieldByName(u"Report_ID"_s).AsInteger(), 99);
    EXPECT_EQ(ds.FieldByName(u"Value"_s).AsString(), QString()) << "the first request after installation";
    EXPECT_TRUE(ds.FieldByName(u"SaveToFile"_s).AsString().endsWith(u".AWPR1.SU100"_s));
    EXPECT_EQ(INI_Read(u"Global"_s, u"SynchronizationUsers_v3"_s, {}, home.path(u"test.ini"_s)), u"20240505"_s);

    random = 7;
    ASSERT_TRUE(requests().Users_RequestChanges(error));
    ds.LoadFromFile(home.path(u"Requests/20240506 070809123_7.AWPR1"_s));
    EXPECT_EQ(ds.FieldByName(u"Value"_s).AsString(), u"20240505"_s);

    // A request that cannot be written leaves the remembered day alone.
    clock.Set(clock.Now().addDays(3));
    ASSERT_TRUE(QDir(home.path(u"Requests"_s)).removeRecursively());
    QFile blocker(home.path(u"Requests"_s)); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(requests().Users_RequestChanges(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(INI_Read(u"Global"_s, u"SynchronizationUsers_v3"_s, {}, home.path(u"test.ini"_s)), u"20240505"_s);
}

// A request given up on: what comes back for it later goes unread, whenever it comes.
TEST_F(RequestsTest, ALateAnswerIsRemovedOnceItIsComplete)
{
    const struct
    {
        const char* what;
        bool taken; // the workstation program had the request when the asker gave up
        bool withdraw;
        bool requestLeft;
    } cases[] = {
        {"not taken yet, withdrawn", false, true, false},
        {"not taken yet, left to be worked on", false, false, true},
        {"taken", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++random;
        ASSERT_TRUE(requests().CreateRequest(RequestCode::Ping, QString(), requestFile, answerFile, error));
        if (c.taken)
            QFile::remove(requestFile);
        TLateAnswers late;
        late.GiveUp(requestFile, answerFile, c.withdraw);
        EXPECT_EQ(QFileInfo::exists(requestFile), c.requestLeft);
        EXPECT_EQ(late.Pending(), 1);
        // The answer first, then a ready signal still being written: nothing goes yet.
        ASSERT_TRUE(Save_Bytes("answer", answerFile, error));
        ASSERT_TRUE(Save_Bytes(QByteArray(100, 'x'), requestFile + u".ok"_s, error));
        EXPECT_EQ(late.Sweep(), 0);
        ASSERT_TRUE(Save_Bytes(QByteArray(200, 'x'), requestFile + u".ok"_s, error));
        // The sweep comes by itself.
        EXPECT_TRUE(WaitFor([&] { return late.Pending() == 0; }, 5000));
        EXPECT_FALSE(QFileInfo::exists(answerFile));
        EXPECT_FALSE(QFileInfo::exists(requestFile + u".ok"_s));
        if (c.requestLeft)
            QFile::remove(requestFile);
    }
    EXPECT_TRUE(QDir(home.path(u"Requests"_s)).entryList(QDir::Files).isEmpty());
}

TEST(ParticipantId, NumbersGetTheOperatorCode)
{
    EXPECT_EQ(TUsersDirectory::ParticipantId(u"15"_s), u"2VQ15"_s);
    EXPECT_EQ(TUsersDirectory::ParticipantId(u"2VQ15"_s), u"2VQ15"_s);
    EXPECT_EQ(TUsersDirectory::ParticipantId(u"0"_s), u"0"_s);
    EXPECT_EQ(TUsersDirectory::ParticipantId(u"-3"_s), u"-3"_s);
    EXPECT_EQ(TUsersDirectory::ParticipantId(u"2BM-7701"_s), u"2BM-7701"_s);
}

class UsersDirectoryTest : public StoreTest
{
protected:
    QString answer(const QString& name, const PacketFixture::Fields& fields, const QList<PacketFixture::Row>& rows,
        int ageSeconds = 60)
    {
        const QString path = home.path(u"Requests/"_s + name + u".AWPR1.SU100"_s);
        QDir().mkpath(home.path(u"Requests"_s));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PacketFixture::Packet(fields, rows));
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        f.close();
        QFile ok(home.path(u"Requests/"_s + name + u".AWPR1.ok"_s));
        EXPECT_TRUE(ok.open(QIODevice::WriteOnly));
        return path;
    }

    QString user(const QString& id, const QString& column)
    {
        return scalar(u"SELECT "_s + column + u" FROM USERS WHERE ID_USER = :GUID"_s, id).toString();
    }

    static PacketFixture::Fields fields(bool withSid)
    {
        PacketFixture::Fields f {{u"u"_s, u"string"_s}, {u"f"_s, u"string"_s}, {u"s"_s, u"string"_s},
            {u"i"_s, u"string"_s}, {u"k"_s, u"string"_s}, {u"o"_s, u"string"_s}};
        if (withSid)
            f.append({u"sid"_s, u"string"_s});
        return f;
    }

    TUsersDirectory directory {db, {[this] { return home.path(u"Requests/"_s); }, {}, {}}};
};

TEST_F(UsersDirectoryTest, AnswersAreAppliedInListingOrderAndThenRemoved)
{
    const QString first = answer(u"20240101 000000001_1"_s, fields(false),
        {{{u"u"_s, u"15"_s}, {u"o"_s, u"ООО Первое"_s}, {u"i"_s, u"7701234560"_s}, {u"f"_s, u"Иванов И.И."_s}}});
    const QString second = answer(u"20240101 000000002_1"_s, fields(true),
        {{{u"u"_s, u"15"_s}, {u"sid"_s, u"2VQ15"_s}, {u"o"_s, u"ООО Второе"_s}, {u"s"_s, u"1"_s}},
            {{u"u"_s, u"99"_s}, {u"sid"_s, u"2BM-7701234560-770101001"_s}, {u"o"_s, u"Роуминг"_s}}});
    ASSERT_TRUE(directory.Users_ReadChanges(error)) << error.toStdString();
    EXPECT_EQ(user(u"2VQ15"_s, u"ORGANIZATION"_s), u"ООО Второе"_s) << "the later answer wins";
    EXPECT_EQ(user(u"2VQ15"_s, u"INN"_s), QString()) << "an update sets every column from its row";
    EXPECT_EQ(user(u"2VQ15"_s, u"USERSTATUS"_s), u"1"_s);
    EXPECT_EQ(user(u"2BM-7701234560-770101001"_s, u"ORGANIZATION"_s), u"Роуминг"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM USERS"_s), 2);
    for (const QString& file : {first, second}) {
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(QFileInfo::exists(file.chopped(6) + u".ok"_s));
    }
}

TEST_F(UsersDirectoryTest, AnAnswerThatCannotBeAppliedIsKept)
{
    const QString file = answer(u"20240101 000000001_1"_s, fields(false), {{{u"u"_s, u"15"_s}}});
    TDatabase closed;
    TUsersDirectory offline(closed, {[this] { return home.path(u"Requests/"_s); }, {}, {}});
    EXPECT_FALSE(offline.Users_ReadChanges(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file)) << "applied first, removed only after";
    ASSERT_TRUE(directory.Users_ReadChanges(error)) << error.toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM USERS WHERE ID_USER = :GUID"_s, u"2VQ15"_s), 1);
}

TEST_F(UsersDirectoryTest, UnreadableAnswersAreSetAsideUnlessStillBeingWritten)
{
    QDir().mkpath(home.path(u"Requests"_s));
    auto broken = [this](const QString& name, int ageSeconds) {
        const QString path = home.path(u"Requests/"_s + name + u".AWPR1.SU100"_s);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<DATAPACKET Version=\"2.0\"><METADATA><FIE");
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    };
    const QString old = broken(u"a"_s, 600);
    const QString fresh = broken(u"b"_s, 0);
    const QString good = answer(u"c"_s, fields(false), {{{u"u"_s, u"7"_s}}});
    EXPECT_TRUE(directory.Users_ReadChanges(error)) << "an unreadable answer does not stop the others";
    EXPECT_TRUE(QFileInfo::exists(old + u".error"_s));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(fresh)) << "left to its writer for the next turn";
    EXPECT_FALSE(QFileInfo::exists(good));
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM USERS WHERE ID_USER = :GUID"_s, u"2VQ7"_s), 1);
}

} // namespace
