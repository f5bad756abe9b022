/*
 * Exercises the making of a waybill and an act from one TPrimeDocForm. CheckForm refuses what a
 * title cannot hold, Create_TOVTORGPR or Create_REZRUISP fills the record, and TOVTORGPR_Create or
 * REZRUISP_Create writes it, checks it against its schema and hands it over. The act asks for its
 * basis through a dialog callback on the way. Attachments go out afterwards, with the handed
 * document as their parent. The PrimeDocs fixture supplies recorders, a fixed clock and a fixed
 * GUID, so file names, logs and messages can be compared as whole strings.
 */
#include "PrimeDocsCreate.h"
#include "DerivedSchema.h"
#include "ExactDecimal.h"
#include "FnsSampleParty.h"
#include "PartyRequisites.h"
#include "ServicesStub.h"
#include "UNIT_XML.h"

#include "TempHome.h"
#include "Unit_FS.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kGuid = u"22222222-3333-4444-8555-666666666666"_s;

// One table row with its numbers as text, the way a user types them: comma or point, a blank
// between thousands, a rate with or without its sign. The unit's name has blanks round it, and the
// title must carry "шт" without them.
TPrimeDocRow Goods(const QString& count, const QString& price, const QString& rate)
{
    TPrimeDocRow r;
    r.name = u"Бумага"_s;
    r.okei_id = u"796"_s;
    r.okei_name = u" шт "_s;
    r.count = count;
    r.price = price;
    r.nds = rate;
    return r;
}

// A form that passes every check.
TPrimeDocForm ValidForm()
{
    TPrimeDocForm f;
    f.Doc_number = u"ТН-1"_s;
    // The same day as the fixture's clock. The release date is set equal to it, which leaves
    // ДатаОтпуск unwritten until a test changes one of the two.
    f.Doc_date = QDate(2019, 7, 18);
    f.CargoReleaseDate = f.Doc_date;
    f.ID_Sender = u"2VQ1001"_s;
    f.ID_Recipient = u"2VQ2002"_s;
    f.SenderFamily = u"Иванов"_s;
    f.SenderFirstName = u"Алексей"_s;
    f.SenderSecondName = u"Викторович"_s;
    f.SenderUserStatus = u"Директор"_s;
    f.basisPerson = u"Должностные обязанности"_s;
    f.seller = SampleMoscowParty(u"ООО \"Северная Звезда\""_s, u"7701234567"_s, u"770101001"_s);
    f.buyer = SampleMoscowParty(u"ООО \"Лесная Поляна\""_s, u"5001234560"_s, u"500101001"_s);
    // Copies: a later change to the seller or the buyer does not reach the shipper or the
    // consignee, so a test that wants both changed has to copy again.
    f.shipper = f.seller;
    f.consignee = f.buyer;
    // The first entry of the list is a usable text; the last is a prompt, which CheckForm refuses
    // for the waybill.
    f.ContentOperation = TorgContentOperations().first();
    // Two rows, so that a refusal can be seen to name the second one by its number.
    f.rows = {Goods(u"1"_s, u"100"_s, u"20%"_s), Goods(u"1"_s, u"100"_s, u"20%"_s)};
    return f;
}

} // namespace

TEST(PrimeDocsCheckForm, RefusesInOrder)
{
    QString error, field;
    // The unchanged form has to pass first, or a refusal in the table could come from something
    // other than the row's change. The field argument is left out in the loop below, so callers
    // may do without it.
    ASSERT_TRUE(CheckForm(ValidForm(), error, &field)) << qPrintable(error);
    const struct
    {
        // A correction number of 0, 1000 or "2а" is refused and 999 passes. A count may have 11
        // decimals, so the twelve of 1,123456789012 are refused. The act passes with the prompt in
        // ContentOperation because its operation text comes from the basis dialog, where it is
        // checked separately.
        std::function<void(TPrimeDocForm&)> change;
        QString text; // empty: passes
    } cases[] = {
        {[](TPrimeDocForm& f) { f.Doc_number = u"  "_s; }, u"Укажите № документа"_s},
        {[](TPrimeDocForm& f) { f.Doc_date = {}; }, u"Укажите дату документа"_s},
        {[](TPrimeDocForm& f) { f.chk_Doc_changes = true, f.Doc_number_correct = u"1000"_s; },
            u"Укажите правильный номер исправленного документа"_s},
        {[](TPrimeDocForm& f) { f.chk_Doc_changes = true, f.Doc_number_correct = u"0"_s; },
            u"Укажите правильный номер исправленного документа"_s},
        {[](TPrimeDocForm& f) { f.chk_Doc_changes = true, f.Doc_number_correct = u"2а"_s; },
            u"Укажите правильный номер исправленного документа"_s},
        {[](TPrimeDocForm& f) { f.chk_Doc_changes = true, f.Doc_number_correct = u"999"_s; }, QString()},
        // Unchecked, the correction number is not looked at.
        {[](TPrimeDocForm& f) { f.Doc_number_correct = u"1000"_s; }, QString()},
        {[](TPrimeDocForm& f) { f.ID_Sender.clear(); }, u"Не указан Отправитель"_s},
        {[](TPrimeDocForm& f) { f.ID_Recipient.clear(); }, u"Не указан Покупатель"_s},
        {[](TPrimeDocForm& f) { f.rows.clear(); }, u"Не заполнена табличная часть документа"_s},
        {[](TPrimeDocForm& f) { f.ID_Recipient = u"2VQ/../x"_s; }, u"Недопустимый идентификатор участника: 2VQ/../x"_s},
        {[](TPrimeDocForm& f) { f.ParentGUIDDoc = u"12345"_s; },
            u"Укажите корректный GUID, на который ссылается создаваемый документ"_s},
        {[](TPrimeDocForm& f) { f.ParentGUIDDoc = u" "_s + kGuid.toLower(); }, QString()},
        // The prompts of a new row and of the operation list are not taken as typed.
        {[](TPrimeDocForm& f) { f.rows[1].name = u"Введите описание товара"_s; },
            u"Документ не создан: в поле «Товары, строка 2: Описание позиции» осталась подсказка \"Введите описание "
            "товара\".\r\nЗамените её своим текстом или очистите поле."_s},
        {[](TPrimeDocForm& f) { f.ContentOperation = TorgContentOperations().last(); },
            u"Документ не создан: в поле «Содержание операции» осталась подсказка \"Содержание операции - ваш "
            "вариант\".\r\nЗамените её своим текстом или очистите поле."_s},
        {[](TPrimeDocForm& f) { f.kind = TPrimeDocKind::Act, f.ContentOperation = TorgContentOperations().last(); },
            QString()},
        // A number or a rate the title cannot hold is refused naming its cell; the act's schema has no rate of
        // a tax agent.
        {[](TPrimeDocForm& f) { f.rows[1].price = u"1 000,5x"_s; },
            u"Товары, строка 2, «Цена»: «1 000,5x» — не число"_s},
        {[](TPrimeDocForm& f) { f.rows[0].count = u"1,123456789012"_s; },
            u"Товары, строка 1, «Кол-во»: после запятой допускается знаков: 11"_s},
        {[](TPrimeDocForm& f) { f.rows[1].nds = u"7%"_s; },
            u"Товары, строка 2, «НДС, %»: ставку «7%» программа рассчитать не может, выберите ставку из списка"_s},
        {[](TPrimeDocForm& f) { f.rows[1].nds = u"НДС исчисляется налоговым агентом"_s; }, QString()},
        {[](TPrimeDocForm& f) { f.kind = TPrimeDocKind::Act, f.rows[1].nds = u"НДС исчисляется налоговым агентом"_s; },
            u"Товары, строка 2, «НДС, %»: ставку «НДС исчисляется налоговым агентом» программа рассчитать не может, "
            "выберите ставку из списка"_s},
        {[](TPrimeDocForm& f) { f.rows[1].price = u"1 000,50"_s, f.rows[1].nds = u"20"_s; }, QString()},
        // A party the title cannot name whole (one found by a one-word name, the dialog closed) is refused
        // naming its role in the kind's words and the field.
        {[](TPrimeDocForm& f) {
             // The organisation's block is emptied before the entrepreneur is put in, so the party
             // is of one kind only. The consignee is an earlier copy and stays whole, which leaves
             // the buyer as the one party to refuse.
             f.buyer.ИдСв = {}, f.buyer.ИдСв.СвИП = {u"500100732259"_s, {}, {}, {u"Петров"_s, {}, {}}};
         },
            u"Покупатель: не заполнено поле \"Имя\" индивидуального предпринимателя"_s},
        {[](TPrimeDocForm& f) {
             f.kind = TPrimeDocKind::Act;
             f.buyer.ИдСв = {}, f.buyer.ИдСв.СвИП = {u"500100732259"_s, {}, {}, {u"Петров"_s, {}, {}}};
         },
            u"Заказчик: не заполнено поле \"Имя\" индивидуального предпринимателя"_s},
        {[](TPrimeDocForm& f) { f.consignee.ИдСв = {}, f.consignee.ИдСв.СвЮлНеУч.НаимОрг = u"Baltic SIA"_s; },
            u"Грузополучатель: не заполнено поле \"Страна\" иностранной организации"_s},
        {[](TPrimeDocForm& f) {
             f.kind = TPrimeDocKind::Act;
             f.seller.ИдСв = {}, f.seller.ИдСв.СвФЛУчастФХЖ.ФИО = {{}, u"Анна"_s, {}};
         },
            u"Исполнитель: не заполнено поле \"Фамилия\" физического лица"_s},
        // The act has no shipper: his is not looked at.
        {[](TPrimeDocForm& f) {
             f.kind = TPrimeDocKind::Act, f.shipper.ИдСв = {}, f.shipper.ИдСв.СвИП.ИННФЛ = u"5001"_s;
         },
            QString()},
    };
    for (const auto& c : cases) {
        TPrimeDocForm form = ValidForm();
        c.change(form);
        // error is shared by all rows and not cleared here, so CheckForm itself has to empty it on
        // success: the row with 999 follows a refusal and still expects an empty text.
        EXPECT_EQ(CheckForm(form, error), c.text.isEmpty()) << qPrintable(c.text);
        EXPECT_EQ(error, c.text);
    }
}

// A program folder with the two schemas, a fixed clock and GUID, a hand-over that fails on demand, and every
// message recorded.
class PrimeDocs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_NEEDS_SHARED_DATA();
        // These two schemas serve the day the fixture's clock is set to. A test that moves the
        // clock past it has to install the later ones itself.
        for (const QString& xsd : {u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, u"DP_REZRUISP_1_990_01_05_01_02.xsd"_s})
            home.copyShared(u"fns/xsd/"_s + xsd, u"xsd/"_s + xsd);
        QDir().mkpath(home.path(u"tmp/run"_s));
        hooks.Bind(env);
        hooks.handOver = [this](const TCF1Document& d, QString& error, QString&) {
            // The document is recorded before the failure is decided, so handed lists attempts,
            // the failed ones included. Failure goes by the file name alone, whatever the folder.
            handed << d;
            if (failing.contains(QFileInfo(d.FileAddress).fileName())) {
                error = u"Нет места на диске"_s;
                return false;
            }
            return true;
        };
        // Ends with a slash because file names are appended to it directly, as the expected paths
        // in the tests are built too. The folder itself is created above.
        env.tempDir = home.path(u"tmp/run/"_s);
        // A pointer to the fixture's own clock, so that clock.Set in a test moves the date for the
        // calls that follow without setting up the environment again.
        env.clock = &clock;
        // Queued GUIDs are used first, then kGuid again and again. Two documents of one kind, day
        // and pair of parties differ in file name by the GUID alone, so a test that makes both has
        // to queue its own.
        env.newGuid = [this] { return guids.isEmpty() ? kGuid : guids.takeFirst(); };
        // Every channel writes to the one list said, which keeps the order of what the user was
        // told. A notification starts with its caption, the others with a tag such as "message|"
        // or "warning|", so a test can tell which window was used.
        hooks.notify = [this](const QString& caption, const QString& text, int) { said << caption + u"|"_s + text; };
        hooks.log = [this](const QString& line) { log << line; };
        hooks.messageWindow = [this](const QString& text) { said << u"message|"_s + text; };
        dialogs.warningBox = [this](const QString& text) { said << u"warning|"_s + text; };
        dialogs.confirm = [this](const QString& text) {
            said << u"confirm|"_s + text;
            return stopAnswer;
        };
        env.programVersion = u"1.0.0.7"_s;
        env.programFileName = u"quillvane-edo"_s;
    }

    // The names of the files in the temporary folder; an empty list shows that a document was
    // given up with nothing left on disk.
    QStringList Written() const { return QDir(env.tempDir).entryList(QDir::Files); }

    TempHome home;
    TServicesStub hooks;
    TDocumentServices env;
    TCreationDialogs dialogs;
    TClock clock {QDateTime(QDate(2019, 7, 18), QTime(11, 5, 0))};
    QStringList guids;
    QStringList failing;
    // The answer of the confirm window, which asks whether to break off the sending: true stops
    // it, false lets it go on.
    bool stopAnswer = false;
    QList<TCF1Document> handed;
    QStringList said, log;
};

TEST_F(PrimeDocs, TorgRowsAndTotalsAreExactDecimals)
{
    TPrimeDocForm form = ValidForm();
    TTOVTORGPR rec;
    Create_TOVTORGPR(env, form, rec);
    const auto& goods = rec.СвДокПТПрКроме.СодФХЖ2;
    ASSERT_EQ(goods.СвТов.size(), 2u);
    const TTOVTORG_InfoItem& first = goods.СвТов.front();
    // Every amount in kopecks, as the act writes its own: "100.00" beside a tax of 20.00, not "100".
    EXPECT_EQ(first.СтБезНДС, u"100.00"_s);
    EXPECT_EQ(first.СумНДС, u"20.00"_s);
    EXPECT_EQ(first.СтУчНДС, u"120.00"_s);
    EXPECT_EQ(first.НаимЕдИзм, u"шт"_s);
    EXPECT_EQ(goods.Всего.СтБезНДСВс, u"200.00"_s);
    EXPECT_EQ(goods.Всего.СумНДСВс, u"40.00"_s);
    EXPECT_EQ(goods.Всего.СтУчНДСВс, u"240.00"_s);

    const struct
    {
        // The amounts of 2.005 × 1.005 are 2.015025 and, at 18%, 0.3627045, written 2.02 and 0.36.
        // For 1,125 × 1 000,50 they are 1125.5625 and 225.1125, written 1125.56 and 225.11. The
        // total 1350.67 is the sum of these two, where 1350.675 rounded by itself would give
        // 1350.68.
        TPrimeDocRow row;
        // A rate of 20/120 means the price already holds the tax: 2 × 5 = 10 stays the full
        // amount, 10 × 20 / 120 gives 1.67 of tax and 8.33 is the rest. A bare 20 is written as
        // "20%". At 0% and at the tax agent's rate the tax is written as 0.00, not left out.
        QString rate, without, tax, with, netto, price;
    } cases[] = {
        {Goods(u"3"_s, u"0,1"_s, u"10%"_s), u"10%"_s, u"0.30"_s, u"0.03"_s, u"0.33"_s, u"3"_s, u"0.1"_s},
        // The amount and the tax are each rounded once from the unrounded amount, and added up: 0.5 + 0.1
        // is written beside 0.6, not beside 0.59.
        {Goods(u"1.5"_s, u"0.33"_s, u"20%"_s), u"20%"_s, u"0.50"_s, u"0.10"_s, u"0.60"_s, u"1.5"_s, u"0.33"_s},
        // The quantity and the price as typed, so that price × quantity is the amount.
        {Goods(u"2.005"_s, u"1.005"_s, u"18%"_s), u"18%"_s, u"2.02"_s, u"0.36"_s, u"2.38"_s, u"2.005"_s, u"1.005"_s},
        {Goods(u"1,125"_s, u"1 000,50"_s, u"20"_s), u"20%"_s, u"1125.56"_s, u"225.11"_s, u"1350.67"_s, u"1.125"_s,
            u"1000.5"_s},
        {Goods(u"2"_s, u"5"_s, u"20/120"_s), u"20/120"_s, u"8.33"_s, u"1.67"_s, u"10.00"_s, u"2"_s, u"5"_s},
        {Goods(u"2"_s, u"5"_s, u"НДС исчисляется налоговым агентом"_s), u"НДС исчисляется налоговым агентом"_s,
            u"10.00"_s, u"0.00"_s, u"10.00"_s, u"2"_s, u"5"_s},
        {Goods(u"2"_s, u"5"_s, u"0%"_s), u"0%"_s, u"10.00"_s, u"0.00"_s, u"10.00"_s, u"2"_s, u"5"_s},
    };
    for (const auto& c : cases) {
        // The same form and rec serve all cases, so Create_TOVTORGPR must replace the earlier rows
        // and not add to them; front() would otherwise still show the case before.
        form.rows = {c.row, c.row, c.row};
        Create_TOVTORGPR(env, form, rec);
        const TTOVTORG_InfoItem& item = rec.СвДокПТПрКроме.СодФХЖ2.СвТов.front();
        SCOPED_TRACE(qPrintable(c.row.count + u" × "_s + c.row.price + u" "_s + c.row.nds));
        EXPECT_EQ(item.НалСт, c.rate);
        EXPECT_EQ(item.СтБезНДС, c.without);
        EXPECT_EQ(item.СумНДС, c.tax);
        EXPECT_EQ(item.СтУчНДС, c.with);
        EXPECT_EQ(item.НеттоПередано, c.netto);
        EXPECT_EQ(item.Цена, c.price);
        // Three equal rows: the totals are their sums, without binary noise, in kopecks.
        const ExactDecimal three = ExactDecimal::FromInt(3);
        const auto& total = rec.СвДокПТПрКроме.СодФХЖ2.Всего;
        for (const auto& [written, row] : {std::pair {total.СтУчНДСВс, c.with}, std::pair {total.СумНДСВс, c.tax}}) {
            // The sum is compared as a number, so trailing zeros do not matter here; how it is
            // written is left to the next assertion.
            EXPECT_EQ(ExactDecimal::ParseOrZero(written).Text(), (ExactDecimal::ParseOrZero(row) * three).Text());
            // The point and two decimals make three characters up to the end. For 3 × 0.33 the
            // text is 0.99, four characters with the point at index 1, and 4 - 1 = 3.
            EXPECT_EQ(written.size() - written.indexOf(u'.'), 3) << written.toStdString();
        }
    }
}

TEST_F(PrimeDocs, CargoReleaseDateOnlyWhenItDiffers)
{
    TPrimeDocForm form = ValidForm();
    TTOVTORGPR rec;
    Create_TOVTORGPR(env, form, rec);
    EXPECT_TRUE(rec.СодФХЖ3.ДатаОтпуск.isEmpty());
    // One day after Doc_date, so the release is now a fact of its own and is written as day, month
    // and year. The second filling of rec has to put it where the first left an empty text.
    form.CargoReleaseDate = QDate(2019, 7, 19);
    Create_TOVTORGPR(env, form, rec);
    EXPECT_EQ(rec.СодФХЖ3.ДатаОтпуск, u"19.07.2019"_s);
}

// Every amount of an act is written in kopecks, a whole one too: at 20/120 the work of 2200 is 1833.33 and
// 366.67 and 2200.00 with its tax.
TEST_F(PrimeDocs, TheActsAmountsHaveTwoDecimals)
{
    const struct
    {
        const char* name;
        QString count, price, rate;
        QString without, tax, with;
    } cases[] = {
        {"tax inside a whole amount", u"1"_s, u"2200"_s, u"20/120"_s, u"1833.33"_s, u"366.67"_s, u"2200.00"_s},
        {"whole amounts at 20%", u"2"_s, u"1100"_s, u"20%"_s, u"2200.00"_s, u"440.00"_s, u"2640.00"_s},
        {"one decimal, untaxed", u"3"_s, u"0,5"_s, u"без НДС"_s, u"1.50"_s, u"0.00"_s, u"1.50"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TDescriptionWorkPerformed> works;
        // With a single row the totals of the block equal its one work, so the same three figures
        // are expected at both levels. In the first case 2200 × 20 / 120 is 366.666..., rounded up
        // to 366.67, and the amount without tax is what remains, so the two add up to 2200.00
        // exactly.
        SetTableItems_REZRUISP({Goods(c.count, c.price, c.rate)}, works);
        ASSERT_EQ(works.size(), 1u);
        const TREZRUISP_Work& work = works[0].Работа.front();
        EXPECT_EQ(work.СтоимБезНДС, c.without);
        EXPECT_EQ(work.СумНДС, c.tax);
        EXPECT_EQ(work.СтоимУчНДС, c.with);
        EXPECT_EQ(works[0].СтБезНДСИт, c.without);
        EXPECT_EQ(works[0].СумНДСИт, c.tax);
        EXPECT_EQ(works[0].СтУчНДСИт, c.with);
    }
}

TEST_F(PrimeDocs, ActWorksInBlocksOfEqualPeriods)
{
    // Each row is 2 × 0.1 = 0.20 with 0.04 of tax, 0.24 together. The first two share March and
    // make a block of 0.40, 0.08 and 0.48; the third has April and makes a block of its own.
    std::vector<TPrimeDocRow> rows(3, Goods(u"2"_s, u"0.1"_s, u"20%"_s));
    rows[0].DT1 = rows[1].DT1 = QDate(2019, 3, 1);
    rows[0].DT2 = rows[1].DT2 = QDate(2019, 3, 31);
    rows[2].DT1 = QDate(2019, 4, 1);
    rows[2].DT2 = QDate(2019, 4, 30);
    std::vector<TDescriptionWorkPerformed> works;
    SetTableItems_REZRUISP(rows, works);
    ASSERT_EQ(works.size(), 2u);
    ASSERT_EQ(works[0].Работа.size(), 2u);
    // Works are numbered within their block: the second March row is 2, and the April row starts
    // again at 1.
    EXPECT_EQ(works[0].Работа[1].Номер, u"2"_s);
    EXPECT_EQ(works[1].Работа.front().Номер, u"1"_s);
    EXPECT_EQ(works[0].НачРабот, u"01.03.2019"_s);
    EXPECT_EQ(works[0].КонРабот, u"31.03.2019"_s);
    EXPECT_EQ(works[0].СтБезНДСИт, u"0.40"_s);
    EXPECT_EQ(works[0].СумНДСИт, u"0.08"_s);
    EXPECT_EQ(works[0].СтУчНДСИт, u"0.48"_s);
    EXPECT_EQ(works[1].СтУчНДСИт, u"0.24"_s);
    EXPECT_EQ(works[1].Работа.front().СтоимБезНДС, u"0.20"_s);
    // An empty description, or one of blanks only, is left out of the file; one typed stays as typed.
    EXPECT_TRUE(works[0].Работа[0].Описание.isEmpty());
    rows[1].Description = u"  "_s;
    rows[2].Description = u" Покраска "_s;
    // The vector still holds the earlier blocks here and at the call further down, where a single
    // block is expected, so SetTableItems_REZRUISP has to empty it before filling it.
    SetTableItems_REZRUISP(rows, works);
    EXPECT_TRUE(works[0].Работа[1].Описание.isEmpty());
    EXPECT_EQ(works[1].Работа[0].Описание, u" Покраска "_s);

    // Without an end date a block has neither date.
    rows.resize(1);
    rows[0].DT2 = {};
    SetTableItems_REZRUISP(rows, works);
    ASSERT_EQ(works.size(), 1u);
    EXPECT_TRUE(works[0].КонРабот.isEmpty());
    EXPECT_TRUE(works[0].НачРабот.isEmpty());
}

TEST_F(PrimeDocs, TheActsBasisDialog)
{
    TPrimeDocForm form = ValidForm();
    form.kind = TPrimeDocKind::Act;
    TPrimeDocHanded done;
    QString shownName, shownTitle;
    // The callback gets the document's name, its title text and a basis that already offers one
    // row named "-". Its return value tells whether the user accepted; false ends REZRUISP_Create
    // with a message and no file.
    const TActBasisDialog cancel = [&](const QString& name, const QString& title, TActBasis& basis) {
        shownName = name;
        shownTitle = title;
        EXPECT_EQ(basis.rows.size(), 1u);
        EXPECT_EQ(basis.rows.front().Name, u"-"_s);
        return false;
    };
    EXPECT_FALSE(REZRUISP_Create(env, dialogs, form, cancel, done));
    EXPECT_EQ(said, QStringList {u"message|Создание АКТ-а\r\nПользователь отказался заполнять сведения"_s});
    EXPECT_EQ(shownName, u"Акт о передаче результатов работ (Акт об оказании услуг)"_s);
    EXPECT_TRUE(shownTitle.startsWith(u"Мы, нижеподписавшиеся"_s));
    EXPECT_TRUE(Written().isEmpty());

    said.clear();
    const TActBasisDialog empty = [](const QString&, const QString&, TActBasis& basis) {
        // Accepted, but with no row left. An act needs a basis document, so this is refused as
        // well, with a message that differs from the one for a cancelled dialog.
        basis.rows.clear();
        return true;
    };
    EXPECT_FALSE(REZRUISP_Create(env, dialogs, form, empty, done));
    EXPECT_EQ(said, QStringList {u"message|Создание АКТ-а\r\nНе указан документ-основание (дата\\номер\\название)"_s});

    said.clear();
    const TActBasisDialog prompt = [](const QString&, const QString&, TActBasis& basis) {
        // The offered row stays in place and the refusal names the operation's text. CheckForm
        // does not refuse a prompt in the act's operation, so a leftover one has to be caught
        // after the dialog.
        basis.ContentOperation = u"Укажите Ваш вариант"_s;
        return true;
    };
    EXPECT_FALSE(REZRUISP_Create(env, dialogs, form, prompt, done));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(
        said.first().startsWith(u"message|Создание АКТ-а\r\nДокумент не создан: в поле «Содержание операции»"_s))
        << qPrintable(said.first());
    // Speaks for all three refusals, since handed is not cleared between them.
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(Written().isEmpty());
}

TEST_F(PrimeDocs, BothTitlesPassTheirSchemasAndReadBack)
{
    TPrimeDocForm form = ValidForm();
    // The correction, a release date other than the document's and a parent document are all set,
    // so the optional parts of the title go through the schema and the reading as well.
    form.chk_Doc_changes = true;
    form.Doc_number_correct = u"2"_s;
    form.Doc_date_correct = QDate(2019, 7, 17);
    form.CargoReleaseDate = QDate(2019, 7, 17);
    form.ParentTypeDoc = DocKind::FromStored(21);
    form.ParentGUIDDoc = kGuid;
    TPrimeDocHanded done;
    ASSERT_TRUE(TOVTORGPR_Create(env, dialogs, form, done)) << qPrintable(said.join(u'\n') + log.join(u'\n'));
    EXPECT_EQ(said.first(), u"Проверка тов.накладной|Успешно проверен документ"_s);
    EXPECT_EQ(said.last(), u"Документ отправлен в Quillvane.АРМ|"_s);
    // The name joins the title's prefix, the recipient's identifier, the sender's identifier, the
    // clock's day and the GUID with underscores. The recipient comes before the sender.
    const QString id = u"DP_TOVTORGPR_2VQ2002_2VQ1001_20190718_"_s + kGuid;
    EXPECT_EQ(done.file, env.tempDir + id + u".xml"_s);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].FileName, id + u".xml"_s);
    EXPECT_EQ(handed[0].RequestSig, 1);
    EXPECT_EQ(handed[0].ParentType, DocKind::FromStored(21));
    EXPECT_EQ(handed[0].ParentGUID, kGuid);
    EXPECT_EQ(done.type, handed[0].PrimeDocType);
    EXPECT_GT(done.type.code(), 0);

    TTOVTORGPR expected, back;
    QString error;
    // The expected record is built a second time from the same form. It can equal the one read
    // back because the clock and the GUID are fixed; otherwise the two runs could carry different
    // values.
    Create_TOVTORGPR(env, form, expected);
    ASSERT_TRUE(TOVTORG_Read(done.file, back, error)) << qPrintable(error);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.ВерсПрог, u"quillvane-edo 1.0.0.7"_s);
    EXPECT_EQ(back.Подписант.front().ОблПолн, 1);

    said.clear();
    form.kind = TPrimeDocKind::Act;
    // The second row stays without a period, so the act's two rows fall into two blocks, which the
    // size of ОписРабот confirms at the end.
    form.rows[0].DT1 = QDate(2019, 7, 1);
    form.rows[0].DT2 = QDate(2019, 7, 17);
    // The list counts from 0 and the written code from 1: index 2 becomes ОблПолн 3.
    form.powersIndex = 2;
    const TActBasisDialog dialog = [](const QString&, const QString&, TActBasis& basis) {
        basis.rows.front() = {u"Договор"_s, u"17"_s, QDate(2019, 1, 10), QString()};
        basis.ContentOperation = u"Работы выполнены"_s;
        return true;
    };
    ASSERT_TRUE(REZRUISP_Create(env, dialogs, form, dialog, done)) << qPrintable(said.join(u'\n') + log.join(u'\n'));
    EXPECT_EQ(handed.last().PrimeDocType, DocKind::FromStored(33));
    TREZRUISP act;
    ASSERT_TRUE(REZRUISP_Read(done.file, act, error)) << qPrintable(error);
    TREZRUISP expectedAct;
    // Takes the steps of REZRUISP_Create by hand, the record first and then the basis, which is
    // put into the record already filled. The same dialog is used for both, or the two acts would
    // differ in their basis.
    Create_REZRUISP(env, form, expectedAct);
    ASSERT_TRUE(Create_BasisForShipmentGoods2TREZRUISP(dialog, clock.Today(), expectedAct, error));
    EXPECT_EQ(act, expectedAct);
    // The basis's information and the work's description left empty are not written as a blank.
    EXPECT_TRUE(act.СвДокПРУ.СодФХЖ1.Основание.front().ДопСвОсн.isEmpty());
    // isEmpty() holds for an attribute left out and for one written empty alike, so the text of
    // the file is searched for the names themselves.
    const QString written = Get_Text(done.file);
    EXPECT_FALSE(written.contains(u"ДопСвОсн"_s)) << qPrintable(written);
    EXPECT_FALSE(written.contains(u"<Описание"_s)) << qPrintable(written);
    EXPECT_EQ(act.СодФХЖ2.СодОпер, u"Работы выполнены"_s);
    EXPECT_EQ(act.Подписант.front().ОблПолн, 3);
    EXPECT_EQ(act.СвДокПРУ.СодФХЖ1.ОписРабот.size(), 2u);
}

// A buyer made a foreign organisation in the requisites dialog over the Russian participant the search found
// keeps that participant's Russian address on its page, but the file gets the address abroad typed for him; a
// Russian organisation given both keeps his Russian one. Both titles, through their schemas.
TEST_F(PrimeDocs, ForeignBuyerIsWrittenWithItsAddressAbroad)
{
    const TActBasisDialog basis = [](const QString&, const QString&, TActBasis& b) {
        b.rows.front() = {u"Договор"_s, u"17"_s, QDate(2019, 1, 10), QString()};
        return true;
    };
    int made = 0;
    for (const TPrimeDocKind kind : {TPrimeDocKind::Torg12, TPrimeDocKind::Act}) {
        for (const bool abroad : {true, false}) {
            SCOPED_TRACE(std::string(kind == TPrimeDocKind::Act ? "act: " : "waybill: ")
                + (abroad ? "foreign organisation" : "russian organisation"));
            const TPartyKind partyKind = abroad ? TPartyKind::Foreign : TPartyKind::Organisation;
            TPrimeDocForm form = ValidForm();
            form.kind = kind;
            form.rows[0].DT1 = QDate(2019, 7, 1);
            form.rows[0].DT2 = QDate(2019, 7, 17);
            // Opens the form on the buyer already in the document, so his Russian address is there
            // before anything is typed. The assertion that follows makes sure of it; without a
            // region the test would not show which of two addresses is chosen.
            TRegDataFields typed = FillFormData(form.buyer, TPartyVariant::Torg12Act);
            ASSERT_FALSE(typed.region_id.isEmpty());
            typed.Kind = partyKind;
            if (partyKind == TPartyKind::Foreign) {
                typed.OrganizationName = u"Filiale GmbH"_s;
                typed.Country = u"Германия"_s;
            }
            // Typed for both kinds, so the two passes offer the same addresses and differ in the
            // kind of buyer, which has to decide.
            typed.INO_CodeCountry = u"276"_s;
            typed.INO_Address = u"Berlin, Unter den Linden 1"_s;
            TRegDataRefusal refusal;
            ASSERT_TRUE(CheckRegData(typed, refusal, TPartyVariant::Torg12Act)) << qPrintable(refusal.text);
            FillDataFromForm(typed, form.buyer, TPartyVariant::Torg12Act);
            // The consignee was copied when the form was made and would still be the unchanged
            // buyer, so it is copied again after the dialog's data is written.
            form.consignee = form.buyer;
            // Every document gets a GUID of its own: 35 characters of kGuid and a digit from 1 to
            // 4, 36 in all. With the same GUID the two passes of one kind would write to the same
            // file name.
            guids = {kGuid.left(35) + QString::number(++made)};
            TPrimeDocHanded done;
            // Takes the buyer's address from whichever record was read back from the file, so the
            // assertions below serve both titles.
            TAddress_Info written;
            QString error;
            if (kind == TPrimeDocKind::Torg12) {
                ASSERT_TRUE(TOVTORGPR_Create(env, dialogs, form, done)) << qPrintable(said.join(u'\n'));
                TTOVTORGPR back;
                ASSERT_TRUE(TOVTORG_Read(done.file, back, error)) << qPrintable(error);
                written = back.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.Покупатель.Адрес;
            } else {
                ASSERT_TRUE(REZRUISP_Create(env, dialogs, form, basis, done)) << qPrintable(said.join(u'\n'));
                TREZRUISP back;
                ASSERT_TRUE(REZRUISP_Read(done.file, back, error)) << qPrintable(error);
                written = back.СвДокПРУ.СодФХЖ1.Заказчик.Адрес;
            }
            EXPECT_EQ(written.КодСтр, abroad ? u"276"_s : QString());
            EXPECT_EQ(written.АдрТекст, abroad ? u"Berlin, Unter den Linden 1"_s : QString());
            EXPECT_EQ(written.КодРегион, abroad ? QString() : typed.region_id);
            // The Russian address stays with the party, for the dialog to show it again.
            EXPECT_EQ(form.buyer.Адрес.КодРегион, typed.region_id);
        }
    }
}

// After the 18th of July 2019 both titles carry 5.02. Without the 5.02 schema the check names the schema it
// looked for and the install command, logs the refusal in the kind's own lines, and nothing is handed over;
// with one derived from the published 5.01 schema and installed under the name the lookup expects, both
// roads run to the hand-over.
TEST_F(PrimeDocs, AfterTheEighteenthOfJulyTheTitlesNeedThe502Schemas)
{
    // The clock moves and Doc_date stays on the 18th. The format and the date in the file name
    // therefore go by the day the document is made, not by the date it bears.
    clock.Set(QDateTime(QDate(2019, 7, 19), QTime(8, 0)));
    const TActBasisDialog dialog = [](const QString&, const QString&, TActBasis& basis) {
        basis.rows.front() = {u"Договор"_s, u"17"_s, QDate(2019, 1, 10), QString()};
        basis.ContentOperation = u"Работы выполнены"_s;
        return true;
    };
    struct Row
    {
        TPrimeDocKind kind;
        QString head; // the message window's first line
        QString published;
        // The name under which the 5.02 schema is searched, while published is the 5.01 file the
        // fixture has already copied. DeriveSchema502 makes the first out of the second.
        QString lookedFor;
        int type;
        QString prefix;
        // The refusal's log lines, "{file}", "{error}" and "{content}" standing for the written file, the
        // check's error and the file's text.
        QStringList logged;
    };
    const Row rows[] = {
        {TPrimeDocKind::Torg12, u"message|Проверка тов.накладной - выявлена ошибка:\r\n"_s,
            u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, u"DP_TOVTORGPR_1_992_01_05_02_1.xsd"_s, 58, u"DP_TOVTORGPR_"_s,
            {u"TOVTORGPR.Create Файл продавца [{file}] - Ошибка в XML: {error}"_s, u"Содержимое файла: {content}"_s}},
        {TPrimeDocKind::Act, u"message|Проверка формата документа:\r\n"_s, u"DP_REZRUISP_1_990_01_05_01_02.xsd"_s,
            u"DP_REZRUISP_1_990_01_05_02_01.xsd"_s, 33, u"DP_REZRUISP_"_s,
            {u"АКТ. Файл исполнителя: {file}"_s, u"АКТ. Файл исполнителя. Ошибка: {error}"_s}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lookedFor.toStdString());
        TPrimeDocForm form = ValidForm();
        form.kind = r.kind;
        if (r.kind == TPrimeDocKind::Act) {
            form.rows[0].DT1 = QDate(2019, 7, 1);
            form.rows[0].DT2 = QDate(2019, 7, 17);
            form.powersIndex = 2;
        }
        // Runs the current row's kind and clears the recorders before it, because the test calls
        // it twice for each kind and compares complete lists.
        const auto create = [&] {
            said.clear();
            log.clear();
            handed.clear();
            TPrimeDocHanded done;
            return r.kind == TPrimeDocKind::Torg12 ? TOVTORGPR_Create(env, dialogs, form, done)
                                                   : REZRUISP_Create(env, dialogs, form, dialog, done);
        };
        // Fails although the 5.01 schema is in the folder: the older format does not stand in for
        // the missing one. In the act's round the waybill's 5.02 schema is installed as well, and
        // that does not help either.
        EXPECT_FALSE(create());
        EXPECT_TRUE(handed.isEmpty());
        ASSERT_FALSE(said.isEmpty());
        // A reference into said, which create() clears, so everything that reads text has to stay
        // above the second call.
        const QString& text = said.last();
        EXPECT_TRUE(text.startsWith(r.head + u"Не установлена схема ФНС для этого документа (КНД "_s))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(u", версия формата 5.02)"_s)) << qPrintable(text);
        EXPECT_TRUE(text.contains(r.lookedFor)) << qPrintable(text);
        EXPECT_TRUE(text.contains(u"scripts/install-schemas.sh"_s)) << qPrintable(text);
        EXPECT_FALSE(text.contains(u"допустимы"_s)) << qPrintable(text);
        const QString file = env.tempDir + r.prefix + u"2VQ2002_2VQ1001_20190719_"_s + kGuid + u".xml"_s;
        QStringList logged;
        // A copy, because replace() changes the string in place. The error is the message without
        // its head, and the file's text goes in last, so it is not itself searched for the other
        // marks.
        for (QString line : r.logged)
            logged << line.replace(u"{file}"_s, file)
                          .replace(u"{error}"_s, text.mid(r.head.size()))
                          .replace(u"{content}"_s, Get_Text(file));
        EXPECT_EQ(log, logged);

        // The schema arrives after a failed run in the same environment, and the next create() has
        // to find it, so a failed lookup must not be remembered.
        ASSERT_FALSE(DeriveSchema502(home, r.published, u"xsd/"_s + r.lookedFor).isEmpty());
        ASSERT_TRUE(create()) << qPrintable(said.join(u'\n') + log.join(u'\n'));
        ASSERT_EQ(handed.size(), 1);
        EXPECT_EQ(handed.first().PrimeDocType, DocKind::FromStored(r.type));
        QString version;
        Get_XMLTagValue(handed.first().FileAddress, u"ВерсФорм"_s, 10, version);
        EXPECT_EQ(version, u"5.02"_s);
    }
}

TEST_F(PrimeDocs, AttachmentsAfterAFailure)
{
    QStringList files;
    for (const QString& name : {u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s})
        files << home.path(name);
    // The middle file fails, so one file has gone out before it and one is still to come, which is
    // what the answer to the question decides about.
    failing << u"b.pdf"_s;
    // Made by hand in place of a created document: its GUID and type become the parent of each
    // attachment, and its sender the author.
    const TPrimeDocHanded document {
        home.path(u"doc.xml"_s), kGuid, DocKind::FromStored(50), u"2VQ1001"_s, u"2VQ2002"_s};

    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "went on");
        handed.clear();
        said.clear();
        stopAnswer = stop;
        // A new sender for each answer, because it remembers what it has sent. The same one is
        // kept for the second Start below, which relies on that memory.
        TAttachmentSender sender(env, dialogs);
        QList<bool> finished;
        QObject::connect(&sender, &TAttachmentSender::finished, [&](bool last) { finished << last; });
        sender.Start(document, files);
        // The end is reported by a signal that may come after Start has returned, so the test
        // waits for it before looking at the lists.
        ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }));
        // Cancel: the third is still sent and, being the last, closes the window; OK: it is not.
        EXPECT_EQ(finished.first(), !stop);
        // Failed attempts are recorded too: a, b and c when the sending goes on, a and b when it
        // is stopped.
        EXPECT_EQ(handed.size(), stop ? 2 : 3);
        EXPECT_EQ(said,
            (QStringList {
                u"warning|При отправке файла: \r\n"_s + files[1] + u"\r\nпроизошла ошибка: \r\nНет места на диске"_s,
                u"confirm|Прервать отправку документов?"_s}));
        for (const TCF1Document& d : handed) {
            EXPECT_EQ(d.PrimeDocType, DocKind::FromStored(80));
            EXPECT_EQ(d.ParentType, DocKind::FromStored(50));
            EXPECT_EQ(d.ParentGUID, kGuid);
            EXPECT_EQ(d.IdAuthor, u"2VQ1001"_s);
            EXPECT_EQ(d.RequestSig, 1);
        }
        EXPECT_EQ(handed.first().FileName, u"a.pdf"_s);

        // Sending again hands over only the files not yet sent, under the same parent.
        failing.clear();
        handed.clear();
        finished.clear();
        sender.Start(document, files);
        ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }));
        // Nothing fails now, so both rounds end with true. Going on had left b.pdf unsent,
        // stopping had left b.pdf and c.pdf; a.pdf must not go out twice.
        EXPECT_TRUE(finished.first());
        QStringList names;
        for (const TCF1Document& d : handed) {
            names << d.FileName;
            EXPECT_EQ(d.ParentGUID, kGuid);
        }
        EXPECT_EQ(names, stop ? (QStringList {u"b.pdf"_s, u"c.pdf"_s}) : QStringList {u"b.pdf"_s});
        // Puts the failure back for the next round of the loop, since it was cleared for the
        // second sending.
        failing << u"b.pdf"_s;
    }
}
