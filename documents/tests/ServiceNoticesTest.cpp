/*
 * Checks the three notices the program writes itself: receipt, clarification and cancellation
 * proposal. Each create function validates the data, writes the XML into the temporary folder,
 * checks it against a schema and then hands it over. Where it stops decides what is left: bad data
 * leaves no file, while a refused check or a failed hand-over leaves the file in place. The
 * Notices fixture fixes the clock and the GUID, so names and contents can be compared byte for
 * byte, and it collects hand-overs and log lines for the tests to inspect. Refusals by the schema
 * check are tested simply by not installing the schemas.
 */
#include "ServiceNotices.h"
#include "ServicesStub.h"

#include "Cp1251.h"
#include "FileBytes.h"
#include "TCF1HandOver.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kGuid = u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s;
// The same GUID in lower case. Receipts and clarifications use this form in the file name and the
// hand-over, while the proposal keeps the upper-case one.
const QString kLower = u"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_s;
// Late in the evening in UTC: the local date may already be the next day, the notice's is this one.
const QDateTime kNow(QDate(2024, 4, 5), QTime(23, 30, 7), Qt::UTC);

// Valid data for all three notices except for the signature file, which each test adds because its
// path depends on the fixture's home. The sender is the one who sent the parent document and so
// receives the notice; the own participant is its author.
TNoticeData Data()
{
    TNoticeData d;
    // The notice must name this file without folder and extension.
    d.receivedFile = u"/in/ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240404_5B6C7D8E.xml"_s;
    // Different from receivedFile so that a notice built from the wrong field would not match the
    // expected text.
    d.documentFile = u"/in/ignored.xml"_s;
    // Holds quotes, an ampersand, angle brackets and a line break: the first three must come out
    // as entities, the line break as it is.
    d.text = u"Цена \"не та\" & <дата>\nстрока 2"_s;
    // Far from the clock's date, so it would be noticed if it got into a notice in place of the
    // current date.
    d.documentDate = QDate(2001, 1, 1);
    d.senderId = u"2VQ1001"_s;
    d.senderOrganization = u"АО \"Север\""_s;
    d.senderInn = u"7712345678"_s;
    d.senderKpp = u"771201001"_s;
    d.ownId = u"2VQ2002"_s;
    d.ownOrganization = u"ООО Берёза & Ко"_s;
    d.ownInn = u"7701234567"_s;
    d.ownKpp = u"770101001"_s;
    d.position = u"Главный бухгалтер"_s;
    // The letter has code U+0141, which is 321 in decimal, so it is expected in the file as
    // &#321;.
    d.family = u"Łукина"_s; // Ł has no windows-1251 byte
    d.firstName = u"Анна"_s;
    d.patronymic = u"Петровна"_s;
    d.parentType = DocKind::FromStored(21);
    d.parentGuid = u"5B6C7D8E-1F20-4A3B-9C4D-5E6F70819203"_s;
    return d;
}

// Builds the full expected text of a receipt or a clarification. They differ in the file prefix,
// the КНД, the name of the middle block and the notice text, which a receipt does not have. The
// signer argument holds the opening Подписант tag and the ФИО line; the closing tag is added here.
QString Golden(bool receipt, const QString& signer)
{
    // Used for both the opening and the closing tag of the block.
    const QString block = receipt ? u"СвИзвПолуч"_s : u"СвУведУточ"_s;
    return u"<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\r\n"
           u"<Файл ИдФайл=\""_s
        + (receipt ? u"DP_IZVPOL_"_s : u"DP_UVUTOCH_"_s) + u"2VQ1001_2VQ2002_20240405_"_s + kLower
        + u"\" ВерсПрог=\"quillvane-edo 1.0.0.1\" ВерсФорм=\"1.03\">\r\n"
          u"<Документ КНД=\""_s
        + (receipt ? u"1115110"_s : u"1115113"_s)
        + u"\">\r\n"
          u"<УчастЭДО ИдУчастЭДО=\"2VQ2002\">\r\n"
          u"<ЮЛ НаимОрг=\"ООО Берёза &amp; Ко\" ИННЮЛ=\"7701234567\" КПП=\"770101001\"/>\r\n"
          u"</УчастЭДО>\r\n<"_s
        + block
        + u" ДатаПол=\"05.04.2024\" ВремяПол=\"23.30.07\">\r\n"
          u"<СведПолФайл ИмяПолФайла=\"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240404_5B6C7D8E\">\r\n"
          u"<ЭППолФайл>c2lnbmF0dXJl</ЭППолФайл>\r\n"
          u"</СведПолФайл>\r\n"_s
        + (receipt ? QString()
                   : u"<ТекстУведУточ>Цена &quot;не та&quot; &amp; &lt;дата&gt;\nстрока 2</ТекстУведУточ>\r\n"_s)
        + u"</"_s + block
        + u">\r\n"
          u"<ОтпрДок ИдУчастЭДО=\"2VQ1001\">\r\n"
          u"<ЮЛ НаимОрг=\"АО &quot;Север&quot;\" ИННЮЛ=\"7712345678\" КПП=\"771201001\"/>\r\n"
          u"</ОтпрДок>\r\n"_s
        + signer
        + u"</Подписант>\r\n"
          u"</Документ>\r\n"
          u"</Файл>"_s;
}

// Gives every test an environment with a fixed time and GUID, a signature file on disk and a
// hand-over that can be told to fail.
class Notices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(home.path(u"tmp"_s));
        QDir().mkpath(home.path(u"in"_s));
        signature = home.path(u"in/doc.xml.sig"_s);
        QFile sig(signature);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its signature file.
        ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
        // These nine bytes appear in the notices as Base64, c2lnbmF0dXJl, with no padding because
        // nine is a multiple of three.
        sig.write("signature");
        sig.close();
        // Ends in a slash because file names are appended to it directly.
        env.tempDir = home.path(u"tmp/"_s);
        env.clock = &clock;
        env.newGuid = [] { return kGuid; };
        env.programVersion = u"1.0.0.1"_s;
        hooks.Bind(env);
        hooks.log = [this](const QString& line) { log << line; };
        // Records the document before deciding on the result, so a refused hand-over is counted
        // too. A non-empty handOverError makes it fail with that text.
        hooks.handOver = [this](const TCF1Document& d, QString& error, QString&) {
            handed << d;
            if (!handOverError.isEmpty())
                error = handOverError;
            return handOverError.isEmpty();
        };
    }

    // The published 1.03 schemas under the names the check looks for.
    bool InstallSchemas()
    {
        // Tells the caller that the schemas are not there, so that cases that depend on them can
        // be left out.
        if (!SharedTestDataPresent())
            return false;
        // The schemas of the receipt and the clarification are renamed to КНД and format version,
        // such as 1115110_1.03.xsd. The proposal has no КНД in its text, and its schema keeps the
        // published name.
        home.copyShared(u"fns/xsd/DP_IZVPOL_1_982_00_01_03_01.xsd"_s, u"xsd/1115110_1.03.xsd"_s);
        home.copyShared(u"fns/xsd/DP_UVUTOCH_1_985_00_01_03_01.xsd"_s, u"xsd/1115113_1.03.xsd"_s);
        home.copyShared(u"fns/xsd/DP_PRANNUL_1_985_00_01_01_02.xsd"_s, u"xsd/DP_PRANNUL_1_985_00_01_01_02.xsd"_s);
        return true;
    }

    // The one notice handed over: the file written with its GUID and type, from the own participant to the
    // sender of the parent document.
    void ExpectHandedOver(const QString& written, const QString& guid, int type, const QString& parentGuid) const
    {
        // Guards first() against an empty list. It ends only this helper, which is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(handed.size(), 1);
        const TCF1Document& h = handed.first();
        EXPECT_EQ(h.FileAddress, written);
        EXPECT_EQ(h.FileGUID, guid);
        EXPECT_EQ(h.FileName, QFileInfo(written).fileName());
        EXPECT_EQ(h.PrimeDocType, DocKind::FromStored(type));
        EXPECT_EQ(h.RequestSig, 0);
        // The direction is the reverse of the parent document's: the own participant is the author
        // and the parent's sender the recipient.
        EXPECT_EQ(h.IdAuthor, u"2VQ2002"_s);
        EXPECT_EQ(h.IdRecipient, u"2VQ1001"_s);
        EXPECT_EQ(h.ParentType, DocKind::FromStored(21));
        EXPECT_EQ(h.ParentGUID, parentGuid);
    }

    // The notice `create` makes of `d` is refused, with `expected` as its reason (empty: any reason).
    void ExpectRefused(bool (*create)(const TDocumentServices&, const TNoticeData&, QString&, QString&),
        const TNoticeData& d, const QString& expected) const
    {
        // The create function is passed as a pointer, which works because the notices share one
        // signature.
        QString written, error;
        EXPECT_FALSE(create(env, d, written, error));
        if (!expected.isEmpty()) {
            EXPECT_EQ(error, expected);
        }
        // Holds even when no particular text is expected: a refusal without a reason would leave
        // the user with nothing to act on.
        EXPECT_FALSE(error.isEmpty());
    }

    TempHome home;
    TServicesStub hooks;
    // Declared before env, which keeps its address, and therefore destroyed after it.
    const TClock clock {kNow};
    TDocumentServices env;
    QString signature;
    QList<TCF1Document> handed;
    QString handOverError;
    QStringList log;
};

// Compares whole files, so that escaping, line ends, encoding and attribute order are all pinned.
// It needs no schemas: the file is written before the check, and its path is returned even when
// the check refuses it.
TEST_F(Notices, TheTextAsWrittenByteForByte)
{
    struct C
    {
        const char* what;
        TNoticeKind kind;
        std::function<void(TNoticeData&)> change;
        QString signer;
    };
    const QString full = u"<Подписант Должн=\"Главный бухгалтер\">\r\n"
                         u"<ФИО Фамилия=\"&#321;укина\" Имя=\"Анна\" Отчество=\"Петровна\"/>\r\n"_s;
    // An empty patronymic or a position of spaces leaves out the whole attribute instead of
    // writing it empty.
    const QString bare = u"<Подписант>\r\n<ФИО Фамилия=\"&#321;укина\" Имя=\"Анна\"/>\r\n"_s;
    const auto none = [](TNoticeData&) {};
    const auto noPosition = [](TNoticeData& d) {
        d.position = u"  "_s;
        d.patronymic.clear();
    };
    const C cases[] = {
        {"receipt", TNoticeKind::Receipt, none, full},
        {"clarification", TNoticeKind::Clarification, none, full},
        {"receipt without position and patronymic", TNoticeKind::Receipt, noPosition, bare},
        {"clarification without position and patronymic", TNoticeKind::Clarification, noPosition, bare},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        TNoticeData d = Data();
        d.signatureFile = signature;
        c.change(d);
        QString written, error;
        const bool receipt = c.kind == TNoticeKind::Receipt;
        // Without the schemas installed the check fails, after the file is written.
        const bool ok = receipt ? Create_IZVPOL(env, d, written, error) : Create_UVUTOCH(env, d, written, error);
        (void)ok;
        // An empty path means that creation stopped before writing, and there would be no file to
        // compare.
        ASSERT_FALSE(written.isEmpty()) << qPrintable(error);
        EXPECT_EQ(QFileInfo(written).fileName(),
            (receipt ? u"DP_IZVPOL_"_s : u"DP_UVUTOCH_"_s) + u"2VQ1001_2VQ2002_20240405_"_s + kLower + u".xml"_s);
        // Compared as bytes, since decoding first could hide a wrong encoding or changed line
        // ends.
        EXPECT_EQ(FileBytes(written), Cp1251::encode(Golden(receipt, c.signer)));
    }
}

// A notice its check refuses is logged with the file and the whole text, is not handed over, and says why.
TEST_F(Notices, ARefusedNoticeIsLoggedAndKept)
{
    // The schemas are deliberately not installed, so each notice gets as far as the check and is
    // refused there. The proposal's error gives the full path of its schema, the other two a
    // general text.
    const struct
    {
        TNoticeKind kind;
        bool (*create)(const TDocumentServices&, const TNoticeData&, QString&, QString&);
        QString error; // compared by its beginning
    } cases[] = {
        {TNoticeKind::Receipt, Create_IZVPOL, u"Схемы ФНС не установлены"_s},
        {TNoticeKind::Clarification, Create_UVUTOCH, u"Схемы ФНС не установлены"_s},
        {TNoticeKind::CancellationProposal, Create_PRANNUL,
            u"Не найден XSD-файл: "_s + home.path(u"xsd/DP_PRANNUL_1_985_00_01_01_02.xsd"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Both lists belong to the fixture and must be emptied, or the counts below would include
        // the previous kind.
        log.clear();
        handed.clear();
        TNoticeData d = Data();
        d.signatureFile = signature;
        QString written, error;
        EXPECT_FALSE(c.create(env, d, written, error));
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
        ASSERT_FALSE(written.isEmpty());
        ASSERT_EQ(log.size(), 2) << qPrintable(log.join(u'\n'));
        // The first log line names the file and repeats the reason that the caller gets in error.
        EXPECT_EQ(log[0], u"Проверка по схеме: "_s + written + u"\r\n"_s + error);
        // The logged content is encoded back to windows-1251 and compared with the file's bytes,
        // which shows that the log holds the complete text.
        EXPECT_EQ(Cp1251::encode(log[1]), Cp1251::encode(u"Содержимое файла: "_s) + FileBytes(written));
        EXPECT_TRUE(handed.isEmpty());
    }
}

// The notices as the exchange's schemas see them, and what goes to the workstation program.
TEST_F(Notices, ValidAndHandedOverWithTheirParent)
{
    QV_NEEDS_SHARED_DATA();
    ASSERT_TRUE(InstallSchemas());
    for (const TNoticeKind kind : {TNoticeKind::Receipt, TNoticeKind::Clarification}) {
        handed.clear();
        TNoticeData d = Data();
        d.signatureFile = signature;
        // Checks that the schemas accept a signer without a patronymic; the other data stays
        // complete.
        d.patronymic.clear();
        QString written, error;
        const bool receipt = kind == TNoticeKind::Receipt;
        ASSERT_TRUE(receipt ? Create_IZVPOL(env, d, written, error) : Create_UVUTOCH(env, d, written, error))
            << qPrintable(error + log.join(u'\n'));
        // Receipts and clarifications are both handed over with type 0 and the lower-case GUID.
        ASSERT_NO_FATAL_FAILURE(ExpectHandedOver(written, kLower, 0, d.parentGuid));
        EXPECT_TRUE(handed.first().DocNumber.isEmpty());
    }
}

// Changes one thing per case in otherwise valid data and expects a clarification to be refused.
// Missing or malformed data must be caught before anything is written. Only the hand-over case
// gets past that point, so only there does a file remain.
TEST_F(Notices, FailuresCreateNothingThatIsHandedOver)
{
    const bool schemas = InstallSchemas();
    struct C
    {
        const char* what;
        std::function<void(TNoticeData&)> change;
        QString error; // empty: any text
        bool fileKept;
        bool needsSchemas = false;
        QString handOverError = {};
    };
    // The participant IDs become part of the file name, hence the refusal of one with a path in
    // it. A value of spaces counts as empty, as the organisation case shows. The 12-digit INN
    // fails because an organisation's INN has 10 digits.
    const C cases[] = {
        {"missing signature file", [](TNoticeData& d) { d.signatureFile += u".none"_s; }, {}, false},
        {"a sender ID that would leave the folder", [](TNoticeData& d) { d.senderId = u"../2VQ1"_s; },
            u"Некорректный идентификатор участника ЭДО [../2VQ1]"_s, false},
        {"an empty own ID", [](TNoticeData& d) { d.ownId.clear(); }, u"Некорректный идентификатор участника ЭДО []"_s,
            false},
        // The notice writes every sender as an organisation: an entrepreneur's INN is refused before writing.
        {"a sender with a 12-digit INN", [](TNoticeData& d) { d.senderInn = u"770123456789"_s; },
            u"Поле \"ИНН\" (Отправитель документа) должно состоять из 10 знаков: 770123456789. Документ не "
            u"сформирован"_s,
            false},
        // What the participants directory did not know is named, and nothing is written.
        {"no organisation of the sender", [](TNoticeData& d) { d.senderOrganization = u"  "_s; },
            u"Не заполнено поле \"Организация\" (Отправитель документа). Документ не сформирован"_s, false},
        {"no KPP of the sender", [](TNoticeData& d) { d.senderKpp.clear(); },
            u"Не заполнено поле \"КПП\" (Отправитель документа). Документ не сформирован"_s, false},
        {"no own INN", [](TNoticeData& d) { d.ownInn.clear(); },
            u"Не заполнено поле \"ИНН\" (Отправитель уведомления об уточнении). Документ не сформирован"_s, false},
        {"no signer's first name", [](TNoticeData& d) { d.firstName.clear(); },
            u"Не заполнено поле \"Имя\" (Отправитель уведомления об уточнении). Документ не сформирован"_s, false},
        {"the hand-over fails", [](TNoticeData&) {}, u"Не найдена папка обмена"_s, true, true,
            u"Не найдена папка обмена"_s},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the schemas the notice would be refused by the check and would not reach the
        // hand-over this case is about.
        if (c.needsSchemas && !schemas)
            continue;
        // Empties the folder so that a file found below was written by this case.
        for (const QString& f : QDir(env.tempDir).entryList(QDir::Files))
            QFile::remove(env.tempDir + f);
        handed.clear();
        handOverError = c.handOverError;
        TNoticeData d = Data();
        d.signatureFile = signature;
        c.change(d);
        ExpectRefused(Create_UVUTOCH, d, c.error);
        // Compares whether a file remains with what the case expects, in both directions.
        EXPECT_EQ(!QDir(env.tempDir).entryList(QDir::Files).isEmpty(), c.fileKept);
        // The failing hand-over counts as one because the handler notes the document before it
        // refuses.
        EXPECT_EQ(handed.size(), c.handOverError.isEmpty() ? 0 : 1);
    }
}

// The proposal names the document by its file's identifier and carries the text the user wrote.
TNoticeData Proposal()
{
    TNoticeData d = Data();
    // Unlike in Data(), this is already a bare identifier with no folder or extension, and it must
    // appear unchanged in the proposal.
    d.receivedFile = u"ON_NSCHFDOPPR_2VQ1001_2VQ2002_20240404_5B6C7D8E"_s;
    d.text = u"предлагаю аннулировать документ: \"цена\" & <дата>"_s;
    return d;
}

// The proposal's layout differs from the other two notices: format version 1.02, no КНД, no date
// or time of receipt, and the position in the attribute Должность instead of Должн. The GUID in
// its name stays in upper case.
TEST_F(Notices, ProposalTextAsWritten)
{
    TNoticeData d = Proposal();
    d.signatureFile = signature;
    QString written, error;
    (void)Create_PRANNUL(env, d, written, error);
    // The result of the call is ignored because the check fails without a schema; the path shows
    // that the file was written.
    ASSERT_FALSE(written.isEmpty()) << qPrintable(error);
    const QString ident = u"DP_PRANNUL_2VQ1001_2VQ2002_20240405_"_s + kGuid;
    EXPECT_EQ(QFileInfo(written).fileName(), ident + u".xml"_s);
    const QString golden = u"<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\r\n"
                           u"<Файл ИдФайл=\""_s
        + ident
        + u"\" ВерсПрог=\"quillvane-edo 1.0.0.1\" ВерсФорм=\"1.02\">\r\n"
          u"<Документ>\r\n"
          u"<УчастЭДО ИдУчастЭДО=\"2VQ2002\">\r\n"
          u"<ЮЛ НаимОрг=\"ООО Берёза &amp; Ко\" ИННЮЛ=\"7701234567\" КПП=\"770101001\"/>\r\n"
          u"</УчастЭДО>\r\n"
          u"<СвПредАн>\r\n"
          u"<СведАнФайл ИмяАнФайла=\"ON_NSCHFDOPPR_2VQ1001_2VQ2002_20240404_5B6C7D8E\">\r\n"
          u"<ЭЦПАнФайл>c2lnbmF0dXJl</ЭЦПАнФайл>\r\n"
          u"</СведАнФайл>\r\n"
          u"<ТекстПредАн>предлагаю аннулировать документ: &quot;цена&quot; &amp; &lt;дата&gt;</ТекстПредАн>\r\n"
          u"</СвПредАн>\r\n"
          u"<НапрПредАн ИдУчастЭДО=\"2VQ1001\">\r\n"
          u"<ЮЛ НаимОрг=\"АО &quot;Север&quot;\" ИННЮЛ=\"7712345678\" КПП=\"771201001\"/>\r\n"
          u"</НапрПредАн>\r\n"
          u"<Подписант Должность=\"Главный бухгалтер\">\r\n"
          u"<ФИО Фамилия=\"&#321;укина\" Имя=\"Анна\" Отчество=\"Петровна\"/>\r\n"
          u"</Подписант>\r\n"
          u"</Документ>\r\n"
          u"</Файл>"_s;
    EXPECT_EQ(FileBytes(written), Cp1251::encode(golden));
}

// Valid against the published 1.02 schema with and without a signer (the window may open without a
// profile), handed over as type 71 under the upper-case GUID with the document as its parent.
TEST_F(Notices, ProposalValidAndHandedOverUnderItsDocument)
{
    QV_NEEDS_SHARED_DATA();
    ASSERT_TRUE(InstallSchemas());
    struct C
    {
        const char* what;
        std::function<void(TNoticeData&)> change;
    };
    // A signer may be absent as a whole, with all four fields empty. A family name without a first
    // name is refused, as the failure cases further down show.
    const C cases[] = {
        {"with a signer", [](TNoticeData&) {}},
        {"without a signer",
            [](TNoticeData& d) {
                d.family.clear();
                d.firstName.clear();
                d.patronymic.clear();
                d.position.clear();
            }},
        {"an empty text", [](TNoticeData& d) { d.text.clear(); }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        handed.clear();
        TNoticeData d = Proposal();
        d.signatureFile = signature;
        c.change(d);
        QString written, error;
        // Success covers the schema check as well as the hand-over, so a true result means that
        // the file passed both.
        ASSERT_TRUE(Create_PRANNUL(env, d, written, error)) << qPrintable(error + log.join(u'\n'));
        ASSERT_NO_FATAL_FAILURE(ExpectHandedOver(written, kGuid, 71, d.parentGuid));
    }
}

// Each case spoils one field of a valid proposal, and nothing may reach the hand-over. In the
// messages the sender fields belong to the recipient of the request and the own fields to its
// sender, the opposite of how the parent document travelled.
TEST_F(Notices, ProposalFailuresHandOverNothing)
{
    // Installed when the shared data is present, so that a refusal then comes from the spoiled
    // field and not from a missing schema.
    const bool schemas = InstallSchemas();
    struct C
    {
        const char* what;
        std::function<void(TNoticeData&)> change;
        QString error; // empty: any text
        bool needsSchemas = false;
    };
    const C cases[] = {
        {"missing signature file", [](TNoticeData& d) { d.signatureFile += u".none"_s; }, {}},
        {"a recipient ID that would leave the folder", [](TNoticeData& d) { d.senderId = u"2VQ1/../x"_s; },
            u"Некорректный идентификатор участника ЭДО [2VQ1/../x]"_s},
        {"an empty own ID", [](TNoticeData& d) { d.ownId.clear(); }, u"Некорректный идентификатор участника ЭДО []"_s},
        {"no organisation of the own participant", [](TNoticeData& d) { d.ownOrganization.clear(); },
            u"Не заполнено поле \"Организация\" (Отправитель запроса на аннулирование). Документ не сформирован"_s},
        {"no INN of the recipient", [](TNoticeData& d) { d.senderInn.clear(); },
            u"Не заполнено поле \"ИНН\" (Получатель запроса на аннулирование). Документ не сформирован"_s},
        {"a family name without a first name", [](TNoticeData& d) { d.firstName.clear(); },
            u"Не заполнено поле \"Имя\" (Отправитель запроса на аннулирование). Документ не сформирован"_s},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsSchemas && !schemas)
            continue;
        handed.clear();
        TNoticeData d = Proposal();
        d.signatureFile = signature;
        c.change(d);
        // A case with an empty expected text accepts any reason, but there still has to be one.
        ExpectRefused(Create_PRANNUL, d, c.error);
        EXPECT_TRUE(handed.isEmpty());
    }
}

// Without the 1.02 schema in the program folder the proposal is refused with the schema's name.
TEST_F(Notices, ProposalWithoutItsSchemaHandsOverNothing)
{
    // The data is complete and no schema is installed, so the missing schema is the only thing
    // left to refuse.
    TNoticeData d = Proposal();
    d.signatureFile = signature;
    QString written, error;
    EXPECT_FALSE(Create_PRANNUL(env, d, written, error));
    // Only the end is compared, because the message carries the full path and the temporary folder
    // in it changes from run to run.
    EXPECT_TRUE(error.endsWith(u"DP_PRANNUL_1_985_00_01_01_02.xsd"_s)) << qPrintable(error);
    EXPECT_TRUE(handed.isEmpty());
}

} // namespace
