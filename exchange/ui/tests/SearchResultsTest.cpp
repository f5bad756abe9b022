/*
 * Runs a full-text search from the main window and checks what opening a hit leads to. The fixture
 * puts recording stubs in place of the results window's viewer and card, so a test sees which
 * document was handed over without a real viewer. A test stores documents, calls searchFor to fill
 * the hits, then open to double click the hit of a given type, and finally looks at the recorded
 * lists and the dialogs.
 */
#include "MainWindowFixture.h"

#include "ClientDataSet.h"
#include "GridChecks.h"
#include "TFrm_FullTextSearchResults.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace Qt::StringLiterals;

class SearchResultsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the results window is built from its program and from the main
        // window's hits.
        MainWindowTest::SetUp();
        results = std::make_unique<TFrm_FullTextSearchResults>(*program, window->SearchHits());
        // Stands in for the viewer: notes what it was asked to show and refuses type 80 alone,
        // which sends an informal file on to the card.
        results->DocumentView = [this](const QString& file, TDocument& document, QString& info) {
            viewed << document;
            viewedFiles << file;
            info = u"не отображается"_s;
            return document.FILETYPE != DocKind::FromStored(80);
        };
        results->ShowUnknownTypeCard = [this](const TDocument& document) { cards << document; };
        results->CancelSearch = [this] { window->CancelSearch(); };
    }
    void TearDown() override
    {
        // An opening still under way may call the stubs, which write to this fixture, so it has to
        // end before the window goes. The window in turn goes before the program it refers to.
        WaitFor([this] { return !results->Opening(); });
        results.reset();
        MainWindowTest::TearDown();
    }

    // Loads the document list without type 81, then searches and waits for the end. True means
    // that the search finished, whatever it found, since the callback's arguments are ignored.
    bool searchFor(const QString& text)
    {
        window->UpdateDocs(-1, u"where FILETYPE <> 81"_s);
        if (!loaded())
            return false;
        bool finished = false;
        window->SearchInDocuments(text, *results, [&](bool, int, const QString&) { finished = true; });
        return WaitFor([&] { return finished; }, 30000);
    }
    // Double click on the hit with this type.
    bool open(int type)
    {
        QAbstractItemModel* model = results->EDOGrid->model();
        ClientDataSet& hits = dm->CdsFTSearch;
        const int typeColumn = hits.FieldByName(u"FILETYPE"_s).Index();
        for (int r = 0; r < model->rowCount(); ++r) {
            // The field's index in the dataset serves as the model's column, so the grid's model
            // has to keep the dataset's field order.
            if (model->index(r, typeColumn).data(Qt::EditRole).toInt() == type) {
                results->EDOGrid->setCurrentIndex(model->index(r, 1));
                // Created before the double click, so a signal emitted at once is counted too.
                QSignalSpy opened(results.get(), &TFrm_FullTextSearchResults::hitOpened);
                results->EDOGridDblClick();
                return WaitFor([&] { return opened.count() == 1; }, 30000);
            }
        }
        return false;
    }

    std::unique_ptr<TFrm_FullTextSearchResults> results;
    QList<TDocument> viewed;
    // Filled together with viewed, so the same index in both lists belongs to one call.
    QStringList viewedFiles;
    QList<TDocument> cards;
};

TEST_F(SearchResultsTest, ABuyerTitleOpensTheSellerTitleItAnswers)
{
    const QString sellerGuid = Get_Guid();
    // The word is stored as "Ромашка" here and "ромашка" in the answer but searched for as
    // "РОМАШКА", so finding both proves that case is ignored.
    const QString seller
        = write(u"src/ON_NSCHFDOPPR_s.xml"_s, Cp1251::encode(u"<Файл ИдФайл=\"ON_NSCHFDOPPR_s\">Ромашка</Файл>"_s));
    const QString answer
        = write(u"src/ON_NSCHFDOPPOK_a.xml"_s, Cp1251::encode(u"<Файл ИдФайл=\"ON_NSCHFDOPPOK_a\">ромашка</Файл>"_s));
    DataModuleTest::store(seller, sellerGuid, 160, "SIG");
    // The last two arguments tie the buyer title, type 162, to the seller title of type 160 as its
    // parent.
    DataModuleTest::store(answer, Get_Guid(), 162, "SIG", sellerGuid, 160);
    ASSERT_TRUE(searchFor(u"РОМАШКА"_s));
    EXPECT_EQ(dm->CdsFTSearch.RecordCount(), 2);
    EXPECT_TRUE(results->isVisible());
    EXPECT_FALSE(results->btn_CancelSearch->isVisible());
    EXPECT_EQ(results->Footer->text(), u"В списке: 2"_s);
    EXPECT_EQ(results->windowTitle(), u"Результаты поиска: РОМАШКА"_s);
    // The hits' names, dates and organisations read whole, once the hits have come.
    EXPECT_TRUE(WaitFor([&] { return CutColumn(results->EDOGrid).isEmpty(); }, 5000))
        << CutColumn(results->EDOGrid).toStdString();

    // The hit opened is 162, yet the viewer must be given 160, the parent.
    ASSERT_TRUE(open(162));
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].FILEGUID, sellerGuid);
    EXPECT_EQ(viewed[0].FILETYPE, DocKind::FromStored(160));
    EXPECT_EQ(viewedFiles[0], program->TempDir() + u"ON_NSCHFDOPPR_s.xml"_s);
    // Exported with its answer, for the page that shows both.
    EXPECT_TRUE(QFileInfo::exists(viewedFiles[0] + u".sig"_s));
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(SearchResultsTest, AnInformalFileThatCannotBeShownGoesStraightToTheCard)
{
    const TDocument scan = store(u"ромашка и лютик"_s, 80);
    const TDocument other = store(u"ромашка"_s, 58);
    ASSERT_TRUE(searchFor(u"ромашка"_s));
    ASSERT_TRUE(open(80));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].FILEGUID, scan.FILEGUID);
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << "no error box for an informal file";

    // A hit whose body is gone says so and opens nothing.
    QFile::remove(TDocumentStore::CacheFilePath(other.FILEGUID));
    QString error;
    // The body is removed from the cache and from the FILES table, so that neither place can still
    // supply it.
    ASSERT_TRUE(
        program->Store.ExecuteQuery(u"DELETE FROM FILES WHERE FILEGUID = '"_s + other.FILEGUID + u"'"_s, error));
    // Drops what the first opening recorded, so that an empty list below speaks for the second
    // one.
    viewed.clear();
    // True here means that the opening ended: hitOpened also comes when the file could not be
    // obtained.
    ASSERT_TRUE(open(58));
    EXPECT_TRUE(viewed.isEmpty());
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_TRUE(
        dialogs.Texts(Dialogs::Kind::Warning)[0].startsWith(u"Не удалось выполнить поиск и сохранение файла:\r\n"_s));
}
