/*
 * Turns a TORG-12 waybill into a record and that record into an HTML page, cutting values out of
 * the raw XML text at markers. Loading empties the record, reads the buyer title, then takes the
 * seller's header, parties, signers and goods rows. The rows feed both a goods table and running
 * sums, and totals stated by the waybill then replace those sums. Wording still missing is worked
 * out last, from the settled totals. The page step fills the goods rows first and the page-wide
 * keys after them, and puts a notice on top for a refused document. The goods table is reused
 * between loads.
 */
#include "LegacyTorg12.h"

#include "ClientDataSet.h"
#include "ExactDecimal.h"
#include "LegacyLookups.h"
#include "LegacyParty.h"
#include "LegacyText.h"
#include "RawXmlCut.h"
#include "TDocInfoX.h"
#include "UNIT_FullSum.h"
#include "UNIT_XML.h"
#include "Unit_FNSFormats.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"
#include "eso.h"

#include <QFileInfo>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using namespace LegacyText;

namespace {

const QString kBlank = u" "_s;

// The added blank means the result is never an empty string, even when the cut itself yields
// nothing. A missing block therefore cannot be told by isEmpty(); its attributes just read as
// missing.
QString Fragment(const QString& text, const QString& start, const QString& end)
{
    return CopyStrBetween(text, start, end) + kBlank;
}

// The part between "<X" and "</X>".
QString Block(const QString& text, const QString& name)
{
    // The start marker has no closing bracket, so the attributes written in the tag itself are
    // part of the cut, along with its children. With a bracket in the marker, values such as ОКПО
    // on the party's own tag would be lost.
    return Fragment(text, u'<' + name, u"</"_s + name + u'>');
}

// The shared party loader fills the common fields first, and the assignments after it set what
// this form adds or reads its own way. Keep that order, or the loader could overwrite them.
void MemberLoad(const QString& text, const QString& name, TTORG12_Member& member)
{
    const QString f = Block(text, name);
    LegacyPartyLoad(f, member);
    member.ОКПО = Attr(f, u"ОКПО"_s);
    member.Organisation.Unit = Element(f, u"СтруктПодр"_s);
    TTorg12Address& a = member.Address;
    // АдрТекст is looked for both as an element and as an attribute. Each goes to its own field,
    // and TORG12_PartyLine prints whichever is set.
    a.TextElement = Element(f, u"АдрТекст"_s);
    a.Country = Attr(f, u"КодСтр"_s);
    a.TextAttribute = Attr(f, u"АдрТекст"_s);
}

void PeopleLoad(const QString& text, const QString& name, TTORG12_People& people)
{
    const QString f = Block(text, name);
    people.Фамилия = Attr(f, u"Фамилия"_s);
    people.Имя = Attr(f, u"Имя"_s);
    people.Отчество = Attr(f, u"Отчество"_s);
    people.Должность = Attr(f, u"Должность"_s);
}

// A person named by the buyer title.
void Read_info(const QString& fragment, TSigner& signer)
{
    // The buyer's persons get no INN or registration data from this reader, so both fields are
    // cleared rather than left from an earlier read.
    signer.INN.clear();
    signer.СвГосРегИП.clear();
    signer.Фамилия = Attr(fragment, u"Фамилия"_s);
    signer.Имя = Attr(fragment, u"Имя"_s);
    signer.Отчество = Attr(fragment, u"Отчество"_s);
    // The position may stand under any of three attribute names. Missing ones read as empty, so
    // joining them without a separator gives the one that is present.
    signer.Position
        = (Attr(fragment, u"Должн"_s) + Attr(fragment, u"ДолжнКем"_s) + Attr(fragment, u"Должность"_s)).trimmed();
}

// What the goods rows add up to. Decimals are collected as texts and summed once at the end;
// places are whole numbers and are added at once. placesGiven tells a sum of 0 from rows that
// state no places at all.
struct RowSums
{
    QStringList gross, net, only, vat, withVat;
    qint64 places = 0;
    bool placesGiven = false;
};

// A number the file gives; none where it leaves the attribute out or writes no number there, so the cell
// stays empty instead of reading 0. Held as its digits: a 17-digit sum has more than a double keeps.
std::optional<ExactDecimal> DecimalOf(const QString& fragment, const QString& name)
{
    if (!HasAttr(fragment, name))
        return std::nullopt;
    // The second way to get no value: the attribute is there, but its text is not a number.
    // Callers treat that just like a missing attribute.
    return ExactDecimal::Parse(RawAttr(fragment, name));
}

// The whole text must be an integer after trimming: " 12 " gives 12, while "12.0" or an empty
// value gives none and the cell stays empty.
std::optional<qint64> IntegerOf(const QString& fragment, const QString& name)
{
    if (!HasAttr(fragment, name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = RawAttr(fragment, name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The row's value as a decimal text for the totals, when the file gives one.
void AddGiven(QStringList& values, const QString& fragment, const QString& name)
{
    // The parsed value serves only as a test. What is stored is the file's own text with a comma
    // turned into a dot, so "12,5" goes into the sum as "12.5" and a text that is no number adds
    // nothing.
    if (DecimalOf(fragment, name))
        values << RawAttr(fragment, name).trimmed().replace(u',', u'.');
}

// The totals of the goods rows grow by one row's values.
void SumRow(const QString& row, RowSums& sums)
{
    // A row comes from RawElements, not from Fragment, so it gets the same trailing blank here
    // before its attributes are read.
    const QString r = row + kBlank;
    if (const auto places = IntegerOf(r, u"КолМест"_s)) {
        sums.places += *places;
        sums.placesGiven = true;
    }
    // The totals are summed as decimals, so a hundred rows of 0.1 give 10, not 9.99999.
    AddGiven(sums.gross, r, u"Брутто"_s);
    AddGiven(sums.net, r, u"Нетто"_s);
    AddGiven(sums.only, r, u"СумБезНДС"_s);
    AddGiven(sums.vat, r, u"СумНДС"_s);
    AddGiven(sums.withVat, r, u"СумУчНДС"_s);
}

// One goods row appended to the table; a value the file leaves out stays null, shown as an empty cell.
void Analise_record(const QString& row, ClientDataSet& goods)
{
    const QString r = row + kBlank;
    // Append opens the new row and Post at the end stores it, so every field has to be set between
    // the two.
    goods.Append();
    const auto integer = [&](const char16_t* field, const QString& name) {
        if (const auto value = IntegerOf(r, name))
            goods.FieldByName(QString::fromUtf16(field)).SetAsInteger(*value);
    };
    const auto decimal = [&](const char16_t* field, const QString& name) {
        if (const auto value = DecimalOf(r, name))
            goods.FieldByName(QString::fromUtf16(field)).SetAsString(value->Text());
    };
    goods.FieldByName(u"name"_s).SetAsString(Attr(r, u"НаимТов"_s));
    // The unit code is kept in a variable because it is used twice: as the stored id and, further
    // down, to look up a unit name the file leaves out.
    const std::optional<qint64> okei = IntegerOf(r, u"ОКЕИ_Тов"_s);
    if (okei)
        goods.FieldByName(u"okei_id"_s).SetAsInteger(*okei);
    QString unit = Attr(r, u"НаимЕдИзм"_s);
    // The file's own unit name wins. The lookup runs only when that name is blank and a numeric
    // code was read; with neither, the cell stays blank.
    if (unit.trimmed().isEmpty() && okei)
        unit = LegacyLookups::Okei(int(*okei));
    goods.FieldByName(u"okei_name"_s).SetAsString(unit);
    // Field names and attributes do not pair up by sound: Count_in_Place takes Место, while
    // Count_Place takes КолМест, the attribute whose values are also summed as places.
    integer(u"Count_in_Place", u"Место"_s);
    integer(u"Count_Place", u"КолМест"_s);
    goods.FieldByName(u"Packing"_s).SetAsString(Attr(r, u"ВидУпак"_s));
    // Massa_all is the gross value and count is the net one, the same two attributes that SumRow
    // adds up as gross and net.
    decimal(u"Massa_all", u"Брутто"_s);
    decimal(u"count", u"Нетто"_s);
    decimal(u"price", u"Цена"_s);
    // A rate is a decimal ("18", "10.00000"); blanks around its equals sign, as seen in some files, are read
    // as XML allows them. No rate given is no rate, not 0 %.
    if (const auto rate = DecimalOf(r, u"СтавкаНДС"_s))
        goods.FieldByName(u"nds"_s).SetAsString(rate->Text());
    goods.FieldByName(u"Characterization"_s).SetAsString(Attr(r, u"ХарактерТов"_s));
    goods.FieldByName(u"Grade"_s).SetAsString(Attr(r, u"СортТов"_s));
    goods.FieldByName(u"Article"_s).SetAsString(Attr(r, u"АртикулТов"_s));
    goods.FieldByName(u"code_product"_s).SetAsString(Attr(r, u"КодТов"_s));
    decimal(u"summ_only", u"СумБезНДС"_s);
    decimal(u"summ_with_nds", u"СумУчНДС"_s);
    decimal(u"summ_nds", u"СумНДС"_s);
    goods.Post();
}

// The blanks are put in even when parts are missing, so three empty parts give two blanks, not an
// empty string. A caller that asks whether a person is named has to trim first, as the page does
// for ГрузПринял.
QString Names(const QString& family, const QString& first, const QString& patronymic)
{
    return family + kBlank + first + kBlank + patronymic;
}

QString Names(const TTORG12_People& p)
{
    return Names(p.Фамилия, p.Имя, p.Отчество);
}

QString Names(const TSigner& s)
{
    return Names(s.Фамилия, s.Имя, s.Отчество);
}

QString NamesAndPosition(const TSigner& s)
{
    return Names(s) + kBlank + s.Position;
}

// An amount or mass to the kopeck ("3750.50"), rounded on its digits.
QString Money(const ExactDecimal& value)
{
    QString text;
    FormatX(value.Rounded(2).Text(), 2, text);
    return text;
}

// The seller's information text as HTML lines; every piece is page text.
QString InfoLines(const QString& escapedSource)
{
    // The text is split before it is decoded. Decoded first, a line break tag that the seller
    // wrote as plain text would count as a separator; this way it is escaped again and shown as
    // written.
    const QStringList pieces = Get_Text_Info(escapedSource).split(u"<br>"_s);
    QStringList lines;
    for (const QString& piece : pieces)
        lines << Html(Decode(piece));
    return lines.join(u"<br>"_s);
}

} // namespace

void TORG12_People_Clear(TTORG12_People& people)
{
    people = TTORG12_People();
}

void TORG12_Member_Clear(TTORG12_Member& member)
{
    member = TTORG12_Member();
}

void TORG12_Table_Create(TTORG12& rec)
{
    // An open table keeps its field definitions and only loses its rows. A table that exists but
    // is not active is replaced by a new one, like a missing one.
    if (rec.Goods && rec.Goods->Active()) {
        if (!rec.Goods->IsEmpty())
            rec.Goods->EmptyDataSet();
        return;
    }
    auto goods = std::make_shared<ClientDataSet>();
    // Masses, prices and sums as money fields, which keep the digits the file writes.
    DefineFields(*goods,
        {{u"f0", FieldType::Integer}, {u"name", FieldType::String, 1000}, {u"okei_id", FieldType::Integer},
            {u"okei_name", FieldType::String, 100}, {u"Count_in_Place", FieldType::Integer},
            {u"Count_Place", FieldType::Integer}, {u"Packing", FieldType::String, 1000},
            {u"Massa_all", FieldType::Currency}, {u"count", FieldType::Currency}, {u"price", FieldType::Currency},
            {u"nds", FieldType::String, 7}, {u"Characterization", FieldType::String, 1000},
            {u"Grade", FieldType::String, 10}, {u"Article", FieldType::String, 50},
            {u"code_product", FieldType::String, 100}, {u"summ_only", FieldType::Currency},
            {u"summ_with_nds", FieldType::Currency}, {u"summ_nds", FieldType::Currency}});
    goods->SetLogChanges(false);
    rec.Goods = std::move(goods);
}

void TORG12_Clear(TTORG12& rec)
{
    // Resetting the record would drop the goods table and the seller text that the caller stored
    // before loading, so both are taken out first and put back afterwards. The table is emptied in
    // place, so anyone else holding the same pointer sees its rows disappear too.
    std::shared_ptr<ClientDataSet> goods = std::move(rec.Goods);
    const QString sellerText = rec.SellerText;
    rec = TTORG12();
    rec.SellerText = sellerText;
    rec.Goods = std::move(goods);
    if (rec.Goods && rec.Goods->Active() && !rec.Goods->IsEmpty())
        rec.Goods->EmptyDataSet();
}

bool TORG12_Title_Recipient_Read(const QString& buyerPath, TTORG12& rec, QString& error)
{
    // Both checks return before the record is touched, so on failure the buyer fields keep what
    // they held. Past them the read returns true whatever the text contains, and markers that are
    // not found leave empty fields.
    if (buyerPath.trimmed().isEmpty()) {
        error = u"Не указана информация \"Титул Заказачика\""_s;
        return false;
    }
    if (!QFileInfo(buyerPath).isFile()) {
        error = u"Не найден файл \"Титул Заказачика\""_s;
        return false;
    }
    const QString text = XmlFileText(buyerPath);
    // The whole buyer text is kept because the page of a refused document reads the notice and its
    // signer from it again.
    rec.BuyerText = text;

    const QString warrant = Block(text, u"Доверенность"_s);
    rec.Warrant.Number = Attr(warrant, u"НомДоверен"_s);
    rec.Warrant.Date = Attr(warrant, u"ДатаДоверен"_s);
    // Holder and issuer are cut out of the warrant block, not out of the whole text, because both
    // carry the same attribute names as the other persons in the title.
    Read_info(Block(warrant, u"ВыданаКому"_s), rec.Warrant.Holder);
    const QString issuer = Block(warrant, u"ВыданаКем"_s);
    Read_info(issuer, rec.Warrant.Issuer);
    rec.Warrant.Organisation = Attr(issuer, u"НаимОргКем"_s);
    rec.Warrant.Info = Attr(issuer, u"ДопСведКем"_s);

    const QString received = Block(text, u"ПолучилГруз"_s);
    rec.ДатаПолуч = Attr(received, u"ДатаПолуч"_s);
    Read_info(Block(received, u"ГрузПолучил"_s), rec.ГрузПолучил);
    Read_info(Block(received, u"ГрузПринял"_s), rec.ГрузПринял);

    const QString signer = Block(text, u"Подписант"_s);
    rec.BuyerSigner.INN = Attr(signer, u"ИННЮЛ"_s);
    // As in Read_info, two possible attribute names are joined, and the missing one adds nothing.
    rec.BuyerSigner.Position = Attr(signer, u"Должн"_s) + Attr(signer, u"Должность"_s);
    rec.BuyerSigner.Фамилия = Attr(signer, u"Фамилия"_s);
    rec.BuyerSigner.Имя = Attr(signer, u"Имя"_s);
    rec.BuyerSigner.Отчество = Attr(signer, u"Отчество"_s);

    // Decoded at once, unlike the seller's information text, because the page escapes it as a
    // single piece and does not split it into lines.
    rec.BuyerInfoText = Attr(Fragment(text, u"<ИнфПол"_s, u"/>"_s), u" ТекстИнф"_s);
    return true;
}

bool TORG12_Load(const QString& sellerPath, const QString& buyerPath, TTORG12& rec, QString& error)
{
    error.clear();
    // The clearing keeps an existing goods table, and the call after it makes one only where none
    // is open. The row loop below uses rec.Goods without a check and relies on this pair.
    TORG12_Clear(rec);
    TORG12_Table_Create(rec);
    const QString text = XmlFileText(sellerPath);
    rec.BuyerPath = buyerPath;
    {
        // The buyer's error goes into a local string, so a waybill without an answer still loads
        // and leaves the caller's error empty.
        QString ignored;
        (void)TORG12_Title_Recipient_Read(buyerPath, rec, ignored);
    }

    // Kept undecoded on purpose: InfoLines splits this text into lines first and decodes each
    // piece afterwards.
    rec.SellerInfoText = RawAttr(text, u"ТекстИнф"_s);

    // Ending the cut at the first closing bracket limits it to the opening tag, so equal attribute
    // names deeper in the file are not picked up. The other tags below that end at a bracket are
    // read the same way.
    const QString header = Fragment(text, u"<Файл"_s, u">"_s);
    rec.File.ИдФайл = Attr(header, u"ИдФайл"_s);
    rec.File.ВерсПрог = Attr(header, u"ВерсПрог"_s);
    rec.File.ВерсФорм = Attr(header, u"ВерсФорм"_s);
    (void)Get_IDs_FromFileName(rec.File.ИдФайл, rec.File.SenderID, rec.File.RecipientID, rec.File.Date, rec.File.GUID);

    // Two cuts, one inside the other: first the whole section of the exchange participants, then
    // the sender's operator tag within it. The operator's ИННЮЛ and НаимОрг are names that other
    // blocks use too.
    const QString operatorBlock
        = Fragment(CopyStrBetween(text, u"<СвУчДокОбор"_s, u"</СвУчДокОбор>"_s), u"<СвОЭДОтпр"_s, u"/>"_s);
    rec.Operator.ИдЭДО = Attr(operatorBlock, u"ИдЭДО"_s);
    rec.Operator.ИННЮЛ = Attr(operatorBlock, u"ИННЮЛ"_s);
    rec.Operator.НаимОрг = Attr(operatorBlock, u"НаимОрг"_s);

    const QString tn = Fragment(text, u"<ТН"_s, u">"_s);
    rec.НомТН = Attr(tn, u"НомТН"_s);
    rec.ДатаТН = Attr(tn, u"ДатаТН"_s);
    const QString basis = Fragment(text, u"<Основание"_s, u">"_s);
    rec.НаимОсн = Attr(basis, u"НаимОсн"_s);
    rec.НомОсн = Attr(basis, u"НомОсн"_s);
    rec.ДопСвОсн = Attr(basis, u"ДопСвОсн"_s);
    rec.ДатаОсн = Attr(basis, u"ДатаОсн"_s);
    rec.AttachedPages = 0;
    const QString transport = Fragment(text, u"<ТранНакл"_s, u"/>"_s);
    rec.ДатаТранНакл = Attr(transport, u"ДатаТранНакл"_s);
    rec.НомТранНакл = Attr(transport, u"НомТранНакл"_s);
    rec.ВидОперации = Element(text, u"ВидОперации"_s);
    const QString general = Fragment(text, u"<ТНОбщ"_s, u">"_s);
    rec.Sum.NetInWords = Attr(general, u"НеттоПр"_s);
    rec.Sum.GrossInWords = Attr(general, u"БруттоПр"_s);
    // Remembers the wording the file itself gives, since GrossInWords may be filled from the
    // number further down. The page falls back to this copy when the gross mass is not above zero.
    rec.Sum.GrossInWordsFile = rec.Sum.GrossInWords;
    const QString release = Fragment(text, u"<ОтпускГруз"_s, u">"_s);
    rec.ДатаОтпуск = Attr(release, u"ДатаОтпуск"_s);
    // Kept as text and trimmed. For the amount in words this makes a value of blanks count as
    // missing, and the page then words the total with VAT instead.
    rec.СумОтпуск = Attr(release, u"СумОтпуск"_s).trimmed();
    rec.СумОтпускПр = Attr(release, u"СумОтпускПр"_s).trimmed();

    MemberLoad(text, u"Поставщик"_s, rec.Поставщик);
    MemberLoad(text, u"ГрузОт"_s, rec.ГрузОт);
    MemberLoad(text, u"ГрузПолуч"_s, rec.ГрузПолуч);
    MemberLoad(text, u"Плательщик"_s, rec.Плательщик);
    PeopleLoad(text, u"ОтпускРазреш"_s, rec.ОтпускРазреш);
    PeopleLoad(text, u"Бухгалтер"_s, rec.Бухгалтер);
    PeopleLoad(text, u"ОтпускПроизв"_s, rec.ОтпускПроизв);

    const QString signer = Block(text, u"Подписант"_s);
    // The blank after the tag name keeps longer names that start with the same letters from
    // matching.
    rec.SellerSigner.LegalEntity = signer.contains(u"<ЮЛ "_s) ? 1 : 0;
    // Legal entities and persons carry their INN under different attribute names. Joining the two
    // gives the only one present, or an empty text.
    rec.SellerSigner.INN = Attr(signer, u"ИННЮЛ"_s) + Attr(signer, u"ИННФЛ"_s);
    rec.SellerSigner.СвГосРегИП = Attr(signer, u"СвГосРегИП"_s);
    rec.SellerSigner.Position = Attr(signer, u"Должн"_s);
    rec.SellerSigner.Фамилия = Attr(signer, u"Фамилия"_s);
    rec.SellerSigner.Имя = Attr(signer, u"Имя"_s);
    rec.SellerSigner.Отчество = Attr(signer, u"Отчество"_s);

    RowSums sums;
    // The rows as the file lists them: their own numbers may start anywhere and skip. Rows past those shown
    // are read for the totals and counted, so the page says it shows fewer than the waybill holds.
    const QString table = CopyStrBetween(text, u"<Таблица>"_s, u"</Таблица>"_s);
    // No limit is set on the cut, because the page's row limit applies to the table only. With
    // 1200 rows, the first 1000 go into the table, all 1200 are summed, and RowsInFile is 1200.
    const QStringList rows = RawElements(table, u"СвТов"_s, std::numeric_limits<int>::max());
    rec.RowsInFile = static_cast<qint32>(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < kTorg12MaxRows)
            Analise_record(rows.at(i), *rec.Goods);
        SumRow(rows.at(i), sums);
    }
    TSum_All& sum = rec.Sum;
    // The known flag is what separates a total of 0 from no total at all. It is false when none of
    // the rows gave the value, and the page then prints an empty cell.
    const auto rowsTotal = [](const QStringList& values, ExactDecimal& value, bool& known) {
        known = !values.isEmpty();
        value = known ? ExactDecimal::ParseOrZero(DecimalSum(values)) : ExactDecimal();
    };
    sum.Places = sums.places;
    sum.PlacesKnown = sums.placesGiven;
    rowsTotal(sums.gross, sum.Gross, sum.GrossKnown);
    rowsTotal(sums.net, sum.Net, sum.NetKnown);
    rowsTotal(sums.only, sum.SumWithoutVat, sum.SumWithoutVatKnown);
    rowsTotal(sums.vat, sum.Vat, sum.VatKnown);
    rowsTotal(sums.withVat, sum.SumWithVat, sum.SumWithVatKnown);

    // The totals the waybill states win over the rows' sums: those of the table first, then its summary.
    const QString totals = Fragment(text, u"<ВсегоНакл"_s, u">"_s);
    // Overwrites the value and its flag only when the fragment gives a readable number; otherwise
    // the rows' total stays in place. The result tells the caller whether to try the next source.
    const auto stated = [](const QString& fragment, const QString& name, ExactDecimal& value, bool& known) {
        if (const auto given = DecimalOf(fragment, name)) {
            value = *given;
            known = true;
            return true;
        }
        return false;
    };
    const auto statedPlaces = [&](const QString& fragment, const QString& name) {
        if (const auto given = IntegerOf(fragment, name)) {
            sum.Places = *given;
            sum.PlacesKnown = true;
            return true;
        }
        return false;
    };
    // Three sources in falling priority. With rows adding up to 10 places and КолМестВс of 12 the
    // result is 12; without КолМестВс the ВсМест of the summary is taken, and without both the 10
    // stays. The masses follow the same path, while the three money sums have no summary to fall
    // back on.
    if (!statedPlaces(totals, u"КолМестВс"_s))
        (void)statedPlaces(general, u"ВсМест"_s);
    if (!stated(totals, u"БруттоВс"_s, sum.Gross, sum.GrossKnown))
        (void)stated(general, u"Брутто"_s, sum.Gross, sum.GrossKnown);
    if (!stated(totals, u"НеттоВс"_s, sum.Net, sum.NetKnown))
        (void)stated(general, u"Нетто"_s, sum.Net, sum.NetKnown);
    (void)stated(totals, u"СумБезНДСВс"_s, sum.SumWithoutVat, sum.SumWithoutVatKnown);
    (void)stated(totals, u"СумНДСВс"_s, sum.Vat, sum.VatKnown);
    (void)stated(totals, u"СумУчНДСВс"_s, sum.SumWithVat, sum.SumWithVatKnown);

    // This has to come after the stated totals are applied, so that the words match the final
    // figures. Gross and net wording given by the file is left alone.
    if (sum.GrossInWords.isEmpty() && sum.GrossKnown)
        sum.GrossInWords = MassaToStr(sum.Gross);
    if (sum.NetInWords.isEmpty() && sum.NetKnown)
        sum.NetInWords = NumToFull(QString(), QString(), false, sum.Net);
    if (sum.PlacesKnown)
        sum.PlacesInWords = NumToFull(u" шт."_s, QString(), false, ExactDecimal::FromInt(sum.Places));
    if (sum.SumWithVatKnown)
        sum.SumWithVatInWords = NumToFull(u"руб."_s, u"коп."_s, false, sum.SumWithVat);
    return true;
}

QString TORG12_RowTemplateOf(const QString& mainTemplate)
{
    // Between these marks the row template is an HTML comment. It is copied, not cut out, so it
    // stays in the page without being displayed.
    return CopyStrBetween(mainTemplate, u"<!--table"_s, u"table!-->"_s);
}

QString TORG12_PartyLine(const TTORG12_Member& m)
{
    QString line = m.Organisation.Name;
    const auto add = [&](const QString& prefix, const QString& value) {
        if (value.isEmpty())
            return;
        const QString bare = prefix.trimmed();
        // A value that already starts with its label is not labelled twice: with the label "ул.",
        // both "Садовая" and "ул. Садовая" come out as "ул. Садовая". The comparison is
        // case-sensitive. Pieces without a label skip the test.
        const QString piece = !bare.isEmpty() && value.trimmed().startsWith(bare) ? value : prefix + kBlank + value;
        line += u", "_s + piece.trimmed();
    };
    const TTorg12Address& a = m.Address;
    add({}, a.Region);
    add({}, a.Index);
    add({}, a.District);
    add(u"г."_s, a.City);
    add(u"нас. пункт"_s, a.Settlement);
    add(u"ул."_s, a.Street);
    add(u"д."_s, a.House);
    add(u"корп."_s, a.Building);
    add({}, a.Flat);
    add(u"код страны"_s, a.Country);
    add({}, a.TextAttribute);
    add({}, a.TextElement);
    add(u" ИНН "_s, m.Organisation.INN);
    add(u" КПП "_s, m.Organisation.KPP);
    add(u"тел."_s, m.Phone);
    add(u"факс"_s, m.Fax);
    // Account and bank name form one piece, so a bank name without an account is not printed; the
    // БИК is added on its own.
    if (!m.Bank.Account.isEmpty())
        add(u"р\\счет "_s, m.Bank.Account + u" в "_s + m.Bank.Name);
    add(u"БИК"_s, m.Bank.BIC);
    return line;
}

bool TORG12_ConvertToHTML(const TDocument& document, const TTORG12& rec, const QString& mainTemplate,
    const QString& rowTemplate, QString& html, QString& error)
{
    error.clear();
    const QString row = rowTemplate.isEmpty() ? TORG12_RowTemplateOf(mainTemplate) : rowTemplate;
    html = mainTemplate;

    QString rows;
    int count = 0;
    if (rec.Goods && rec.Goods->Active()) {
        ClientDataSet& goods = *rec.Goods;
        // This moves the cursor of the shared table although the record is const, so one table
        // must not be walked by two callers at once.
        goods.First();
        while (!goods.Eof()) {
            ++count;
            QString r = row;
            Put(r, u"#i#"_s, QString::number(count));
            Put(r, u"#count_in_place#"_s, goods.FieldByName(u"Count_in_Place"_s).AsString());
            for (int f = 0; f < goods.FieldCount(); ++f) {
                DataField field = goods.Field(f);
                // The escaping also covers "#", so a product name that contains "#price#" is not
                // mistaken for a key by the replacements that follow.
                Put(r, u'#' + field.FieldName().toLower() + u'#', Html(field.AsString()));
            }
            rows += u"\r\n"_s + r;
            goods.Next();
        }
    }
    // The rows must be finished before they enter the page, because some keys exist on both
    // levels: "#count#" is the row's net value inside a row and the total net mass on the page.
    Put(html, u"#s_table#"_s, rows);

    const TSum_All& sum = rec.Sum;
    const auto text = [&](const QString& key, const QString& value) { Put(html, key, Html(value)); };
    text(u"#shipper_info#"_s, TORG12_PartyLine(rec.ГрузОт));
    text(u"#shipper_unit#"_s, rec.ГрузОт.Organisation.Unit);
    text(u"#shipper_okpo#"_s, rec.ГрузОт.ОКПО);
    text(u"#supplier_info#"_s, TORG12_PartyLine(rec.Поставщик));
    text(u"#supplier_okpo#"_s, rec.Поставщик.ОКПО);
    text(u"#consignee_info#"_s, TORG12_PartyLine(rec.ГрузПолуч));
    text(u"#consignee_okpo#"_s, rec.ГрузПолуч.ОКПО);
    text(u"#payer_info#"_s, TORG12_PartyLine(rec.Плательщик));
    text(u"#payer_okpo#"_s, rec.Плательщик.ОКПО);
    // The waybill's rows are counted as it holds them, those past the page's thousand too, as its totals are.
    text(u"#record_count#"_s, NumToFull(QString(), QString(), true, qMax<qint64>(count, rec.RowsInFile)));
    // A total neither the rows nor the waybill give stays empty rather than reading 0.
    const auto amount = [](bool known, const ExactDecimal& value) { return known ? Money(value) : QString(); };
    // Load already fills the words whenever the net total is known, so the middle branch serves
    // records whose wording was left empty.
    text(u"#count_str#"_s, !sum.NetInWords.isEmpty() ? sum.NetInWords : sum.NetKnown ? MassaToStr(sum.Net) : QString());
    text(u"#count#"_s, amount(sum.NetKnown, sum.Net));
    // Only a gross mass above zero is printed here. With 0 or no total, the number is left empty
    // and the words are just those the file gave, not ones computed from 0.
    if (sum.GrossKnown && ExactDecimal() < sum.Gross) {
        text(u"#count_all#"_s, Money(sum.Gross));
        text(u"#count_all_str#"_s, sum.GrossInWords);
    } else {
        text(u"#count_all#"_s, QString());
        text(u"#count_all_str#"_s, sum.GrossInWordsFile);
    }
    text(u"#count_place_str#"_s,
        sum.PlacesKnown ? NumToFull(QString(), QString(), true, ExactDecimal::FromInt(sum.Places)) : QString());
    // A stated 0 leaves this figure empty, although the wording above and "#count_places#" below
    // still show it.
    text(u"#count_place#"_s, sum.Places < 1 ? QString() : QString::number(sum.Places));
    text(u"#count_pages_attached#"_s,
        rec.AttachedPages < 1 ? u"ноль"_s : NumToFull(QString(), QString(), false, rec.AttachedPages));
    text(u"#summ_all_str#"_s,
        !rec.СумОтпускПр.isEmpty() ? rec.СумОтпускПр
            : sum.SumWithVatKnown  ? SumNumToFull(sum.SumWithVat)
                                   : QString());
    // The form's brackets hold the number of places; with none given there is nothing to hold.
    if (!sum.PlacesKnown)
        Put(html, u"(#count_places#)"_s, QString());
    // Must follow the bracketed replacement: filled first with an empty text, this key would leave
    // an empty pair of brackets on the form.
    text(u"#count_places#"_s, sum.PlacesKnown ? QString::number(sum.Places) : QString());
    text(u"#massa#"_s, amount(sum.GrossKnown, sum.Gross));
    text(u"#sum_only#"_s, amount(sum.SumWithoutVatKnown, sum.SumWithoutVat));
    text(u"#sum_nds#"_s, amount(sum.VatKnown, sum.Vat));
    text(u"#sum_with_nds#"_s, amount(sum.SumWithVatKnown, sum.SumWithVat));
    text(u"#allowed_goods#"_s, Names(rec.ОтпускРазреш));
    text(u"#allowed_goods_status#"_s, rec.ОтпускРазреш.Должность);
    text(u"#booker#"_s, Names(rec.Бухгалтер));
    text(u"#goods_produced#"_s, Names(rec.ОтпускПроизв));
    text(u"#goods_produced_status#"_s, rec.ОтпускПроизв.Должность);
    text(u"#shipment_date#"_s, rec.ДатаОтпуск);
    // The parts are cut by position from a day.month.year text: "05.03.2020" gives "05", "03" and
    // "2020".
    text(u"#shipment_dd#"_s, Mid(rec.ДатаОтпуск, 1, 2));
    text(u"#shipment_mm#"_s, Mid(rec.ДатаОтпуск, 4, 2));
    text(u"#shipment_yyyy#"_s, Mid(rec.ДатаОтпуск, 7, 4));
    text(u"#waybill_date#"_s, rec.ДатаТН);
    text(u"#waybill_number#"_s, rec.НомТН);
    text(u"#waybill_date_transport#"_s, rec.ДатаТранНакл);
    text(u"#waybill_number_transport#"_s, rec.НомТранНакл);
    text(u"#reason#"_s, rec.НаимОсн);
    text(u"#reason_number#"_s, rec.НомОсн);
    text(u"#reason_text#"_s, rec.ДопСвОсн);
    text(u"#reason_date#"_s, rec.ДатаОсн);
    text(u"#operation_code#"_s, rec.ВидОперации);
    text(u"#shipment_summ#"_s, rec.СумОтпуск);
    text(u"#shipment_summ_str#"_s, rec.СумОтпускПр);
    text(u"#recipient_consignee_date#"_s, rec.ДатаПолуч);
    // Keys ending in ".lb" hold the label of a value and are emptied together with it, so the page
    // shows no label with nothing after it.
    text(u"#recipient_consignee_date.lb#"_s, rec.ДатаПолуч.isEmpty() ? QString() : u"Дата получения"_s);
    // The seller's signer, whom the file names: the line "Подписал:" of the seller's column, whether the buyer
    // has answered or not.
    text(u"#signer#"_s, Names(rec.SellerSigner));
    text(u"#signer_status#"_s, rec.SellerSigner.Position);
    text(u"#signer_inn#"_s, rec.SellerSigner.INN.isEmpty() ? QString() : u"ИНН: "_s + rec.SellerSigner.INN);
    text(u"#recipient_signer#"_s, Names(rec.BuyerSigner));
    text(u"#recipient_signer_status#"_s, rec.BuyerSigner.Position);
    text(u"#recipient_inn#"_s, rec.BuyerSigner.INN.isEmpty() ? QString() : u"ИНН: "_s + rec.BuyerSigner.INN);
    // Put is called directly here because the text contains markup of its own; only the value is
    // escaped. The text helper would escape the line break as well.
    Put(html, u"#recipient_textinfo#"_s,
        rec.BuyerInfoText.isEmpty() ? QString() : u"Дополнительная информация: <br>"_s + Html(rec.BuyerInfoText));
    text(u"#recipient_consignee_status#"_s, rec.ГрузПолучил.Position);
    text(u"#recipient_consignee_status.lb#"_s, rec.ГрузПолучил.Position.isEmpty() ? QString() : u"Груз получил"_s);
    text(u"#recipient_consignee_info#"_s, Names(rec.ГрузПолучил));
    text(u"#recipient_accepted_status.lb#"_s, Names(rec.ГрузПринял).trimmed().isEmpty() ? QString() : u"Груз принял"_s);
    text(u"#recipient_accepted_info#"_s, Names(rec.ГрузПринял));
    text(u"#recipient_accepted_status#"_s, rec.ГрузПринял.Position);

    const TWarrant_info& w = rec.Warrant;
    // Built from escaped pieces plus its own italics and used twice, in the warrant sentence and
    // under its own key. It must go in through Put, as escaping it again would show the tags.
    const QString issuerOrg = Html(w.Organisation) + u" <i>"_s + Html(w.Info) + u"</i>"_s;
    // The warrant number decides whether the whole sentence appears. The separate warrant keys
    // below are filled either way.
    if (!w.Number.isEmpty()) {
        Put(html, u"#warrant_info#"_s,
            u"По доверенности № "_s + Html(w.Number) + u" от "_s + Html(w.Date) + u"<br>"_s + u"кто выдал:"_s
                + issuerOrg + Html(NamesAndPosition(w.Issuer)) + u"<br>"_s + u"для кого: "_s
                + Html(NamesAndPosition(w.Holder)));
    } else {
        Put(html, u"#warrant_info#"_s, QString());
    }
    text(u"#warrant_number#"_s, w.Number);
    text(u"#warrant_date#"_s, w.Date);
    Put(html, u"#w_user_org#"_s, issuerOrg);
    text(u"#w_user_info#"_s, NamesAndPosition(w.Issuer));
    text(u"#warrant_to_user_info#"_s, NamesAndPosition(w.Holder));
    Put(html, u"#TextInfo#"_s,
        rec.SellerInfoText.isEmpty() ? QString()
                                     : u"<hr>Дополнительная информация:<br>"_s + InfoLines(rec.SellerInfoText));

    if (document.ID_STATUS == DocStatus::Refused) {
        // The answer is a clarification notice: its text and signer head the page.
        const QString notice = rec.BuyerText;
        // Escaped first and broken into lines second; in the other order the inserted line breaks
        // would be escaped and shown as text.
        QString reason = Html(Element(notice, u"ТекстУведУточ"_s));
        reason.replace(u"\r\n"_s, u"<br>"_s);
        const QString signer = Block(notice, u"Подписант"_s);
        const QString position = (Attr(signer, u"Должн"_s) + kBlank + Attr(signer, u"Должность"_s)).trimmed();
        const QString banner = u"<body>"_s
            + Html(Names(Attr(signer, u"Фамилия"_s), Attr(signer, u"Имя"_s), Attr(signer, u"Отчество"_s))) + u" ("_s
            + Html(position) + u")<br>"_s + u"<b>Уведомление об уточнении:</b><br>"_s + u"<font color=\"red\"><b>"_s
            + reason + u"</b></font><hr>"_s;
        // The banner starts with the body tag it replaces, so the tag is kept. Only a body tag
        // without attributes matches; a template that has some shows no notice.
        Put(html, u"<body>"_s, banner);
    }
    return true;
}
