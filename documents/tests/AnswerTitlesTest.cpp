/*
 * Tests the buyer's answers to sellers' electronic documents at three levels: the lookup from a
 * seller code to tab, file prefix and answer code, the Build_ functions that fill an answer in
 * memory, and the Sign roads that go from a seller file to a handed-over answer. Builder tests
 * call with a fixed clock and GUID and compare fields. Road tests share a fixture whose Road()
 * wires stub services: these record hand-overs, notes, log lines and messages in lists, and
 * fixture fields decide whether the profile is found or the hand-over fails. A road reaches the
 * hand-over only if the schema its answer needs was first copied into the temporary home. The
 * lists grow until a test clears them, so looping tests reset lists and fields before each run.
 */
#include "AnswerTitles.h"
#include "ServicesStub.h"

#include "Cp1251.h"
#include "DerivedSchema.h"
#include "FnsSchema.h"
#include "PrintTestUtil.h"
#include "TCF1HandOver.h"
#include "TempHome.h"
#include "UNIT_XML.h"
#include "Unit_Convert.h"
#include "Unit_Files.h"
#include "UpdFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace AnswerTitles;

namespace {

const QString kUpdSeller = UpdFixture::SellerFile();
const QString kUkdSeller = PrintTest::kUkd.sellerFile;
const QString kUpd2020Seller = PrintTest::kUpd2020.sellerFile;
const QString kTorgSeller = PrintTest::kTorg.sellerFile;
const QString kActExecutor = PrintTest::kAct.sellerFile;
// Upper case on purpose: the stub generator in Road() returns this GUID in lower case, so finding
// this spelling in file names and in FileGUID shows that the roads raise it to upper case.
const QString kGuid = u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s;
// Holds a byte above 0x7F and a line feed, so it survives only as Base64, not as text. It has no
// zero byte, which would end the QByteArray early, and the space after \x0a ends that hex escape.
const QByteArray kSignature = "\x30\x82\x01\x0a signature bytes";

// Only the INN varies, because its length chooses the signer's identity block. The values are
// positional and all strings, so a changed field order in TUserProfile would still compile and put
// them in the wrong fields. The name, position and organisation are repeated literally in
// UpdSignerListsAndAcceptingPerson.
TUserProfile Profile(const QString& inn)
{
    return {u"Кузнецов"_s, u"Олег"_s, u"Петрович"_s, u"Директор"_s, u"ООО \"Лесная Поляна\""_s, inn, u"500101001"_s};
}

// The input of the builder tests, with nothing taken from the machine's clock. The default day, 18
// July 2019, is the last one on which the dated answers are still 5.01. The document's author is
// the seller and its recipient is the answering side, so a builder has to swap the two for its own
// sender and recipient.
TContext Context(const QString& inn, const QDate& day = QDate(2019, 7, 18), int type = 161)
{
    TContext c;
    c.document.FILETYPE = DocKind::FromStored(type);
    c.document.ID_AUTHOR = u"2VQ1001"_s;
    c.document.ID_RECIPIENT = u"2VQ2002"_s;
    c.profile = Profile(inn);
    c.now = QDateTime(day, QTime(14, 5, 9));
    c.guid = kGuid;
    c.programVersion = u"1.0.0"_s;
    c.signatureBase64 = u"c2ln"_s;
    return c;
}

// A seller title held in memory only, with the few fields set here and the rest empty. Its version
// matters most: the УПД answer copies it, so a test that leaves it empty would get an empty
// version back.
TSCHFDOPPR UpdSeller()
{
    TSCHFDOPPR s;
    s.ИдФайл = u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_X"_s;
    s.ВерсФорм = u"5.01"_s;
    s.ИдОтпр = u"2VQ1001"_s;
    s.ИдПол = u"2VQ2002"_s;
    s.Функция = u"СЧФДОП"_s;
    s.НаимДокОпр = u"Документ об отгрузке товаров"_s;
    s.ДатаИнфПр = u"15.03.2024"_s;
    s.ВремИнфПр = u"10.00.00"_s;
    s.СвСчФакт.НомерСчФ = u"17"_s;
    s.СвСчФакт.ДатаСчФ = u"15.03.2024"_s;
    return s;
}

// The TORG-12 answer as a receiving individual fills it (the schema wants his ИныеСвед filled).
TTorgForm TorgForm(const QDate& accepted)
{
    TTorgForm form;
    form.ContentsOperation = u"Товары принял без претензий"_s;
    form.DateAccept = accepted;
    form.Family = u"Смирнов"_s;
    form.Name = u"Иван"_s;
    form.AddInfo = u"паспорт 4510 123456"_s;
    return form;
}

TUkdForm UkdForm(const QDate& accepted)
{
    TUkdForm form;
    form.ContentsOperation = u"С изменением стоимости согласен"_s;
    form.Date = accepted;
    return form;
}

// Which identity block a signer got.
template <class Signer> QString Identity(const Signer& s)
{
    // Works on the signer type of any title, since they share the ИП and ЮЛ member names. The
    // entrepreneur is recognised by a filled surname and is looked at first, so a signer with both
    // blocks filled would be reported as ИП. Profile("5001234569") gives "ЮЛ 5001234569", and a
    // signer with neither block gives "нет".
    if (!s.ИП.ФИО.Фамилия.isEmpty())
        return u"ИП "_s + s.ИП.ИННФЛ;
    if (!s.ЮЛ.ИННЮЛ.isEmpty())
        return u"ЮЛ "_s + s.ЮЛ.ИННЮЛ;
    return u"нет"_s;
}

// The table: which answers a seller title takes, on which tab, handed over as which code.
TEST(AnswerTitleTable, TabPrefixAndAnswerCodeBySellerCode)
{
    struct Row
    {
        int seller;
        Tab tab;
        // Null when no file prefix is expected, whether the kind has no title entry at all or an
        // entry without a prefix.
        const char16_t* prefix;
        // Stored code of the answer, 0 where AnswerType is expected to give none. The 2020 rows
        // have 0 although SignUpd2020 reports 162 for seller 161, so that road does not get its
        // code from AnswerType.
        int answer;
    };
    const Row rows[] = {
        {21, Tab::Upd501, u"ON_SCHFDOPPOK_", 22},
        {23, Tab::Upd501, u"ON_SCHFDOPPOK_", 24},
        {26, Tab::Ukd501, u"ON_KORSCHFDOPPOK_", 27},
        {28, Tab::Ukd501, u"ON_KORSCHFDOPPOK_", 29},
        {58, Tab::Torg501, u"DP_TOVTORGPOK_", 59},
        {33, Tab::Act, u"DP_REZRUZAK_", 34},
        {161, Tab::Upd2020, u"ON_NSCHFDOPPOK_", 0},
        {173, Tab::Upd2020, u"ON_NSCHFDOPPOKPROS_", 0},
        {181, Tab::Upd2020, u"ON_NSCHFDOPPOKMARK_", 0},
        {50, Tab::LegacyTorg12, nullptr, 0},
        {30, Tab::Act, nullptr, 0},
        // Invoice-only kinds, answers and the newer correction documents take no answer here.
        {20, Tab::None, nullptr, 0},
        {25, Tab::None, nullptr, 0},
        {160, Tab::None, nullptr, 0},
        {22, Tab::None, nullptr, 0},
        {166, Tab::None, nullptr, 0},
        {70, Tab::None, nullptr, 0},
        {999, Tab::None, nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seller);
        EXPECT_EQ(TabFor(DocKind::FromStored(r.seller)), r.tab);
        // May be null for a kind without an answer, hence the test of the pointer before the
        // prefix is read.
        const TTitle* title = TitleFor(DocKind::FromStored(r.seller));
        // Both sides turn a null into an empty string, so rows 50 and 30, which have a tab but no
        // prefix, compare the same way as rows with no tab.
        EXPECT_EQ(title && title->prefix ? QString::fromUtf16(title->prefix) : QString(),
            r.prefix ? QString::fromUtf16(r.prefix) : QString());
        EXPECT_EQ(AnswerType(DocKind::FromStored(r.seller)), DocKind::FromStored(r.answer));
    }
}

// ВерсФорм: the УКД, TORG-12 and act answers turn 5.02 on 19 July 2019; the УПД copies its seller's.
TEST(AnswerTitleBuilders, FormVersionByDay)
{
    // The two days on either side of the switch, and a much later one to show that 5.02 stays. The
    // first element is spelled std::pair so that the type of the whole list can be deduced from
    // it.
    for (const auto& [day, dated] :
        {std::pair {QDate(2019, 7, 18), u"5.01"_s}, {QDate(2019, 7, 19), u"5.02"_s}, {QDate(2026, 1, 1), u"5.02"_s}}) {
        SCOPED_TRACE(qPrintable(day.toString(Qt::ISODate)));
        const TContext c = Context(u"5001234569"_s, day);
        // Empty seller titles are enough for these three, because the version depends on the
        // context's day alone.
        EXPECT_EQ(Build_KORSCHFDOPPOK({}, c, {}).ВерсФорм, dated);
        EXPECT_EQ(Build_TOVTORGPOK({}, c, {}).ВерсФорм, dated);
        EXPECT_EQ(Build_REZRUZAK({}, c).ВерсФорм, dated);
        TSCHFDOPPR seller = UpdSeller();
        seller.ВерсФорм = u"5.01"_s;
        // The seller's 5.01 has to come back on all three days, also on those where the other
        // answers turn to 5.02.
        EXPECT_EQ(Build_SCHFDOPPOK(seller, c, {}).ВерсФорм, u"5.01"_s);
        TNSCHFDOPPOK rec;
        QString error;
        TUpd2020Form form;
        // Without a chosen result this builder refuses and leaves no version to compare.
        form.ResultIndex = 0;
        ASSERT_TRUE(Build_NSCHFDOPPOK({}, c, form, rec, error)) << qPrintable(error);
        // The 2020 answer neither follows the day nor copies the version, which is empty in the
        // seller title passed here.
        EXPECT_EQ(rec.ВерсФорм, u"5.01"_s);
    }
}

// The signer's identity by the length of the profile's INN: 12 digits are an entrepreneur's in every
// title; the TORG-12 and act titles give no block for any other length but 10.
TEST(AnswerTitleBuilders, SignerIdentityByInnLength)
{
    struct Row
    {
        QString inn;
        QString upd; // УПД 5.01, УКД, 2020 УПД
        QString torg; // TORG-12 and act
        QString receiving; // TORG-12 receiving person
    };
    // Lengths 10, 12 and 8. The 8-digit INN separates the two rules: the УПД and УКД titles treat
    // whatever is not 12 digits as an organisation, while TORG-12 and the act leave the block
    // empty.
    const Row rows[] = {
        {u"5001234569"_s, u"ЮЛ 5001234569"_s, u"ЮЛ 5001234569"_s, u"РабОргПок"_s},
        {u"500100732259"_s, u"ИП 500100732259"_s, u"ИП 500100732259"_s, u"ФЛ"_s},
        {u"50012345"_s, u"ЮЛ 50012345"_s, u"нет"_s, u"нет"_s},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qPrintable(r.inn));
        const TContext c = Context(r.inn);
        // The builders add a signer even when the seller title is empty, which is what lets at(0)
        // be used in this loop.
        EXPECT_EQ(Identity(Build_SCHFDOPPOK(UpdSeller(), c, {}).ИнфПок.Подписант.at(0)), r.upd);
        EXPECT_EQ(Identity(Build_KORSCHFDOPPOK({}, c, {}).Подписант.at(0)), r.upd);
        TNSCHFDOPPOK upd2020;
        QString error;
        TUpd2020Form form;
        form.ResultIndex = 0;
        ASSERT_TRUE(Build_NSCHFDOPPOK({}, c, form, upd2020, error));
        EXPECT_EQ(Identity(upd2020.ИнфПок.Подписант.at(0)), r.upd);
        EXPECT_EQ(Identity(Build_REZRUZAK({}, c).Подписант.at(0)), r.torg);

        TTorgForm torgForm;
        // The receiving person's block is recognised below by its surname, so with no surname in
        // the form both blocks would look empty and the result would be "нет" for every INN.
        torgForm.Family = u"Смирнов"_s;
        const TTOVTORGPOK torg = Build_TOVTORGPOK({}, c, torgForm);
        EXPECT_EQ(Identity(torg.Подписант.at(0)), r.torg);
        const TInformationPersonReceiveGoods_TOVTORG& person = torg.СодФХЖ4.ГрузПолучил.СвЛицПолГруз;
        // Takes the first block with a surname: an employee of the receiving organisation for a
        // 10-digit INN, an individual for a 12-digit one.
        const QString got = !person.РабОргПок.ФИО.Фамилия.isEmpty() ? u"РабОргПок"_s
            : !person.ФЛ.ФИО.Фамилия.isEmpty()                      ? u"ФЛ"_s
                                                                    : u"нет"_s;
        EXPECT_EQ(got, r.receiving);
        // The surname is still in the form, so an empty person now can only come from the
        // switched-off box. The whole structure is compared, which also catches a stray field.
        torgForm.PersonShown = false;
        EXPECT_EQ(Build_TOVTORGPOK({}, c, torgForm).СодФХЖ4.ГрузПолучил.СвЛицПолГруз,
            TInformationPersonReceiveGoods_TOVTORG {});
    }
}

// The УПД signer's lists: positions from 1, an unselected list as its first item, ОснПолнОрг only for
// status 3; the person who accepted by the chosen kind, none while its box is off.
TEST(AnswerTitleBuilders, UpdSignerListsAndAcceptingPerson)
{
    struct Row
    {
        int powers;
        int status;
        quint8 ОблПолн;
        quint8 Статус;
        bool orgBasis;
    };
    // List indexes count from 0 and the codes from 1, so indexes 1 and 3 become ОблПолн 2 and
    // Статус 4. An index of -1 gives the same 1 as index 0. The last row shows that the
    // organisation's basis belongs to status 3 only and not to higher ones as well.
    for (const Row& r :
        {Row {0, 0, 1, 1, false}, Row {-1, -1, 1, 1, false}, Row {2, 2, 3, 3, true}, Row {1, 3, 2, 4, false}}) {
        SCOPED_TRACE(std::to_string(r.powers) + "/" + std::to_string(r.status));
        TUpdForm form;
        form.PowersIndex = r.powers;
        form.StatusIndex = r.status;
        const TSCHF_Signers s = Build_SCHFDOPPOK(UpdSeller(), Context(u"5001234569"_s), form).ИнфПок.Подписант.at(0);
        EXPECT_EQ(s.ОблПолн, r.ОблПолн);
        EXPECT_EQ(s.Статус, r.Статус);
        // The test sets this text nowhere, neither in the form nor in the profile, so it is a
        // default that a signer gets when the user changes nothing. The same holds for the
        // organisation's basis below.
        EXPECT_EQ(s.ОснПолн, u"Должностные обязанности"_s);
        EXPECT_EQ(s.ОснПолнОрг, r.orgBasis ? u"основания полномочий (доверия) организации"_s : QString());
    }

    TUpdForm form;
    // The spaces around the text check trimming: the employee expected below has "таб. 12".
    form.EmployeeInfo = u"  таб. 12  "_s;
    form.RepresentativeBasisOrg = u"Доверенность 5"_s;
    form.IndividualBasis = u"Доверенность 7"_s;
    // The same name as in Profile(), since the accepting employee is the profile's owner.
    const TPersonFullName fio {u"Кузнецов"_s, u"Олег"_s, u"Петрович"_s};
    // The details of all three kinds are filled before the loop, so each pass also proves that
    // those of the two kinds not chosen stay out of the title.
    for (int kind : {0, 1, 2}) {
        form.PersonKind = kind;
        const TInformationPersonReceiveGoods p
            = Build_SCHFDOPPOK(UpdSeller(), Context(u"5001234569"_s), form).ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин;
        const TEmployeeOrganization employee {u"Директор"_s, u"таб. 12"_s, u"Должностные обязанности"_s, fio};
        // Kind 0 is the employee, who is compared whole. For kinds 1 and 2 the block has to equal
        // an empty one, not merely lack a name.
        EXPECT_EQ(p.РабОргПок, kind == 0 ? employee : TEmployeeOrganization {});
        // Kind 1 is a representative of another organisation: the basis comes from the form and
        // the organisation's name from the profile.
        EXPECT_EQ(p.ИнЛицо.ПредОргПрин.ОснДоверОргПрин, kind == 1 ? u"Доверенность 5"_s : QString());
        EXPECT_EQ(p.ИнЛицо.ПредОргПрин.НаимОргПрин, kind == 1 ? u"ООО \"Лесная Поляна\""_s : QString());
        // Kind 2 is an individual, who has a basis of his own in the form.
        EXPECT_EQ(p.ИнЛицо.ФЛПрин.ОснДоверФЛ, kind == 2 ? u"Доверенность 7"_s : QString());
    }
    // PersonKind is still 2 from the last pass and its basis is still filled, so the box has to
    // win over the chosen kind.
    form.PersonShown = false;
    EXPECT_EQ(Build_SCHFDOPPOK(UpdSeller(), Context(u"5001234569"_s), form).ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин,
        TInformationPersonReceiveGoods {});
}

// The 2020 answer: refused without an acceptance result; the discrepancy document only with a
// discrepancy; participants from the card.
TEST(AnswerTitleBuilders, Upd2020AcceptanceResult)
{
    // The discrepancy fields are filled from the start while ResultIndex keeps its default, so the
    // first call shows that a filled document does not stand in for a chosen result.
    TUpd2020Form form;
    form.DocName = u" Акт расхождений "_s;
    form.DocNumber = u" 4 "_s;
    form.IdentFile = u"ID-9"_s;
    form.DocDate = QDate(2024, 3, 20);
    TNSCHFDOPPOK rec;
    QString error;
    EXPECT_FALSE(Build_NSCHFDOPPOK({}, Context(u"5001234569"_s), form, rec, error));
    // The builder reports a refusal through its return value and this text. The road later shows
    // the same words after "Документ не сформирован".
    EXPECT_EQ(error, u"Укажите \"Итог приёмки\""_s);

    form.ResultIndex = 0;
    ASSERT_TRUE(Build_NSCHFDOPPOK({}, Context(u"5001234569"_s), form, rec, error));
    // Index 0 becomes code "1", and the name, number, date and identifier filled above are all
    // dropped. The extra parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(rec.ИнфПок.СодФХЖ4.СвПрин.КодСодОпер, (TOperationCodeInfo {u"1"_s, {}, {}, {}, {}, {}}));
    // The seller title passed in is empty, so both IDs can only come from the document in the
    // context, swapped: its recipient sends the answer and its author receives it.
    EXPECT_EQ(rec.ИдОтпр, u"2VQ2002"_s);
    EXPECT_EQ(rec.ИдПол, u"2VQ1001"_s);
    // The parts are prefix, receiver, sender, day as yyyyMMdd and GUID. The receiver stands before
    // the sender, the reverse of the order in which the two are checked above.
    EXPECT_EQ(rec.ИдФайл, u"ON_NSCHFDOPPOK_2VQ1001_2VQ2002_20190718_"_s + kGuid);
    // An unset acceptance date stays empty; the builder does not put the context's day in its
    // place.
    EXPECT_EQ(rec.ИнфПок.СодФХЖ4.СвПрин.ДатаПрин, QString());

    // Index 2 becomes code "3" and lets the discrepancy document in. The date is cleared to show
    // that it alone stays empty while the other details are written.
    form.ResultIndex = 2;
    form.DocDate = {};
    form.DateAdoption = QDate(2024, 3, 21);
    // Seller code 183 changes only the prefix, to the MARK form checked below. The same rec is
    // passed again, so it must not keep anything from the earlier result.
    ASSERT_TRUE(Build_NSCHFDOPPOK({}, Context(u"5001234569"_s, QDate(2019, 7, 18), 183), form, rec, error));
    EXPECT_EQ(rec.ИнфПок.СодФХЖ4.СвПрин.КодСодОпер,
        (TOperationCodeInfo {u"3"_s, u"Акт расхождений"_s, u"3"_s, u"4"_s, {}, u"ID-9"_s}));
    // Dates inside the title are written dd.MM.yyyy, unlike the yyyyMMdd in the file name.
    EXPECT_EQ(rec.ИнфПок.СодФХЖ4.СвПрин.ДатаПрин, u"21.03.2024"_s);
    EXPECT_TRUE(rec.ИдФайл.startsWith(u"ON_NSCHFDOPPOKMARK_"_s));
}

// ---- the roads --------------------------------------------------------------------------------------

// A program folder with its schemas, a seller file with its signature and a road that records.
class AnswerRoadTest : public ::testing::Test
{
protected:
    // The default tempDir points to this folder, and SellerIdsAreCheckedBeforeTheyNameAFile later
    // looks inside it for leftovers.
    void SetUp() override { QDir().mkpath(home.path(u"tmp"_s)); }

    // The seller file copied beside its ".sig".
    TDocument Seller(const QString& source, int type, bool withSignature = true)
    {
        // The copy keeps its own file name and lives in the temporary home, so a test can edit or
        // damage it without touching the shared fixture.
        const QString target = home.path(u"in/"_s + QFileInfo(source).fileName());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, and looping tests ask for the same seller file several
        // times.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target));
        // Removes the signature of an earlier call as well, otherwise withSignature set to false
        // would still find one in a loop.
        QFile::remove(target + u".sig"_s);
        if (withSignature) {
            // The file object closes at the end of this block, so the bytes are on disk before a
            // road reads them.
            QFile sig(target + u".sig"_s);
            EXPECT_TRUE(sig.open(QIODevice::WriteOnly));
            sig.write(kSignature);
        }
        TDocument d;
        d.FilePath = target;
        d.FILENAME = QFileInfo(target).fileName();
        d.FILETYPE = DocKind::FromStored(type);
        // Comes back as ParentGUID in the hand-over, which ties the answer to its seller document.
        d.FILEGUID = u"5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s;
        d.ID_AUTHOR = u"2VQ1001"_s;
        d.ID_RECIPIENT = u"2VQ2002"_s;
        return d;
    }

    // Copies one published schema into the temporary home under the same name. A road whose schema
    // was not copied fails its format check, and several tests rely on that.
    void Schema(const QString& name) { home.copyShared(u"fns/xsd/"_s + name, u"xsd/"_s + name); }

    // Builds a road whose services report to this fixture. The callbacks capture the fixture and
    // read inn, profileFound and handOverError when they run, so those can change after the road
    // is made. tempDir and the day are taken here, so they have to be set before the call. The
    // clock is shared: a second Road() also moves the time of the first.
    TRoad Road(const QDate& day = QDate(2019, 7, 18))
    {
        TRoad road;
        hooks.Bind(road.services);
        hooks.profile = [this](const QString& id, TUserProfile& p, QString& error) {
            // Read at the time of the call. The text includes the requested ID, so the
            // expectations can tell whose profile the road asked for: that of the document's
            // recipient, 2VQ2002.
            if (!profileFound) {
                error = u"Не найдена информация в профиле пользователя ЭДО ["_s + id + u']';
                return false;
            }
            p = Profile(inn);
            return true;
        };
        hooks.handOver = [this](const TCF1Document& doc, QString& error, QString&) {
            // Recorded before the outcome is decided, so a refused hand-over still leaves one
            // entry. That is why the HandOver rows of both failure tests expect a size of 1.
            handedOver.append(doc);
            // The workstation side copies the file; the test keeps what it would send.
            QFile::remove(home.path(u"sent.xml"_s));
            (void)QFile::copy(doc.FileAddress, home.path(u"sent.xml"_s));
            if (!handOverError.isEmpty())
                error = handOverError;
            return handOverError.isEmpty();
        };
        // The path ends in a slash, as does the one the failure table sets, because it is used as
        // a prefix for names.
        road.services.tempDir = tempDir.isEmpty() ? home.path(u"tmp/"_s) : tempDir;
        // Lower case, to make the roads do the conversion that the tests look for.
        road.services.newGuid = [] { return kGuid.toLower(); };
        // The three parts are joined into one line so that a test can compare a start or the
        // whole, as in "Отправка запроса | папка недоступна | 20".
        hooks.notify = [this](const QString& caption, const QString& text, int seconds) {
            notes.append(caption + u" | "_s + text + u" | "_s + QString::number(seconds));
        };
        hooks.log = [this](const QString& line) { logs.append(line); };
        road.services.programVersion = u"1.0.0"_s;
        // The local clock three hours ahead of UTC: the titles built here show 14:05:09, the legacy ones 11:05:09.
        clock.Set(QDateTime(day, QTime(14, 5, 9), QTimeZone(3 * 3600)));
        road.services.clock = &clock;
        hooks.messageWindow = [this](const QString& text) { messages.append(text); };
        road.iniFile = home.path(u"quillvane-edo.ini"_s);
        // A function rather than a path, so that one test can replace it to make writing fail. The
        // 2020 road writes its answer here, and its failure test breaks this path instead of
        // tempDir.
        road.tmpFile = [this] { return home.path(u"user-tmp/answer.tmp"_s); };
        QDir().mkpath(home.path(u"user-tmp"_s));
        return road;
    }

    TempHome home;
    // Roads call into this object, so it has to live as long as they do; as a member it outlasts
    // every road made inside a test body.
    TServicesStub hooks;
    // The roads' clock, at the day of the last road made.
    TClock clock;
    QString inn = u"5001234569"_s;
    bool profileFound = true;
    // Empty lets the hand-over succeed; otherwise it is the error text that the stub returns.
    QString handOverError;
    // Empty selects the "tmp" folder of the temporary home. Read only when Road() is called.
    QString tempDir;
    // Collects the hand-overs of all roads in a test until it is cleared.
    QList<TCF1Document> handedOver;
    QStringList notes;
    QStringList logs;
    QStringList messages;
};

QString Base64Of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Each title through its whole road: built, written, passed by its published schema, handed over as its
// answer code, and read back by its reader as it was built, with the seller's signature in ЭП.
TEST_F(AnswerRoadTest, EveryTitleRoundTripsThroughItsSchema)
{
    QV_NEEDS_SHARED_DATA();
    for (const char16_t* xsd : {XSD_ON_SCHFDOPPOK, XSD_ON_KORSCHFDOPPOK, XSD_DP_TOVTORGPOK, XSD_DP_REZRUZAK})
        Schema(QString::fromUtf16(xsd));
    Schema(u"ON_NSCHFDOPPOK_1_997_02_05_01_01.xsd"_s);

    // A 10-digit and a 12-digit INN, so that both the organisation's and the entrepreneur's blocks
    // pass through the schemas and the readers.
    for (const QString& profileInn : {u"5001234569"_s, u"500100732259"_s}) {
        SCOPED_TRACE(qPrintable(profileInn));
        inn = profileInn;
        // One road serves all five titles. Its default day, 18 July 2019, keeps the dated answers
        // at 5.01, the version of the schemas installed above.
        const TRoad road = Road();
        TContext context;
        // Time, GUID, version, signature and profile repeat what the road gets from its services.
        // The title built here can therefore be compared field by field with the one the road
        // wrote.
        context.now = NowLocal(road.services);
        context.guid = kGuid;
        context.programVersion = u"1.0.0"_s;
        context.signatureBase64 = Base64Of(kSignature);
        context.profile = Profile(inn);
        QString error;

        {
            const TDocument d = Seller(kUpdSeller, 21);
            TUpdForm form;
            form.ContentsOperation = u"Товары принял без претензий"_s;
            form.Date = QDate(2019, 7, 17);
            // Index 2 is status 3, the one that also writes the organisation's basis, so that
            // field takes part in the round trip.
            form.StatusIndex = 2;
            const TSigned got = SignUpd501(road, d, form);
            ASSERT_TRUE(got.ok) << qPrintable(messages.join(u'\n') + notes.join(u'\n'));
            EXPECT_EQ(got.banner, BannerCommon());
            EXPECT_EQ(got.answerType, DocKind::FromStored(22));
            // The kind is found again from the written file itself, not from what the road
            // reported.
            EXPECT_EQ(Get_PrimeDocType(got.file, DocKinds::None), DocKind::FromStored(22));
            const TSCHFDOPPR seller = PrintTest::ReadFixture(ON_SCHFDOPPR_Read, d.FilePath);
            context.document = d;
            const TSCHFDOPPOK back = PrintTest::ReadFixture(ON_SCHFDOPPOK_Read, got.file);
            // The expected title is built from the seller file as its reader gives it, so a value
            // lost either in writing or in reading shows up as a difference.
            EXPECT_EQ(back, Build_SCHFDOPPOK(seller, context, form));
            EXPECT_EQ(back.ИнфПок.ИдИнфПрод.ЭП, QStringList {Base64Of(kSignature)});
        }
        {
            const TDocument d = Seller(kUkdSeller, 26);
            const TUkdForm form = UkdForm(QDate(2019, 7, 17));
            const TSigned got = SignUkd501(road, d, form);
            ASSERT_TRUE(got.ok) << qPrintable(messages.join(u'\n') + notes.join(u'\n'));
            EXPECT_EQ(got.banner, BannerUkd());
            EXPECT_EQ(Get_PrimeDocType(got.file, DocKinds::None), DocKind::FromStored(27));
            const TKORSCHFDOPPR seller = PrintTest::ReadFixture(KORSCHFDOPPR_Read, d.FilePath);
            context.document = d;
            const TKORSCHFDOPPOK back = PrintTest::ReadFixture(KORSCHFDOPPOK_Read, got.file);
            TKORSCHFDOPPOK built = Build_KORSCHFDOPPOK(seller, context, form);
            // The reader leaves the text-information lists existing, whatever the file holds.
            built.СодФХЖ4.Идентиф = back.СодФХЖ4.Идентиф;
            built.СодФХЖ4.Значен = back.СодФХЖ4.Значен;
            EXPECT_EQ(back, built);
        }
        {
            const TDocument d = Seller(kTorgSeller, 58);
            const TTorgForm form = TorgForm(QDate(2019, 7, 17));
            const TSigned got = SignTorg501(road, d, form);
            ASSERT_TRUE(got.ok) << qPrintable(messages.join(u'\n') + notes.join(u'\n'));
            EXPECT_EQ(Get_PrimeDocType(got.file, DocKinds::None), DocKind::FromStored(59));
            const TTOVTORGPR seller = PrintTest::ReadFixture(TOVTORG_Read, d.FilePath);
            context.document = d;
            const TTOVTORGPOK back = PrintTest::ReadFixture(TOVTORGPOK_Read, got.file);
            EXPECT_EQ(back, Build_TOVTORGPOK(seller, context, form));
        }
        {
            const TDocument d = Seller(kActExecutor, 33);
            // The act road takes no form; its answer depends on the seller file and the context
            // alone.
            const TSigned got = SignAct501(road, d);
            ASSERT_TRUE(got.ok) << qPrintable(messages.join(u'\n') + notes.join(u'\n'));
            EXPECT_EQ(Get_PrimeDocType(got.file, DocKinds::None), DocKind::FromStored(34));
            const TREZRUISP seller = PrintTest::ReadFixture(REZRUISP_Read, d.FilePath);
            context.document = d;
            const TREZRUZAK back = PrintTest::ReadFixture(REZRUZAK_Read, got.file);
            EXPECT_EQ(back, Build_REZRUZAK(seller, context));
        }
        {
            const TDocument d = Seller(kUpd2020Seller, 161);
            TUpd2020Form form;
            // Index 1 is a result with a discrepancy, so the details of the discrepancy document
            // below are written and read back too.
            form.ResultIndex = 1;
            form.DocName = u"Акт о расхождениях"_s;
            form.DocNumber = u"4"_s;
            form.DocDate = QDate(2019, 7, 17);
            form.ContentsOperation = u"Товары принял без претензий"_s;
            const TSigned got = SignUpd2020(road, d, form);
            ASSERT_TRUE(got.ok) << qPrintable(messages.join(u'\n') + notes.join(u'\n'));
            EXPECT_EQ(got.answerType, DocKind::FromStored(162));
            // Handed over and gone from the user's temporary folder.
            EXPECT_FALSE(QFileInfo::exists(got.file));
            ASSERT_FALSE(handedOver.isEmpty());
            EXPECT_EQ(handedOver.last().PrimeDocType, DocKind::FromStored(162));
            EXPECT_EQ(handedOver.last().FileGUID, kGuid);
            // Its copy under "out/" takes the file's own name: the file is named as its ИдФайл.
            EXPECT_EQ(QFileInfo(handedOver.last().FileAddress).fileName(), handedOver.last().FileName);
            const TNSCHFDOPPR seller = PrintTest::ReadFixture(ON_NSCHFDOPPR_Read, d.FilePath);
            context.document = d;
            // The road has already deleted its own file, so the title is read from the copy the
            // stub kept. That copy is replaced at each hand-over and here still holds this answer.
            const TNSCHFDOPPOK back = PrintTest::ReadFixture(ON_NSCHFDOPPOK_Read, home.path(u"sent.xml"_s));
            TNSCHFDOPPOK built;
            ASSERT_TRUE(Build_NSCHFDOPPOK(seller, context, form, built, error));
            EXPECT_EQ(back, built);
        }
    }
    // Each hand-over: the answer's own name, from the own participant to the seller, under the seller.
    ASSERT_EQ(handedOver.size(), 10);
    // Five titles for each of two INNs make the ten hand-overs, and the first of them is the УПД
    // answer for the 10-digit INN.
    const TCF1Document& upd = handedOver.first();
    EXPECT_EQ(upd.FileName, u"ON_SCHFDOPPOK_2VQ1001_2VQ2002_20190718_"_s + kGuid + u".xml"_s);
    EXPECT_EQ(upd.FileGUID, kGuid);
    EXPECT_EQ(upd.PrimeDocType, DocKind::FromStored(22));
    // The answer's author is the recipient of the seller document, the swap already seen in the
    // 2020 builder.
    EXPECT_EQ(upd.IdAuthor, u"2VQ2002"_s);
    EXPECT_EQ(upd.IdRecipient, u"2VQ1001"_s);
    EXPECT_EQ(upd.ParentType, DocKind::FromStored(21));
    EXPECT_EQ(upd.ParentGUID, u"5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s);
    EXPECT_EQ(upd.RequestSig, 0);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

// The УКД, TORG-12 and act answers made today carry 5.02. Without an installed 5.02 schema the check says
// which schema is missing and how to install it (never that 5.02 is a wrong version) and nothing is handed
// over; with one derived from the published 5.01 schema and installed as the lookup expects, each road
// runs to the handed-over file.
TEST_F(AnswerRoadTest, TodaysAnswersNeedThe502Schema)
{
    QV_NEEDS_SHARED_DATA();
    enum class Kind { Ukd, Torg, Act };
    struct Row
    {
        Kind kind;
        QString published; // the 5.01 schema installed
        QString lookedFor; // the 5.02 schema the lookup names
        int answer;
    };
    const Row rows[] = {
        {Kind::Ukd, u"ON_KORSCHFDOPPOK_1_996_02_05_01_03.xsd"_s, u"ON_KORSCHFDOPPOK_1_996_02_05_02_01.xsd"_s, 27},
        {Kind::Torg, QString::fromUtf16(XSD_DP_TOVTORGPOK), u"DP_TOVTORGPOK_1_992_02_05_02_01.xsd"_s, 59},
        {Kind::Act, QString::fromUtf16(XSD_DP_REZRUZAK), u"DP_REZRUZAK_1_990_02_05_02_01.xsd"_s, 34},
    };
    // The real day, so this test needs a machine clock set to 19 July 2019 or later; before that
    // the answers would be 5.01 and pass the installed schema.
    const QDate today = QDate::currentDate();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lookedFor.toStdString());
        // Clears what the previous row installed, its derived 5.02 schema included, so that each
        // row starts with the 5.01 schema alone.
        QDir(home.path(u"xsd"_s)).removeRecursively();
        Schema(r.published);
        // Runs one road from scratch: both lists are emptied and the seller file is copied again.
        // The counts checked after each call therefore belong to that call, before and after the
        // 5.02 schema is installed.
        const auto sign = [&] {
            messages.clear();
            handedOver.clear();
            return r.kind == Kind::Ukd ? SignUkd501(Road(today), Seller(kUkdSeller, 26), UkdForm(today))
                : r.kind == Kind::Torg ? SignTorg501(Road(today), Seller(kTorgSeller, 58), TorgForm(today))
                                       : SignAct501(Road(today), Seller(kActExecutor, 33));
        };
        EXPECT_FALSE(sign().ok);
        EXPECT_TRUE(handedOver.isEmpty());
        ASSERT_EQ(messages.size(), 1);
        const QString& text = messages.first();
        EXPECT_TRUE(text.startsWith(u"Проверка формата: \r\nНе установлена схема ФНС для этого документа (КНД "_s))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(u", версия формата 5.02): в папке "_s + home.path(u"xsd/"_s))) << qPrintable(text);
        EXPECT_TRUE(text.contains(r.lookedFor)) << qPrintable(text);
        EXPECT_TRUE(text.contains(u"scripts/install-schemas.sh"_s)) << qPrintable(text);
        EXPECT_FALSE(text.contains(u"допустимы"_s)) << qPrintable(text);

        // An empty result would mean that no schema was derived, and the second run would then
        // fail for a reason unrelated to the road.
        ASSERT_FALSE(DeriveSchema502(home, r.published, u"xsd/"_s + r.lookedFor).isEmpty());
        const TSigned got = sign();
        ASSERT_TRUE(got.ok) << qPrintable(messages.join(u'\n') + notes.join(u'\n'));
        ASSERT_EQ(handedOver.size(), 1);
        EXPECT_EQ(handedOver.first().PrimeDocType, DocKind::FromStored(r.answer));
        QString version;
        // Read from the copy the stub kept, so the version is checked in what was sent and not
        // only in what was built.
        Get_XMLTagValue(home.path(u"sent.xml"_s), u"ВерсФорм"_s, 10, version);
        EXPECT_EQ(version, u"5.02"_s);
    }
}

// Every row of the failure table in each column: what is logged first, the notification and the message
// window; the document is never handed over.
TEST_F(AnswerRoadTest, FailureTable)
{
    QV_NEEDS_SHARED_DATA();
    for (const char16_t* xsd : {XSD_ON_SCHFDOPPOK, XSD_ON_KORSCHFDOPPOK, XSD_DP_TOVTORGPOK, XSD_DP_REZRUZAK})
        Schema(QString::fromUtf16(xsd));
    enum class Fault { Read, Profile, Signature, Write, Schema, HandOver };
    enum class Kind { Upd, Ukd, Torg, Act };
    struct Row
    {
        Kind kind;
        Fault fault;
        // Empty means that the log is not checked for this row, not that it has to stay empty. An
        // empty note or message below does demand that none appeared.
        QString firstLog; // the start of the first log line
        QString note; // "caption | text" start; empty: none
        QString message; // start of the message; empty: none
    };
    // Cut off inside the ID because lines are compared by their start only.
    const QString profile = u"Не найдена информация в профиле пользователя ЭДО [2VQ"_s;
    // Holds the full line, so these rows also check the 20 seconds the notification is shown.
    const QString hand = u"Отправка запроса | папка недоступна | 20"_s;
    // Six faults for each of four kinds, 24 rows. A failed format check is the only fault that
    // opens the message window; the others end in one notification.
    const Row rows[] = {
        {Kind::Upd, Fault::Read, u"["_s, u"Чтение УПД. Ошибка | "_s, {}},
        {Kind::Ukd, Fault::Read, u"["_s, u"Чтение УКД. Ошибка | "_s, {}},
        {Kind::Torg, Fault::Read, u"Чтение "_s, u"Ошибка при чтении документа | "_s, {}},
        {Kind::Act, Fault::Read, u"Чтение "_s, u"Ошибка при чтении документа | "_s, {}},
        {Kind::Upd, Fault::Profile, profile, u"Чтение профиля | "_s + profile, {}},
        {Kind::Ukd, Fault::Profile, profile, u"Чтение профиля | "_s + profile, {}},
        {Kind::Torg, Fault::Profile, profile, u"Чтение профиля | "_s + profile, {}},
        {Kind::Act, Fault::Profile, profile, u"Чтение профиля | "_s + profile, {}},
        {Kind::Upd, Fault::Signature, {}, u"Ошибка чтения файла подписи | "_s, {}},
        {Kind::Ukd, Fault::Signature, u"BinFileToBase64Text("_s, u"УКД. Конвертирование файла эл.подписи | Ошибка: "_s,
            {}},
        {Kind::Torg, Fault::Signature, {}, u"Ошибка чтения файла подписи | "_s, {}},
        {Kind::Act, Fault::Signature, {}, u"Ошибка чтения файла подписи | "_s, {}},
        {Kind::Upd, Fault::Write, {}, u"Создание ответного файла | "_s, {}},
        {Kind::Ukd, Fault::Write, u"KORSCHFDOPPOK_Save(ON_KORSCHFDOPPOK_2VQ1001_2VQ2002_20190718_"_s,
            u"УКД. Конвертирование файла эл.подписи | Ошибка: "_s, {}},
        {Kind::Torg, Fault::Write, u"TOVTORGPOK_Save - ошибка: "_s, u"Сохранение документа | "_s, {}},
        {Kind::Act, Fault::Write, u"REZRUZAK_Save - ошибка: "_s, u"Сохранение документа | "_s, {}},
        {Kind::Upd, Fault::Schema, u"УПД. Проверка XML по схеме. Ошибка: "_s, {}, u"Проверка формата: \r\n"_s},
        {Kind::Ukd, Fault::Schema, u"УКД. Проверка XML по схеме. Ошибка: "_s, {}, u"Проверка формата: \r\n"_s},
        {Kind::Torg, Fault::Schema, u"Ошибка при проверке титула покупателя ["_s, {}, u"Проверка формата: \r\n"_s},
        {Kind::Act, Fault::Schema, u"Ошибка при проверке титула покупателя ["_s, {}, u"Проверка формата: \r\n"_s},
        {Kind::Upd, Fault::HandOver, {}, hand, {}},
        {Kind::Ukd, Fault::HandOver, {}, hand, {}},
        {Kind::Torg, Fault::HandOver, {}, hand, {}},
        {Kind::Act, Fault::HandOver, {}, hand, {}},
    };
    // A plain file standing where a folder is expected. No path below it can be created, so
    // writing fails whatever rights the user running the test has.
    const QString blocker = home.path(u"not-a-folder"_s);
    // The temporary object creates the empty file and closes it at the end of the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    for (const Row& r : rows) {
        // Prints positions in the two enums, so "1/3" is the УКД with the Write fault.
        SCOPED_TRACE(std::to_string(int(r.kind)) + "/" + std::to_string(int(r.fault)));
        notes.clear();
        logs.clear();
        messages.clear();
        handedOver.clear();
        // These three fields are set in every pass, to the faulty value or back to normal, so a
        // fault cannot carry over into the next row.
        profileFound = r.fault != Fault::Profile;
        handOverError = r.fault == Fault::HandOver ? u"папка недоступна"_s : QString();
        tempDir = r.fault == Fault::Write ? blocker + u"/"_s : QString();
        const QString source = r.kind == Kind::Upd ? kUpdSeller
            : r.kind == Kind::Ukd                  ? kUkdSeller
            : r.kind == Kind::Torg                 ? kTorgSeller
                                                   : kActExecutor;
        const int type = r.kind == Kind::Upd ? 21 : r.kind == Kind::Ukd ? 26 : r.kind == Kind::Torg ? 58 : 33;
        // Leaves out the ".sig" only for the Signature fault. For the Read fault the copy is made
        // all the same, and the path is then pointed at a file that does not exist.
        TDocument d = Seller(source, type, r.fault != Fault::Signature);
        if (r.fault == Fault::Read)
            d.FilePath = home.path(u"in/missing.xml"_s);
        // Today's clock makes the dated answers 5.02, which the installed schemas refuse; the УПД answer
        // copies its seller's version, so its seller says 5.02.
        if (r.fault == Fault::Schema && r.kind == Kind::Upd) {
            QFile file(d.FilePath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            file.close();
            // Works on the raw bytes because the pattern is plain ASCII, whatever the encoding of
            // the rest. It matches the value without naming the attribute, so each one equal to
            // 5.01 changes.
            bytes.replace("=\"5.01\"", "=\"5.02\"");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // The real day is used for the Schema fault only; like the 5.02 test, it needs a clock at
        // 19 July 2019 or later. The other faults keep 5.01, so they cannot fail on the version.
        const TRoad road = Road(r.fault == Fault::Schema ? QDate::currentDate() : QDate(2019, 7, 18));
        TUpdForm upd;
        upd.ContentsOperation = u"Товары принял"_s;
        upd.Date = QDate(2019, 7, 17);
        const TUkdForm ukd = UkdForm(QDate(2019, 7, 17));
        TTorgForm torg;
        torg.ContentsOperation = u"Товары принял без претензий"_s;
        torg.DateAccept = QDate(2019, 7, 17);
        const TSigned got = r.kind == Kind::Upd ? SignUpd501(road, d, upd)
            : r.kind == Kind::Ukd               ? SignUkd501(road, d, ukd)
            : r.kind == Kind::Torg              ? SignTorg501(road, d, torg)
                                                : SignAct501(road, d);
        EXPECT_FALSE(got.ok);
        // The stub records a document before it refuses it, so the HandOver rows have one entry
        // and the others none.
        EXPECT_EQ(handedOver.size(), r.fault == Fault::HandOver ? 1 : 0);
        if (!r.firstLog.isEmpty()) {
            ASSERT_FALSE(logs.isEmpty());
            EXPECT_TRUE(logs.first().startsWith(r.firstLog)) << qPrintable(logs.first());
        }
        if (r.note.isEmpty()) {
            EXPECT_TRUE(notes.isEmpty()) << qPrintable(notes.join(u'\n'));
        } else {
            // Exactly one notification: a road has to stop at its first failure and not report
            // follow-up errors.
            ASSERT_EQ(notes.size(), 1);
            EXPECT_TRUE(notes.first().startsWith(r.note)) << qPrintable(notes.first());
        }
        if (r.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.first().startsWith(r.message)) << qPrintable(messages.first());
            // The whole text is logged, since the per-run folder is gone when anyone looks.
            EXPECT_TRUE(logs.filter(u"Содержимое файла: <?xml"_s).size() == 1) << qPrintable(logs.join(u'\n'));
        }
    }
}

// The participant IDs of the seller's file become the answer's file name: one that is not an ID stops the
// answer where the file is read.
TEST_F(AnswerRoadTest, SellerIdsAreCheckedBeforeTheyNameAFile)
{
    TDocument d = Seller(kUpdSeller, 21);
    QFile file(d.FilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decoded first because the attribute's name is Cyrillic: its bytes in the file differ from
    // those of the literal, so a search in the raw bytes would find nothing. The text is encoded
    // back before it is written.
    QString text = Cp1251::decode(file.readAll());
    file.close();
    // With this ID in it, the answer's file name would contain a path step up out of its folder.
    text.replace(u"ИдОтпр=\"2VQ1001\""_s, u"ИдОтпр=\"../1001\""_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Cp1251::encode(text));
    file.close();
    // No schema is installed here and none is needed, because the road has to stop while reading
    // the file.
    EXPECT_FALSE(SignUpd501(Road(), d, {}).ok);
    EXPECT_EQ(notes, QStringList {u"Чтение УПД. Ошибка | Некорректный идентификатор участника ЭДО [../1001] | 20"_s});
    // A road is given only the kinds it answers.
    notes.clear();
    // The file still has the bad ID, yet the message is now about the kind, so the road checks the
    // kind before the IDs.
    d.FILETYPE = DocKind::FromStored(26);
    EXPECT_FALSE(SignUpd501(Road(), d, {}).ok);
    EXPECT_EQ(notes, QStringList {u"Чтение УПД. Ошибка | Не поддерживается | 20"_s});
    EXPECT_TRUE(handedOver.isEmpty());
    // Neither refusal may leave a folder or a file behind in the temporary directory.
    EXPECT_TRUE(QDir(home.path(u"tmp"_s)).isEmpty());
}

// The remembered receiving person: stored only after a passed check with its box on, each field under its
// key; a value the ini cannot hold is left out alone.
TEST_F(AnswerRoadTest, RememberedReceivingPerson)
{
    QV_NEEDS_SHARED_DATA();
    const TDocument d = Seller(kTorgSeller, 58);
    TTorgForm form = TorgForm(QDate(2019, 7, 17));
    form.Patronymic = u"Ильич"_s;
    form.Position = u"Кладовщик"_s;
    form.AddInfo = u"склад 2"_s;
    const TRoad road = Road();
    const QString section = QString::fromUtf16(kPersonSection);

    // No schema: the check fails and nothing is stored.
    EXPECT_FALSE(SignTorg501(road, d, form).ok);
    // Distinct marker values. Reading leaves a field as it was when its key is not stored, so "a"
    // still standing afterwards shows that nothing was saved.
    TRememberedPerson read {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    ReadSettings(section, road.iniFile, read);
    EXPECT_EQ(read.Family, u"a"_s);

    Schema(QString::fromUtf16(XSD_DP_TOVTORGPOK));
    // The road succeeds this time, so the marker that survives below shows that a passed check is
    // not enough while the box is off.
    form.PersonShown = false;
    ASSERT_TRUE(SignTorg501(road, d, form).ok);
    ReadSettings(section, road.iniFile, read);
    EXPECT_EQ(read.Family, u"a"_s);

    form.PersonShown = true;
    ASSERT_TRUE(SignTorg501(road, d, form).ok);
    ReadSettings(section, road.iniFile, read);
    EXPECT_EQ(read.Family, u"Смирнов"_s);
    EXPECT_EQ(read.Name, u"Иван"_s);
    EXPECT_EQ(read.Patronymic, u"Ильич"_s);
    // The form's Position is kept in the field named Status.
    EXPECT_EQ(read.Status, u"Кладовщик"_s);
    EXPECT_EQ(read.AddInfo, u"склад 2"_s);

    // A line break inside AddInfo is what the ini cannot hold. The empty patronymic is an ordinary
    // value and has to be stored.
    TRememberedPerson broken {u"Орлов"_s, u"Пётр"_s, {}, u"Кладовщик"_s, u"строка 1\nстрока 2"_s};
    logs.clear();
    SaveSettings(section, road.iniFile, broken, hooks.log);
    // One line, naming section and key: the other four fields are saved without complaint.
    EXPECT_EQ(logs, QStringList {u"Не удалось сохранить в настройках TOVTORGPR_PersonReceiveGoods/AddInfo"_s});
    TRememberedPerson again;
    ReadSettings(section, road.iniFile, again);
    EXPECT_EQ(again.Family, u"Орлов"_s);
    // "Ильич" was stored before, so an empty result means that the empty value replaced it.
    EXPECT_EQ(again.Patronymic, QString());
    // The refused value leaves the earlier one in place instead of clearing it.
    EXPECT_EQ(again.AddInfo, u"склад 2"_s);

    // Another section is neither read nor written.
    TRememberedPerson other {u"x"_s, {}, {}, {}, {}};
    SaveSettings(u"Main"_s, road.iniFile, other, hooks.log);
    ReadSettings(u"Main"_s, road.iniFile, other);
    // INI_Read returns the given default, so the key was not written under "Main".
    EXPECT_EQ(INI_Read(u"Main"_s, u"Family"_s, u"-"_s, road.iniFile), u"-"_s);
}

// The 2020 answer's failures, each in its message window; nothing is handed over but by the last row.
TEST_F(AnswerRoadTest, Upd2020Failures)
{
    QV_NEEDS_SHARED_DATA();
    enum class Fault { NoResult, BadId, Profile, Signature, Write, Schema, HandOver };
    struct Row
    {
        Fault fault;
        QString message;
        QString firstLog;
    };
    // Unlike the 5.01 roads, this one reports its failures in the message window, the missing
    // profile and the refused hand-over included.
    const Row rows[] = {
        {Fault::NoResult, u"Документ не сформирован\r\nУкажите \"Итог приёмки\""_s, {}},
        {Fault::BadId, u"Документ не сформирован\r\nНекорректный идентификатор участника ЭДО [2VQ 1001]"_s, {}},
        {Fault::Profile, u"Документ не сформирован\r\nНе найдена информация в профиле пользователя ЭДО [2VQ2002]"_s,
            u"Не найдена информация в профиле пользователя ЭДО [2VQ2002]"_s},
        {Fault::Signature, u"Документ не сформирован\r\n"_s, {}},
        {Fault::Write, u"Исключение при сохранении в файл: "_s, {}},
        {Fault::Schema, u"Проверка формата: \r\n"_s, u"УПД. Проверка XML по схеме. Ошибка: "_s},
        {Fault::HandOver, u"Документ не отправлен:\r\nпапка недоступна"_s, {}},
    };
    const QString blocker = home.path(u"not-a-folder"_s);
    QFile(blocker).open(QIODevice::WriteOnly);
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.fault));
        logs.clear();
        messages.clear();
        handedOver.clear();
        // Emptied for each row, so the Schema fault finds no schema although earlier rows
        // installed it.
        QDir(home.path(u"xsd"_s)).removeRecursively();
        if (r.fault != Fault::Schema)
            Schema(u"ON_NSCHFDOPPOK_1_997_02_05_01_01.xsd"_s);
        profileFound = r.fault != Fault::Profile;
        handOverError = r.fault == Fault::HandOver ? u"папка недоступна"_s : QString();
        TDocument d = Seller(kUpd2020Seller, 161, r.fault != Fault::Signature);
        if (r.fault == Fault::BadId)
            d.ID_AUTHOR = u"2VQ 1001"_s;
        TRoad road = Road();
        // Replaces the path on this road only. The lambda holds blocker by reference, which is
        // fine because blocker outlives the loop.
        if (r.fault == Fault::Write)
            road.tmpFile = [&blocker] { return blocker + u"/answer.tmp"_s; };
        TUpd2020Form form;
        // -1 stands for a list with nothing selected and has to be refused, the same as the form's
        // default.
        form.ResultIndex = r.fault == Fault::NoResult ? -1 : 0;
        form.ContentsOperation = u"Товары принял без претензий"_s;
        const TSigned got = SignUpd2020(road, d, form);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(handedOver.size(), r.fault == Fault::HandOver ? 1 : 0);
        // One window in each row, and no notification beside it, as the last check of the loop
        // confirms.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(r.message)) << qPrintable(messages.first());
        if (!r.firstLog.isEmpty()) {
            ASSERT_FALSE(logs.isEmpty());
            EXPECT_TRUE(logs.first().startsWith(r.firstLog)) << qPrintable(logs.first());
        }
        EXPECT_TRUE(notes.isEmpty());
    }
}

// The legacy answers through their writers: the waybill's unchecked warrant box sends no warrant even with
// its fields filled; a failure is the warning's text; the act answer is written and handed over.
TEST_F(AnswerRoadTest, LegacyAnswers)
{
    QV_NEEDS_SHARED_DATA();
    Schema(QString::fromUtf16(XSD_DP_PTORG12));
    Schema(QString::fromUtf16(XSD_DP_ZAKTPRM));
    TDocument torg = Seller(
        PrintTest::DocumentsData(u"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.xml"_s),
        50);
    // Swaps the IDs that Seller() filled in, so that the author is the second ID in this fixture's
    // file name.
    torg.ID_AUTHOR = u"2VQ2002"_s;
    torg.ID_RECIPIENT = u"2VQ1001"_s;
    TLegacyTorgForm form;
    form.Consignee = {1, {}, u"Смирнов"_s, u"Иван"_s, {}, u"Кладовщик"_s, {}};
    form.ConsigneeDate = QDate(2024, 3, 21);
    form.WarrantIssuer = {1, {}, u"Орлов"_s, u"Пётр"_s, {}, u"Директор"_s, {}};
    form.WarrantOrganization = u"ООО Ромашка"_s;
    form.WarrantNumber = u"12"_s;
    form.WarrantDate = u"20.03.2024"_s;
    // The warrant's fields are the same in both passes, so its element in the file can only depend
    // on the box.
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        form.WarrantChecked = checked;
        const TSigned got = SignLegacyTorg12(Road(), torg, form);
        ASSERT_TRUE(got.ok) << qPrintable(got.warning);
        EXPECT_EQ(got.banner, BannerLegacyTorg12());
        EXPECT_EQ(XmlFileText(got.file).contains(u"<Доверенность"_s), checked);
        // Code 51 is the answer to seller code 50, which the table test lists without an answer
        // code.
        EXPECT_EQ(handedOver.last().PrimeDocType, DocKind::FromStored(51));
    }
    // The IDs on the card are checked here, not those inside the file as in the УПД test.
    torg.ID_AUTHOR = u"../x"_s;
    const TSigned refused = SignLegacyTorg12(Road(), torg, form);
    EXPECT_FALSE(refused.ok);
    // Legacy roads return their failure in the result for the caller to show, and log a shorter
    // form of the same reason.
    EXPECT_EQ(refused.warning,
        u"ТОРГ12. Титул покупателя\r\nПри проверке документа выявлена ошибка: \r\nНекорректный идентификатор участника "
        u"ЭДО [../x]"_s);
    EXPECT_EQ(logs.last(), u"ТОРГ12. Титул покупателя. Ошибка: Некорректный идентификатор участника ЭДО [../x]"_s);

    // Keeps the IDs as Seller() sets them, and like the 5.01 act this road takes no form.
    const TDocument act = Seller(
        PrintTest::DocumentsData(u"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D.xml"_s),
        30);
    const TSigned signedAct = SignLegacyAct(Road(), act);
    ASSERT_TRUE(signedAct.ok) << qPrintable(signedAct.warning);
    EXPECT_EQ(signedAct.banner, BannerCommon());
    EXPECT_EQ(handedOver.last().PrimeDocType, DocKind::FromStored(31));
}

// The legacy TORG-12 warrant: emptied while its box is off, "1899" as the empty date.
TEST(AnswerTitleBuilders, LegacyWarrant)
{
    // WarrantChecked is not set, so the first call below runs with the form's default, which is
    // off.
    TLegacyTorgForm form;
    form.Accepted.Фамилия = u"Смирнов"_s;
    form.WarrantIssuer.Фамилия = u"Орлов"_s;
    form.WarrantOrganization = u"ООО Ромашка"_s;
    form.WarrantNumber = u"12"_s;
    form.WarrantDate = u"30.12.1899"_s;
    form.WarrantInfo = u"доп"_s;
    // All the warrant's fields are filled by now, so empty ones in the result show that the box
    // decides and not the contents.
    TWarrant_info w = LegacyWarrant(form);
    EXPECT_TRUE(w.Organisation.isEmpty() && w.Number.isEmpty() && w.Holder.Фамилия.isEmpty());
    form.WarrantChecked = true;
    w = LegacyWarrant(form);
    EXPECT_EQ(w.Organisation, u"ООО Ромашка"_s);
    // The warrant's holder is the person who accepted the goods, taken from Accepted and not from
    // a warrant field of its own.
    EXPECT_EQ(w.Holder.Фамилия, u"Смирнов"_s);
    EXPECT_EQ(w.Issuer.Фамилия, u"Орлов"_s);
    // 30 December 1899 is day zero of OLE Automation dates, the form an unset date takes; it
    // becomes an empty string instead of being printed. The real date below passes through
    // unchanged.
    EXPECT_EQ(w.Date, QString());
    form.WarrantDate = u"01.02.2024"_s;
    EXPECT_EQ(LegacyWarrant(form).Date, u"01.02.2024"_s);
}

} // namespace
