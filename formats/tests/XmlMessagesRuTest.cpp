// The refusals of the parser and of the schema check read in Russian: every form libxml2 can give, and what
// the library really says about broken files, documents a schema refuses and schemas that cannot be loaded.

#include "XmlMessagesRu.h"
#include "FnsTestUtil.h"

#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The words of XML itself, which a Russian text names as they are written in a file.
const QStringList kXmlWords {u"xsi:nil"_s, u"xsi:type"_s, u"xml:id"_s, u"xml:lang"_s, u"xml:space"_s, u"xmlns"_s,
    u"XPath"_s, u"XML"_s, u"XSD"_s, u"DTD"_s, u"UTF-8"_s, u"UTF-16"_s, u"UCS-4"_s, u"CDATA"_s, u"#PCDATA"_s,
    u"DOCTYPE"_s, u"NOTATION"_s, u"ATTLIST"_s, u"ENTITY"_s, u"ELEMENT"_s, u"SYSTEM"_s, u"PUBLIC"_s, u"NDATA"_s,
    u"#FIXED"_s, u"EMPTY"_s, u"ANY"_s, u"INCLUDE"_s, u"IGNORE"_s, u"standalone"_s, u"namespace"_s, u"default"_s,
    u"preserve"_s, u"yes"_s, u"no"_s, u"xml"_s, u"HTTP"_s, u"iconv"_s, u"ICU"_s, u"libxml2"_s, u"ID"_s, u"&lt;"_s,
    u"&amp;"_s};

// The Latin words left once quoted names and values, the schema's elements (<simpleType>) and the words of
// XML are taken out.
QStringList englishIn(QString text)
{
    // The parenthesis alternative needs a space after the opening bracket and before the closing
    // one, so a list such as ( А, Б ) is cut out whole, while (annotation?, ...) stays and its
    // words are counted. The angle bracket alternative takes only a bare tag of Latin letters,
    // without attributes or a slash.
    static const QRegularExpression quoted(uR"('[^']*'|"[^"]*"|\{[^}]*\}|\( [^)]* \)|<[A-Za-z]+>)"_s);
    // Quoted parts go first, while their quotes and brackets are still intact; what is inside them
    // may be in Latin letters without counting as English.
    text.remove(quoted);
    QStringList words = kXmlWords;
    // Longer words must be replaced before the shorter ones they contain: if xml went first,
    // xml:lang would turn into :lang and lang would be reported as English. Words of equal length
    // cannot contain one another, so their order does not matter.
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A space is put in place of the word, so the letters on both sides of it do not join into a
    // new word.
    for (const QString& w : words)
        text.replace(w, u" "_s);
    // Two letters are the least that counts as a word. A single Latin letter passes, which the
    // hexadecimal samples such as 1F rely on.
    static const QRegularExpression word(u"[A-Za-z]{2,}"_s);
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // An empty list means that the text reads as Russian; the tests compare the result with an
    // empty QStringList and see the offending words when it differs.
    return found;
}

// A form with its placeholders put in: the English with libxml2's, the Russian with the numbered ones.
QString instantiated(QStringView text, const QStringList& args, bool english)
{
    QString out;
    // Index of the argument the next English placeholder takes. English placeholders carry no
    // numbers and use the arguments in order; the Russian branch leaves this counter alone.
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A percent sign that is the last character has nothing after it to convert, so it is
        // copied as it stands. This check also makes the reads of i + 1 below valid.
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        // A doubled percent sign is an escape in both languages: it gives one sign and uses up no
        // argument.
        if (text.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // A Russian placeholder is a percent sign and one digit counted from 1, so %2 takes
        // args[1]. The Russian may therefore reorder, repeat or drop arguments. A number beyond
        // the list gives an empty string, since value() does not fail on a bad index.
        if (!english) {
            out += args.value(text.at(i + 1).digitValue() - 1);
            ++i;
            continue;
        }
        // Steps over width, precision and the l modifier to the conversion letter: for %.20s, j
        // passes .20 and stops at s. The form must have a letter there, because the loop does not
        // check for the end of the text.
        qsizetype j = i + 1;
        while (text.at(j).isDigit() || text.at(j) == u'.' || text.at(j) == u'l')
            ++j;
        out += args.value(next++);
        // i is left on the conversion letter and the loop's own increment moves past it, so no
        // part of the placeholder gets into the output.
        i = j;
    }
    return out;
}

// Sample arguments each conversion can print: what a %d, %c or %X gives never matches a %s's sample.
QStringList samplesFor(QStringView english)
{
    // The scan here finds placeholders by the same rules as the English branch of instantiated(),
    // so the sample at index k belongs to placeholder k + 1. The two must be changed together, or
    // the samples would shift against the text.
    QStringList args;
    // Number of the placeholder, counted from 1 and built into the samples other than the
    // character one. Different values let a comparison show when two arguments have changed
    // places.
    int n = 0;
    for (qsizetype i = 0; i + 1 < english.size(); ++i) {
        if (english.at(i) != u'%')
            continue;
        // An escaped percent sign prints no argument, so it must not add a sample; both characters
        // are skipped.
        if (english.at(i + 1) == u'%') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (english.at(j).isDigit() || english.at(j) == u'.' || english.at(j) == u'l')
            ++j;
        ++n;
        // The sample follows from this letter and the number: a form with %s, %d and %X in that
        // order gets Имя1, 102 and 3F. The text samples are Cyrillic so that englishIn() does not
        // take them for untranslated words.
        const QChar conversion = english.at(j);
        if (conversion == u'd' || conversion == u'u')
            args << QString::number(100 + n);
        else if (conversion == u'X' || conversion == u'x')
            args << QString::number(n) + u"F"_s;
        else if (conversion == u'c')
            args << u"Ж"_s;
        else
            args << u"Имя"_s + QString::number(n);
        i = j;
    }
    return args;
}

// Builds an English message from each form of the table, passes it through MessageRu and compares
// the result with the Russian form filled with the same samples. A form that is caught by another
// entry, loses an argument or keeps an English word fails here under its own trace.
TEST(XmlMessagesRu, EveryFormOfTheLibraryReadsInRussianWithItsNamesKept)
{
    for (const FnsXml::MessageForm& form : FnsXml::MessageForms()) {
        // No length is given, so the form is read up to its terminating zero.
        const QString english = QString::fromUtf16(form.english);
        SCOPED_TRACE(s(english));
        const QStringList args = samplesFor(english);
        // The line break stands for the one libxml2 puts at the end of its messages. The expected
        // text has none, so MessageRu has to drop it.
        const QString message = instantiated(english, args, true) + u"\n"_s;
        const QString expected = instantiated(QStringView(form.russian), args, false);
        // Each form is reached by its own message, not by one that stands before it in the table.
        EXPECT_EQ(FnsXml::MessageRu(message), expected);
        // The same message behind the lead-in that names an element and an attribute: the lead-in
        // must be translated too, with the quoted names unchanged, and must not hinder the
        // recognition of the form after it.
        EXPECT_EQ(FnsXml::MessageRu(u"Element 'Документ', attribute 'Код': "_s + message),
            u"Элемент 'Документ', атрибут 'Код': "_s + expected);
        EXPECT_EQ(englishIn(expected), QStringList()) << s(expected);
        // Only the library's own notes are left out (a function's name is kept), and the facet's name where
        // the Russian says what the facet asks.
        qsizetype kept = args.size();
        // The comparison is case-sensitive, and the two spellings differ in result: with the
        // capital letter the first argument must survive, with the small one none has to. A form
        // with the capital letter needs at least one placeholder, since args.at(0) is read below.
        if (english.startsWith(u"Internal error: "_s))
            kept = 1;
        else if (english.startsWith(u"internal error: "_s) || english.startsWith(u"Memory allocation failed"_s))
            kept = 0;
        // i is the placeholder's number as the Russian form writes it, hence args.at(i - 1). The
        // exceptions below concern the first argument only; the later ones are still checked.
        for (int i = 1; i <= kept; ++i) {
            // A facet form that ends with facet-valid. is not excepted: there the facet's name
            // must appear in the Russian.
            if (i == 1 && english.startsWith(u"[facet "_s) && !english.endsWith(u"facet-valid."_s))
                continue;
            // The library's own word before "mandates" stands where an argument would.
            if (i == 1 && english.startsWith(u"%s mandates value"_s))
                continue;
            EXPECT_TRUE(expected.contains(args.at(i - 1))) << "argument " << i << " is lost";
        }
    }
}

// The schema every refusal below comes from: one attribute per facet, one element per kind of content.
const char* const kSchema = R"xsd(<?xml version="1.0" encoding="utf-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
 <xs:simpleType name="Три"><xs:restriction base="xs:string"><xs:length value="3"/></xs:restriction></xs:simpleType>
 <xs:element name="Файл">
  <xs:complexType>
   <xs:sequence>
    <xs:element name="А" minOccurs="0">
     <xs:complexType>
      <xs:attribute name="Обяз" type="xs:string" use="required"/>
      <xs:attribute name="Длина" type="Три"/>
      <xs:attribute name="Мин"><xs:simpleType><xs:restriction base="xs:string"><xs:minLength value="2"/>
       </xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Макс"><xs:simpleType><xs:restriction base="xs:string"><xs:maxLength value="3"/>
       </xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Вид"><xs:simpleType><xs:restriction base="xs:string"><xs:enumeration value="один"/>
       <xs:enumeration value="два"/></xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Код"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="\d{3}"/>
       </xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="От"><xs:simpleType><xs:restriction base="xs:integer"><xs:minInclusive value="1"/>
       <xs:maxInclusive value="9"/></xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Между"><xs:simpleType><xs:restriction base="xs:integer"><xs:minExclusive value="1"/>
       <xs:maxExclusive value="9"/></xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Сумма"><xs:simpleType><xs:restriction base="xs:decimal"><xs:totalDigits value="3"/>
       <xs:fractionDigits value="1"/></xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Дата" type="xs:date"/>
      <xs:attribute name="ДатаДок"><xs:simpleType><xs:restriction base="xs:string"><xs:length value="10"/>
       <xs:pattern value="((((0[1-9]{1}|1[0-9]{1}|2[0-8]{1})\.(0[1-9]{1}|1[0-2]{1}))|((29|30)\.(01|0[3-9]{1}|1[0-2]{1}))|(31\.(01|03|05|07|08|10|12)))\.((19|20)[0-9]{2}))|(29\.02\.((19|20)(((0|2|4|6|8)(0|4|8))|((1|3|5|7|9)(2|6)))))"/>
       </xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Время"><xs:simpleType><xs:restriction base="xs:string"><xs:length value="8"/>
       <xs:pattern value="([0-1]{1}[0-9]{1}|2[0-3]{1})\.([0-5]{1}[0-9]{1})\.([0-5]{1}[0-9]{1})"/>
       </xs:restriction></xs:simpleType></xs:attribute>
      <xs:attribute name="Фикс" type="xs:string" fixed="да"/>
     </xs:complexType>
    </xs:element>
    <xs:element name="Б" minOccurs="0"><xs:complexType/></xs:element>
    <xs:element name="В" minOccurs="0">
     <xs:complexType><xs:sequence><xs:element name="Г"/><xs:element name="Д" minOccurs="0"/></xs:sequence>
     </xs:complexType>
    </xs:element>
    <xs:element name="Е" minOccurs="0" type="xs:integer"/>
    <xs:element name="Ж" minOccurs="0" type="Три"/>
   </xs:sequence>
  </xs:complexType>
 </xs:element>
</xs:schema>
)xsd";

// The reason the error text gives, without the line and the source text that follow it.
QString reasonOf(const QString& error)
{
    // Takes the first colon and space, which close the prefix of the error text; colons inside the
    // reason come later and stay in it. The caller has to make sure the prefix is there. For
    // "Ошибка в XML: abc" and a line break, start is 12, end is 17, and the 3 characters from
    // position 14 are returned.
    const qsizetype start = error.indexOf(u": "_s);
    const qsizetype end = error.indexOf(u"\r\n"_s);
    // Without a line break the length is -1, which mid() takes as everything up to the end.
    return error.mid(start + 2, end < 0 ? -1 : end - start - 2);
}

// Handler with the signature libxml2 calls for a structured error. data is the pointer given at
// registration, here the list in libraryMessages().
void keep(void* data, xmlErrorPtr error)
{
    // The text is copied into a QString at once, because the error belongs to the library and need
    // not outlive the call. A null message becomes an empty string, so it still counts as an
    // entry. Trimming takes off the final line break, so MessageRu also gets messages without one.
    static_cast<QStringList*>(data)->append(QString::fromUtf8(error->message ? error->message : "").trimmed());
}

// Every message the library gives while it parses the file and validates it, not only the one a refusal
// reports first.
QStringList libraryMessages(const QByteArray& bytes, const QByteArray& schemaText)
{
    QStringList messages;
    // Registered before the schema is parsed, so complaints about the schema land in the same
    // list, ahead of those about the document.
    xmlSetStructuredErrorFunc(&messages, keep);
    // The context works on the bytes of schemaText, which must stay alive until the parse is over.
    // The library takes sizes as int, hence the casts here and below.
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewMemParserCtxt(schemaText.constData(), int(schemaText.size()));
    xmlSchemaPtr schema = xmlSchemaParse(pctxt);
    // The parser context is needed only for the parse; the schema it produced is a separate object
    // and is freed on its own at the end.
    xmlSchemaFreeParserCtxt(pctxt);
    // A file that is not well-formed gives a null document here, so validation is skipped and the
    // list holds the parser's messages without the schema's refusals. XML_PARSE_NONET keeps the
    // parser from fetching anything over the network.
    if (xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET)) {
        // A schema that failed to parse is null; its messages are already in the list, and there
        // is nothing to validate against.
        if (schema) {
            xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema);
            // The return code is not looked at: the refusals arrive through the handler, and a
            // document can give several.
            xmlSchemaValidateDoc(vctxt, doc);
            xmlSchemaFreeValidCtxt(vctxt);
        }
        // The document is freed after the validation context that worked on it, and the schema
        // after both.
        xmlFreeDoc(doc);
    }
    if (schema)
        xmlSchemaFree(schema);
    // The handler must be taken off before returning, because it holds the address of a local
    // list: a later error, for example inside Check_XML, would otherwise be written through a
    // dangling pointer.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return messages;
}

// Runs each broken document twice: straight through libxml2, to translate each message it gives,
// and through Check_XML, to see the text the user gets. The first run shows which refusal it was,
// the second that the shown reason has no English left.
TEST(XmlMessagesRu, WhatTheLibrarySaysOfBrokenFilesAndRefusedDocumentsReadsInRussian)
{
    struct Case
    {
        // Goes into the trace, so a failure tells which case it came from.
        const char* name;
        QString document; // the file after its declaration
        QString reason; // a part of the Russian of one of the library's messages that shows it is this refusal
    };
    const Case cases[] = {
        // The schema's refusals.
        {"unexpected_among_several", u"<Файл><Х/></Файл>"_s,
            u"Элемент 'Х': элемент здесь не ожидается, ожидается один из ( А, Б, В, Е, Ж )"_s},
        {"unexpected_one", u"<Файл><В><Д/></В></Файл>"_s, u"ожидается ( Г )"_s},
        {"missing_child", u"<Файл><В/></Файл>"_s, u"не хватает дочерних элементов, ожидается ( Г )"_s},
        {"required_attribute", u"<Файл><А/></Файл>"_s, u"Обязательный атрибут 'Обяз' отсутствует"_s},
        {"undeclared_attribute", u"<Файл><А Обяз=\"1\" Лишний=\"1\"/></Файл>"_s,
            u"Атрибут 'Лишний' не допускается схемой"_s},
        {"length", u"<Файл><А Обяз=\"1\" Длина=\"ab\"/></Файл>"_s, u"недопустимая длина 2, требуется 3"_s},
        {"min_length", u"<Файл><А Обяз=\"1\" Мин=\"a\"/></Файл>"_s, u"меньше минимального значения"_s},
        {"max_length", u"<Файл><А Обяз=\"1\" Макс=\"abcd\"/></Файл>"_s, u"наибольшая длина 3"_s},
        {"enumeration", u"<Файл><А Обяз=\"1\" Вид=\"три\"/></Файл>"_s,
            u"значение 'три' недопустимо, допустимые значения: 'один', 'два'"_s},
        {"pattern", u"<Файл><А Обяз=\"1\" Код=\"12\"/></Файл>"_s, u"проверка по шаблону не удалась, шаблон '\\d{3}'"_s},
        // The schemas' date and time patterns are too long to read: the field's form is said instead.
        {"date_pattern", u"<Файл><А Обяз=\"1\" ДатаДок=\"2024-03-15\"/></Файл>"_s,
            u"атрибут 'ДатаДок': значение '2024-03-15' недопустимо, ожидается дата в виде ДД.ММ.ГГГГ"_s},
        {"time_pattern", u"<Файл><А Обяз=\"1\" Время=\"24.00.00\"/></Файл>"_s,
            u"атрибут 'Время': значение '24.00.00' недопустимо, ожидается время в виде ЧЧ.ММ.СС"_s},
        {"min_inclusive", u"<Файл><А Обяз=\"1\" От=\"0\"/></Файл>"_s, u"меньше наименьшего допустимого ('1')"_s},
        {"max_inclusive", u"<Файл><А Обяз=\"1\" От=\"10\"/></Файл>"_s, u"больше наибольшего допустимого ('9')"_s},
        {"min_exclusive", u"<Файл><А Обяз=\"1\" Между=\"1\"/></Файл>"_s, u"должно быть больше '1'"_s},
        {"max_exclusive", u"<Файл><А Обяз=\"1\" Между=\"9\"/></Файл>"_s, u"должно быть меньше '9'"_s},
        {"total_digits", u"<Файл><А Обяз=\"1\" Сумма=\"1234\"/></Файл>"_s, u"больше цифр, чем допускается (3)"_s},
        {"fraction_digits", u"<Файл><А Обяз=\"1\" Сумма=\"1.25\"/></Файл>"_s,
            u"больше цифр после запятой, чем допускается (1)"_s},
        {"not_a_date", u"<Файл><А Обяз=\"1\" Дата=\"31.02.2024\"/></Файл>"_s,
            u"значение '31.02.2024' недопустимо для типа 'xs:date'"_s},
        {"fixed_value", u"<Файл><А Обяз=\"1\" Фикс=\"нет\"/></Файл>"_s, u"фиксированным значением 'да'"_s},
        {"text_in_an_empty_element", u"<Файл><Б>текст</Б></Файл>"_s, u"элемент должен быть пустым"_s},
        {"element_in_an_empty_element", u"<Файл><Б><Г/></Б></Файл>"_s, u"вложенные элементы не допускаются"_s},
        {"text_among_elements", u"<Файл><В>текст<Г/></В></Файл>"_s, u"текст внутри элемента не допускается"_s},
        {"element_text_of_a_number", u"<Файл><Е>много</Е></Файл>"_s, u"недопустимо для типа 'xs:integer'"_s},
        {"element_text_too_long", u"<Файл><Ж>abcd</Ж></Файл>"_s, u"недопустимая длина значения 4, требуется 3"_s},
        {"undeclared_root", u"<Чужой/>"_s, u"схема не описывает корневой элемент документа"_s},
        // The parser's.
        {"tag_mismatch", u"<Файл>\n<А></Б></Файл>"_s, u"не соответствует открывающему тегу А (строка 3)"_s},
        {"cut_short", u"<Файл><А>"_s, u"файл оборван"_s},
        {"lt_in_an_attribute", u"<Файл а=\"<\"/>"_s, u"знак '<' в значении атрибута"_s},
        {"unquoted_attribute", u"<Файл а=1/>"_s, u"значение атрибута должно быть в кавычках"_s},
        {"attribute_twice", u"<Файл а=\"1\" а=\"2\"/>"_s, u"атрибут а указан дважды"_s},
        {"attribute_without_value", u"<Файл а/>"_s, u"у атрибута а нет значения"_s},
        {"bad_character_reference", u"<Файл>&#1;</Файл>"_s, u"ссылка на символ с кодом 1"_s},
        {"ampersand_alone", u"<Файл>A & B</Файл>"_s, u"знак & записывается как &amp;"_s},
        {"double_hyphen", u"<Файл><!-- a -- b --></Файл>"_s, u"два дефиса"_s},
        {"cdata_end_in_text", u"<Файл>]]></Файл>"_s, u"']]>'"_s},
        {"cdata_not_closed", u"<Файл><![CDATA[abc"_s, u"секция CDATA не закрыта"_s},
        {"second_root", u"<Файл/><Б/>"_s, u"лишние данные после конца документа"_s},
        {"no_markup", u"текст"_s, u"не найден начальный тег"_s},
        {"declaration_not_first", u"\n<?xml version=\"1.0\"?><Файл/>"_s, u"только в самом начале файла"_s},
        {"bad_element_name", u"<Файл><1/></Файл>"_s, u"недопустимое имя элемента"_s},
        {"comment_not_closed", u"<Файл><!-- без конца"_s, u"комментарий не закрыт"_s},
    };
    TempHome home;
    const QString xsd = home.path(u"xsd/test.xsd"_s);
    // Check_XML reads the schema from this file, while libraryMessages() gets the same text from
    // memory, so both runs judge by one schema.
    writeBytes(xsd, kSchema);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same doc.xml is overwritten for each case. Reading it back below gives libxml2 the
        // very bytes Check_XML will open.
        const QString doc = writeCp1251Xml(home, u"doc.xml"_s, c.document);
        QStringList russian;
        for (const QString& m : libraryMessages(readBytes(doc), kSchema)) {
            russian << FnsXml::MessageRu(m);
            EXPECT_EQ(englishIn(russian.last()), QStringList()) << s(m);
        }
        // The reason may be in any of the messages, as one mistake can cause several. The line
        // break used for joining keeps a match from running across two of them.
        EXPECT_TRUE(russian.join(u'\n').contains(c.reason)) << s(russian.join(u'\n'));
        // And the text the user is shown.
        QString error;
        // An ASSERT ends the whole test, so the cases after a failed one do not run; the EXPECT
        // checks let the loop go on.
        ASSERT_FALSE(Check_XML(doc, xsd, error));
        // Must come before reasonOf(), which relies on the colon and space of this prefix to find
        // where the reason begins.
        ASSERT_TRUE(error.startsWith(u"Ошибка в XML: "_s)) << s(error);
        EXPECT_EQ(englishIn(reasonOf(error)), QStringList()) << s(error);
    }
}

// Opening tag of a schema as a string literal, so that it joins with the literals next to it into
// one text at compile time. XS_END closes it; a schema without its end is a case of its own below.
#define XS "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
#define XS_END "</xs:schema>"

// The document is well-formed and stays the same, and only the schema changes, so each refusal
// comes from loading the schema. The reason is checked for the expected words and then for
// leftover English.
TEST(XmlMessagesRu, SchemasThatCannotBeLoadedAreToldInRussian)
{
    struct Case
    {
        // Serves both as the trace and as the name of the schema's file, so it must be unique, fit
        // for a file name and in Latin-1.
        const char* name;
        QByteArray schema;
        QString reason;
        QString tag = {}; // the schema's element the reason names
    };
    // Each schema after the first three is well-formed XML with one contradiction. In bad_occurs
    // the minimum 2 exceeds the maximum 1; in not_determinist an element а could belong to either
    // branch of the choice. bad_content gives a tag because its bracketed content model has no
    // spaces inside the brackets, so englishIn() would count its words.
    const Case cases[] = {
        {"include_missing",
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"absent.xsd\"/>"
            "</xs:schema>",
            u"absent.xsd"_s},
        {"not_a_schema", "<html><body/></html>", u"не является XSD-схемой"_s},
        {"schema_cut_short", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">",
            u"файл оборван: не закрыт элемент schema, открытый в строке 1"_s, u"schema"_s},
        // Schemas that read as XML but do not hold together: the place is the schema's element or a part.
        {"type_and_child", XS "<xs:element name=\"a\" type=\"xs:string\"><xs:complexType/></xs:element>" XS_END,
            u"Элемент '{http://www.w3.org/2001/XMLSchema}element': атрибут 'type' и вложенный <complexType> не могут "
            u"стоять вместе"_s},
        {"type_unknown", XS "<xs:element name=\"a\" type=\"Нет\"/>" XS_END,
            u"объявление элемента 'a', атрибут 'type': имя 'Нет' ни на что не указывает (ожидается определение "
            u"типа)"_s},
        {"not_determinist",
            XS "<xs:complexType name=\"Т\"><xs:choice><xs:element name=\"а\"/><xs:sequence>"
               "<xs:element name=\"а\"/><xs:element name=\"б\"/></xs:sequence></xs:choice></xs:complexType>" XS_END,
            u"сложный тип 'Т': модель содержимого неоднозначна"_s},
        {"group_circular", XS "<xs:group name=\"Г\"><xs:sequence><xs:group ref=\"Г\"/></xs:sequence></xs:group>" XS_END,
            u"группа 'Г' ссылается сама на себя"_s},
        {"declared_twice", XS "<xs:element name=\"а\"/><xs:element name=\"а\"/>" XS_END,
            u"уже есть глобальное: объявление элемента 'а'"_s},
        {"bad_occurs",
            XS "<xs:complexType name=\"Т\"><xs:sequence><xs:element name=\"а\" minOccurs=\"2\" "
               "maxOccurs=\"1\"/></xs:sequence></xs:complexType>" XS_END,
            u"атрибут 'minOccurs': значение не может быть больше значения 'maxOccurs'"_s},
        {"bad_pattern",
            XS "<xs:simpleType name=\"С\"><xs:restriction base=\"xs:string\"><xs:pattern value=\"[а-\"/>"
               "</xs:restriction></xs:simpleType>" XS_END,
            u"'[а-'"_s},
        {"bad_content", XS "<xs:simpleType name=\"С\"><xs:element name=\"а\"/></xs:simpleType>" XS_END,
            u"недопустимое содержимое, ожидается (annotation?, (restriction | list | union))"_s,
            u"(annotation?, (restriction | list | union))"_s},
    };
    TempHome home;
    const QString doc = writeCp1251Xml(home, u"doc.xml"_s, u"<Файл/>"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate file for each case, in the xsd folder of the temporary home; the path can
        // appear in the reason and is cut out before the check for English.
        const QString xsd = home.path(u"xsd/"_s + QString::fromLatin1(c.name) + u".xsd"_s);
        writeBytes(xsd, c.schema);
        QString error;
        ASSERT_FALSE(Check_XML(doc, xsd, error));
        // 23 is the length of the marker with its spaces: 20 letters, then a space, a colon and a
        // space. The marker must be in the text, since the cut is counted from where it begins.
        const QString reason = error.mid(error.indexOf(u"XmlSchemaParserError : "_s) + 23);
        EXPECT_TRUE(reason.contains(c.reason)) << s(error);
        // The path of the file the schema names is the one Latin text left.
        EXPECT_EQ(englishIn(QString(reason).remove(home.path({})).remove(c.tag)), QStringList()) << s(reason);
    }
}

} // namespace
