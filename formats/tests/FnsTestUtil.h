#pragma once

// Helpers of the format tests: fixture files in a private program folder, published schemas, the parts
// every test title is built of, and the checks every title's writer and reader go through.

#include "Cp1251.h"
#include "DocKinds.h"
#include "FnsSchema.h"
#include "FnsXml.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "UNIT_XML.h"
#include "Unit_FNSFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <type_traits>

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A windows-1251 XML file with the declaration the FNS files carry.
inline QString writeCp1251Xml(const TempHome& home, const QString& name, const QString& body)
{
    const QString path = home.path(name);
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + Cp1251::encode(body));
    return path;
}

// A published schema copied into the private program folder's "xsd/".
inline QString copyXsd(const TempHome& home, const QString& name, const QString& folder = QStringLiteral("xsd"))
{
    return home.copyShared(QStringLiteral("fns/xsd/") + name, folder + u'/' + name);
}

inline QString sharedXsd(const QString& name)
{
    return SharedTestData(QStringLiteral("fns/xsd/") + name);
}

inline QString fixture(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + QStringLiteral("/formats/tests/data/") + name;
}

// The head every test title carries: its file identifier, the program and form versions, its sender and
// recipient, and the sender's operator.
template <typename Title>
void TitleHead(Title& r, const QString& idFile, const QString& sender, const QString& recipient)
{
    r.ИдФайл = idFile;
    r.ВерсПрог = QStringLiteral("Quillvane.ЭДО 1.0.0.1");
    r.ВерсФорм = QStringLiteral("5.01");
    r.ИдОтпр = sender;
    r.ИдПол = recipient;
    r.СвОЭДОтпр = {QStringLiteral("7799000012"), QStringLiteral("2VQ"), QStringLiteral("ООО Халворн")};
}

// The attributes of a title element: КНД, the date and time of its side, the economic subject and its basis.
struct TitleAttrs
{
    QString КНД;
    QString Дата;
    QString Время;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
};

// `date` and `time` are the record's fields of its side (ДатаИнфПр and ВремИнфПр, ДатаИнфПок and so on).
template <typename Title> void SetTitleAttributes(Title& r, QString& date, QString& time, const TitleAttrs& a)
{
    r.КНД = a.КНД;
    date = a.Дата;
    time = a.Время;
    r.НаимЭконСубСост = a.НаимЭконСубСост;
    r.ОснДоверОргСост = a.ОснДоверОргСост;
}

// The head and the attributes of a title whose record holds both.
template <typename Title>
void TitleHead(Title& r, const QString& idFile, const QString& sender, const QString& recipient, QString& date,
    QString& time, const TitleAttrs& a)
{
    TitleHead(r, idFile, sender, recipient);
    SetTitleAttributes(r, date, time, a);
}

// The head's optional attributes over their bounds, and what the writers make of that: nothing.
template <typename Title> void HeadBeyondBounds(Title& r)
{
    r.ВерсПрог = QString(41, u'v');
    r.ОснДоверОргСост = QString(121, u'Д');
}

template <typename Title> void WithoutOptionalHead(Title& r)
{
    r.ВерсПрог.clear();
    r.ОснДоверОргСост.clear();
}

// A signer with its powers, status and authority basis; the caller names the person.
template <typename Signer>
Signer SignerOf(quint8 powers, quint8 status, const QString& basis, const QString& organisationBasis = QString())
{
    Signer s;
    s.ОблПолн = powers;
    s.Статус = status;
    s.ОснПолн = basis;
    s.ОснПолнОрг = organisationBasis;
    return s;
}

// An organisation's employee who signs, with the status 1 every such test signer has.
template <typename Signer> Signer OrganisationSigner(quint8 powers, const QString& basis, const TSignerOrg& org)
{
    Signer s = SignerOf<Signer>(powers, 1, basis);
    s.ЮЛ = org;
    return s;
}

// A party of the TORG-12 and act titles: an organisation with its address, contacts and bank.
inline TTOVTORGPR_User Torg12Party(const QString& name, const QString& inn, const QString& kpp)
{
    using namespace Qt::StringLiterals;
    TTOVTORGPR_User u;
    u.ОКПО = u"12345678"_s;
    u.ИдСв.СвОрг.СвЮЛ = {name, inn, kpp};
    u.Адрес.Индекс = u"123456"_s;
    u.Адрес.КодРегион = u"77"_s;
    u.Адрес.Город = u"Москва"_s;
    u.Адрес.Улица = u"Тверская"_s;
    u.Адрес.Дом = u"1"_s;
    u.Контакт = {u"+7 495 000-00-00"_s, u"info@example.ru"_s};
    u.БанкРекв = {u"40702810900000000001"_s, u"ПАО Банк"_s, u"044525225"_s, u"30101810400000000225"_s};
    return u;
}

// The director who signs the TORG-12 seller title and the act's executor title for the organisation `name`.
inline TSignerOrg Torg12Director(const QString& name)
{
    using namespace Qt::StringLiterals;
    return {{}, u"7701234567"_s, name, u"Директор"_s, {}, {u"Иванов"_s, u"Иван"_s, u"Иванович"_s}};
}

// The private person and the entrepreneur who sign a TORG-12 or an act title beside the organisation.
inline TTOVTORG_Signers Torg12PersonSigner()
{
    using namespace Qt::StringLiterals;
    TTOVTORG_Signers s = SignerOf<TTOVTORG_Signers>(2, 3, u"Доверенность 9"_s, u"основания организации"_s);
    s.ФЛ = {u"500100732260"_s, u"иные"_s, {u"Белов"_s, u"Борис"_s, u"Борисович"_s}};
    return s;
}

inline TTOVTORG_Signers Torg12EntrepreneurSigner()
{
    using namespace Qt::StringLiterals;
    TTOVTORG_Signers s = SignerOf<TTOVTORG_Signers>(3, 2, u"Собственник"_s);
    s.ИП = {u"500100732259"_s, u"ОГРНИП 304500116000157"_s, {}, {u"Петров"_s, u"Пётр"_s, {}}};
    return s;
}

// Readable values in failure messages.

inline std::string s(const QString& text)
{
    return text.toStdString();
}

// The published schemas live outside the repository; without them the schema checks cannot run.
#define SKIP_WITHOUT_SCHEMA(path)                                                                                      \
    if (!QFileInfo::exists(path))                                                                                      \
    GTEST_SKIP() << "published schema absent: " << s(path)

// Whether `read` reads `path` into `rec`, with its error text where it does not.
template <typename Read, typename Rec> testing::AssertionResult reads(Read read, const QString& path, Rec& rec)
{
    QString error;
    bool read_ = false;
    if constexpr (std::is_invocable_v<Read, const QString&, Rec&, QString&, QStringList*>)
        read_ = read(path, rec, error, nullptr);
    else
        read_ = read(path, rec, error);
    if (read_)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not read: " << s(error);
}

// The root of a written file.
inline FnsXml::Node loadRoot(FnsXml::Document& doc, const QString& path)
{
    QString error;
    EXPECT_EQ(doc.loadFile(path, error), FnsXml::Document::LoadResult::Ok) << s(error);
    return doc.root();
}

// The root of the file `save` writes for `rec` at `path`; a null node, with the failure told, where it writes none.
template <typename Save, typename Rec>
FnsXml::Node writtenRoot(FnsXml::Document& doc, Save save, Rec& rec, const QString& path)
{
    QString error;
    if (!save(path, rec, error, nullptr)) {
        ADD_FAILURE() << "not written: " << s(error);
        return {};
    }
    return loadRoot(doc, path);
}

// Each case's change to the start record, written by `save`; `check` is given the case, the written file's
// root and the record as the writer left it.
template <typename Case, std::size_t N, typename Rec, typename Save, typename Check>
void eachWritten(const Case (&cases)[N], Rec (*start)(), Save save, Check check)
{
    TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rec rec = start();
        c.fill(rec);
        FnsXml::Document doc;
        check(c, writtenRoot(doc, save, rec, home.path(QString::fromLatin1(c.name) + QStringLiteral(".xml"))), rec);
    }
}

// The record under another title's identifier `foreign`: the writer refuses it, logs the refusal once under
// its marker (" @TOVTORGPR_Save") and writes nothing.
template <typename Save, typename Rec>
void expectIdentifierRefused(Save save, Rec rec, const QString& foreign, const TempHome& home, const QString& marker)
{
    const QString refusal = QStringLiteral("Не инициализирован атрибут: ИдФайл");
    const QString path = home.path(QStringLiteral("refused.xml"));
    rec.ИдФайл = foreign;
    QString error;
    QStringList log;
    EXPECT_FALSE(save(path, rec, error, &log));
    EXPECT_EQ(error, refusal);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().endsWith(marker + u' ' + refusal)) << s(log.first());
}

// A reader given a file that is not there: false, and the error names the file.
template <typename Read, typename Rec> void expectMissingFile(Read read, Rec& rec, const TempHome& home)
{
    const QString path = home.path(QStringLiteral("missing.xml"));
    QString error;
    EXPECT_FALSE(read(path, rec, error, nullptr));
    EXPECT_EQ(error, QStringLiteral("Не найден файл: ") + path);
}

// A reader given a file of the identifier `idFile` without its title's element: false without an error
// text, the identifier read.
template <typename Read, typename Rec>
void expectWithoutTitle(Read read, Rec& rec, const TempHome& home, const QString& idFile)
{
    const QString path
        = writeCp1251Xml(home, QStringLiteral("no-title.xml"), QStringLiteral("<Файл ИдФайл=\"%1\"/>").arg(idFile));
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(read(path, rec, error, nullptr));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(rec.ИдФайл, idFile);
}

// The print-form tests and the render tool read the titles from the fixtures: each stays what its writer
// writes. With QV_WRITE_FIXTURES set the fixture is written anew.
inline void expectFixture(const QString& written, const QString& name)
{
    if (qEnvironmentVariableIsSet("QV_WRITE_FIXTURES")) {
        QFile::remove(fixture(name));
        QFile::copy(written, fixture(name));
    }
    EXPECT_EQ(readBytes(written), readBytes(fixture(name))) << s(name);
}

// The round trip of a writer and its reader: `rec` is written to `path` leaving no error behind, the file
// passes its schema and reads as `type`, and `back` is what the reader gives. `schema` is the schema's path,
// or a function that finds it once the file is written. Call it under ASSERT_NO_FATAL_FAILURE.
template <typename Save, typename Read, typename Rec, typename Back, typename Schema>
void writeCheckRead(Save save, Read read, Rec& rec, const QString& path, const Schema& schema, int type, Back& back)
{
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(save(path, rec, error, nullptr)) << s(error);
    EXPECT_EQ(error, QString());
    QString xsd;
    if constexpr (std::is_invocable_v<const Schema&>)
        xsd = schema();
    else
        xsd = schema;
    EXPECT_TRUE(Check_XML(path, xsd, error)) << s(error);
    EXPECT_EQ(Get_PrimeDocType(path, DocKinds::None), DocKind::FromStored(type));
    ASSERT_TRUE(read(path, back, error, nullptr)) << s(error);
}

// A case of a writer and its reader: the changes made to the start record before it is written, what the
// writer leaves out, as the record reads back, and the type code of the written file when it is not the
// title's usual one.
template <typename Rec> struct RoundTripCase
{
    const char* name;
    std::function<void(Rec&)> fill;
    std::function<void(Rec&)> expect = [](Rec&) {};
    int type = 0;
};

// Each case through writeCheckRead, from the start record, under the file name the record gives. `xsd` is
// the schema's path, or a function that finds it from the written file's path.
template <typename Rec, std::size_t N, typename Save, typename Read, typename Schema>
void roundTrips(const RoundTripCase<Rec> (&cases)[N], Rec (*start)(), Save save, Read read, const TempHome& home,
    const Schema& xsd, int type)
{
    for (const RoundTripCase<Rec>& c : cases) {
        SCOPED_TRACE(c.name);
        Rec rec = start();
        c.fill(rec);
        const QString path = home.path(rec.ИдФайл + QStringLiteral(".xml"));
        const auto schema = [&]() -> QString {
            if constexpr (std::is_invocable_v<const Schema&, const QString&>)
                return xsd(path);
            else
                return xsd;
        };
        Rec back;
        ASSERT_NO_FATAL_FAILURE(writeCheckRead(save, read, rec, path, schema, c.type ? c.type : type, back));
        Rec expected = rec;
        c.expect(expected);
        EXPECT_EQ(back, expected);
    }
}

// Each case through roundTrips, checked against the title's published schema `xsdName`; the test is skipped
// where the published schemas are absent.
template <typename Rec, std::size_t N, typename Save, typename Read>
void publishedRoundTrips(
    const RoundTripCase<Rec> (&cases)[N], Rec (*start)(), Save save, Read read, const char16_t* xsdName, int type)
{
    TempHome home;
    const QString xsd = sharedXsd(QString::fromUtf16(xsdName));
    SKIP_WITHOUT_SCHEMA(xsd);
    roundTrips(cases, start, save, read, home, xsd, type);
}
