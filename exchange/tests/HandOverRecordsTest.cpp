/*
 * Checks how a stored document, or a bare file with its parties, becomes the CF1 record that is
 * handed over; the paths used are plain text and no file is created. Stored() supplies one filled
 * document, the HandOverRecords functions build records from it or from loose arguments, and one
 * loop compares the fields with the expected row. The last test settles the time zone of the
 * signature's file name apart from the rest.
 */
#include "HandOverRecords.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Author and recipient differ, and so do the document's own type and GUID and its parent's, so a
// record that mixes up two of them fails the comparison.
TDocument Stored()
{
    TDocument d;
    d.FILENAME = u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_AAAA.xml"_s;
    d.FILEGUID = u"AAAA"_s;
    d.FILETYPE = DocKind::FromStored(30);
    d.ID_AUTHOR = u"2VQ1001"_s;
    d.ID_RECIPIENT = u"2VQ2002"_s;
    d.PARENTFILETYPE = DocKind::FromStored(10);
    d.PARENTFILEGUID = u"PPPP"_s;
    d.FilePath = u"/tmp/out/"_s + d.FILENAME;
    return d;
}

// Each record names its file, GUID, type, parties and parent; a re-send asks for the recipient's
// signature, a signature sent back goes the other way and names the document as its parent.
TEST(HandOverRecordsTest, EachRecordCarriesItsFileItsPartiesAndItsParent)
{
    const TDocument d = Stored();
    const QDateTime moment(QDate(2024, 3, 15), QTime(9, 5, 7), Qt::UTC);
    // Types are listed as stored numbers and converted in the loop, so 0 also has to equal
    // DocKinds::None. The file name comes from the last part of the path ("/tmp/x/договор.pdf"
    // gives "договор.pdf"), except for an own file, which has no address yet and gets ".xml" added
    // to its name.
    const struct
    {
        const char* name;
        TCF1Document record;
        QString address, guid, fileName;
        int type, requestSig;
        QString author, recipient;
        int parentType;
        QString parentGuid;
    } cases[] = {
        {"again", HandOverRecords::Again(d), d.FilePath, u"AAAA"_s, d.FILENAME, 30, 1, u"2VQ1001"_s, u"2VQ2002"_s, 10,
            u"PPPP"_s},
        {"sign back", HandOverRecords::SignBack(d, u"NEW"_s, moment), d.FilePath, u"NEW"_s,
            d.FILENAME + u" [2024.03.15 090507].p7s"_s, 90, 0, u"2VQ2002"_s, u"2VQ1001"_s, 30, u"AAAA"_s},
        {"as it is", HandOverRecords::AsIs(u"/tmp/x/договор.pdf"_s, u"G"_s, DocKinds::None, {u"A"_s, u"R"_s}),
            u"/tmp/x/договор.pdf"_s, u"G"_s, u"договор.pdf"_s, 0, 0, u"A"_s, u"R"_s, 0, {}},
        {"own file",
            HandOverRecords::OwnFile(
                u"ON_X"_s, u"G"_s, DocKind::FromStored(40), {u"A"_s, u"R"_s, DocKind::FromStored(30), u"AAAA"_s, 1}),
            {}, u"G"_s, u"ON_X.xml"_s, 40, 1, u"A"_s, u"R"_s, 30, u"AAAA"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record.FileAddress, c.address) << c.name;
        EXPECT_EQ(c.record.FileGUID, c.guid) << c.name;
        EXPECT_EQ(c.record.FileName, c.fileName) << c.name;
        EXPECT_EQ(c.record.PrimeDocType, DocKind::FromStored(c.type)) << c.name;
        EXPECT_EQ(c.record.RequestSig, c.requestSig) << c.name;
        EXPECT_EQ(c.record.IdAuthor, c.author) << c.name;
        EXPECT_EQ(c.record.IdRecipient, c.recipient) << c.name;
        EXPECT_EQ(c.record.ParentType, DocKind::FromStored(c.parentType)) << c.name;
        EXPECT_EQ(c.record.ParentGUID, c.parentGuid) << c.name;
        EXPECT_FALSE(c.record.Private) << c.name;
    }
}

// The returned signature's name takes the moment in UTC, whatever zone it was given in.
TEST(HandOverRecordsTest, TheReturnedSignatureIsNamedByTheMomentInUtc)
{
    // 12:00:00 at three hours ahead of UTC is 09:00:00 UTC, hence 090000 in the name.
    const QDateTime moment(QDate(2024, 3, 15), QTime(12, 0, 0), Qt::OffsetFromUTC, 3 * 3600);
    EXPECT_EQ(HandOverRecords::ReturnedSignatureName(u"a.xml"_s, moment), u"a.xml [2024.03.15 090000].p7s"_s);
}

} // namespace
