// The tool's line: identification, schema check and the reader's summary for each kind of file.

#include "EdoIdentify.h"
#include "FnsUpd501.h"
#include "TempHome.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <tuple>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The path starts from the source folder fixed at build time, so the working directory of the test
// run does not matter. QStringLiteral is used because the _s suffix cannot be attached to a macro
// name.
QString fixture(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/formats/tests/data/"_s + name;
}

// Empty parts are kept, so the indexes hold for every line: 0 file, 1 type, 2 sender, 3 recipient,
// 4 date, 5 guid, 6 schema and, if present, 7 read.
QStringList fields(const QString& line)
{
    return line.split(u'\t');
}

} // namespace

// Each case compares the complete list of fields, so a summary that is missing or one too many
// fails as well as a wrong value. The schemas copied at the start decide the schema results: the
// cases expecting "missing: " are forms or versions left out of that list.
TEST(EdoInspect, OneLinePerKindOfFile)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    // The correction seller form is laid out in two revisions, 01_01 and 01_03, so that its case
    // has a choice to make.
    for (const QString& xsd : {u"ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s,
             u"ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s, u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s,
             u"DP_TOVTORGPOK_1_992_02_05_01_04.xsd"_s, u"ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s,
             u"ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s, u"ON_KORSCHFDOPPOK_1_996_02_05_01_03.xsd"_s,
             u"DP_REZRUISP_1_990_01_05_01_02.xsd"_s, u"DP_REZRUZAK_1_990_02_05_01_02.xsd"_s})
        home.copyShared(u"fns/xsd/"_s + xsd, u"xsd/"_s + xsd);

    struct Case
    {
        // Goes to SCOPED_TRACE, so a failure inside the loop tells which case it belongs to.
        const char* name;
        QString file;
        QStringList expected; // every field after the file name
        bool passed;
    };
    const QString empty = home.path(u"empty.xml"_s);
    // Opening for writing is enough to create a file of zero bytes; the temporary QFile closes it
    // at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString binary = home.path(u"picture.xml"_s);
    {
        // The inner block closes the file, which flushes its bytes to disk before Line opens it by
        // path.
        QFile f(binary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the data holds zero bytes: taken as a C string it would end
        // after the first 8 of its 16 bytes.
        f.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    }
    const QString seller = fixture(u"ON_SCHFDOPPR_seller.xml"_s);
    const QString invoice = fixture(u"ON_SFAKT_invoice.xml"_s);
    // The file name does not follow the form_recipient_sender_date_GUID pattern, so this case
    // expects the type and the summary but four empty name fields.
    const QString sample = SharedTestData(u"fns/samples/upd-schf.xml"_s);
    const Case cases[] = {
        {"seller_title", seller,
            {u"type=21"_s, u"sender=2VQ1"_s, u"recipient=2VQ2"_s, u"date=20240201"_s,
                u"guid=5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s, u"schema=ok"_s,
                u"read=УПД № УПД-17 от 01.02.2024, строк 2, всего 3100.00"_s},
            true},
        {"torg12_seller_title", fixture(u"DP_TOVTORGPR_seller.xml"_s),
            {u"type=58"_s, u"sender=2VQ1"_s, u"recipient=2VQ2"_s, u"date=20240201"_s,
                u"guid=5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s, u"schema=ok"_s,
                u"read=ТОРГ-12 № ТН-17 от 01.02.2024, строк 2, всего 2400.00"_s},
            true},
        {"torg12_buyer_title", fixture(u"DP_TOVTORGPOK_buyer.xml"_s),
            {u"type=59"_s, u"sender=2VQ2"_s, u"recipient=2VQ1"_s, u"date=20240202"_s,
                u"guid=5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s, u"schema=ok"_s,
                u"read=ответ грузополучателя на DP_TOVTORGPR_2VQ2_2VQ1_20240201_5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D, "
                u"подписантов 1"_s},
            true},
        // The listed УКД schema is not installed: the newest revision present is used, not the oldest.
        {"correction_seller_title",
            QStringLiteral(QV_SOURCE_DIR)
                + u"/documents/tests/data/ON_KORSCHFDOPPR_2VQ2002_2VQ1001_20240325_2D3E4F50-6172-4384-95A6-B7C8D9E0F1A2.xml"_s,
            {u"type=26"_s, u"sender=2VQ1001"_s, u"recipient=2VQ2002"_s, u"date=20240325"_s,
                u"guid=2D3E4F50-6172-4384-95A6-B7C8D9E0F1A2"_s, u"schema=ok"_s,
                u"read=УКД № К-0031 от 25.03.2024, строк 2, увеличение 1200.00, уменьшение 1080.00"_s},
            true},
        {"correction_buyer_title",
            QStringLiteral(QV_SOURCE_DIR)
                + u"/documents/tests/data/ON_KORSCHFDOPPOK_2VQ1001_2VQ2002_20240326_4F506172-8394-45A6-B7C8-D9E0F1A2B3C4.xml"_s,
            {u"type=27"_s, u"sender=2VQ2002"_s, u"recipient=2VQ1001"_s, u"date=20240326"_s,
                u"guid=4F506172-8394-45A6-B7C8-D9E0F1A2B3C4"_s, u"schema=ok"_s,
                u"read=ответ покупателя на "
                u"ON_KORSCHFDOPPR_2VQ2002_2VQ1001_20240325_2D3E4F50-6172-4384-95A6-B7C8D9E0F1A2, "
                u"подписантов 1"_s},
            true},
        {"act_executor_title", fixture(u"DP_REZRUISP_executor.xml"_s),
            {u"type=33"_s, u"sender=2VQ2"_s, u"recipient=2VQ1"_s, u"date=20240301"_s,
                u"guid=6C1D8F3B-2E4A-4B6C-9DAE-1F2A3B4C5D6E"_s, u"schema=ok"_s,
                u"read=акт № А-17 от 01.03.2024, работ 6, всего 560.5"_s},
            true},
        {"act_customer_title", fixture(u"DP_REZRUZAK_customer.xml"_s),
            {u"type=34"_s, u"sender=2VQ1"_s, u"recipient=2VQ2"_s, u"date=20240302"_s,
                u"guid=6C1D8F3B-2E4A-4B6C-9DAE-1F2A3B4C5D6E"_s, u"schema=ok"_s,
                u"read=ответ заказчика на DP_REZRUISP_2VQ1_2VQ2_20240301_6C1D8F3B-2E4A-4B6C-9DAE-1F2A3B4C5D6E, "
                u"подписантов 1"_s},
            true},
        {"legacy_invoice_without_installed_schema", invoice,
            {u"type=3"_s, u"sender=2VQ1"_s, u"recipient=2VQ2"_s, u"date=20150310"_s,
                u"guid=9A8B7C6D-5E4F-4A3B-2C1D-0E9F8A7B6C5D"_s,
                u"schema=missing: Не установлена схема ФНС для этого документа (КНД 1115101, версия формата 5.02). "_s
                u"Документ не проверен. Установите опубликованные схемы этой версии формата командой "_s
                u"scripts/install-schemas.sh ПАПКА|ZIP"_s,
                u"read=счёт-фактура № СФ-101 от 10.03.2015, строк 2, всего 118500.00"_s},
            true},
        // A revision no installed schema fixes is not checked against the older one.
        {"newer_revision_sample", sample,
            {u"type=160"_s, u"sender="_s, u"recipient="_s, u"date="_s, u"guid="_s,
                u"schema=missing: Не установлена схема ФНС для этого документа (КНД 1115131, версия формата 5.03). "_s
                u"Документ не проверен. Установите опубликованные схемы этой версии формата командой "_s
                u"scripts/install-schemas.sh ПАПКА|ZIP"_s,
                // The renamed number and date of the newer layout read as empty.
                u"read=УПД №  от , строк 2, всего 12804.09"_s},
            true},
        {"missing_file", home.path(u"none.xml"_s),
            {u"type=80"_s, u"sender="_s, u"recipient="_s, u"date="_s, u"guid="_s,
                u"schema=error: Не найден файл: "_s + home.path(u"none.xml"_s)},
            false},
        {"empty_file", empty,
            {u"type=80"_s, u"sender="_s, u"recipient="_s, u"date="_s, u"guid="_s,
                u"schema=error: Пустой файл: "_s + empty},
            false},
        {"binary_file", binary,
            {u"type=80"_s, u"sender="_s, u"recipient="_s, u"date="_s, u"guid="_s,
                u"schema=error: Файл не является XML-документом: "_s + binary},
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so the check also fails if Line does not
        // write the flag.
        bool passed = !c.passed;
        const QStringList got = fields(EdoInspect::Line(c.file, &passed));
        EXPECT_EQ(passed, c.passed);
        // Must stop the test here, because first() may not be called on an empty list.
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), c.file);
        EXPECT_EQ(got.mid(1), c.expected);
    }
}

// A valid XML file in UTF-16 holds a zero byte beside every Latin letter: the line says what it is, with or
// without its byte order mark, rather than that it is no XML.
TEST(EdoInspect, AnXmlFileInUtf16IsToldByItsEncoding)
{
    TempHome home;
    QFile in(fixture(u"ON_SCHFDOPPR_seller.xml"_s));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Chosen by name, since the Encoding enumeration of QStringConverter has no entry for
    // windows-1251.
    QStringDecoder cp1251("windows-1251");
    // The declaration is changed along with the bytes. Otherwise the file would contradict itself
    // and no longer be the valid XML that the test is about.
    const QString text
        = QString(cp1251(in.readAll())).replace(u"encoding=\"windows-1251\""_s, u"encoding=\"UTF-16\""_s);
    // The two rows take the two ways through isUtf16Xml: little endian is known by its mark FF FE,
    // big endian without a mark by the leading bytes 00 3C.
    for (const auto& [name, encoding, bom] : {std::tuple {"utf16le.xml", QStringConverter::Utf16LE, true},
             std::tuple {"utf16be.xml", QStringConverter::Utf16BE, false}}) {
        SCOPED_TRACE(name);
        const QString file = home.path(QString::fromUtf8(name));
        // The mark has to be asked for; with the default flag the encoder writes the text alone.
        QStringEncoder encode(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(encode(text)), 0);
        // Needed before Line reads the file, as `out` may still hold buffered bytes and would
        // otherwise close only at the end of the iteration.
        out.close();
        bool passed = true;
        // Seven fields and no read: Line returns as soon as unreadableReason gives a reason,
        // before the schema check and the readers.
        EXPECT_EQ(fields(EdoInspect::Line(file, &passed)),
            (QStringList {file, u"type=80"_s, u"sender="_s, u"recipient="_s, u"date="_s, u"guid="_s,
                u"schema=error: XML-документ в кодировке UTF-16, а документы читаются только в кодировках "_s
                u"windows-1251 и UTF-8: "_s
                    + file}));
        EXPECT_FALSE(passed);
    }
}

// No schema is copied into the home, so the message has to name its xsd folder. Only the beginning
// and the end of the text are compared, which leaves the wording between them free.
TEST(EdoInspect, WithoutInstalledSchemasTheLineSaysHowToInstallThem)
{
    TempHome home;
    // Called without the flag, which also covers the null default of `passed`.
    const QStringList got = fields(EdoInspect::Line(fixture(u"ON_SCHFDOPPR_seller.xml"_s)));
    // The eighth field shows that the summary is still made when there is nothing to check
    // against.
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(got[1], u"type=21"_s);
    EXPECT_TRUE(got[6].startsWith(u"schema=missing: Схемы ФНС не установлены: "_s + home.path(u"xsd/"_s)))
        << got[6].toStdString();
    EXPECT_TRUE(got[6].endsWith(u"scripts/install-schemas.sh ПАПКА|ZIP"_s)) << got[6].toStdString();
}

// A round trip: the record is filled in memory, written by ON_SCHFDOPPOK_Save, then checked
// against the schema and read back through Line.
TEST(EdoInspect, AnswerTitleWrittenHere)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    home.copyShared(u"fns/xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s, u"xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    TSCHFDOPPOK r;
    // In the name the recipient comes before the sender, so 2VQ1_2VQ2 is expected back as sender
    // 2VQ2, in agreement with ИдОтпр below.
    r.ИдФайл = u"ON_SCHFDOPPOK_2VQ1_2VQ2_20240202_5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s;
    r.ВерсФорм = u"5.01"_s;
    r.ИдОтпр = u"2VQ2"_s;
    r.ИдПол = u"2VQ1"_s;
    r.СвОЭДОтпр = {u"7799000012"_s, u"2VQ"_s, u"ООО Халворн"_s};
    r.ИнфПок.КНД = u"1115126"_s;
    r.ИнфПок.ДатаИнфПок = u"02.02.2024"_s;
    r.ИнфПок.ВремИнфПок = u"10.00.00"_s;
    r.ИнфПок.НаимЭконСубСост = u"АО Василёк"_s;
    // The first value is the ID of the answered file. The summary repeats it as it stands, so it
    // need not be a complete file name.
    r.ИнфПок.ИдИнфПрод = {u"ON_SCHFDOPPR_X"_s, u"01.02.2024"_s, u"09.00.00"_s, {u"MIIB"_s}};
    r.ИнфПок.СодФХЖ4.НаимДокОпрПр = u"Документ"_s;
    r.ИнфПок.СодФХЖ4.Функция = u"ДОП"_s;
    r.ИнфПок.СодФХЖ4.ДатаСчФИнфПр = u"01.02.2024"_s;
    r.ИнфПок.СодФХЖ4.СвПрин.СодОпер = u"Приняты"_s;
    TSCHF_Signers signer;
    signer.ОблПолн = 1;
    signer.Статус = 1;
    signer.ОснПолн = u"Должностные обязанности"_s;
    signer.ЮЛ.ИННЮЛ = u"5009876546"_s;
    signer.ЮЛ.ФИО = {u"Сергеев"_s, u"Сергей"_s, {}};
    r.ИнфПок.Подписант = {signer};
    // The name on disk is taken from ИдФайл because Line gets the participants from the file name.
    const QString path = home.path(r.ИдФайл + u".xml"_s);
    QString error;
    // Ends the test on failure, since every later check depends on the saved file.
    ASSERT_TRUE(ON_SCHFDOPPOK_Save(path, r, error)) << error.toStdString();
    const QStringList got = fields(EdoInspect::Line(path));
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(got[1], u"type=24"_s);
    EXPECT_EQ(got[2], u"sender=2VQ2"_s);
    EXPECT_EQ(got[6], u"schema=ok"_s);
    EXPECT_EQ(got[7], u"read=ответ покупателя на ON_SCHFDOPPR_X, подписантов 1"_s);
}

// The legacy kinds are checked against the schemas the install step lays out under their КНД and version;
// a file that only an older revision of its form and version accepts is ok, naming that revision.
TEST(EdoInspect, LegacyKindsAndOlderRevisions)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    // One schema is laid out under two names, by КНД and version and by its own revision name.
    home.copyShared(u"fns/xsd/ON_SFAKT_1_897_01_05_02_02.xsd"_s, u"xsd/1115101_5.02.xsd"_s);
    home.copyShared(u"fns/xsd/ON_SFAKT_1_897_01_05_02_02.xsd"_s, u"xsd/ON_SFAKT_1_897_01_05_02_02.xsd"_s);
    // Shared by both calls of Line below. The second result cannot be left over from the first, as
    // Line resets the flag before anything else.
    bool passed = false;
    QStringList got = fields(EdoInspect::Line(fixture(u"ON_SFAKT_invoice.xml"_s), &passed));
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(got[6], u"schema=ok"_s);
    EXPECT_TRUE(passed);

    // The newest revision laid out for 5.01 TORG-12 refuses what an older one allowed.
    const QString older
        = home.copyShared(u"fns/xsd/DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, u"xsd/DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s);
    QFile in(older);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Guards the replacement: without this text in the schema nothing would be tightened, and the
    // newer copies would accept the document too.
    ASSERT_TRUE(bytes.contains("<xs:maxLength value=\"40\"/>"));
    // Cutting the limit from 40 characters to 1 makes the copies refuse ordinary values, while the
    // older file on disk stays as it was.
    bytes.replace("<xs:maxLength value=\"40\"/>", "<xs:maxLength value=\"1\"/>");
    // The stricter text is stored both under the КНД name and as revision 01_09, which leaves
    // 01_04 as the only one that accepts the file.
    for (const QString& name : {u"xsd/1175010_5.01.xsd"_s, u"xsd/DP_TOVTORGPR_1_992_01_05_01_09.xsd"_s}) {
        QFile out(home.path(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    got = fields(EdoInspect::Line(fixture(u"DP_TOVTORGPR_seller.xml"_s), &passed));
    ASSERT_EQ(got.size(), 8);
    // The name after "ok: " proves that the older revision was the one that accepted the document.
    EXPECT_EQ(got[6], u"schema=ok: DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s);
    EXPECT_TRUE(passed);
}

// Looks at the verdict rather than the advice: `passed` starts false, so the final true must have
// been written by Line.
TEST(EdoInspect, SaysWhenNoSchemaIsInstalled)
{
    TempHome home;
    bool passed = false;
    const QStringList got = fields(EdoInspect::Line(fixture(u"ON_SCHFDOPPR_seller.xml"_s), &passed));
    ASSERT_EQ(got.size(), 8);
    EXPECT_TRUE(got[6].startsWith(u"schema=missing: Схемы ФНС не установлены: "_s)) << got[6].toStdString();
    EXPECT_TRUE(passed) << "nothing was checked, nothing failed";
}
