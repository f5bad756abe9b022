/*
 * Runs packets built in memory through TPacketImport::AnaliseCFRecords against a real store and
 * checks which rows end up in the DOCS and FILES tables. A test writes the document and its
 * signature into an exchange folder, describes them in a Row, and importRows turns the rows into a
 * packet and imports it. The outcome comes back by several paths: the return value, errorText,
 * userText, the importer's own StoreFailures, and the columns read back by GUID. A refusal returns
 * true and speaks through userText, while a row that could not be stored returns false, and a
 * packet that cannot be read throws DataSetError.
 */
#include "ClientDataSet.h"
#include "PacketFixture.h"
#include "StoreFixture.h"
#include "TPacketImport.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using PacketFixture::kUpd21;
using PacketFixture::Row;

namespace {

// Fixed so that times can be compared exactly. It differs from the send time of 2021-02-01 10:15
// that the fixture's packet yields, so a test can tell which of the two reached a column.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

// One importer, one clock and one pair of message strings serve every importRows call within a
// test, so tests that import in a loop also exercise what a call leaves behind for the next.
class PacketImportTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The folders must exist before delivered() runs, because opening a QFile for writing does
        // not create missing directories.
        StoreTest::SetUp();
        QDir().mkpath(home.path(u"CF2"_s));
        QDir().mkpath(home.path(u"CF1"_s));
    }

    // A file delivered into the CF2 folder.
    QString delivered(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.path(u"CF2/"_s + name);
        QFile f(path);
        // WriteOnly truncates, so delivering the same name twice replaces the first file. The
        // bytes are flushed when f is destroyed on return, before a caller can import the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A row for a document delivered with its signature.
    Row row(int type, const QString& guid = Get_Guid(), const QString& text = kUpd21)
    {
        // The default GUID argument is evaluated on each call, so rows made without one get files
        // of their own. Two calls with the same GUID write to the same two paths.
        const QString name = u"ON_DOC_"_s + guid + u".xml"_s;
        const QString file = delivered(name, Cp1251::encode(text));
        const QString sig = delivered(name + u".sig"_s, QByteArray(600, 's'));
        // The packet carries the GUID in lower case, while the tests query with the string
        // Get_Guid returned, so both spellings have to lead to the same document.
        return PacketFixture::Delivered(file, sig, guid.toLower(), type);
    }

    // The fields are the packet's columns and the rows its values, so a column can be absent
    // altogether or present without a value, and the import treats the two differently.
    // DataSetError is not caught here.
    bool importRows(const QList<Row>& rows, const PacketFixture::Fields& fields = PacketFixture::DocumentFields())
    {
        ClientDataSet ds;
        ds.LoadFromBytes(PacketFixture::Packet(fields, rows), u"test.CF2"_s);
        return importer.AnaliseCFRecords(ds, errorText, userText);
    }

    qint64 docs(const QString& guid) { return count(u"SELECT COUNT(*) FROM DOCS WHERE FILEGUID = :GUID"_s, guid); }
    // A signature is a DOCS row of its own, tied to its document by PARENTFILEGUID. That is why
    // docs(), which looks at FILEGUID, does not count it.
    qint64 signatures(const QString& guid)
    {
        return count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s, guid);
    }
    QVariant sigColumn(const QString& name, const QString& guid)
    {
        // A column name cannot be a bound parameter, so it is joined into the SQL text; the GUID
        // is bound.
        return scalar(u"SELECT "_s + name + u" FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s, guid);
    }

    // Must stay declared before importer, which is given its address: members are built in
    // declaration order and destroyed in reverse.
    TClock clock {kNow};
    // The lambda supplies the exchange folders, CF1 and CF2; a file whose real place is outside
    // them is not taken.
    TPacketImport importer {store,
        {&clock,
            [this] {
                return QStringList {home.path(u"CF1"_s), home.path(u"CF2"_s)};
            },
            {}, {}}};
    QString errorText;
    QString userText;
};

TEST(PacketImportSendTime, ReadsCompactAndIsoForms)
{
    const struct
    {
        QString text;
        QDateTime expected;
    } cases[] = {
        {u"20210201T101500"_s, QDateTime(QDate(2021, 2, 1), QTime(10, 15), Qt::UTC)},
        {u"2021-02-01T10:15:00"_s, QDateTime(QDate(2021, 2, 1), QTime(10, 15), Qt::UTC)},
        {u"20210201T10:15:00"_s, QDateTime(QDate(2021, 2, 1), QTime(10, 15), Qt::UTC)},
        {u"2021020110150"_s, QDateTime()},
        {u"yesterday"_s, QDateTime()},
    };
    // Unreadable text must give an invalid time. Comparing it with QDateTime() works because Qt
    // treats two invalid times as equal.
    for (const auto& c : cases)
        EXPECT_EQ(TPacketImport::ParseSendTime(c.text), c.expected) << c.text.toStdString();
}

TEST_F(PacketImportTest, AcceptedSellerTitleIsStoredAwaitingAnswerWithItsSignature)
{
    const QString guid = Get_Guid();
    Row r = row(21, guid);
    // Replaces the 600-byte signature that row() delivered. The FILESIZE of 700 checked below then
    // proves that the path in the packet was followed, not a file found beside the document.
    r[u"file_address_sig"_s] = delivered(u"sig.bin"_s, QByteArray(700, 'b'));
    ASSERT_TRUE(importRows({r})) << errorText.toStdString();
    EXPECT_TRUE(userText.isEmpty());
    EXPECT_EQ(column(u"ID_STATUS"_s, guid).toInt(), 5);
    EXPECT_EQ(column(u"DT_SEND"_s, guid).toDateTime(), QDateTime(QDate(2021, 2, 1), QTime(10, 15), Qt::UTC));
    // The status is dated by the importer's clock, the sending by the packet.
    EXPECT_EQ(column(u"DT_STATUS"_s, guid).toDateTime(), kNow);
    EXPECT_EQ(column(u"STATUS"_s, guid).toString(), u"OK"_s);
    EXPECT_EQ(column(u"FILESHA1"_s, guid).toString(), File_SHA1_s(r[u"file_address"_s]));
    EXPECT_EQ(signatures(guid), 1);
    EXPECT_EQ(sigColumn(u"ID_STATUS"_s, guid).toInt(), 5);
    EXPECT_EQ(sigColumn(u"FILENAME"_s, guid).toString(), u"sig.bin.sig"_s);
    EXPECT_EQ(sigColumn(u"PARENTFILETYPE"_s, guid).toInt(), 21);
    EXPECT_EQ(sigColumn(u"FILESIZE"_s, guid).toInt(), 700);
    EXPECT_EQ(sigColumn(u"DOCNUMBER"_s, guid).toString(), u"15"_s) << "the signature describes its document";
}

TEST_F(PacketImportTest, EverySellerTitleThatTakesABuyerTitleAwaitsTheAnswer)
{
    const struct
    {
        int type;
        int status;
    } cases[] = {
        {21, 5},
        {33, 5},
        {58, 5},
        {161, 5},
        {163, 5},
        {166, 5},
        {171, 5},
        {178, 5},
        {183, 5},
        {188, 5},
        // Invoice-only kinds, buyer titles and informal files are merely stored.
        {160, 2},
        {165, 2},
        {162, 2},
        {167, 2},
        {80, 2},
    };
    for (const auto& c : cases) {
        const QString guid = Get_Guid();
        // The body is the same kUpd21 text for each type, so the status follows the type given in
        // the packet: type 160 with this body still ends at 2, type 21 at 5.
        ASSERT_TRUE(importRows({row(c.type, guid)})) << errorText.toStdString();
        EXPECT_EQ(column(u"ID_STATUS"_s, guid).toInt(), c.status) << c.type;
        EXPECT_EQ(sigColumn(u"ID_STATUS"_s, guid).toInt(), c.status) << c.type;
    }
}

TEST_F(PacketImportTest, SignatureNamesKeepTheirOwnExtension)
{
    // The name c.sig.bin is kept although it ends in .bin, whereas sig.bin in the first import
    // test becomes sig.bin.sig. The difference is a ".sig" inside the name, and b.SIG shows that
    // upper case counts too.
    for (const QString& name : {u"a.p7s"_s, u"b.SIG"_s, u"c.sig.bin"_s}) {
        const QString guid = Get_Guid();
        Row r = row(80, guid);
        r[u"file_address_sig"_s] = delivered(name, QByteArray(10, 'x'));
        ASSERT_TRUE(importRows({r})) << errorText.toStdString();
        EXPECT_EQ(sigColumn(u"FILENAME"_s, guid).toString(), name);
    }
}

TEST_F(PacketImportTest, TypeFromTheFileWhenThePacketGivesNone)
{
    const QString guid = Get_Guid();
    ASSERT_TRUE(importRows({row(0, guid)})) << errorText.toStdString();
    EXPECT_EQ(column(u"FILETYPE"_s, guid).toInt(), 21);
    EXPECT_EQ(column(u"ID_STATUS"_s, guid).toInt(), 5);
    // Only the document gets the type found in its file, 21. The signature row keeps the packet's
    // 0 as its parent's type.
    EXPECT_EQ(sigColumn(u"PARENTFILETYPE"_s, guid).toInt(), 0);
}

TEST_F(PacketImportTest, WithoutSendTimeTheImportTimeIsTaken)
{
    PacketFixture::Fields fields = PacketFixture::DocumentFields();
    // Takes the column out of the packet itself. Only then does the import time stand in; the
    // second half of the test keeps the column, leaves its value out and expects a null DT_SEND.
    fields.removeIf([](const auto& f) { return f.first == u"dt_send"_s; });
    const QString guid = Get_Guid();
    Row r = row(80, guid);
    r.remove(u"dt_send"_s);
    r[u"doc_number"_s] = u"77"_s;
    r[u"doc_date"_s] = u"20200315"_s;
    ASSERT_TRUE(importRows({r}, fields)) << errorText.toStdString();
    EXPECT_EQ(column(u"DT_SEND"_s, guid).toDateTime(), kNow);
    EXPECT_EQ(column(u"DOCNUMBER"_s, guid).toString(), u"77"_s);

    // A send time field without a value stores none.
    const QString other = Get_Guid();
    Row empty = row(80, other);
    empty.remove(u"dt_send"_s);
    ASSERT_TRUE(importRows({empty})) << errorText.toStdString();
    EXPECT_TRUE(column(u"DT_SEND"_s, other).isNull());
}

TEST_F(PacketImportTest, ResultCodesDecideWhatIsStored)
{
    const struct
    {
        QString code;
        // The code is compared as text, not as a number: "0" and an empty code accept the row, but
        // "00" refuses it although it is numerically zero.
        bool stored;
    } cases[] = {{u"0"_s, true}, {u""_s, true}, {u"00"_s, false}, {u"5"_s, false}, {u"-1"_s, false}};
    for (const auto& c : cases) {
        const QString guid = Get_Guid();
        Row r = row(80, guid);
        r[u"resultcode"_s] = c.code;
        r[u"resultmsg"_s] = u"Отказ оператора"_s;
        PacketFixture::Fields fields = PacketFixture::DocumentFields();
        for (auto& f : fields) {
            if (f.first == u"resultcode"_s)
                f.second = u"string"_s; // so "00" reaches the import as written
        }
        // True for refused rows as well: the operator's refusal is a finished outcome, reported in
        // userText, and gives no reason to keep the packet.
        EXPECT_TRUE(importRows({r}, fields)) << c.code.toStdString();
        EXPECT_EQ(docs(guid), c.stored ? 1 : 0) << c.code.toStdString();
        EXPECT_EQ(userText.isEmpty(), c.stored) << c.code.toStdString();
        if (!c.stored) {
            EXPECT_TRUE(userText.startsWith(u"Отказ оператора\r\n\r\nТехническая информация:\r\nФайл: \r\n"_s
                + r[u"file_name"_s] + u"\r\nРасположение: \r\n"_s + r[u"file_address"_s]
                + u"\r\nОтправитель: 2VQ200\r\nПолучатель: 2VQ100\r\n"_s))
                << userText.toStdString();
            EXPECT_EQ(importer.DescribedFile(), r[u"file_address"_s]);
        }
    }
}

TEST_F(PacketImportTest, BrokenPacketsEndTheImportWithAnError)
{
    Row r = row(80);
    // A code that is no number at all is a broken packet, not a refusal. The column has to be a
    // string for such a value to get as far as the import.
    r[u"resultcode"_s] = u"нет"_s;
    PacketFixture::Fields stringCode = PacketFixture::DocumentFields();
    for (auto& f : stringCode) {
        if (f.first == u"resultcode"_s)
            f.second = u"string"_s;
    }
    EXPECT_THROW(importRows({r}, stringCode), DataSetError);

    PacketFixture::Fields noParent = PacketFixture::DocumentFields();
    noParent.removeIf([](const auto& f) { return f.first == u"parent_type"_s; });
    EXPECT_THROW(importRows({row(80)}, noParent), DataSetError);

    // The signature path is needed only when a row is accepted.
    PacketFixture::Fields noSig = PacketFixture::DocumentFields();
    noSig.removeIf([](const auto& f) { return f.first == u"file_address_sig"_s; });
    Row refused = row(80);
    refused[u"resultcode"_s] = u"3"_s;
    // Code 3 refuses the row before the signature column is looked up, so its absence goes
    // unnoticed; the accepted row on the next line needs it and throws.
    EXPECT_TRUE(importRows({refused}, noSig));
    EXPECT_THROW(importRows({row(80)}, noSig), DataSetError);
}

TEST_F(PacketImportTest, RefusedAnswerPutsItsParentBackToWaiting)
{
    const struct
    {
        int parentType;
        int answerType;
        int parentStatus;
    } cases[] = {{21, 22, 5}, {26, 27, 3}, {50, 51, 5}};
    for (const auto& c : cases) {
        TDocument parent = doc(c.parentType);
        import(parent);
        // Moves the parent to status 3 first, so that a return to 5 is a visible change. For the
        // pair 26 and 27 the parent is expected to remain at 3.
        ASSERT_TRUE(store.DB_DocumentSetStatus(parent.FILEGUID, 3, error, QDateTime()));
        // Read after the status was set, because the refusal must leave this date as it is even
        // where it changes the status.
        const QDateTime statusTime = column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime();
        Row r = row(c.answerType);
        r[u"parent_guid"_s] = parent.FILEGUID.toLower();
        r[u"parent_type"_s] = QString::number(c.parentType);
        r[u"resultcode"_s] = u"1"_s;
        EXPECT_TRUE(importRows({r}));
        EXPECT_EQ(column(u"ID_STATUS"_s, parent.FILEGUID).toInt(), c.parentStatus) << c.answerType;
        EXPECT_EQ(column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime(), statusTime) << c.answerType;
    }
}

TEST_F(PacketImportTest, EveryRowOfAMultiRowPacketCounts)
{
    const QString a = Get_Guid(), b = Get_Guid(), c = Get_Guid();
    ASSERT_TRUE(importRows({row(80, a), row(21, b), row(50, c)})) << errorText.toStdString();
    for (const QString& guid : {a, b, c}) {
        EXPECT_EQ(docs(guid), 1);
        EXPECT_EQ(signatures(guid), 1);
    }

    // A failed first row is not hidden by a good last one: the packet must be kept and read again.
    const QString missing = Get_Guid(), good = Get_Guid();
    Row lost = row(80, missing);
    // Only the body goes; the signature file stays. The row must then fail as a whole, without
    // leaving a document behind.
    QFile::remove(lost[u"file_address"_s]);
    EXPECT_FALSE(importRows({lost, row(80, good)}));
    EXPECT_EQ(docs(missing), 0) << "a document without its body is not stored";
    EXPECT_EQ(docs(good), 1);
    EXPECT_TRUE(errorText.contains(lost[u"file_address"_s])) << errorText.toStdString();
    // A row not stored is no refusal: it comes as a failure of its own, with its file.
    EXPECT_TRUE(userText.isEmpty()) << userText.toStdString();
    ASSERT_EQ(importer.StoreFailures().size(), 1);
    EXPECT_EQ(importer.StoreFailures()[0].file, lost[u"file_address"_s]);
    EXPECT_TRUE(importer.StoreFailures()[0].error.contains(lost[u"file_address"_s]));

    // Read again once the file is there: everything stored once.
    delivered(QFileInfo(lost[u"file_address"_s]).fileName(), Cp1251::encode(kUpd21));
    // The good row comes a second time with the same GUID and the same bytes. That counts as
    // already received, not as a refusal, so rereading a packet after a partial failure completes
    // it without duplicates.
    EXPECT_TRUE(importRows({lost, row(80, good)})) << errorText.toStdString();
    EXPECT_EQ(docs(missing), 1);
    EXPECT_EQ(docs(good), 1);
    EXPECT_EQ(signatures(good), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES f WHERE NOT EXISTS "
                    "(SELECT 1 FROM DOCS d WHERE d.FILEGUID = f.FILEGUID)"_s),
        0)
        << "reading a packet again leaves no signature blob behind";
}

TEST_F(PacketImportTest, SecondRowOfAGuidWithAnotherBodyIsRefusedNotStored)
{
    const QString guid = Get_Guid();
    const Row first = row(21, guid);
    // Built under another GUID first, since row() with the shared one would write over the first
    // row's files. Only then is file_guid set to the shared value.
    Row second = row(21, Get_Guid());
    second[u"file_guid"_s] = guid;
    second[u"file_address"_s] = delivered(u"other.xml"_s, "<Файл>чужое</Файл>");
    // A refusal, not a failure: reading the packet again could never store the row, so it is not kept back.
    EXPECT_TRUE(importRows({first, second})) << errorText.toStdString();
    EXPECT_TRUE(errorText.isEmpty()) << errorText.toStdString();
    EXPECT_TRUE(userText.contains(u"Документ с этим идентификатором уже получен с другим содержимым"_s))
        << userText.toStdString();
    EXPECT_EQ(docs(guid), 1);
    // The digest still matches the first body, so the later row has not replaced what was stored.
    EXPECT_EQ(column(u"FILESHA1"_s, guid).toString(), File_SHA1_s(first[u"file_address"_s]));
    EXPECT_EQ(signatures(guid), 1);
}

TEST_F(PacketImportTest, FilesOutsideTheExchangeFoldersAreNeverTaken)
{
    const QString secret = writeFile(u"secret.xml"_s, kUpd21); // in the program folder, not an exchange folder
    QFile::link(secret, home.path(u"CF2/link.xml"_s));
    const QString outsideSig = writeFile(u"secret.sig"_s, u"sig"_s);
    const struct
    {
        const char* what;
        QString file;
        QString sig;
    } cases[] = {
        {"document outside", secret, QString()},
        {"dot-dot out of the folder", home.path(u"CF2/../in/secret.xml"_s), QString()},
        {"link out of the folder", home.path(u"CF2/link.xml"_s), QString()},
        {"signature outside", QString(), outsideSig},
    };
    for (const auto& c : cases) {
        const QString guid = Get_Guid();
        Row r = row(80, guid);
        // An empty path in a case means that the row keeps its properly delivered file, so each
        // case has exactly one path leading outside.
        if (!c.file.isEmpty())
            r[u"file_address"_s] = c.file;
        if (!c.sig.isEmpty())
            r[u"file_address_sig"_s] = c.sig;
        EXPECT_FALSE(importRows({r})) << c.what;
        EXPECT_EQ(docs(guid), 0) << c.what;
        // The importer is shared by the four cases, so a size of 1 each time also shows that the
        // list starts anew with every import.
        ASSERT_EQ(importer.StoreFailures().size(), 1) << c.what;
        EXPECT_TRUE(importer.StoreFailures()[0].error.contains(u"вне папок обмена"_s)) << c.what;
        // Checks the stored contents as well as the card: when only the signature lies outside,
        // the valid body must not be left in FILES either.
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES WHERE FILEGUID = :GUID"_s, guid), 0) << c.what;
    }
    // Results of hand-overs live in the CF1 folder.
    const QString guid = Get_Guid();
    Row r = row(80, guid);
    const QString out = home.path(u"CF1/out/2024/05/06/070809/doc.xml"_s);
    // QFile::copy does not create directories, so the nested hand-over folder is made first. Its
    // depth shows that subfolders of an exchange folder are accepted too.
    QDir().mkpath(QFileInfo(out).absolutePath());
    ASSERT_TRUE(QFile::copy(r[u"file_address"_s], out));
    r[u"file_address"_s] = out;
    // No file exists at this path. A missing signature inside an exchange folder is tolerated,
    // unlike a missing body, which fails the row.
    r[u"file_address_sig"_s] = out + u".sig"_s; // not signed (yet): stored without a signature row
    EXPECT_TRUE(importRows({r})) << errorText.toStdString();
    EXPECT_EQ(docs(guid), 1);
    EXPECT_EQ(signatures(guid), 0);
}

} // namespace
