/*
 * Turns the XML of an act of accepted works into a filled HTML page, in two steps that share one
 * TACT_Info. ACT_Read cuts elements and attributes out of the raw text by markers, without
 * building a document tree, and puts the works into an in-memory data set. ACT_FillTemplate then
 * replaces the #...# markers of the template with those values and walks the data set to build the
 * table rows. Filling has to follow reading and uses the data set up, so one reading serves one
 * filling.
 */
#include "LegacyAct.h"

#include "ClientDataSet.h"
#include "ExactDecimal.h"
#include "LegacyParty.h"
#include "LegacyText.h"
#include "RawXmlCut.h"
#include "TDocInfoX.h"
#include "TLookups.h"
#include "UNIT_FullSum.h"
#include "UNIT_XML.h"
#include "Unit_FNSFormats.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"
#include "eso.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace LegacyText;

namespace {

const QString kBlank = u" "_s;

// The opening marker has no '>', so the cut takes in the element's own attributes as well as its
// content. The added blank means the result is never empty, so it cannot tell whether the element
// was there; ACT_Read cuts the warrant without this helper, because there the absence matters.
QString Block(const QString& text, const QString& name)
{
    return CopyStrBetween(text, u'<' + name, u"</"_s + name + u'>') + kBlank;
}

// With ">" as the end marker this gives the opening tag alone, which keeps attributes of the same
// name in nested elements out of the search.
QString Fragment(const QString& text, const QString& start, const QString& end)
{
    return CopyStrBetween(text, start, end) + kBlank;
}

// Amounts, prices and counts are string fields on purpose of display: the page shows the digits as
// the file writes them, with no rounding on the way.
std::shared_ptr<ClientDataSet> NewWorks()
{
    auto works = std::make_shared<ClientDataSet>();
    DefineFields(*works,
        {{u"ID", FieldType::String, 50}, {u"name", FieldType::String, 1000}, {u"okei_name", FieldType::String, 1000},
            {u"okei_id", FieldType::String, 3}, {u"price", FieldType::String, 20}, {u"count", FieldType::String, 20},
            {u"summ_only", FieldType::String, 20}, {u"summ_with_nds", FieldType::String, 20},
            {u"summ_nds", FieldType::String, 20}, {u"info_work", FieldType::String, 2000},
            {u"info_field", FieldType::String, 10000}, {u"is_Work", FieldType::Integer}, {u"f0", FieldType::Integer},
            {u"nds", FieldType::String, 7}});
    // Rows are only appended once and read back, so no change log is kept for them.
    works->SetLogChanges(false);
    return works;
}

QString GetRegion(const QString& code)
{
    // A code padded to four digits loses its leading "00": "0077" becomes "77" and is looked up as
    // 77. Anything that is not a number, an empty code included, is looked up as 0.
    QString digits = code.trimmed();
    if (digits.startsWith(u"00"_s))
        digits.remove(0, 2);
    bool ok = false;
    int number = digits.toInt(&ok);
    if (!ok)
        number = 0;
    return Lookups::RegionName(number);
}

// Pieces of the address line; a value that already begins with its prefix keeps a single one.
void add_str(QString& line, const QString& prefix, const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    const QString bare = prefix.trimmed();
    // The prefix is compared without its blanks, but added with them. For the prefix " г." the
    // value "Москва" becomes " г.Москва", while "г. Москва" stays as it is. A prefix of blanks
    // alone has nothing to compare and is put before every value.
    const QString piece = !bare.isEmpty() && value.trimmed().startsWith(bare) ? value : prefix + value;
    line += line.isEmpty() ? piece : u", "_s + piece;
}

QString Names(const QString& family, const QString& first, const QString& patronymic)
{
    return family + kBlank + first + kBlank + patronymic;
}

QString Green(const QString& markup)
{
    return u"<font color=\"green\">"_s + markup + u"</font>"_s;
}

QString Red(const QString& markup)
{
    return u"<font color=\"red\">"_s + markup + u"</font>"_s;
}

QString InfoLines(const QString& escapedSource)
{
    // The split comes before the decoding, so only the line breaks that Get_Text_Info returns
    // separate lines. A "<br>" that appears only through decoding belongs to the text and goes
    // through Html like the rest of it.
    QStringList lines;
    for (const QString& piece : Get_Text_Info(escapedSource).split(u"<br>"_s))
        lines << Html(Decode(piece));
    return lines.join(u"<br>"_s);
}

} // namespace

bool GetRecord(const QString& element, TWorkRecord& work)
{
    // The record is reset first, so one used for an earlier work carries nothing over, and after a
    // false return its fields are blank.
    work = TWorkRecord();
    const QString f = kBlank + element + kBlank;
    work.Number = Attr(f, u"Номер"_s).trimmed();
    if (work.Number.isEmpty())
        return false;
    work.НаимРабот = Attr(f, u"НаимРабот"_s).trimmed();
    work.НаимЕдИзм = Attr(f, u"НаимЕдИзм"_s).trimmed();
    work.ОКЕИ = Attr(f, u"ОКЕИ"_s).trimmed();
    work.Цена = Attr(f, u"Цена"_s).trimmed();
    work.Количество = Attr(f, u"Количество"_s).trimmed();
    work.СумБезНДС = Attr(f, u"СумБезНДС"_s).trimmed();
    work.СумНДС = Attr(f, u"СумНДС"_s).trimmed();
    work.СумУчНДС = Attr(f, u"СумУчНДС"_s).trimmed();
    work.ИнфПолСтр = Attr(f, u"ИнфПолСтр"_s).trimmed();
    work.Описание = Element(f, u"Описание"_s).trimmed();
    return true;
}

QString ACT_AddressLine(const TActAddress& a)
{
    QString line;
    add_str(line, kBlank, a.Text);
    add_str(line, kBlank, a.Index);
    if (!a.Region.trimmed().isEmpty())
        add_str(line, kBlank, GetRegion(a.Region));
    add_str(line, kBlank, a.District);
    add_str(line, u" г."_s, a.City);
    add_str(line, kBlank, a.Settlement);
    add_str(line, kBlank, a.Street);
    add_str(line, kBlank, a.Building);
    add_str(line, u" д."_s, a.House);
    add_str(line, kBlank, a.Flat);
    line = line.trimmed();
    // add_str puts no comma before the first piece, so a leading one can only come from the value
    // itself: ", Москва" ends up as "Москва".
    if (line.startsWith(u','))
        line[0] = u' ';
    return line.trimmed();
}

bool ACT_Read(const QString& path, TACT_Info& info, QString& error)
{
    // `info` is not cleared here, since it already carries the customer's state and date. The work
    // counters and the period are built upon what they hold, so pass a record that has not been
    // read into before.
    error.clear();
    if (!QFileInfo(path).isFile()) {
        error = u"Не найден файл: "_s + path;
        return false;
    }
    if (FSizeX64(path) < 100) {
        error = u"Размер файла слишком мал"_s;
        return false;
    }
    const QString text = XmlFileText(path);
    info.FileText = text;
    // Kept in its escaped form: InfoLines has to split it into lines before decoding it.
    info.TextInfo = RawAttr(text, u" ТекстИнф"_s);
    info.ВерсПрог = Attr(text, u" ВерсПрог"_s);
    info.ИдФайл = Attr(text, u" ИдФайл"_s);
    // The identifier ends with the GUID, which takes 36 characters with its hyphens. A shorter
    // identifier is taken whole.
    info.GUID = info.ИдФайл.right(36);
    const QString exchange = Block(text, u"СвУчДокОбор"_s);
    info.ИдОтпр = Attr(exchange, u" ИдОтпр"_s);
    info.ИдПок = Attr(exchange, u" ИдПок"_s);
    const QString op = Fragment(text, u"<СвОЭДОтпр"_s, u">"_s);
    info.Operator.Name = Attr(op, u"НаимОрг"_s);
    info.Operator.INN = Attr(op, u"ИННЮЛ"_s);
    info.ИдЭДО = Attr(op, u"ИдЭДО"_s);
    const QString doc = Fragment(text, u"<Документ"_s, u">"_s);
    info.КНД = Attr(doc, u"КНД"_s);
    info.ДатаДок = Attr(doc, u"ДатаДок"_s);
    info.ВремДок = Attr(doc, u"ВремДок"_s);
    const QString act = Fragment(text, u"<СвАктИ"_s, u">"_s);
    info.НаимПервДок = Attr(act, u"НаимПервДок"_s);
    info.НомАкт = Attr(act, u"НомАкт"_s);
    info.ДатаАкт = Attr(act, u"ДатаАкт"_s);
    info.Заголовок = Element(text, u"Заголовок"_s) + kBlank;

    const QString ex = Block(text, u"Исполнитель"_s);
    TACT_UserInfo& e = info.Executor;
    LegacyPartyLoad(ex, e);
    e.Address.Text = Element(ex, u"АдрТекст"_s).trimmed();

    const QString handed = Block(text, u"Сдал"_s);
    info.ДатаИсполн = Attr(handed, u"ДатаИсполн"_s);
    info.СдалДолжность = Attr(handed, u"Должность"_s);
    info.СдалФамилия = Attr(handed, u"Фамилия"_s);
    info.СдалИмя = Attr(handed, u"Имя"_s);
    info.СдалОтчество = Attr(handed, u"Отчество"_s);

    const QString signer = Block(text, u"Подписант"_s);
    // The closing tag decides between a legal entity and an entrepreneur, so the name ЮЛ inside an
    // attribute value does not count.
    info.Signer.LegalEntity = signer.contains(u"</ЮЛ>"_s) ? 1 : 0;
    info.Signer.СвГосРегИП = Attr(signer, u"СвГосРегИП"_s);
    // A signer has one of the two attributes, depending on the kind of person; the missing one
    // adds nothing to the joined text.
    info.Signer.INN = Attr(signer, u"ИННЮЛ"_s) + Attr(signer, u"ИННФЛ"_s);
    info.Signer.Position = Attr(signer, u"Должн"_s);
    info.Signer.Фамилия = Attr(signer, u"Фамилия"_s);
    info.Signer.Имя = Attr(signer, u"Имя"_s);
    info.Signer.Отчество = Attr(signer, u"Отчество"_s);

    // Cut without the extra blank, because an empty result is what says the act has no warrant.
    // The fields of the warrant are read only when there is one.
    const QString warrant = CopyStrBetween(text, u"<ДоверенИсполн"_s, u"</ДоверенИсполн>"_s);
    info.WarrantPresent = warrant.trimmed().isEmpty() ? 0 : 1;
    if (info.WarrantPresent) {
        const QString w = warrant + kBlank;
        info.НомДоверен = Attr(w, u"НомДоверен"_s);
        info.ДатаДоверенText = Attr(w, u"ДатаДоверен"_s);
        // Text in another form gives an invalid QDate, so the text is kept beside it for
        // ACT_FillTemplate to fall back on.
        info.ДатаДоверен = QDate::fromString(info.ДатаДоверенText, u"dd.MM.yyyy"_s);
        const QString by = Block(text, u"ВыданаКем"_s);
        info.IssuerФамилия = Attr(by, u"Фамилия"_s);
        info.IssuerИмя = Attr(by, u"Имя"_s);
        info.IssuerОтчество = Attr(by, u"Отчество"_s);
        info.ДолжнКем = Attr(by, u"ДолжнКем"_s);
        info.НаимОргКем = Attr(by, u"НаимОргКем"_s);
        const QString to = Block(text, u"ВыданаКому"_s);
        info.HolderФамилия = Attr(to, u"Фамилия"_s);
        info.HolderИмя = Attr(to, u"Имя"_s);
        info.HolderОтчество = Attr(to, u"Отчество"_s);
        info.HolderДолжн = Attr(to, u"Должн"_s);
    }

    // The works stand in one or more blocks, each with its own totals and period: the act's totals are the
    // sums over the blocks, its period runs from the earliest start to the latest end. A total no block
    // gives stays empty rather than reading 0.
    QStringList withoutVat, withVat, vat;
    QDate first, last;
    // The next search starts one character past the element just found; starting at the same
    // position would find it again and never end.
    for (qsizetype at = RawElementStart(text, u"ОписРабот"_s); at >= 0;
         at = RawElementStart(text, u"ОписРабот"_s, at + 1)) {
        // Totals and period are attributes of the block's opening tag, so only the part up to its
        // '>' is searched. A tag that is never closed ends the loop.
        const qsizetype close = text.indexOf(u'>', at);
        if (close < 0)
            break;
        const QString block = text.mid(at, close - at) + kBlank;
        // HasAttr keeps a total that is absent out of the list, so `total` can tell "no block
        // gives it" from a value.
        const auto take = [&](const QString& name, QStringList& values) {
            if (HasAttr(block, name))
                values << Attr(block, name).trimmed();
        };
        take(u"СумБезНДСИт"_s, withoutVat);
        take(u"СумУчНДСИт"_s, withVat);
        take(u"СумНДСИт"_s, vat);
        const QString start = Attr(block, u"НачРабот"_s);
        const QString end = Attr(block, u"КонРабот"_s);
        const QDate startDate = QDate::fromString(start, u"dd.MM.yyyy"_s);
        const QDate endDate = QDate::fromString(end, u"dd.MM.yyyy"_s);
        // The first start that is not empty is taken even if it is no date; after that only a
        // valid date can replace it, when it is earlier or when the one held is invalid. With
        // "01.03.2015" and then "15.02.2015" the second wins, as 15 February is before 1 March.
        if (!start.isEmpty()
            && (info.НачРабот.isEmpty() || (startDate.isValid() && (!first.isValid() || startDate < first)))) {
            info.НачРабот = start;
            first = startDate;
        }
        // The same rule for the end, with the later date winning.
        if (!end.isEmpty() && (info.КонРабот.isEmpty() || (endDate.isValid() && (!last.isValid() || endDate > last)))) {
            info.КонРабот = end;
            last = endDate;
        }
    }
    // A sum the program works out is shown to the kopeck (5.90, not 5.9), as the blocks write theirs.
    const auto total = [](QStringList values) {
        // A single value is returned exactly as the file writes it, and an empty list gives an
        // empty string. Only two or more are added up: "2.40" and "3,50" become 2.40 and 3.50 and
        // give "5.90". The list is a copy, so changing the commas does not touch the caller's
        // values.
        if (values.size() < 2)
            return values.value(0);
        for (QString& value : values)
            value.replace(u',', u'.');
        QString sum;
        FormatX(DecimalSum(values), 2, sum);
        return sum;
    };
    info.СумБезНДСИт = total(withoutVat);
    info.СумУчНДСИт = total(withVat);
    info.СумНДСИт = total(vat);

    info.Works = NewWorks();
    ClientDataSet& ds = *info.Works;
    // The works as the file lists them, each under its own number, whatever it is ("106", "2.1").
    for (const QString& element : RawElements(text, u"Работа"_s, kActMaxWorks)) {
        TWorkRecord w;
        // A work without a number is left out of the table and of WorksShown, yet the count at the
        // end still includes it: three works with one unnumbered give 2 shown and 3 in the file.
        if (!GetRecord(element, w))
            continue;
        ++info.WorksShown;
        ds.Append();
        ds.FieldByName(u"ID"_s).SetAsString(w.Number);
        ds.FieldByName(u"name"_s).SetAsString((w.НаимРабот + kBlank + w.Описание).trimmed());
        ds.FieldByName(u"okei_name"_s).SetAsString(w.НаимЕдИзм);
        // Cut to the three characters the okei_id field is defined for.
        ds.FieldByName(u"okei_id"_s).SetAsString(w.ОКЕИ.left(3));
        ds.FieldByName(u"price"_s).SetAsString(w.Цена);
        ds.FieldByName(u"count"_s).SetAsString(w.Количество);
        ds.FieldByName(u"summ_only"_s).SetAsString(w.СумБезНДС);
        ds.FieldByName(u"summ_nds"_s).SetAsString(w.СумНДС);
        ds.FieldByName(u"summ_with_nds"_s).SetAsString(w.СумУчНДС);
        ds.FieldByName(u"info_field"_s).SetAsString(w.ИнфПолСтр);
        ds.FieldByName(u"info_work"_s).SetAsString(w.Описание);
        ds.FieldByName(u"is_Work"_s).SetAsInteger(w.Описание.isEmpty() ? 0 : 1);
        ds.Post();
    }
    // The works past those shown are only counted, so the page can say it shows fewer than the act holds.
    for (qsizetype at = RawElementStart(text, u"Работа"_s); at >= 0; at = RawElementStart(text, u"Работа"_s, at + 1))
        ++info.WorksInFile;
    return true;
}

QString ACT_FillTemplate(const QString& actTemplate, const QString& customerName, const QString& customerPosition,
    const QString& customerInn, TACT_Info& info)
{
    QString html = actTemplate;
    // Plain values go through Html here. Where Put is called directly the value is ready markup,
    // so its parts must have passed Html already.
    const auto text = [&](const QString& key, const QString& value) { Put(html, key, Html(value)); };
    text(u"#ACT_NUMBER#"_s, info.НомАкт);
    text(u"#ACT_DATE#"_s, info.ДатаАкт);
    text(u"#ACT_TITLE#"_s, info.Заголовок);
    text(u"#SUM_ONLY#"_s, info.СумБезНДСИт);
    text(u"#SUM_NDS#"_s, info.СумНДСИт);
    text(u"#SUM_ALL#"_s, info.СумУчНДСИт);
    // In words from the digits as written: a 17-digit total has more than a double keeps.
    const auto words = [](const QString& total) {
        // An empty total stays empty; parsing it would put a zero in words on the page.
        return total.isEmpty() ? QString() : SumNumToFull(ExactDecimal::ParseOrZero(total));
    };
    text(u"#SUM_ALL_STR#"_s, words(info.СумУчНДСИт));
    text(u"#SUM_NDS_STR#"_s, words(info.СумНДСИт));
    const TACT_UserInfo& e = info.Executor;
    text(u"#implementer_org#"_s, e.Organisation.Name);
    // A value the executor has not (an entrepreneur has no КПП) takes the form's caption with it, rather than
    // leave the caption hanging empty.
    if (e.Organisation.INN.trimmed().isEmpty())
        Put(html, u", ИНН #implementer_org_inn#"_s, QString());
    // The captions have to go before the plain markers are filled below. Once the marker has been
    // replaced, the longer text with the caption no longer matches and the caption would stay.
    if (e.Organisation.KPP.trimmed().isEmpty())
        Put(html, u", КПП #implementer_org_kpp#"_s, QString());
    text(u"#implementer_org_inn#"_s, e.Organisation.INN);
    text(u"#implementer_org_kpp#"_s, e.Organisation.KPP);
    text(u"#implementer_org_address#"_s, ACT_AddressLine(e.Address));
    text(u"#implementer_org_contacts#"_s, e.Phone.isEmpty() ? QString() : u"тел. "_s + e.Phone);
    text(u"#implementer_org_contacts_fax#"_s, e.Fax.isEmpty() ? QString() : u"факс "_s + e.Fax);
    text(u"#implementer_bank#"_s, e.Bank.Name);
    text(u"#implementer_bank_bic#"_s, e.Bank.BIC);
    text(u"#implementer_bank_rs#"_s, e.Bank.Account);
    text(u"#implementer_userstatus#"_s, info.Signer.Position);
    text(u"#implementer_userfullname#"_s, Names(info.Signer.Фамилия, info.Signer.Имя, info.Signer.Отчество));
    // Positions count from 1 in a "dd.MM.yyyy" text: "05.03.2015" gives "05" from 1, "03" from 4
    // and "2015" from 7.
    text(u"#implementer_date_dd#"_s, Mid(info.ДатаИсполн, 1, 2));
    text(u"#implementer_date_mm#"_s, Lookups::MonthNameFromID(Mid(info.ДатаИсполн, 4, 2), true));
    text(u"#implementer_date_year#"_s, Mid(info.ДатаИсполн, 7, 4));

    // The signed values are put in first. The red ones further down then reach only markers that
    // are still in the page, so this branch needs no else.
    if (info.CustomerState == 2) {
        Put(html, u"#client_userstatus#"_s, Green(Html(customerPosition)));
        Put(html, u"#client_userfullname#"_s, Green(Html(customerName)));
        // The whole date goes into the day's place, followed by the customer's INN, so the places
        // of month and year are filled with nothing.
        Put(html, u"#client_date_dd#"_s, Green(Html(info.CustomerDate)) + u' ' + Html(customerInn));
        Put(html, u"#client_date_mm#"_s, Green(QString()));
        Put(html, u"#client_date_year#"_s, Green(QString()));
        Put(html, u"#client_signed#"_s, Green(u"<b>АКТ подписан Заказчиком</b>"_s));
    }
    Put(html, u"#client_info#"_s, QString());
    Put(html, u"#client_signed#"_s, QString());
    Put(html, u"#client_userstatus#"_s, Red(Html(customerPosition)));
    Put(html, u"#client_userfullname#"_s, Red(Html(customerName)));
    Put(html, u"#client_date_dd#"_s, Red(u"--"_s));
    Put(html, u"#client_date_mm#"_s, Red(u"--"_s));
    Put(html, u"#client_date_year#"_s, Red(u"----"_s));

    // The period is shown only when both ends are known; with one of them missing the marker is
    // simply removed.
    if (!info.НачРабот.isEmpty() && !info.КонРабот.isEmpty()) {
        Put(html, u"#WORK_INFO#"_s,
            u"Период выполнения работ:  с <b>"_s + Html(info.НачРабот) + u"</b>  по  <b>"_s + Html(info.КонРабот)
                + u"</b>"_s);
    } else {
        Put(html, u"#WORK_INFO#"_s, QString());
    }

    if (info.WarrantPresent) {
        // A date that is no "dd.MM.yyyy" date is shown as the file writes it rather than as nothing.
        const QString date
            = info.ДатаДоверен.isValid() ? info.ДатаДоверен.toString(u"dd.MM.yyyy"_s) : info.ДатаДоверенText;
        const QString cell = u"<b>Доверенность № "_s + Html(info.НомДоверен) + u" от "_s + Html(date) + u"</b><br>"_s
            + u"Выдана для: "_s + Html(Names(info.HolderФамилия, info.HolderИмя, info.HolderОтчество)) + u"<br>"_s
            + u"Должность: "_s + Html(info.HolderДолжн) + u"<br>"_s + u"Кто выдал: "_s
            + Html(Names(info.IssuerФамилия, info.IssuerИмя, info.IssuerОтчество)) + u"<br>"_s + u"Должность: "_s
            + Html(info.ДолжнКем) + u"<br>"_s + u"Организация: "_s + Html(info.НаимОргКем);
        Put(html, u"#WARRANT_INFO#"_s,
            u"<table style=\"border-collapse: collapse; font-size: 10px\" border=\"1\" cellspacing=\"0\" "
            "bordercolor=\"black\" cellpadding=\"1\" width=\"100%\"><tr><td>"_s
                + cell + u"</td></tr></table>"_s);
    } else {
        Put(html, u"#WARRANT_INFO#"_s, QString());
    }
    Put(html, u"#TextInfo#"_s,
        info.TextInfo.isEmpty() ? QString() : u"<hr>Дополнительная информация:<br>"_s + InfoLines(info.TextInfo));

    QString rows;
    // Without a data set, as after an earlier filling, the table has no rows and the rest of the
    // page is filled as usual.
    if (info.Works && info.Works->Active()) {
        ClientDataSet& ds = *info.Works;
        ds.First();
        while (!ds.Eof()) {
            // Reads the row the data set stands on, so it is of use only between First and the
            // Next that leaves that row.
            const auto cell = [&](const char16_t* name) {
                return u"<td>"_s + Html(ds.FieldByName(QString::fromUtf16(name)).AsString()) + u"</td>"_s;
            };
            rows += u"\r\n"_s + u"<tr align=\"center\"><td>"_s + Html(ds.FieldByName(u"ID"_s).AsString()) + u"</td>"_s
                + u"<td align=\"left\">"_s + Html(ds.FieldByName(u"name"_s).AsString()) + u"</td>"_s
                + cell(u"okei_name") + cell(u"count") + cell(u"price") + cell(u"summ_only") + cell(u"summ_nds")
                + cell(u"summ_with_nds") + u"</tr>"_s;
            ds.Next();
        }
    }
    // The rows go in last, so text in a work that looks like a marker is left as it is.
    Put(html, u"#TABLE#"_s, rows);
    info.Html = html;
    // Only this reference is dropped; a copy of the pointer held elsewhere keeps the data set
    // alive.
    info.Works.reset();
    return html;
}

bool ACT_CreateHTMLFromXML(const QString& path, const QString& actTemplate, const QString& customerName,
    const QString& customerPosition, const QString& customerInn, TACT_Info& info, QString& html, QString& error)
{
    // On failure `html` keeps its earlier content and `error` has the reason.
    if (!ACT_Read(path, info, error))
        return false;
    html = ACT_FillTemplate(actTemplate, customerName, customerPosition, customerInn, info);
    return true;
}
