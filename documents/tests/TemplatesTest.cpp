#include "Unit_FNSFormatsConverters.h"
#include "UpdFixture.h"

#include "Unit_FS.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString TemplatesDir()
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s;
}

// Fills a main template with the records of a document of its kind; `row` is the row template's text.
using Renderer = std::function<QString(const QString& main, const QString& row, bool emptyRecords)>;

QString RenderUpd(const QString& main, const QString& row, bool emptyRecords)
{
    QString page = main;
    if (emptyRecords)
        UpdPrint::Fills(TSCHFDOPPR(), UpdFixture::NoBuyer(), row).applyTo(page);
    else
        UpdPrint::Fills(UpdFixture::Seller(), UpdFixture::Buyer(), row).applyTo(page);
    return page;
}

struct TemplateKind
{
    const char* main; // base name of the page template
    const char* row; // base name of its row template, or empty
    Renderer render;
};

// Every template the repository ships, by the renderer that fills it. A template missing here is one
// nobody renders: the check below fails for it, so a new print form adds its row.
const std::vector<TemplateKind>& Kinds()
{
    static const std::vector<TemplateKind> kinds = {
        {"UTD", "UTD_Table", RenderUpd},
        {"SCHFDOPPR", "SCHFDOPPR_Table", RenderUpd},
    };
    return kinds;
}

// The statement templates of the linked-documents query share the folder and the extension; they are
// SQL, not pages.
bool IsStatementTemplate(const QString& file)
{
    return file.startsWith(u"LinkedDocs"_s, Qt::CaseInsensitive);
}

QStringList Keys(const QString& page)
{
    static const QRegularExpression key(u"#[\\p{L}\\p{N}_.]+#"_s);
    QStringList keys;
    auto it = key.globalMatch(page);
    while (it.hasNext())
        keys.append(it.next().captured());
    return keys;
}

TEST(Templates, EveryFileBelongsToARenderer)
{
    const QStringList files = QDir(TemplatesDir()).entryList({u"*.cpl"_s}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        if (IsStatementTemplate(file))
            continue;
        const QString base = file.section(u'.', 0, 0);
        bool known = false;
        for (const TemplateKind& kind : Kinds())
            known = known || base == QString::fromUtf8(kind.main) || base == QString::fromUtf8(kind.row);
        EXPECT_TRUE(known) << "no renderer fills " << qPrintable(file);
    }
}

TEST(Templates, NoKeyIsLeftUnfilled)
{
    for (const TemplateKind& kind : Kinds()) {
        for (const QString& variant : {u".cpl"_s, u".simple.cpl"_s}) {
            const QString main = Get_Text(TemplatesDir() + QString::fromUtf8(kind.main) + variant);
            const QString row = Get_Text(TemplatesDir() + QString::fromUtf8(kind.row) + variant);
            ASSERT_FALSE(main.isEmpty()) << kind.main << qPrintable(variant);
            ASSERT_FALSE(row.isEmpty()) << kind.row << qPrintable(variant);
            for (const bool empty : {false, true}) {
                const QString page = kind.render(main, row, empty);
                EXPECT_EQ(Keys(page), QStringList())
                    << kind.main << qPrintable(variant) << (empty ? " with empty records" : " with the fixture");
            }
        }
    }
}

TEST(Templates, PagesLoadNothingAndRunNothing)
{
    const QStringList files = QDir(TemplatesDir()).entryList({u"*.cpl"_s}, QDir::Files);
    static const QRegularExpression outside(u"<script|\\bsrc\\s*=|url\\s*\\(|@import|https?:|<link|<iframe|<object"_s,
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& file : files) {
        if (IsStatementTemplate(file))
            continue;
        const QString text = Get_Text(TemplatesDir() + file);
        EXPECT_FALSE(outside.match(text).hasMatch()) << qPrintable(file);
        if (file.contains(u"_Table"_s))
            continue;
        // The notice banner goes after "<body>", the signature table before "</body>".
        EXPECT_EQ(text.count(u"<body>"_s, Qt::CaseInsensitive), 1) << qPrintable(file);
        EXPECT_EQ(text.count(u"</body>"_s, Qt::CaseInsensitive), 1) << qPrintable(file);
    }
}

TEST(Templates, DocumentValuesCannotAddMarkup)
{
    TSCHFDOPPR seller = UpdFixture::Seller();
    seller.СвСчФакт.СвПрод.ИдСв.СвЮЛУч.НаимОрг = u"<script>alert(1)</script>"_s;
    seller.СвСчФакт.НомерСчФ = u"#ИдФайл#"_s;
    seller.СвПродПер.СвПер.ТранГруз.Перевозчик.ИдСв.СвЮЛУч.НаимОрг = u"<img src=x onerror=alert(1)>"_s;
    seller.Подписант.back().ЮЛ.НаимОрг = u"</b><iframe>"_s;
    const QString main = Get_Text(TemplatesDir() + u"UTD.cpl"_s);
    QString page = main;
    UpdPrint::Fills(seller, UpdFixture::Buyer(), Get_Text(TemplatesDir() + u"UTD_Table.cpl"_s)).applyTo(page);
    EXPECT_FALSE(page.contains(u"<script"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<img"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"<iframe"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
    EXPECT_TRUE(page.contains(u"&#35;ИдФайл&#35;"_s));
}

} // namespace
