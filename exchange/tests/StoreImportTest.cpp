/*
 * Stores documents, answers and signatures through the store and checks what is left in three
 * places: rows in DOCS, bodies in FILES and copies in the cache directory. A test builds a record
 * with the fixture's doc, answer or signature helper, changes a few fields, imports it and reads
 * the results back by GUID. The tests also cover repeated delivery, rollback when the database
 * refuses a step, deletion, status updates and the general query functions. An import both reads
 * and fills the record passed to it, so tests that deliver something again work on copies.
 * Triggers and removed cache files stand in for failures at a chosen point.
 */
#include "ClientDataSet.h"
#include "StoreFixture.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
// The body shared by the type 21 tests. It carries two different totals, 100.00 and 120.50, and a
// seller's name with escaped quotes, so a wrong attribute or an undecoded entity shows up in the
// stored columns.
const QString kUpd21 = u"<Файл><Документ Функция=\"СЧФДОП\"><СвСчФакт НомерСчФ=\"15\" ДатаСчФ=\"01.02.2021\">"
                       "<СвПрод><ИдСв><СвЮЛУч НаимОрг=\"ООО &quot;Продавец&quot;\" ИННЮЛ=\"7701234560\"/></ИдСв>"
                       "</СвПрод><СвПокуп><ИдСв><СвЮЛУч НаимОрг=\"ООО Покупатель\"/></ИдСв></СвПокуп>"
                       "</СвСчФакт><ТаблСчФакт><ВсегоОпл СтТовБезНДСВсего=\"100.00\" СтТовУчНалВсего=\"120.50\">"
                       "</ВсегоОпл></ТаблСчФакт></Документ></Файл>"_s;
}

TEST_F(StoreTest, ImportStoresRowBlobAndCacheCopy)
{
    TDocument d = doc(21, kUpd21);
    // Set before the import so that the check on ID_STATUS below shows the status of the record
    // going into the row as given.
    d.ID_STATUS = 5;
    d.DT_SEND = {};
    // A blob a deletion stopped half-way left behind is nobody's body: the delivered one takes its place.
    exec(u"INSERT INTO FILES (FILEGUID, DATA) VALUES ('"_s + d.FILEGUID.toUpper() + u"', 'stale')"_s);
    import(d);
    // The name is put together from the body: the seller without the form of company or the
    // quotes, then the number and the date.
    EXPECT_EQ(d.DOCNAME, u"УПД (Продавец) № 15 от 01.02.2021"_s);
    EXPECT_EQ(column(u"DOCNAME"_s, d.FILEGUID).toString(), d.DOCNAME);
    // Here the full name is kept, with each &quot; of the XML turned back into a plain quote.
    EXPECT_EQ(column(u"AUTHORORGANIZATION"_s, d.FILEGUID).toString(), u"ООО \"Продавец\""_s);
    // Of the two totals in the body the row takes СтТовУчНалВсего, 120.50, not the 100.00 beside
    // it.
    EXPECT_EQ(column(u"SUMMA"_s, d.FILEGUID).toString(), u"120.50"_s);
    EXPECT_EQ(column(u"ID_STATUS"_s, d.FILEGUID).toInt(), 5);
    EXPECT_TRUE(column(u"DT_SEND"_s, d.FILEGUID).isNull()) << "no send time is stored as NULL";
    // Qt treats a null and an empty QString as equal, so this holds for NULL as well as for an
    // empty string.
    EXPECT_EQ(column(u"USERVIEWDOC"_s, d.FILEGUID).toString(), QString());
    // One row means the stale blob was replaced; a second row, or the old 'stale' bytes in the
    // next check, would mean it survived.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES WHERE FILEGUID = :GUID"_s, d.FILEGUID), 1);
    // The blob is compared as bytes in Windows-1251, not as text, so a change of encoding on the
    // way in would fail here.
    EXPECT_EQ(values(u"SELECT DATA FROM FILES WHERE FILEGUID = :GUID"_s, d.FILEGUID).value(0).toByteArray(),
        Cp1251::encode(kUpd21));
    QFile cached(cache(d.FILEGUID + u".file"_s));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), Cp1251::encode(kUpd21));
}

// Each case sets number, total and author on the record itself and compares the columns with what
// the import should make of them. A decimal comma and a decimal point are both read, and a stored
// total has two decimals.
TEST_F(StoreTest, ImportFillsWhatThePacketLeftOut)
{
    struct Case
    {
        const char* what;
        QString number, sum, author;
        // QVariant rather than QString, so that a case can expect NULL, written as QVariant().
        QVariant storedNumber, storedSum, viewed;
    };
    // The limits follow from a signed 64-bit count of kopecks: its highest value
    // 9223372036854775807 is 92233720368547758.07. Rounding comes before the range check, so
    // 92233720368547758.075 becomes .08 and no longer fits. 12345678901234567.89 has nineteen
    // significant digits, more than a double can hold, so it would come back changed if the total
    // passed through floating point.
    const Case cases[] = {
        {"empty number becomes a dash", u""_s, u"1,5"_s, u"2VQ200"_s, u"-"_s, u"1.50"_s, u""_s},
        {"no total is NULL", u"7"_s, u""_s, u"2VQ200"_s, u"7"_s, QVariant(), u""_s},
        {"own author in any case is viewed", u"7"_s, u"3"_s, u"2vq100"_s, u"7"_s, u"3.00"_s, u"."_s},
        // Totals are stored exactly as written, however many digits they have.
        {"fifteen digits with a leading zero", u"7"_s, u"068357164388461"_s, u"2VQ200"_s, u"7"_s,
            u"68357164388461.00"_s, u""_s},
        {"seventeen whole digits and kopecks", u"7"_s, u"12345678901234567.89"_s, u"2VQ200"_s, u"7"_s,
            u"12345678901234567.89"_s, u""_s},
        {"kopecks of a large amount", u"7"_s, u"99999999999999.99"_s, u"2VQ200"_s, u"7"_s, u"99999999999999.99"_s,
            u""_s},
        {"a third decimal rounds half up", u"7"_s, u"0,125"_s, u"2VQ200"_s, u"7"_s, u"0.13"_s, u""_s},
        {"a third decimal below the half", u"7"_s, u"-10.004"_s, u"2VQ200"_s, u"7"_s, u"-10.00"_s, u""_s},
        {"text that is no number is 0 as before", u"7"_s, u"1 234,5"_s, u"2VQ200"_s, u"7"_s, u"0.00"_s, u""_s},
        // The schemas allow 17 whole digits; the column holds its 64-bit count of kopecks. Beyond it the
        // document is stored with no total rather than refused.
        {"the highest total the column holds", u"7"_s, u"92233720368547758.07"_s, u"2VQ200"_s, u"7"_s,
            u"92233720368547758.07"_s, u""_s},
        {"the lowest total the column holds", u"7"_s, u"-92233720368547758.08"_s, u"2VQ200"_s, u"7"_s,
            u"-92233720368547758.08"_s, u""_s},
        {"a kopeck more is stored as none", u"7"_s, u"92233720368547758.08"_s, u"2VQ200"_s, u"7"_s, QVariant(), u""_s},
        {"the schemas' highest total is stored as none", u"7"_s, u"99999999999999999,99"_s, u"2VQ200"_s, u"7"_s,
            QVariant(), u""_s},
        {"a third decimal that rounds past the highest", u"7"_s, u"92233720368547758.075"_s, u"2VQ200"_s, u"7"_s,
            QVariant(), u""_s},
        {"more whole digits than a decimal is read with", u"7"_s, u"123456789012345678901234"_s, u"2VQ200"_s, u"7"_s,
            QVariant(), u""_s},
    };
    // The rows of earlier cases stay in the table, so the checks look up their own document by
    // GUID.
    for (const Case& c : cases) {
        TDocument d = doc(80);
        d.DOCNUMBER = c.number;
        d.SUMMA = c.sum;
        d.ID_AUTHOR = c.author;
        import(d);
        EXPECT_EQ(column(u"DOCNUMBER"_s, d.FILEGUID), c.storedNumber) << c.what;
        // Kept in a variable so that a failure can print the stored total beside the name of the
        // case.
        const QVariant sum = column(u"SUMMA"_s, d.FILEGUID);
        EXPECT_EQ(sum, c.storedSum) << c.what << ": " << sum.toString().toStdString();
        EXPECT_EQ(column(u"USERVIEWDOC"_s, d.FILEGUID), c.viewed) << c.what;
        // The author is stored in upper case whatever the packet had: 2vq100 becomes 2VQ100.
        EXPECT_EQ(column(u"ID_AUTHOR"_s, d.FILEGUID).toString(), c.author.toUpper()) << c.what;
    }
}

// A file still being written while it is stored (the writer finishes it while the card is read): the row's
// size, SHA-1 and card, the blob and the cache copy are all of one moment of the file.
TEST_F(StoreTest, FileThatGrowsWhileStoredIsStoredAsOneMoment)
{
    // No seller's name in the file: the card asks the directory, which is when the writer goes on.
    const QString first = u"<Файл><Документ Функция=\"СЧФДОП\"><СвСчФакт НомерСчФ=\"15\" ДатаСчФ=\"01.02.2021\">"
                          "</СвСчФакт><ТаблСчФакт><ВсегоОпл СтТовУчНалВсего=\"120.50\"></ВсегоОпл></ТаблСчФакт>"
                          "</Документ></Файл>"_s;
    // The later version differs in its total, 999.00 instead of 120.50, and is 20000 bytes and
    // more longer, as each added letter takes one byte in Windows-1251. A size, hash or total
    // taken from the wrong moment therefore cannot match by chance.
    QString grown = first;
    grown.replace(u"120.50"_s, u"999.00"_s).replace(u"</ТаблСчФакт>"_s, QString(20000, u'т') + u"</ТаблСчФакт>"_s);
    TDocument d = doc(21, first);
    const QString source = d.FilePath;
    // Counts the directory look-ups. Only the first one rewrites the file, and the count proves
    // afterwards that the rewrite took place.
    int asked = 0;
    // Replaces the fixture's hooks for this test. The look-up runs inside the import, which makes
    // it the place to change the file halfway; it returns an empty name, so no organisation is
    // found.
    store.SetHooks({[] { return QStringList {u"2VQ100"_s}; }, [this] { return home.path(u"tmp"_s); },
        {[&](const QString&) {
             if (asked++ == 0) {
                 QFile f(source);
                 EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 f.write(Cp1251::encode(grown));
             }
             return QString();
         },
            {}}});
    import(d);
    // Without this check the test would pass for the wrong reason if the look-up were not called:
    // the file would simply have stayed the same.
    ASSERT_GT(asked, 0) << "the writer went on while the document was stored";
    const QByteArray blob
        = values(u"SELECT DATA FROM FILES WHERE FILEGUID = :GUID"_s, d.FILEGUID).value(0).toByteArray();
    EXPECT_EQ(blob, Cp1251::encode(first)) << "the body the card was read from";
    EXPECT_EQ(column(u"FILESIZE"_s, d.FILEGUID).toLongLong(), blob.size());
    // Both hashes are brought to upper case, as only the digits matter here and not how they are
    // written.
    EXPECT_EQ(column(u"FILESHA1"_s, d.FILEGUID).toString().toUpper(), Sha1Stream::Of(blob).toUpper());
    EXPECT_EQ(column(u"SUMMA"_s, d.FILEGUID).toString(), u"120.50"_s);
    QFile cached(cache(d.FILEGUID + u".file"_s));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), blob);
}

// One row of the answer table: a parent of one type is stored with status 5, an answer of another
// type follows, and the last two fields say what should have become of them.
struct AnswerCase
{
    int parentType;
    int answerType;
    int parentStatus; // expected afterwards; 5 = unchanged
    bool named; // the answer's name carries the parent's
};

// Joins the store fixture with the parameter interface of GoogleTest, so each row of the table
// runs as a test of its own with a newly built fixture.
class StoreAnswers : public StoreTest, public ::testing::WithParamInterface<AnswerCase>
{
};

// Stores the parent first and the answer second, since the answer looks for its parent's row to
// change its status and to copy its total.
TEST_P(StoreAnswers, AnswerMovesParentAndTakesItsTotal)
{
    const AnswerCase c = GetParam();
    TDocument parent = doc(c.parentType, kUpd21);
    parent.ID_STATUS = 5;
    parent.SUMMA = u"120.50"_s;
    import(parent);
    // Read from the row before the answer comes in; it is the expected time for the case that
    // leaves the parent at status 5.
    const QDateTime parentStatusTime = column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime();

    // A TORG-12 buyer title sets its parent's status time from its own signing time.
    const bool torgBuyer = c.answerType == 51;
    TDocument a = answer(parent, c.answerType,
        torgBuyer ? u"<Файл><Документ ДатаДок=\"05.03.2021\" ВремДок=\"11.22.33\"></Файл>"_s : u"<Файл/>"_s);
    // A total that differs from the parent's 120.50, so that the comparison below can hold only if
    // the import replaced it.
    a.SUMMA = u"999"_s;
    import(a);
    EXPECT_EQ(column(u"ID_STATUS"_s, parent.FILEGUID).toInt(), c.parentStatus);
    // Three outcomes: the parent keeps its time if its status did not move, a type 51 answer gives
    // the time in its own body (05.03.2021 and 11.22.33, read as UTC), and the other answers give
    // their send time.
    const QDateTime expectedTime = c.parentStatus == 5 ? parentStatusTime
        : torgBuyer                                    ? QDateTime(QDate(2021, 3, 5), QTime(11, 22, 33), Qt::UTC)
                                                       : a.DT_SEND;
    EXPECT_EQ(column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime(), expectedTime);
    EXPECT_EQ(column(u"SUMMA"_s, a.FILEGUID).toString(), column(u"SUMMA"_s, parent.FILEGUID).toString());
    // The answer goes the other way: the organisations swap.
    EXPECT_EQ(a.AUTHORORGANIZATION, parent.RECIPIENTORGANIZATION);
    const QString name = column(u"DOCNAME"_s, a.FILEGUID).toString();
    // A named answer ends with a space and the parent's whole name; the signature of type 81 must
    // not contain that name at all.
    if (c.named)
        EXPECT_TRUE(name.endsWith(u" "_s + parent.DOCNAME)) << name.toStdString();
    else
        EXPECT_FALSE(name.contains(parent.DOCNAME)) << name.toStdString();
}

// Types 22, 162 and 51 bring the parent to status 3, type 70 to 4 and type 71 to 10. Type 70 is
// tried on two kinds of parent, 21 and 1, with the same result.
INSTANTIATE_TEST_SUITE_P(Types, StoreAnswers,
    ::testing::Values(AnswerCase {21, 22, 3, true}, AnswerCase {161, 162, 3, true}, AnswerCase {50, 51, 3, true},
        AnswerCase {21, 70, 4, true}, AnswerCase {1, 70, 4, true}, AnswerCase {21, 71, 10, true},
        // the signature of an informal file counts as an answer
        AnswerCase {80, 81, 5, false}));

// Status and status time are separate: the answer still moves its parent from 5 to 3, but with no
// send time to take over, the time in the parent's row stays.
TEST_F(StoreTest, AnswerWithoutSendTimeKeepsParentStatusTime)
{
    TDocument parent = doc(21, kUpd21);
    parent.ID_STATUS = 5;
    import(parent);
    TDocument a = answer(parent, 22);
    a.DT_SEND = {};
    import(a);
    EXPECT_EQ(column(u"ID_STATUS"_s, parent.FILEGUID).toInt(), 3);
    EXPECT_EQ(column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime(), parent.DT_STATUS);
}

// The parent is only built here, not imported, so the answer refers to a GUID with no row. It then
// keeps its own total, 5 stored as 5.00, its name has no parent's name after it, and no row is
// made up for the parent.
TEST_F(StoreTest, AnswerWithoutStoredParentChangesNothingElse)
{
    TDocument parent = doc(21, kUpd21);
    TDocument a = answer(parent, 22);
    a.SUMMA = u"5"_s;
    import(a);
    EXPECT_EQ(column(u"SUMMA"_s, a.FILEGUID).toString(), u"5.00"_s);
    EXPECT_EQ(a.DOCNAME, u"УПД (Покупатель)"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 1);
}

// A document delivered again (the same file sent twice, a packet read again after a crash) finds what the
// user did with it as it was: its one row untouched, and only a signature it did not have added. Another
// body under its GUID is refused, whoever sent it.
TEST_F(StoreTest, StoredGuidTakesOnlyItsOwnBodyAgain)
{
    // The lengths differ between signatures, 600 bytes against 700, so the size of a cached file
    // is enough to tell which signature it holds.
    const QByteArray firstSignature(600, 'a');
    struct Case
    {
        const char* what;
        bool sameBody;
        QByteArray signature; // delivered with it
        bool firstSignaturesGuid; // under the GUID the first signature was stored with
        // True means the import succeeds and reports the document as passed over; false means it
        // fails and reports it as refused.
        bool passedOver;
        int signatures; // signature rows afterwards
    };
    // The second case shows that a signature is recognised by its content and not by its GUID. In
    // the last one the signature is new, but it goes with a refused body, so it is not added and
    // the count stays 1.
    const Case cases[] = {
        {"same file and signature", true, firstSignature, true, true, 1},
        {"same file, its signature under another GUID", true, firstSignature, false, true, 1},
        {"same file, a signature it did not have", true, QByteArray(700, 'b'), false, true, 2},
        {"different body", false, QByteArray(700, 'b'), false, false, 1},
    };
    // A folder is needed so that filing the document is one of the user's changes that a second
    // delivery could undo.
    ASSERT_TRUE(store.DB_FolderCreate(u"Бухгалтерия"_s, error)) << error.toStdString();
    QList<TFolderRow> folders;
    ASSERT_TRUE(store.DB_GetFolders(folders, error));
    ASSERT_EQ(folders.size(), 1);
    for (const Case& c : cases) {
        TDocument d = doc(21, kUpd21);
        d.ID_STATUS = 5;
        TDocument s1 = signature(d, firstSignature);
        ASSERT_TRUE(store.DB_ImportFile(d, s1, error)) << error.toStdString();
        // The user answered it, filed it and has seen it.
        TDocument answered = d;
        // The change is made on a copy; d stays as delivered and serves as the starting point of
        // the second delivery.
        answered.ID_STATUS = 7;
        answered.STATUS = u"Подписан"_s;
        ASSERT_TRUE(store.UpdateStatus(answered, error));
        ASSERT_TRUE(store.DB_DocumentSetFolder(d.FILEGUID, folders[0].ID, error));
        ASSERT_TRUE(store.DB_DocumentSetRead(d.FILEGUID, error));
        const QString docRow = u"SELECT * FROM DOCS WHERE FILEGUID = :GUID"_s;
        // The whole row is kept, so a change to status, folder, read mark or any other column
        // shows in a single comparison.
        const QVariantList before = values(docRow, d.FILEGUID);
        const QVariantList sigBefore = values(docRow, s1.FILEGUID);

        // The same GUID comes with another author, number and status. If the import wrote them
        // over the row, status 7 would fall back to 5 and the comparison with the saved row would
        // fail.
        TDocument again = d;
        again.FilePath = writeFile(u"again-"_s + d.FILEGUID + u".xml"_s, c.sameBody ? kUpd21 : u"<Чужой/>"_s);
        again.ID_AUTHOR = u"2VQ666"_s;
        again.ID_STATUS = 5;
        again.DOCNUMBER = u"NEW"_s;
        TDocument s2 = signature(again, c.signature);
        if (c.firstSignaturesGuid)
            s2.FILEGUID = s1.FILEGUID;
        const bool ok = store.DB_ImportFile(again, s2, error);
        EXPECT_EQ(ok, c.passedOver) << c.what;
        EXPECT_EQ(store.LastImportPassedOver(), c.passedOver) << c.what;
        EXPECT_EQ(store.LastImportRefused(), !c.passedOver) << c.what;
        if (c.passedOver) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            // The record of a passed-over document still gets the hash of the file it came with.
            EXPECT_EQ(again.FILESHA1, File_SHA1_s(again.FilePath)) << c.what;
        } else {
            EXPECT_TRUE(error.startsWith(u"Документ с этим идентификатором уже получен с другим содержимым: "_s))
                << error.toStdString();
            // The message gives both hashes, the stored one and the delivered one, and the author
            // of the second delivery, so a user can tell the two documents apart.
            EXPECT_TRUE(error.contains(d.FILESHA1)) << c.what;
            EXPECT_TRUE(error.contains(File_SHA1_s(again.FilePath))) << c.what;
            EXPECT_TRUE(error.contains(u"2VQ666"_s)) << c.what;
        }

        EXPECT_EQ(values(docRow, d.FILEGUID), before) << c.what << ": the row is as the user left it";
        EXPECT_EQ(values(docRow, s1.FILEGUID), sigBefore) << c.what;
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE FILEGUID = :GUID"_s, d.FILEGUID), 1) << c.what;
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s, d.FILEGUID),
            c.signatures)
            << c.what;
        // The first signature stays in ".file.sig" in all four cases; one added later goes beside
        // it as ".file.p7s".
        EXPECT_EQ(FSizeX64(cache(d.FILEGUID + u".file.sig"_s)), firstSignature.size()) << c.what;
        EXPECT_EQ(QFileInfo::exists(cache(d.FILEGUID + u".file.p7s"_s)), c.signatures == 2) << c.what;
        if (c.signatures == 2) {
            // The signature added describes the stored document, not what the delivery said of it.
            EXPECT_EQ(column(u"DOCNUMBER"_s, s2.FILEGUID).toString(), u"15"_s) << c.what;
            EXPECT_EQ(column(u"AUTHORORGANIZATION"_s, s2.FILEGUID).toString(), u"ООО \"Продавец\""_s) << c.what;
        }
    }

    // No blob without its row, and every cached file is the blob it copies.
    EXPECT_EQ(
        count(u"SELECT COUNT(*) FROM FILES f WHERE NOT EXISTS (SELECT 1 FROM DOCS d WHERE d.FILEGUID = f.FILEGUID)"_s),
        0);
    for (const QFileInfo& file : QDir(TDocumentStore::GetStorageDir()).entryInfoList(QDir::Files)) {
        const QString name = file.fileName();
        // A cache file's name begins with a GUID in its dashed form of 36 characters. For a body
        // it is the key of the blob.
        const QString guid = name.left(36);
        QString sql = u"SELECT f.DATA FROM FILES f WHERE f.FILEGUID = :GUID"_s;
        // Signature files are named after their parent, so the blob has to be found through DOCS,
        // by parent, type 81 and size. The size picks the right one where a document has two, 600
        // and 700 bytes.
        if (name.endsWith(u".sig"_s) || name.endsWith(u".p7s"_s))
            sql = u"SELECT f.DATA FROM DOCS d JOIN FILES f ON f.FILEGUID = d.FILEGUID WHERE d.PARENTFILEGUID = :GUID "
                  "AND d.FILETYPE = 81 AND d.FILESIZE = "_s
                + QString::number(file.size());
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(scalar(sql, guid).toByteArray(), f.readAll()) << name.toStdString();
    }
}

// An answer read again (its packet after a crash, or sent twice) is stored already: it does not move its
// parent's status back to what it said when it first came.
TEST_F(StoreTest, AnswerReadAgainLeavesItsParentAlone)
{
    // The same history is played twice, and each time another of the two answers is read again.
    // The refusal would take the status from 3 back to 4; the buyer's title would leave the status
    // and only shift its time.
    for (const int readAgain : {70, 22}) {
        TDocument parent = doc(21, kUpd21);
        parent.ID_STATUS = 5;
        import(parent);
        TDocument refusal = answer(parent, 70);
        import(refusal);
        TDocument buyersTitle = answer(parent, 22);
        buyersTitle.DT_SEND = refusal.DT_SEND.addDays(1);
        import(buyersTitle);
        // Must hold before the second reading: the later title has replaced the refusal's status,
        // so a return to 4 would be visible.
        ASSERT_EQ(column(u"ID_STATUS"_s, parent.FILEGUID).toInt(), 3);
        const QDateTime statusTime = column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime();

        TDocument again = readAgain == 70 ? refusal : buyersTitle;
        // Later than both answers, so that applying the answer a second time would change the
        // parent's status time.
        again.DT_SEND = buyersTitle.DT_SEND.addDays(1);
        import(again);
        EXPECT_TRUE(store.LastImportPassedOver()) << readAgain;
        EXPECT_EQ(column(u"ID_STATUS"_s, parent.FILEGUID).toInt(), 3) << readAgain;
        EXPECT_EQ(column(u"DT_STATUS"_s, parent.FILEGUID).toDateTime(), statusTime) << readAgain;
        // Two children, the refusal and the title; a third would mean that the repeated answer was
        // stored as a new document.
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID"_s, parent.FILEGUID), 2) << readAgain;
    }
}

// A crash between the commit and the cache copies loses the copies, not the document: the packet read again
// finds the document stored and writes what the cache lacks from the files, whose bodies are the stored ones.
TEST_F(StoreTest, PassedOverDocumentGetsBackTheCacheCopiesACrashLost)
{
    // The body, the signature and both together are lost in turn, as each copy has to be restored
    // whether or not the other is still there.
    for (const QStringList& lost :
        {QStringList {u".file"_s}, QStringList {u".file.sig"_s}, QStringList {u".file"_s, u".file.sig"_s}}) {
        TDocument d = doc(21, kUpd21);
        TDocument s = signature(d, QByteArray(600, 's'));
        ASSERT_TRUE(store.DB_ImportFile(d, s, error)) << error.toStdString();
        // Only the files go; the rows and blobs stay, which is the state after a commit whose
        // copies were not written.
        for (const QString& suffix : lost)
            ASSERT_TRUE(QFile::remove(cache(d.FILEGUID + suffix)));
        TDocument again = d;
        TDocument sigAgain = s;
        ASSERT_TRUE(store.DB_ImportFile(again, sigAgain, error)) << error.toStdString();
        EXPECT_TRUE(store.LastImportPassedOver());
        QFile body(cache(d.FILEGUID + u".file"_s));
        ASSERT_TRUE(body.open(QIODevice::ReadOnly)) << lost.join(u' ').toStdString();
        EXPECT_EQ(body.readAll(), Cp1251::encode(kUpd21));
        EXPECT_EQ(FSizeX64(cache(d.FILEGUID + u".file.sig"_s)), 600) << lost.join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(cache(d.FILEGUID + u".file.p7s"_s))) << "the signature is there once";
        // Restoring the file must not add a second signature row for the same content.
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS WHERE PARENTFILEGUID = :GUID AND FILETYPE = 81"_s, d.FILEGUID), 1);
    }
}

// A second signature arrives on its own after the document. Where it goes depends on the cached
// first one: at 600 bytes that stays in ".sig" and the newcomer becomes ".p7s", at 500 bytes the
// newcomer takes over ".sig" and no ".p7s" appears.
TEST_F(StoreTest, SignaturesLandBesideTheBodyInTheCache)
{
    struct Case
    {
        int firstSize;
        const char* sigHolds; // which signature the ".sig" cache file holds afterwards
        bool p7s;
    };
    for (const Case c : {Case {600, "first", true}, Case {500, "second", false}}) {
        TDocument d = doc(21, kUpd21);
        TDocument s1 = signature(d, QByteArray(c.firstSize, '1'));
        ASSERT_TRUE(store.DB_ImportFile(d, s1, error)) << error.toStdString();
        EXPECT_EQ(FSizeX64(cache(d.FILEGUID + u".file.sig"_s)), c.firstSize);
        TDocument s2 = signature(d, QByteArray(800, '2'));
        import(s2);
        const qint64 sigSize = FSizeX64(cache(d.FILEGUID + u".file.sig"_s));
        // Wrapped in QByteArray to compare the text; == between two char pointers would compare
        // addresses.
        EXPECT_EQ(sigSize, QByteArray(c.sigHolds) == "first" ? c.firstSize : 800) << c.firstSize;
        EXPECT_EQ(QFileInfo::exists(cache(d.FILEGUID + u".file.p7s"_s)), c.p7s) << c.firstSize;
    }
}

TEST_F(StoreTest, OutsideInputIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        // Damages one thing in a record that is otherwise good, so the refusal can only come from
        // that.
        std::function<void(TDocument&)> spoil;
    };
    const Case cases[] = {
        {"GUID that climbs out of the cache", [](TDocument& d) { d.FILEGUID = u"../../../etc/passwd"_s; }},
        {"GUID without dashes", [](TDocument& d) { d.FILEGUID = Get_UUID(); }},
        {"signature naming no parent GUID",
            [](TDocument& d) {
                // The type matters: the cache file of a signature is named after its parent's
                // GUID, so for a signature this field decides a path too.
                d.FILETYPE = DocKind::FromStored(81);
                d.PARENTFILEGUID = u"x/../y"_s;
            }},
        {"missing document file", [](TDocument& d) { d.FilePath += u".gone"_s; }},
    };
    for (const Case& c : cases) {
        TDocument d = doc(21, kUpd21);
        c.spoil(d);
        EXPECT_FALSE(store.DB_ImportFile(d, error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // Checked once after all the cases, so a row, blob or file left by any one of them fails the
    // test.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES"_s), 0);
    EXPECT_TRUE(QDir(TDocumentStore::GetStorageDir()).isEmpty());
}

// Stops an answer at its blob and expects everything to be undone: its row, its files and the
// change it makes to its parent.
TEST_F(StoreTest, FailedBlobInsertLeavesNoTrace)
{
    TDocument parent = doc(21, kUpd21);
    parent.ID_STATUS = 5;
    import(parent);
    // Type 22 moves a parent from status 5 to 3, so this copy of the row shows whether that update
    // was rolled back.
    const QVariantList parentBefore = values(u"SELECT * FROM DOCS WHERE FILEGUID = :GUID"_s, parent.FILEGUID);

    exec(u"CREATE EXCEPTION E_TEST 'disk full'"_s);
    // Created after the parent is stored, as from here on each insert into FILES fails.
    exec(u"CREATE TRIGGER T_FILES FOR FILES BEFORE INSERT AS BEGIN EXCEPTION E_TEST; END"_s);
    TDocument a = answer(parent, 22, u"<Файл>ответ</Файл>"_s);
    TDocument s = signature(a, QByteArray(600, 's'));
    EXPECT_FALSE(store.DB_ImportFile(a, s, error));
    // The database's own text has to reach the caller, not just a false result.
    EXPECT_TRUE(error.contains(u"disk full"_s)) << error.toStdString();

    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES"_s), 1);
    EXPECT_EQ(values(u"SELECT * FROM DOCS WHERE FILEGUID = :GUID"_s, parent.FILEGUID), parentBefore)
        << "the parent's change went with the rest";
    EXPECT_EQ(QDir(TDocumentStore::GetStorageDir()).entryList(QDir::Files), QStringList {parent.FILEGUID + u".file"_s})
        << "no copy of the answer, nor of its signature, nor a half-written one";
}

TEST_F(StoreTest, DocumentAndSignatureAreOneChange)
{
    exec(u"CREATE EXCEPTION E_TEST 'no signatures today'"_s);
    // The trigger fires for type 81 alone. The document itself can be inserted, and the failure
    // comes only with its signature, which shows that both belong to one transaction.
    exec(u"CREATE TRIGGER T_SIG FOR DOCS BEFORE INSERT AS BEGIN IF (NEW.FILETYPE = 81) THEN EXCEPTION E_TEST; END"_s);
    TDocument d = doc(21, kUpd21);
    TDocument s = signature(d, QByteArray(600, 's'));
    EXPECT_FALSE(store.DB_ImportFile(d, s, error));
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES"_s), 0);
    // The body was on its way into the cache with its blob: that copy goes with the change.
    EXPECT_EQ(QDir(TDocumentStore::GetStorageDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The signature takes its total from a parent inserted a moment earlier and not yet committed, so
// the look-up has to run in the same transaction. The total 42 is stored as 42.00.
TEST_F(StoreTest, SignatureOfInformalFileSeesItsParentInTheSameChange)
{
    TDocument d = doc(80);
    d.SUMMA = u"42"_s;
    TDocument s = signature(d, QByteArray(100, 's'));
    ASSERT_TRUE(store.DB_ImportFile(d, s, error)) << error.toStdString();
    EXPECT_EQ(column(u"SUMMA"_s, s.FILEGUID).toString(), u"42.00"_s);
}

TEST_F(StoreTest, DeleteRemovesDocumentAndSignatureRowsWithTheirBlobsAndADeliveryAgainHasItsOwnSignatureAlone)
{
    TDocument d = doc(21, kUpd21);
    TDocument s = signature(d, QByteArray(600, 's'));
    ASSERT_TRUE(store.DB_ImportFile(d, s, error));
    // Only the document is named; its signature's row and blob have to be found and removed with
    // it.
    ASSERT_TRUE(store.DB_DeleteFile(d, error)) << error.toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES"_s), 0) << "no blob is left without its row";
    EXPECT_TRUE(QFileInfo::exists(cache(d.FILEGUID + u".file"_s))) << "the cache is not touched";

    // Delivered again, it has the one signature it came with: the cached copy of the deleted one is none.
    TDocument again = signature(d, QByteArray(700, 'a'));
    ASSERT_TRUE(store.DB_ImportFile(d, again, error)) << error.toStdString();
    // Normally a cached ".sig" of 600 bytes is kept and the new one becomes ".p7s". Here its row
    // is deleted, so the leftover file is overwritten by the signature of 700 bytes.
    EXPECT_EQ(FSizeX64(cache(d.FILEGUID + u".file.sig"_s)), 700);
    EXPECT_FALSE(QFileInfo::exists(cache(d.FILEGUID + u".file.p7s"_s)));
}

TEST_F(StoreTest, DeleteRefusedByTheDatabaseKeepsTheSignaturesBlobs)
{
    TDocument d = doc(21, kUpd21);
    TDocument s = signature(d, QByteArray(600, 's'));
    ASSERT_TRUE(store.DB_ImportFile(d, s, error));
    exec(u"CREATE EXCEPTION E_TEST 'not today'"_s);
    // Refuses only the document's own row, type 21. Deleting its signature is still allowed, so
    // that part has to be rolled back when the document fails.
    exec(u"CREATE TRIGGER T_DEL FOR DOCS BEFORE DELETE AS BEGIN IF (OLD.FILETYPE = 21) THEN EXCEPTION E_TEST; END"_s);
    EXPECT_FALSE(store.DB_DeleteFile(d, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM FILES WHERE FILEGUID = :GUID"_s, s.FILEGUID), 1)
        << "the signature that stays keeps its blob";
}

// Covers the three ways of changing a stored row: status with an optional time, the read mark, and
// the status text. GUIDs are given in lower case in places, as the look-up must not depend on
// case.
TEST_F(StoreTest, StatusReadMarkAndStatusText)
{
    TDocument d = doc(21, kUpd21);
    import(d);
    ASSERT_TRUE(store.DB_DocumentSetStatus(d.FILEGUID.toLower(), 7, error, {}));
    EXPECT_EQ(column(u"ID_STATUS"_s, d.FILEGUID).toInt(), 7);
    EXPECT_EQ(column(u"DT_STATUS"_s, d.FILEGUID).toDateTime(), d.DT_STATUS) << "time 0 keeps the time";
    const QDateTime later(QDate(2022, 1, 2), QTime(3, 4, 5), Qt::UTC);
    ASSERT_TRUE(store.DB_DocumentSetStatus(d.FILEGUID, 8, error, later));
    EXPECT_EQ(column(u"DT_STATUS"_s, d.FILEGUID).toDateTime(), later);

    ASSERT_TRUE(store.DB_DocumentSetRead(d.FILEGUID.toLower(), error));
    EXPECT_EQ(column(u"USERVIEWDOC"_s, d.FILEGUID).toString(), u"."_s);

    struct Case
    {
        QDateTime time;
        QString stored;
    };
    // Without a time the text is stored as it is; with one, the words and the time are added to
    // it, in the form 2022.01.02 03:04:05.
    for (const Case& c :
        {Case {{}, u"Подписан"_s}, Case {later, u"Подписан статус установлен: 2022.01.02 03:04:05"_s}}) {
        TDocument u = d;
        u.STATUS = u"Подписан"_s;
        u.ID_STATUS = 7;
        u.DT_STATUS = c.time;
        ASSERT_TRUE(store.UpdateStatus(u, error)) << error.toStdString();
        EXPECT_EQ(column(u"STATUS"_s, d.FILEGUID).toString(), c.stored);
    }
    // An update that finds no row is reported, not counted as written.
    TDocument absent = d;
    absent.FILEGUID = Get_Guid();
    EXPECT_FALSE(store.UpdateStatus(absent, error));
    EXPECT_EQ(error, u"Документ не найден в базе данных: FILEGUID="_s + absent.FILEGUID.toUpper());
}

TEST_F(StoreTest, GetDocumentInfoReadsTheRowOrLeavesTheRecordCleared)
{
    TDocument d = doc(21, kUpd21);
    // In lower case on purpose: it is expected back in upper case.
    d.PARENTFILEGUID = Get_Guid().toLower();
    d.PARENTFILETYPE = DocKind::FromStored(3);
    import(d);
    TDocument read;
    // A leftover value in the record to be filled. It must be gone afterwards, which shows that
    // the record is cleared before the row is read into it.
    read.STATUS = u"kept?"_s;
    ASSERT_TRUE(store.DB_GetDocumentInfo(d.FILEGUID.toLower(), read, error));
    EXPECT_EQ(read.FILEGUID, d.FILEGUID);
    EXPECT_EQ(read.DOCNAME, d.DOCNAME);
    EXPECT_EQ(read.PARENTFILEGUID, d.PARENTFILEGUID.toUpper());
    EXPECT_EQ(read.DT_SEND, d.DT_SEND);
    EXPECT_EQ(read.SUMMA, u"120.50"_s);
    EXPECT_TRUE(read.STATUS.isEmpty());

    TDocument none;
    // Finding no row is not an error: the call returns true, and the empty FILEGUID is what tells
    // the caller that nothing was found.
    ASSERT_TRUE(store.DB_GetDocumentInfo(Get_Guid(), none, error));
    EXPECT_TRUE(none.FILEGUID.isEmpty());
    // In a cleared record the read mark is a single space, different from the "." of a document
    // that was seen.
    EXPECT_EQ(none.USERVIEWDOC, u" "_s);
}

TEST_F(StoreTest, ValuesListQuotesEveryValue)
{
    TDocument d = doc(80);
    // The quote inside the value has to be doubled, O'Brien becoming 'O''Brien', or it would end
    // the SQL literal early.
    d.DOCNUMBER = u"O'Brien"_s;
    import(d);
    QString values;
    ASSERT_TRUE(store.GetValuesFromSQLRequest(u"DOCNUMBER"_s, u"SELECT DOCNUMBER FROM DOCS"_s, values, error));
    EXPECT_EQ(values, u"'O''Brien'"_s);
    // A column the result does not have gives '' and still counts as success, the same as a result
    // without rows below.
    ASSERT_TRUE(store.GetValuesFromSQLRequest(u"NOPE"_s, u"SELECT DOCNUMBER FROM DOCS"_s, values, error));
    EXPECT_EQ(values, u"''"_s);
    ASSERT_TRUE(
        store.GetValuesFromSQLRequest(u"DOCNUMBER"_s, u"SELECT DOCNUMBER FROM DOCS WHERE 1 = 0"_s, values, error));
    EXPECT_EQ(values, u"''"_s);
    EXPECT_FALSE(store.TEST_Query(u"SELECT NOPE FROM DOCS"_s, error));
    EXPECT_TRUE(store.TEST_Query(u"SELECT * FROM DOCS"_s, error));
}

// The times are passed after the error argument and bound in order, the first to :DT1 and the
// second to :DT2.
TEST_F(StoreTest, ExecuteQueryBindsDates)
{
    TDocument d = doc(80);
    import(d);
    const QDateTime t1(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    ASSERT_TRUE(store.ExecuteQuery(u"UPDATE DOCS SET DT_STATUS = :DT1"_s, error, t1)) << error.toStdString();
    EXPECT_EQ(column(u"DT_STATUS"_s, d.FILEGUID).toDateTime(), t1);
    QList<QVariantMap> rows;
    // The row's time equals the lower bound, so it is found only because that bound is inclusive;
    // the upper one, a day later, is not.
    ASSERT_TRUE(store.QueryRows(
        u"SELECT FILEGUID FROM DOCS WHERE DT_STATUS >= :DT1 AND DT_STATUS < :DT2"_s, rows, error, t1, t1.addDays(1)));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"FILEGUID"_s).toString(), d.FILEGUID);
    EXPECT_FALSE(store.ExecuteQuery(u"UPDATE NOPE SET X = 1"_s, error));
    EXPECT_FALSE(error.isEmpty());
}

// Columns are matched by name between query and data set, and the rows found are added to those
// already there.
TEST_F(StoreTest, QueryToCDSAppendsMatchingColumns)
{
    TDocument d = doc(21, kUpd21);
    import(d);
    ClientDataSet cds;
    cds.AddFieldDef(u"FILEGUID"_s, FieldType::String, 36);
    cds.AddFieldDef(u"SUMMA"_s, FieldType::Float);
    // A field the query does not return; it must stay NULL in the added record and not make the
    // call fail.
    cds.AddFieldDef(u"NOT_A_COLUMN"_s, FieldType::String, 10);
    cds.CreateDataSet();
    cds.Append();
    // A record from before the query, which makes the expected count two: this one and the row
    // read.
    cds.FieldByName(u"FILEGUID"_s).SetAsString(u"kept"_s);
    cds.Post();
    ASSERT_TRUE(store.QueryToCDS(u"SELECT FILEGUID, SUMMA FROM DOCS"_s, cds, error)) << error.toStdString();
    ASSERT_EQ(cds.RecordCount(), 2);
    cds.Last();
    EXPECT_EQ(cds.FieldByName(u"FILEGUID"_s).AsString(), d.FILEGUID);
    EXPECT_DOUBLE_EQ(cds.FieldByName(u"SUMMA"_s).AsFloat(), 120.5);
    EXPECT_TRUE(cds.FieldByName(u"NOT_A_COLUMN"_s).IsNull());
    EXPECT_FALSE(store.QueryToCDS(u"SELECT NOPE FROM DOCS"_s, cds, error));
    // A failed query leaves the data set as it was, with no record half added.
    EXPECT_EQ(cds.RecordCount(), 2);
}

TEST_F(StoreTest, ImportsGoOnAfterTheConnectionsWereReopened)
{
    // A maintenance job closes and reopens the connections; statements kept from before are prepared anew.
    TDocument first = doc(21, kUpd21);
    import(first);
    // The same store goes on working across the break, so the second import has to succeed with
    // statements first used on the old connection.
    db.Disconnect();
    ASSERT_TRUE(db.Connect(error)) << error.toStdString();
    TDocument second = doc(21, kUpd21);
    import(second);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM DOCS"_s), 2);
}
