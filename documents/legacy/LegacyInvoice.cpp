/*
 * Turns an invoice or a correction invoice into an HTML page by replacing #key# marks in a page
 * template and a row template. Both renderers take the same path: the reader fills the record, its
 * rows go into an in-memory dataset, the header marks are replaced, and FillRows builds the tables
 * from the dataset. The dataset is saved, when asked for, after FillRows has added the looked-up
 * names, and the record's Html is assigned last, so a failed save leaves it without the new page.
 * A mark is replaced everywhere at once, so the first value given for a key wins.
 */
#include "LegacyInvoice.h"

#include "ClientDataSet.h"
#include "ExactDecimal.h"
#include "LegacyLookups.h"
#include "LegacyText.h"
#include "Unit_FS.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace LegacyText;

namespace {

constexpr bool kCase = true; // letter case counts
constexpr bool kAnyCase = false;

// An absent list gives the same empty text as a present but empty one, so callers need not test
// the optional.
QString Joined(const TOptList& list, const QString& separator)
{
    return list ? list->join(separator) : QString();
}

// Pairs identifiers with values by position. A shorter or absent value list leaves blanks:
// identifiers A and B with the single value 1 give "A=1, B=". The joined text is escaped here
// because the result carries its own tags and the callers put it into the page as it is.
QString InfoData(const TInvoiceInfo& rec)
{
    if (!rec.Идентиф || rec.Идентиф->isEmpty())
        return {};
    QStringList pairs;
    for (qsizetype i = 0; i < rec.Идентиф->size(); ++i) {
        const QString value = rec.Значен && i < rec.Значен->size() ? rec.Значен->at(i) : QString();
        pairs << rec.Идентиф->at(i) + u'=' + value;
    }
    return u"<br>Дополнительная информация: <font color=\"blue\"><b>"_s + Html(pairs.join(u", "_s)) + u"</b></font>"_s;
}

// The column names are a contract with the row template: InvoiceToHTML replaces the mark #name#
// for each column, so a column renamed here leaves its old mark unfilled. country_name and
// okei_name stay blank until FillRows looks them up.
std::unique_ptr<ClientDataSet> InvoiceRows()
{
    auto ds = std::make_unique<ClientDataSet>();
    DefineFields(*ds,
        {{u"country_id", FieldType::String, 3}, {u"country_name", FieldType::String, 100},
            {u"okei_id", FieldType::String, 50}, {u"okei_name", FieldType::String, 50},
            {u"summa_nds", FieldType::String, 50}, {u"summa_without_nds", FieldType::String, 50},
            {u"summa_product_with_nds", FieldType::String, 50}, {u"price", FieldType::String, 50},
            {u"count", FieldType::String, 50}, {u"name", FieldType::String, 500}, {u"excise", FieldType::String, 50},
            {u"nds", FieldType::String, 7}, {u"number_customs_declaration", FieldType::String, 50}});
    ds->SetLogChanges(false);
    return ds;
}

// The same contract holds with the correction's row template. A 1 or 2 at the end of a column name
// marks the value before or after the correction.
std::unique_ptr<ClientDataSet> CorrectionRows()
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->AddFieldDef(u"id"_s, FieldType::Integer);
    ds->AddFieldDef(u"name"_s, FieldType::String, 1000);
    for (const char16_t* name : {u"okei_id1", u"okei_id2"})
        ds->AddFieldDef(QString::fromUtf16(name), FieldType::String, 4);
    for (const char16_t* name : {u"okei1", u"okei2", u"count1", u"count2", u"price1", u"price2"})
        ds->AddFieldDef(QString::fromUtf16(name), FieldType::String, 50);
    for (const char16_t* name : {u"nds1", u"nds2"})
        ds->AddFieldDef(QString::fromUtf16(name), FieldType::String, 7);
    // Four bases times four suffixes give 16 columns, such as summa_nds1, summa_nds2, summa_nds_m
    // and summa_nds_p: before, after, decrease and increase. The lambda `four` in
    // ON_KORSFAKT_XmlToHTML builds the same names, so a suffix must be changed in both places.
    for (const char16_t* base : {u"summa_without_nds", u"excise", u"summa_nds", u"summa_product_with_nds"}) {
        for (const char16_t* suffix : {u"1", u"2", u"_m", u"_p"})
            ds->AddFieldDef(QString::fromUtf16(base) + QString::fromUtf16(suffix), FieldType::String, 50);
    }
    ds->CreateDataSet();
    ds->SetLogChanges(false);
    return ds;
}

// The sum of the rows' price times quantity, on their digits. The schema lets each have 11 decimals and 15
// whole digits, so one product may need more digits than the exact type holds: it goes in as whole
// kopecks and a rest below a kopeck, each part small enough, and the kopecks are rounded once at the end.
class RowsSum
{
public:
    void AddProduct(const QString& price, const QString& count)
    {
        const ExactDecimal a = ExactDecimal::ParseOrZero(price);
        const ExactDecimal b = ExactDecimal::ParseOrZero(count);
        // Each factor is split into a whole part and a fraction from 0 up to but not including 1;
        // the four partial products add up to the full product. For 12.345 and 3.5 they are 36, 6,
        // 1.035 and 0.1725.
        const ExactDecimal wholeA = Floor(a, 0), wholeB = Floor(b, 0);
        const ExactDecimal partA = a - wholeA, partB = b - wholeB;
        Add(wholeA * wholeB);
        Add(wholeA * partB);
        Add(partA * wholeB);
        Add(partA * partB);
    }
    // In the example of AddProduct the kopecks hold 36 + 6 + 1.03 + 0.17 = 43.20 and the rest
    // 0.005 + 0.0025 = 0.0075, which rounds to 0.01, so the sum is 43.21.
    ExactDecimal Rounded() const { return m_kopecks + m_rest.Rounded(2); }

private:
    // Rounded halves upward is floor(x + half a place): shifted down by that half, it is the floor.
    static ExactDecimal Floor(const ExactDecimal& x, int places)
    {
        static const ExactDecimal halfUnit = *ExactDecimal::Parse(u"0.5"_s);
        static const ExactDecimal halfKopeck = *ExactDecimal::Parse(u"0.005"_s);
        // With places 0, 2.75 becomes 2.25 and rounds to 2, while 2 becomes 1.5 and rounds back up
        // to 2, so a whole number stays itself.
        return (x - (places == 0 ? halfUnit : halfKopeck)).Rounded(places);
    }
    void Add(const ExactDecimal& part)
    {
        // Floor never goes above its argument, so each part leaves a rest of at least 0 and below
        // 0.01, and m_rest grows slowly however large the products are.
        const ExactDecimal kopecks = Floor(part, 2);
        m_kopecks += kopecks;
        m_rest += part - kopecks;
    }
    ExactDecimal m_kopecks;
    ExactDecimal m_rest;
};

// Turns a classifier code into the number LegacyLookups takes; leading zeros do not matter, so
// "036" gives 36. Blank, non-numeric or too large text gives 0, which is then looked up like
// another code.
int NumberOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The fields of a text table's current row are texts whatever they hold: a value that does not fit the
// width still shows in full on the page.
void Set(ClientDataSet& ds, const QString& field, const QString& value)
{
    ds.FieldByName(field).SetAsString(value);
}

// An empty rowsFile means no saving was asked for and counts as success. Only DataSetError becomes
// an error text; other exceptions pass on to the renderer's caller.
bool SaveRows(ClientDataSet& ds, const QString& rowsFile, QString& error)
{
    if (rowsFile.isEmpty())
        return true;
    try {
        ds.SaveToFile(rowsFile, ClientDataSet::Format::XmlUtf8);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
    return true;
}

// FullName is tested for blank before the ИНН length is looked at, so a nameless party shows
// nothing rather than a bare "ИП ". The # that closes each key keeps #vendor# from matching inside
// #vendor_inn#.
void PartyKeys(QString& page, const QString& prefix, const TInvoice_User& user, bool caseSensitive)
{
    // An entrepreneur or a private person has no organisation name: the block's full name stands for it.
    const QString name = !user.НаимОрг.trimmed().isEmpty() ? user.НаимОрг
        : user.FullName.trimmed().isEmpty()                ? QString()
        : user.ИНН.size() == 12                            ? u"ИП "_s + user.FullName
                                                           : user.FullName;
    Put(page, u'#' + prefix + u'#', Html(name), caseSensitive);
    Put(page, u'#' + prefix + u"_address#"_s, Html(user.FullAddress), caseSensitive);
    Put(page, u'#' + prefix + u"_inn#"_s, Html(user.ИНН), caseSensitive);
    Put(page, u'#' + prefix + u"_kpp#"_s, Html(user.КПП), caseSensitive);
}

// The form's line of an entrepreneur who signs for himself: his name above "(ф.и.о.)" and the details of his
// registration certificate above their caption; empty when an organisation's employee signs.
void EntrepreneurSignerKeys(QString& page, const TInvoice_User& signer, bool caseSensitive)
{
    // Either sign is enough: an ИНН of 12 characters, the length persons have (an organisation's
    // has 10), or a filled СвГосРегИП. Both marks are replaced in either case, since a skipped Put
    // would leave the mark itself on the page.
    const bool entrepreneur = signer.ИНН.size() == 12 || !signer.СвГосРегИП.isEmpty();
    Put(page, u"#entrepreneur_signer#"_s, entrepreneur ? Html(signer.FullName) : QString(), caseSensitive);
    Put(page, u"#entrepreneur_registration#"_s, entrepreneur ? Html(signer.СвГосРегИП) : QString(), caseSensitive);
}

// The page's table rows and its names table: the row template filled for each row of `ds`, numbered from 1.
// `lookUp` sets the row's looked-up names (the row is being edited), `fill` puts the row's fields into its
// copy of the template.
template <typename LookUp, typename Fill>
void FillRows(ClientDataSet& ds, const QString& rowTemplate, LookUp lookUp, Fill fill, QString& rows, QString& names)
{
    int i = 0;
    // The caller has just appended the rows, so the cursor has to be brought back to the start.
    ds.First();
    while (!ds.Eof()) {
        ++i;
        // lookUp writes into the current row, which is why it runs between Edit and Post; fill
        // comes after Post and sees the looked-up names together with the stored fields.
        ds.Edit();
        lookUp();
        ds.Post();
        QString r = rowTemplate;
        Put(r, u"#i#"_s, QString::number(i), kAnyCase);
        fill(r);
        // rows and names are only appended to, so the caller passes them in empty.
        rows += u"\r\n"_s + r;
        names += parse_names(i, ds.FieldByName(u"name"_s).AsString());
        ds.Next();
    }
}

} // namespace

QString LegacyCurrencyName(const QString& code)
{
    // Only the comparison uses the trimmed code: "840 " is still the dollar, while an unlisted
    // code is printed as it came, so 156 gives "КодОКВ: 156".
    const QString c = code.trimmed();
    if (c == u"643"_s)
        return u"Российский рубль"_s;
    if (c == u"840"_s)
        return u"Доллар США"_s;
    if (c == u"978"_s)
        return u"Евро"_s;
    return u"КодОКВ: "_s + code;
}

QString parse_names(int rowNumber, const QString& name)
{
    QString text = name;
    // One pass halves a run of blanks, so four blanks need two passes; the loop ends when no pair
    // is left.
    while (text.contains(u"  "_s))
        text.replace(u"  "_s, u" "_s);
    text = text.trimmed();
    // Leaving out the first letter lets both "Автомобиль" and "автомобиль" match. In such names
    // hyphens become blanks, so the parts of a hyphenated word take separate cells.
    if (text.contains(u"втомобиль"_s))
        text.replace(u'-', u' ');
    // The hyphen step can make new runs of blanks, hence SkipEmptyParts: "A - B" becomes two
    // words, with no empty cell between them.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    static const QString style = u"border-top: 1px solid #000000; border-left: 1px solid #000000;border-bottom: 1px "
                                 "solid #000000;"_s;
    const auto cell = [](const QString& value, bool last) {
        return u"<td align=\"center\" style=\""_s + style + (last ? u"border-right: 1px solid #000000;"_s : QString())
            + u"\">"_s + value + u"</td>\r\n"_s;
    };
    QString line = u"<tr>"_s + cell(QString::number(rowNumber), false);
    // The row has eight cells whatever the name's length: words after the seventh are dropped and
    // missing ones leave empty cells. Only the last cell draws a right border, which closes the
    // edge of the table.
    for (int i = 0; i < 7; ++i)
        line += cell(i < words.size() ? Html(words.at(i)) : QString(), i == 6);
    return line + u"</tr>"_s;
}

bool InvoiceToHTML(const QString& path, const QString& mainTemplate, const QString& rowTemplate,
    const QString& rowsFile, TInvoiceInfo& rec, QString& error)
{
    // Cleared first, because below a false result of the reader is a failure only together with an
    // error text; a text left over from the caller must not count as one.
    error.clear();
    if (!QFileInfo(path).isFile()) {
        error = u"Не найден файл: "_s + path;
        return false;
    }
    // An invoice without a signer is still shown; one that is no invoice at all is not shown as empty.
    if (!ON_SFAKT_Read(path, rec, error) && !error.isEmpty())
        return false;
    rec.FileText = Get_Text(path);
    rec.CurrencyName = LegacyCurrencyName(rec.КодОКВ);
    // A missing total with tax, or a missing tax total, is shown as 0. СтТовБезНДСВсего gets no
    // such default, since its emptiness is what lets the sum over the rows appear instead.
    if (rec.СтТовУчНалВсего.isEmpty())
        rec.СтТовУчНалВсего = u"0"_s;
    if (rec.СумНалВсего.isEmpty())
        rec.СумНалВсего = u"0"_s;

    std::unique_ptr<ClientDataSet> ds = InvoiceRows();
    RowsSum accumulated;
    for (const TInvoice_Item& item : rec.Rows) {
        ds->Append();
        Set(*ds, u"country_id"_s, Joined(item.КодПроисх, u", "_s));
        Set(*ds, u"summa_product_with_nds"_s, item.СтТовУчНал);
        Set(*ds, u"summa_without_nds"_s, item.СтТовБезНДС);
        Set(*ds, u"price"_s, item.ЦенаТов);
        Set(*ds, u"count"_s, item.КолТов);
        Set(*ds, u"okei_id"_s, item.ОКЕИ_Тов);
        Set(*ds, u"name"_s, item.НаимТов);
        Set(*ds, u"excise"_s, item.Акциз);
        Set(*ds, u"nds"_s, item.НалСт);
        Set(*ds, u"summa_nds"_s, item.СумНал);
        Set(*ds, u"number_customs_declaration"_s, Joined(item.НомерТД, u", "_s));
        ds->Post();
        accumulated.AddProduct(item.ЦенаТов, item.КолТов);
    }

    QString page = mainTemplate;
    // Escapes plain text on its way into the page. InfoData, the rows and the names are markup
    // already and go through Put directly, as escaping them would show their tags as text.
    const auto put = [&](const QString& key, const QString& value, bool caseSensitive) {
        Put(page, key, Html(value), caseSensitive);
    };
    put(u"#invoice_number#"_s, rec.НомерСчФ, kCase);
    put(u"#invoice_date#"_s, rec.ДатаСчФ, kCase);
    Put(page, u"#info_data#"_s, InfoData(rec), kCase);
    put(u"#signer#"_s, rec.Signer.FullName, kCase);
    put(u"#signer_status#"_s, rec.Signer.Должн, kAnyCase);
    put(u"#signer_inn#"_s, rec.Signer.ИНН, kAnyCase);
    EntrepreneurSignerKeys(page, rec.Signer, kCase);
    put(u"#sender_id#"_s, rec.Seller.ID, kAnyCase);
    put(u"#recipient_id#"_s, rec.Buyer.ID, kAnyCase);
    put(u"#operator_id#"_s, rec.СвОЭДОтпр.ИдЭДО, kAnyCase);
    put(u"#operator_organization#"_s, rec.СвОЭДОтпр.НаимОрг, kAnyCase);
    put(u"#operator_inn#"_s, rec.СвОЭДОтпр.ИННЮЛ, kAnyCase);
    put(u"#IdentFile#"_s, rec.ИдФайл, kAnyCase);
    put(u"#AppVersion#"_s, rec.ВерсПрог.isEmpty() ? u"не указано"_s : rec.ВерсПрог, kAnyCase);
    put(u"#KND#"_s, rec.КНД, kAnyCase);
    // The dashes use up both marks, so the two calls after this block then find nothing to
    // replace. The order matters: put first, an empty correction number would blank the marks.
    if (rec.НомИспрСчФ.isEmpty()) {
        put(u"#invoice_number_correct#"_s, u"---"_s, kCase);
        put(u"#invoice_date_correct#"_s, u"---"_s, kCase);
    }
    put(u"#invoice_number_correct#"_s, rec.НомИспрСчФ, kCase);
    put(u"#invoice_date_correct#"_s, rec.ДатаИспрСчФ, kCase);
    PartyKeys(page, u"vendor"_s, rec.Seller, kCase);
    PartyKeys(page, u"shipper"_s, rec.Shipper, kCase);
    PartyKeys(page, u"consignee"_s, rec.Consignee, kCase);
    PartyKeys(page, u"customer"_s, rec.Buyer, kCase);
    put(u"#currency#"_s, rec.CurrencyName, kCase);
    put(u"#currency_id#"_s, rec.КодОКВ, kCase);
    QStringList payments;
    if (rec.НомерПРД) {
        // Numbers and dates are paired by position; a number without a date still appears, with
        // nothing after "от".
        for (qsizetype i = 0; i < rec.НомерПРД->size(); ++i) {
            const QString date = rec.ДатаПРД && i < rec.ДатаПРД->size() ? rec.ДатаПРД->at(i) : QString();
            payments << rec.НомерПРД->at(i) + u" от "_s + date;
        }
    }
    // The caption below goes by the comma: two documents joined by ", " take the plural, a plain
    // single one or the dash the singular.
    const QString paymentList = payments.isEmpty() ? u"-"_s : payments.join(u", "_s);
    put(u"#PaymentDocs_List#"_s, paymentList, kCase);
    put(u"#PaymentDocs_Info#"_s,
        paymentList.contains(u',') ? u"К платежно-расчетным документам"_s : u"К платежно-расчетному документу"_s,
        kCase);
    // The file's own total goes in first when there is one; the call after it then finds no mark.
    // Otherwise the sum of price times quantity over the rows fills it.
    if (!rec.СтТовБезНДСВсего.isEmpty())
        put(u"#summa_products_without_nds_all#"_s, rec.СтТовБезНДСВсего, kCase);
    put(u"#summa_products_without_nds_all#"_s, accumulated.Rounded().Text(), kCase);
    put(u"#summa_products_with_nds_all#"_s, rec.СтТовУчНалВсего, kCase);
    put(u"#summa_nds_all#"_s, rec.СумНалВсего, kCase);
    put(u"#ROWS#"_s, QString::number(ds->RecordCount() + 3), kCase);

    QString rows;
    QString names;
    FillRows(
        *ds, rowTemplate,
        [&ds] {
            // Only the first country of a list is looked up: "156, 643" gets the name for 156,
            // while country_id still prints both codes.
            Set(*ds, u"country_name"_s,
                LegacyLookups::Country(NumberOf(ds->FieldByName(u"country_id"_s).AsString().section(u',', 0, 0))));
            Set(*ds, u"okei_name"_s, LegacyLookups::Okei(NumberOf(ds->FieldByName(u"okei_id"_s).AsString())));
        },
        [&ds](QString& r) {
            for (int f = 0; f < ds->FieldCount(); ++f) {
                DataField field = ds->Field(f);
                const QString value = field.AsString();
                // This form and the one for excise come before the general Put, which then finds
                // their marks gone. A rate other than "0" gets a blank after it, and "без акциза"
                // becomes a dash.
                if (field.FieldName() == u"nds"_s && value != u"0"_s)
                    Put(r, u"#nds#"_s, Html(value) + u' ', kAnyCase);
                if (field.FieldName() == u"excise"_s && value == u"без акциза"_s)
                    Put(r, u"#excise#"_s, u"-"_s, kAnyCase);
                Put(r, u'#' + field.FieldName() + u'#', Html(value), kAnyCase);
            }
        },
        rows, names);
    // The tables go in after the header marks were replaced, so a header mark that happens to
    // stand in a goods name is left alone by the calls above.
    Put(page, u"#table#"_s, rows, kCase);
    Put(page, u"#table_names#"_s, names, kCase);
    Put(page, u"#MSG_CANCEL#"_s, QString(), kAnyCase);
    if (!SaveRows(*ds, rowsFile, error))
        return false;
    rec.Html = page;
    return true;
}

// A false result of the reader ends the work here even without an error text, unlike in
// InvoiceToHTML. `rec` refers to the record inside `kor`, so the page and the other results reach
// the caller there.
bool ON_KORSFAKT_XmlToHTML(const QString& path, const QString& mainTemplate, const QString& rowTemplate,
    const QString& rowsFile, TKorInvoiceInfo& kor, QString& error)
{
    error.clear();
    if (!ON_KORSFAKT_Read(path, kor, error))
        return false;
    TInvoiceInfo& rec = kor.Info;
    rec.FileText = Get_Text(path);
    rec.CurrencyName = LegacyCurrencyName(rec.КодОКВ);

    std::unique_ptr<ClientDataSet> ds = CorrectionRows();
    int id = 0;
    for (const TInvoice_Item& item : rec.Rows) {
        ds->Append();
        ds->FieldByName(u"id"_s).SetAsInteger(++id);
        Set(*ds, u"name"_s, item.НаимТов);
        const TInvoice_ItemChanges& c = item.Изм;
        Set(*ds, u"okei_id1"_s, c.ОКЕИ_Тов.До);
        Set(*ds, u"okei_id2"_s, c.ОКЕИ_Тов.После);
        Set(*ds, u"count1"_s, c.КолТов.До);
        Set(*ds, u"count2"_s, c.КолТов.После);
        Set(*ds, u"price1"_s, c.ЦенаТов.До);
        Set(*ds, u"price2"_s, c.ЦенаТов.После);
        Set(*ds, u"nds1"_s, c.НалСт.До);
        Set(*ds, u"nds2"_s, c.НалСт.После);
        const auto four = [&](const QString& base, const XString3& v) {
            Set(*ds, base + u'1', v.До);
            Set(*ds, base + u'2', v.После);
            Set(*ds, base + u"_m"_s, v.Ум);
            Set(*ds, base + u"_p"_s, v.Увел);
        };
        four(u"excise"_s, c.Акциз);
        four(u"summa_without_nds"_s, c.СтТовБезНДС);
        four(u"summa_product_with_nds"_s, c.СтТовУчНал);
        four(u"summa_nds"_s, c.СумНал);
        ds->Post();
    }

    QString page = mainTemplate;
    const auto put = [&](const QString& key, const QString& value) { Put(page, key, Html(value)); };
    put(u"#number#"_s, rec.НомерСчФ);
    put(u"#date#"_s, rec.ДатаСчФ);
    Put(page, u"#info_data#"_s, InfoData(rec));
    put(u"#leader#"_s, rec.Signer.FullName);
    put(u"#signer#"_s, rec.Signer.FullName);
    EntrepreneurSignerKeys(page, rec.Signer, kAnyCase);
    // As in InvoiceToHTML, the dashes take the marks first when there is no correction number.
    if (rec.НомИспрСчФ.isEmpty()) {
        put(u"#number_correct#"_s, u"---"_s);
        put(u"#date_correct#"_s, u"---"_s);
    }
    put(u"#number_correct#"_s, rec.НомИспрСчФ);
    put(u"#date_correct#"_s, rec.ДатаИспрСчФ);
    QStringList invoices;
    for (const TInvoiceSimpleInfo& inv : kor.Invoices) {
        QString text = u"№ "_s + inv.НомерСчФ + u" от "_s + inv.ДатаСчФ;
        // Earlier corrections follow the invoice they belong to, so invoice 7 corrected twice
        // reads as № 7, ИСчФ № 1, ИСчФ № 2, each with its date. Dates are matched by position and
        // may be blank.
        if (inv.НомИспрСчФ) {
            for (qsizetype k = 0; k < inv.НомИспрСчФ->size(); ++k) {
                const QString date
                    = inv.ДатаИспрСчФ && k < inv.ДатаИспрСчФ->size() ? inv.ДатаИспрСчФ->at(k) : QString();
                text += u", ИСчФ № "_s + inv.НомИспрСчФ->at(k) + u" от "_s + date;
            }
        }
        invoices << text;
    }
    put(u"#invoice_info#"_s, invoices.join(u", "_s));
    PartyKeys(page, u"vendor"_s, rec.Seller, kAnyCase);
    PartyKeys(page, u"customer"_s, rec.Buyer, kAnyCase);
    put(u"#currency#"_s, rec.CurrencyName);
    put(u"#currency_id#"_s, rec.КодОКВ);
    const TKorInvoiceTotals& t = rec.КорВсего;
    // The totals are printed only as increase (_p) and decrease (_m), as they were read; an empty
    // one stays empty.
    put(u"#all_summa_without_nds_p#"_s, t.СтТовБезНДСВсего.Увел);
    put(u"#all_summa_without_nds_m#"_s, t.СтТовБезНДСВсего.Ум);
    put(u"#all_summa_nds_p#"_s, t.СумНал.Увел);
    put(u"#all_summa_nds_m#"_s, t.СумНал.Ум);
    put(u"#all_summa_p#"_s, t.СтТовУчНалВсего.Увел);
    put(u"#all_summa_m#"_s, t.СтТовУчНалВсего.Ум);
    put(u"#ROWS#"_s, QString::number(ds->RecordCount()));

    QString rows;
    QString names;
    FillRows(
        *ds, rowTemplate,
        [&ds] {
            // The units before and after are looked up separately, since a correction can change
            // the unit itself.
            Set(*ds, u"okei1"_s, LegacyLookups::Okei(NumberOf(ds->FieldByName(u"okei_id1"_s).AsString())));
            Set(*ds, u"okei2"_s, LegacyLookups::Okei(NumberOf(ds->FieldByName(u"okei_id2"_s).AsString())));
        },
        [&ds](QString& r) {
            // No column has a special form here: a zero rate or "без акциза" is printed as stored.
            for (int f = 0; f < ds->FieldCount(); ++f) {
                DataField field = ds->Field(f);
                Put(r, u'#' + field.FieldName() + u'#', Html(field.AsString()));
            }
        },
        rows, names);
    Put(page, u"#table#"_s, rows);
    Put(page, u"#table_names#"_s, names);
    if (!SaveRows(*ds, rowsFile, error))
        return false;
    rec.Html = page;
    return true;
}
