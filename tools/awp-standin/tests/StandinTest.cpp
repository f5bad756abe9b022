#include "AwpConfig.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "DataPacketWriter.h"
#include "DocKinds.h"
#include "TempHome.h"
#include "UNIT_XML.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shared by the sample's file name, the hand-over packet and the expected results. A test can thus
// tell a GUID taken over from the document from one made up on delivery.
const QString kGuid = u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;

// A file that can't be opened gives an empty array, so a search for text in a missing file fails
// the check instead of stopping the test.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing folders first, because QFile does not. A failed ASSERT leaves only this
// helper, so the calling test runs on with the failure recorded. The file is closed when the
// helper returns, and its content can then be read by others.
void writeBytes(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small УПД seller title, windows-1251, named by the FNS rule: from 2VQ10 to 2VQ5.
QString writeDocument(const QString& folder)
{
    // The folder is joined to the name as it stands and must end with a slash. The name is the
    // same on each call, so two samples need two folders.
    const QString name = u"ON_SCHFDOPPR_2VQ5_2VQ10_20240105_"_s + kGuid + u".xml"_s;
    writeBytes(folder + name,
        Cp1251::encode(
            u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"ON_SCHFDOPPR_2VQ5_2VQ10_20240105_"_s
            + kGuid + u"\" ВерсФорм=\"5.01\">\r\n<Документ КНД=\"1115131\" Функция=\"СЧФДОП\"/>\r\n</Файл>\r\n"_s));
    return folder + name;
}

// A hand-over packet as the client writes it.
void writeHandOver(const QString& packet, const QString& file, const QString& signature)
{
    // Each entry gives name, type and width, with width 0 for the types that have none. All the
    // columns are declared, though the row below fills only some of them.
    DataPacketWriter w;
    for (const auto& [name, type, width] : std::initializer_list<std::tuple<const char16_t*, const char16_t*, int>> {
             {u"file_address", u"string", 260}, {u"file_address_sig", u"string", 260}, {u"file_name", u"string", 255},
             {u"file_guid", u"string", 36}, {u"parent_guid", u"string", 36}, {u"parent_type", u"i4", 0},
             {u"primedoctype", u"i4", 0}, {u"use_sig", u"i4", 0}, {u"request_sig", u"i4", 0}, {u"resultcode", u"i4", 0},
             {u"resultmsg", u"string", 1000}, {u"id_author", u"string", 46}, {u"id_recipient", u"string", 46},
             {u"dt_send", u"dateTime", 0}, {u"doc_date", u"date", 0}, {u"doc_number", u"string", 50},
             {u"doc_sum", u"string", 20}})
        w.addField(QString::fromUtf16(name), QString::fromUtf16(type), width);
    w.addRow({{u"file_address"_s, file}, {u"file_address_sig"_s, signature},
        {u"file_name"_s, QFileInfo(file).fileName()}, {u"file_guid"_s, kGuid}, {u"primedoctype"_s, u"21"_s},
        {u"use_sig"_s, u"1"_s}, {u"id_recipient"_s, u"2VQ10"_s}, {u"doc_number"_s, u"15&A"_s, true},
        {u"doc_date"_s, DataPacketWriter::dateValue(QDate(2024, 1, 5))}, {u"doc_sum"_s, u"100.50"_s},
        {u"request_sig"_s, u"0"_s}});
    writeBytes(packet, w.bytes());
}

// A service request as the client writes it, marker by marker.
QString writeRequest(
    const QString& requestsDir, const QString& name, int code, const QString& value, QString answer = {})
{
    const QString request = requestsDir + name + u".AWPR1"_s;
    // Without an explicit path the answer lies beside the request: q.AWPR1 with code 42 asks for
    // q.AWPR1.answer, while code 99 asks for a name ending in .SU100. ServiceRequests builds the
    // same names itself, so the two have to change together.
    if (answer.isEmpty())
        answer = request + (code == 99 ? u".SU100"_s : u".answer"_s);
    const QString text = u"<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
                         u"<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>\r\n"
                         u"<FIELD attrname=\"Report_ID\" fieldtype=\"i4\"/>\r\n"
                         u"<FIELD attrname=\"Value\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                         u"<FIELD attrname=\"SaveToFile\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                         u"<FIELD attrname=\"ResultMsg\" fieldtype=\"string\" WIDTH=\"1000\"/>\r\n"
                         u"<FIELD attrname=\"ResultCode\" fieldtype= \"i4\"/>\r\n"
                         u"</FIELDS>\r\n<PARAMS/>\r\n</METADATA>\r\n<ROWDATA>\r\n"
                         u"<ROW Report_ID=\"@Report_ID\" Value=\"@Value\" SaveToFile=\"@SaveToFile\" />\r\n"
                         u"</ROWDATA>\r\n</DATAPACKET>"_s;
    QString filled = text;
    // The leading @ sets the markers apart from the attribute names spelled the same way, so
    // replacing them leaves the field list and the row's attributes intact.
    filled.replace(u"@Report_ID"_s, QString::number(code));
    // One of the cases searches for a name with an ampersand, which may not stand bare in an XML
    // attribute.
    filled.replace(u"@Value"_s, XML_Value(value));
    filled.replace(u"@SaveToFile"_s, answer);
    // The bytes have to match the Windows-1251 declared in the first line, since several requests
    // carry Cyrillic text.
    writeBytes(request, Cp1251::encode(filled));
    return request;
}

// Files left by an interrupted write (QSaveFile's temporary names) anywhere below a folder.
QStringList leftovers(const QString& folder)
{
    QStringList found;
    // Without the Hidden flag the iterator would skip names starting with a dot on Unix, and the
    // last condition below could never match there.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.contains(u".part"_s) || name.contains(u"~"_s) || name.startsWith(u'.'))
            found << name;
    }
    return found;
}

// Googletest builds a new fixture for each test, so modes, registered codes and files left by one
// test don't reach the next.
class StandinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        standin.SetClock(&clock);
    }

    // A fixed local time, 5 January 2024 at 10:15, from which the hand-over test works out the
    // dt_send it expects.
    TClock clock {QDateTime(QDate(2024, 1, 5), QTime(10, 15))};
    TempHome program;
    QTemporaryDir root;
    AwpStandin standin {root.path()};
};

} // namespace

TEST_F(StandinTest, ConfigurationIsWhatTheClientReads)
{
    AwpConfig config;
    QString dir = standin.CF1Dir();
    QString error;
    ASSERT_TRUE(config.Load_Config(dir, error)) << error.toStdString();
    EXPECT_EQ(config.Get_CF1Dir(), standin.CF1Dir());
    EXPECT_EQ(config.Get_CF2Dir(), standin.CF2Dir());
    EXPECT_EQ(config.Get_AWP_Dir_Requests(), standin.RequestsDir());
    // The client's form of the list: ids in lower case, each in single quotes, joined by a comma
    // without a space, in this order.
    EXPECT_EQ(config.IDUsers(), u"'2vq7','2vq5'"_s);
    EXPECT_TRUE(readAll(standin.CF1Dir() + u"Quillvane.AWP.Users.xml"_s).contains("OGRN"));

    // The configuration is loaded once and not again between these checks, so AwpRunning() has to
    // look at the present state each time rather than remember what it found on loading.
    EXPECT_FALSE(config.AwpRunning());
    standin.SetRunning(true);
    EXPECT_TRUE(config.AwpRunning());
    standin.SetRunning(false);
    EXPECT_FALSE(config.AwpRunning());
}

// Hands over the same document once for each mode and checks what is left on disk: the packet, its
// .ok answer, the echoed fields and the signature. Only a document that was sent may end up
// signed.
TEST_F(StandinTest, HandOverInEveryMode)
{
    struct Case
    {
        const char* label;
        AwpStandin::HandOverMode mode;
        const char16_t* refusal;
        int code; // -1: no answer at all
        const char16_t* message;
    };
    const Case cases[] = {
        {"sent", AwpStandin::HandOverMode::Sent, u"", 0, u"Документ отправлен"},
        {"refused", AwpStandin::HandOverMode::Refused, u"Неверный КПП покупателя", 1, u"Неверный КПП покупателя"},
        {"duplicate", AwpStandin::HandOverMode::Duplicate, u"", 2, u"дублирование"},
        {"silent", AwpStandin::HandOverMode::Silent, u"", -1, u""},
    };
    // The counter keeps the cases apart, as document name and time are the same in each. The first
    // uses the folder out/2024/01/05/101500/1/ and the packet 20240105101500000.1.CF1.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString out = standin.CF1Dir() + u"out/2024/01/05/101500/"_s + QString::number(++n) + u'/';
        const QString file = writeDocument(out);
        const QString packet = standin.CF1Dir() + u"20240105101500000."_s + QString::number(n) + u".CF1"_s;
        writeHandOver(packet, file, file + u".sig"_s);
        standin.SetHandOverMode(c.mode, QString::fromUtf16(c.refusal));
        standin.ProcessOnce();

        if (c.code < 0) {
            EXPECT_TRUE(QFileInfo::exists(packet));
            EXPECT_FALSE(QFileInfo::exists(packet + u".ok"_s));
            // The silent mode leaves the packet unanswered in the folder. It is removed by hand so
            // that the pass of a case added later would not pick it up too.
            QFile::remove(packet);
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(packet));
        ClientDataSet result;
        // Loading reports trouble by an exception. The ASSERT ends the test here with a clear
        // message, since the field checks below need a loaded packet.
        ASSERT_NO_THROW(result.LoadFromFile(packet + u".ok"_s));
        ASSERT_EQ(result.RecordCount(), 1);
        EXPECT_GT(QFileInfo(packet + u".ok"_s).size(), 100);
        // every field the client's import requires is there
        for (const char16_t* field : {u"resultmsg", u"resultcode", u"id_author", u"id_recipient", u"file_address",
                 u"file_guid", u"file_name", u"primedoctype", u"parent_guid", u"parent_type", u"file_address_sig"})
            EXPECT_TRUE(result.FindField(QString::fromUtf16(field))) << QString::fromUtf16(field).toStdString();
        EXPECT_EQ(result.FieldByName(u"resultcode"_s).AsInteger(), c.code);
        EXPECT_TRUE(result.FieldByName(u"resultmsg"_s).AsString().contains(QString::fromUtf16(c.message)))
            << result.FieldByName(u"resultmsg"_s).AsString().toStdString();
        // The clock holds local time while the answer carries UTC, so the expected time is
        // converted on the machine running the test. In a zone three hours ahead of UTC the string
        // is 20240105T071500.
        EXPECT_EQ(result.FieldByName(u"dt_send"_s).AsString(),
            u"20240105T"_s + QDateTime(QDate(2024, 1, 5), QTime(10, 15)).toUTC().toString(u"hhmmss"_s));
        // The remaining values are compared with what writeHandOver() put in the packet, except
        // the author, which the packet did not give.
        EXPECT_EQ(result.FieldByName(u"id_author"_s).AsString(), u"2VQ5"_s);
        EXPECT_EQ(result.FieldByName(u"file_guid"_s).AsString(), kGuid);
        EXPECT_EQ(result.FieldByName(u"primedoctype"_s).AsInteger(), 21);
        EXPECT_EQ(result.FieldByName(u"doc_number"_s).AsString(), u"15&A"_s);
        EXPECT_EQ(result.FieldByName(u"doc_date"_s).AsDateTime().date(), QDate(2024, 1, 5));
        if (c.code == 0) {
            const StandinSigner::Check check = StandinSigner::Verify(file, file + u".sig"_s);
            EXPECT_TRUE(check.valid) << check.comment.toStdString();
            EXPECT_EQ(check.signer, u"Иванов Иван Иванович"_s);
        } else {
            // The packet names a signature path in each mode, so the path alone must not lead to a
            // signature. For a refused or duplicate document no file may appear there.
            EXPECT_FALSE(QFileInfo::exists(file + u".sig"_s));
        }
    }
    // Comparing with an empty list, rather than checking for emptiness, makes a failure print the
    // names of the files left behind.
    EXPECT_EQ(leftovers(standin.CF1Dir()), QStringList());
}

TEST_F(StandinTest, HandOverOfAFileOutsideTheExchangeFolderIsRefused)
{
    QTemporaryDir elsewhere;
    const QString file = writeDocument(elsewhere.path() + u'/');
    const QString packet = standin.CF1Dir() + u"x.CF1"_s;
    writeHandOver(packet, file, file + u".sig"_s);
    standin.ProcessOnce();
    ClientDataSet result;
    result.LoadFromFile(packet + u".ok"_s);
    // Code 3 is separate from 1 for a refusal and 2 for a duplicate. The packet is still answered,
    // so the client learns the result, but no signature is written beside the outside file.
    EXPECT_EQ(result.FieldByName(u"resultcode"_s).AsInteger(), 3);
    EXPECT_FALSE(QFileInfo::exists(file + u".sig"_s));

    // a packet that is not one is set aside and never read again
    writeBytes(standin.CF1Dir() + u"broken.CF1"_s, "<DATAPACKET");
    standin.ProcessOnce();
    EXPECT_TRUE(QFileInfo::exists(standin.CF1Dir() + u"broken.CF1.bad"_s));
    EXPECT_FALSE(QFileInfo::exists(standin.CF1Dir() + u"broken.CF1.ok"_s));
}

TEST_F(StandinTest, DeliveredDocumentsArriveWithSignatureAndPacket)
{
    QTemporaryDir source;
    const QString document = writeDocument(source.path() + u'/');
    const QString informal = source.path() + u"/письмо.pdf"_s;
    writeBytes(informal, "%PDF-1.4 not really");
    QStringList packets;
    QString error;
    ASSERT_TRUE(standin.Deliver({document, informal}, QString(), QString(), &packets, error)) << error.toStdString();
    ASSERT_EQ(packets.size(), 2);

    struct Expected
    {
        int type;
        const char16_t *author, *recipient;
        bool guidFromName;
    };
    // The entries follow the order of the files given to Deliver(), which is also taken as the
    // order of the packets.
    const Expected expected[] = {{21, u"2VQ10", u"2VQ5", true}, {80, u"2VQ10", u"2VQ5", false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(packets[i].endsWith(u".CF2"_s));
        EXPECT_GT(QFileInfo(packets[i]).size(), 100);
        ClientDataSet cds;
        cds.LoadFromFile(packets[i]);
        ASSERT_EQ(cds.RecordCount(), 1);
        // Compared as text, so that an empty field can't pass for a zero.
        EXPECT_EQ(cds.FieldByName(u"resultcode"_s).AsString(), u"0"_s);
        EXPECT_EQ(cds.FieldByName(u"primedoctype"_s).AsInteger(), expected[i].type);
        EXPECT_EQ(cds.FieldByName(u"id_author"_s).AsString(), QString::fromUtf16(expected[i].author));
        EXPECT_EQ(cds.FieldByName(u"id_recipient"_s).AsString(), QString::fromUtf16(expected[i].recipient));
        const QString guid = cds.FieldByName(u"file_guid"_s).AsString();
        // One comparison covers both cases: the XML document must keep the GUID from its name, and
        // the PDF must get one that differs from it. The length check below then holds for both.
        EXPECT_EQ(guid == kGuid, expected[i].guidFromName) << guid.toStdString();
        EXPECT_EQ(guid.size(), 36);
        // dt_send: eight date digits, "T" and six time digits
        EXPECT_EQ(cds.FieldByName(u"dt_send"_s).AsString().size(), 15);
        const QString file = cds.FieldByName(u"file_address"_s).AsString();
        EXPECT_TRUE(file.startsWith(standin.CF2Dir()));
        // The delivered copy must equal its source byte for byte, with no change of encoding or
        // line ends.
        EXPECT_EQ(readAll(file), readAll(i == 0 ? document : informal));
        EXPECT_EQ(cds.FieldByName(u"file_address_sig"_s).AsString(), file + u".sig"_s);
        EXPECT_TRUE(StandinSigner::Verify(file, file + u".sig"_s).valid);
        // The program's own recognition, run on the delivered file, must reach the same type as
        // the packet states: 21 for the XML document and 80 for the PDF.
        EXPECT_EQ(Get_PrimeDocType(file, DocKind::FromStored(80)), DocKind::FromStored(expected[i].type));
    }
    EXPECT_EQ(leftovers(standin.CF2Dir()), QStringList());
    // A missing source makes the delivery fail, and the error text has to name the file so the
    // user can tell which one it was.
    EXPECT_FALSE(standin.Deliver({source.path() + u"/none.xml"_s}, QString(), QString(), nullptr, error));
    EXPECT_TRUE(error.contains(u"none.xml"_s));
}

// Sends one request per table row and checks three things: the request is used up, the .ok signal
// carries the expected code, and an answer file exists exactly when a field is named for it.
TEST_F(StandinTest, ServiceRequests)
{
    QTemporaryDir source;
    QStringList packets;
    QString error;
    // One document is delivered beforehand so that there is something to find. Code 16 checks the
    // signature of the delivered file, and code 61 looks up its GUID in the January 2024 list.
    ASSERT_TRUE(standin.Deliver({writeDocument(source.path() + u'/')}, QString(), QString(), &packets, error));
    ClientDataSet delivered;
    delivered.LoadFromFile(packets.first());
    const QString deliveredFile = delivered.FieldByName(u"file_address"_s).AsString();

    struct Case
    {
        int code;
        QString value;
        int resultCode;
        const char16_t* answerField; // empty: no answer file
        QStringList answerValues;
    };
    QTemporaryDir outside;
    // A search that finds nothing, as for 0000000000, still succeeds with code 0 and an answer
    // file without rows. Bad input, such as a missing file, the date 2024 without month and day,
    // or the unknown code 77, gives code 1 and no answer file.
    const Case cases[] = {
        {1, u"7605016030"_s, 0, u"ID_User", {u"10"_s}},
        {1, u"0000000000"_s, 0, u"ID_User", {}},
        {2, u"поставщик & ко"_s, 0, u"Organization", {u"ООО \"Поставщик & Ко\""_s}},
        {3, u"11"_s, 0, u"INN", {u"500100732259"_s}},
        {3, u"12"_s, 0, u"CS", {u"0"_s}}, // a blocked account
        {4, u"сидоров"_s, 0, u"ID_User", {u"11"_s}},
        {8, QString(), 0, u"", {}},
        {16, deliveredFile, 0, u"ResultCheck", {u"Подпись верна"_s}},
        {16, source.path() + u"/none.xml"_s, 1, u"", {}},
        {50, u"20240105:5"_s, 0, u"", {}},
        {61, u"5:20240101:20240131:1:1:1"_s, 0, u"g", {kGuid}},
        {61, u"5:20240101:20240131:1:1:0"_s, 0, u"g", {}}, // primary documents not asked for
        {61, u"5:2024:20240131:1:1:1"_s, 1, u"", {}},
        {99, u"20240104"_s, 0, u"sid", {u"2VQ5"_s, u"2VQ7"_s, u"2VQ10"_s, u"2VQ11"_s, u"2VQ12"_s}},
        {77, QString(), 1, u"", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString request
            = writeRequest(standin.RequestsDir(), u"20240105 101500000_"_s + QString::number(++n), c.code, c.value);
        const QString answer = request + (c.code == 99 ? u".SU100"_s : u".answer"_s);
        // Exactly one file is handled per pass. A larger number would mean that something from an
        // earlier case was picked up again.
        EXPECT_EQ(standin.ProcessOnce(), 1);
        EXPECT_FALSE(QFileInfo::exists(request));
        EXPECT_FALSE(QFileInfo::exists(request + u".work"_s));
        // the ready signal: a packet of more than 100 bytes
        EXPECT_GT(QFileInfo(request + u".ok"_s).size(), 100);
        ClientDataSet ok;
        ASSERT_NO_THROW(ok.LoadFromFile(request + u".ok"_s));
        EXPECT_EQ(ok.FieldByName(u"ResultCode"_s).AsInteger(), c.resultCode)
            << ok.FieldByName(u"ResultMsg"_s).AsString().toStdString();
        const QString field = QString::fromUtf16(c.answerField);
        // An equality, so it fails both when an expected answer is missing and when one appears
        // that should not.
        EXPECT_EQ(QFileInfo::exists(answer), !field.isEmpty());
        if (field.isEmpty())
            continue;
        ClientDataSet cds;
        cds.LoadFromFile(answer);
        QStringList values;
        for (cds.First(); !cds.Eof(); cds.Next())
            values << cds.FieldByName(field).AsString();
        // Lists are compared whole, so the order of the rows counts as well. For code 99 the ids
        // must come as 2VQ5, 2VQ7, 2VQ10, 2VQ11, 2VQ12.
        EXPECT_EQ(values, c.answerValues);
    }

    // an answer path outside the requests folder is refused and nothing is written there
    const QString request
        = writeRequest(standin.RequestsDir(), u"out"_s, 1, u"7605016030"_s, outside.path() + u"/stolen.answer"_s);
    standin.ProcessOnce();
    ClientDataSet ok;
    ok.LoadFromFile(request + u".ok"_s);
    // The same code 3 as for a hand-over outside the exchange folder. The lookup itself would
    // succeed, as the first row of the table shows, so only the path can be the reason for
    // refusing.
    EXPECT_EQ(ok.FieldByName(u"ResultCode"_s).AsInteger(), 3);
    EXPECT_FALSE(QFileInfo::exists(outside.path() + u"/stolen.answer"_s));
}

TEST_F(StandinTest, NewRequestCodesAreOneTableEntry)
{
    // Code 42 must be unknown at first, otherwise the answer below could come from a built-in
    // handler and the registration would prove nothing.
    EXPECT_FALSE(standin.Answers(42));
    // The handler returns only a code and a message. The message has to reach the ResultMsg of the
    // .ok file with the request's value in it, here x.
    standin.RegisterRequest(42, [](AwpStandin&, const AwpStandin::Request& r) {
        return AwpStandin::RequestResult {0, u"сорок два: "_s + r.value};
    });
    const QString request = writeRequest(standin.RequestsDir(), u"q"_s, 42, u"x"_s);
    standin.ProcessOnce();
    ClientDataSet ok;
    ok.LoadFromFile(request + u".ok"_s);
    EXPECT_EQ(ok.FieldByName(u"ResultMsg"_s).AsString(), u"сорок два: x"_s);
}

TEST(StandinProgram, DeliverAndServeFromTheCommandLine)
{
    const QString program = QStringLiteral(QV_PROGRAM_DIR) + u"/awp-standin"_s;
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QTemporaryDir root;
    QTemporaryDir source;
    const QString document = writeDocument(source.path() + u'/');

    QProcess deliver;
    // The root is an empty temporary folder, so the command has to create the exchange folders
    // itself before it can deliver.
    deliver.start(program, {u"--root"_s, root.path(), u"deliver"_s, document});
    ASSERT_TRUE(deliver.waitForFinished(60000));
    EXPECT_EQ(deliver.exitCode(), 0) << deliver.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(root.path() + u"/CF2"_s).entryList({u"*.CF2"_s}, QDir::Files).size(), 1);

    QProcess serve;
    serve.start(program, {u"--root"_s, root.path(), u"serve"_s, u"--interval"_s, u"50"_s});
    ASSERT_TRUE(serve.waitForStarted());
    const QString marker = root.path() + u"/CF1/AWP_run"_s;
    // A started process need not have made its folders yet. writeRequest() creates Requests if it
    // is missing, so the request can be written at once.
    const QString request = writeRequest(root.path() + u"/Requests/"_s, u"ping"_s, 8, QString());
    // waits for the program to answer; no speed is measured
    for (int i = 0; i < 600 && !QFileInfo::exists(request + u".ok"_s); ++i)
        QThread::msleep(50);
    // Looked at only after the wait, because right after the start the marker might not be there
    // yet.
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_TRUE(QFileInfo::exists(request + u".ok"_s));
    serve.terminate(); // SIGTERM: the marker goes with the program
    // The exit has to be awaited before looking at code and marker, since terminate() only asks
    // the process to stop and returns at once.
    ASSERT_TRUE(serve.waitForFinished(60000));
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// The stand-in sorts the period list by a list of codes of its own, written apart from the program's table of
// kinds so that each checks the other: they have to agree on every kind.
TEST(StandinJournal, KindsAgreeWithTheProgramsTable)
{
    for (const DocKinds::Kind& kind : DocKinds::All()) {
        int expected = 3; // a primary document
        // The invoiceOnly flag is tested before the other families, so a kind that carries it
        // counts as 1 whatever its family. Kinds that match neither condition keep the 3 set
        // above.
        if (kind.family == DocKinds::Family::Invoice || kind.invoiceOnly)
            expected = 1;
        else if (kind.family == DocKinds::Family::Operator || kind.family == DocKinds::Family::Notice)
            expected = 2;
        // The code is printed on failure, so a disagreement points straight at the kind whose
        // entry differs between the two tables.
        EXPECT_EQ(JournalKind(kind.code), expected) << kind.code;
    }
    // A code of no kind is a primary document to the stand-in.
    EXPECT_EQ(JournalKind(DocKinds::None), 3);
}
