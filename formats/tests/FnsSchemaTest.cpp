// Finding a document's schema and validating against it.

#include "FnsSchema.h"
#include "AppPaths.h"
#include "Cp1251.h"
#include "DerivedSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The first lines of an FNS document, as FindXSD reads them; `before` blank lines push the header down.
QString header(
    const QString& ident, const QString& knd, const QString& version, int before = 0, const QString& transport = {})
{
    QString text = QString(before, u'\n');
    text += u"<Файл"_s;
    if (!ident.isEmpty())
        text += u" ИдФайл=\""_s + ident + u'"';
    if (!version.isEmpty())
        text += u" ВерсФорм=\""_s + version + u'"';
    if (!transport.isEmpty())
        text += u" ИмяТК=\""_s + transport + u'"';
    text += u">\n<Документ"_s;
    if (!knd.isEmpty())
        text += u" КНД=\""_s + knd + u'"';
    text += u"/>\n</Файл>\n"_s;
    return text;
}

void touch(const QString& path)
{
    writeBytes(path, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
}

const QString kNschf = u"ON_NSCHFDOPPR_2VQ1_2VQ2_20240101_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;
const QString kKor = u"ON_KORSCHFDOPPR_2VQ1_2VQ2_20240101_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;

// A buyer title valid against the published schema, with `extra` put into its ИнфПок element.
QString buyerTitle(const QString& extra = {})
{
    return u"<Файл ИдФайл=\"ON_SCHFDOPPOK_2VQ1_2VQ2_20240101_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C\" "
           u"ВерсФорм=\"5.01\">\n"
           u"  <СвУчДокОбор ИдОтпр=\"2VQ1\" ИдПол=\"2VQ2\"/>\n"
           u"  <ИнфПок КНД=\"1115126\" ДатаИнфПок=\"01.02.2024\" ВремИнфПок=\"10.11.12\" "
           u"НаимЭконСубСост=\"ООО Ромашка\""_s
        + extra
        + u">\n"
          u"    <ИдИнфПрод ИдФайлИнфПр=\"ON_SCHFDOPPR_1\" ДатаФайлИнфПр=\"01.02.2024\" ВремФайлИнфПр=\"10.00.00\">\n"
          u"      <ЭП>MIIB</ЭП>\n"
          u"    </ИдИнфПрод>\n"
          u"    <СодФХЖ4 НаимДокОпрПр=\"Документ\" Функция=\"СЧФДОП\" ДатаСчФИнфПр=\"01.02.2024\">\n"
          u"      <СвПрин СодОпер=\"Товары приняты\"/>\n"
          u"    </СодФХЖ4>\n"
          u"    <Подписант ОблПолн=\"1\" Статус=\"1\" ОснПолн=\"Должностные обязанности\">\n"
          u"      <ЮЛ ИННЮЛ=\"7701234560\" Должн=\"Директор\"><ФИО Фамилия=\"Иванов\" Имя=\"Иван\"/></ЮЛ>\n"
          u"    </Подписант>\n"
          u"  </ИнфПок>\n"
          u"</Файл>\n"_s;
}

} // namespace

TEST(FindXSD, OrderOfTheCandidates)
{
    struct Case
    {
        const char* name;
        QString document;
        QStringList schemas; // files present, relative to the program folder
        QString caller; // the caller's first candidate, relative to the program folder
        bool found;
        QString expected; // relative to the program folder; empty: the path is empty on return
    };
    const Case cases[] = {
        {"knd_and_version_name_wins_over_the_caller", header(kKor, u"1115131"_s, u"5.01"_s),
            {u"xsd/1115131_5.01.xsd"_s, u"xsd/caller.xsd"_s}, u"xsd/caller.xsd"_s, true, u"xsd/1115131_5.01.xsd"_s},
        {"knd_only_name_when_the_version_is_there", header(kKor, u"1115131"_s, u"5.01"_s),
            {u"xsd/1115131.xsd"_s, u"xsd/caller.xsd"_s}, u"xsd/caller.xsd"_s, true, u"xsd/1115131.xsd"_s},
        {"knd_only_name_never_without_version", header(kKor, u"1115131"_s, {}),
            {u"xsd/1115131.xsd"_s, u"xsd/caller.xsd"_s}, u"xsd/caller.xsd"_s, true, u"xsd/caller.xsd"_s},
        {"caller_candidate_for_a_correction_title", header(kKor, {}, u"5.01"_s),
            {u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
            u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s, true, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s},
        {"list_when_the_caller_has_none", header(kKor, {}, u"5.01"_s), {u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
            u"xsd/missing.xsd"_s, true, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
        {"new_upd_never_takes_the_caller", header(kNschf, u"1115131"_s, u"5.01"_s), {u"xsd/caller.xsd"_s},
            u"xsd/caller.xsd"_s, false, u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s},
        {"new_upd_list_schema", header(kNschf, u"1115131"_s, u"5.01"_s), {u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s},
            {}, true, u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s},
        {"new_upd_with_the_old_knd_is_not_validated", header(kNschf, u"1115125"_s, u"5.01"_s),
            {u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s, u"xsd/1115125_5.01.xsd"_s}, u"xsd/caller.xsd"_s, false, {}},
        {"no_ident_takes_the_caller", header({}, u"1115131"_s, u"5.01"_s), {u"xsd/caller.xsd"_s}, u"xsd/caller.xsd"_s,
            true, u"xsd/caller.xsd"_s},
        {"no_ident_and_no_caller", header({}, {}, {}), {}, u"xsd/missing.xsd"_s, false, u"xsd/missing.xsd"_s},
        {"transport_envelope", header({}, {}, {}, 0, u"ESF_1"_s), {u"xsd/TR_TRESF_2_700_18_09_01_01.xsd"_s}, {}, true,
            u"xsd/TR_TRESF_2_700_18_09_01_01.xsd"_s},
        {"ident_below_line_ten_is_not_seen", header(kNschf, {}, {}, 10), {u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s},
            u"xsd/missing.xsd"_s, false, u"xsd/missing.xsd"_s},
        {"knd_that_is_not_seven_digits_makes_no_path", header(kKor, u"../x"_s, u"5.01"_s), {u"x_5.01.xsd"_s},
            u"xsd/caller.xsd"_s, false, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
        {"version_with_a_slash_makes_no_path", header(kKor, u"1115131"_s, u"5.01/../../y"_s), {u"y.xsd"_s},
            u"xsd/caller.xsd"_s, false, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
        {"schema_folder_in_upper_case", header(kNschf, u"1115131"_s, u"5.01"_s),
            {u"XSD/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s}, {}, true, u"XSD/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        for (const QString& f : c.schemas)
            touch(home.path(f));
        const QString doc = writeCp1251Xml(home, u"doc.xml"_s, c.document);
        QString path = c.caller.isEmpty() ? QString() : home.path(c.caller);
        EXPECT_EQ(FindXSD(doc, path), c.found);
        const QString expected = c.expected.isEmpty() ? QString() : home.path(c.expected);
        EXPECT_EQ(path, expected);
    }
}

TEST(FindXSD, NewestRevisionWhenTheListedOneIsMissing)
{
    struct Case
    {
        const char* name;
        QStringList schemas;
        QString caller;
        bool found;
        QString expected;
    };
    const QString r1 = u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s;
    const QString r3 = u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s;
    const QString r10 = u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_10.xsd"_s;
    const QString buyer = u"xsd/ON_KORSCHFDOPPOK_1_996_02_05_01_09.xsd"_s;
    const Case cases[] = {
        {"older_revision_from_the_caller_gives_way", {r1, r3}, r1, true, r3},
        {"no_caller", {r1, r3, buyer}, {}, true, r3},
        {"revisions_compared_as_numbers", {r3, r10}, u"xsd/missing.xsd"_s, true, r10},
        {"a_schema_of_the_callers_own_still_wins", {r3, u"xsd/caller.xsd"_s}, u"xsd/caller.xsd"_s, true,
            u"xsd/caller.xsd"_s},
        {"another_form_does_not_stand_in", {buyer}, {}, false, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        for (const QString& f : c.schemas)
            touch(home.path(f));
        const QString doc = writeCp1251Xml(home, u"doc.xml"_s, header(kKor, {}, u"5.01"_s));
        QString path = c.caller.isEmpty() ? QString() : home.path(c.caller);
        EXPECT_EQ(FindXSD(doc, path), c.found);
        EXPECT_EQ(path, home.path(c.expected));
    }
}

TEST(CheckXML, ValidDocumentAndTheStepsLogged)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const QString xsd = copyXsd(home, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    const QString doc = writeCp1251Xml(home, u"ok.xml"_s, buyerTitle());
    QString error = u"stale"_s;
    QStringList log;
    EXPECT_TRUE(Check_XML(doc, xsd, error, nullptr, &log)) << s(error);
    EXPECT_EQ(error, QString());
    ASSERT_GE(log.size(), 3);
    static const QRegularExpression line(uR"(^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d{3} CheckXML: )"_s);
    for (const QString& l : log)
        EXPECT_TRUE(line.match(l).hasMatch()) << s(l);
    EXPECT_TRUE(log.first().endsWith(u"Запуск проверки файла: "_s + doc));
    EXPECT_TRUE(log.last().endsWith(u"CheckXML: Завершено. "_s));
}

TEST(CheckXML, FailureNamesTheLineAndShowsItsText)
{
    QV_NEEDS_SHARED_DATA();
    struct Case
    {
        const char* name;
        QString extra;
        QString reason; // the Russian reason the text holds
    };
    const Case cases[] = {
        {"undeclared_attribute", u" Лишний=\"1\""_s, u"Атрибут 'Лишний' не допускается схемой"_s},
        {"too_long", u" ОснДоверОргСост=\""_s + QString(121, u'я') + u'"', u"значение нарушает ограничение длины"_s},
        {"empty_but_required_length", u" ОснДоверОргСост=\"\""_s,
            u"недопустимая длина (меньше минимального значения)"_s},
    };
    TempHome home;
    const QString xsd = copyXsd(home, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = writeCp1251Xml(home, u"bad.xml"_s, buyerTitle(c.extra));
        QString error;
        EXPECT_FALSE(Check_XML(doc, xsd, error));
        // The declaration is line 1, so ИнфПок stands on line 4.
        EXPECT_TRUE(error.startsWith(u"Ошибка в XML: "_s)) << s(error);
        EXPECT_TRUE(error.contains(u"\r\nСтрока [4]\r\nТекст: <ИнфПок КНД=\"1115126\""_s)) << s(error);
        EXPECT_TRUE(error.contains(c.reason)) << s(error);
    }
}

// A clone without the published schemas: the check says what to do, not only which file is missing.
TEST(CheckXML, WithoutInstalledSchemasSaysHowToInstallThem)
{
    TempHome home;
    QDir().mkpath(home.path(u"xsd"_s));
    const QString doc = writeCp1251Xml(home, u"ok.xml"_s, u"<Файл/>"_s);
    QString error;
    EXPECT_FALSE(Check_XML(doc, home.path(u"xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s), error));
    EXPECT_EQ(error,
        u"Схемы ФНС не установлены: "_s + home.path(u"xsd/"_s)
            + u" пуста. Установите опубликованные схемы командой scripts/install-schemas.sh ПАПКА|ZIP"_s);
    EXPECT_FALSE(AnySchemaInstalled());
}

TEST(CheckXML, MissingFilesAndBrokenSchemas)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const QString xsd = copyXsd(home, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    const QString doc = writeCp1251Xml(home, u"ok.xml"_s, buyerTitle());
    QString error;
    EXPECT_FALSE(Check_XML(home.path(u"none.xml"_s), xsd, error));
    EXPECT_EQ(error, u"Не найден файл: "_s + home.path(u"none.xml"_s));
    EXPECT_FALSE(Check_XML(doc, home.path(u"xsd/none.xsd"_s), error));
    EXPECT_EQ(error, u"Не найден XSD-файл: "_s + home.path(u"xsd/none.xsd"_s));

    // The callers spell the folder and the file in other letter cases.
    EXPECT_TRUE(Check_XML(doc, home.path(u"XSD/on_schfdoppok_1_995_02_05_01_05.XSD"_s), error)) << s(error);

    const QString broken = home.path(u"xsd/broken.xsd"_s);
    writeBytes(broken,
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\" type=\"nope\"/>"
        "</xs:schema>");
    EXPECT_FALSE(Check_XML(doc, broken, error));
    EXPECT_TRUE(error.startsWith(u"Ошибка: libxml2 {"_s)) << s(error);
    EXPECT_TRUE(error.contains(u"[XMLDOMSchema.Add]"_s)) << s(error);
}

TEST(CheckXML, ReplacedSchemaIsCompiledAgain)
{
    QV_NEEDS_SHARED_DATA();
    // Schemas are compiled once per run; a schema file changed on disk must not be answered from memory.
    TempHome home;
    const QString doc = writeCp1251Xml(home, u"ok.xml"_s, buyerTitle());
    const QString xsd = home.path(u"xsd/current.xsd"_s);
    writeBytes(xsd, readBytes(sharedXsd(u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s)));
    QString error;
    ASSERT_TRUE(Check_XML(doc, xsd, error)) << s(error);
    writeBytes(xsd, readBytes(sharedXsd(u"ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s)));
    EXPECT_FALSE(Check_XML(doc, xsd, error));
    EXPECT_TRUE(error.startsWith(u"Ошибка в XML: "_s)) << s(error);
}

TEST(CheckXML, FurtherSchemasJoinTheMainOne)
{
    TempHome home;
    const QString main = home.path(u"xsd/main.xsd"_s);
    const QString part = home.path(u"xsd/part.xsd"_s);
    writeBytes(main,
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\">"
        "<xs:complexType><xs:sequence><xs:element ref=\"b\"/></xs:sequence></xs:complexType>"
        "</xs:element></xs:schema>");
    writeBytes(part,
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"b\" "
        "type=\"xs:integer\"/></xs:schema>");
    const QString good = home.path(u"good.xml"_s);
    const QString bad = home.path(u"bad.xml"_s);
    writeBytes(good, "<?xml version=\"1.0\"?>\n<a><b>12</b></a>\n");
    writeBytes(bad, "<?xml version=\"1.0\"?>\n<a>\n<b>x</b></a>\n");
    const QStringList further {part, QString()};
    QString error;
    EXPECT_TRUE(Check_XML(good, main, error, &further)) << s(error);
    EXPECT_FALSE(Check_XML(bad, main, error, &further));
    EXPECT_TRUE(error.contains(u"Строка [3]"_s)) << s(error);
}

TEST(CheckXML, TranslationTable)
{
    QString ru;
    TranslateRu(u"Required attribute 'X' is missing. The attribute 'Y' has an invalid value according to its data "
                u"type. minLength constraint failed; pattern constraint failed here"_s,
        ru);
    EXPECT_EQ(ru,
        u"Обязательный атрибут 'X' отсутствует. Атрибут 'Y' имеет недопустимое значение в соответствии с его "
        u"типом. недопустимая длина (меньше минимального значения); проверка по шаблону не удаласьhere"_s);
    EXPECT_EQ(SchemaMessageRu(u"Element 'ИнфПок': The attribute 'КНД' is required but missing.\n"_s),
        u"Элемент 'ИнфПок': Обязательный атрибут 'КНД' отсутствует"_s);
}

TEST(CheckXML, NamespaceFromTheFirstLines)
{
    TempHome home;
    struct Case
    {
        const char* name;
        QString text;
        bool found;
        QString ns;
    };
    const Case cases[] = {
        {"plain", u"<a xmlns=\"urn:x\">"_s, true, u"urn:x"_s},
        {"blanks_around", u"<a xmlns = \"urn:y\">"_s, true, u"urn:y"_s},
        {"prefixed_only", u"<a xmlns:xs=\"urn:z\">"_s, false, {}},
        {"unclosed", u"<a xmlns=\"urn:"_s, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeCp1251Xml(home, u"ns.xml"_s, c.text);
        QString ns = u"stale"_s;
        EXPECT_EQ(GetNamespaceURI(path, ns), c.found);
        EXPECT_EQ(ns, c.ns);
    }
    QString ns;
    EXPECT_FALSE(GetNamespaceURI(home.path(u"none.xml"_s), ns));
    QString text;
    EXPECT_TRUE(Check_MSXML(text));
    EXPECT_EQ(text, QString());
}

TEST(RealSamples, IdentifiedAndToldTheirRevisionHasNoSchema)
{
    QV_NEEDS_SHARED_DATA();
    // The published samples use the 5.03 revision of the 2020 УПД; only the 5.01 schema is installed. They are
    // identified, and the check says that no schema of their version is installed: validated against the 5.01
    // schema they would be refused for their version alone.
    struct Case
    {
        const char* file;
        int type;
    };
    const Case cases[] = {{"upd_example.xml", 161}, {"upd_example_utf8.xml", 161}, {"upd-schf.xml", 160}};
    TempHome home;
    const QString published = copyXsd(home, u"ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = SharedTestData(u"fns/samples/"_s + QString::fromLatin1(c.file));
        EXPECT_EQ(Get_PrimeDocType(path, DocKinds::None), DocKind::FromStored(c.type));
        QString xsd;
        EXPECT_FALSE(FindXSD(path, xsd));
        // No published name of the 2020 УПД 5.03 is known to the lookup: the text names the form and version.
        const QString missing = u"Не установлена схема ФНС для этого документа (КНД 1115131, версия формата 5.03). "_s
                                u"Документ не проверен. Установите опубликованные схемы этой версии "_s
                                u"формата командой scripts/install-schemas.sh ПАПКА|ZIP"_s;
        QString error;
        xsd.clear();
        EXPECT_FALSE(CheckOutgoingXml(path, xsd, error));
        EXPECT_EQ(error, missing);
        // A caller that names the 5.01 schema gets the same answer, not the 5.01 schema's refusal.
        EXPECT_FALSE(Check_XML(path, published, error));
        EXPECT_EQ(error, missing);
        xsd.clear();
        EXPECT_EQ(CheckReceivedXml(path, xsd, error), ReceivedCheck::NoSchema);
        EXPECT_EQ(error, missing);
    }
}

// The executable's folder put into the test's own folder for the lifetime of the object.
class ExecutableDirIn
{
public:
    explicit ExecutableDirIn(const QString& dir) { AppPaths::SetExecutableDir(dir); }
    ~ExecutableDirIn() { AppPaths::SetExecutableDir({}); }
    ExecutableDirIn(const ExecutableDirIn&) = delete;
    ExecutableDirIn& operator=(const ExecutableDirIn&) = delete;
};

// The install script puts newly published schemas into the program folder named by QUILLVANE_HOME while the
// set installed beside the executable stays. A schema is looked up file by file across both folders, the
// program folder's first: a program folder holding one 5.02 schema hides none of the 5.01 ones, both
// versions' documents pass their checks, and a schema's includes are resolved beside the schema found.
TEST(SchemaFolders, OneSchemaInTheProgramFolderAndTheSetBesideTheExecutable)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const ExecutableDirIn bin(home.path(u"bin"_s));
    const QStringList beside {u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s,
        u"ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s};
    for (const QString& name : beside)
        copyXsd(home, name, u"bin/xsd"_s);
    const QString installed
        = DeriveSchema502(home, u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, u"xsd/DP_TOVTORGPR_1_992_01_05_02_1.xsd"_s);
    ASSERT_FALSE(installed.isEmpty());
    EXPECT_EQ(XsdFolders(), (QStringList {home.path(u"xsd/"_s), home.path(u"bin/xsd/"_s)}));

    const QString seller501 = fixture(u"DP_TOVTORGPR_seller.xml"_s);
    const QString seller502 = home.path(u"DP_TOVTORGPR_502.xml"_s);
    writeBytes(seller502,
        Cp1251::encode(Cp1251::decode(readBytes(seller501)).replace(u"ВерсФорм=\"5.01\""_s, u"ВерсФорм=\"5.02\""_s)));
    const QString buyer = writeCp1251Xml(home, u"buyer.xml"_s, buyerTitle());
    const QString upd2020 = writeCp1251Xml(home, u"upd2020.xml"_s, header(kNschf, u"1115131"_s, u"5.01"_s));
    const QString noIdent = writeCp1251Xml(home, u"noident.xml"_s, header({}, u"1115131"_s, u"5.01"_s));
    struct Case
    {
        const char* name;
        QString document;
        QString caller; // the first candidate as the roads pass it
        QString schema; // the schema found
        bool validates; // a whole document, checked on the way out
    };
    const Case cases[] = {
        {"torg12_5.01_beside_the_executable", seller501, XsdFile(QString::fromUtf16(XSD_DP_TOVTORGPR)),
            home.path(u"bin/xsd/DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s), true},
        {"torg12_5.02_in_the_program_folder", seller502, XsdFile(QString::fromUtf16(XSD_DP_TOVTORGPR)), installed,
            true},
        {"upd_5.01_buyer_title_beside_the_executable", buyer, XsdFile(QString::fromUtf16(XSD_ON_SCHFDOPPOK)),
            home.path(u"bin/xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s), true},
        // A caller that names the program folder for a schema it does not hold finds it beside the executable.
        {"caller_names_the_program_folder", noIdent, home.path(u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s),
            home.path(u"bin/xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s), false},
        {"upd_2020_beside_the_executable", upd2020, {}, home.path(u"bin/xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s),
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString xsd = c.caller;
        EXPECT_TRUE(FindXSD(c.document, xsd));
        EXPECT_EQ(xsd, c.schema);
        if (!c.validates)
            continue;
        QString error;
        xsd = c.caller;
        EXPECT_TRUE(CheckOutgoingXml(c.document, xsd, error)) << s(error);
        xsd = c.caller;
        EXPECT_EQ(CheckReceivedXml(c.document, xsd, error), ReceivedCheck::Passed) << s(error);
        EXPECT_EQ(xsd, c.schema);
    }

    // A schema installed in both folders is the program folder's.
    const QString newer = copyXsd(home, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    QString xsd = XsdFile(QString::fromUtf16(XSD_ON_SCHFDOPPOK));
    EXPECT_EQ(xsd, newer);
    EXPECT_TRUE(FindXSD(buyer, xsd));
    EXPECT_EQ(xsd, newer);

    // An include is resolved beside the schema that names it, not in the program folder.
    writeBytes(home.path(u"bin/xsd/main.xsd"_s),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"part.xsd\"/>"
        "<xs:element name=\"a\"><xs:complexType><xs:sequence><xs:element ref=\"b\"/></xs:sequence>"
        "</xs:complexType></xs:element></xs:schema>");
    writeBytes(home.path(u"bin/xsd/part.xsd"_s),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"b\" type=\"xs:integer\"/>"
        "</xs:schema>");
    writeBytes(home.path(u"xsd/part.xsd"_s),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"b\" type=\"xs:date\"/>"
        "</xs:schema>");
    const QString plain = home.path(u"plain.xml"_s);
    writeBytes(plain, "<?xml version=\"1.0\"?>\n<a><b>12</b></a>\n");
    QString error;
    EXPECT_TRUE(Check_XML(plain, XsdFile(u"main.xsd"_s), error)) << s(error);
    EXPECT_EQ(XsdFile(u"main.xsd"_s), home.path(u"bin/xsd/main.xsd"_s));
}

// The missing-schema message names the published schemas of the document's form and version only: a УПД 5.01
// buyer title is told the 5.01 name its road looked for, never the 5.02 one of the list.
TEST(SchemaMissingText, NamesOnlyTheFormsSchemasOfTheDocumentsVersion)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    copyXsd(home, u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s); // something is installed
    const QString tail = u"_2VQ1_2VQ2_20240101_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;
    struct Case
    {
        const char* name;
        QString ident, knd, version;
        QString caller; // the road's first candidate
        QStringList named; // the names the text lists, in order; empty: it lists none
    };
    const Case cases[] = {
        {"upd_501_buyer_title", u"ON_SCHFDOPPOK"_s + tail, u"1115126"_s, u"5.01"_s,
            QString::fromUtf16(XSD_ON_SCHFDOPPOK), {u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s}},
        {"upd_501_seller_title", u"ON_SCHFDOPPR"_s + tail, u"1115125"_s, u"5.01"_s,
            QString::fromUtf16(XSD_ON_SCHFDOPPR), {u"ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s}},
        {"ukd_502_and_a_501_caller", u"ON_KORSCHFDOPPR"_s + tail, u"1115127"_s, u"5.02"_s,
            QString::fromUtf16(XSD_ON_KORSCHFDOPPR), {u"ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s}},
        {"act_502", u"DP_REZRUISP"_s + tail, u"1175012"_s, u"5.02"_s, QString::fromUtf16(XSD_DP_REZRUISP),
            {u"DP_REZRUISP_1_990_01_05_02_01.xsd"_s}},
        {"upd_2020_of_an_unknown_version", kNschf, u"1115131"_s, u"5.03"_s, {}, {}},
        {"a_caller_of_another_form", u"ON_SCHFDOPPOK"_s + tail, u"1115126"_s, u"5.01"_s,
            QString::fromUtf16(XSD_DP_ZAKTPRM), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = writeCp1251Xml(home, u"doc.xml"_s, header(c.ident, c.knd, c.version));
        const QString text = SchemaMissingText(doc, XsdFile(c.caller));
        const QString head = u"Не установлена схема ФНС для этого документа (КНД "_s + c.knd + u", версия формата "_s
            + c.version + u')';
        const QString tailText = u". Документ не проверен. Установите опубликованные схемы этой версии формата "_s
                                 u"командой scripts/install-schemas.sh ПАПКА|ZIP"_s;
        const QString listed = c.named.isEmpty() ? QString()
                                                 : u": в папке "_s + home.path(u"xsd/"_s)
                + (c.named.size() == 1 ? u" нет файла "_s : u" нет файлов "_s) + c.named.join(u", "_s);
        EXPECT_EQ(text, head + listed + tailText);
        // The road's own check tells the same.
        QString xsd = XsdFile(c.caller), error;
        if (!c.caller.isEmpty()) {
            EXPECT_FALSE(CheckOutgoingXml(doc, xsd, error));
            EXPECT_EQ(error, text);
        }
    }
}

// A schema is found for the document's version only. The 5.02 titles made today have no published schema
// among the test data; the lookup names what it looked for, and takes a 5.02 schema once one is there.
TEST(FindXSD, OnlyASchemaOfTheDocumentsVersion)
{
    QV_NEEDS_SHARED_DATA();
    struct Case
    {
        QString ident;
        QString knd;
        QString published; // the installed 5.01 schema
        QString lookedFor; // the listed 5.02 schema
    };
    const QString tail = u"_2VQ1_2VQ2_20240101_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;
    const Case cases[] = {
        {u"DP_TOVTORGPR"_s + tail, u"1175010"_s, u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s,
            u"DP_TOVTORGPR_1_992_01_05_02_1.xsd"_s},
        {u"DP_TOVTORGPOK"_s + tail, u"1175011"_s, u"DP_TOVTORGPOK_1_992_02_05_01_04.xsd"_s,
            u"DP_TOVTORGPOK_1_992_02_05_02_01.xsd"_s},
        {u"DP_REZRUISP"_s + tail, u"1175012"_s, u"DP_REZRUISP_1_990_01_05_01_02.xsd"_s,
            u"DP_REZRUISP_1_990_01_05_02_01.xsd"_s},
        {u"DP_REZRUZAK"_s + tail, u"1175013"_s, u"DP_REZRUZAK_1_990_02_05_01_02.xsd"_s,
            u"DP_REZRUZAK_1_990_02_05_02_01.xsd"_s},
        {u"ON_KORSCHFDOPPR"_s + tail, u"1115127"_s, u"ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s,
            u"ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s},
        {u"ON_KORSCHFDOPPOK"_s + tail, u"1115128"_s, u"ON_KORSCHFDOPPOK_1_996_02_05_01_03.xsd"_s,
            u"ON_KORSCHFDOPPOK_1_996_02_05_02_01.xsd"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookedFor.toStdString());
        TempHome home;
        const QString published = copyXsd(home, c.published);
        const QString doc = writeCp1251Xml(home, u"doc.xml"_s, header(c.ident, c.knd, u"5.02"_s));
        QString path = published; // the caller's first candidate, as the forms pass it
        EXPECT_FALSE(FindXSD(doc, path));
        const QString text = SchemaMissingText(doc);
        EXPECT_TRUE(text.contains(u"нет файла "_s + c.lookedFor + u". "_s)) << s(text);
        // The 5.01 document keeps its schema.
        const QString old = writeCp1251Xml(home, u"old.xml"_s, header(c.ident, c.knd, u"5.01"_s));
        path.clear();
        EXPECT_TRUE(FindXSD(old, path));
        EXPECT_EQ(path, published);

        touch(home.path(u"xsd/"_s + c.lookedFor));
        path = published;
        EXPECT_TRUE(FindXSD(doc, path));
        EXPECT_EQ(path, home.path(u"xsd/"_s + c.lookedFor));
    }
}

// The install step lays each published schema out under "<КНД>_<ВерсФорм>.xsd" from its own fixed values,
// the newest revision where several fix the same pair; the kinds whose published names the lookup never
// tries (legacy invoices and correction invoices, legacy TORG-12 and acts, the cancellation proposal) are
// then found and checked.
TEST(SchemaInstall, EachSchemaUnderItsFormAndVersion)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const QDir shared(SharedTestData(u"fns/xsd"_s));
    for (const QString& name : shared.entryList({u"*.xsd"_s}, QDir::Files))
        copyXsd(home, name);
    QProcess cmake;
    cmake.start(QStringLiteral(QV_CMAKE_COMMAND),
        {u"-DDIR="_s + home.path(u"xsd"_s), u"-P"_s,
            QStringLiteral(QV_SOURCE_DIR) + u"/cmake/InstallSchemaNames.cmake"_s});
    ASSERT_TRUE(cmake.waitForFinished(60000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();

    const std::pair<QString, QString> laidOut[] = {
        {u"1115101_5.01.xsd"_s, u"ON_SFAKT_1_897_01_05_01_02.xsd"_s},
        {u"1115101_5.02.xsd"_s, u"ON_SFAKT_1_897_01_05_02_02.xsd"_s},
        {u"1115108_5.02.xsd"_s, u"ON_KORSFAKT_1_911_01_05_02_02.xsd"_s},
        {u"1175004_5.01.xsd"_s, u"DP_OTORG12_1_986_00_05_01_02.xsd"_s},
        {u"1175006_5.01.xsd"_s, u"DP_IAKTPRM_1_987_00_05_01_02.xsd"_s},
        {u"1175010_5.01.xsd"_s, u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s},
        // Two revisions fix 1.01 and 1.02; the newer one serves both.
        {u"1115113_1.01.xsd"_s, u"DP_UVUTOCH_1_985_00_01_02_02.xsd"_s},
        {u"1115113_1.02.xsd"_s, u"DP_UVUTOCH_1_985_00_01_02_02.xsd"_s},
        {u"1115113_1.03.xsd"_s, u"DP_UVUTOCH_1_985_00_01_03_01.xsd"_s},
        // The proposal fixes no КНД: it goes under the name of its form.
        {u"DP_PRANNUL.xsd"_s, u"DP_PRANNUL_1_985_00_01_01_02.xsd"_s},
    };
    for (const auto& [name, source] : laidOut) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(readBytes(home.path(u"xsd/"_s + name)), readBytes(shared.filePath(source)));
    }
    // Nothing is made up for a version no schema fixes.
    EXPECT_FALSE(QFileInfo::exists(home.path(u"xsd/1175010_5.02.xsd"_s)));

    const std::pair<QString, QString> received[] = {
        {fixture(u"ON_SFAKT_invoice.xml"_s), u"1115101_5.02.xsd"_s},
        {fixture(u"ON_KORSFAKT_correction.xml"_s), u"1115108_5.02.xsd"_s},
        {QStringLiteral(QV_SOURCE_DIR)
                + u"/documents/tests/data/DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.xml"_s,
            u"1175004_5.01.xsd"_s},
        {QStringLiteral(QV_SOURCE_DIR)
                + u"/documents/tests/data/DP_PTORG12_2VQ1001_2VQ2002_20240321_5E6F7081-92A3-44B5-86C7-D8E9F0A1B2C3.xml"_s,
            u"1175005_5.01.xsd"_s},
        {QStringLiteral(QV_SOURCE_DIR)
                + u"/documents/tests/data/DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D.xml"_s,
            u"1175006_5.01.xsd"_s},
        {QStringLiteral(QV_SOURCE_DIR)
                + u"/documents/tests/data/DP_ZAKTPRM_2VQ1001_2VQ2002_20240323_9C0D1E2F-3A4B-4C5D-9E6F-7A8B9C0D1E2F.xml"_s,
            u"1175007_5.01.xsd"_s},
    };
    for (const auto& [file, schema] : received) {
        SCOPED_TRACE(file.toStdString());
        QString xsd, error;
        EXPECT_EQ(CheckReceivedXml(file, xsd, error), ReceivedCheck::Passed) << s(error);
        EXPECT_EQ(xsd, home.path(u"xsd/"_s + schema));
    }
}

// A received file that the newest revision of its form and version refuses is checked against the older
// installed revisions; the one that accepts it is named.
TEST(CheckReceivedXml, AnOlderRevisionThatAcceptsTheFile)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const QString older = copyXsd(home, u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s);
    // A newer revision of the same form and version that allows no program version longer than one character.
    QByteArray bytes = readBytes(older);
    const QByteArray attribute = "name=\"" + Cp1251::encode(u"ВерсПрог"_s) + '"';
    const qsizetype at = bytes.indexOf(attribute);
    ASSERT_GE(at, 0);
    const qsizetype limit = bytes.indexOf("<xs:maxLength value=\"", at);
    ASSERT_GE(limit, 0);
    const qsizetype valueAt = limit + qsizetype(sizeof("<xs:maxLength value=\"") - 1);
    bytes.replace(valueAt, bytes.indexOf('"', valueAt) - valueAt, "1");
    const QString newest = home.path(u"xsd/DP_TOVTORGPR_1_992_01_05_01_09.xsd"_s);
    writeBytes(newest, bytes);

    const QString seller = fixture(u"DP_TOVTORGPR_seller.xml"_s);
    QString xsd, error;
    ASSERT_TRUE(FindXSD(seller, xsd));
    EXPECT_EQ(xsd, newest);
    EXPECT_FALSE(Check_XML(seller, newest, error));
    xsd.clear();
    EXPECT_EQ(CheckReceivedXml(seller, xsd, error), ReceivedCheck::Passed) << s(error);
    EXPECT_EQ(xsd, older);
    EXPECT_EQ(error, QString());

    // The outgoing check knows no such leniency, and no revision accepts a broken file.
    xsd.clear();
    EXPECT_FALSE(CheckOutgoingXml(seller, xsd, error));
    const QString broken = home.path(u"broken.xml"_s);
    writeBytes(
        broken, Cp1251::encode(Cp1251::decode(readBytes(seller)).replace(u"<Файл "_s, u"<Файл Лишний=\"1\" "_s)));
    xsd.clear();
    EXPECT_EQ(CheckReceivedXml(broken, xsd, error), ReceivedCheck::Refused);
    EXPECT_EQ(xsd, newest);
    EXPECT_TRUE(error.startsWith(u"Ошибка в XML: "_s)) << s(error);
}
