/*
 * These tests check the lookups that turn codes and participant ids into names, and the query that
 * gathers every document linked to a given one. The month, region, classifier and CSV tests need
 * no database. The others derive from DocsTest, write rows through its database and read them back
 * through the lookup under test. Tests that go through TProgramServices create a TDM and call
 * TM_OnStartTimer before the first query. Where a worker thread is used, the test waits for it
 * before reading what it wrote.
 */
#include "AppPaths.h"
#include "DocsFixture.h"
#include "ProgramServices.h"
#include "TLinkedDocs.h"
#include "TLookups.h"
#include "TReferenceTables.h"
#include "Unit_DataModule.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
// A fixed moment, so the program services built here get the same start time on every run.
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));
}

TEST(Lookups, MonthNames)
{
    // Text that is no number and a number out of range differ: "abc" falls back to January, while
    // "13" and "0" give an empty name. A leading zero is optional, and the names are in the
    // genitive, as they stand in a written date.
    const struct
    {
        QString number;
        // Changes only the first letter: "07" gives "июля" with it and "Июля" without.
        bool lower;
        QString name;
    } cases[] = {
        {u"07"_s, true, u"июля"_s},
        {u"07"_s, false, u"Июля"_s},
        {u"5"_s, false, u"Мая"_s},
        {u"12"_s, false, u"Декабря"_s},
        {QString(), false, QString()},
        {QString(), true, QString()},
        {u"abc"_s, false, u"Января"_s},
        {u"13"_s, false, QString()},
        {u"0"_s, false, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookups::MonthNameFromID(c.number, c.lower), c.name) << c.number.toStdString();
}

TEST(Lookups, RegionNames)
{
    // Several codes may share one name (77 and 99 are both Moscow), so a name can't be turned back
    // into its code. A code with no region, be it zero, negative or in a gap such as 91 and 92,
    // gives "Регион № " and the code itself.
    const struct
    {
        int code;
        QString name;
    } cases[] = {
        {1, u"Республика Адыгея"_s},
        {77, u"город Москва"_s},
        {89, u"Ямало Ненецкий автономный округ"_s},
        {90, u"Московская область"_s},
        {94, u"Территории, находящиеся за пределами РФ"_s},
        {99, u"город Москва"_s},
        {0, u"Регион № 0"_s},
        {91, u"Регион № 91"_s},
        {92, u"Регион № 92"_s},
        {100, u"Регион № 100"_s},
        {-4, u"Регион № -4"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookups::RegionName(c.code), c.name) << c.code;
}

TEST(ReferenceTables, ShippedClassifiers)
{
    // The constructor alone opens the tables; nothing else is called before they are read.
    TReferenceTables t;
    ASSERT_TRUE(t.CDS_Countries.Active());
    // The counts and first rows are those of the shipped data, so a new edition of a classifier
    // needs new numbers here. A table just opened stands on its first row, which is why the fields
    // can be read without a Locate.
    EXPECT_EQ(t.CDS_Countries.RecordCount(), 251);
    EXPECT_EQ(t.CDS_Countries.FieldByName(u"id"_s).AsInteger(), 895);
    EXPECT_EQ(t.CDS_Countries.FieldByName(u"name"_s).AsString(), u"Абхазия"_s);
    EXPECT_EQ(t.CDS_Units_OKEI.RecordCount(), 434);
    EXPECT_EQ(t.CDS_Units_OKEI.FieldByName(u"fullname"_s).AsString(), u"Миллиметр"_s);
    EXPECT_EQ(t.CDS_Units_OKEI.FieldByName(u"name"_s).AsString(), u"mm"_s);
    EXPECT_EQ(t.CDS_Currency.RecordCount(), 3);
    EXPECT_EQ(t.CDS_InvCurrency.RecordCount(), 3);
    EXPECT_EQ(t.dsCDS_UTD_TypeRecord.RecordCount(), 6);
    // Locate moves the table to the row it finds and the next line reads that row, so a miss has
    // to end the test here.
    ASSERT_TRUE(t.dsCDS_UTD_TypeRecord.Locate(u"id"_s, 4));
    EXPECT_EQ(t.dsCDS_UTD_TypeRecord.FieldByName(u"name"_s).AsString(), u"имущест.права"_s);
    ASSERT_TRUE(t.CDS_Currency.Locate(u"id"_s, 978));
    EXPECT_EQ(t.CDS_Currency.FieldByName(u"name"_s).AsString(), u"Евро"_s);

    // Each classifier by its code; "x" is the default a code not in the shipped edition gets.
    using Lookup = void (TReferenceTables::*)(int, const QString&, QString&) const;
    // The pointer's type picks the overload that takes an int; Get_OKEIByID is also called with a
    // text code further down.
    const Lookup country = &TReferenceTables::Get_CountryByID;
    const Lookup unit = &TReferenceTables::Get_OKEIByID;
    const struct
    {
        Lookup lookup;
        int code;
        QString name;
    } names[] = {
        {country, 643, u"Россия"_s},
        {country, 895, u"Абхазия"_s},
        {country, 68, u"Боливия, Многонациональное Государство"_s},
        {country, 980, u"Евросоюз"_s},
        {country, 981, u"ЕАЭС"_s},
        // Not in the edition the program ships.
        {country, 897, u"x"_s},
        {country, 898, u"x"_s},
        {country, 5, u"x"_s},
        {unit, 3, u"мм"_s},
        {unit, 6, u"м"_s},
        {unit, 796, u"шт"_s},
        {unit, 112, u"дм3; л"_s},
        // Section 3 of the classifier is not shipped.
        {unit, 9910, u"x"_s},
        {unit, 2, u"x"_s},
    };
    for (const auto& c : names) {
        // Starts empty for each code, so a lookup that wrote nothing would fail even where the
        // default "x" is expected.
        QString name;
        (t.*c.lookup)(c.code, u"x"_s, name);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(name.toStdString(), c.name.toStdString()) << c.code;
    }
    // The codes are the classifier's texts, with their leading zeros.
    EXPECT_TRUE(t.CDS_Units_OKEI.Locate(u"ID"_s, u"055"_s));
    EXPECT_EQ(t.CDS_Units_OKEI.FieldByName(u"simplename"_s).AsString(), u"м2"_s);
    EXPECT_TRUE(t.CDS_Countries.Locate(u"id"_s, u"031"_s));
    EXPECT_EQ(t.CDS_Countries.FieldByName(u"name"_s).AsString(), u"Азербайджан"_s);
    // CodeText turns a code into the classifier's form: numbers and numeric texts are trimmed and
    // padded to three digits, so 55 gives "055" and " 6 " gives "006". A longer code stays as it
    // is, zero and null give an empty text, and a text that is no number comes back unchanged.
    const struct
    {
        QVariant code;
        QString text;
    } codes[] = {{55, u"055"_s}, {u"55"_s, u"055"_s}, {u"055"_s, u"055"_s}, {u" 6 "_s, u"006"_s}, {796, u"796"_s},
        {u"9910"_s, u"9910"_s}, {0, QString()}, {QString(), QString()}, {u"x1"_s, u"x1"_s}};
    for (const auto& c : codes)
        EXPECT_EQ(TReferenceTables::CodeText(c.code), c.text) << qPrintable(c.code.toString());
    // A text code is matched as it stands, without padding: "055" finds "м2", but "55" gets the
    // default. The int overload does pad, since 3 found "мм" above.
    for (const QString& code : {u"055"_s, u"55"_s}) {
        QString name;
        t.Get_OKEIByID(code, u"x"_s, name);
        EXPECT_EQ(name, code == u"055"_s ? u"м2"_s : u"x"_s) << qPrintable(code);
    }
    // A closed table gives the default.
    t.CDS_Units_OKEI.Close();
    QString name;
    t.Get_OKEIByID(3, u"x"_s, name);
    EXPECT_EQ(name, u"x"_s);
}

TEST(ReferenceTables, CsvQuotesAndBreaks)
{
    // The sample mixes both kinds of line break, a comma inside quotes, doubled quotes, a blank
    // line and a last line with no break after it.
    const QList<QStringList> rows
        = TReferenceTables::ParseCsv(u"code,name\r\n1,\"a, b\"\n2,\"say \"\"hi\"\"\"\n3,\n\n4,last"_s);
    // The header counts as a row and the blank line does not: header, 1, 2, 3 and 4 make five. The
    // indexing below relies on this size.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1], (QStringList {u"1"_s, u"a, b"_s}));
    EXPECT_EQ(rows[2], (QStringList {u"2"_s, u"say \"hi\""_s}));
    // A comma at the end of a line still opens a second, empty field.
    EXPECT_EQ(rows[3], (QStringList {u"3"_s, QString()}));
    EXPECT_EQ(rows[4], (QStringList {u"4"_s, u"last"_s}));
}

class UsersLookupTest : public DocsTest
{
protected:
    // Adds one participant in a transaction of its own. A failed ASSERT leaves only this helper:
    // the failure is recorded, but the calling test goes on.
    void addUser(const QString& id, const QString& inn, const QString& kpp, const QString& organization)
    {
        FbTransaction tr(db.dbMain());
        ASSERT_TRUE(tr.start(error));
        FbStatement st(db.dbMain());
        ASSERT_TRUE(
            st.prepare(tr, u"INSERT INTO USERS (ID_USER, INN, KPP, ORGANIZATION) VALUES (:I, :N, :K, :O)"_s, error));
        st.bind(u"I"_s, id);
        st.bind(u"N"_s, inn);
        st.bind(u"K"_s, kpp);
        st.bind(u"O"_s, organization);
        ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
        // The lookups read through another handle, dbRead, so the row has to be committed before
        // they are asked.
        ASSERT_TRUE(tr.commit(error));
    }
};

TEST_F(UsersLookupTest, OrganizationOfAParticipant)
{
    addUser(u"2VQ15"_s, u"7701000001"_s, u"770101001"_s, u"ООО \"Ромашка\""_s);
    TUsersLookup users(db.dbRead());
    // Ids are matched without regard to case, and an unknown one gives "-". Only 2VQ15 was added
    // by this test; the bare "2VQ" and the two long ids get their names without a row written
    // here.
    const struct
    {
        QString id;
        QString organization;
    } cases[] = {
        {u"2vq"_s, u"Оператор ЭДО"_s},
        {u"2VQ"_s, u"Оператор ЭДО"_s},
        {u"2VQ15"_s, u"ООО \"Ромашка\""_s},
        {u"2vq15"_s, u"ООО \"Ромашка\""_s},
        {u"2BK-3015076223-1245555555555"_s, u"ООО \"АСД\""_s},
        {u"2BM-7842337791-2012110108102867778430000000000"_s, u"ООО \"Ниссан Мэнуфэкчуринг РУС\""_s},
        {u"2VQ16"_s, u"-"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(users.Get_Organization(c.id), c.organization) << c.id.toStdString();

    // Written after the first lookup: found all the same.
    addUser(u"2VQ16"_s, u"7701000002"_s, QString(), u"АО Василек"_s);
    // This id gave "-" in the table above, so the lookup must not remember a miss.
    EXPECT_EQ(users.Get_Organization(u"2VQ16"_s), u"АО Василек"_s);
}

TEST_F(UsersLookupTest, UserInfoNeedsAnInn)
{
    addUser(u"2VQ15"_s, u"7701000001"_s, u"770101001"_s, u"ООО Ромашка"_s);
    addUser(u"2VQ17"_s, QString(), QString(), u"Без ИНН"_s);
    TUsersLookup users(db.dbRead());
    // Filled beforehand to show that the call overwrites all three, also when it finds nobody.
    QString inn = u"old"_s, kpp = u"old"_s, org = u"old"_s;
    EXPECT_TRUE(users.GetUserInfoBySID(u"2vq15"_s, inn, kpp, org, error));
    EXPECT_EQ(inn, u"7701000001"_s);
    EXPECT_EQ(kpp, u"770101001"_s);
    EXPECT_EQ(org, u"ООО Ромашка"_s);
    // The row exists but has no INN: the answer is false, yet the organisation is still filled in.
    EXPECT_FALSE(users.GetUserInfoBySID(u"2VQ17"_s, inn, kpp, org, error));
    EXPECT_EQ(org, u"Без ИНН"_s);
    EXPECT_FALSE(users.GetUserInfoBySID(u"2VQ99"_s, inn, kpp, org, error));
    EXPECT_TRUE(inn.isEmpty() && kpp.isEmpty() && org.isEmpty());
    // False with an empty error means no usable participant, as opposed to a query that failed.
    EXPECT_TRUE(error.isEmpty());

    // On a connection of its own, opened by the thread that uses it (the import's worker).
    TUsersLookup own(db.Params());
    QString found;
    QThread* worker = QThread::create([&] { found = own.Get_Organization(u"2VQ15"_s); });
    worker->start();
    // Both the result and the lookup are captured by reference, so the thread must have ended
    // before they are read or destroyed.
    worker->wait();
    delete worker;
    EXPECT_EQ(found, u"ООО Ромашка"_s);
}

class LinkedDocsTest : public DocsTest
{
protected:
    // Builds a tree two levels deep: the answer, a signature and the notice hang on the parent,
    // and the second signature hangs on the answer. The last row gets no link at all.
    void SetUp() override
    {
        DocsTest::SetUp();
        // The folder as a case-blind system would have let it be named.
        QDir().mkpath(home.path(u"templates"_s));
        for (const char16_t* name : {LinkedDocs::GuidsTemplate, LinkedDocs::RowsTemplate})
            ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/Templates/") + QString::fromUtf16(name),
                home.path(u"templates/"_s + QString::fromUtf16(name).toLower())));
        parent.type = 21;
        parent.name = u"УПД № 1"_s;
        answer.type = 22;
        answer.parent = parent.guid;
        answer.name = u"Ответ"_s;
        signature.type = 81;
        signature.parent = parent.guid;
        answerSignature.type = 81;
        answerSignature.parent = answer.guid;
        notice.type = 70;
        notice.parent = parent.guid;
        insert({parent, answer, signature, answerSignature, notice, unrelated});
    }

    // Runs the query and returns the guids found, without order or repeats. The rows stay open for
    // the test to read, but the loop leaves them at the end, so a Locate must come first.
    QSet<QString> linked(const QString& guid)
    {
        QSet<QString> guids;
        EXPECT_TRUE(LinkedDocs::Get_LinkedDocs(db.dbRead(), guid, rows, error)) << error.toStdString();
        for (rows.First(); !rows.Eof(); rows.Next())
            guids << rows.FieldByName(u"FILEGUID"_s).AsString();
        return guids;
    }

    Row parent, answer, signature, answerSignature, notice, unrelated;
    ClientDataSet rows;
};

TEST_F(LinkedDocsTest, EveryDocumentOfTheChainFromAnyOfIt)
{
    const QSet<QString> chain {parent.guid, answer.guid, signature.guid, answerSignature.guid, notice.guid};
    EXPECT_EQ(linked(parent.guid), chain);
    EXPECT_EQ(linked(answer.guid.toLower()), chain);
    // Starting from the deepest document, the query has to climb two levels to the parent and then
    // come down every branch.
    EXPECT_EQ(linked(answerSignature.guid), chain);
    EXPECT_EQ(linked(unrelated.guid), QSet<QString> {unrelated.guid});
    // A guid that no document has is no error, just an empty list.
    EXPECT_TRUE(linked(Get_Guid()).isEmpty());

    // Asked again because the call before it left the rows empty.
    linked(answer.guid);
    ASSERT_TRUE(rows.Locate(u"FILEGUID"_s, answer.guid));
    EXPECT_EQ(rows.FieldByName(u"ParentDOCNAME"_s).AsString(), u"УПД № 1"_s);
    EXPECT_EQ(rows.FieldByName(u"FileName"_s).AsString(), u"ON_TEST_"_s + answer.guid + u".xml"_s);
    EXPECT_EQ(rows.FieldByName(u"DOCNAME"_s).AsString(), u"Ответ"_s);
    EXPECT_EQ(rows.FieldByName(u"DT_SEND"_s).AsDateTime(), answer.sent);
}

TEST_F(LinkedDocsTest, BrokenTemplatesAreReported)
{
    // A good run first, so that the rows are open and the later check that they were closed proves
    // something.
    linked(parent.guid);
    ASSERT_FALSE(rows.IsEmpty());

    QFile ext(home.path(u"templates/linkeddocsext.cpl"_s));
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ext.write("SELECT NO_SUCH FROM DOCS WHERE FILEGUID IN (#GUIDS#)");
    ext.close();
    EXPECT_FALSE(LinkedDocs::Get_LinkedDocs(db.dbRead(), parent.guid, rows, error));
    // Only the beginning is compared; the rest is the database's own text.
    EXPECT_TRUE(error.startsWith(u"Ошибка при выполнении запроса: \r\n"_s)) << error.toStdString();
    EXPECT_FALSE(rows.Active()) << "another document's list is not left on show";

    // A template of the program folder that is empty is no statement.
    QFile guids(home.path(u"templates/linkeddocsgetguids.cpl"_s));
    ASSERT_TRUE(guids.open(QIODevice::WriteOnly | QIODevice::Truncate));
    guids.close();
    EXPECT_FALSE(LinkedDocs::Get_LinkedDocs(db.dbRead(), parent.guid, rows, error));
    EXPECT_EQ(error, u"Не найден шаблон запроса: "_s + home.path(u"templates/linkeddocsgetguids.cpl"_s));

    // Without templates of its own the program folder uses those installed beside the executable.
    AppPaths::SetExecutableDir(QStringLiteral(QV_PROGRAM_DIR));
    // The directory is a setting of the whole process, so it is put back even when an ASSERT
    // leaves the test early.
    const auto reset = qScopeGuard([] { AppPaths::SetExecutableDir({}); });
    ASSERT_TRUE(QDir(home.path(u"templates"_s)).removeRecursively());
    EXPECT_EQ(linked(parent.guid).size(), 5) << error.toStdString();
}

TEST_F(LinkedDocsTest, QueriesRunItFromAWorkerOnTheirOwnConnection)
{
    TProgramServices program(kStart);
    TDM dm(program);
    dm.TM_OnStartTimer();
    bool ok = false;
    QString workerError;
    // Hides the fixture's member of the same name; the worker fills this one.
    ClientDataSet rows;
    QThread* worker = QThread::create([&] { ok = program.Queries.Get_LinkedDocs(notice.guid, rows, workerError); });
    worker->start();
    worker->wait();
    delete worker;
    ASSERT_TRUE(ok) << workerError.toStdString();
    EXPECT_EQ(rows.RecordCount(), 5);

    // The same Queries object now serves the test's own thread, after it served the worker.
    ASSERT_TRUE(program.Queries.Get_LinkedDocs(unrelated.guid, rows, error)) << error.toStdString();
    EXPECT_EQ(rows.RecordCount(), 1);
}

TEST_F(UsersLookupTest, OrganisationsListHasKppRowsOnceByName)
{
    // Four participants give two rows: the first two share INN, KPP and name and become one, and
    // the last has no KPP and is left out. Sorted by name, "А-компания" comes first although it
    // was added third.
    addUser(u"2VQ1"_s, u"7701000001"_s, u"770101001"_s, u"Я-компания"_s);
    addUser(u"2VQ2"_s, u"7701000001"_s, u"770101001"_s, u"Я-компания"_s);
    addUser(u"2VQ3"_s, u"7701000003"_s, u"770101003"_s, u"А-компания"_s);
    addUser(u"2VQ4"_s, u"770100000412"_s, QString(), u"ИП Без КПП"_s);
    TProgramServices program(kStart);
    TDM dm(program);
    dm.TM_OnStartTimer();
    ClientDataSet organizations;
    ASSERT_TRUE(program.Queries.Open_Organizations(organizations, error)) << error.toStdString();
    ASSERT_EQ(organizations.RecordCount(), 2);
    EXPECT_EQ(organizations.FieldByName(u"ORGANIZATION"_s).AsString(), u"А-компания"_s);
    EXPECT_EQ(organizations.FieldByName(u"INN"_s).AsString(), u"7701000003"_s);

    // The import on another thread's connections names organisations through the data module's hooks.
    const TDocumentStore::Hooks hooks = program.Own.StoreHooks();
    QString organization;
    QThread* worker = QThread::create([&] { organization = hooks.card.organization(u"2vq3"_s); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(organization, u"А-компания"_s);
}
