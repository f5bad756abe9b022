/*
 * Holds the report page that pairs waybills with invoices to its exact HTML, along with the date
 * and item helpers it comes with. The local helpers turn a list of Pair values into a data set and
 * render it, so a test states just its values and the expected text. Further tests cover the
 * comparison of sums, the escaping of document texts and saving to disk.
 */
#include "InvoiceTorg12Report.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "TempHome.h"
#include "Unit_WorkThread.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Has to match the page character for character, blanks included. invoiceSumCell also relies on
// its length to skip the header, so a change in the page's heading must be repeated here.
const QString kHead
    = u"<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" /></head><body>"
      "<table style=\"border-collapse: collapse\" align=\"center\" border=\"1\" cellSpacing=\"0\" "
      "borderColor=\"#000000\" cellPadding=\"2\" width=\"100%\">"
      "<tr><td rowspan=2>Наименование позиции</td><td colspan=4 align=center>Тов.накладная</td>"
      "<td colspan=4 align=center>Счет-фактура</td><td colspan=2 align=center>Идентификаторы</td></tr>"
      "<tr> <td> Номер </td><td> Дата </td><td> Отправлен </td><td> Сумма </td>"
      " <td> Номер </td><td> Дата </td><td> Отправлен </td><td> Сумма </td>"
      " <td>Тов.накладная</td><td>Счет-фактура</td></tr>"_s;
const QString kTail = u"</table></body></html>"_s;

// Tests fill this by position: the items, then number, date, sending time, sum and GUID of the
// waybill, then the same five of the invoice. Reordering the fields would silently move values
// into other columns.
struct Pair
{
    QString items, torgNumber, torgDate;
    QDateTime torgSent;
    QString torgSum, torgGuid, invNumber, invDate;
    QDateTime invSent;
    QString invSum, invGuid;
};

// One document's columns of a pair row: "<prefix>_Number", _Date, _DT_SEND (left empty when `sent` is not
// valid), _Sum and _GUID.
void fillDocument(ClientDataSet& set, const QString& prefix, const QString& number, const QString& date,
    const QDateTime& sent, const QString& sum, const QString& guid)
{
    set.FieldByName(prefix + u"_Number"_s).SetAsString(number);
    set.FieldByName(prefix + u"_Date"_s).SetAsString(date);
    if (sent.isValid())
        set.FieldByName(prefix + u"_DT_SEND"_s).SetAsDateTime(sent);
    set.FieldByName(prefix + u"_Sum"_s).SetAsString(sum);
    set.FieldByName(prefix + u"_GUID"_s).SetAsString(guid);
}

// The columns must exist before rows are added, so the set is given its structure first; each pair
// is then one Append and Post.
void fill(ClientDataSet& set, const QList<Pair>& pairs)
{
    CreateInvoiceTorg12Pairs(set);
    for (const Pair& p : pairs) {
        set.Append();
        set.FieldByName(u"Items"_s).SetAsString(p.items);
        fillDocument(set, u"TORG12"_s, p.torgNumber, p.torgDate, p.torgSent, p.torgSum, p.torgGuid);
        fillDocument(set, u"INV"_s, p.invNumber, p.invDate, p.invSent, p.invSum, p.invGuid);
        set.Post();
    }
}

QString page(const QList<Pair>& pairs)
{
    ClientDataSet set;
    fill(set, pairs);
    return InvoiceTorg12ItemsPage(set);
}

// The cell of the invoice sum in a page of one pair.
QString invoiceSumCell(const QString& torgSum, const QString& invSum)
{
    const QString text = page({{u"x"_s, u"1"_s, {}, {}, torgSum, {}, u"2"_s, {}, {}, invSum, {}}});
    // Cells are cut at " </td>", with the blank. Counting from 0, the items are piece 0, the
    // waybill takes 1 to 4, the invoice number, date and sending date 5 to 7, and the invoice sum
    // is piece 8. Its opening "<td> " stays in the piece. The GUID cells close without that blank
    // and are not cut.
    const QStringList cells = text.mid(kHead.size()).split(u" </td>"_s);
    return cells.size() > 8 ? cells[8] : QString();
}

} // namespace

TEST(InvoiceTorg12Report, OneRowIsLaidOutCellByCell)
{
    // Only the day of the sending time is shown: 09:30 on 1 February gives 01.02.2024, and a day
    // later 02.02.2024. The two dates differ so that swapped columns would be noticed.
    const QDateTime sent(QDate(2024, 2, 1), QTime(9, 30), Qt::UTC);
    const QString text = page({{u"Бумага А4\r\nДоставка"_s, u"ТН-1"_s, u"01.02.2024"_s, sent, u"1200.00"_s,
        u"AAAAAAAA-0000-0000-0000-000000000001"_s, u"УПД-1"_s, u"01.02.2024"_s, sent.addDays(1), u"1200.00"_s,
        u"BBBBBBBB-0000-0000-0000-000000000002"_s}});
    EXPECT_EQ(text,
        kHead
            + u"<tr><td>* Бумага А4\r\nДоставка </td><td>* ТН-1 </td><td> 01.02.2024 </td><td> 01.02.2024 </td>"
              "<td> 1200.00 </td><td>* УПД-1 </td><td> 01.02.2024 </td><td> 02.02.2024 </td><td> 1200.00 </td>"
              "<td><font size=1>AAAAAAAA-0000-0000-0000-000000000001</font></td>"
              "<td><font size=1>BBBBBBBB-0000-0000-0000-000000000002</font></td></tr>"_s
            + kTail);
}

TEST(InvoiceTorg12Report, InvoiceSumIsRedOnlyWhenItDiffersFromAGivenWaybillSum)
{
    struct Case
    {
        QString torg, inv, cell;
    };
    // The first value is the waybill's sum, the second the invoice's. Leading zeros, trailing
    // zeros and a decimal comma do not count as a difference, but a sign does unless the amount is
    // zero. An empty waybill sum gives nothing to compare with, so the invoice stays unmarked; an
    // empty invoice sum against "5" is marked. Near 1234567890123456 doubles lie 0.25 apart, so
    // .11 and .12 would both round to .00 and look equal.
    const Case cases[] = {
        {u"1200.00"_s, u"1200.00"_s, u"<td> 1200.00"_s},
        // Amounts, not texts, are compared; the invoice's own spelling is shown.
        {u"1200.00"_s, u"1200.0"_s, u"<td> 1200.0"_s},
        {u"1200"_s, u"01200,000"_s, u"<td> 01200,000"_s},
        {u"0.00"_s, u"-0"_s, u"<td> -0"_s},
        {u"1200.00"_s, u"1200.01"_s, u"<td> <b><font color=red>1200.01</font></b>"_s},
        {u"1200.00"_s, u"-1200.00"_s, u"<td> <b><font color=red>-1200.00</font></b>"_s},
        {u"12000"_s, u"1200.0"_s, u"<td> <b><font color=red>1200.0</font></b>"_s},
        // Beyond a double's digits (both round to one double): still exact.
        {u"1234567890123456.10"_s, u"1234567890123456.1"_s, u"<td> 1234567890123456.1"_s},
        {u"1234567890123456.11"_s, u"1234567890123456.12"_s,
            u"<td> <b><font color=red>1234567890123456.12</font></b>"_s},
        // A text that is no amount matches only itself.
        {u"н/д"_s, u"н/д"_s, u"<td> н/д"_s},
        {u"1.2.3"_s, u"1.2.30"_s, u"<td> <b><font color=red>1.2.30</font></b>"_s},
        {QString(), u"1200.0"_s, u"<td> 1200.0"_s},
        {u"5"_s, QString(), u"<td> <b><font color=red></font></b>"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoiceSumCell(c.torg, c.inv), c.cell) << c.torg.toStdString() << " / " << c.inv.toStdString();
}

TEST(InvoiceTorg12Report, DatesOfZeroAndEmptyTablesLeaveCellsAndRowsOut)
{
    EXPECT_EQ(GetDT(QDateTime()), QString());
    // 30 December 1899 at midnight is the zero of the TDateTime day count, so it stands for no
    // date and is shown as empty, like an invalid one.
    EXPECT_EQ(GetDT(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QString());
    EXPECT_EQ(GetDT(QDateTime(QDate(2024, 12, 31), QTime(23, 59))), u"31.12.2024"_s);
    EXPECT_EQ(page({}), kHead + kTail) << "an empty table keeps its two header rows";
    const QString text = page({{u"x"_s, u"1"_s, {}, {}, {}, {}, u"2"_s, {}, {}, {}, {}}});
    EXPECT_TRUE(text.contains(u"<td>  </td><td> "_s)) << "no sending date, empty cell";
}

TEST(InvoiceTorg12Report, DocumentTextsCannotAddMarkup)
{
    // Markup characters are put into the items, a number, both sums and a GUID, as each of these
    // cells has to be escaped by itself.
    const QString text = page({{u"<script>alert(1)</script> & \"болт\""_s, u"<b>1</b>"_s, {}, {}, u"1<2"_s, {}, {}, {},
        {}, u"1<2"_s, u"<i>"_s}});
    EXPECT_FALSE(text.contains(u"<script>"_s));
    EXPECT_TRUE(text.contains(u"<td>* &lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;болт&quot; </td>"_s));
    EXPECT_TRUE(text.contains(u"<td>* &lt;b&gt;1&lt;/b&gt; </td>"_s));
    EXPECT_TRUE(text.contains(u"<td> 1&lt;2 </td><td>* "_s));
    EXPECT_FALSE(text.contains(u"color=red"_s)) << "equal sums stay equal once escaped";
    EXPECT_TRUE(text.contains(u"<font size=1>&lt;i&gt;</font>"_s));
}

TEST(InvoiceTorg12Report, SavedAsWindows1251OrFailsWithTheSaveError)
{
    TempHome home;
    ClientDataSet set;
    fill(set, {{u"Гвозди"_s, u"1"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}}});
    QString error;
    const QString file = home.path(u"Отчеты/Отчет.html"_s);
    ASSERT_TRUE(CreateHTML_InvoiceTorg12Items(set, file, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are compared with encoded Cyrillic text, so a page saved in UTF-8 would fail
    // here although its markup is the same.
    EXPECT_TRUE(f.readAll().contains(Cp1251::encode(u"<td>* Гвозди </td>"_s)));

    // A folder that already has the file's name makes the save fail without depending on access
    // rights.
    QDir().mkpath(home.path(u"taken.html"_s));
    EXPECT_FALSE(CreateHTML_InvoiceTorg12Items(set, home.path(u"taken.html"_s), error));
    EXPECT_FALSE(error.isEmpty());
}

// Pieces are counted from 1. "альфа бета;гамма" gives "альфа", "бета" and "гамма"; an index of 0
// or one past the last piece returns the whole text instead of an empty one.
TEST(InvoiceTorg12Report, ItemPieceByIndex)
{
    struct Case
    {
        QString text;
        int index;
        QString piece;
    };
    const Case cases[] = {
        {u"альфа бета;гамма"_s, 2, u"бета"_s},
        {u"альфа бета;гамма"_s, 3, u"гамма"_s},
        {u"альфа бета;гамма"_s, 5, u"альфа бета;гамма"_s},
        {u"альфа бета;гамма"_s, 0, u"альфа бета;гамма"_s},
        // A ";" followed by a blank leaves an empty piece between them, which counts.
        {u"альфа; бета"_s, 2, QString()},
        {u"альфа; бета"_s, 3, u"бета"_s},
        // Line breaks cut too, once a blank or ";" is there at all; CR LF is one break.
        {u"Бумага А4\r\nДоставка"_s, 2, u"А4"_s},
        {u"Бумага А4\r\nДоставка"_s, 3, u"Доставка"_s},
        {u"Бумага\r\nДоставка"_s, 2, u"Бумага\r\nДоставка"_s},
        {u"Болт"_s, 1, u"Болт"_s},
        {QString(), 1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetItemX(c.text, c.index), c.piece) << c.text.toStdString() << " #" << c.index;
}
