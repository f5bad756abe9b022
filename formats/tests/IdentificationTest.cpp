/*
 * Checks how a document's kind, participants and attribute values are recognised from the text or
 * the name of its file. The kind tests write small or carefully padded files to a temporary
 * directory, ask Get_PrimeDocType for the kind and compare it with a stored code; the second
 * argument is the answer for a file that cannot be recognised. Recognition goes by identifier
 * prefix first, then for many prefixes by a function or correction attribute. The remaining tests
 * cover the splitting of identifiers, the coding of XML entities and the list of kinds put into a
 * query.
 */
#include "Cp1251.h"
#include "DocKinds.h"
#include "UNIT_XML.h"
#include "Unit_Const.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What follows the prefix in an identifier: two participants, the date and a GUID. The GUID is the
// last 36 characters, which kTail.right(36) relies on further down.
const QString kTail = u"2VQ5_2VQ7_20210201_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;

// A tiny windows-1251 FNS file: the declaration, the Файл element with its ИдФайл, then a Документ line.
QString writeFile(const TempHome& home, const QString& name, const QString& ident, const QString& documentLine)
{
    const QString text = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\""_s + ident
        + u"\" ВерсФорм=\"5.01\">\r\n"_s + documentLine + u"\r\n</Файл>\r\n"_s;
    QFile file(home.path(name));
    // A non-fatal check, because the fatal ASSERT macros can be used only in functions returning
    // void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Cp1251::encode(text));
    // The file is closed, and so flushed, when it goes out of scope on return. The caller can read
    // it straight away.
    return home.path(name);
}

// Gives an opening tag with the function in double quotes, the form the recognition searches for.
// The caller decides whether to close it.
QString doc(const QString& function)
{
    return u"<Документ КНД=\"1115131\" Функция=\""_s + function + u"\">"_s;
}

struct TypeCase
{
    const char16_t* prefix;
    const char16_t* documentLine;
    // Passed as the fallback. Rows with 80 here and 0 expected show that once a prefix is known,
    // an unknown function does not bring the fallback back.
    int defaultCode;
    int expected;
};

// Prefixes include the final underscore, which keeps ON_NSCHFDOPPR_ apart from ON_NSCHFDOPPRPROS_.
// Families differ on an unknown function: ON_SCHFDOPPR_ gives 0, while ON_NSCHFDOPPR_ falls back
// to its invoice code, so "Иное" gives 160. For ON_SFAKT_ a correction number turns 1 into 3. A
// new kind needs a row for each function it accepts and one for a value it does not.
const TypeCase kTypeCases[] = {
    {u"ON_SFAKT_", u"<Документ/>", 0, 1}, {u"ON_SFAKT_", u"<СвСчФ НомИспрСчФ=\"1\"/>", 0, 3},
    {u"ON_KORSFAKT_", u"<Документ/>", 0, 2}, {u"ON_KORSFAKT_", u"<СвКСчФ НомИспрКСчФ=\"2\"/>", 0, 4},
    {u"DP_PDOTPR_", u"", 0, 10}, {u"DP_PDPOL_", u"", 0, 11}, {u"ON_SCHFDOPPR_", u"<Документ Функция=\"СЧФ\">", 0, 20},
    {u"ON_SCHFDOPPR_", u"<Документ Функция=\"СЧФДОП\">", 0, 21},
    {u"ON_SCHFDOPPR_", u"<Документ Функция=\"ДОП\">", 0, 23},
    {u"ON_SCHFDOPPR_", u"<Документ Функция=\"НЕТ\">", 80, 0}, // outside the table: 0 whatever the default
    {u"ON_SCHFDOPPR_", u"<Документ Функция='СЧФ'>", 80, 0}, // not the attribute form searched for
    {u"ON_SCHFDOPPOK_", u"<Документ ФункцияПр=\"СЧФДОП\">", 0, 22}, // function of the seller's title
    {u"ON_SCHFDOPPOK_", u"<Документ ФункцияПр=\"ДОП\">", 0, 24},
    {u"ON_SCHFDOPPOK_", u"<Документ ФункцияПр=\"\">", 5, 0},
    {u"ON_KORSCHFDOPPR_", u"<Документ Функция=\"КСЧФ\">", 0, 25},
    {u"ON_KORSCHFDOPPR_", u"<Документ Функция=\"КСЧФДИС\">", 0, 26},
    {u"ON_KORSCHFDOPPR_", u"<Документ Функция=\"ДИС\">", 0, 28},
    {u"ON_KORSCHFDOPPOK_", u"<Документ ФункцияПр=\"КСЧФДИС\">", 0, 27},
    {u"ON_KORSCHFDOPPOK_", u"<Документ ФункцияПр=\"ДИС\">", 0, 29}, {u"DP_IAKTPRM_", u"", 0, 30},
    {u"DP_ZAKTPRM_", u"", 0, 31}, {u"DP_CAKTPRM_", u"", 0, 32}, {u"DP_REZRUISP_", u"", 0, 33},
    {u"DP_REZRUZAK_", u"", 0, 34}, {u"DP_OTORG12_", u"", 0, 50}, {u"DP_PTORG12_", u"", 0, 51},
    {u"DP_CTORG12_", u"", 0, 52}, {u"DP_TOVTORGPR_", u"", 0, 58}, {u"DP_TOVTORGPOK_", u"", 0, 59},
    {u"DP_UVUTOCH_", u"<Документ КНД=\"1115113\">", 0, 70},
    {u"DP_UVUTOCH_", u"<Документ КНД='1115113'>", 0, 80}, // single quotes are not the marker
    {u"DP_PRANNUL_", u"", 0, 71}, {u"DP_IZVPOL_", u"", 0, 82},
    {u"ON_NSCHFDOPPR_", u"<Документ Функция=\"СЧФ\">", 0, 160},
    {u"ON_NSCHFDOPPR_", u"<Документ Функция=\"СЧФДОП\">", 0, 161},
    {u"ON_NSCHFDOPPR_", u"<Документ Функция=\"ДОП\">", 0, 163},
    {u"ON_NSCHFDOPPR_", u"<Документ Функция=\"СвЗК\">", 0, 161},
    {u"ON_NSCHFDOPPR_", u"<Документ Функция=\"СвРК\">", 0, 161},
    {u"ON_NSCHFDOPPR_", u"<Документ Функция=\"Иное\">", 0, 160},
    {u"ON_NSCHFDOPPOK_", u"<Документ ФункцияПр=\"ДОП\">", 0, 164},
    {u"ON_NSCHFDOPPOK_", u"<Документ ФункцияПр=\"СЧФДОП\">", 0, 162},
    {u"ON_NSCHFDOPPRPROS_", u"<Документ Функция=\"СЧФДОП\">", 0, 171},
    {u"ON_NSCHFDOPPRPROS_", u"<Документ Функция=\"ДОП\">", 0, 173},
    {u"ON_NSCHFDOPPRPROS_", u"<Документ Функция=\"СЧФ\">", 0, 170},
    {u"ON_NSCHFDOPPOKPROS_", u"<Документ Функция=\"ДОП\">", 0, 174},
    {u"ON_NSCHFDOPPOKPROS_", u"<Документ Функция=\"СЧФДОП\">", 0, 172},
    {u"ON_NSCHFDOPPRMARK_", u"<Документ Функция=\"СЧФДОП\">", 0, 181},
    {u"ON_NSCHFDOPPRMARK_", u"<Документ Функция=\"ДОП\">", 0, 183},
    {u"ON_NSCHFDOPPRMARK_", u"<Документ Функция=\"\">", 0, 180},
    {u"ON_NSCHFDOPPOKMARK_", u"<Документ Функция=\"ДОП\">", 0, 184},
    {u"ON_NSCHFDOPPOKMARK_", u"<Документ Функция=\"СЧФ\">", 0, 182},
    {u"ON_NKORSCHFDOPPR_", u"<Документ Функция=\"КСЧФ\">", 0, 165},
    {u"ON_NKORSCHFDOPPR_", u"<Документ Функция=\"КСЧФДИС\">", 0, 166},
    {u"ON_NKORSCHFDOPPR_", u"<Документ Функция=\"ДИС\">", 0, 168},
    {u"ON_NKORSCHFDOPPR_", u"<Документ Функция=\"СЧФ\">", 80, 0},
    {u"ON_NKORSCHFDOPPOK_", u"<Документ Функция=\"КСЧФДИС\">", 0, 167},
    {u"ON_NKORSCHFDOPPOK_", u"<Документ Функция=\"ДИС\">", 0, 169},
    {u"ON_NKORSCHFDOPPOK_", u"<Документ Функция=\"КСЧФ\">", 80, 0},
    {u"ON_NKORSCHFDOPPRPROS_", u"<Документ Функция=\"КСЧФ\">", 0, 175},
    {u"ON_NKORSCHFDOPPRPROS_", u"<Документ Функция=\"КСЧФДИС\">", 0, 176},
    {u"ON_NKORSCHFDOPPRPROS_", u"<Документ Функция=\"ДИС\">", 0, 178},
    {u"ON_NKORSCHFDOPPOKPROS_", u"<Документ Функция=\"КСЧФДИС\">", 0, 177},
    {u"ON_NKORSCHFDOPPOKPROS_", u"<Документ Функция=\"ДИС\">", 0, 179},
    {u"ON_NKORSCHFDOPPRMARK_", u"<Документ Функция=\"КСЧФ\">", 0, 185},
    {u"ON_NKORSCHFDOPPRMARK_", u"<Документ Функция=\"КСЧФДИС\">", 0, 186},
    {u"ON_NKORSCHFDOPPRMARK_", u"<Документ Функция=\"ДИС\">", 0, 188},
    {u"ON_NKORSCHFDOPPOKMARK_", u"<Документ Функция=\"КСЧФДИС\">", 0, 187},
    {u"ON_NKORSCHFDOPPOKMARK_", u"<Документ Функция=\"ДИС\">", 0, 189},
    // no known prefix: the caller's default
    {u"DP_INFSOOB_", u"", 80, 80},
    {u"on_schfdoppr_", u"<Документ Функция=\"СЧФ\">", 7, 7}, // prefixes are case-sensitive
    {u"X_ON_SFAKT_", u"", 0, 0}, // only at position 1
};

} // namespace

TEST(Get_PrimeDocType, TypeTable)
{
    TempHome home;
    int n = 0;
    for (const TypeCase& c : kTypeCases) {
        const QString prefix = QString::fromUtf16(c.prefix);
        const QString line = QString::fromUtf16(c.documentLine);
        // Each row gets a file of its own (f1.xml, f2.xml and so on), so no answer can come from
        // the text of an earlier row.
        const QString file = writeFile(home, u"f"_s + QString::number(++n) + u".xml"_s, prefix + kTail, line);
        EXPECT_EQ(Get_PrimeDocType(file, DocKind::FromStored(c.defaultCode)), DocKind::FromStored(c.expected))
            << prefix.toStdString() << " " << line.toStdString() << " default " << c.defaultCode;
    }
}

TEST(Get_PrimeDocType, WhereTheMarkersStand)
{
    TempHome home;
    // the identifier on line 10 is found, on line 11 it is not
    const QString nine = QString(u"<!-- -->\r\n"_s).repeated(8);
    const QString ten = QString(u"<!-- -->\r\n"_s).repeated(9);
    for (const auto& [filler, expected] : {std::pair {nine, 21}, std::pair {ten, 80}}) {
        QFile file(home.path(u"lines.xml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"_s + filler
            + u"<Файл\tИдФайл=\"ON_SCHFDOPPR_"_s + kTail + u"\">\r\n"_s + doc(u"СЧФДОП"_s) + u"</Файл>"_s));
        // Closed before the call, since buffered text might not be on disk yet.
        file.close();
        EXPECT_EQ(Get_PrimeDocType(home.path(u"lines.xml"_s), DocKind::FromStored(80)), DocKind::FromStored(expected));
    }

    // line breaks of every kind count, and a function written on a line of its own is found
    QFile file(home.path(u"breaks.xml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A lone CR, a lone LF and CR LF each end a line here. ИдФайл follows a space and Функция a
    // tab, and both count as separate attribute names.
    file.write(Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r<Файл\n ИдФайл=\"ON_NSCHFDOPPR_"_s
        + kTail + u"\">\r\n<Документ\r\n\tФункция=\"ДОП\"/></Файл>"_s));
    file.close();
    EXPECT_EQ(Get_PrimeDocType(home.path(u"breaks.xml"_s), DocKinds::None), DocKind::FromStored(163));

    // a CR LF pair split between two blocks of the line reader is one line break: the identifier on line 10
    // is still found
    QByteArray first = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><!--";
    first += QByteArray(64 * 1024 - 1 - first.size() - 3, 'x') + "-->\r";
    ASSERT_EQ(first.size(), 64 * 1024);
    QFile split(home.path(u"split.xml"_s));
    ASSERT_TRUE(split.open(QIODevice::WriteOnly));
    split.write(first + "\n" + QByteArray("<!-- -->\r\n").repeated(8)
        + Cp1251::encode(u"<Файл ИдФайл=\"DP_REZRUISP_"_s + kTail + u"\"/>"_s));
    split.close();
    EXPECT_EQ(Get_PrimeDocType(home.path(u"split.xml"_s), DocKinds::None), DocKind::FromStored(33));

    // A missing file and an empty path both give the caller's fallback, not an error.
    EXPECT_EQ(Get_PrimeDocType(home.path(u"missing.xml"_s), DocKind::FromStored(80)), DocKind::FromStored(80));
    EXPECT_EQ(Get_PrimeDocType(QString(), DocKind::FromStored(5)), DocKind::FromStored(5));
}

TEST(Get_PrimeDocType, MarkersBetweenThePiecesOfALargeFile)
{
    // The text is searched a piece of 1 MiB at a time: a marker, a value or a character split between two
    // pieces is found as in the whole text.
    constexpr int kPiece = 1 << 20;
    TempHome home;
    struct Case
    {
        const char* name;
        QString ident;
        QString marker; // put so that the first piece ends `before` bytes into it
        // Counted in bytes of the chosen encoding, not in characters.
        int before;
        bool utf8;
        int expected;
    };
    // The leading space belongs to the marker: an attribute name is recognised by the blank before
    // it, and the first case separates the two.
    const QString function = u" Функция=\"ДОП\""_s;
    // In windows-1251 the space is byte 1, the name bytes 2 to 8, "=" and the quote 9 and 10, ДОП
    // 11 to 13 and the closing quote 14. So 11 cuts after Д and 13 just before the closing quote.
    // In UTF-8 a Cyrillic letter takes two bytes, the value starts at byte 18, and cutting there
    // splits Д itself.
    const Case cases[] = {
        {"the blank before the name ends the piece", u"ON_SCHFDOPPR_"_s, function, 1, false, 23},
        {"the name split", u"ON_SCHFDOPPR_"_s, function, 5, false, 23},
        {"the value split", u"ON_SCHFDOPPR_"_s, function, 11, false, 23},
        {"the closing quote in the next piece", u"ON_SCHFDOPPR_"_s, function, 13, false, 23},
        {"a letter of the value split in UTF-8", u"ON_SCHFDOPPR_"_s, function, 18, true, 23},
        {"a correction number split", u"ON_SFAKT_"_s, u" НомИспрСчФ=\"1\""_s, 6, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString head = u"<?xml version=\"1.0\" encoding=\""_s + (c.utf8 ? u"utf-8"_s : u"windows-1251"_s)
            + u"\"?>\r\n<Файл ИдФайл=\""_s + c.ident + kTail + u"\">\r\n<!--"_s;
        const auto encode = [&c](const QString& text) { return c.utf8 ? text.toUtf8() : Cp1251::encode(text); };
        QByteArray bytes = encode(head);
        const QByteArray marker = encode(c.marker);
        const int split = c.before;
        // Fills up to kPiece - split bytes, with 3 of them for the "-->" that ends the comment
        // opened in the head. The marker starts right there, so its first `split` bytes fall in
        // the first piece and the rest in the second.
        bytes += QByteArray(kPiece - bytes.size() - 3 - split, 'x') + "-->";
        bytes += marker + encode(u"/></Файл>"_s);
        // Guards the arithmetic: if the padding were off, the marker would lie within one piece
        // and the case would pass without testing anything.
        ASSERT_EQ(bytes.mid(kPiece - split, marker.size()), marker);
        QFile file(home.path(u"large.xml"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(Get_PrimeDocType(home.path(u"large.xml"_s), DocKinds::None), DocKind::FromStored(c.expected));
    }
}

TEST(Get_PrimeDocType, PublishedSamplesInBothEncodings)
{
    QV_NEEDS_SHARED_DATA();
    EXPECT_EQ(
        Get_PrimeDocType(SharedTestData(u"fns/samples/upd_example.xml"_s), DocKinds::None), DocKind::FromStored(161));
    EXPECT_EQ(Get_PrimeDocType(SharedTestData(u"fns/samples/upd_example_utf8.xml"_s), DocKinds::None),
        DocKind::FromStored(161));
    EXPECT_EQ(
        Get_PrimeDocType(SharedTestData(u"fns/samples/upd-schf.xml"_s), DocKinds::None), DocKind::FromStored(160));
    QString ident;
    // The identifier comes from the content: the file itself is called upd_example_utf8.xml.
    Get_IdentFileName(SharedTestData(u"fns/samples/upd_example_utf8.xml"_s), ident);
    EXPECT_TRUE(ident.startsWith(u"ON_NSCHFDOPPR_2BM-5009876546-500901001-000000000000000000001_"_s))
        << ident.toStdString();
}

TEST(Get_XMLTagValue, ReadsTheFirstNonEmptyValue)
{
    TempHome home;
    QFile file(home.path(u"t.xml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Cp1251::encode(u"<a Номер=\"\"/>\r\n<b XНомер=\"1\"/>\r\n<c\tНомер=\"15\"/>\r\n<d Номер=\"16\"/>"_s));
    file.close();
    QString value;
    Get_XMLTagValue(home.path(u"t.xml"_s), u"Номер"_s, 10, value);
    EXPECT_EQ(value, u"15"_s);
    // The number is how many lines are searched. Two lines hold no usable value, and the 15 left
    // in the variable by the previous call has to be cleared.
    Get_XMLTagValue(home.path(u"t.xml"_s), u"Номер"_s, 2, value);
    EXPECT_EQ(value, QString());
    // the lines read as UTF-8 on request find nothing in windows-1251 bytes
    Get_XMLTagValue(home.path(u"t.xml"_s), u"Номер"_s, 10, value, true);
    EXPECT_EQ(value, QString());
}

// These are names without files behind them, so the name itself is split. The next test covers a
// file that exists.
TEST(Get_USERS_FromFileName, SplitsNames)
{
    struct Case
    {
        const char16_t* name;
        bool result;
        const char16_t *sender, *recipient, *date, *guid;
    };
    // The recipient comes first in a name and the sender second, except in the legacy answer
    // titles, where it is the other way round. The prefix is matched whatever its case, unlike in
    // Get_PrimeDocType. In the wrong-GUID case an underscore replaces the first hyphen, yet the
    // participants, the date and all 36 characters still come out. The last name is too short, so
    // nothing is filled.
    const Case cases[] = {
        {u"ON_SFAKT_2VQ5_2VQ7_20210201_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C.xml", true, u"2VQ7", u"2VQ5", u"20210201",
            u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"},
        // the legacy answer titles are named from the other side
        {u"DP_ZAKTPRM_2VQ5_2VQ7_20210201_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C.xml", true, u"2VQ5", u"2VQ7", u"20210201",
            u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"},
        {u"dp_ptorg12_2VQ5_2VQ7_20210201_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C.XML", true, u"2VQ5", u"2VQ7", u"20210201",
            u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"},
        {u"ON_NSCHFDOPPR_2BM-7701234560-770101001-000000000000000000002_2VQ10_20240105_3F2A9C1E-5B7D-4E8A-9C0B-"
         u"1D2E3F4A5B6C.xml",
            true, u"2VQ10", u"2BM-7701234560-770101001-000000000000000000002", u"20240105",
            u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"},
        // a GUID of the wrong form: false, the rest filled
        {u"ON_SFAKT_2VQ5_2VQ7_20210201_3F2A9C1E_5B7D-4E8A-9C0B-1D2E3F4A5B6C.xml", false, u"2VQ7", u"2VQ5", u"20210201",
            u"3F2A9C1E_5B7D-4E8A-9C0B-1D2E3F4A5B6C"},
        // 53 characters without ".xml"
        {u"ON_SFAKT_2V_2_20210201_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F.xml", false, u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        QString sender, recipient, date, guid;
        EXPECT_EQ(Get_USERS_FromFileName(name, sender, recipient, date, guid), c.result) << name.toStdString();
        EXPECT_EQ(sender, QString::fromUtf16(c.sender)) << name.toStdString();
        EXPECT_EQ(recipient, QString::fromUtf16(c.recipient)) << name.toStdString();
        EXPECT_EQ(date, QString::fromUtf16(c.date)) << name.toStdString();
        EXPECT_EQ(guid, QString::fromUtf16(c.guid)) << name.toStdString();
    }
    // Confirms that the last case really has the length its comment gives; editing the name
    // without this check could move it off the boundary.
    EXPECT_EQ(QString(u"ON_SFAKT_2V_2_20210201_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F"_s).size(), 53);
}

TEST(Get_USERS_FromFileName, ExistingFileIsSplitByItsIdentifierAndIDsLoseTheOperatorCode)
{
    TempHome home;
    // The file name says nothing about the participants, so the identifier inside must be used. It
    // has a lower-case operator code and a stray blank after 2VQ7: both ids lose their first three
    // characters whatever the case, the blank is trimmed, and 7 and 5 remain.
    const QString file
        = writeFile(home, u"renamed.xml"_s, u"ON_SCHFDOPPR_2vq5_2VQ7 _20210201_"_s + kTail.right(36), doc(u"СЧФДОП"_s));
    QString sender, recipient, date, guid;
    EXPECT_TRUE(Get_IDs_FromFileName(file, sender, recipient, date, guid));
    EXPECT_EQ(sender, u"7"_s);
    EXPECT_EQ(recipient, u"5"_s);
    EXPECT_EQ(date, u"20210201"_s);
}

TEST(EntityCoding, CodesOnceAndDecodes)
{
    struct Case
    {
        const char16_t *value, *coded;
    };
    // Entities already in the text are kept, so the ampersand of "&amp;" is not coded again, and
    // "&AMP;" is brought to lower case. The tree writer does the opposite and stores "&amp;" as
    // typed, so a value coded here should not be passed on to it.
    const Case cases[] = {
        {u"ООО \"Ёлка\" & К'", u"ООО &quot;Ёлка&quot; &amp; К&apos;"},
        {u"a &amp; b", u"a &amp; b"}, // already coded: unchanged
        {u"C:\\Monitoring\\CF1\\", u"C:&#092;Monitoring&#092;CF1&#092;"},
        {u"<x>", u"&lt;x&gt;"},
        {u"&AMP;", u"&amp;"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XML_Value(QString::fromUtf16(c.value)), QString::fromUtf16(c.coded))
            << QString::fromUtf16(c.value).toStdString();
        // Coding twice gives the same text as coding once, so callers need not know whether a
        // value has been coded before.
        EXPECT_EQ(XML_Value(XML_Value(QString::fromUtf16(c.value))), QString::fromUtf16(c.coded));
    }
    // All six codes are undone in one call, including the numeric one for the backslash.
    EXPECT_EQ(XML2Value(u"&lt;a&gt; &quot;b&quot; &apos;c&apos; &#092; &amp;"_s), u"<a> \"b\" 'c' \\ &"_s);
}

TEST(FileTypeFilter, ListClause)
{
    // The clause starts with "and" because it is appended to an existing condition. The comparison
    // is exact, down to the space after "4," and the order of the groups. Not every kind that
    // Get_PrimeDocType can return is listed: 10, 11 and 82 are absent. A kind added to the filter
    // has to be added here too.
    EXPECT_EQ(FileTypeFilter(),
        u"and FILETYPE in (1,2,3,4, 20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,50,51,52,58,59,70,71,80,90,"
        u"160,161,162,163,164,170,171,172,173,174,180,181,182,183,184,165,166,167,168,169,175,176,177,178,179,"
        u"185,186,187,188,189)"_s);
}
