#include "MainWindowFixture.h"

#include "ClientDataSet.h"
#include "TFullTextSearch.h"

using namespace Qt::StringLiterals;

namespace {

// What the results window was told, in order.
class RecordingResults : public IFullTextSearchResults
{
public:
    void BeginSearch(const QString& caption, int rows) override
    {
        calls << u"begin "_s + caption + u' ' + QString::number(rows);
        waiting = true;
    }
    void Progress(int position) override { last = position; }
    void HitAdded() override { calls << u"hit"_s; }
    void EndSearch() override
    {
        calls << u"end"_s;
        waiting = false;
    }

    QStringList calls;
    int last = 0;
    bool waiting = false;
};

struct Outcome
{
    bool finished = false;
    bool ok = false;
    int count = -1;
    QString error;
};

} // namespace

TEST(FoundText, CaseBlindLineByLineAndNeverInLargeFiles)
{
    TempHome home;
    const auto file = [&](const QString& name, const QString& text) {
        QFile f(home.path(name));
        f.open(QIODevice::WriteOnly);
        f.write(Cp1251::encode(text));
        return home.path(name);
    };
    const QString small = file(u"small.xml"_s, u"<Файл>\r\n<Док Наим=\"ООО РОМАШКА\"/>\r\n</Файл>"_s);
    const QString large = file(u"large.xml"_s, u"Ромашка\r\n"_s + QString(41 * 1024, u'x'));
    const QString edge = file(u"edge.xml"_s, u"Ромашка\r\n"_s + QString(40 * 1024 - 9, u'x'));
    EXPECT_TRUE(FoundText(small, u"ромашка"_s));
    EXPECT_TRUE(FoundText(small, u"Ромашка"_s));
    EXPECT_FALSE(FoundText(small, u"Лютик"_s));
    // Text split over two lines is not found.
    EXPECT_FALSE(FoundText(small, u"<Файл> <Док"_s));
    EXPECT_FALSE(FoundText(large, u"ромашка"_s));
    EXPECT_TRUE(FoundText(edge, u"ромашка"_s));
    EXPECT_FALSE(FoundText(home.path(u"missing.xml"_s), u"ромашка"_s));
}

class MainWindowSearch : public MainWindowTest
{
protected:
    Outcome search(const QString& text)
    {
        Outcome out;
        window->SearchInDocuments(text, results, [&](bool ok, int count, const QString& error) {
            out = {true, ok, count, error};
        });
        EXPECT_TRUE(WaitFor([&] { return out.finished; }, 30000));
        return out;
    }

    RecordingResults results;
};

TEST_F(MainWindowSearch, FindsTheDocumentsHoldingTheText)
{
    const TDocument hit = store(u"<Файл><Продавец Наим=\"ООО Ромашка\"/></Файл>"_s);
    store(u"<Файл><Продавец Наим=\"ООО Лютик\"/></Файл>"_s);
    store(u"<Файл><Продавец Наим=\"ООО РОМАШКА\"/>"_s + QString(45 * 1024, u' ') + u"</Файл>"_s);
    ASSERT_TRUE(show(0));
    ASSERT_EQ(dm->qEDO_Docs.RecordCount(), 3);

    const Outcome out = search(u"ромашка"_s);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.count, 1);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(results.calls, (QStringList {u"begin Результаты поиска: ромашка 3"_s, u"hit"_s, u"end"_s}));
    EXPECT_EQ(results.last, 3);
    EXPECT_FALSE(results.waiting);
    EXPECT_FALSE(window->WaitPanelShown());
    ClientDataSet& hits = dm->CdsFTSearch;
    ASSERT_EQ(hits.RecordCount(), 1);
    hits.First();
    EXPECT_EQ(hits.FieldByName(u"FILEGUID"_s).AsString(), hit.FILEGUID);
    const QString copy = hits.FieldByName(u"FileAddress"_s).AsString();
    EXPECT_TRUE(copy.startsWith(program->TempDir())) << copy.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(hits.FieldByName(u"DT_SEND"_s).AsDateTime(), hit.DT_SEND);
}

TEST_F(MainWindowSearch, NoMatchEndsWithAnEmptyWindowNoLongerWaiting)
{
    store(u"<Файл/>"_s);
    ASSERT_TRUE(show(0));
    const Outcome out = search(u"нет такого"_s);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(results.calls, (QStringList {u"begin Результаты поиска: нет такого 1"_s, u"end"_s}));
    EXPECT_EQ(dm->CdsFTSearch.RecordCount(), 0);
}

TEST_F(MainWindowSearch, EmptyListIsNoSearch)
{
    // Not loaded yet, then loaded and empty.
    Outcome out = search(u"x"_s);
    EXPECT_FALSE(out.ok);
    ASSERT_TRUE(show(0));
    out = search(u"x"_s);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.count, 0);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_TRUE(results.calls.isEmpty());
}

TEST_F(MainWindowSearch, DocumentThatCannotBeExportedEndsTheSearch)
{
    // A list row whose body is in neither the cache nor the database.
    Row orphan;
    insert({orphan});
    ASSERT_TRUE(show(0));
    const Outcome out = search(u"x"_s);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Обнаружена ошибка при сохранении документов: \r\n"_s));
    EXPECT_FALSE(window->WaitPanelShown());
}

TEST_F(MainWindowSearch, CancelStopsBeforeTheNextDocument)
{
    for (int i = 0; i < 40; ++i)
        store(u"<Файл>Ромашка</Файл>"_s);
    ASSERT_TRUE(show(0));
    Outcome out;
    window->SearchInDocuments(u"ромашка"_s, results, [&](bool ok, int count, const QString& error) {
        out = {true, ok, count, error};
    });
    window->btnProccessCancelClick();
    ASSERT_TRUE(WaitFor([&] { return out.finished; }, 30000));
    EXPECT_TRUE(out.ok);
    EXPECT_LT(out.count, 40);
    EXPECT_FALSE(results.waiting);
}
