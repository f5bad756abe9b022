#include "FnsServiceDocs.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "Unit_FNSFormats.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

TInvoice_User Org(const QString& id, const QString& name, const QString& inn, const QString& kpp)
{
    TInvoice_User u;
    u.ID = id;
    u.НаимОрг = name;
    u.ИНН = inn;
    u.КПП = kpp;
    return u;
}

// An entrepreneur or a private person: the name is read from its ФИО.
TInvoice_User Ip(const QString& id, const QString& inn, const QString& family, const QString& first)
{
    TInvoice_User u;
    u.ID = id;
    u.ИНН = inn;
    u.Фамилия = family;
    u.Имя = first;
    u.FullName = family + u' ' + first;
    return u;
}

TInvoice_User Signer(const QString& position, const QString& family, const QString& first, const QString& patronymic)
{
    TInvoice_User u;
    u.Должн = position;
    u.Фамилия = family;
    u.Имя = first;
    u.Отчество = patronymic;
    u.FullName = (family + u' ' + first + u' ' + patronymic).trimmed();
    return u;
}

// The file's identifier, the versions of the program and the form, and the КНД every service document
// starts with.
template <typename Rec>
void Head(Rec& r, const QString& idFile, const QString& program, const QString& version, const QString& knd)
{
    r.ИдФайл = idFile;
    r.ВерсПрог = program;
    r.ВерсФорм = version;
    r.КНД = knd;
}

// The parts of a participant's notice: who sends it, of which file, who sent that file, and who signs.
template <typename Rec>
void Notice(Rec& r, const TInvoice_User& participant, const TServiceFileInfo& file, const TInvoice_User& sender,
    const TInvoice_User& signer)
{
    r.УчастЭДО = participant;
    r.Файл = file;
    r.ОтпрДок = sender;
    r.Подписант = signer;
}

// Each fixture read by `read` as the record it stands beside, leaving no error behind.
template <typename Rec>
void expectFixturesRead(
    bool (*read)(const QString&, Rec&, QString&), std::initializer_list<std::pair<const char*, Rec>> cases)
{
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        Rec rec;
        QString error = u"stale"_s;
        ASSERT_TRUE(read(fixture(QString::fromUtf8(name)), rec, error)) << s(error);
        EXPECT_EQ(error, QString());
        EXPECT_EQ(rec, expected);
    }
}

const QString kUpdName = u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240404_5b6c7d8e-1f20-4a3b-9c4d-5e6f70819203"_s;
const QString kInvoiceName = u"ON_SFAKT_2VQ2002_2VQ1001_20150310_5B6C7D8E"_s;
const TInvoice_User kNorth = Org(u"2VQ1001"_s, u"АО Север"_s, u"7712345678"_s, u"771201001"_s);
const TInvoice_User kBirch = Org(u"2VQ2002"_s, u"ООО \"Берёза\""_s, u"7701234567"_s, u"770101001"_s);
const TInvoice_User kOrlov = Ip(u"2VQ2002"_s, u"770123456789"_s, u"Орлов"_s, u"Илья"_s);
const TInvoice_User kOperator = Org(u"2VQ"_s, u"ООО Халворн"_s, u"7799000012"_s, QString());
const TInvoice_User kKozlov = Signer(u"Оператор"_s, u"Козлов"_s, u"Пётр"_s, u"Ильич"_s);
// The participants' signers of the newer and of the older notices.
const TInvoice_User kSmirnova = Signer(u"Главный бухгалтер"_s, u"Смирнова"_s, u"Анна"_s, u"Петровна"_s);
const TInvoice_User kOrlovSigns = Signer(u"Предприниматель"_s, u"Орлов"_s, u"Илья"_s, QString());

// Every fixture is valid against its published schema, so the readers are tried on what the exchange sends.
struct SchemaCase
{
    const char* fixture;
    const char16_t* xsd;
};

TEST(ServiceDocs, FixturesAreValidAgainstThePublishedSchemas)
{
    QV_NEEDS_SHARED_DATA();
    const SchemaCase cases[] = {
        {"DP_IZVPOL_1.01.xml", u"DP_IZVPOL_1_982_00_01_01_02.xsd"},
        {"DP_IZVPOL_1.03.xml", u"DP_IZVPOL_1_982_00_01_03_01.xsd"},
        {"DP_PDPOL_1.01.xml", u"DP_PDPOL_1_984_00_01_01_02.xsd"},
        {"DP_PDPOL_1.03.xml", u"DP_PDPOL_1_984_00_01_03_01.xsd"},
        {"DP_PDOTPR_1.01.xml", u"DP_PDOTPR_1_983_00_01_01_02.xsd"},
        {"DP_PDOTPR_1.03.xml", u"DP_PDOTPR_1_983_00_01_03_01.xsd"},
        {"DP_UVUTOCH_1.01.xml", u"DP_UVUTOCH_1_985_00_01_01_02.xsd"},
        {"DP_UVUTOCH_1.03.xml", u"DP_UVUTOCH_1_985_00_01_03_01.xsd"},
    };
    for (const SchemaCase& c : cases) {
        QString error;
        EXPECT_TRUE(Check_XML(fixture(QString::fromUtf8(c.fixture)), sharedXsd(QString::fromUtf16(c.xsd)), error))
            << c.fixture << ": " << s(error);
    }
}

TEST(ServiceDocs, ReceiptNoticesOfBothVersions)
{
    TIZVPOLInfo v103;
    Head(v103, u"DP_IZVPOL_2VQ1001_2VQ2002_20240405_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_s, u"quillvane-edo 1.0.0"_s,
        u"1.03"_s, u"1115110"_s);
    // Должность is empty in the newer format: the position comes from Должн.
    Notice(v103, kBirch, {u"05.04.2024"_s, u"09:15:30"_s, kUpdName, u"MIIBszCCAVqgAwIBAgIUUG9sdWNoZW5v"_s}, kNorth,
        kSmirnova);

    TIZVPOLInfo v101;
    Head(v101, u"DP_IZVPOL_2VQ1001_2VQ2002_20150310_0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s, u"Клиент 2.0"_s, u"1.01"_s,
        u"1115110"_s);
    // The sender's organisation comes from the operator block when the sender is the operator.
    Notice(v101, kOrlov, {u"10.03.2015"_s, u"23:59:01"_s, kInvoiceName, u"MIIBold="_s},
        Org(u"2VQ1001"_s, u"ООО Халворн"_s, u"7799000012"_s, QString()), kOrlovSigns);

    expectFixturesRead(DP_IZVPOL_Read, {{"DP_IZVPOL_1.03.xml", v103}, {"DP_IZVPOL_1.01.xml", v101}});
}

// The operator's confirmation of `file`, which АО Север sent to `recipient`.
void Confirms(TPDPOLInfo& r, const TServiceFileInfo& file, const TInvoice_User& recipient)
{
    r.ОперЭДО = kOperator;
    r.Файл = file;
    r.ОтпрДок = kNorth;
    r.ПолДок = recipient;
}

TEST(ServiceDocs, ConfirmationsOfBothVersions)
{
    TPDPOLInfo received103;
    Head(received103, u"DP_PDPOL_2VQ_2VQ2002_20240405_1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d"_s, u"Оператор 3.1"_s,
        u"1.03"_s, u"1115112"_s);
    Confirms(received103, {u"05.04.2024"_s, u"09:16:02"_s, kUpdName, u"MIIBnewReceived=="_s}, kOrlov);
    received103.Подписант = kKozlov;

    // The older confirmation of receipt names the sent-file block and ОтпрДок/ПолДок.
    TPDPOLInfo received101 = received103;
    Head(received101, u"DP_PDPOL_2VQ_2VQ2002_20150310_1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D"_s, u"Оператор 1.0"_s,
        u"1.01"_s, received103.КНД);
    received101.Файл = {u"10.03.2015"_s, u"10:00:00"_s, kInvoiceName, u"MIIBoldSent=="_s};

    TPDPOLInfo sent103;
    Head(sent103, u"DP_PDOTPR_2VQ_2VQ1001_20240404_2a3b4c5d-6e7f-4a8b-9c0d-1e2f3a4b5c6d"_s, u"Оператор 3.1"_s,
        u"1.03"_s, u"1115111"_s);
    Confirms(sent103, {u"04.04.2024"_s, u"18:20:45"_s, kUpdName, u"MIIBnewSent=="_s}, kBirch);
    // No signer in this one: the reader still succeeds.

    // The older confirmation of sending names its parties ОтпрЮЛ and ОтпрИП.
    TPDPOLInfo sent101 = sent103;
    Head(sent101, u"DP_PDOTPR_2VQ_2VQ1001_20150310_2A3B4C5D-6E7F-4A8B-9C0D-1E2F3A4B5C6D"_s, u"Оператор 1.0"_s,
        u"1.01"_s, sent103.КНД);
    sent101.Файл = {u"10.03.2015"_s, u"09:59:58"_s, kInvoiceName, u"MIIBoldSent=="_s};
    sent101.ПолДок = kOrlov;
    sent101.Подписант = kKozlov;

    expectFixturesRead(DP_PDPOL_Read, {{"DP_PDPOL_1.03.xml", received103}, {"DP_PDPOL_1.01.xml", received101}});
    expectFixturesRead(DP_PDOTPR_Read, {{"DP_PDOTPR_1.03.xml", sent103}, {"DP_PDOTPR_1.01.xml", sent101}});
}

TEST(ServiceDocs, ClarificationNoticesOfBothVersions)
{
    TUVUTOCHInfo v103;
    v103.ТекстУведУточ = u"Цена не <по договору>\nИсправьте строку 2"_s;
    Head(v103, u"DP_UVUTOCH_2VQ1001_2VQ2002_20240405_3a4b5c6d-7e8f-4a9b-8c1d-2e3f4a5b6c7d"_s, u"quillvane-edo 1.0.0"_s,
        u"1.03"_s, u"1115113"_s);
    Notice(v103, kBirch, {u"05.04.2024"_s, u"09:20:00"_s, kUpdName, u"MIIBnewReceived=="_s}, kNorth, kSmirnova);

    TUVUTOCHInfo v101;
    v101.ТекстУведУточ = u"Неверный <ИНН> покупателя"_s;
    Head(v101, u"DP_UVUTOCH_2VQ1001_2VQ2002_20150311_3A4B5C6D-7E8F-4A9B-8C1D-2E3F4A5B6C7D"_s, u"Клиент 2.0"_s,
        u"1.01"_s, u"1115113"_s);
    Notice(v101, kOrlov, {u"11.03.2015"_s, u"08:00:00"_s, kInvoiceName, u"MIIBold="_s}, kNorth, kOrlovSigns);

    expectFixturesRead(DP_UVUTOCH_Read, {{"DP_UVUTOCH_1.03.xml", v103}, {"DP_UVUTOCH_1.01.xml", v101}});
}

// A variant of a fixture with one piece of text replaced.
QString Variant(const TempHome& home, const char* source, const QString& from, const QString& to)
{
    QString text = Cp1251::decode(readBytes(fixture(QString::fromUtf8(source))));
    EXPECT_TRUE(text.contains(from)) << s(from);
    text.replace(from, to);
    const QString path = home.path(QString::fromUtf8(source));
    writeBytes(path, Cp1251::encode(text));
    return path;
}

TEST(ServiceDocs, FrameErrorsAndMissingBlocks)
{
    TempHome home;
    using Read = std::function<bool(const QString& file, QString& error)>;
    // The reader into a record of its own.
    const auto fresh = []<typename Rec>(bool (*read)(const QString&, Rec&, QString&)) -> Read {
        return [read](const QString& f, QString& e) {
            Rec r;
            return read(f, r, e);
        };
    };
    const Read izvpol = fresh(DP_IZVPOL_Read);
    const Read pdpol = fresh(DP_PDPOL_Read);
    const Read pdotpr = fresh(DP_PDOTPR_Read);
    const Read uvutoch = fresh(DP_UVUTOCH_Read);
    struct C
    {
        const char* name;
        Read read;
        QString file;
        QString error;
    };
    const QString missing = home.path(u"DP_IZVPOL_none.xml"_s);
    const C cases[] = {
        {"missing file", izvpol, missing, u"Не найден файл: "_s + missing},
        {"another kind's file", pdpol, fixture(u"DP_PDOTPR_1.03.xml"_s),
            u"Некорректный идентификатор файла: DP_PDOTPR_2VQ_2VQ1001_20240404_2a3b4c5d-6e7f-4a8b-9c0d-1e2f3a4b5c6d"_s},
        {"a receipt read as a confirmation of sending", pdotpr, fixture(u"DP_IZVPOL_1.01.xml"_s),
            u"Некорректный идентификатор файла: DP_IZVPOL_2VQ1001_2VQ2002_20150310_0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s},
        {"no Документ", uvutoch, Variant(home, "DP_UVUTOCH_1.01.xml", u"Документ"_s, u"Документы"_s),
            u"Не найден узел \"Документ\""_s},
        {"empty file", izvpol, writeCp1251Xml(home, u"DP_IZVPOL_empty.xml"_s, QString()), u"Нет информации в XML"_s},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.read(c.file, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ServiceDocs, EdgeCasesOfTheContent)
{
    TempHome home;
    // A receipt without its signer reads, with the signer empty.
    {
        QString text = Cp1251::decode(readBytes(fixture(u"DP_IZVPOL_1.03.xml"_s)));
        const qsizetype from = text.indexOf(u"<Подписант"_s);
        const qsizetype to = text.indexOf(u"</Подписант>"_s) + QString(u"</Подписант>"_s).size();
        text.remove(from, to - from);
        const QString path = home.path(u"unsigned.xml"_s);
        writeBytes(path, Cp1251::encode(text));
        TIZVPOLInfo rec;
        ASSERT_TRUE(reads(DP_IZVPOL_Read, path, rec));
        EXPECT_EQ(rec.Подписант, TInvoice_User());
        EXPECT_EQ(rec.ОтпрДок, kNorth);
    }
    // The newer notices name a private person (ФЛ) or a foreign participant (СвИнУчастНеУч) as well.
    {
        const QString path = Variant(home, "DP_IZVPOL_1.03.xml",
            u"<ЮЛ НаимОрг=\"ООО &quot;Берёза&quot;\" ИННЮЛ=\"7701234567\" КПП=\"770101001\"/>"_s,
            u"<ФЛ ИННФЛ=\"500100732259\"><ФИО Фамилия=\"Белова\" Имя=\"Ольга\" Отчество=\"Ивановна\"/></ФЛ>"_s);
        TIZVPOLInfo rec;
        ASSERT_TRUE(reads(DP_IZVPOL_Read, path, rec));
        EXPECT_EQ(rec.УчастЭДО.FullName, u"Белова Ольга Ивановна"_s);
        EXPECT_EQ(rec.УчастЭДО.ИНН, u"500100732259"_s);
        const QString foreign = Variant(home, "DP_IZVPOL_1.03.xml",
            u"<ЮЛ НаимОрг=\"АО Север\" ИННЮЛ=\"7712345678\" КПП=\"771201001\"/>"_s,
            u"<СвИнУчастНеУч ИдСтат=\"ИО\" Наим=\"Nord GmbH\" СтрРег=\"276\"/>"_s);
        ASSERT_TRUE(reads(DP_IZVPOL_Read, foreign, rec));
        EXPECT_EQ(rec.ОтпрДок.НаимОрг, u"Nord GmbH"_s);
        EXPECT_EQ(rec.ОтпрДок.ID, u"2VQ1001"_s);
    }
    // A clarification notice is read whatever its КНД: the type code is decided elsewhere.
    {
        const QString path = Variant(home, "DP_UVUTOCH_1.03.xml", u"КНД=\"1115113\""_s, u"КНД=\"1115199\""_s);
        TUVUTOCHInfo rec;
        ASSERT_TRUE(reads(DP_UVUTOCH_Read, path, rec));
        EXPECT_EQ(rec.КНД, u"1115199"_s);
    }
    // Where both signature elements are there, the newer one wins.
    {
        const QString path
            = Variant(home, "DP_PDPOL_1.03.xml", u"<ЭППолФайл>"_s, u"<ЭЦППолФайл>older</ЭЦППолФайл><ЭППолФайл>"_s);
        TPDPOLInfo rec;
        ASSERT_TRUE(reads(DP_PDPOL_Read, path, rec));
        EXPECT_EQ(rec.Файл.ЭП, u"MIIBnewReceived=="_s);
    }
}

} // namespace
