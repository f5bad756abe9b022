// A long table loaded for a print page: the rows after those it keeps are read, counted and never kept; the
// rest of the document is whole; the load can be stopped; only the file of its scope is cut.

#include "FnsTestUtil.h"
#include "FnsXml.h"

#include <libxml/tree.h>

using namespace Qt::StringLiterals;

namespace {

// An indented title whose table holds `rows` goods rows and its totals; a row of the same name outside the
// table, and a signer after it, stand for what the page shows beside the rows.
QByteArray tableDocument(int rows, bool utf8)
{
    QString text = u"<Файл ИдФайл=\"ON_X\">\n  <Документ>\n    <ТаблСчФакт>\n"_s;
    for (int i = 1; i <= rows; ++i) {
        text += u"      <СведТов НомСтр=\""_s + QString::number(i)
            + u"\" НаимТов=\"Товар\">\n        <Акциз>\n          <БезАкциз>без акциза</БезАкциз>\n        </Акциз>\n"
              u"      </СведТов>\n"_s;
    }
    text += u"      <ВсегоОпл СтТовБезНДСВсего=\"100.00\"/>\n    </ТаблСчФакт>\n    <СведТов НомСтр=\"вне\"/>\n"
            u"    <Подписант Должн=\"Директор\"/>\n  </Документ>\n</Файл>\n"_s;
    return utf8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + text.toUtf8()
                : "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + Cp1251::encode(text);
}

FnsXml::RowCut goodsCut(qint64 keepRows, qint64 keepBytes = 1 << 20)
{
    FnsXml::RowCut cut;
    cut.table = u"ТаблСчФакт"_s;
    cut.row = u"СведТов"_s;
    cut.keepRows = keepRows;
    cut.keepBytes = keepBytes;
    return cut;
}

int childNodes(const FnsXml::Node& node)
{
    int count = 0;
    for (xmlNode* n = node.raw()->children; n; n = n->next)
        ++count;
    return count;
}

} // namespace

TEST(FnsXmlRowCut, KeepsTheFirstRowsAndCountsTheRest)
{
    struct Case
    {
        const char* name;
        bool utf8;
        int rows;
        qint64 keepRows;
        qint64 keepBytes;
        qint64 kept;
    };
    const Case cases[] = {
        {"windows-1251", false, 10, 3, 1 << 20, 3},
        {"utf-8", true, 10, 3, 1 << 20, 3},
        {"fewer rows than kept", false, 2, 3, 1 << 20, 2},
        // the first row is kept whatever its size; the rows after it only within the bytes
        {"no bytes for the rows after the first", false, 10, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString path = home.path(u"t.xml"_s);
        writeBytes(path, tableDocument(c.rows, c.utf8));
        FnsXml::RowCut cut = goodsCut(c.keepRows, c.keepBytes);
        FnsXml::Document doc;
        QString error;
        ASSERT_EQ(doc.loadFile(path, cut, error), FnsXml::Document::LoadResult::Ok) << s(error);
        EXPECT_EQ(cut.rows, c.rows);
        EXPECT_EQ(cut.expected, c.rows + 1); // the estimate counts the row outside the table too
        EXPECT_EQ(cut.kept, c.kept);
        EXPECT_EQ(cut.Cut(), c.kept < c.rows);

        const FnsXml::Node table = doc.root().find(u"ТаблСчФакт"_s);
        const std::vector<FnsXml::Node> rows = table.children(u"СведТов"_s);
        ASSERT_EQ(qsizetype(rows.size()), c.kept);
        for (qsizetype i = 0; i < c.kept; ++i) {
            EXPECT_EQ(rows[size_t(i)].attr(u"НомСтр"_s), QString::number(i + 1));
            EXPECT_EQ(rows[size_t(i)].find(u"БезАкциз"_s).text(), u"без акциза"_s);
        }
        // The blanks between the rows left out go with them: the table holds its elements and the blanks
        // between those.
        EXPECT_LE(childNodes(table), 2 * (int(c.kept) + 1) + 1);
        EXPECT_EQ(table.child(u"ВсегоОпл"_s).attr(u"СтТовБезНДСВсего"_s), u"100.00"_s);
        EXPECT_EQ(doc.root().find(u"Документ"_s).child(u"СведТов"_s).attr(u"НомСтр"_s), u"вне"_s);
        EXPECT_EQ(doc.root().find(u"Подписант"_s).attr(u"Должн"_s), u"Директор"_s);
    }
}

TEST(FnsXmlRowCut, ProgressIsToldBeforeTheRowsAndMayStopTheLoad)
{
    TempHome home;
    const QString path = home.path(u"t.xml"_s);
    writeBytes(path, tableDocument(5000, false));
    struct Case
    {
        const char* name;
        int stopAtCall; // 0: never
        qint64 rowsRead;
    };
    for (const Case& c : {Case {"runs to the end", 0, 5000}, Case {"stopped before the rows", 1, 0},
             Case {"stopped while reading", 2, 2000}}) {
        SCOPED_TRACE(c.name);
        FnsXml::RowCut cut = goodsCut(10);
        std::vector<std::pair<qint64, qint64>> calls;
        cut.progress = [&](const FnsXml::RowCut& now) {
            calls.emplace_back(now.rows, now.expected);
            return int(calls.size()) != c.stopAtCall;
        };
        FnsXml::Document doc;
        QString error;
        const auto result = doc.loadFile(path, cut, error);
        EXPECT_EQ(cut.rows, c.rowsRead);
        ASSERT_FALSE(calls.empty());
        // The first call comes with the rows counted and none read yet.
        EXPECT_EQ(calls.front(), std::make_pair(qint64(0), qint64(5001)));
        if (c.stopAtCall == 0) {
            EXPECT_EQ(result, FnsXml::Document::LoadResult::Ok) << s(error);
            EXPECT_FALSE(cut.stopped);
            EXPECT_EQ(calls.size(), 3u); // before, at 2000 and at 4000 rows
        } else {
            EXPECT_EQ(result, FnsXml::Document::LoadResult::Error);
            EXPECT_TRUE(cut.stopped);
            EXPECT_TRUE(doc.root().isNull());
            EXPECT_EQ(int(calls.size()), c.stopAtCall);
        }
    }
}

TEST(FnsXmlRowCut, ScopeCutsOnlyItsFile)
{
    TempHome home;
    const QString first = home.path(u"first.xml"_s);
    const QString second = home.path(u"second.xml"_s);
    writeBytes(first, tableDocument(4, false));
    writeBytes(second, tableDocument(4, false));
    const auto rowsOf = [](const QString& path) {
        FnsXml::Document doc;
        QString error;
        EXPECT_EQ(doc.loadFile(path, error), FnsXml::Document::LoadResult::Ok) << s(error);
        return doc.root().find(u"ТаблСчФакт"_s).children(u"СведТов"_s).size();
    };
    FnsXml::RowCut cut = goodsCut(1);
    {
        // The page's file is named as the reader will name it, through another road to it.
        const FnsXml::RowCutScope scope(home.path(u"./first.xml"_s), cut);
        EXPECT_EQ(rowsOf(first), 1u);
        EXPECT_EQ(cut.rows, 4);
        EXPECT_EQ(rowsOf(second), 4u);
    }
    EXPECT_EQ(rowsOf(first), 4u);
}
