/*
 * Checks merging a saved packet into a live data set by key, and writing a data set out as an HTML
 * page. The merge tests build a target in memory, save the incoming rows to a file in a TempHome
 * and compare whole columns afterwards. The export tests decode the written page from windows-1251
 * and compare its text.
 */
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "Unit_CDS_Extensions.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct UserRow
{
    const char16_t* id;
    const char16_t* name;
};

// A users table as the workstation program keeps it: a text key, a name and a 64-bit number.
void makeUsers(ClientDataSet& cds, std::initializer_list<UserRow> rows, bool withBig = true)
{
    cds.AddFieldDef(u"ID_User"_s, FieldType::String, 20);
    cds.AddFieldDef(u"UserFullName"_s, FieldType::String, 100);
    if (withBig)
        cds.AddFieldDef(u"OGRN"_s, FieldType::LargeInt);
    cds.CreateDataSet();
    for (const UserRow& r : rows) {
        cds.Append();
        cds.FieldByName(u"ID_User"_s).SetAsString(QString::fromUtf16(r.id));
        cds.FieldByName(u"UserFullName"_s).SetAsString(QString::fromUtf16(r.name));
        // The number is built from the key, so key 7 gives 1027700000007. The base differs from
        // the one in saveUsers, which shows afterwards which side a value came from.
        if (withBig)
            cds.FieldByName(u"OGRN"_s).SetAsInteger(1027700000000LL + QString::fromUtf16(r.id).toLongLong());
        cds.Post();
    }
}

// Writes the rows as a UTF-8 packet into the test's folder and returns its path. With `extra` the
// packet gets a text field that makeUsers does not define.
QString saveUsers(const TempHome& home, const QString& name, std::initializer_list<UserRow> rows, bool extra = false)
{
    ClientDataSet cds;
    cds.AddFieldDef(u"ID_User"_s, FieldType::String, 20);
    cds.AddFieldDef(u"UserFullName"_s, FieldType::String, 100);
    cds.AddFieldDef(u"OGRN"_s, FieldType::LargeInt);
    if (extra)
        cds.AddFieldDef(u"Unknown"_s, FieldType::String, 10);
    cds.CreateDataSet();
    for (const UserRow& r : rows) {
        cds.Append();
        cds.FieldByName(u"ID_User"_s).SetAsString(QString::fromUtf16(r.id));
        cds.FieldByName(u"UserFullName"_s).SetAsString(QString::fromUtf16(r.name));
        cds.FieldByName(u"OGRN"_s).SetAsInteger(5000000000000LL + QString::fromUtf16(r.id).toLongLong());
        if (extra)
            cds.FieldByName(u"Unknown"_s).SetAsString(u"x"_s);
        cds.Post();
    }
    const QString file = home.path(name);
    cds.SaveToFile(file, ClientDataSet::Format::XmlUtf8);
    return file;
}

// Only rows that pass the current filter are walked, so a test lifts the filter first to see the
// whole table. The bookmark puts the cursor back, which lets the test still check the current row
// afterwards.
QStringList column(ClientDataSet& cds, const QString& field)
{
    QStringList values;
    const auto mark = cds.GetBookmark();
    for (cds.First(); !cds.Eof(); cds.Next())
        values << cds.FieldByName(field).AsString();
    cds.GotoBookmark(mark);
    return values;
}

} // namespace

TEST(CDS_Merge, InsertsAndUpdatesKeepingPositionAndFilter)
{
    TempHome home;
    ClientDataSet target;
    makeUsers(target, {{u"5", u"Иванов"}, {u"7", u"Петров"}, {u"8", u"Сидоров"}});
    ASSERT_TRUE(target.Locate(u"ID_User"_s, u"7"_s));
    // The filter hides keys 5 and 8, the very ones the packet brings. A merge that searched only
    // the visible rows would append them a second time.
    target.SetFilter(u"UserFullName='Петров'"_s);
    target.SetFiltered(true);
    ASSERT_EQ(target.RecordCount(), 1);

    const QString updates = saveUsers(home, u"u1.xml"_s, {{u"5", u"Иванова"}, {u"8", u"Сидорова"}});
    QStringList log;
    QString error;
    ASSERT_TRUE(CDS_MergeFromFile(&target, updates, u"ID_User"_s, &log, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // the filter and the current row are as before
    EXPECT_EQ(target.Filter(), u"UserFullName='Петров'"_s);
    EXPECT_TRUE(target.Filtered());
    EXPECT_EQ(target.RecordCount(), 1);
    EXPECT_EQ(target.FieldByName(u"ID_User"_s).AsString(), u"7"_s);
    target.SetFiltered(false);
    target.SetFilter(QString());
    // every key was there: updated, nothing added; the 64-bit field came across as text
    EXPECT_EQ(column(target, u"UserFullName"_s), QStringList({u"Иванова"_s, u"Петров"_s, u"Сидорова"_s}));
    // Key 7 was not in the packet and keeps the number from makeUsers; 5 and 8 now carry the one
    // from saveUsers.
    EXPECT_EQ(column(target, u"OGRN"_s), QStringList({u"5000000000005"_s, u"1027700000007"_s, u"5000000000008"_s}));
    EXPECT_EQ(target.FieldByName(u"ID_User"_s).AsString(), u"7"_s);

    // a new key appends one row; a field the target lacks is skipped
    const QString added = saveUsers(home, u"u2.xml"_s, {{u"9", u"Новиков"}}, true);
    ASSERT_TRUE(CDS_MergeFromFile(&target, added, u"ID_User"_s, &log, error)) << error.toStdString();
    EXPECT_EQ(column(target, u"ID_User"_s), QStringList({u"5"_s, u"7"_s, u"8"_s, u"9"_s}));
    EXPECT_FALSE(target.FindField(u"Unknown"_s));

    // Both merges wrote to the same list, which grows from call to call: the old filter and the
    // count of 2 come from the first merge, as the second packet held one row.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().contains(u" @CDS_MergeFromFile Start"_s));
    EXPECT_TRUE(log.join(u'\n').contains(u" @CDS_Merge CDS.Full.Filter.Old=[UserFullName='Петров']"_s));
    EXPECT_TRUE(log.join(u'\n').contains(u" @CDS_Merge CDS.Path.RecordCount: 2"_s));
    EXPECT_TRUE(log.last().contains(u" @CDS_MergeFromFile Finish"_s));
}

// A text field the target lacks is skipped, as `Unknown` is in the test above, but a missing
// 64-bit field ends the merge with an error that names it.
TEST(CDS_Merge, LargeIntegerFieldMissingInTheTargetStopsTheMergeKeepingEarlierRows)
{
    TempHome home;
    ClientDataSet target;
    makeUsers(target, {{u"5", u"Иванов"}}, false);
    const QString file = saveUsers(home, u"u.xml"_s, {{u"5", u"Иванова"}, {u"6", u"Орлов"}});
    QString error;
    // A null log is accepted. The merge stops inside the row with key 5, so key 6 is never
    // appended.
    EXPECT_FALSE(CDS_MergeFromFile(&target, file, u"ID_User"_s, nullptr, error));
    EXPECT_TRUE(error.startsWith(u"Ошибка: "_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"OGRN"_s)) << error.toStdString();
    // the name of the first row was copied before its 64-bit field failed
    EXPECT_EQ(column(target, u"UserFullName"_s), QStringList({u"Иванова"_s}));
}

TEST(CDS_MergeFromFile, ClosedTargetMissingFileAndNoTarget)
{
    TempHome home;
    const QString file = saveUsers(home, u"u.xml"_s, {{u"5", u"Иванов"}, {u"7", u"Петров"}});
    QString error;
    QStringList log;

    ClientDataSet closed;
    // The target has no fields yet, so the packet is loaded into it whole, structure and rows,
    // instead of being matched by key.
    ASSERT_TRUE(CDS_MergeFromFile(&closed, file, u"ID_User"_s, &log, error));
    EXPECT_EQ(closed.RecordCount(), 2);
    EXPECT_TRUE(log.join(u'\n').contains(u"QUICK.PATH.CDS_Full not Active => LoadFromFile("_s + file + u')'));

    // Despite its name, `closed` is open from here on and holds the two rows loaded above.
    EXPECT_FALSE(CDS_MergeFromFile(&closed, home.path(u"none.xml"_s), u"ID_User"_s, nullptr, error));
    EXPECT_EQ(error, u"Не найден файл: "_s + home.path(u"none.xml"_s));

    EXPECT_FALSE(CDS_MergeFromFile(nullptr, file, u"ID_User"_s, nullptr, error));
    EXPECT_EQ(error, u"Информация: Не инициализорован основной набор данных (работа без кэширования)"_s);

    QFile bad(home.path(u"bad.xml"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a packet");
    bad.close();
    EXPECT_FALSE(CDS_MergeFromFile(&closed, home.path(u"bad.xml"_s), u"ID_User"_s, nullptr, error));
    EXPECT_TRUE(error.contains(u"bad.xml"_s)) << error.toStdString();
    // Neither the missing file nor the unreadable one cost the target any rows.
    EXPECT_EQ(closed.RecordCount(), 2);
}

TEST(CDS_ExportToHTML, PageBytesColumnsAndEscaping)
{
    TempHome home;
    ClientDataSet cds;
    cds.AddFieldDef(u"DOCNAME"_s, FieldType::String, 100);
    cds.AddFieldDef(u"SUMMA"_s, FieldType::String, 20);
    cds.AddFieldDef(u"FILETYPE"_s, FieldType::Integer);
    cds.CreateDataSet();

    TReportSettings settings;
    settings.Title = u"Отчёт"_s;
    settings.Header = u"<h1>База</h1>"_s;
    settings.Footer = u"<p>конец</p>"_s;
    QString error;
    // The subfolder does not exist yet, so the export has to create it.
    const QString file = home.path(u"Отчеты/DB.Report.html"_s);
    ASSERT_TRUE(CDS_ExportToHTML(&cds, file, settings, error)) << error.toStdString();
    QFile page(file);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // With no rows the page still has its heading row. Header and Footer go in as markup,
    // unescaped, and each line ends in CRLF.
    EXPECT_EQ(Cp1251::decode(page.readAll()),
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
        u"<head><title>Отчёт</title>\r\n"
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" /></head><body>\r\n"
        u"<h1>База</h1>\r\n"
        u"<table style=\"border-collapse: collapse\" align=\"center\" border=\"1\" cellSpacing=\"0\" "
        u"borderColor=\"#000000\" cellPadding=\"2\" width=\"100%\" >\r\n"
        u"<tr><td>DOCNAME</td><td>SUMMA</td><td>FILETYPE</td></tr>\r\n"
        u"</table>\r\n"
        u"<p>конец</p>\r\n"
        u"</body></html>\r\n"_s);
    // An open QFile cannot be opened again, and the page is read once more after the second
    // export.
    page.close();

    cds.Append();
    cds.FieldByName(u"DOCNAME"_s).SetAsString(u"Счёт <b>№1</b> & \"К\""_s);
    cds.FieldByName(u"SUMMA"_s).SetAsString(u"100.50"_s);
    cds.FieldByName(u"FILETYPE"_s).SetAsInteger(21);
    // Append posts the row still being inserted, so the first row needs no Post of its own.
    cds.Append();
    cds.FieldByName(u"DOCNAME"_s).SetAsString(u"Акт ✓"_s);
    cds.Post();
    // The cursor is left on the last row; the export still has to start from the first.
    cds.Last();

    std::vector<int> progress;
    settings.UseColumnList = true;
    settings.TableAttributes = u"border=\"0\""_s;
    settings.Progress = u"y"_s;
    settings.OnProgress = [&](int row) { progress.push_back(row); };
    // The list chooses columns by name without regard to case, but their order stays that of the
    // fields: `filetype` is listed first and comes out second. Titles pair with the list by
    // position, so it still gets "Тип". SUMMA is not listed and is left out.
    ASSERT_TRUE(CDS_ExportToHTML(&cds, file, settings, error, {u"filetype"_s, u"DOCNAME"_s}, {u"Тип"_s, u"Документ"_s}))
        << error.toStdString();
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = Cp1251::decode(page.readAll());
    // Cell text is escaped. The tick has no place in windows-1251 and becomes the decimal
    // reference 10003 (hexadecimal 2713); the null number of the second row gives an empty cell.
    EXPECT_TRUE(text.contains(u"<table border=\"0\" >\r\n<tr><td>Документ</td><td>Тип</td></tr>\r\n"
                              u"<tr><td>Счёт &lt;b&gt;№1&lt;/b&gt; &amp; &quot;К&quot;</td><td>21</td></tr>\r\n"
                              u"<tr><td>Акт &#10003;</td><td></td></tr>\r\n</table>"_s))
        << text.toStdString();
    EXPECT_EQ(progress, std::vector<int>({1, 2}));
    EXPECT_EQ(cds.RecNo(), 1); // back on the first record
}

TEST(CDS_ExportToHTML, FileThatCannotBeReplaced)
{
    TempHome home;
    ClientDataSet cds;
    cds.AddFieldDef(u"a"_s, FieldType::String, 1);
    cds.CreateDataSet();
    // a folder where the report should go stands for a file that another program keeps
    const QString file = home.path(u"DB.Report.html"_s);
    // The subfolder makes the folder non-empty, so a plain remove cannot clear the way for the
    // report.
    QDir().mkpath(file + u"/inside"_s);
    QString error;
    EXPECT_FALSE(CDS_ExportToHTML(&cds, file, TReportSettings {}, error));
    EXPECT_EQ(error, u"Файл уже существует и его не удалось перезаписать: "_s + file);
}
