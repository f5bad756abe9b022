/*
 * Tests the main window over a real database: filter tree, list and grid, opening, folders,
 * deletions and search. Most tests insert rows, start a load with UpdateDocs(), wait in loaded()
 * and compare the GUIDs listed. Loads run in the background, so a check made before loaded() may
 * still see the earlier list. The list, its condition and its order live in the data module, and
 * the window displays them and turns clicks into new loads. MainWindowOpen adds a recording
 * document view and an open() that waits for the opening and for the reload after it.
 */
#include "MainWindowFixture.h"

#include "TDocList.h"
#include "Unit_Log.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using Kind = TRecordingNotifier::Kind;

namespace {

// Half an hour after local midnight three hours east of UTC: the UTC day is still the day before.
const QDateTime kEastMidnight(QDate(2024, 3, 15), QTime(0, 30), Qt::OffsetFromUTC, 3 * 3600);
// 00:30 on 15 March at +3 hours is 21:30 UTC on 14 March, so "today" begins at 00:00 UTC on the
// 14th.
const QDateTime kUtcToday(QDate(2024, 3, 14), QTime(0, 0), Qt::UTC);

} // namespace

// ---- the filter tree ------------------------------------------------------------------------------

TEST_F(MainWindowTest, TreeHoldsTheElevenFiltersFullyExpanded)
{
    // Captions such as "Сегодня" occur twice, so a node is known by its place in this order, which
    // is also the index UpdateDocs() takes: 1 is incoming today, 4 to be signed, 5 outgoing, 10
    // deleted.
    const QStringList expected = {u"Входящие"_s, u"Сегодня"_s, u"Вчера"_s, u"За неделю"_s, u"На подпись"_s,
        u"Исходящие"_s, u"Сегодня"_s, u"Вчера"_s, u"За неделю"_s, u"Черновики"_s, u"Удаленные"_s};
    QStringList captions;
    for (QTreeWidgetItemIterator it(window->FilterTree()); *it; ++it) {
        captions << (*it)->text(0);
        // A top node has no parent to ask. For the others an expanded parent is enough, because
        // the walk visits each level.
        EXPECT_FALSE((*it)->parent() && !(*it)->parent()->isExpanded());
    }
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(window->FilterTree()->topLevelItemCount(), 4);
}

TEST_F(MainWindowTest, EachNodeSetsItsConditionWithDayBoundsInUtc)
{
    program->Clock.Set(kEastMidnight);
    const QStringList own {u"2VQ100"_s};
    int index = 0;
    for (QTreeWidgetItemIterator it(window->FilterTree()); *it; ++it, ++index) {
        // Setting the current item alone is not relied on to load anything; the click handler is
        // called as a mouse click would.
        window->FilterTree()->setCurrentItem(*it);
        window->TViewClick();
        ASSERT_TRUE(loaded());
        // The expected condition comes from the same function the list is built on, so this loop
        // proves which index, participants and clock time the window passes. The dates themselves
        // are checked against fixed values below.
        const TListCondition expected = DocList::FilterCondition(index, own, kEastMidnight);
        EXPECT_EQ(dm->WhereSQL, expected.sql) << index;
        EXPECT_EQ(dm->WhereParams, expected.params) << index;
    }
    // The day bounds: today's and yesterday's UTC midnight, and the one seven days back.
    window->UpdateDocs(1);
    // UpdateDocs() sets the condition at once, even while a load is running, so the parameters can
    // be read without waiting. Yesterday runs from 13 to 14 March and the week starts on 7 March,
    // each at 00:00 UTC.
    EXPECT_EQ(dm->WhereParams.value(u"DT1"_s).toDateTime(), kUtcToday);
    window->UpdateDocs(2);
    EXPECT_EQ(dm->WhereParams.value(u"DT1"_s).toDateTime(), kUtcToday.addDays(-1));
    EXPECT_EQ(dm->WhereParams.value(u"DT2"_s).toDateTime(), kUtcToday);
    window->UpdateDocs(8);
    EXPECT_EQ(dm->WhereParams.value(u"DT1"_s).toDateTime(), kUtcToday.addDays(-7));
    ASSERT_TRUE(loaded());
}

TEST_F(MainWindowTest, TodayJustAfterMidnightEastOfUtcListsSincePreviousUtcMidnight)
{
    program->Clock.Set(kEastMidnight);
    Row sinceUtcMidnight, beforeIt, toSign, toSignOtherType;
    // 01:00 UTC on the 14th counts as today although the local date is already the 15th; 23:00 UTC
    // on the 13th, an hour before the bound, does not.
    sinceUtcMidnight.sent = kUtcToday.addSecs(3600);
    beforeIt.sent = kUtcToday.addSecs(-3600);
    toSign.status = 5;
    toSign.type = 80;
    toSign.sent = beforeIt.sent;
    // Differs from toSign in its type alone, so it is the type that keeps it out of the list of
    // documents to sign.
    toSignOtherType.status = 5;
    toSignOtherType.sent = beforeIt.sent;
    toSignOtherType.type = 20;
    insert({sinceUtcMidnight, beforeIt, toSign, toSignOtherType});
    ASSERT_TRUE(show(1));
    EXPECT_EQ(listedGuids(), QStringList {sinceUtcMidnight.guid});
    ASSERT_TRUE(show(4));
    EXPECT_EQ(listedGuids(), QStringList {toSign.guid});
}

TEST_F(MainWindowTest, FilterChosenDuringALoadIsToldAndAppliesNext)
{
    Row in, out;
    out.author = u"2VQ100"_s;
    out.recipient = u"2VQ200"_s;
    insert({in, out});
    window->UpdateDocs(0);
    // The rest of the test means something only if the first load is still under way.
    ASSERT_TRUE(dm->DocumentListRunning());
    // The second choice does not break off the running load, which still delivers the incoming
    // row. The new condition is kept, though, and the reload with -1 picks it up and lists the
    // outgoing row.
    window->UpdateDocs(5);
    EXPECT_EQ(noteTexts(Kind::Notification),
        QStringList {u"Запрос к базе | Подожите, предыдуший запрос еще не завершился..."_s});
    EXPECT_EQ(notes->Entries.value(0).seconds, 10);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(listedGuids(), QStringList {in.guid});
    window->UpdateDocs(-1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(listedGuids(), QStringList {out.guid});
}

TEST_F(MainWindowTest, ConditionOfAnotherWindowReplacesTheFilter)
{
    Row a, b;
    insert({a, b});
    // The GUID goes in as the named parameter G, not as part of the condition's text.
    window->UpdateDocs(-1, u"where (a.FILEGUID = :G)"_s, {{u"G"_s, b.guid}});
    ASSERT_TRUE(loaded());
    EXPECT_EQ(listedGuids(), QStringList {b.guid});
    // Index -1 keeps it.
    window->UpdateDocs(-1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(listedGuids(), QStringList {b.guid});
}

// ---- the list -------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ListAndGridModelsHoldUpThroughReloads)
{
    // The testers watch the models' signals and stop the run at the first broken rule of the model
    // contract. They are attached before the first load so that each later change of the rows
    // passes under them.
    QAbstractItemModelTester listTester(&dm->qEDO_Docs, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester gridTester(window->GridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<Row> rows;
    for (int i = 0; i < 30; ++i) {
        Row r;
        r.sent = r.sent.addSecs(i * 60);
        // Runs through the statuses 0 to 10, so the grid has to cope with each of them during the
        // reloads.
        r.status = i % 11;
        rows << r;
    }
    insert(rows);
    ASSERT_TRUE(show(0));
    EXPECT_EQ(window->GridModel()->rowCount(), 30);
    // No row is in the deleted folder, so the models go from 30 rows to none and back again.
    ASSERT_TRUE(show(10));
    EXPECT_EQ(window->GridModel()->rowCount(), 0);
    ASSERT_TRUE(show(0));
    EXPECT_EQ(window->GridModel()->rowCount(), 30);
}

TEST_F(MainWindowTest, GridShowsTwelveColumnsMarksIconsAndCount)
{
    Row unviewed, viewed;
    viewed.viewed = u"."_s;
    viewed.status = 3;
    unviewed.status = 5;
    // A minute later than the other row, which puts it at index 0 and gives the 08:01:00 expected
    // below.
    unviewed.sent = viewed.sent.addSecs(60);
    insert({unviewed, viewed});
    ASSERT_TRUE(show(0));
    TDocGridModel& grid = *window->GridModel();
    ASSERT_EQ(grid.columnCount(), 12);
    QStringList fields;
    for (const auto& c : TDocGridModel::Columns())
        fields << QString::fromUtf16(c.field);
    EXPECT_EQ(fields,
        (QStringList {u"USERVIEWDOC"_s, u"DT_SEND"_s, u"DOCNAME"_s, u"DOCNUMBER"_s, u"SUMMA"_s, u"FILENAME"_s,
            u"ID_STATUS"_s, u"DT_STATUS"_s, u"ID_AUTHOR"_s, u"AUTHORORGANIZATION"_s, u"RECIPIENTORGANIZATION"_s,
            u"ID_RECIPIENT"_s}));
    QStringList hidden;
    for (int c = 0; c < 12; ++c) {
        // All twelve columns are in the model; five are hidden by the view, which leaves seven on
        // screen.
        if (window->Grid()->isColumnHidden(c))
            hidden << fields[c];
    }
    EXPECT_EQ(hidden, (QStringList {u"DOCNUMBER"_s, u"FILENAME"_s, u"DT_STATUS"_s, u"ID_AUTHOR"_s, u"ID_RECIPIENT"_s}));
    EXPECT_EQ(grid.headerData(TDocGridModel::ColumnOf(u"AUTHORORGANIZATION"_s), Qt::Horizontal).toString(),
        u"Организация\nОтправитель"_s);

    // Newest first: the unviewed row is on top.
    const int mark = TDocGridModel::ColumnOf(u"USERVIEWDOC"_s);
    // The colour marks a document not yet viewed. The viewed row gives no brush at all, so the
    // grid's normal background stays.
    EXPECT_EQ(grid.index(0, mark).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 226, 213));
    EXPECT_FALSE(grid.index(1, mark).data(Qt::BackgroundRole).isValid());
    const int status = TDocGridModel::ColumnOf(u"ID_STATUS"_s);
    const QIcon icon = grid.index(0, status).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(icon.isNull());
    // QIcon has no comparison of its own, so the drawn images are compared. The check against
    // status 3 shows that the icons really differ and the match is no accident.
    EXPECT_EQ(icon.pixmap(16).toImage(), TDocGridModel::StatusIcon(5).pixmap(16).toImage());
    EXPECT_NE(icon.pixmap(16).toImage(), TDocGridModel::StatusIcon(3).pixmap(16).toImage());
    EXPECT_EQ(grid.index(0, TDocGridModel::ColumnOf(u"DT_SEND"_s)).data().toString(), u"15.03.2024 08:01:00"_s);
    EXPECT_EQ(window->FooterText(), u"В списке: 2"_s);
}

// A list the database would not give is said above the grid: an empty grid never passes for an empty inbox,
// nor rows of an earlier load for the current ones.
TEST_F(MainWindowTest, AListThatCannotBeReadIsSaidAboveTheGridNotShownEmpty)
{
    insert({Row {}});
    // The run's first load has no earlier list to fall back on.
    ASSERT_TRUE(dm->StartDocumentList(u"DT_SEND; DELETE FROM DOCS"_s));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(window->ListUnreadableText(),
        u"Список документов не прочитан из базы данных: Недопустимый порядок сортировки списка документов: "_s
        u"DT_SEND; DELETE FROM DOCS"_s);
    EXPECT_EQ(window->FooterText(), u"В списке: не прочитан"_s);

    ASSERT_TRUE(show(0));
    EXPECT_EQ(window->ListUnreadableText(), QString());
    // A readable list clears the message. The count of 1 also shows that the row is still in the
    // table, so the refused text was not run.
    EXPECT_EQ(window->FooterText(), u"В списке: 1"_s);

    // Neither the new list nor the previous one again can be handed over: the rows shown are the earlier ones.
    ASSERT_TRUE(QDir().mkpath(DocsHandOverFile() + u".part"_s));
    // A directory now stands where the hand-over's .part file should be written, so the file
    // cannot be created. Earlier rows exist this time: the message says that they are shown, and
    // the footer keeps their count.
    ASSERT_TRUE(show(0));
    EXPECT_TRUE(window->ListUnreadableText().startsWith(
        u"Список документов не прочитан из базы данных (показаны документы, прочитанные раньше): "_s))
        << window->ListUnreadableText().toStdString();
    EXPECT_EQ(window->FooterText(), u"В списке: 1"_s);
}

TEST_F(MainWindowTest, TitleClicksOrderTheListInTheDatabase)
{
    Row b, a, c;
    a.name = u"А-документ"_s;
    b.name = u"Б-документ"_s;
    c.name = u"Б-документ"_s;
    a.sent = b.sent.addSecs(60);
    c.sent = b.sent.addSecs(120);
    // Send times rise by a minute from b to a to c, so newest first gives c, a, b before any title
    // is clicked.
    insert({b, a, c});
    ASSERT_TRUE(show(0));
    EXPECT_EQ(listedGuids(), (QStringList {c.guid, a.guid, b.guid}));
    const int name = TDocGridModel::ColumnOf(u"DOCNAME"_s);
    const int sent = TDocGridModel::ColumnOf(u"DT_SEND"_s);

    window->EDOGridTitleBtnClick(name);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(dm->OrderSQL, u"DOCNAME"_s);
    // b and c have the same name, so sorting by name leaves their order open and just the place of
    // a can be checked.
    EXPECT_EQ(listedGuids().first(), a.guid);
    // A second click on the same title turns the order round.
    window->EDOGridTitleBtnClick(name);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(dm->OrderSQL, u"DOCNAME DESC"_s);
    EXPECT_EQ(listedGuids().last(), a.guid);
    // Ctrl held: the send time orders within equal names.
    window->EDOGridTitleBtnClick(sent, true);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(dm->OrderSQL, u"DOCNAME DESC, DT_SEND"_s);
    // Descending names put both "Б" documents first; among them b was sent two minutes before c.
    EXPECT_EQ(listedGuids(), (QStringList {b.guid, c.guid, a.guid}));
    // The arrow gives the direction and the digit the column's place among the sort keys.
    EXPECT_EQ(window->GridModel()->headerData(name, Qt::Horizontal).toString(), u"Документ\nНазвание ▼1"_s);
}

TEST_F(MainWindowTest, StatusCellOfAnExchangeErrorTellsItsText)
{
    Row failed, failedSilently, stored;
    // A text is shown only when the status is 6 and there is something to tell. failedSilently
    // lacks the text and stored lacks the status, so three clicks on status cells yield one
    // warning.
    failed.status = 6;
    failed.statusText = u"Отказ оператора"_s;
    failedSilently.status = 6;
    failedSilently.sent = failed.sent.addSecs(-60);
    stored.statusText = u"не показывается"_s;
    stored.sent = failed.sent.addSecs(-120);
    insert({failed, failedSilently, stored});
    ASSERT_TRUE(show(0));
    const int status = TDocGridModel::ColumnOf(u"ID_STATUS"_s);
    for (int r = 0; r < 3; ++r)
        window->EDOGridCellClick(window->GridModel()->index(r, status));
    // Another column of the failed row says nothing.
    window->EDOGridCellClick(window->GridModel()->index(0, TDocGridModel::ColumnOf(u"DOCNAME"_s)));
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning), QStringList {u"Статус документа:\r\nОтказ оператора"_s});
}

TEST_F(MainWindowTest, ReloadKeepsTheSelectedDocument)
{
    QList<Row> rows;
    for (int i = 0; i < 5; ++i) {
        Row r;
        r.sent = r.sent.addSecs(i * 60);
        rows << r;
    }
    insert(rows);
    ASSERT_TRUE(show(0));
    ASSERT_TRUE(select(rows[2].guid));
    // The data module and the grid each have a current row, and commands rely on the two being in
    // step, before the reload and after it.
    EXPECT_EQ(window->Grid()->currentIndex().row(), dm->qEDO_Docs.CurrentRow());
    window->UpdateDocs(-1);
    ASSERT_TRUE(loaded());
    // The reload builds the rows anew, so the selection has to be found again by GUID.
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), rows[2].guid);
    EXPECT_EQ(window->Grid()->currentIndex().row(), dm->qEDO_Docs.CurrentRow());
}

// ---- opening a document ---------------------------------------------------------------------------

class MainWindowOpen : public MainWindowTest
{
protected:
    // The base class has already made a window without document windows; this one replaces it. The
    // view reads viewError at the time of the call, so a test can make openings fail at any point
    // by setting it.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        makeWindow(true);
        documents.documentView = [this](const QString& file, TDocument& document, QString& info) {
            // Recorded before the outcome is decided, so failed views count as well.
            opened.append({file, document});
            if (!viewError.isEmpty()) {
                info = viewError;
                return false;
            }
            info = u"Создание документа: 1 мсек"_s;
            return true;
        };
    }

    // Opens the current row and waits for both stages: the documentOpened signal, then the list
    // load, since an opened document is marked as viewed and the list is read again. The
    // connection is made before the double click so that the signal cannot be missed.
    bool open()
    {
        bool done = false;
        const auto c = QObject::connect(window.get(), &TFrm_Exchange::documentOpened, [&] { done = true; });
        window->EDOGridDblClick();
        const bool ok = WaitFor([&] { return done; }, 30000) && loaded();
        // The lambda holds references to this call's local variables, so it must not outlive the
        // call: a later opening would write to a variable that is gone.
        QObject::disconnect(c);
        return ok;
    }

    struct Opened
    {
        QString file;
        TDocument document;
    };
    QList<Opened> opened;
    QString viewError;
};

TEST_F(MainWindowOpen, ExportsShowsAndMarksAsViewed)
{
    StartLog();
    const TDocument stored = store(u"<Файл>Счет</Файл>"_s);
    ASSERT_TRUE(show(0));
    ASSERT_TRUE(select(stored.FILEGUID));
    ASSERT_TRUE(open());
    ASSERT_EQ(opened.size(), 1);
    // The document is written to the temporary folder under its own file name, with the detached
    // signature beside it, and the view is given that path.
    EXPECT_EQ(opened[0].file, program->TempDir() + stored.FILENAME);
    EXPECT_EQ(opened[0].document.FILEGUID, stored.FILEGUID);
    EXPECT_TRUE(QFileInfo::exists(opened[0].file));
    EXPECT_TRUE(QFileInfo::exists(opened[0].file + u".sig"_s));
    // Read from the database itself, so the mark is known to be stored and not merely shown.
    EXPECT_EQ(column(u"USERVIEWDOC"_s, stored.FILEGUID).toString(), u"."_s);
    // The list was reloaded: the mark is gone from the grid too.
    EXPECT_EQ(dm->qEDO_Docs.Table().Value(0, dm->qEDO_Docs.ColumnIndex(u"USERVIEWDOC"_s)).toString(), u"."_s);
    EXPECT_FALSE(window->WaitPanelShown());
    QFile undated(home.path(u"LOG/quillvane-edo.log"_s));
    ASSERT_TRUE(undated.open(QIODevice::ReadOnly));
    EXPECT_TRUE(undated.readAll().contains("onFinishDocExport"));
    LogWriter().Stop();
}

TEST_F(MainWindowOpen, SignatureContainerOpensItsParentAndMarksItself)
{
    const TDocument parent = store(u"<Файл>Счет</Файл>"_s);
    Row container;
    container.type = 90;
    container.parent = parent.FILEGUID;
    container.sent = container.sent.addSecs(3600);
    insert({container});
    // Narrowed to the container, so it is the current row and no select() is needed. It was
    // inserted without a file, while its parent has one.
    window->UpdateDocs(-1, u"where (a.FILEGUID = :G)"_s, {{u"G"_s, container.guid}});
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(open());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].document.FILEGUID, parent.FILEGUID);
    EXPECT_EQ(opened[0].file, program->TempDir() + parent.FILENAME);
    // The user double-clicked the container, so the container is marked; the parent that was shown
    // in its place stays unviewed.
    EXPECT_EQ(column(u"USERVIEWDOC"_s, container.guid).toString(), u"."_s);
    EXPECT_NE(column(u"USERVIEWDOC"_s, parent.FILEGUID).toString(), u"."_s);
}

TEST_F(MainWindowOpen, ViewThatFailsIsToldAndStillMarksAsViewed)
{
    const TDocument stored = store(u"<Файл/>"_s);
    // Without the document windows (and so without the card) a failed view is told in a box.
    makeWindow(false);
    ASSERT_TRUE(show(0));
    ASSERT_TRUE(open());
    const QStringList errors = dialogs.Texts(Dialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
        u"Выявлена ошибка при чтении файла:\r\n"_s + program->TempDir() + stored.FILENAME
            + u"\r\nОписание ошибки:\r\nДокумент не может быть отображен в программе"_s);
    EXPECT_EQ(column(u"USERVIEWDOC"_s, stored.FILEGUID).toString(), u"."_s);
}

// A refused open of a document without a print form shows its card, with no error box first: an informal
// file has no print form, its card is how it is shown. An answer whose document is not stored has no page to
// be shown on: the box says so, and the card is the answer's own. A document whose print form could not be
// built is told why, as its viewer tells it of a file too large to build in place, and gets no card.
TEST_F(MainWindowOpen, RefusedOpenTellsWhyOrShowsTheCard)
{
    // A fresh GUID that no row carries, so the answer's parent cannot be found.
    const QString missing = Get_Guid();
    // The last two values are what is expected: how many error boxes appear and whether the card
    // follows. Type 80 gives no box and a card, type 21 a box and no card, and the orphaned answer
    // of type 22 gives both.
    const struct
    {
        const char* what;
        int type;
        QString parent;
        int errorBoxes;
        bool card;
    } cases[] = {
        {"an informal file", 80, {}, 0, true},
        {"a УПД whose page could not be built", 21, {}, 1, false},
        {"an answer whose document is not stored", 22, missing, 1, true},
    };
    viewError = u"Ошибка в XML: файл оборван: не закрыт элемент Файл, открытый в строке 2"_s;
    QList<TDocument> cards;
    documents.showUnknownTypeCard = [&](const TDocument& document) {
        cards << document;
        // The box, where there is one, was already answered when the card comes.
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Error).size(), dialogs.Shown.size());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The records pile up over the cases. Cards and dialogs are cleared for each one, while
        // the views are counted as a difference from viewsBefore.
        cards.clear();
        dialogs.Shown.clear();
        const qsizetype viewsBefore = opened.size();
        const TDocument stored = store(u"<Файл/>"_s, c.type, Get_Guid(), c.parent);
        window->UpdateDocs(-1, u"where (a.FILEGUID = :G)"_s, {{u"G"_s, stored.FILEGUID}});
        ASSERT_TRUE(loaded());
        ASSERT_TRUE(open());
        const QStringList errors = dialogs.Texts(Dialogs::Kind::Error);
        ASSERT_EQ(errors.size(), c.errorBoxes);
        // A parent is set for the orphaned answer alone, so this branch checks the text of that
        // case.
        if (!c.parent.isEmpty()) {
            EXPECT_TRUE(errors[0].endsWith(
                u"Документ, к которому относится этот ответ, не найден в базе данных: FILEGUID="_s + missing))
                << errors[0].toStdString();
            // The answer was read: the box names it, not a temporary file that failed.
            EXPECT_TRUE(errors[0].startsWith(
                u"Документ "_s + stored.DOCNAME + u" не может быть показан на странице документа:\r\n"_s))
                << errors[0].toStdString();
            EXPECT_FALSE(errors[0].contains(program->TempDir())) << errors[0].toStdString();
        } else if (c.errorBoxes) {
            EXPECT_EQ(errors[0],
                u"Выявлена ошибка при чтении файла:\r\n"_s + program->TempDir() + stored.FILENAME
                    + u"\r\nОписание ошибки:\r\n"_s + viewError);
        }
        // No page was built for an answer without its document.
        EXPECT_EQ(opened.size() - viewsBefore, c.parent.isEmpty() ? 1 : 0);
        if (!c.card) {
            EXPECT_TRUE(cards.isEmpty());
            continue;
        }
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].FILEGUID, stored.FILEGUID);
        EXPECT_EQ(cards[0].FILETYPE, DocKind::FromStored(c.type));
        EXPECT_EQ(cards[0].ID_AUTHOR, stored.ID_AUTHOR);
        // The card is given the exported file, which has to be still there after the failed
        // opening.
        EXPECT_EQ(cards[0].FilePath, program->TempDir() + stored.FILENAME);
        EXPECT_TRUE(QFileInfo::exists(cards[0].FilePath));
    }
}

TEST_F(MainWindowOpen, LinkedDocumentsOfTheCurrentRow)
{
    // The program builds its query for linked documents from these two templates and looks for
    // them in its own folder, so they are copied there from the source tree.
    for (const QString& name : {u"LinkedDocsGetGUIDs.cpl"_s, u"LinkedDocsExt.cpl"_s})
        write(u"Templates/"_s + name, read(QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s + name));
    TDocument stored = store(u"<Файл/>"_s);
    ASSERT_TRUE(show(0));
    ASSERT_TRUE(select(stored.FILEGUID));
    QStringList captions;
    // Stays -1 if the hook is never called, which tells that apart from a list with no rows.
    int rows = -1;
    documents.showLinkedDocs = [&](const ClientDataSet& linked, const QString& caption) {
        captions << caption;
        rows = linked.RecordCount();
    };
    window->LinkedDocsClick();
    ASSERT_EQ(captions.size(), 1);
    EXPECT_TRUE(captions[0].endsWith(u". Связанные документы"_s));
    // The document and its signature.
    EXPECT_EQ(rows, 2);
    // Without its statement templates the query fails: told, and no window.
    QFile::remove(home.path(u"Templates/LinkedDocsExt.cpl"_s));
    // The caption count stays at 1, so the window was not opened a second time.
    window->LinkedDocsClick();
    EXPECT_EQ(captions.size(), 1);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
}

TEST_F(MainWindowOpen, NoRowOpensNothing)
{
    ASSERT_TRUE(show(0));
    // Called directly and not through open(), which would wait 30 seconds for a signal that never
    // comes.
    window->EDOGridDblClick();
    EXPECT_FALSE(window->OpenRunning());
    EXPECT_TRUE(opened.isEmpty());
}

// ---- folders --------------------------------------------------------------------------------------

TEST_F(MainWindowTest, FoldersAreAddedRenamedAndDeleted)
{
    dialogs.Accept(u"Договоры"_s);
    window->btn_FolderAddClick();
    // An empty name creates nothing.
    dialogs.Accept(QString());
    window->btn_FolderAddClick();
    ASSERT_EQ(window->FoldersGrid()->count(), 1);
    EXPECT_EQ(window->FoldersGrid()->item(0)->text(), u"Договоры"_s);
    EXPECT_EQ(dialogs.Shown[0].caption, u"Создание новой папки"_s);
    EXPECT_EQ(dialogs.Shown[0].text, u"Укажите имя папки: "_s);

    Row inFolder;
    // The first folder created gets the ID 1, so this row lies in "Договоры".
    inFolder.folder = 1;
    insert({inFolder});
    // The blanks at both ends are cut off before the name is stored. The prompt opens with the
    // present name as its value.
    dialogs.Accept(u"  Акты  "_s);
    window->btn_FolderRenameClick();
    EXPECT_EQ(dialogs.Shown.last().value, u"Договоры"_s);
    EXPECT_EQ(window->FoldersGrid()->item(0)->text(), u"Акты"_s);

    dialogs.Cancel();
    window->btn_FolderDeleteClick();
    EXPECT_EQ(window->FoldersGrid()->count(), 1);
    EXPECT_EQ(dialogs.Shown.last().text,
        u"Удалить папку \"Акты\"?\r\n\r\nПримечание: документы, которые были в папке - не удаляются"_s);
    dialogs.Accept();
    window->btn_FolderDeleteClick();
    EXPECT_EQ(window->FoldersGrid()->count(), 0);
    // Its documents leave every folder; they are not deleted.
    EXPECT_EQ(column(u"ID_FOLDER"_s, inFolder.guid).toInt(), 0);
}

TEST_F(MainWindowTest, ScrollBarOnlyFromSixteenFolders)
{
    for (int i = 1; i <= 16; ++i) {
        dialogs.Accept(u"Папка "_s + QString::number(i));
        window->btn_FolderAddClick();
        // Checked after each addition: the policy must not change up to the 15th folder and must
        // change at the 16th.
        EXPECT_EQ(window->FoldersGrid()->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded, i >= 16) << i;
    }
}

TEST_F(MainWindowTest, FolderClickListsItsDocumentsOfEveryType)
{
    dialogs.Accept(u"Входящие счета"_s);
    window->btn_FolderAddClick();
    Row inFolder, signature, elsewhere;
    inFolder.folder = 1;
    signature.folder = 1;
    // listAll() in MainCommandsTest leaves out type 81, but a folder shows whatever lies in it,
    // detached signatures included.
    signature.type = 81;
    insert({inFolder, signature, elsewhere});
    window->FoldersGrid()->setCurrentRow(0);
    window->DBGFoldersCellClick();
    ASSERT_TRUE(loaded());
    const QStringList listed = listedGuids();
    // Compared as sets, because the rows were given no send times of their own and so have no set
    // order.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), (QSet<QString> {inFolder.guid, signature.guid}));
}

TEST_F(MainWindowTest, DocumentMovesIntoTheChosenFolder)
{
    for (const QString& name : {u"Первая"_s, u"Вторая"_s}) {
        dialogs.Accept(name);
        window->btn_FolderAddClick();
    }
    Row a, b;
    b.sent = a.sent.addSecs(60);
    insert({a, b});
    ASSERT_TRUE(show(0));
    ASSERT_TRUE(select(a.guid));
    // With false just the current document is to be moved; true, used in the next test, takes the
    // whole list.
    window->SaveToFolderClick(false);
    EXPECT_TRUE(window->FoldersPanelShown());
    // Grid rows count from 0 and folder IDs from 1, in order of creation: row 1 is "Вторая" with
    // the ID 2.
    window->TargetFoldersGrid()->setCurrentRow(1);
    window->btn_SaveToFolderClick();
    EXPECT_FALSE(window->FoldersPanelShown());
    EXPECT_EQ(column(u"ID_FOLDER"_s, a.guid).toInt(), 2);
    EXPECT_EQ(column(u"ID_FOLDER"_s, b.guid).toInt(), 0);
    // "Отмена" moves nothing.
    ASSERT_TRUE(select(b.guid));
    window->SaveToFolderClick(false);
    window->btn_SaveToFolderCancelClick();
    EXPECT_FALSE(window->FoldersPanelShown());
    EXPECT_EQ(column(u"ID_FOLDER"_s, b.guid).toInt(), 0);
}

TEST_F(MainWindowTest, MovingMoreThanFiftyDocumentsSuspendsGridPainting)
{
    dialogs.Accept(u"Архив"_s);
    window->btn_FolderAddClick();
    // The two sides of the limit: 50 documents are still moved with painting on, 51 are not.
    for (const int count : {50, 51}) {
        SCOPED_TRACE(count);
        QList<Row> rows;
        for (int i = 0; i < count; ++i) {
            Row r;
            r.sent = r.sent.addSecs(i);
            rows << r;
        }
        insert(rows);
        // Documents moved in the first round now have folder 1, so the second round lists its own
        // 51 rows and not 101.
        window->UpdateDocs(-1, u"where (a.ID_FOLDER = 0)"_s, {});
        ASSERT_TRUE(loaded());
        ASSERT_EQ(dm->qEDO_Docs.RecordCount(), count);
        QList<bool> painting;
        // The signal comes once per document while the move is going on, which is the moment to
        // see whether the grid may paint.
        const auto c = QObject::connect(
            window.get(), &TFrm_Exchange::folderMoveStep, [&](int) { painting << window->Grid()->updatesEnabled(); });
        window->SaveToFolderClick(true);
        window->TargetFoldersGrid()->setCurrentRow(0);
        window->btn_SaveToFolderClick();
        ASSERT_TRUE(WaitFor([&] { return !window->FolderMoveRunning(); }, 30000));
        // The lambda writes to this round's list, which ends with the loop body.
        QObject::disconnect(c);
        ASSERT_EQ(painting.size(), count);
        EXPECT_EQ(painting.count(false), count > 50 ? count : 0);
        // Painting has to be on again after the move, or the grid would stay frozen.
        EXPECT_TRUE(window->Grid()->updatesEnabled());
        EXPECT_FALSE(window->FoldersPanelShown());
        for (const Row& r : rows)
            EXPECT_EQ(column(u"ID_FOLDER"_s, r.guid).toInt(), 1);
    }
}

// ---- deletions ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, MoveToDeletedAsksThenHidesTheDocumentFromTheInbox)
{
    Row r;
    r.name = u"УПД № 5"_s;
    insert({r});
    ASSERT_TRUE(show(0));
    dialogs.Cancel();
    window->MoveToDeletedClick();
    EXPECT_EQ(dialogs.Shown.last().text, u"Переместить документ \"УПД № 5\" в папку \"Удаленные\"?"_s);
    EXPECT_EQ(column(u"ID_FOLDER"_s, r.guid).toInt(), 0);
    dialogs.Accept();
    window->MoveToDeletedClick();
    ASSERT_TRUE(loaded());
    // Deleting here means moving to folder -1: the row stays in DOCS, leaves the inbox and turns
    // up under index 10.
    EXPECT_EQ(column(u"ID_FOLDER"_s, r.guid).toInt(), -1);
    EXPECT_TRUE(listedGuids().isEmpty());
    ASSERT_TRUE(show(10));
    EXPECT_EQ(listedGuids(), QStringList {r.guid});
}

TEST_F(MainWindowTest, DeleteFromBaseRemovesTheDocumentAndItsSignature)
{
    const TDocument stored = store(u"<Файл/>"_s);
    ASSERT_TRUE(show(0));
    dialogs.Accept();
    window->DeleteFromBaseClick();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(dialogs.Shown.last().text.endsWith(u"\" из локальной базы?"_s))
        << dialogs.Shown.last().text.toStdString();
    EXPECT_TRUE(dialogs.Shown.last().text.startsWith(u"Удалить документ \""_s));
    // "<no row>" is what column() returns when the query finds nothing, so the row itself is gone,
    // not merely its value.
    EXPECT_EQ(column(u"FILEGUID"_s, stored.FILEGUID).toString(), u"<no row>"_s);
    QList<QVariantMap> rows;
    QString error;
    ASSERT_TRUE(program->Store.QueryRows(u"SELECT COUNT(*) AS N FROM DOCS"_s, rows, error));
    // Counted without a condition: a signature row left behind would make this 1.
    EXPECT_EQ(rows[0].value(u"N"_s).toInt(), 0);
    EXPECT_TRUE(listedGuids().isEmpty());
}

TEST_F(MainWindowTest, SearchPanelFindsTheNextRowHoldingTheText)
{
    Row a, b, c;
    a.name = u"Счет № 1"_s;
    b.name = u"Акт № 2"_s;
    c.name = u"Счет № 3"_s;
    b.sent = a.sent.addSecs(-60);
    c.sent = a.sent.addSecs(-120);
    insert({a, b, c});
    ASSERT_TRUE(show(0));
    window->GridSearch()->setText(u"счет"_s);
    // The case of letters does not matter: "счет" finds "Счет № 1". With true the search goes on
    // past the current row, skips "Акт № 2" and stops at "Счет № 3".
    ASSERT_TRUE(window->FindInGrid(false));
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), a.guid);
    ASSERT_TRUE(window->FindInGrid(true));
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), c.guid);
    // Past the end it goes round to the top.
    ASSERT_TRUE(window->FindInGrid(true));
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), a.guid);
    window->GridSearch()->setText(u"нет такого"_s);
    EXPECT_FALSE(window->FindInGrid(true));
    // A search without a match leaves the current row where it was.
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), a.guid);
}

TEST_F(MainWindowTest, ConfigurationWrittenAfterTheStartFillsTheInbox)
{
    Row mine;
    insert({mine});
    // Started before the workstation program wrote its configuration: no own participant is known.
    const QString station = home.path(u"station/CF1/"_s);
    QDir().mkpath(station);
    // The fixture has already set 2VQ100 as the own participant. The window is dropped and the
    // participants cleared before the configuration is loaded from the still empty folder, so that
    // the new window starts knowing none.
    window.reset();
    program->Own.IDUsers.clear();
    program->Settings.SetAwpConfigDir(station);
    program->Load_Config();
    window = std::make_unique<TFrm_Exchange>(*dm, *program, TRunLock());
    ASSERT_TRUE(show(0));
    // The row is in the database, but with no own participant nothing can be told to be incoming.
    EXPECT_TRUE(listedGuids().isEmpty());
    EXPECT_TRUE(window->NoParticipantsText().startsWith(u"Собственные участники не известны"_s))
        << window->NoParticipantsText().toStdString();
    EXPECT_FALSE(program->ReReadAwpConfig()) << "nothing written, nothing read";

    WriteAwpConfig(station, home.path(u"station/CF2/"_s), home.path(u"station/Requests/"_s), station);

    // The next turn of the incoming check reads it, and the inbox is loaded for the participant.
    dm->UsersSyncPending = false;
    // The timer's handler is called directly, so the test need not wait for the interval.
    dm->TM_DocsCheckNewTimer();
    EXPECT_EQ(program->Own.IDUsers, u"'2vq100'"_s);
    EXPECT_EQ(program->Awp.Get_CF2Dir(), home.path(u"station/CF2/"_s));
    // The check and the list load it starts are separate jobs, and both have to end before the
    // list is looked at.
    ASSERT_TRUE(WaitFor([this] { return !dm->DocumentListRunning() && !dm->CheckRunning(); }, 30000));
    EXPECT_EQ(listedGuids(), QStringList {mine.guid});
    EXPECT_TRUE(window->NoParticipantsText().isEmpty());
    EXPECT_FALSE(program->ReReadAwpConfig()) << "read once per change";
}
