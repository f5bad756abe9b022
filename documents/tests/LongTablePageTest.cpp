// The page of a document whose table is too long to show whole: every form with a long table shows its first
// rows, says at the top how many it shows of how many, and shows what stands after the table.

#include "DocumentView.h"
#include "FnsLongTitle.h"
#include "PrintTestUtil.h"
#include "TTemplates.h"
#include "TempHome.h"

#include "Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The long title written into the test's folder under `name`.
QString longTitle(const TempHome& home, const QString& source, const QString& row, qsizetype rows, const QString& name,
    const QString& from = {}, const QString& to = {})
{
    const QString path = home.path(name);
    EXPECT_TRUE(WriteLongTitle(source, row, rows, path, from, to)) << qPrintable(source);
    return path;
}

struct LongCase
{
    const char* what;
    QString source;
    QString row;
    QString name; // the first row's name, as each shown row prints it
    QString after; // what the page shows from beyond the table
    QString from = {}; // a prefix of ИдФайл changed to `to`
    QString to = {};
};

void PrintTo(const LongCase& c, std::ostream* out)
{
    *out << c.what;
}

const QString kUkd
    = PrintTest::DocumentsData(u"ON_KORSCHFDOPPR_2VQ2002_2VQ1001_20240325_2D3E4F50-6172-4384-95A6-B7C8D9E0F1A2.xml"_s);

const LongCase kCases[] = {
    {"the УПД 5.01",
        PrintTest::DocumentsData(u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s),
        u"СведТов"_s, u"Бумага офисная А4, 500 листов"_s, u"Сидоров"_s},
    {"the 2020 УПД", PrintTest::kUpd2020.sellerFile, u"СведТов"_s, u"Бумага А4"_s, u"Автотранспорт"_s},
    {"the УКД 5.01", kUkd, u"СведТов"_s, u"Бумага офисная А4, пачка 500 л."_s, u"Соколов"_s},
    {"the newer УКД", kUkd, u"СведТов"_s, u"Бумага офисная А4, пачка 500 л."_s, u"Соколов"_s, u"ON_KORSCHFDOPPR_"_s,
        u"ON_NKORSCHFDOPPR_"_s},
    {"the TORG-12 5.01", PrintTest::kTorg.sellerFile, u"СвТов"_s, u"Бумага А4"_s, u"Кладовщик"_s},
    {"the act 5.01", PrintTest::kAct.sellerFile, u"Работа"_s, u"Диагностика"_s, u"360.00"_s},
    {"the legacy invoice", PrintTest::FormatsData(u"ON_SFAKT_invoice.xml"_s), u"СведТов"_s, u"Автомобиль Лада-2107"_s,
        u"118500.00"_s},
    {"the legacy correction invoice", PrintTest::FormatsData(u"ON_KORSFAKT_correction.xml"_s), u"СведТов"_s,
        u"Бумага"_s, u"Петров"_s},
};

// Pages built from the shipped templates, in a temporary program folder.
class ShippedPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(home.path(u"Templates"_s));
        const QDir shipped(QStringLiteral(QV_SOURCE_DIR "/Templates"));
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), home.path(u"Templates/"_s + name)));
        templates.LoadCPL(false);
    }

    QString page(const QString& file)
    {
        TDocumentViews views(TViewEnvironment {&templates, {}, {}, {}});
        TDocument document;
        QString page;
        QString error;
        EXPECT_TRUE(views.BuildPage(file, document, page, error)) << qPrintable(error);
        return page;
    }

    TempHome home;
    TTemplates templates;
};

class LongTable : public ShippedPage, public ::testing::WithParamInterface<LongCase>
{
};

} // namespace

TEST_P(LongTable, ShowsTheFirstRowsAndSaysSo)
{
    const LongCase& c = GetParam();
    const QString name = PrintTemplate::HtmlEscape(c.name);
    const QString notice = TDocumentViews::ShownRowsNotice(TShownRows::kRows, TShownRows::kRows + 1);
    ASSERT_EQ(notice,
        // the thousands apart by a no-break space
        u"Документ слишком велик для показа целиком: строк в его таблице 5\u00A0001, на странице первые 5\u00A0000. "
        u"Итоги, "
        u"подписи и остальные сведения показаны полностью; все строки есть в файле документа («Сохранить»)."_s);

    const QString whole = page(longTitle(home, c.source, c.row, TShownRows::kRows, u"whole.xml"_s, c.from, c.to));
    EXPECT_FALSE(whole.contains(u"слишком велик"_s));

    // One row more: the page is the same but for the line at its top.
    const QString cut = page(longTitle(home, c.source, c.row, TShownRows::kRows + 1, u"long.xml"_s, c.from, c.to));
    const qsizetype at = cut.indexOf(PrintTemplate::HtmlEscape(notice));
    ASSERT_GE(at, 0);
    EXPECT_LT(at, cut.indexOf(name));
    EXPECT_EQ(cut.count(name), whole.count(name));
    EXPECT_TRUE(cut.contains(c.after));
}

INSTANTIATE_TEST_SUITE_P(Forms, LongTable, ::testing::ValuesIn(kCases));

// A row of the 2020 forms may carry a hundred thousand marking codes: a few such rows are cut where they pass
// 8 MB of the file after the first, however few they are.
TEST_F(ShippedPage, FewRowsHeavyWithMarkingCodesShowNoMoreThan8MB)
{
    QFile in(PrintTest::kUpd2020.sellerFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = Cp1251::decode(in.readAll());
    // The first row's codes: 3 MB of them.
    const QString code = u"<КИЗ>010460700000000121ABC</КИЗ>"_s;
    ASSERT_EQ(text.count(code), 1);
    const auto kiz = [](qsizetype i) { return u"0104607000000001"_s + QString::number(i).rightJustified(10, u'0'); };
    const qsizetype perRow = (3 << 20) / (kiz(0).size() + 11);
    QString codes;
    for (qsizetype i = 0; i < perRow; ++i)
        codes += u"<КИЗ>"_s + kiz(i) + u"</КИЗ>"_s;
    text.replace(code, codes);
    const QString heavy = home.path(u"heavy.xml"_s);
    {
        QFile out(heavy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(Cp1251::encode(text)) > 0);
    }
    // Six rows: the heavy first, the fixture's light second, four heavy copies of the first. The third and the
    // fourth end 3 and 6 MB after the first, the fifth 9 MB.
    const QString file = home.path(QFileInfo(PrintTest::kUpd2020.sellerFile).fileName());
    ASSERT_TRUE(WriteLongTitle(heavy, u"СведТов"_s, 6, file));

    const QString shown = page(file);
    EXPECT_TRUE(shown.contains(PrintTemplate::HtmlEscape(TDocumentViews::ShownRowsNotice(4, 6))));
    EXPECT_EQ(shown.count(kiz(0)), 3) << "the heavy rows shown: the first, the third and the fourth";
    EXPECT_TRUE(shown.contains(u"Автотранспорт"_s)) << "what stands after the table";
}
