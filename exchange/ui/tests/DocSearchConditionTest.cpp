/*
 * Checks how search settings become a list of document types and a where clause with named
 * parameters, first as text and then on a database. The plain tests compare the clause and its
 * values with tables of expected results. The last test passes the same conditions to the main
 * window's list and compares the documents it shows, which confirms that escaping, day limits and
 * wildcards mean in SQL what the text suggests.
 */
#include "MainWindowFixture.h"

#include "DocSearchCondition.h"

using namespace Qt::StringLiterals;

namespace {

// Joins the codes in the order Types returns them, so the comparisons check the order as well as
// the set.
QString typeList(const TDocSearchSettings& s)
{
    QStringList codes;
    for (DocKind t : DocSearch::Types(s))
        codes << QString::number(t.code());
    return codes.join(u',');
}

} // namespace

TEST(DocSearch, TypesOfTheSwitchesInTheDialogsOrder)
{
    TDocSearchSettings start;
    // Three groups are missing from the start state: 1 to 4, 20 to 24 and 175 to 179. The steps
    // below bring them in through their switches.
    EXPECT_EQ(typeList(start),
        u"30,31,32,33,34,50,51,52,58,59,80,90,150,151,152,153,70,71,25,26,27,28,29,"
        "160,161,162,163,164,170,171,172,173,174,180,181,182,183,184"_s);
    TDocSearchSettings s;
    s = {};
    // Ucd2020 is the one kind left on. With the trace switch added it gives 175 to 179 alone,
    // without 170 to 174.
    s.Act = s.Torg12 = s.OtherDocs = s.Type70 = s.Type71 = s.Ucd = s.Utd2020 = false;
    s.Ucd2020Trace = true;
    EXPECT_EQ(typeList(s), u"175,176,177,178,179"_s);
    // The trace switch stays on but yields nothing once Ucd2020 is off; only the two kinds
    // switched on next remain.
    s.Ucd2020 = false;
    s.Invoice = s.Utd = true;
    EXPECT_EQ(typeList(s), u"1,2,3,4,20,21,22,23,24"_s);
}

TEST(DocSearch, ConditionOfTheChoices)
{
    struct Case
    {
        const char* what;
        // Applied to default settings that already carry the two dates, so a case states only what
        // differs from a plain search by period.
        std::function<void(TDocSearchSettings&)> set;
        bool ok;
        QString sql; // the part after the type list, or the whole text when it has none
        QVariantMap params;
    };
    const QDate d1(2024, 3, 1);
    // The end day counts in full: 7 March becomes a limit of 8 March 00:00, compared with "less
    // than".
    const QDate d2(2024, 3, 7);
    // Author and recipient are compared with the same named parameter, so one value in the map
    // serves both.
    const QString org = u"(UPPER(AUTHORORGANIZATION) like :ORGANIZATION escape '\\' or "
                        "UPPER(RECIPIENTORGANIZATION) like :ORGANIZATION escape '\\')"_s;
    const Case cases[] = {
        {"days without zone, up to the next midnight", [](TDocSearchSettings&) {}, true,
            u"DT_SEND >= :DT1 and DT_SEND < :DT2"_s,
            {{u"DT1"_s, QDateTime(d1, QTime(0, 0))}, {u"DT2"_s, QDateTime(d2.addDays(1), QTime(0, 0))}}},
        {"name with an asterisk and an apostrophe, lower-case Cyrillic",
            [](TDocSearchSettings& s) {
                s.DateOn = false;
                // The outer spaces are dropped, the rest goes to upper case, and both the asterisk
                // and the apostrophe become a percent sign, with one more at each end.
                s.DocName = u"  упд № 1*2 от 0'4 "_s;
            },
            true, u"UPPER(DOCNAME) like :DOCNAME escape '\\'"_s, {{u"DOCNAME"_s, u"%УПД № 1%2 ОТ 0%4%"_s}}},
        {"the user's % and _ match themselves",
            [](TDocSearchSettings& s) {
                s.DateOn = false;
                // Here the percent sign, underscore and backslash are the user's own, so each gets
                // a backslash before it; only the outer percent signs are wildcards.
                s.DocName = u"50%_a\\b"_s;
            },
            true, u"UPPER(DOCNAME) like :DOCNAME escape '\\'"_s, {{u"DOCNAME"_s, u"%50\\%\\_A\\\\B%"_s}}},
        {"organisation with «» quotes",
            [](TDocSearchSettings& s) {
                s.DateOn = false;
                // Spaces, quotes and the hyphen each become a percent sign without merging. The
                // space and the opening quote give the double one in the middle, the closing quote
                // and the outer wildcard the one at the end.
                s.Organization = u"ООО «Рога-и копыта»"_s;
            },
            true, org, {{u"ORGANIZATION"_s, u"%ООО%%РОГА%И%КОПЫТА%%"_s}}},
        {"the same with straight quotes",
            [](TDocSearchSettings& s) {
                s.DateOn = false;
                // Straight quotes and a plus sign lead to the same pattern, so the way a user
                // types the name does not matter.
                s.Organization = u"ооо \"Рога+и копыта\""_s;
            },
            true, org, {{u"ORGANIZATION"_s, u"%ООО%%РОГА%И%КОПЫТА%%"_s}}},
        {"no kind at all",
            [](TDocSearchSettings& s) {
                s.Act = s.Torg12 = s.OtherDocs = s.Type70 = s.Type71 = s.Ucd = s.Ucd2020 = s.Utd2020 = false;
            },
            false, {}, {}},
        {"nothing to search by",
            [](TDocSearchSettings& s) {
                // Ucd2020 stays on, so a kind is chosen; without a date, name or organisation the
                // search is refused all the same, and with the same message.
                s.Act = s.Torg12 = s.OtherDocs = s.Type70 = s.Type71 = s.Ucd = s.Utd2020 = false;
                s.DateOn = false;
            },
            false, {}, {}},
    };
    for (const Case& c : cases) {
        TDocSearchSettings s;
        s.DT1 = d1;
        s.DT2 = d2;
        c.set(s);
        TListCondition condition;
        QString message;
        EXPECT_EQ(DocSearch::FilterCondition(s, condition, message), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(message, DocSearch::NoKindText()) << c.what;
            EXPECT_TRUE(condition.sql.isEmpty()) << c.what;
            continue;
        }
        // The accepted cases leave the kinds at their defaults, so the type list starts with 30 in
        // each of them.
        EXPECT_TRUE(condition.sql.startsWith(u"where FILETYPE in (30, "_s)) << c.what;
        EXPECT_TRUE(condition.sql.endsWith(u") and "_s + c.sql)) << c.what << " " << condition.sql.toStdString();
        // The maps must be equal, so a parameter the clause does not use counts as a failure too.
        EXPECT_EQ(condition.params, c.params) << c.what;
    }
}

TEST(DocSearch, GuidOfExactlyThirtySixCharacters)
{
    TListCondition condition;
    QString message;
    const QString guid = u"0a1b2c3d-0000-4000-8000-00000000000a"_s;
    ASSERT_TRUE(DocSearch::GuidCondition(guid, condition, message));
    EXPECT_EQ(condition.sql, u"where (FILEGUID = :GUID or PARENTFILEGUID = :GUID) and FILETYPE <> 81"_s);
    // The value is put in upper case before it is compared, so a GUID typed in lower case still
    // matches.
    EXPECT_EQ(condition.params.value(u"GUID"_s), guid.toUpper());
    EXPECT_FALSE(DocSearch::GuidCondition(guid.chopped(1), condition, message));
    EXPECT_EQ(message, u"Вы указали некорректный идентификатор - ["_s + guid.chopped(1) + u"]"_s);
}

// The conditions as the list query runs them on a database.
TEST_F(MainWindowTest, SearchConditionsFindWhatTheyShould)
{
    Row named;
    named.name = u"Счет № 17 от 05.03"_s;
    named.sent = QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59, 500), Qt::UTC);
    named.type = 30;
    Row percent;
    percent.name = u"Скидка 50% на всё"_s;
    percent.type = 30;
    // Differs from the row above only in 501 against 50%. A percent sign left unescaped would find
    // both.
    Row fifty;
    fifty.name = u"Скидка 501 на всё"_s;
    fifty.type = 30;
    Row quoted;
    quoted.type = 30;
    quoted.authorOrganization = u"ООО \"Рога и копыта\""_s;
    Row nextDay;
    nextDay.type = 30;
    nextDay.sent = QDateTime(QDate(2024, 3, 16), QTime(0, 0), Qt::UTC);
    // A document of type 160 with an answer and a signature, both naming it as parent. The GUID
    // search must return the answer but not the signature.
    Row seller;
    seller.type = 160;
    Row answer;
    answer.type = 162;
    answer.parent = seller.guid;
    answer.parentType = 160;
    Row signature;
    signature.type = 81;
    signature.parent = seller.guid;
    signature.parentType = 160;
    insert({named, percent, fifty, quoted, nextDay, seller, answer, signature});

    // Loads the list with a condition, waits until it is there and returns the GUIDs sorted, since
    // the order of the list is not what is tested.
    const auto found = [this](const TListCondition& c) {
        window->UpdateDocs(-1, c.sql, c.params);
        EXPECT_TRUE(loaded());
        QStringList guids = listedGuids();
        std::sort(guids.begin(), guids.end());
        return guids;
    };
    const auto sorted = [](QStringList l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    TDocSearchSettings s;
    // Rows without a sent time of their own take the fixture's default, which has to lie within
    // this period for the first result to hold.
    s.DT1 = QDate(2024, 3, 1);
    s.DT2 = QDate(2024, 3, 15);
    s.Act = true;
    s.Torg12 = s.OtherDocs = s.Type70 = s.Type71 = s.Ucd = s.Ucd2020 = s.Utd2020 = false;
    TListCondition c;
    QString message;
    // The last half-second of the end day is inside; the next midnight is not.
    ASSERT_TRUE(DocSearch::FilterCondition(s, c, message));
    EXPECT_EQ(found(c), sorted({named.guid, percent.guid, fifty.guid, quoted.guid}));
    s.DateOn = false;
    // The asterisk may stand for nothing at all, so 1*7 finds 17.
    s.DocName = u"счет № 1*7"_s;
    ASSERT_TRUE(DocSearch::FilterCondition(s, c, message));
    EXPECT_EQ(found(c), QStringList {named.guid});
    s.DocName = u"50%"_s;
    ASSERT_TRUE(DocSearch::FilterCondition(s, c, message));
    EXPECT_EQ(found(c), QStringList {percent.guid});
    // The conditions are joined with "and", so a name left in place would exclude the
    // organisation's row.
    s.DocName.clear();
    s.Organization = u"ооо «рога-и копыта»"_s;
    ASSERT_TRUE(DocSearch::FilterCondition(s, c, message));
    EXPECT_EQ(found(c), QStringList {quoted.guid});
    ASSERT_TRUE(DocSearch::GuidCondition(seller.guid.toLower(), c, message));
    EXPECT_EQ(found(c), sorted({seller.guid, answer.guid}));
}
