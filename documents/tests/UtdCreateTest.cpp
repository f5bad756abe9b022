/*
 * Builds universal transfer documents from a small set of fixed inputs and checks every stage on
 * the way to an exported file: goods rows turned into a priced table, form input turned into a
 * record or refused with an exact text, the record saved as XML, checked against its schema and
 * read back. A fixed clock and GUID make file names and times predictable, so results are compared
 * literally. Most tests start from the same valid input and change one thing, so a failure points
 * at that change. The last test drives the whole road through stubbed services and records what
 * the user would be told.
 */
#include "UtdCreate.h"
#include "FnsSchema.h"
#include "ServicesStub.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fixed "now" that the expected texts depend on: 20240520 in the file identifier, 14.30.05 as
// the time in the record, and the boundary between today and tomorrow for contract dates. Changing
// it means changing those literals too.
const QDateTime kNow(QDate(2024, 5, 20), QTime(14, 30, 5));
// The ИдФайл of the valid input below, made at kNow with the environment's GUID.
const QString kIdent = u"ON_NSCHFDOPPR_2VQ200_2VQ100_20240520_1A2B3C4D-0000-4000-8000-00000000ABCD"_s;

// The GUID is handed out in lower case while kIdent holds it in upper case, so a matching
// identifier also proves that the case is converted on the way. Tests that need windows, logs or
// hand-over bind a stub on top of this.
TDocumentServices environment()
{
    TDocumentServices env;
    env.now = [] { return kNow; };
    env.newGuid = [] { return u"1a2b3c4d-0000-4000-8000-00000000abcd"_s; };
    env.programVersion = u"1.0.7"_s;
    return env;
}

// The callback keeps the bare pointer, so the list must outlive every call made through it. In the
// tests both live in the same loop pass.
std::function<void(const QString&)> boxesInto(QStringList* boxes)
{
    return [boxes](const QString& text) { *boxes << text; };
}

// The smallest input that FillData accepts. Correction and state procurement stay switched off, so
// a test that wants their checks has to turn them on itself. In the file identifier the recipient
// 2VQ200 stands before the sender 2VQ100, the reverse of the order in which they are set here.
TUtdInput validInput()
{
    TUtdInput in;
    in.edtDoc_number = u"15"_s;
    in.Doc_date = QDate(2024, 5, 20);
    in.ID_Sender = u"2VQ100"_s;
    in.ID_Recipient = u"2VQ200"_s;
    in.SenderUserStatus = u"Директор"_s;
    in.SenderUserFamily = u"Кузнецов"_s;
    in.SenderUserFName = u"Олег"_s;
    in.cmbxContentOperation = u"Товары переданы"_s;
    return in;
}

// Both sides are legal entities with different numbers and regions, so a swap of seller and buyer
// would show. The seller's 7605016030 is expected again as the signer's number, and the buyer's
// 5001234569 after reading a file back.
TParties parties()
{
    TParties p;
    p.Seller.ИдСв.СвЮЛУч = {u"ООО \"Поставщик\""_s, u"7605016030"_s, u"760501001"_s};
    p.Seller.Адрес.КодРегион = u"76"_s;
    p.Buyer.ИдСв.СвЮЛУч = {u"ООО \"Покупатель\""_s, u"5001234569"_s, u"500101001"_s};
    p.Buyer.Адрес.КодРегион = u"50"_s;
    return p;
}

// Appends one goods row and posts it. The row stays current afterwards, and callers rely on that
// to read its IdRecord or delete it. Price and count are QVariant so that a case can pass either a
// number or text as a user would type it, such as "1 000,50". IdRecord is not set here: the table
// supplies it.
void addGoods(TUtdTables& t, const QVariant& price, const QVariant& count, const QString& nds, int country = 0,
    const QString& declaration = {})
{
    ClientDataSet& g = t.dsUTD;
    g.Append();
    g.FieldByName(u"name"_s).SetAsString(u"Болт М8"_s);
    g.FieldByName(u"okei_id"_s).SetAsInteger(796);
    g.FieldByName(u"okei_name"_s).SetAsString(u"шт"_s);
    g.FieldByName(u"price"_s).SetValue(price);
    g.FieldByName(u"count"_s).SetValue(count);
    g.FieldByName(u"nds"_s).SetAsString(nds);
    // Zero means no country: the field is left untouched instead of storing 0, and the row is then
    // expected to have no customs entry at all.
    if (country)
        g.FieldByName(u"country_id"_s).SetAsInteger(country);
    g.FieldByName(u"number_customs_declaration"_s).SetAsString(declaration);
    g.Post();
}

} // namespace

TEST(UtdCreate, GoodsTableRows)
{
    // The amount without tax and the tax are each rounded to kopecks, and the amount with tax is
    // their sum, not a third rounding. In "added up", 100.55 × 2.5 = 251.375 gives 251.38 and the
    // tax 25.1375 gives 25.14, together 276.52; rounding the full 276.5125 would give 276.51. For
    // "20/120" the tax is already within the price: 120 × 20 / 120 = 20, leaving 100 without tax.
    const struct
    {
        const char* name;
        QVariant price;
        QVariant count;
        QString nds;
        // Expected texts as they go into the record: a point as decimal separator, no grouping and
        // no trailing zeros, so "1 000,50" becomes "1000.5". The rate is normalised too: "20"
        // becomes "20%", and an empty rate becomes "без НДС".
        QString priceText, countText, without, with, tax, rate;
    } cases[] = {
        {"20 percent", 100, 3, u"20%"_s, u"100"_s, u"3"_s, u"300"_s, u"360"_s, u"60"_s, u"20%"_s},
        {"half a unit", u"10"_s, 1.5, u"10%"_s, u"10"_s, u"1.5"_s, u"15"_s, u"16.5"_s, u"1.5"_s, u"10%"_s},
        {"untaxed by name", 7, 2, u"без НДС"_s, u"7"_s, u"2"_s, u"14"_s, u"14"_s, u"0"_s, u"без НДС"_s},
        {"untaxed by empty rate", 7, 2, QString(), u"7"_s, u"2"_s, u"14"_s, u"14"_s, u"0"_s, u"без НДС"_s},
        {"zero rate", 7, 2, u"0%"_s, u"7"_s, u"2"_s, u"14"_s, u"14"_s, u"0"_s, u"0%"_s},
        // A binary product would give 3.4499999…; the decimal one rounds its half kopeck upward.
        {"half kopeck", u"1.15"_s, 3, u"0%"_s, u"1.15"_s, u"3"_s, u"3.45"_s, u"3.45"_s, u"0"_s, u"0%"_s},
        // The price as typed; the amount and the tax each rounded once from price × quantity, and added up.
        {"half kopeck of tax", u"0.0125"_s, 2, u"20%"_s, u"0.0125"_s, u"2"_s, u"0.03"_s, u"0.04"_s, u"0.01"_s,
            u"20%"_s},
        {"added up", u"100.55"_s, 2.5, u"10%"_s, u"100.55"_s, u"2.5"_s, u"251.38"_s, u"276.52"_s, u"25.14"_s, u"10%"_s},
        {"price and quantity as typed", u"0.333"_s, u"1,125"_s, u"20%"_s, u"0.333"_s, u"1.125"_s, u"0.37"_s, u"0.44"_s,
            u"0.07"_s, u"20%"_s},
        {"grouped price", u"1 000,50"_s, 1, u"20"_s, u"1000.5"_s, u"1"_s, u"1000.5"_s, u"1200.6"_s, u"200.1"_s,
            u"20%"_s},
        {"tax inside", 120, 1, u"20/120"_s, u"120"_s, u"1"_s, u"100"_s, u"120"_s, u"20"_s, u"20/120"_s},
        {"tax agent", 7, 2, u"НДС исчисляется налоговым агентом"_s, u"7"_s, u"2"_s, u"14"_s, u"14"_s, u"0"_s,
            u"НДС исчисляется налоговым агентом"_s},
    };
    for (const auto& c : cases) {
        // New tables for each case keep the row number at 1 and make the totals below equal to the
        // single row's amounts.
        TUtdTables t;
        addGoods(t, c.price, c.count, c.nds);
        TNSCHFDOPPR_InvoiceTable table;
        SetTableItems(table, t);
        // Fatal on purpose, since the next line indexes the first row. It ends the whole test, so
        // later cases do not run after such a failure.
        ASSERT_EQ(table.СведТов.size(), 1u) << c.name;
        const TNInvoice_Item& item = table.СведТов[0];
        EXPECT_EQ(item.НомСтр, u"1"_s) << c.name;
        EXPECT_EQ(item.ЦенаТов, c.priceText) << c.name;
        EXPECT_EQ(item.КолТов, c.countText) << c.name;
        EXPECT_EQ(item.СтТовБезНДС, c.without) << c.name;
        EXPECT_EQ(item.СтТовУчНал, c.with) << c.name;
        EXPECT_EQ(item.СумНал, c.tax) << c.name;
        EXPECT_EQ(item.НалСт, c.rate) << c.name;
        EXPECT_EQ(item.Акциз, u"без акциза"_s) << c.name;
        EXPECT_EQ(table.СтТовБезНДСВсего, c.without) << c.name;
        EXPECT_EQ(table.СтТовУчНалВсего, c.with) << c.name;
        EXPECT_EQ(table.СумНалВсего, c.tax) << c.name;
    }
}

// Covers what one row cannot show: joining detail tables to goods by IdRecord, numbering after a
// deletion, and totals over several rows. The detail tables are filled by key, so the order in
// which their rows are added does not tie them to a goods row.
TEST(UtdCreate, GoodsTableCustomsDetailsAndTotals)
{
    TUtdTables t;
    addGoods(t, 100, 3, u"20%"_s, 156, u" 10702010/010124/0000001 "_s);
    addGoods(t, 10, 1, u"без НДС"_s, 156);
    // Details of a deleted goods row stay under its key and never join a new row.
    addGoods(t, 1, 1, u"20%"_s);
    // The key has to be read before the deletion, while the row is still current; afterwards it is
    // the only link to the orphaned detail added below.
    const qint64 deleted = t.dsUTD.FieldByName(u"IdRecord"_s).AsLargeInt();
    t.dsUTD.Delete();
    ClientDataSet& trace = t.dsExtensionTraceabilitys;
    trace.Append();
    trace.FieldByName(u"IdRecord"_s).SetAsInteger(deleted);
    trace.FieldByName(u"RegistrationNumber"_s).SetAsString(u"orphan"_s);
    trace.Post();
    addGoods(t, 5, 2, u"10%"_s);
    const qint64 third = t.dsUTD.FieldByName(u"IdRecord"_s).AsLargeInt();
    // If the table handed the freed key out again, the orphan would attach itself to this new row
    // and its traceability list would hold two entries instead of one.
    EXPECT_NE(third, deleted);
    trace.Append();
    trace.FieldByName(u"IdRecord"_s).SetAsInteger(third);
    trace.FieldByName(u"RegistrationNumber"_s).SetAsString(u"10714040/140917/0090376/001"_s);
    trace.FieldByName(u"QuantityGoods"_s).SetAsFloat(2.5);
    trace.Post();
    ClientDataSet& ident = t.dsExtensionIdentificationNumbers;
    ident.Append();
    ident.FieldByName(u"IdRecord"_s).SetAsInteger(third);
    ident.FieldByName(u"Id"_s).SetAsString(u" 0460000000001 "_s);
    // Marks are split by line, trimmed, and blank lines dropped, which leaves KIZ1 and KIZ2. Pack
    // numbers are supplied in the same record, but marks win: the pack list is expected to be
    // empty.
    ident.FieldByName(u"CheckMarks"_s).SetAsString(u"\n  KIZ1 \n\nKIZ2\n"_s);
    ident.FieldByName(u"IdPacks"_s).SetAsString(u"PACK1"_s);
    ident.Post();

    TNSCHFDOPPR_InvoiceTable table;
    SetTableItems(table, t);
    ASSERT_EQ(table.СведТов.size(), 3u);
    ASSERT_EQ(table.СведТов[0].СвТД.size(), 1u);
    EXPECT_EQ(table.СведТов[0].СвТД[0].КодПроисх, u"156"_s);
    EXPECT_EQ(table.СведТов[0].СвТД[0].НомерТД, u"10702010/010124/0000001"_s);
    // The country's code goes without a declaration number too; a row without a country has none.
    ASSERT_EQ(table.СведТов[1].СвТД.size(), 1u);
    EXPECT_EQ(table.СведТов[1].СвТД[0].КодПроисх, u"156"_s);
    EXPECT_TRUE(table.СведТов[1].СвТД[0].НомерТД.isEmpty());
    EXPECT_TRUE(table.СведТов[2].СвТД.empty());
    // The number is the position among the remaining rows, not the key: this row was the fourth to
    // be added, and one before it was deleted.
    EXPECT_EQ(table.СведТов[2].НомСтр, u"3"_s);
    ASSERT_EQ(table.СведТов[2].ДопСведТов.СведПрослеж.size(), 1u);
    EXPECT_EQ(table.СведТов[2].ДопСведТов.СведПрослеж[0].КолВЕдПрослеж, u"2.5"_s);
    ASSERT_EQ(table.СведТов[2].ДопСведТов.НомСредИдентТов.size(), 1u);
    const TIdentificationNumber& n = table.СведТов[2].ДопСведТов.НомСредИдентТов[0];
    EXPECT_EQ(n.ИдентТрансУпак, u"0460000000001"_s);
    EXPECT_EQ(n.КИЗ, (QStringList {u"KIZ1"_s, u"KIZ2"_s}));
    EXPECT_TRUE(n.НомУпак.isEmpty());
    EXPECT_TRUE(table.СведТов[0].ДопСведТов.СведПрослеж.empty());
    // The deleted row takes no part in the sums: 300 + 10 + 10 = 320 without tax, 60 + 0 + 1 = 61
    // of tax, 381 together.
    EXPECT_EQ(table.СтТовБезНДСВсего, u"320"_s);
    EXPECT_EQ(table.СтТовУчНалВсего, u"381"_s);
    EXPECT_EQ(table.СумНалВсего, u"61"_s);
    // Filling the table walks through the goods and moves the cursor. The last added row was
    // current before the call; afterwards it is the first.
    EXPECT_EQ(t.dsUTD.RecNo(), 1);
}

// Each case spoils an otherwise valid input, so the expected text can come from one check. The
// case with two faults fixes which check speaks first. Texts are compared whole, including the
// double space before the rejected identifier: one belongs to the message, the other is the
// leading blank of the input, which is shown as typed.
TEST(UtdCreate, ChecksInTheirOrder)
{
    const struct
    {
        const char* name;
        std::function<void(TUtdInput&)> change;
        QString error;
    } cases[] = {
        {"no number", [](TUtdInput& in) { in.edtDoc_number = u"  "_s; }, u"Не указан номер документа"_s},
        {"no date", [](TUtdInput& in) { in.Doc_date = {}; }, u"Не указана дата документа"_s},
        {"no sender", [](TUtdInput& in) { in.ID_Sender.clear(); }, u"Не указан Отправитель документа"_s},
        {"no recipient", [](TUtdInput& in) { in.ID_Recipient.clear(); }, u"Не указан Получатель документа"_s},
        {"correction without number", [](TUtdInput& in) { in.chk_Doc_changes = true; },
            u"Не указан номер исправления"_s},
        {"correction without date",
            [](TUtdInput& in) {
                // The correction number is filled in so that its own check passes and the one for
                // the date is reached.
                in.chk_Doc_changes = true;
                in.edtDoc_number_correct = u"1"_s;
            },
            u"Не указана дата исправления документа"_s},
        {"file info with a blank", [](TUtdInput& in) { in.edtIdFileInfo = u" 1a2b3c4d-0000-4000-8000-00000000abcd"_s; },
            u"Укажите корректный ИД файла информационного поля\r\nНекорректный идентификатор:  1a2b3c4d-0000-4000-8000-00000000abcd"_s},
        {"a rate the program cannot compute", [](TUtdInput&) {},
            u"Товары, строка 1, «НДС, %»: ставку «7%» программа рассчитать не может, выберите ставку из списка"_s},
        {"number checked before date",
            [](TUtdInput& in) {
                // Number and date are both missing, so this result depends on the order of the
                // checks alone. Moving the date check forward would break this case while the
                // single-fault cases still passed.
                in.edtDoc_number.clear();
                in.Doc_date = {};
            },
            u"Не указан номер документа"_s},
    };
    for (const auto& c : cases) {
        TUtdTables t;
        // The change function can reach the input but not the goods, so the case about the rate is
        // recognised by the start of its expected error and gets 7%. The others get 20%, which can
        // be computed.
        addGoods(t, 1, 1, c.error.startsWith(u"Товары"_s) ? u"7%"_s : u"20%"_s);
        TUtdInput in = validInput();
        c.change(in);
        TNSCHFDOPPR rec;
        QString error;
        // No box callback is given: these refusals are reported through the error text, unlike the
        // state procurement ones, which open a box.
        EXPECT_FALSE(FillData(rec, error, in, t, parties(), environment(), {})) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// State procurement faults are told in a box at once, and the error text returned is the general
// one. The contract date may be today but not later: 20 May passes against the fixed clock, 21 May
// is refused. The personal account must have 11 characters, the budget and target codes 20. The
// goods table stays empty throughout, which does not stop FillData.
TEST(UtdCreate, StateProcurement)
{
    const struct
    {
        const char* name;
        std::function<void(TUtdInput&)> change;
        QString box; // empty: passes
    } cases[] = {
        {"today", [](TUtdInput&) {}, {}},
        {"no date", [](TUtdInput& in) { in.GosContractDate = {}; },
            u"Гос.закупки: Укажите дату государственного контракта"_s},
        {"tomorrow", [](TUtdInput& in) { in.GosContractDate = kNow.date().addDays(1); },
            u"Гос.закупки: Укажите корректную дату государственного контракта"_s},
        {"no number", [](TUtdInput& in) { in.edtGosContractNumber = u" "_s; },
            u"Гос.закупки: Укажите номер государственного контракта"_s},
        {"short account", [](TUtdInput& in) { in.edtSellerPersonalAccountNumber = u"123"_s; },
            u"Гос.закупки: Лицевой счет [123] продавца - должен содержать 11 символов"_s},
        {"short budget code", [](TUtdInput& in) { in.edtBudgetClassificationCode = u"1"_s; },
            u"Гос.закупки: Код по бюджетной классификации  [1] - должен содержать 20 символов"_s},
        {"short target code", [](TUtdInput& in) { in.edtTargetCode = u"1"_s; },
            u"Гос.закупки: Код цели (продавец)  [1] - должен содержать 20 символов"_s},
        {"treasury code of letters", [](TUtdInput& in) { in.edtCodeTerritorialBodyFederalTreasury = u"12a4"_s; }, {}},
        {"short treasury code", [](TUtdInput& in) { in.edtCodeTerritorialBodyFederalTreasury = u"123"_s; },
            u"Гос.закупки: Код территориального органа Федерального казначейства продавца [123] - должен содержать 4 цифры"_s},
    };
    for (const auto& c : cases) {
        TUtdTables t;
        TUtdInput in = validInput();
        // A complete contract is set up before the change runs, so that a case can take away or
        // spoil one part of it. The optional codes start out unset and are accepted that way.
        in.chkGosContract = true;
        in.GosContractDate = kNow.date();
        in.edtGosContractNumber = u"К-17"_s;
        c.change(in);
        TNSCHFDOPPR rec;
        QString error;
        QStringList boxes;
        EXPECT_EQ(FillData(rec, error, in, t, parties(), environment(), boxesInto(&boxes)), c.box.isEmpty()) << c.name;
        // Comparing whole lists checks the number of boxes as well as the text: one per refusal,
        // none on success.
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList {c.box}) << c.name;
        // A refusal leaves the road with the general text, which the window shows after the box.
        EXPECT_EQ(error, c.box.isEmpty() ? QString() : u"Нет информации"_s) << c.name;
        if (c.box.isEmpty()) {
            EXPECT_EQ(rec.СвСчФакт.ДопСвФХЖ1.ИнфПродГосЗакКазн.ДатаГосКонт, u"20.05.2024"_s) << c.name;
        }
    }
}

// The kind selects the file name prefix, the function code and the blocks that are written. Kind 0
// carries the circumstances of formation but no transfer basis; kinds 1 and 2 are the opposite.
TEST(UtdCreate, KindsTransferBlockAndHeader)
{
    for (const int kind : {0, 1, 2}) {
        TUtdTables t;
        TUtdInput in = validInput();
        in.DocTypeName = kind;
        in.UTDType = kind;
        // The value is a list index, not the code in the file: index 1 comes out as "2" for kind 0
        // and is left out for the other kinds.
        in.cmbxFormationCircumstances = 1;
        in.chkServiceDT = true;
        in.ServiceDTStart = QDate(2024, 5, 1); // no finish: no period
        in.edtIdFileInfo = u"1A2B3C4D-0000-4000-8000-00000000ABCD"_s;
        TNSCHFDOPPR rec;
        QString error;
        ASSERT_TRUE(FillData(rec, error, in, t, parties(), environment(), {})) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(rec.ИдФайл, UtdPrefix(kind) + u"2VQ200_2VQ100_20240520_1A2B3C4D-0000-4000-8000-00000000ABCD"_s);
        EXPECT_EQ(rec.ВерсПрог, u"Quillvane.Exchange 1.0.7"_s);
        EXPECT_EQ(rec.ВремИнфПр, u"14.30.05"_s);
        EXPECT_EQ(rec.Функция, (QStringList {u"СЧФ"_s, u"СЧФДОП"_s, u"ДОП"_s})[kind]);
        EXPECT_EQ(rec.СвСчФакт.ДопСвФХЖ1.ОбстФормСЧФ, kind == 0 ? u"2"_s : QString());
        EXPECT_EQ(rec.СвСчФакт.ИнфПолФХЖ1.ИдФайлИнфПол, in.edtIdFileInfo);
        if (kind == 0) {
            // Without a transfer block there is nothing for the remaining checks on the basis and
            // the period to look at, so this kind stops here.
            EXPECT_TRUE(rec.СвПродПер.СвПер.ОснПер.empty());
            continue;
        }
        ASSERT_EQ(rec.СвПродПер.СвПер.ОснПер.size(), 1u);
        // The input names no basis document, and the list still gets one entry with this standard
        // wording instead of staying empty.
        EXPECT_EQ(rec.СвПродПер.СвПер.ОснПер[0].НаимОсн, u"Без документа-основания"_s);
        EXPECT_TRUE(rec.СвПродПер.СвПер.ДатаНач.isEmpty());
        EXPECT_EQ(rec.Подписант.at(0).ЮЛ.ИННЮЛ, u"7605016030"_s);
    }
}

// The seller the file names is the seller: an entrepreneur without names of his own is refused naming the
// field, never written under the names of the user who signs; with his names he is the seller and the
// signing user the signer.
TEST(UtdCreate, EntrepreneurSellerIsNamedByHisOwnNamesAndSignedByTheSender)
{
    TUtdTables t;
    TUtdInput in = validInput();
    TParties p = parties();
    // The legal entity has to be emptied, or the seller would carry both identities and the
    // entrepreneur's names would not be what is tested.
    p.Seller.ИдСв.СвЮЛУч = {};
    p.Seller.ИдСв.СвИП.ИННФЛ = u"500100732259"_s;
    TNSCHFDOPPR rec;
    QString error;
    EXPECT_FALSE(FillData(rec, error, in, t, p, environment(), {}));
    EXPECT_EQ(error, u"Продавец: не заполнено поле \"Фамилия\" индивидуального предпринимателя"_s);
    // The surname is checked before the first name: with the surname filled in, the refusal moves
    // on to the next field. The patronymic is left empty below and is accepted.
    p.Seller.ИдСв.СвИП.ФИО.Фамилия = u"Петров"_s;
    EXPECT_FALSE(FillData(rec, error, in, t, p, environment(), {}));
    EXPECT_EQ(error, u"Продавец: не заполнено поле \"Имя\" индивидуального предпринимателя"_s);

    p.Seller.ИдСв.СвИП.ФИО = {u"Петров"_s, u"Пётр"_s, {}};
    addGoods(t, 100, 1, u"20%"_s);
    ASSERT_TRUE(FillData(rec, error, in, t, p, environment(), {})) << error.toStdString();
    EXPECT_EQ(rec.СвСчФакт.СвПрод.at(0).ИдСв.СвИП.ФИО, (TPersonFullName {u"Петров"_s, u"Пётр"_s, {}}));
    // The empty patronymic adds nothing here, not even a trailing space.
    EXPECT_EQ(rec.НаимЭконСубСост, u"ИП Петров Пётр"_s);
    const TNSCHF_Signers& s = rec.Подписант.at(0);
    EXPECT_TRUE(s.ЮЛ.ИННЮЛ.isEmpty());
    // The signer's block mixes two sources: the tax number comes from the seller, the surname from
    // the user who sends. The legal entity part must stay empty beside it.
    EXPECT_EQ(s.ИП.ИННФЛ, u"500100732259"_s);
    EXPECT_EQ(s.ИП.ФИО.Фамилия, u"Кузнецов"_s);

    // The file passes its schema, which wants both the composer's name and the signer's block.
    if (!SharedTestDataPresent())
        return;
    TempHome home;
    home.copyShared(u"fns/xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s, u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s);
    const QString file = home.path(u"ip.xml"_s);
    ASSERT_TRUE(ON_NSCHFDOPPR_Save(file, rec, error)) << error.toStdString();
    QString xsd;
    ASSERT_TRUE(FindXSD(file, xsd));
    EXPECT_TRUE(Check_XML(file, xsd, error)) << error.toStdString();
}

// Takes the record through the disk and back. The first row gives 99.9999 × 3 = 299.9997, rounded
// to 300, plus 60 of tax; the untaxed second row gives 10 × 1.5 = 15, so the total with tax is
// 375. The price is compared as text because its four decimals must survive, while amounts are
// compared as numbers so that the way they are written does not matter.
TEST(UtdCreate, WrittenFilePassesItsSchemaAndReadsBack)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    home.copyShared(u"fns/xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s, u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s);
    for (const int kind : {0, 1}) {
        TUtdTables t;
        addGoods(t, u"99.9999"_s, 3, u"20%"_s, 156, u"10702010/010124/0000001"_s);
        addGoods(t, 10, 1.5, u"без НДС"_s);
        t.dsCDS_PaymentDocs.Append();
        t.dsCDS_PaymentDocs.FieldByName(u"Number"_s).SetAsInteger(7);
        t.dsCDS_PaymentDocs.FieldByName(u"DT"_s).SetAsDateTime(kNow);
        t.dsCDS_PaymentDocs.Post();
        TUtdInput in = validInput();
        in.DocTypeName = kind;
        in.DateShip = QDate(2024, 5, 19);
        TNSCHFDOPPR rec;
        QString error;
        ASSERT_TRUE(FillData(rec, error, in, t, parties(), environment(), {})) << error.toStdString();
        // Both kinds use the same path, so the second pass also writes over the file left by the
        // first.
        const QString file = home.path(u"created.xml"_s);
        ASSERT_TRUE(ON_NSCHFDOPPR_Save(file, rec, error)) << error.toStdString();
        QString xsd;
        ASSERT_TRUE(FindXSD(file, xsd)) << xsd.toStdString();
        EXPECT_TRUE(xsd.endsWith(u"ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s)) << xsd.toStdString();
        EXPECT_TRUE(Check_XML(file, xsd, error)) << kind << ": " << error.toStdString();
        TNSCHFDOPPR back;
        ASSERT_TRUE(ON_NSCHFDOPPR_Read(file, back, error)) << error.toStdString();
        EXPECT_EQ(back.ИдФайл, rec.ИдФайл);
        ASSERT_EQ(back.ТаблСчФакт.СведТов.size(), 2u);
        EXPECT_EQ(back.ТаблСчФакт.СведТов[0].ЦенаТов, u"99.9999"_s);
        EXPECT_EQ(back.ТаблСчФакт.СведТов[0].СтТовБезНДС.toDouble(), 300.0);
        EXPECT_EQ(back.ТаблСчФакт.СведТов[1].КолТов, u"1.5"_s);
        EXPECT_EQ(back.ТаблСчФакт.СтТовУчНалВсего.toDouble(), 375.0);
        EXPECT_EQ(back.СвСчФакт.СвПокуп.at(0).ИдСв.СвЮЛУч.ИННЮЛ, u"5001234569"_s);
    }
}

// The create road's own words at each stop, and a file its schema refuses is removed and never handed over.
TEST(UtdCreate, TheCreateRoadStopsInItsOwnWords)
{
    TempHome home; // no schemas installed: every file is refused by its check
    TDocumentServices env = environment();
    TServicesStub hooks;
    // Binding happens before the hooks are assigned, so the environment must look them up when
    // called. It also has to precede the construction of the road, which receives this
    // environment.
    hooks.Bind(env);
    QStringList told;
    QList<TCF1Document> handed;
    hooks.notify = [&told](const QString& caption, const QString& text, int seconds) {
        told << u"notify|"_s + caption + u'|' + text + u'|' + QString::number(seconds);
    };
    hooks.messageWindow = [&told](const QString& text) { told << u"message|"_s + text; };
    hooks.log = [&told](const QString& line) { told << u"log|"_s + line; };
    // The stub would accept any document, so a false result from HandOver below comes from the
    // road itself and not from the receiving side.
    hooks.handOver = [&handed](const TCF1Document& d, QString&, QString&) {
        handed << d;
        return true;
    };
    const struct
    {
        const char* name;
        std::function<void(TUtdInput&)> change;
        QStringList told; // a line ending in "…" is compared by its beginning
    } cases[] = {
        {"parent GUID", [](TUtdInput& in) { in.edtParentGUIDDoc = u"не GUID"_s; },
            {u"notify||Укажите корректный GUID, на который ссылается создаваемый документ|10"_s}},
        {"record", [](TUtdInput& in) { in.edtDoc_number.clear(); }, {u"message|…"_s}},
        {"schema", [](TUtdInput&) {},
            {u"log|Проверка по схеме: {file}\r\nСхемы ФНС не установлены…"_s,
                u"message|Документ не прошел проверку по схеме:\r\nСхемы ФНС не установлены…"_s}},
    };
    for (const auto& c : cases) {
        // The hooks write to this one list for all cases, so messages of the previous case must go
        // before the next begins.
        told.clear();
        TUtdCreate road(env);
        // The path named here fixes the folder only as far as the test sees: the XML is expected
        // next to it, under the document's own identifier.
        road.tmpFile = [&home] { return home.path(u"utd"_s); };
        TUtdTables t;
        TUtdInput in = validInput();
        c.change(in);
        EXPECT_FALSE(road.Prepare(in, t, parties(), {})) << c.name;
        // The count is checked first because the loop indexes the expected list by position. It
        // also catches an extra or missing message, and the position fixes the order: the log line
        // comes before the window.
        ASSERT_EQ(told.size(), c.told.size()) << c.name << ": " << qPrintable(told.join(u'\n'));
        for (qsizetype i = 0; i < told.size(); ++i) {
            QString expected = c.told[i];
            // The folder is known only at run time, so the table holds a placeholder for the full
            // path.
            expected.replace(u"{file}"_s, home.path(kIdent + u".xml"_s));
            // Dropping the last character leaves the beginning to compare. For "message|…" that is
            // just the channel, so any text in the message window is accepted there.
            if (expected.endsWith(u'…'))
                EXPECT_TRUE(told[i].startsWith(expected.chopped(1))) << c.name << ": " << qPrintable(told[i]);
            else
                EXPECT_EQ(told[i], expected) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(home.path(kIdent + u".xml"_s))) << c.name;
        // Handing over after a failed Prepare must be refused, and the stub's list proves that no
        // document reached it.
        EXPECT_FALSE(road.HandOver(DocKinds::None)) << c.name;
        EXPECT_TRUE(handed.isEmpty()) << c.name;
    }
}
