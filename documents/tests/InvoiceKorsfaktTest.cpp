#include "InvoiceKorsfakt.h"
#include "DerivedSchema.h"
#include "ExactDecimal.h"
#include "GoodsAmounts.h"
#include "ServicesStub.h"

#include "TempHome.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSource = u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
const QString kSourceGuid = u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
const QString kGuid = u"11111111-2222-4333-8444-555555555555"_s;

TKorsfaktRow Row(const QString& count1, const QString& count2, const QString& price, const QString& rate,
    const QString& without, const QString& tax, const QString& with)
{
    TKorsfaktRow r;
    r.count1 = count1;
    r.count2 = count2;
    r.price1 = r.price2 = price;
    r.nds1 = r.nds2 = rate;
    r.summa_without_nds.v1 = without;
    r.summa_nds.v1 = tax;
    r.summa_product_with_nds.v1 = with;
    r.excise.v1 = r.excise.v2 = u"без акциза"_s;
    return r;
}

// The writer puts amounts in its money form ("13300.00"): both sides compared by their values.
void SameAmountForm(TKORSCHFDOPPR& rec)
{
    const auto value = [](QString& text) {
        if (const auto d = ExactDecimal::Parse(text))
            text = d->Text();
    };
    for (TKORSCHFDOPPR_Item& item : rec.ТаблКСчФ.СведТов) {
        for (XString* x : {&item.КолТов, &item.ЦенаТов}) {
            value(x->До);
            value(x->После);
        }
        for (XString3* x : {&item.СтТовБезНДС, &item.Акциз, &item.СумНал, &item.СтТовУчНал}) {
            for (QString* t : {&x->До, &x->После, &x->Ум, &x->Увел})
                value(*t);
        }
    }
    for (TSumDelta* sum : {&rec.ТаблКСчФ.ВсегоУвел, &rec.ТаблКСчФ.ВсегоУм}) {
        for (QString* t : {&sum->СтТовУчНалВсего, &sum->СтТовБезНДСВсего, &sum->СумНал})
            value(*t);
    }
}

} // namespace

// The after-values are worked as the УПД window works them: "N%" taxes the amount, "N/(100+N)" finds the tax
// inside it. A row whose count, price and rate are as before keeps its before-values to the kopeck, however
// they were rounded, and corrects nothing.
TEST(KorsfaktRefresh, AfterValuesAndDifferences)
{
    const struct
    {
        const char* name;
        TKorsfaktRow row;
        QString count, price; // after, as written
        QString without, tax, with; // after-values
        QString m, p; // differences of the amount with tax
        QString taxM, taxP;
    } cases[] = {
        {"10 to 8 at 100 and 20%: 200, 40 and 240 less",
            Row(u"10"_s, u"8"_s, u"100"_s, u"20%"_s, u"1000"_s, u"200"_s, u"1200"_s), u"8"_s, u"100"_s, u"800"_s,
            u"160"_s, u"960"_s, u"240"_s, QString(), u"40"_s, QString()},
        {"growth goes into the increases", Row(u"1"_s, u"2"_s, u"50"_s, u"10%"_s, u"50"_s, u"5"_s, u"55"_s), u"2"_s,
            u"50"_s, u"100"_s, u"10"_s, u"110"_s, QString(), u"55"_s, QString(), u"5"_s},
        {"10/110: the tax is inside price times count",
            Row(u"1"_s, u"2"_s, u"11"_s, u"10/110"_s, u"10"_s, u"1"_s, u"11"_s), u"2"_s, u"11"_s, u"20"_s, u"2"_s,
            u"22"_s, QString(), u"11"_s, QString(), u"1"_s},
        {"18/118 from nothing before", Row(u"2"_s, u"3"_s, u"1.9666"_s, u"18/118"_s, u""_s, u""_s, u""_s), u"3"_s,
            u"1.9666"_s, u"5"_s, u"0.9"_s, u"5.9"_s, QString(), u"5.9"_s, QString(), u"0.9"_s},
        {"20/120 rounded half up", Row(u"2"_s, u"3"_s, u"1.17"_s, u"20/120"_s, u"1.95"_s, u"0.39"_s, u"2.34"_s), u"3"_s,
            u"1.17"_s, u"2.92"_s, u"0.59"_s, u"3.51"_s, QString(), u"1.17"_s, QString(), u"0.2"_s},
        {"an untaxed rate keeps its text for the tax",
            Row(u"2"_s, u"3,5"_s, u"10"_s, u"без НДС"_s, u"20"_s, u"без НДС"_s, u"20"_s), u"3.5"_s, u"10"_s, u"35"_s,
            u"без НДС"_s, u"35"_s, QString(), u"15"_s, u"0"_s, QString()},
        {"a rate typed otherwise is the rate it names",
            Row(u"1"_s, u"2"_s, u"1 000,5"_s, u"20 %"_s, u"1000.5"_s, u"200.1"_s, u"1200.6"_s), u"2"_s, u"1000.5"_s,
            u"2001"_s, u"400.2"_s, u"2401.2"_s, QString(), u"1200.6"_s, QString(), u"200.1"_s},
        // Untouched rows: worked again, 3 × 33.335 at 10/110 gave 100.01 without tax and 9.09 to pay.
        {"untouched 10/110", Row(u"3"_s, u"3"_s, u"33.335"_s, u"10/110"_s, u"90.92"_s, u"9.09"_s, u"100.01"_s), u"3"_s,
            u"33.335"_s, u"90.92"_s, u"9.09"_s, u"100.01"_s, u"0"_s, QString(), u"0"_s, QString()},
        {"untouched 20/120", Row(u"2"_s, u"2"_s, u"1.17"_s, u"20/120"_s, u"1.95"_s, u"0.39"_s, u"2.34"_s), u"2"_s,
            u"1.17"_s, u"1.95"_s, u"0.39"_s, u"2.34"_s, u"0"_s, QString(), u"0"_s, QString()},
        {"untouched, rounded by another program",
            Row(u"3"_s, u"3"_s, u"12,5"_s, u"20%"_s, u"37.50"_s, u"7.49"_s, u"44.99"_s), u"3"_s, u"12,5"_s, u"37.50"_s,
            u"7.49"_s, u"44.99"_s, u"0"_s, QString(), u"0"_s, QString()},
        // The tax agent's rate carries no tax of the seller's, as in the УПД window.
        {"untouched at the tax agent's rate",
            Row(u"3"_s, u"3"_s, u"12.5"_s, kTaxAgentRate, u"37.50"_s, u"0.00"_s, u"37.50"_s), u"3"_s, u"12.5"_s,
            u"37.50"_s, u"0.00"_s, u"37.50"_s, u"0"_s, QString(), u"0"_s, QString()},
        {"a count changed at the tax agent's rate",
            Row(u"3"_s, u"2"_s, u"12.5"_s, kTaxAgentRate, u"37.50"_s, u"0.00"_s, u"37.50"_s), u"2"_s, u"12.5"_s,
            u"25"_s, u"0"_s, u"25"_s, u"12.5"_s, QString(), u"0"_s, QString()},
        // Worked again, this row would come out 37.5 / 7.5 / 45: only its being untouched keeps the figures.
        {"the same count typed otherwise is untouched",
            Row(u"3"_s, u"3,0"_s, u"12,5"_s, u"20%"_s, u"37.50"_s, u"7.49"_s, u"44.99"_s), u"3"_s, u"12,5"_s,
            u"37.50"_s, u"7.49"_s, u"44.99"_s, u"0"_s, QString(), u"0"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKorsfaktRow row = c.row;
        TKorsfaktCheck failure;
        ASSERT_TRUE(RefreshKorsfaktRow(row, failure)) << qPrintable(failure.text);
        EXPECT_EQ(row.count2, c.count);
        EXPECT_EQ(row.price2, c.price);
        EXPECT_EQ(row.summa_without_nds.v2, c.without);
        EXPECT_EQ(row.summa_nds.v2, c.tax);
        EXPECT_EQ(row.summa_product_with_nds.v2, c.with);
        EXPECT_EQ(row.summa_product_with_nds.m, c.m);
        EXPECT_EQ(row.summa_product_with_nds.p, c.p);
        EXPECT_EQ(row.summa_nds.m, c.taxM);
        EXPECT_EQ(row.summa_nds.p, c.taxP);
        EXPECT_EQ(row.excise.m, u"0"_s) << "an unchanged excise text is an equal pair";
        EXPECT_TRUE(row.excise.p.isEmpty());
        // Each line of the row adds up: without tax and tax make the amount with tax.
        const auto sum = [](const QString& a, const QString& b) {
            return ExactDecimal::ParseOrZero(a) + ExactDecimal::ParseOrZero(b);
        };
        EXPECT_EQ(
            sum(row.summa_without_nds.p, row.summa_nds.p), ExactDecimal::ParseOrZero(row.summa_product_with_nds.p));
        EXPECT_EQ(
            sum(row.summa_without_nds.m, row.summa_nds.m), ExactDecimal::ParseOrZero(row.summa_product_with_nds.m));
    }
}

// A count, a price or a rate the recomputing cannot work is refused naming the row and the edit, and the row
// keeps what it held; the rows after it are not reached.
TEST(KorsfaktRefresh, RefusesWhatItCannotCompute)
{
    const struct
    {
        const char* name;
        QString count, price, rate;
        QString text, field;
    } cases[] = {
        {"no number", u"x"_s, u"10"_s, u"20%"_s, u"Товары, строка 2, «Количество»: «x» — не число"_s, u"count2"_s},
        {"too many decimals", u"1"_s, u"0,123456789012"_s, u"20%"_s,
            u"Товары, строка 2, «Цена»: после запятой допускается знаков: 11"_s, u"price2"_s},
        {"a rate of no list", u"1"_s, u"10"_s, u"7%"_s,
            u"Товары, строка 2, «НДС»: ставку «7%» корректировочный документ не принимает, укажите одну из ставок: "
            u"20%, 10%, 0%, без НДС, 20/120, 10/110, 18%, 18/118, НДС исчисляется налоговым агентом"_s,
            u"nds2"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TKorsfaktRow> rows(3, Row(u"3"_s, u"3"_s, u"10"_s, u"20%"_s, u"30"_s, u"6"_s, u"36"_s));
        for (int i = 0; i < 3; ++i)
            rows[size_t(i)].id = i + 1;
        rows[1].count2 = c.count;
        rows[1].price2 = c.price;
        rows[1].nds2 = c.rate;
        rows[2].count2 = u"1"_s;
        const TKorsfaktRow held = rows[1];
        TKorsfaktCheck failure;
        EXPECT_FALSE(RefreshKorsfaktRows(rows, failure));
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(failure.field, c.field);
        EXPECT_EQ(failure.row, 1);
        EXPECT_EQ(failure.page, 0);
        EXPECT_EQ(rows[1].count2, held.count2);
        EXPECT_EQ(rows[1].summa_product_with_nds.v2, held.summa_product_with_nds.v2);
        EXPECT_EQ(rows[2].summa_product_with_nds.v2, QString()) << "the row after the refused one is not reached";
    }
}

TEST(KorsfaktCheck, RefusesInTheFormsOrder)
{
    TKorsfaktForm valid;
    valid.ParentDoc_GUID = u" "_s + kSourceGuid.toLower() + u" "_s;
    valid.SID_Sender = u"2VQ1001"_s;
    valid.SID_Recipient = u"2VQ2002"_s;
    valid.KORSFAKT_Number = u"К-1"_s;
    valid.KORSFAKT_DT = QDate(2019, 7, 18);
    valid.basis.emplace_back();
    TKorsfaktCheck failure;
    ASSERT_TRUE(CheckKorsfaktForm(valid, failure)) << qPrintable(failure.text);

    const struct
    {
        std::function<void(TKorsfaktForm&)> change;
        QString text;
        QString field;
    } cases[] = {
        {[](TKorsfaktForm& f) { f.ParentDoc_GUID = u"  "_s; }, u"Укажите GUID исходного документа"_s,
            u"edtParentDoc_GUID"_s},
        {[](TKorsfaktForm& f) { f.ParentDoc_GUID = u"1B2C3D4E-5F60-4172-8394"_s; },
            u"Укажите GUID исходного документа"_s, u"edtParentDoc_GUID"_s},
        {[](TKorsfaktForm& f) { f.SID_Recipient = u"../2VQ"_s; },
            u"Недопустимый идентификатор участника в исходном документе: ../2VQ"_s, u"SID_Recipient"_s},
        {[](TKorsfaktForm& f) { f.KORSFAKT_Number = u" "_s; }, u"Укажите номер корректировочного счета-фактуры"_s,
            u"KORSFAKT_Number"_s},
        {[](TKorsfaktForm& f) { f.KORSFAKT_DT = {}; }, u"Укажите дату корректировочного счета-фактуры"_s,
            u"KORSFAKT_DT"_s},
        {[](TKorsfaktForm& f) { f.INV_NumberChange = 1; }, u"Укажите дату испраления счета-фактуры № 1"_s,
            u"INV_DateChange"_s},
        {[](TKorsfaktForm& f) { f.KORSFAKT_ChangeNumber = 2; }, u"Укажите дату исправления кор.счета-фактуры"_s,
            u"KORSFAKT_ChangeDT"_s},
        {[](TKorsfaktForm& f) { f.basis.clear(); }, u"Укажите в таблице документ-основание корректировки"_s,
            u"BasisAdjustments"_s},
    };
    for (const auto& c : cases) {
        TKorsfaktForm form = valid;
        c.change(form);
        EXPECT_FALSE(CheckKorsfaktForm(form, failure)) << qPrintable(c.text);
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(failure.field, c.field);
    }
}

// A program folder with the correction schema, a profile of the sender, a fixed clock and GUID, and every
// message recorded.
class Korsfakt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_NEEDS_SHARED_DATA();
        home.copyShared(
            u"fns/xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s);
        QDir().mkpath(home.path(u"tmp/run"_s));
        source = home.path(kSource);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR) + u"/documents/tests/data/"_s + kSource, source));
        hooks.Bind(env);
        hooks.profile = [this](const QString& id, TUserProfile& p, QString& error) {
            if (id != u"2VQ1001"_s) {
                error = u"Не найдена информация в профиле пользователя ЭДО ["_s + id + u']';
                return false;
            }
            p = {u"Иванов"_s, u"Алексей"_s, u"Викторович"_s, u"Генеральный директор"_s, u"ООО \"Северная Звезда\""_s,
                u"7701234567"_s, u"770101001"_s};
            return true;
        };
        hooks.handOver = [this](const TCF1Document& d, QString& error, QString&) {
            handed << d;
            error = handOverError;
            return handOverError.isEmpty();
        };
        env.tempDir = home.path(u"tmp/run/"_s);
        env.clock = &clock;
        env.newGuid = [] { return kGuid; };
        hooks.notify = [this](const QString& caption, const QString& text, int) { said << caption + u"|"_s + text; };
        hooks.log = [this](const QString& line) { log << line; };
        hooks.messageWindow = [this](const QString& text) { said << u"message|"_s + text; };
        dialogs.errorBox = [this](const QString& text) { said << u"error|"_s + text; };
        dialogs.warningBox = [this](const QString& text) { said << u"warning|"_s + text; };
        dialogs.preview = [this](const QString& file, TDocument& d, QString&) {
            previewed << file;
            EXPECT_EQ(d.LocalDraft, u"1"_s);
            shown = d;
            return true;
        };
        dialogs.openAssociated = [this](const QString& file) { said << u"open|"_s + file; };
        env.programVersion = u"1.0.0.7"_s;
    }

    // The source with a change of its text.
    void ChangeSource(const QString& from, const QString& to)
    {
        QString text = Get_Text(source);
        text.replace(QRegularExpression(from), to);
        QString error;
        ASSERT_TRUE(Save_Text(text, source, error)) << qPrintable(error);
    }

    // Reads the source and fills what the user would. The correction schema of 2016 knows no 20% rate, so
    // the source's rows are taken at 18%.
    void Fill()
    {
        ChangeSource(u"НалСт=\"20%\""_s, u"НалСт=\"18%\""_s);
        QString error;
        ASSERT_TRUE(ReadFileInvoice(env, source, DocKind::FromStored(21), record, form, error)) << qPrintable(error);
        form.KORSFAKT_Number = u"К-15"_s;
        form.KORSFAKT_DT = QDate(2019, 7, 18);
        form.basis.push_back({u"Соглашение"_s, QDate(2019, 7, 1), u"С-3"_s, u"о скидке"_s});
        ASSERT_EQ(form.rows.size(), 3u);
        form.rows[0].count2 = u"38"_s;
    }

    TempHome home;
    QString source;
    TServicesStub hooks;
    TDocumentServices env;
    TCreationDialogs dialogs;
    TSCHFDOPPR record;
    TKorsfaktForm form;
    TClock clock {QDateTime(QDate(2019, 7, 18), QTime(9, 30, 5))};
    QList<TCF1Document> handed;
    QString handOverError;
    QStringList said, log, previewed;
    TDocument shown; // the card of the last preview
};

TEST_F(Korsfakt, ReadsTheSourceAndTheSendersProfile)
{
    Fill();
    EXPECT_EQ(form.ParentDocType, DocKind::FromStored(21));
    EXPECT_EQ(form.ParentDoc_GUID, kSourceGuid);
    EXPECT_EQ(form.INV_Number, u"УТ-0157"_s);
    EXPECT_EQ(form.INV_Date, QDate(2024, 3, 15));
    EXPECT_EQ(form.SID_Sender, u"2VQ1001"_s);
    EXPECT_EQ(form.Signer_UserStatus, u"Генеральный директор"_s);
    EXPECT_EQ(form.vendor.inn, u"7701234567"_s);
    EXPECT_EQ(form.vendor.city, u"Москва"_s);
    EXPECT_EQ(form.customer.organization, u"ООО \"Лесная Поляна\""_s);
    EXPECT_EQ(form.customer.street, u"Институтский пер."_s);
    const TKorsfaktRow& r = form.rows[1];
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.okei_id2, u"796"_s);
    EXPECT_EQ(r.summa_nds.v1, u"2940.00"_s);
    EXPECT_EQ(r.excise.v2, u"без акциза"_s);
    EXPECT_TRUE(r.summa_nds.m.isEmpty() && r.summa_nds.p.isEmpty());

    // A sender not in the profile: told, and the window keeps only its header.
    ChangeSource(u"ИдОтпр=\"2VQ1001\""_s, u"ИдОтпр=\"2VQ1009\""_s);
    TKorsfaktForm other;
    QString error;
    ASSERT_TRUE(ReadFileInvoice(env, source, DocKind::FromStored(21), record, other, error));
    EXPECT_TRUE(other.rows.empty());
    EXPECT_EQ(other.INV_Number, u"УТ-0157"_s);
    EXPECT_EQ(said, QStringList {u"Чтение профиля|Не найдена информация в профиле пользователя ЭДО [2VQ1009]"_s});

    // Creating from such a window says what the profile did not give, not that the source has no signer.
    other.KORSFAKT_Number = u"К-16"_s;
    other.KORSFAKT_DT = QDate(2019, 7, 18);
    other.basis.push_back({u"Соглашение"_s, QDate(2019, 7, 1), u"С-3"_s, QString()});
    said.clear();
    EXPECT_EQ(CreateKorsfakt(env, dialogs, other, record, true).outcome, TKorsfaktOutcome::Failed);
    ASSERT_EQ(said.size(), 1);
    EXPECT_NE(said.first().indexOf(u"Нет сведений об отправителе 2VQ1009 в профиле пользователей ЭДО: не заполнены "
                                   u"наименование продавца, ИНН продавца. Обновите"_s),
        -1)
        << qPrintable(said.first());
    EXPECT_EQ(said.first().indexOf(u"нет сведений о подписанте"_s), -1);
    EXPECT_TRUE(handed.isEmpty());

    EXPECT_FALSE(ReadFileInvoice(env, home.path(u"missing.xml"_s), DocKind::FromStored(21), record, other, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Korsfakt, PreviewThenSchemaCheckAndNothingHandedOver)
{
    Fill();
    const TKorsfaktResult result = CreateKorsfakt(env, dialogs, form, record, false);
    ASSERT_EQ(result.outcome, TKorsfaktOutcome::Previewed) << qPrintable(said.join(u'\n') + log.join(u'\n'));
    const QString id = u"ON_KORSCHFDOPPR_2VQ2002_2VQ1001_20190718_"_s + kGuid;
    EXPECT_EQ(result.file, env.tempDir + id + u".xml"_s);
    EXPECT_EQ(previewed, QStringList {result.file});
    EXPECT_TRUE(handed.isEmpty());

    // The file reads back as it was built.
    TKORSCHFDOPPR expected, back;
    QString fileName, error;
    ASSERT_TRUE(Build_KORSCHFDOPPR(env, form, record, expected, fileName, error));
    ASSERT_TRUE(KORSCHFDOPPR_Read(result.file, back, error)) << qPrintable(error);
    SameAmountForm(back);
    SameAmountForm(expected);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.ИдФайл, id);
    EXPECT_EQ(back.ВерсФорм, u"5.01"_s);
    EXPECT_EQ(back.ВерсПрог, u"Quillvane.Exchange 1.0.0.7"_s);
    EXPECT_EQ(back.Функция, u"КСЧФДИС"_s);
    EXPECT_EQ(back.ДатаИнфПр, u"18.07.2019"_s);
    EXPECT_EQ(back.ВремИнфПр, u"09.30.05"_s);
    // Nobody typed the shipping documents' requisites: the required attribute is there, and empty.
    EXPECT_EQ(back.СодФХЖ3.ПередатДокум, QString());
    EXPECT_TRUE(Get_Text(result.file).contains(u" ПередатДокум=\"\" "_s)) << qPrintable(Get_Text(result.file));
    // 40 → 38 at 350 and now 18% (the source's amounts are those of 20%): 13300 and 2394 after.
    const TKORSCHFDOPPR_Item& first = back.ТаблКСчФ.СведТов.front();
    EXPECT_EQ(first.СтТовБезНДС.После, u"13300"_s);
    EXPECT_EQ(first.СумНал.После, u"2394"_s);
    EXPECT_EQ(first.СтТовУчНал.Ум, u"1106"_s);
    // The other two rows, untouched, correct nothing although their amounts are those of 20%.
    EXPECT_EQ(back.ТаблКСчФ.ВсегоУм.СтТовУчНалВсего, u"1106"_s);
    EXPECT_EQ(back.ТаблКСчФ.ВсегоУм.СумНал, u"406"_s);
    EXPECT_EQ(back.ТаблКСчФ.ВсегоУм.СтТовБезНДСВсего, u"700"_s);
    EXPECT_EQ(back.ТаблКСчФ.ВсегоУвел.СтТовБезНДСВсего, u"0"_s);
    ASSERT_EQ(back.Подписант.size(), 1u);
    EXPECT_EQ(back.Подписант.front().ОблПолн, 3);
    EXPECT_EQ(back.Подписант.front().ЮЛ.ФИО.Фамилия, u"Иванов"_s);
}

TEST_F(Korsfakt, HandedOverWithTheSourceAsParent)
{
    Fill();
    form.ParentDoc_GUID = kSourceGuid.toLower();
    ASSERT_EQ(CreateKorsfakt(env, dialogs, form, record, true).outcome, TKorsfaktOutcome::Handed)
        << qPrintable(said.join(u'\n'));
    EXPECT_TRUE(previewed.isEmpty());
    ASSERT_EQ(handed.size(), 1);
    const TCF1Document& d = handed.first();
    EXPECT_EQ(d.PrimeDocType, DocKind::FromStored(26));
    EXPECT_EQ(d.RequestSig, 0);
    EXPECT_EQ(d.FileGUID, kGuid);
    EXPECT_EQ(d.IdAuthor, u"2VQ1001"_s);
    EXPECT_EQ(d.IdRecipient, u"2VQ2002"_s);
    EXPECT_EQ(d.ParentType, DocKind::FromStored(21));
    EXPECT_EQ(d.ParentGUID, kSourceGuid);
    EXPECT_EQ(said.last(), u"Документ № К-15 отправлен в Quillvane.АРМ|"_s);

    handOverError = u"Нет папки обмена"_s;
    EXPECT_EQ(CreateKorsfakt(env, dialogs, form, record, true).outcome, TKorsfaktOutcome::Failed);
    EXPECT_EQ(said.last(), u"warning|Нет папки обмена"_s);
    EXPECT_EQ(log.last(), u"Ошибка при отправке: Нет папки обмена"_s);
}

// The signer is the source's first: he keeps the position the source names him in, and the profile's position
// stands in only where the source left it blank. The profile's names of the signer are not written, so a
// profile without them does not stop the correction.
TEST_F(Korsfakt, TheSignerKeepsTheSourcesPosition)
{
    const struct
    {
        const char* name;
        QString sourcePosition; // what the source's first signer's Должн becomes
        QString profilePosition;
        QString family; // the profile's surname and first name
        QString written;
    } cases[] = {
        {"the_sources_own", u"Генеральный директор"_s, u"Финансовый директор"_s, u"Иванов"_s,
            u"Генеральный директор"_s},
        {"blank_in_the_source", QString(), u"Финансовый директор"_s, u"Иванов"_s, u"Финансовый директор"_s},
        {"blanks_around_the_profiles", u"  "_s, u" Финансовый директор "_s, u"Иванов"_s, u"Финансовый директор"_s},
        {"no_names_in_the_profile", u"Генеральный директор"_s, u"Генеральный директор"_s, QString(),
            u"Генеральный директор"_s},
    };
    Fill();
    const QString original = Get_Text(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(Save_Text(original, source, error)) << qPrintable(error);
        ChangeSource(u"Должн=\"Генеральный директор\""_s, u"Должн=\""_s + c.sourcePosition + u'"');
        ASSERT_TRUE(ReadFileInvoice(env, source, DocKind::FromStored(21), record, form, error)) << qPrintable(error);
        form.Signer_UserStatus = c.profilePosition;
        form.Signer_Family = form.Signer_FirstName = c.family;
        said.clear();
        const TKorsfaktResult result = CreateKorsfakt(env, dialogs, form, record, true);
        ASSERT_EQ(result.outcome, TKorsfaktOutcome::Handed) << qPrintable(said.join(u'\n'));
        TKORSCHFDOPPR written;
        ASSERT_TRUE(KORSCHFDOPPR_Read(result.file, written, error)) << qPrintable(error);
        ASSERT_EQ(written.Подписант.size(), 1u);
        EXPECT_EQ(written.Подписант[0].ЮЛ.Должн, c.written);
        EXPECT_EQ(written.Подписант[0].ЮЛ.ФИО.Фамилия, u"Иванов"_s);
        EXPECT_EQ(written.Подписант[0].ЮЛ.ФИО.Имя, u"Алексей"_s);
    }
}

// After the 18th of July 2019 the УКД carries 5.02. Without its schema the check names the schema it looked
// for and nothing is handed over; the preview of the refused file offers no sending. With a 5.02 schema
// derived from the published one and installed as the lookup expects, the УКД goes out with its parent, and
// its preview offers sending with that parent.
TEST_F(Korsfakt, AfterTheEighteenthOfJulyTheUkdNeedsThe502Schema)
{
    clock.Set(QDateTime(QDate(2019, 7, 19), QTime(9, 0)));
    Fill();
    const TKorsfaktResult result = CreateKorsfakt(env, dialogs, form, record, true);
    EXPECT_EQ(result.outcome, TKorsfaktOutcome::Failed);
    TKORSCHFDOPPR back;
    QString error;
    ASSERT_TRUE(KORSCHFDOPPR_Read(result.file, back, error));
    EXPECT_EQ(back.ВерсФорм, u"5.02"_s);
    ASSERT_GE(said.size(), 2);
    const QString& text = said[said.size() - 2];
    EXPECT_TRUE(text.startsWith(u"message|Проверка формата: \r\nНе установлена схема ФНС для этого документа "
                                u"(КНД 1115127, версия формата 5.02): в папке "_s))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(u" нет файла ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd. "_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"scripts/install-schemas.sh"_s)) << qPrintable(text);
    EXPECT_FALSE(text.contains(u"допустимы"_s)) << qPrintable(text);
    EXPECT_EQ(said.last(), u"open|"_s + result.file);
    EXPECT_TRUE(handed.isEmpty());

    // Unchecked "Отправить документ": the preview comes first, the refusal after it, and the preview of the
    // refused file is shown without its send command.
    said.clear();
    EXPECT_EQ(CreateKorsfakt(env, dialogs, form, record, false).outcome, TKorsfaktOutcome::Failed);
    EXPECT_EQ(previewed.size(), 1);
    EXPECT_EQ(shown.ViewOnly, u"1"_s);
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said.first().startsWith(u"message|Проверка формата: "_s));

    ASSERT_FALSE(DeriveSchema502(
        home, u"ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s)
                     .isEmpty());
    said.clear();
    ASSERT_EQ(CreateKorsfakt(env, dialogs, form, record, true).outcome, TKorsfaktOutcome::Handed)
        << qPrintable(said.join(u'\n'));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().PrimeDocType, DocKind::FromStored(26));
    EXPECT_EQ(handed.first().ParentType, DocKind::FromStored(21));
    EXPECT_EQ(handed.first().ParentGUID, kSourceGuid);

    ASSERT_EQ(CreateKorsfakt(env, dialogs, form, record, false).outcome, TKorsfaktOutcome::Previewed)
        << qPrintable(said.join(u'\n'));
    EXPECT_EQ(shown.ViewOnly, QString());
    EXPECT_EQ(shown.PARENTFILETYPE, DocKind::FromStored(21));
    EXPECT_EQ(shown.PARENTFILEGUID, kSourceGuid);
    EXPECT_EQ(handed.size(), 1);
}

TEST_F(Korsfakt, CostChangeOnlyAndSourcesThatCannotBeCorrected)
{
    ChangeSource(u"Функция=\"СЧФДОП\""_s, u"Функция=\"ДОП\""_s);
    Fill();
    ASSERT_EQ(CreateKorsfakt(env, dialogs, form, record, true).outcome, TKorsfaktOutcome::Handed)
        << qPrintable(said.join(u'\n'));
    EXPECT_EQ(handed.last().PrimeDocType, DocKind::FromStored(28));
    TKORSCHFDOPPR back;
    QString error;
    ASSERT_TRUE(KORSCHFDOPPR_Read(handed.last().FileAddress, back, error));
    EXPECT_EQ(back.Функция, u"ДИС"_s);
    EXPECT_EQ(back.ПоФактХЖ, back.НаимДокОпр);
    EXPECT_TRUE(back.ПоФактХЖ.startsWith(u"Документ об изменении стоимости"_s));

    // A source without a signer leaves nobody to sign: refused before anything is written.
    record.Подписант.clear();
    said.clear();
    const TKorsfaktResult refused = CreateKorsfakt(env, dialogs, form, record, true);
    EXPECT_EQ(refused.outcome, TKorsfaktOutcome::Failed);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(u"error|В исходном документе нет сведений о подписанте"_s));
    EXPECT_EQ(handed.size(), 1);

    // A check failure is a notification and nothing else.
    said.clear();
    form.basis.clear();
    EXPECT_EQ(CreateKorsfakt(env, dialogs, form, record, true).outcome, TKorsfaktOutcome::Refused);
    EXPECT_EQ(said, QStringList {u"Проверка корректности формы|Укажите в таблице документ-основание корректировки"_s});
}

TEST_F(Korsfakt, AnEntrepreneurBuyerIsCarried)
{
    // The buyer's block (the last СвЮЛУч of the file) becomes an entrepreneur's.
    ChangeSource(u"(<СвПокуп>\\s*<ИдСв>\\s*)<СвЮЛУч[^>]*/>"_s,
        u"\\1<СвИП ИННФЛ=\"500100732259\"><ФИО Фамилия=\"Петров\" Имя=\"Пётр\" Отчество=\"Петрович\"/></СвИП>"_s);
    Fill();
    EXPECT_EQ(form.customer.organization, u"ИП Петров Пётр Петрович"_s);
    EXPECT_EQ(form.customer.inn, u"500100732259"_s);
    const TKorsfaktResult result = CreateKorsfakt(env, dialogs, form, record, false);
    ASSERT_EQ(result.outcome, TKorsfaktOutcome::Previewed) << qPrintable(said.join(u'\n'));
    TKORSCHFDOPPR back;
    QString error;
    ASSERT_TRUE(KORSCHFDOPPR_Read(result.file, back, error));
    EXPECT_EQ(back.СвКСчФ.СвПокуп.ИдСв.СвИП.ИННФЛ, u"500100732259"_s);
    EXPECT_EQ(back.СвКСчФ.СвПокуп.ИдСв.СвИП.ФИО.Фамилия, u"Петров"_s);
    EXPECT_EQ(back.СвКСчФ.СвПокуп.Адрес.Улица, u"Институтский пер."_s);
}

// A 2020 УПД made here with a row at the tax agent's rate (no tax of the seller's: the window writes 0.00 and the
// amount with tax equal to the amount without) is corrected under the schema's revision that lists that rate: the
// untouched row is written to the kopeck as the УПД has it and corrects nothing, a changed one is worked at the
// same rate.
TEST_F(Korsfakt, A2020UpdWithARowAtTheTaxAgentsRate)
{
    home.copyShared(u"fns/xsd/ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s);
    const QString upd = u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml"_s;
    source = home.path(upd);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR) + u"/documents/tests/data/"_s + upd, source));
    ChangeSource(u"НалСт=\"20%\" СтТовУчНал=\"16800.00\""_s,
        u"НалСт=\"НДС исчисляется налоговым агентом\" СтТовУчНал=\"14000.00\""_s);
    ChangeSource(u"<СумНал>2800.00</СумНал>"_s, u"<СумНал>0.00</СумНал>"_s);
    ChangeSource(u"СтТовУчНалВсего=\"17300.00\""_s, u"СтТовУчНалВсего=\"14500.00\""_s);

    const struct
    {
        const char* name;
        QString count; // the tax agent's row after, as typed
        QStringList rows; // the written row at the tax agent's rate (its attributes and amounts)
        QString decrease; // ВсегоУм's amount with tax
    } cases[] = {
        {"untouched", u"40"_s,
            {u"КолТовДо=\"40\" КолТовПосле=\"40\" ЦенаТовДо=\"350.00\" ЦенаТовПосле=\"350.00\" "
             u"НалСтДо=\"НДС исчисляется налоговым агентом\" НалСтПосле=\"НДС исчисляется налоговым агентом\""_s,
                u"<СтТовБезНДС СтоимДоИзм=\"14000.00\" СтоимПослеИзм=\"14000.00\" СтоимУм=\"0.00\"/>"_s,
                u"<СумНалДо><СумНДС>0.00</СумНДС></СумНалДо><СумНалПосле><СумНДС>0.00</СумНДС></СумНалПосле>"_s,
                u"<СтТовУчНал СтоимДоИзм=\"14000.00\" СтоимПослеИзм=\"14000.00\" СтоимУм=\"0.00\"/>"_s},
            u"0.00"_s},
        {"a count changed", u"38"_s,
            {u"КолТовДо=\"40\" КолТовПосле=\"38\" ЦенаТовДо=\"350.00\" ЦенаТовПосле=\"350\" "
             u"НалСтДо=\"НДС исчисляется налоговым агентом\" НалСтПосле=\"НДС исчисляется налоговым агентом\""_s,
                u"<СтТовБезНДС СтоимДоИзм=\"14000.00\" СтоимПослеИзм=\"13300.00\" СтоимУм=\"700.00\"/>"_s,
                u"<СумНалДо><СумНДС>0.00</СумНДС></СумНалДо><СумНалПосле><СумНДС>0.00</СумНДС></СумНалПосле>"_s,
                u"<СтТовУчНал СтоимДоИзм=\"14000.00\" СтоимПослеИзм=\"13300.00\" СтоимУм=\"700.00\"/>"_s},
            u"700.00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(ReadFileInvoice(env, source, DocKind::FromStored(171), record, form, error)) << qPrintable(error);
        ASSERT_EQ(form.rows.size(), 2u);
        EXPECT_EQ(form.rows[0].nds1, kTaxAgentRate);
        form.KORSFAKT_Number = u"К-17"_s;
        form.KORSFAKT_DT = QDate(2019, 7, 18);
        form.basis.push_back({u"Соглашение"_s, QDate(2019, 7, 1), u"С-3"_s, QString()});
        form.rows[0].count2 = c.count;
        // The 2020 УПД may leave the buyer's address out; the correction's schema requires it, so it is typed.
        form.customer.region_id = u"50"_s;
        form.customer.city = u"Химки"_s;
        said.clear();
        const TKorsfaktResult result = CreateKorsfakt(env, dialogs, form, record, true);
        ASSERT_EQ(result.outcome, TKorsfaktOutcome::Handed) << qPrintable(said.join(u'\n') + log.join(u'\n'));
        // The writer's own line breaks and indents aside, the row is compared as the file has it.
        QString written = Get_Text(result.file);
        written.replace(QRegularExpression(u">\\s+<"_s), u"><"_s);
        for (const QString& line : c.rows)
            EXPECT_TRUE(written.contains(line)) << qPrintable(line + u"\n"_s + Get_Text(result.file));
        EXPECT_TRUE(written.contains(u"<ВсегоУм СтТовБезНДСВсего=\""_s + c.decrease + u"\" СтТовУчНалВсего=\""_s
            + c.decrease + u"\"><СумНал><СумНДС>0.00</СумНДС></СумНал></ВсегоУм>"_s))
            << qPrintable(Get_Text(result.file));
    }
}
