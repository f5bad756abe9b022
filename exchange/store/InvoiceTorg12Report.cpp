/*
 * Lays out pairs of a TORG-12 and an invoice as an HTML table and marks invoice sums that differ.
 * CreateInvoiceTorg12Pairs defines the fields, which the page builder later reads by the same
 * names, so the two must change together. InvoiceTorg12ItemsPage walks the rows and passes both
 * sums to CheckSum, which compares them as amounts, not as texts. CreateHTML_InvoiceTorg12Items
 * builds the whole page in memory before saving it.
 */
#include "InvoiceTorg12Report.h"

#include "ClientDataSet.h"
#include "Unit_FS.h"

using namespace Qt::StringLiterals;

namespace {

// Each text cell is read through here, so "<" or "&" in a document's data shows as a character and
// cannot break the table.
QString text(ClientDataSet& pairs, const QString& field)
{
    return pairs.FieldByName(field).AsString().toHtmlEscaped();
}

QDateTime dateTime(ClientDataSet& pairs, const QString& field)
{
    return pairs.FieldByName(field).AsDateTime();
}

} // namespace

void CreateInvoiceTorg12Pairs(ClientDataSet& pairs)
{
    // Document dates and sums are kept as text and shown as they came; only the two sending
    // moments are real date-times, which GetDT formats.
    DefineFields(pairs,
        {{u"Items", FieldType::String, 1000}, {u"TORG12_DT_SEND", FieldType::DateTime},
            {u"TORG12_GUID", FieldType::String, 36}, {u"TORG12_Number", FieldType::String, 100},
            {u"TORG12_Date", FieldType::String, 10}, {u"TORG12_Sum", FieldType::String, 20},
            {u"INV_DT_SEND", FieldType::DateTime}, {u"INV_GUID", FieldType::String, 36},
            {u"INV_Number", FieldType::String, 100}, {u"INV_Date", FieldType::String, 10},
            {u"INV_Sum", FieldType::String, 20}});
}

QString GetDT(const QDateTime& value)
{
    // The system's date-times count from 30.12.1899; that moment and anything earlier is "no date".
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    // The base moment itself counts as no date and gives an empty cell.
    if (!value.isValid() || value.toMSecsSinceEpoch() <= zero.toMSecsSinceEpoch())
        return {};
    return value.toString(u"dd.MM.yyyy"_s);
}

namespace {
// A decimal text in one spelling per amount: sign, integer part without leading zeros, fraction without
// trailing zeros ("-0012.50" -> "-12.5", "0.00" -> "0"). Empty when the text is no decimal. No arithmetic:
// sums of any length compare exactly.
QString canonicalAmount(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    t.replace(u',', u'.');
    // Split at the first point, after commas became points: "1,50" gives "1" and "50", and in the
    // end "1.5". In "1.2.3" the second point stays in the fraction and fails the digit test below.
    const qsizetype point = t.indexOf(u'.');
    QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    // Refuses an empty text, a lone sign or a lone point. One empty part is allowed: ".5" goes on
    // and becomes "0.5".
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    // Only the digits 0 to 9 pass, so a sum with grouping spaces such as "1 200" is no decimal
    // here.
    for (const QString* part : {&whole, &fraction}) {
        for (const QChar c : *part) {
            if (c < u'0' || c > u'9')
                return {};
        }
    }
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = u"0"_s;
    QString result = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // Zero takes no sign, so "-0.00" and "0" come out the same.
    if (negative && result != u"0"_s)
        result.prepend(u'-');
    return result;
}
} // namespace

bool SameAmount(const QString& first, const QString& second)
{
    // Equal texts match even when they are no decimals.
    if (first == second)
        return true;
    const QString a = canonicalAmount(first);
    // Without the empty test, two different texts that are no decimals would both give an empty
    // spelling and count as equal.
    return !a.isEmpty() && a == canonicalAmount(second);
}

// The second sum is the one shown, the first only what it is measured against. An empty first sum
// marks nothing. The second goes into the markup unchanged, so the caller must have escaped it.
QString CheckSum(const QString& first, const QString& second)
{
    // A false red mark sends the user after a difference that is not there: the sums are amounts.
    if (!first.isEmpty() && !SameAmount(first, second))
        return u"<b><font color=red>"_s + second + u"</font></b>"_s;
    return second;
}

QString InvoiceTorg12ItemsPage(ClientDataSet& pairs)
{
    QString page;
    // The charset named here has to agree with the encoding Save_Text writes, windows-1251, or the
    // Cyrillic headings would be unreadable in a browser.
    page += u"<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" /></head><body>"
            "<table style=\"border-collapse: collapse\" align=\"center\" border=\"1\" cellSpacing=\"0\" "
            "borderColor=\"#000000\" cellPadding=\"2\" width=\"100%\">"_s;
    page += u"<tr><td rowspan=2>Наименование позиции</td><td colspan=4 align=center>Тов.накладная</td>"
            "<td colspan=4 align=center>Счет-фактура</td><td colspan=2 align=center>Идентификаторы</td></tr>"_s;
    const QString sides = u" <td> Номер </td><td> Дата </td><td> Отправлен </td><td> Сумма </td>"_s;
    page += u"<tr>"_s + sides + sides + u" <td>Тов.накладная</td><td>Счет-фактура</td></tr>"_s;
    const QString close = u" </td>"_s;
    // Starts from the first row wherever the caller left the cursor, and leaves it at the end.
    pairs.First();
    while (!pairs.Eof()) {
        // Escaping keeps equal texts equal and different ones different, so the sums compare escaped.
        const QString torgSum = text(pairs, u"TORG12_Sum"_s);
        const QString invSum = text(pairs, u"INV_Sum"_s);
        // The eleven cells must keep the order of the two heading rows: the item, four for the
        // TORG-12, four for the invoice, two identifiers.
        page += u"<tr>"_s;
        page += u"<td>* "_s + text(pairs, u"Items"_s) + close;
        page += u"<td>* "_s + text(pairs, u"TORG12_Number"_s) + close;
        page += u"<td> "_s + text(pairs, u"TORG12_Date"_s) + close;
        page += u"<td> "_s + GetDT(dateTime(pairs, u"TORG12_DT_SEND"_s)) + close;
        page += u"<td> "_s + torgSum + close;
        page += u"<td>* "_s + text(pairs, u"INV_Number"_s) + close;
        page += u"<td> "_s + text(pairs, u"INV_Date"_s) + close;
        page += u"<td> "_s + GetDT(dateTime(pairs, u"INV_DT_SEND"_s)) + close;
        // Only the invoice's sum can turn red: "100.00" against "100,0" stays plain, against
        // "100.10" it is marked.
        page += u"<td> "_s + CheckSum(torgSum, invSum) + close;
        page += u"<td><font size=1>"_s + text(pairs, u"TORG12_GUID"_s) + u"</font></td>"_s;
        page += u"<td><font size=1>"_s + text(pairs, u"INV_GUID"_s) + u"</font></td>"_s;
        page += u"</tr>"_s;
        pairs.Next();
    }
    page += u"</table></body></html>"_s;
    return page;
}

bool CreateHTML_InvoiceTorg12Items(ClientDataSet& pairs, const QString& reportFile, QString& error)
{
    error.clear();
    QString page;
    // Only data set errors become an error text; other exceptions pass to the caller. Saving comes
    // after the page is complete, so a failed read leaves an existing report as it was.
    try {
        page = InvoiceTorg12ItemsPage(pairs);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
    return Save_Text(page, reportFile, error);
}
