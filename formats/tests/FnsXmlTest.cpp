// The XML tree under the readers and writers: hostile and broken input, lookups, text crossing the boundary.

#include "FnsXml.h"
#include "FnsLegacyInvoice.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "FnsUpd501.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray kBuyerHead = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    + Cp1251::encode(u"<Файл ИдФайл=\"ON_SCHFDOPPOK_A_B_20240101_00000000-0000-0000-0000-000000000000\" "
                     u"ВерсФорм=\"5.01\">\n<СвУчДокОбор ИдОтпр=\"2VQ1\" ИдПол=\"2VQ2\"/>\n"
                     u"<ИнфПок КНД=\"1115126\" ДатаИнфПок=\"01.02.2024\">\n"_s);

struct Malformed
{
    const char* name;
    // A QByteArray carries its own length, which the case with a zero byte in the middle needs.
    QByteArray bytes;
    QString readerText; // what the reader's error text holds after "Чтение документа: "
};

// Every element is closed again, so depth is the sole fault: a depth of 2 gives <a><a></a></a>.
QByteArray deepDocument(int depth)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

std::vector<Malformed> malformedCases()
{
    return {
        {"truncated", kBuyerHead + Cp1251::encode(u"<ИдИнфПрод ИдФайлИнфПр=\"x"_s), u"файл оборван"_s},
        {"cp1251_declared_utf8",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                + Cp1251::encode(u"<Файл ИдФайл=\"ON_SCHFDOPPOK_\"><ИнфПок/></Файл>"_s),
            u"кодировке UTF-8"_s},
        {"byte_the_code_page_lacks", kBuyerHead + "<\x98/>", u"байты, которых нет в объявленной кодировке"_s},
        {"unknown_encoding", "<?xml version=\"1.0\" encoding=\"x-nonsense\"?>\n<a/>", u"не поддерживается"_s},
        {"dtd_with_entities",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;\">"
            "<!ENTITY z \"&y;&y;&y;&y;&y;&y;\">]>\n<a b=\"&z;\">&z;</a>",
            u"DTD"_s},
        {"external_entity",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<a>&e;</a>", u"DTD"_s},
        {"external_dtd", "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\">\n<a/>",
            u"DTD"_s},
        {"undeclared_entity", "<?xml version=\"1.0\"?>\n<a>&nbsp;</a>", u"неизвестную сущность 'nbsp'"_s},
        {"nested_10000_deep", deepDocument(10000), u"вложенность"_s},
        // Faults the parser meets only as a consequence: the cause and its own line are named.
        {"zero_byte", kBuyerHead + "<A B=\"ab" + QByteArray(1, '\0') + "cd\"/>\n" + Cp1251::encode(u"</ИнфПок>"_s),
            u"нулевой байт (символ с кодом 0), в XML он недопустим (строка 5)"_s},
        {"value_over_the_limit",
            kBuyerHead + "<A/>\n<B C=\"" + QByteArray(10000001, 'A') + "\"/>\n<D/>\n" + Cp1251::encode(u"</ИнфПок>"_s),
            u"значение длиннее 10 000 000 байт (атрибут или текст элемента): такие значения не читаются (строка 6)"_s},
        {"not_utf8_after_the_end", QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\n</a>\n\xFF\xFE\n"),
            u"текст не соответствует объявленной кодировке UTF-8, байты: 0xFF 0xFE 0x0A (строка 4)"_s},
        {"a_surrogate_in_utf8", QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>x\xED\xA0\x80</a>"),
            u"текст не соответствует объявленной кодировке UTF-8, байты: 0xED 0xA0 0x80 0x3C (строка 2)"_s},
        {"code_page_text_without_a_declaration",
            Cp1251::encode(u"<Файл ИдФайл=\"ON_SCHFDOPPOK_\">\n<ИнфПок/></Файл>"_s),
            u"кодировка не объявлена, а текст не в UTF-8, байты: 0xD4 0xE0 0xE9 0xEB (строка 1)"_s},
    };
}

} // namespace

// One faulty file goes through three readers, both ways of loading and the schema check. They have
// to agree that it is broken, each with its own opening words.
TEST(FnsXmlMalformed, EveryReaderAndTheSchemaCheckReportTheFault)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const QString xsd = copyXsd(home, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    for (const Malformed& c : malformedCases()) {
        SCOPED_TRACE(c.name);
        const QString path = home.path(QString::fromLatin1(c.name) + u".xml"_s);
        writeBytes(path, c.bytes);
        QString error;

        TSCHFDOPPOK buyer;
        EXPECT_FALSE(ON_SCHFDOPPOK_Read(path, buyer, error));
        EXPECT_TRUE(error.startsWith(u"Чтение документа: "_s)) << s(error);
        EXPECT_TRUE(error.contains(c.readerText)) << s(error);

        // The file is not of this reader's kind, nor of the next one's. The fault must still be
        // reported as a reading error, since the text fails to parse before the title is looked
        // at.
        TSCHFDOPPR seller;
        EXPECT_FALSE(ON_SCHFDOPPR_Read(path, seller, error));
        EXPECT_TRUE(error.startsWith(u"Чтение документа: "_s)) << s(error);

        TInvoiceInfo invoice;
        EXPECT_FALSE(ON_SFAKT_Read(path, invoice, error));
        EXPECT_TRUE(error.startsWith(u"Чтение документа: "_s)) << s(error);

        // A page's load, which reads the file in pieces and cuts a long table, names the same fault.
        FnsXml::RowCut cut;
        // In two of the cases an A element stands inside ИнфПок, so the cut meets a real row just
        // before or at the fault. Dropping rows must not shift the reported line.
        cut.table = u"ИнфПок"_s;
        cut.row = u"A"_s;
        cut.keepRows = 1;
        FnsXml::Document whole;
        FnsXml::Document pieces;
        QString wholeError;
        QString piecesError;
        EXPECT_EQ(whole.loadFile(path, wholeError), FnsXml::Document::LoadResult::Error);
        EXPECT_EQ(pieces.loadFile(path, cut, piecesError), FnsXml::Document::LoadResult::Error);
        // The whole text is compared, line number included, so loading in pieces may not word the
        // fault differently.
        EXPECT_EQ(piecesError, wholeError);

        // The schema check has its own layout: a heading, then the line and the text of the fault,
        // each on a new line after CR LF.
        EXPECT_FALSE(Check_XML(path, xsd, error));
        EXPECT_TRUE(error.startsWith(u"Ошибка в XML: "_s)) << s(error);
        EXPECT_TRUE(error.contains(u"\r\nСтрока ["_s)) << s(error);
        EXPECT_TRUE(error.contains(u"\r\nТекст: "_s)) << s(error);
    }
}

TEST(FnsXmlMalformed, EntityDeclarationsAreNeverExpanded)
{
    // The doctype is refused before its declarations are read, so no entity text reaches any value.
    TempHome home;
    const QString path = home.path(u"e.xml"_s);
    // The entity is used both in an attribute and in element text, the two places where a value
    // could pick it up.
    writeBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"SECRET\">]>\n<a b=\"&e;\">&e;</a>");
    FnsXml::Document doc;
    QString error;
    EXPECT_EQ(doc.loadFile(path, error), FnsXml::Document::LoadResult::Error);
    // A failed load leaves no partial tree behind.
    EXPECT_TRUE(doc.root().isNull());
    EXPECT_FALSE(error.contains(u"SECRET"_s));
}

TEST(FnsXmlMalformed, EmptyAndMissingFiles)
{
    TempHome home;
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // None of these has a root element. That counts as "nothing in the file", with its own message
    // and the result Empty, not as malformed XML. Even a lone declaration falls under this.
    for (const Case& c : {Case {"empty", QByteArray()}, Case {"blank", QByteArray(" \r\n\t ")},
             Case {"declaration_only", QByteArray("<?xml version=\"1.0\"?>\n")}}) {
        SCOPED_TRACE(c.name);
        const QString path = home.path(QString::fromLatin1(c.name));
        writeBytes(path, c.bytes);
        TSCHFDOPPOK rec;
        QString error;
        EXPECT_FALSE(ON_SCHFDOPPOK_Read(path, rec, error));
        EXPECT_EQ(error, u"Нет информации в XML"_s);
        TKorInvoiceInfo kor;
        EXPECT_FALSE(ON_KORSFAKT_Read(path, kor, error));
        EXPECT_EQ(error, u"Нет информации в XML"_s);
        // A default RowCut names no table or row; loading in pieces must still tell Empty from
        // Error.
        FnsXml::RowCut cut;
        FnsXml::Document pieces;
        EXPECT_EQ(pieces.loadFile(path, cut, error), FnsXml::Document::LoadResult::Empty);
    }
    TSCHFDOPPOK rec;
    QString error;
    const QString missing = home.path(u"none.xml"_s);
    EXPECT_FALSE(ON_SCHFDOPPOK_Read(missing, rec, error));
    // A missing file has its own message, ending in the path, so it is not mistaken for an empty
    // one.
    EXPECT_EQ(error, u"Не найден файл: "_s + missing);
}

// The name x is used at several depths, and for the root too, so that each lookup gives a
// different id.
TEST(FnsXmlNode, FindIsDepthFirstBelowTheElementAndChildrenAreDirect)
{
    FnsXml::Document doc;
    QString error;
    ASSERT_EQ(
        doc.loadBytes("<x id=\"root\"><a><x id=\"deep\"/></a><x id=\"direct\"/><b><x id=\"later\"/></b></x>", error),
        FnsXml::Document::LoadResult::Ok);
    const FnsXml::Node root = doc.root();
    // find goes down into <a> before it looks at the next sibling, so "deep" wins over the nearer
    // "direct". The root is also named x but is not a match for its own search.
    EXPECT_EQ(root.find(u"x"_s).attr(u"id"_s), u"deep"_s);
    EXPECT_EQ(root.child(u"x"_s).attr(u"id"_s), u"direct"_s);
    ASSERT_EQ(root.children(u"x"_s).size(), 1u);
    EXPECT_EQ(root.find(u"b"_s).find(u"x"_s).attr(u"id"_s), u"later"_s);
    EXPECT_TRUE(root.find(u"b"_s).find(u"a"_s).isNull()); // siblings of b are not below it
    EXPECT_TRUE(root.find(u"missing"_s).isNull());
    // Lookups on a null node give null nodes and null strings, so chains such as
    // find().find().attr() need no check at each step.
    EXPECT_TRUE(FnsXml::Node().find(u"x"_s).isNull());
    EXPECT_EQ(FnsXml::Node().attr(u"id"_s), QString());
    EXPECT_EQ(root.attr(QString()), QString());
}

TEST(FnsXmlWriter, ValuesSurviveTheTripThroughWindows1251)
{
    // Markup characters are escaped, not parsed; an already escaped text stays as typed; characters the
    // code page lacks become character references and come back as they were.
    const QString values[] = {u"ООО \"Ромашка\" & <сыновья> 'и' партнёры"_s, u"&amp; уже"_s, u"€ № «»"_s,
        u"Ω и \U0001F600"_s, u"  пробелы  "_s};
    TempHome home;
    FnsXml::Document doc = FnsXml::Document::create(u"Файл"_s);
    // Out writes into the tree that doc owns, so what is added through it is what saveAtomic
    // stores.
    const FnsXml::Out root(doc.root().raw());
    for (int i = 0; i < int(std::size(values)); ++i) {
        const FnsXml::Out e = root.add(u"Знач"_s);
        // Each value goes in twice, as an attribute and as text, because the two are escaped by
        // different rules. The last value also shows that outer spaces are not trimmed.
        e.set(u"А"_s, values[i]);
        e.setText(values[i]);
    }
    const QString path = home.path(u"out.xml"_s);
    QString error;
    ASSERT_TRUE(doc.saveAtomic(path, error)) << s(error);
    const QByteArray bytes = readBytes(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    EXPECT_TRUE(bytes.contains(Cp1251::encode(u"Ромашка"_s)));
    // Ω is U+03A9, 937 in decimal, and windows-1251 has no byte for it.
    EXPECT_TRUE(bytes.contains("&#937;"));

    FnsXml::Document back;
    ASSERT_EQ(back.loadFile(path, error), FnsXml::Document::LoadResult::Ok) << s(error);
    const std::vector<FnsXml::Node> nodes = back.root().children(u"Знач"_s);
    // Fatal, because the loop below indexes values by the number of nodes.
    ASSERT_EQ(nodes.size(), std::size(values));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].attr(u"А"_s), values[i]);
        EXPECT_EQ(nodes[i].text(), values[i]);
    }
}

// The emoji takes two UTF-16 code units but counts as one character, so it fits an upper bound of
// 1 below. Measuring with QString::size() would drop it.
TEST(FnsXmlWriter, BoundsCountCharactersNotCodeUnits)
{
    EXPECT_EQ(FnsXml::CharCount(u"\U0001F600"_s), 1);
    EXPECT_EQ(FnsXml::CharCount(u"ёж"_s), 2);
    FnsXml::Document doc = FnsXml::Document::create(u"r"_s);
    const FnsXml::Out root(doc.root().raw());
    root.opt(u"one"_s, u"\U0001F600"_s, 1, 1);
    // Three characters against a maximum of 2: the attribute is left out whole, not shortened. The
    // same happens to an empty value with a minimum of 1 and to eight digits where exactly nine
    // are required.
    root.opt(u"tooLong"_s, u"абв"_s, 1, 2);
    root.opt(u"empty"_s, QString(), 1, 2);
    root.exact(u"kpp"_s, u"12345678"_s, 9);
    // Unlike opt and exact, set has no bounds and writes the attribute even when the value is
    // empty.
    root.set(u"always"_s, QString());
    const FnsXml::Node n = doc.root();
    EXPECT_TRUE(n.hasAttr(u"one"_s));
    EXPECT_FALSE(n.hasAttr(u"tooLong"_s));
    EXPECT_FALSE(n.hasAttr(u"empty"_s));
    EXPECT_FALSE(n.hasAttr(u"kpp"_s));
    EXPECT_TRUE(n.hasAttr(u"always"_s));
}
