/*
 * Tests the document list from the text of its query up to the rows the main window's data module
 * holds. In the loader tests a request is run by TDocListLoader, which leaves its rows in a
 * hand-over file, and TDocListModel reads that file back; the task tests run the same path through
 * TDM in the background. A failed query must leave the earlier file, rows and order as they were,
 * so many checks compare the list before and after. The fixtures insert rows into a test database
 * first, and the TDM tests set the own ids before starting the timer, because the first load
 * already filters by them.
 */
#include "AppPaths.h"
#include "Cp1251.h"
#include "DocsFixture.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ProgramServices.h"
#include "TDocList.h"
#include "TDocListModel.h"
#include "TDocumentStore.h"
#include "Unit_DataModule.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "WaitFor.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment keeps the results independent of the clock of the machine that runs the tests. It
// is given to TProgramServices and to the filter conditions that do not test day borders.
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));

// Puts the parts of a list query together without joining them: the select and order travel as
// text, the values of the condition as named parameters. The target file is the one load() reads
// back afterwards.
TDocListRequest request(const TDatabase& db, int limit, const TListCondition& where, const QString& order)
{
    TDocListRequest r;
    r.select = DocList::SelectSQL(limit);
    r.where = where.sql;
    r.params = where.params;
    r.order = order;
    r.database = db.Params();
    r.handOverFile = DocsHandOverFile();
    return r;
}

// The guids come in row order, so comparing two results as lists also proves that the order is
// unchanged. A test that cares just about membership turns them into a set first.
QStringList guidsOf(const TDocListModel& model)
{
    QStringList guids;
    const int c = model.ColumnIndex(u"FILEGUID"_s);
    for (int r = 0; r < model.RecordCount(); ++r)
        guids << model.Table().Value(r, c).toString();
    return guids;
}

} // namespace

// A limit of zero or less means no limit: the clause is left out and two blanks remain after
// SELECT, while 200 gives "SELECT first 200 a.DT_SEND". The text must end in a blank after the
// alias, since a condition starting with "where" is appended directly and its columns use the
// prefix "a.".
TEST(DocListQuery, SelectTextCarriesTheLimitBeforeTheColumns)
{
    const struct
    {
        int limit;
        QString start;
    } cases[] = {
        {0, u"SELECT  a.DT_SEND, a.DT_STATUS"_s},
        {-5, u"SELECT  a.DT_SEND, a.DT_STATUS"_s},
        {200, u"SELECT first 200 a.DT_SEND, a.DT_STATUS"_s},
        {5000, u"SELECT first 5000 a.DT_SEND, a.DT_STATUS"_s},
    };
    for (const auto& c : cases) {
        const QString sql = DocList::SelectSQL(c.limit);
        EXPECT_TRUE(sql.startsWith(c.start)) << c.limit << ": " << sql.toStdString();
        EXPECT_TRUE(sql.endsWith(u"a.UserViewDoc, a.STATUS FROM DOCS a "_s)) << sql.toStdString();
    }
}

// An order cannot be bound as a parameter, so its text goes into the statement and has to be
// checked against the known columns. An empty order, a leading blank, the prefix "a." and either
// case of the direction pass; a column outside the list, a position such as 1, a subquery, a
// second statement or a trailing comma does not.
TEST(DocListQuery, OrderTextOnlyNamesListColumns)
{
    const struct
    {
        QString order;
        bool valid;
    } cases[] = {
        {QString(), true},
        {u" DT_SEND desc"_s, true},
        {u"DOCNAME, SUMMA DESC"_s, true},
        {u"a.DT_STATUS asc"_s, true},
        {u"FILESIZE"_s, false},
        {u"DT_SEND desc; DELETE FROM DOCS"_s, false},
        {u"DT_SEND desc, (SELECT 1 FROM USERS)"_s, false},
        {u"1"_s, false},
        {u"DT_SEND,"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocList::IsValidOrderText(c.order), c.valid) << c.order.toStdString();

    // The flag of each pair means descending: DT_SEND with true becomes "DT_SEND DESC", DOCNAME
    // with false gets no suffix. The same variable is used again for the empty list, which shows
    // that the earlier text is cleared and that no order at all counts as success.
    QString order;
    ASSERT_TRUE(DocList::OrderText({{u"DT_SEND"_s, true}, {u"DOCNAME"_s, false}}, order));
    EXPECT_EQ(order, u"DT_SEND DESC, DOCNAME"_s);
    ASSERT_TRUE(DocList::OrderText({}, order));
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(DocList::OrderText({{u"DT_SEND desc --"_s, false}}, order));
}

// Each own id gets a numbered parameter, so two ids give "(:IDUSER1, :IDUSER2)" and a quote inside
// an id never reaches the SQL. The values are bound in upper case: "2vq100" becomes "2VQ100".
TEST(DocListQuery, OwnIdsAreParametersNeverText)
{
    const TListCondition c = DocList::FilterCondition(0, {u"2vq100"_s, u"2VQ'); DROP"_s}, kStart);
    EXPECT_FALSE(c.sql.contains(u"2VQ"_s, Qt::CaseInsensitive)) << c.sql.toStdString();
    EXPECT_TRUE(c.sql.contains(u"(:IDUSER1, :IDUSER2)"_s)) << c.sql.toStdString();
    EXPECT_EQ(c.params.value(u"IDUSER1"_s).toString(), u"2VQ100"_s);
    // Node numbers run from 0 to 10 in these tests; 11 and -1 lie just outside and give an empty
    // condition text.
    EXPECT_TRUE(DocList::FilterCondition(11, {u"2VQ100"_s}, kStart).sql.isEmpty());
    EXPECT_TRUE(DocList::FilterCondition(-1, {u"2VQ100"_s}, kStart).sql.isEmpty());
}

// Runs loader and model directly, without the data module or its background task. Both live as
// long as the test, so a second load() meets the state the first one left.
class DocListLoad : public DocsTest
{
protected:
    // The result tells whether the query succeeded, not whether the file was read. FileWritten()
    // stays true after a later failure, so a failed second load reads the earlier file again and
    // shows whether it was left intact; before a first success no file is read.
    bool load(int limit, const TListCondition& where, const QString& order = u" DT_SEND desc"_s)
    {
        const bool ok = loader.RequestData(request(db, limit, where, order), true, error);
        if (loader.FileWritten()) {
            // A separate text keeps the loader's message in error, which the callers check or
            // print after the file has been read.
            QString e;
            EXPECT_TRUE(model.LoadFromFile(DocsHandOverFile(), e)) << e.toStdString();
        }
        return ok;
    }

    TDocListLoader loader;
    TDocListModel model;
};

// Covers a list without a limit, one cut by it and one shorter than it: 300 rows give 300 for
// limit 0, 200 for limit 200 and 300 for limit 5000.
TEST_F(DocListLoad, LimitAgainstTheRowCount)
{
    insert(inbox(300));
    const TListCondition where = DocList::InboxCondition({u"2VQ100"_s});
    for (const auto& [limit, rows] : {std::pair {0, 300}, {200, 200}, {5000, 300}}) {
        ASSERT_TRUE(load(limit, where)) << error.toStdString();
        EXPECT_EQ(model.RecordCount(), rows) << "limit " << limit;
        EXPECT_EQ(model.columnCount(), 18);
    }
    // The newest first: the limit keeps the latest documents.
    const int sent = model.ColumnIndex(u"DT_SEND"_s);
    // The newest of the 300 rows was sent at 04:59 UTC and must come first. The displayed text
    // shows the same clock reading, so the stored UTC time appears without being shifted.
    EXPECT_EQ(model.Table().Value(0, sent).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(4, 59), Qt::UTC));
    EXPECT_EQ(model.data(model.index(0, sent)).toString(), u"01.03.2024 04:59:00"_s);
}

// An empty id list turns into the single id "0", which keeps the IN list of the condition from
// being empty. The query then succeeds and matches nothing, which is different from failing: the
// model is active, has no rows, and its current row is -1.
TEST_F(DocListLoad, EmptyOwnIdListGivesAnEmptyInbox)
{
    Row foreign;
    // The recipient is "00". Compared as text it differs from "0"; a comparison by number would
    // wrongly list this row.
    foreign.recipient = u"0"_s.repeated(2);
    insert(inbox(3) << foreign);
    TProgramServices program(kStart);
    TDM dm(program);
    program.Own.IDUsers.clear();
    ASSERT_EQ(program.Own.Get_IDUsers(), QStringList {u"0"_s});
    ASSERT_TRUE(load(200, DocList::InboxCondition(program.Own.Get_IDUsers()))) << error.toStdString();
    EXPECT_TRUE(model.Active());
    EXPECT_EQ(model.RecordCount(), 0);
    EXPECT_EQ(model.CurrentRow(), -1);
    TDocument d;
    EXPECT_FALSE(model.Get_DocumentInfoFromCurrentRecord(d, error));
}

// Two kinds of failure must leave the shown list alone: a statement the database rejects and an
// order text that is refused beforehand.
TEST_F(DocListLoad, FailingFilterKeepsThePreviousList)
{
    // The log has to run before the first load, because the checks at the end look for the failing
    // column and for the message of a finished query.
    StartLog();
    insert(inbox(5));
    ASSERT_TRUE(load(200, DocList::InboxCondition({u"2VQ100"_s})));
    const QStringList before = guidsOf(model);

    const TListCondition broken {u"where (a.NO_SUCH_COLUMN = :X)"_s, {{u"X"_s, 1}}};
    EXPECT_FALSE(load(200, broken));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(u"Возобновление"_s)) << "the previous statement ran again";
    // The file of the first load still counts as written, so load() has just read it again and the
    // next check covers its content as well as the model.
    EXPECT_TRUE(loader.FileWritten());
    EXPECT_EQ(guidsOf(model), before);

    // An order that is no list column is refused the same way, before anything runs.
    EXPECT_FALSE(load(200, DocList::InboxCondition({u"2VQ100"_s}), u"DT_SEND; DELETE FROM DOCS"_s));
    EXPECT_EQ(guidsOf(model), before);

    const QString logs = home.logText();
    EXPECT_TRUE(logs.contains(u"NO_SUCH_COLUMN"_s));
    EXPECT_TRUE(logs.contains(u"Запрос к базе завершён. "_s));
    LogWriter().Stop();
}

// Without an earlier success there is no list to keep, so the model must stay inactive instead of
// taking over whatever lies at the hand-over path.
TEST_F(DocListLoad, FirstLoadThatFailsWritesNothing)
{
    // A list file of an earlier run stays where it is and is not taken for this run's list.
    QFile stale(DocsHandOverFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left by an earlier run");
    stale.close();
    EXPECT_FALSE(load(200, {u"where (a.NO_SUCH_COLUMN = 1)"_s, {}}));
    EXPECT_FALSE(loader.FileWritten());
    EXPECT_FALSE(model.Active());
}

// Each node of the filter tree is loaded without a limit and compared with the exact set of rows
// it should show, so a row too many fails as surely as a missing one.
TEST_F(DocListLoad, FilterTreeNodes)
{
    // Local time three hours east of UTC, half an hour after midnight: the UTC day is still the 14th.
    const QDateTime now(QDate(2024, 3, 15), QTime(0, 30), Qt::OffsetFromUTC, 3 * 3600);
    // Day borders are counted from midnight UTC. Here 00:30 on the 15th at three hours east is
    // 21:30 on the 14th in UTC, so today starts at 00:00 UTC on the 14th, and yesterdayIn, an hour
    // earlier, falls on the 13th.
    const QDateTime utcToday(QDate(2024, 3, 14), QTime(0, 0), Qt::UTC);
    Row todayIn, yesterdayIn, weekIn, oldIn, toSign, toSignWrongType, todayOut, oldOut, draft, deletedIn, otherFolk;
    todayIn.sent = utcToday.addSecs(60);
    yesterdayIn.sent = utcToday.addSecs(-3600);
    weekIn.sent = utcToday.addDays(-6);
    oldIn.sent = utcToday.addDays(-30);
    toSign.status = 5;
    toSign.sent = oldIn.sent;
    // Copying a row copies its guid too. Each copy needs a new one, or it could not be told apart
    // from its source in the expected sets.
    toSignWrongType = toSign;
    toSignWrongType.guid = Get_Guid();
    toSignWrongType.type = 1;
    // The 2020 seller titles and the newer correction documents wait for the buyer like the older ones.
    Row toSign2020 = toSign, toSignUkd = toSign, answered2020 = toSign;
    toSign2020.guid = Get_Guid();
    toSign2020.type = 161;
    toSignUkd.guid = Get_Guid();
    toSignUkd.type = 188;
    answered2020.guid = Get_Guid();
    answered2020.type = 162;
    for (Row* out : {&todayOut, &oldOut, &draft}) {
        out->author = u"2VQ100"_s;
        out->recipient = u"2VQ200"_s;
    }
    todayOut.sent = utcToday.addSecs(7200);
    oldOut.sent = utcToday.addDays(-30);
    draft.unsent = true;
    // Folder -1 takes a row out of the inbox nodes although its sending time is today: deletedIn
    // appears under node 10 and nowhere else.
    deletedIn.folder = -1;
    deletedIn.sent = todayIn.sent;
    // Neither author nor recipient of this row is set to the own id, so no node may list it.
    otherFolk.recipient = u"2VQ300"_s;
    otherFolk.sent = todayIn.sent;
    // A detached signature is never listed.
    Row signature = todayIn;
    signature.guid = Get_Guid();
    signature.type = 81;
    insert({todayIn, yesterdayIn, weekIn, oldIn, toSign, toSignWrongType, toSign2020, toSignUkd, answered2020, todayOut,
        oldOut, draft, deletedIn, otherFolk, signature});

    // Node 4 picks by status and type together: of the rows with status 5 it takes toSign and the
    // types 161 and 188, and leaves out types 1 and 162. Node 5 also takes the draft, which nodes
    // 6 and 8 leave out.
    const struct
    {
        int index;
        QList<Row> expected;
    } cases[] = {
        {0, {todayIn, yesterdayIn, weekIn, oldIn, toSign, toSignWrongType, toSign2020, toSignUkd, answered2020}},
        {1, {todayIn}},
        {2, {yesterdayIn}},
        {3, {todayIn, yesterdayIn, weekIn}},
        {4, {toSign, toSign2020, toSignUkd}},
        {5, {todayOut, oldOut, draft}},
        {6, {todayOut}},
        {7, {}},
        {8, {todayOut}},
        {9, {draft}},
        {10, {deletedIn}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(0, DocList::FilterCondition(c.index, {u"2VQ100"_s}, now))) << error.toStdString();
        QSet<QString> expected;
        for (const Row& r : c.expected)
            expected << r.guid;
        // The order within a node is not under test here, so the guids are compared as sets.
        const QStringList got = guidsOf(model);
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()), expected) << "node " << c.index;
    }

    ASSERT_TRUE(load(0, DocList::FolderCondition(-1)));
    EXPECT_EQ(guidsOf(model), QStringList {deletedIn.guid}) << "a folder shows every type";
}

// Compares the loader with a plain statement that sorts whole rows, for each list column
// ascending, descending and with DT_SEND as second key, over four pairs of limit and filter. All
// of it runs twice, without and with the sort indexes, and both passes must give the plain
// statement's rows.
TEST_F(DocListLoad, EveryOrderListsTheRowsOfTheSingleStatement)
{
    // Names that sort apart only past their first letters, by case, by a trailing blank, empty ones, long
    // ones that part only after their first 120 characters (one of them outside the first plane, two UTF-16
    // units) or end there; sums with and without a value;
    // unsent drafts; ties in the status and the folder.
    const QString longName = u"Универсальный передаточный документ "_s.repeated(4);
    const QStringList names = {u"Счет-фактура № 10"_s, u"Счет-фактура № 9"_s, u"счет-фактура № 9"_s,
        u"Счет-фактура № 9 "_s, u"Акт сверки"_s, u"Акт"_s, u""_s, u"Накладная & «Ко»"_s, u"Zeta"_s, u"zeta"_s,
        longName + u"Б"_s, longName + u"А"_s, longName.left(120), longName + u"а"_s, longName.left(119) + u" "_s,
        longName.left(119) + u"\U0001F4C4Б"_s, longName.left(119) + u"\U0001F4C4А"_s};
    QList<Row> rows;
    for (int i = 0; i < 60; ++i) {
        Row r;
        // 37 and 60 have no common factor, so i * 37 % 60 takes each value from 0 to 59 once. The
        // sending times are all different but do not follow the order of insertion.
        r.sent = QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).addSecs(3600 * ((i * 37) % 60));
        // True for i = 4, 21, 38 and 55, which puts drafts among both outgoing and incoming rows.
        r.unsent = i % 17 == 4;
        // Every fourth row is sent by the own id and the others are addressed to it, giving 15
        // outgoing and 45 incoming rows. That leaves more incoming rows than the limit of 20, so
        // the cut really happens.
        r.author = i % 4 == 0 ? u"2VQ100"_s : u"2VQ2"_s + QString::number(i % 7);
        r.recipient = i % 4 == 0 ? u"2VQ300"_s : u"2VQ100"_s;
        r.status = 2 + i % 4;
        // With 17 names for 60 rows, names repeat and create ties. Every third row has its index
        // appended, so long names also differ by digits after their common part.
        r.name = names[i % names.size()] + (i % 3 ? QString() : QString::number(i));
        // A null text stands for a missing sum, which happens for every fifth row; the rest lie
        // between 100.50 and 139.50.
        r.summa = i % 5 == 1 ? QString() : QString::number(100 + (i * 13) % 40) + u".50"_s;
        // Folder 7 receives the six rows i = 3, 14, 25, 36, 47 and 58, enough for the folder
        // filter to have something to sort.
        r.folder = i % 11 == 3 ? 7 : 0;
        r.type = i % 6 == 5 ? 22 : 21;
        rows << r;
    }
    insert(rows);
    // Brings values from the model and from the statement to one comparable text. Null gets its
    // own mark so it does not equal an empty text, and times become milliseconds so their time
    // zone form does not matter.
    const auto shown = [](const QVariant& v) {
        if (!v.isValid())
            return u"<null>"_s;
        return v.typeId() == QMetaType::QDateTime ? QString::number(v.toDateTime().toMSecsSinceEpoch()) : v.toString();
    };
    // The rows as one statement sorting whole rows gives them: the list before the sort became narrow.
    const auto single = [&](int limit, const TListCondition& where, const QString& order) {
        FbTransaction tr(db.dbRead(), FbTransaction::Mode::ReadOnly);
        FbStatement st(db.dbRead());
        EXPECT_TRUE(
            tr.start(error) && st.prepare(tr, DocList::SelectSQL(limit) + where.sql + u" order by "_s + order, error))
            << error.toStdString();
        // Values are bound after prepare and before open, as the parameter names are known from
        // the prepared text.
        for (auto it = where.params.cbegin(); it != where.params.cend(); ++it)
            st.bind(it.key(), it.value());
        EXPECT_TRUE(st.open(tr, error)) << error.toStdString();
        QList<QStringList> out;
        while (st.next(error)) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << shown(st.isNull(c) ? QVariant() : st.value(c));
            out << row;
        }
        return out;
    };
    const TListCondition inbox = DocList::FilterCondition(0, {u"2VQ100"_s}, kStart);
    const TListCondition outbox = DocList::FilterCondition(5, {u"2VQ100"_s}, kStart);
    const TListCondition folder = DocList::FolderCondition(7);
    const QString guid = u"FILEGUID"_s;
    // First as the whole rows' sort gives them, then the same once the sort indexes are built: the engine
    // then reads the first rows off an index, the long texts off the index of their first characters.
    QMap<QString, QList<QStringList>> sorted;
    // The pass without indexes must come first, since it fills sorted with the reference rows and
    // the indexes cannot be there yet. The second pass looks the same keys up and does not run the
    // reference again.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            // The plans are checked before the comparison: if the engine did not walk these
            // indexes, the second pass would repeat the first and prove nothing. For DOCNAME the
            // order must be the SortPrefix expression itself, because an index on an expression
            // serves just queries that use the same expression.
            TDocumentStore store(db);
            TDM::CreateIndexs(store);
            for (const auto& [field, index] :
                {std::pair {u"DOCNUMBER"_s, u"IDX_DOCS_DOCNUMBER"_s}, {u"SUMMA DESC"_s, u"IDX_DOCS_SUMMA_DESC"_s},
                    {u"ID_AUTHOR"_s, u"IDX_USERS_FILETYPE"_s}, {u"ID_AUTHOR DESC"_s, u"IDX_DOCS_ID_AUTHOR_DESC"_s},
                    {DocList::SortPrefix(u"DOCNAME"_s) + u" DESC"_s, u"IDX_DOCS_DOCNAME_DESC"_s}}) {
                FbTransaction tr(db.dbRead(), FbTransaction::Mode::ReadOnly);
                FbStatement st(db.dbRead());
                ASSERT_TRUE(tr.start(error)
                    && st.prepare(tr, DocList::SelectSQL(20) + inbox.sql + u" order by "_s + field, error))
                    << error.toStdString();
                EXPECT_TRUE(st.plan().contains(u"ORDER "_s + index)) << st.plan().toStdString();
            }
        }
        for (const QString& field : DocList::Columns()) {
            for (const QString& order : {field, field + u" DESC"_s, field + u", DT_SEND DESC"_s}) {
                for (const auto& [limit, where] : {std::pair {0, inbox}, {20, inbox}, {7, outbox}, {0, folder}}) {
                    // The trace is both the failure message and the key of the reference rows. The
                    // word "indexed" is added to the message alone; as part of the key it would
                    // make the second pass miss its reference.
                    const QString trace = order + u" limit "_s + QString::number(limit) + u' ' + where.sql;
                    SCOPED_TRACE((trace + (indexed ? u" indexed"_s : QString())).toStdString());
                    ASSERT_TRUE(load(limit, where, order)) << error.toStdString();
                    if (!indexed)
                        sorted.insert(trace, single(limit, where, order));
                    const QList<QStringList> expected = sorted.value(trace);
                    ASSERT_EQ(model.RecordCount(), expected.size());
                    // The model is asked for the guid's position by name, while rows of the plain
                    // statement follow the order of DocList::Columns(), so the two positions are
                    // found separately.
                    const int g = model.ColumnIndex(guid);
                    const int gExpected = int(DocList::Columns().indexOf(guid));
                    // Rows whose order values tie may stand in either order; every other column is the same.
                    QList<int> keys;
                    // Reduces the order text to column positions: "DOCNAME, DT_SEND DESC" is split
                    // at the comma, trimmed and cut at the first blank, which leaves DOCNAME and
                    // DT_SEND.
                    for (const QString& part : order.split(u','))
                        keys << int(DocList::Columns().indexOf(part.trimmed().section(u' ', 0, 0)));
                    // Texts that differ only by trailing blanks are equal to the database.
                    const auto key = [&](const QStringList& row) {
                        QStringList k;
                        for (int c : keys) {
                            QString v = row[c];
                            while (v.endsWith(u' '))
                                v.chop(1);
                            k << v;
                        }
                        return k;
                    };
                    // The listed rows are kept in two ways: by guid, to compare a document's
                    // columns wherever it stands, and as sort keys by position, to compare the
                    // order.
                    QMap<QString, QStringList> listed;
                    QList<QStringList> listedKeys;
                    for (int r = 0; r < model.RecordCount(); ++r) {
                        QStringList row;
                        for (int c = 0; c < int(model.Table().columns.size()); ++c) {
                            row << shown(model.Table().Value(r, c));
                        }
                        listed.insert(row[g], row);
                        listedKeys << key(row);
                    }
                    for (int r = 0; r < expected.size(); ++r) {
                        // At each position the sort values must agree even where the documents may
                        // differ. With ID_STATUS as order, two rows of status 3 may change places,
                        // but a row of status 4 may not stand between them.
                        EXPECT_EQ(listedKeys[r], key(expected[r])) << "row " << r;
                        // A tie cut by the limit may keep another of its documents.
                        const bool cutTie = limit > 0 && key(expected[r]) == key(expected.last());
                        // Suppose limit 20 ends inside a group of equal values: either query may
                        // fill the last places with other members of that group, so those rows are
                        // compared by key alone. For all others, a guid missing from the list
                        // yields an empty row and fails.
                        if (!cutTie) {
                            EXPECT_EQ(listed.value(expected[r][gExpected]), expected[r]) << "row " << r;
                        }
                    }
                }
            }
        }
    }
}

// Both guids are stored in lower case and must arrive in upper case. Fields the list does not
// supply, here FilePath, STATUS and ViewOnly, are filled beforehand to show that copying a row
// does not reset them.
TEST_F(DocListLoad, CurrentRowCopiesIntoTheDocument)
{
    Row r;
    r.guid = Get_Guid().toLower();
    r.parent = Get_Guid().toLower();
    r.type = 22;
    r.status = 3;
    r.folder = 4;
    insert({r});
    ASSERT_TRUE(load(200, {u"where (a.FILEGUID = :G)"_s, {{u"G"_s, r.guid}}}));
    TDocument d;
    d.FilePath = u"/kept/path.xml"_s;
    d.STATUS = u"kept status"_s;
    d.ViewOnly = u"1"_s;
    ASSERT_TRUE(model.Get_DocumentInfoFromCurrentRecord(d, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(d.FILEGUID, r.guid.toUpper());
    EXPECT_EQ(d.PARENTFILEGUID, r.parent.toUpper());
    EXPECT_EQ(d.FILETYPE, DocKind::FromStored(22));
    EXPECT_EQ(d.ID_STATUS, 3);
    EXPECT_EQ(d.ID_FOLDER, 4);
    EXPECT_EQ(d.SUMMA, u"100.50"_s);
    EXPECT_EQ(d.DT_SEND, r.sent);
    EXPECT_EQ(d.ID_AUTHOR, u"2VQ200"_s);
    EXPECT_EQ(d.RECIPIENTORGANIZATION, u"ООО Получатель"_s);
    EXPECT_EQ(d.FilePath, u"/kept/path.xml"_s);
    EXPECT_EQ(d.STATUS, u"kept status"_s);
    EXPECT_EQ(d.ViewOnly, u"1"_s);
}

// A total of more whole digits than the column holds is stored as none: the list shows the one the cached file
// states, for the kinds whose file states one (an answer: its parent's), and never in place of a total the column
// holds.
TEST_F(DocListLoad, RowWithoutTotalShowsTheTotalItsFileStates)
{
    const struct
    {
        const char* what;
        int type;
        QString column;
        bool answer; // the file is the parent's, the row its buyer's title
        QString shown;
    } cases[] = {
        {"a УПД of the schemas' highest total", 21, {}, false, u"99999999999999999.99"_s},
        {"a total the column holds is the column's", 21, u"5.00"_s, false, u"5.00"_s},
        {"a kind whose file states no total", 22, {}, false, {}},
        {"the buyer's title shows its seller title's", 22, {}, true, u"99999999999999999.99"_s},
    };
    // The same body is written for all four cases, so the shown total depends on the row's type,
    // column and parent, not on the file. In the third case the file does hold a total, yet type
    // 22 without a parent must show none.
    const QByteArray body
        = Cp1251::encode(u"<Файл><Документ><СвСчФакт НомерСчФ=\"1\" ДатаСчФ=\"01.03.2024\"></СвСчФакт>"
                         "<ТаблСчФакт><ВсегоОпл СтТовУчНалВсего=\"99999999999999999.99\"></ВсегоОпл>"
                         "</ТаблСчФакт></Документ></Файл>"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Row r;
        r.type = c.type;
        r.summa = c.column;
        // For an answer the cached file carries the guid of the parent, so the total can be found
        // only by following PARENTFILEGUID. The parent itself is not inserted as a row.
        const QString file = c.answer ? Get_Guid() : r.guid;
        if (c.answer) {
            r.parent = file;
            r.parentType = 21;
        }
        insert({r});
        // The cache path is built from the upper-case guid; where file names are case-sensitive,
        // another spelling would be another file.
        QFile cached(TDocumentStore::CacheFilePath(file.toUpper()));
        ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
        cached.write(body);
        cached.close();
        ASSERT_TRUE(load(200, {u"where (a.FILEGUID = :G)"_s, {{u"G"_s, r.guid}}})) << error.toStdString();
        ASSERT_EQ(model.RecordCount(), 1);
        EXPECT_EQ(model.Table().Value(0, model.ColumnIndex(u"SUMMA"_s)).toString(), c.shown);
    }
}

// Writes a table with a column of each type used here, reads it back and compares value by value,
// then feeds damaged input to the reader.
TEST(DocsTable, HandOverFileKeepsTypesAndNulls)
{
    TDocsTable t;
    t.columns = {{u"DT_SEND"_s, TDocsTable::Type::Timestamp}, {u"ID_STATUS"_s, TDocsTable::Type::Integer},
        {u"DOCNAME"_s, TDocsTable::Type::Text}, {u"SUMMA"_s, TDocsTable::Type::Text},
        {u"RATE"_s, TDocsTable::Type::Double}, {u"DAY"_s, TDocsTable::Type::Date},
        {u"BODY"_s, TDocsTable::Type::Bytes}};
    const QDateTime sent(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    // The values are picked to expose loss: -5000000000 does not fit 32 bits, "12.30" would lose
    // its zero as a number, -0.1 must return bit for bit, and the byte array states its length of
    // 4 because it begins with a zero byte.
    t.rows = {{sent, qint64(-5000000000), u"Счет-фактура № 1 «Ромашка»"_s, u"12.30"_s, -0.1, QDate(1899, 12, 30),
                  QByteArray("\x00\xff\r\n", 4)},
        {QVariant(), QVariant(), u""_s, QVariant(), QVariant(), QVariant(), QByteArray()}};
    TDocsTable back;
    QString error;
    ASSERT_TRUE(back.Deserialize(t.Serialize(), error)) << error.toStdString();
    ASSERT_EQ(back.RowCount(), 2);
    EXPECT_EQ(back.Value(0, 0).toDateTime(), sent);
    EXPECT_EQ(back.Value(0, 1).toLongLong(), -5000000000);
    EXPECT_EQ(back.Value(0, 2).toString(), u"Счет-фактура № 1 «Ромашка»"_s);
    EXPECT_EQ(back.Value(0, 3).toString(), u"12.30"_s);
    EXPECT_EQ(back.Value(0, 4).toDouble(), -0.1);
    EXPECT_EQ(back.Value(0, 5).toDate(), QDate(1899, 12, 30));
    EXPECT_EQ(back.Value(0, 6).toByteArray(), QByteArray("\x00\xff\r\n", 4));
    EXPECT_FALSE(back.Value(1, 0).isValid());
    EXPECT_FALSE(back.Value(1, 3).isValid());
    // An empty name and a missing one are different: u"" must return as a valid empty text, while
    // the missing sum in the same row stays invalid.
    EXPECT_TRUE(back.Value(1, 2).isValid());
    EXPECT_TRUE(back.Value(1, 2).toString().isEmpty());
    EXPECT_TRUE(back.Value(1, 6).toByteArray().isEmpty());
    const std::vector<TDocsTable::Type> types
        = {TDocsTable::Type::Timestamp, TDocsTable::Type::Integer, TDocsTable::Type::Text, TDocsTable::Type::Text,
            TDocsTable::Type::Double, TDocsTable::Type::Date, TDocsTable::Type::Bytes};
    for (size_t c = 0; c < types.size(); ++c)
        EXPECT_EQ(back.columns[c].type, types[c]) << back.columns[c].name.toStdString();

    // A cut or foreign file is refused and the model keeps its rows.
    const QByteArray bytes = t.Serialize();
    // Unlike the cut copies, this one keeps its full length, so the reader has to notice the bad
    // text length itself.
    QByteArray oddText = bytes;
    // The first column name's length, made odd: no text of the file is half a character.
    oddText[10] = char(oddText[10] + 1);
    for (const QByteArray& bad : {bytes.left(bytes.size() - 3), bytes.left(bytes.size() - 5),
             bytes.left(bytes.size() / 2), bytes.left(11), oddText, QByteArray("not a list"), QByteArray()}) {
        // Each attempt starts from a filled table. Two rows after the refusal mean that the reader
        // did not clear or partly replace the target before it knew the input was good.
        TDocsTable kept = back;
        error.clear();
        EXPECT_FALSE(kept.Deserialize(bad, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(kept.RowCount(), 2);
    }
}

// The task as the program runs it: the worker loads, the main thread takes the rows in its finish.
class DocListTask : public DocsTest
{
protected:
    // The order matters: the base fixture prepares the database, the data module needs the
    // services, and the ids must be set before the timer starts the first load. Waiting for load
    // and repair here keeps a late reload from disturbing the tests' own loads.
    void SetUp() override
    {
        DocsTest::SetUp();
        program = std::make_unique<TProgramServices>(kStart);
        dm = std::make_unique<TDM>(*program);
        program->Own.IDUsers = u"'2vq100'"_s;
        dm->TM_OnStartTimer();
        // The start's status repair follows its first load in the background.
        ASSERT_TRUE(WaitFor([this] { return !dm->DocumentListRunning() && !dm->StatusRepairRunning(); }));
    }

    bool waitLoaded()
    {
        return WaitFor([this] { return !dm->DocumentListRunning(); });
    }

    // Declared before dm, so it is destroyed after it; the data module is built on a reference to
    // these services.
    std::unique_ptr<TProgramServices> program;

    std::unique_ptr<TDM> dm;
};

// The selection follows the document's guid, not its row number.
TEST_F(DocListTask, ReloadKeepsTheSelectionOnTheSameDocument)
{
    QList<Row> rows = inbox(10);
    insert(rows);
    ASSERT_TRUE(dm->StartDocumentList(dm->OrderSQL));
    // The first load ends in the main thread, which has not yet had a turn between these two
    // calls, so it still counts as running however quick the worker was.
    EXPECT_FALSE(dm->StartDocumentList(dm->OrderSQL)) << "one load at a time";
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(dm->qEDO_Docs.RecordCount(), 10);
    EXPECT_EQ(dm->qEDO_Docs.CurrentRow(), 0);
    ASSERT_TRUE(dm->qEDO_Docs.LocateGuid(rows[4].guid.toLower()));
    // Row 4 of ten in order of sending stands at 10 - 1 - 4 = 5 with the newest first. Three newer
    // documents push it to 8 after the next load.
    EXPECT_EQ(dm->qEDO_Docs.CurrentRow(), 5);

    // Newer documents arrive: the same document is current at its new place.
    insert(inbox(3, QDateTime(QDate(2024, 3, 10), QTime(0, 0), Qt::UTC)));
    QSignalSpy loaded(dm.get(), &TDM::documentListLoaded);
    ASSERT_TRUE(dm->StartDocumentList(dm->OrderSQL));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(dm->KeepFileGUID, rows[4].guid.toUpper());
    EXPECT_EQ(dm->qEDO_Docs.RecordCount(), 13);
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), rows[4].guid.toUpper());
    EXPECT_EQ(dm->qEDO_Docs.CurrentRow(), 8);

    // A filter without it: the first row is current.
    const TListCondition other {u"where (a.FILEGUID = :G)"_s, {{u"G"_s, rows[0].guid}}};
    dm->WhereSQL = other.sql;
    dm->WhereParams = other.params;
    ASSERT_TRUE(dm->StartDocumentList(u"DOCNAME"_s));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(dm->qEDO_Docs.CurrentRow(), 0);
    EXPECT_EQ(dm->qEDO_Docs.CurrentGuid(), rows[0].guid);
    EXPECT_EQ(dm->OrderSQL, u"DOCNAME"_s) << "the order of a successful load stays";
}

// A new order is taken over when its load succeeds. Here DOCNAME comes with a failing condition,
// so OrderSQL must keep its starting value along with the four rows.
TEST_F(DocListTask, FailedLoadKeepsRowsAndOrder)
{
    insert(inbox(4));
    ASSERT_TRUE(dm->StartDocumentList(dm->OrderSQL));
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(dm->qEDO_Docs.RecordCount(), 4);
    dm->WhereSQL = u"where (a.NO_SUCH_COLUMN = 1)"_s;
    dm->WhereParams.clear();
    ASSERT_TRUE(dm->StartDocumentList(u"DOCNAME"_s));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(dm->qEDO_Docs.RecordCount(), 4);
    EXPECT_EQ(dm->OrderSQL, u" DT_SEND desc"_s);
}

// After Disconnect, no connection of the program may remain, including the one the background list
// task opened for itself.
TEST_F(DocListTask, DisconnectReleasesTheListConnection)
{
    // Attachments other than the one asking, as maintenance would find them.
    const auto attachments = [this] {
        // Each count uses a transaction of its own: Firebird freezes the monitoring tables at
        // their first read within a transaction, so a shared one would repeat the old number.
        // System attachments of the engine are left out.
        FbTransaction tr(db.dbRead(), FbTransaction::Mode::ReadOnly);
        FbStatement st(db.dbRead());
        EXPECT_TRUE(tr.start(error)
            && st.prepare(tr,
                u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                u"AND MON$SYSTEM_FLAG = 0"_s,
                error)
            && st.open(tr, error) && st.next(error))
            << error.toStdString();
        return st.value(0).toLongLong();
    };
    // The fixture's main connection, the data module's two and the list task's.
    EXPECT_EQ(attachments(), 4);
    program->Database.Disconnect();
    // Three of the four are gone; the one left is the fixture's main connection. The counting
    // connection is excluded by the query itself.
    EXPECT_EQ(attachments(), 1);

    insert(inbox(2));
    ASSERT_TRUE(program->Database.Connect(error)) << error.toStdString();
    ASSERT_TRUE(dm->StartDocumentList(dm->OrderSQL));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(dm->qEDO_Docs.RecordCount(), 2);
}

// Starts without a data module, unlike DocListTask, so each test can prepare rows before the first
// load and watch that load from its beginning.
class DocListStart : public DocsTest
{
};

TEST_F(DocListStart, StatusRepairFollowsTheFirstRowsAndReloadsOnlyWhenItChangedOne)
{
    Row seller;
    seller.type = 161;
    seller.status = 5;
    Row buyer;
    buyer.type = 162;
    buyer.author = seller.recipient;
    buyer.recipient = seller.author;
    buyer.parent = seller.guid;
    // Has the seller's type and status but no answer pointing to its guid, so the repair must
    // leave it at 5. The seller row does have an answer and goes from 5 to 3.
    Row waiting = seller;
    waiting.guid = Get_Guid();
    insert({seller, buyer, waiting});
    // Both passes use the same database with fresh services. The first repairs a status and
    // therefore loads twice; the second finds status 3 already stored and loads once.
    for (const auto& [pass, loads, status] : {std::tuple {1, 2, 3}, {2, 1, 3}}) {
        SCOPED_TRACE(pass);
        TProgramServices program(kStart);
        TDM dm(program);
        program.Own.IDUsers = u"'2vq100'"_s;
        // The spy is connected before the timer starts, so the first load is counted too.
        QSignalSpy loaded(&dm, &TDM::documentListLoaded);
        dm.TM_OnStartTimer();
        // The repair counts as running from the start, even while it is still waiting for the
        // first load. That lets callers wait for both with one condition.
        EXPECT_TRUE(dm.StatusRepairRunning()) << "the repair waits for the first rows";
        ASSERT_TRUE(WaitFor([&] { return !dm.DocumentListRunning() && !dm.StatusRepairRunning(); }));
        // A reload the repair asked for is under way or done.
        ASSERT_TRUE(WaitFor([&] { return !dm.DocumentListRunning(); }));
        EXPECT_EQ(loaded.count(), loads) << "one reload after a repair that changed a status, none otherwise";
        ASSERT_TRUE(dm.qEDO_Docs.LocateGuid(seller.guid));
        TDocument d;
        ASSERT_TRUE(dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(d, error));
        EXPECT_EQ(d.ID_STATUS, status) << "the list shows the repaired status";
        ASSERT_TRUE(dm.qEDO_Docs.LocateGuid(waiting.guid));
        ASSERT_TRUE(dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(d, error));
        EXPECT_EQ(d.ID_STATUS, 5);
    }
}

// A repair that comes due during maintenance is put off, not dropped: it stays pending and runs
// once the database is free again.
TEST_F(DocListStart, StatusRepairWaitsWhileAMaintenanceJobHoldsTheDatabase)
{
    insert(inbox(3));
    TProgramServices program(kStart);
    TDM dm(program);
    program.Own.IDUsers = u"'2vq100'"_s;
    // The flag is read from the INI file on each call, so it shows the current state. The value
    // "1" serves as the sign that the index step before the repair has run.
    const auto indexesBuilt
        = [] { return INI_Read(u"DB"_s, u"IDX_USERS_FILETYPE"_s, u"0"_s, AppPaths::IniFile()) == u"1"_s; };
    dm.TM_OnStartTimer();
    // Stopping this timer keeps its periodic work out of the checks on the worker below.
    dm.TM_DocsCheckNew.stop();
    // A backup, restore or validation takes its turn while the first load ends: it holds the database, and the
    // repair (with the indexes it builds first) must not attach a pair of its own meanwhile.
    dm.MaintenanceActive = true;
    ASSERT_TRUE(WaitFor([&] { return !dm.DocumentListRunning(); }));
    // Either sign is enough to show that the repair started too early: a worker still busy, or
    // indexes already built by one that has finished.
    EXPECT_FALSE(dm.WCThread.Busy() || indexesBuilt()) << "the repair ran while the database was held";
    EXPECT_TRUE(dm.StatusRepairRunning()) << "the repair is still to come";
    // Once the job has given the database back, it runs.
    dm.MaintenanceActive = false;
    ASSERT_TRUE(WaitFor([&] { return !dm.StatusRepairRunning(); }));
    EXPECT_TRUE(indexesBuilt());
}
