/*
 * Runs CheckSignature end to end on messages signed on the spot by StandinSigner, and tests the
 * verdict rules, OID names and certificate text helpers separately. The fixture loads the GOST
 * engine, creates the report dataset and writes the document. A test then goes through make() and
 * sign() to check(), and reads the result with at() or rowOf(). The report and the signature file
 * are shared within a test: rows are emptied between checks, and each sign() overwrites the
 * previous message. Tests that touch process-wide state, the time zone and the OID name list, put
 * it back or clear it at the end.
 */
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "GostEngine.h"
#include "StandinSigner.h"
#include "TempHome.h"
#include "Unit_Certificate.h"
#include "Unit_FS.h"
#include "Unit_Signature_Check.h"
#include "oids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Fixed to UTC so that the expected date texts do not depend on the machine's zone. Without a time
// it is midnight: utc(2022, 1, 1) shows as "01.01.2022 00:00:00".
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The report dataset with every field the check can fill.
void createReport(ClientDataSet& ds)
{
    // The names come from the same function that fills the fixture's `fields`, so the dataset and
    // the check agree on them.
    TFieldsSignInfo f;
    Ini_CDS_Fields(f);
    const QStringList dates = {f.PrivateKeyUsagePeriod_Start, f.PrivateKeyUsagePeriod_Finish, f.DT_Signature,
        f.NotBefore, f.NotAfter, f.DT_Check};
    const QStringList integers = {f.SignatureStatus, f.UsedAddressBook};
    // IssuerSignTools is left out because its name is empty and cannot define a field.
    const QStringList all = {f.PrivateKeyUsagePeriod_Start, f.PrivateKeyUsagePeriod_Finish, f.FN, f.FN_Signature,
        f.DT_Signature, f.SerialNumber, f.Thumbprint, f.NotBefore, f.NotAfter, f.Signer, f.AKI, f.EMail, f.IssuerName,
        f.IssuerFullInfo, f.IssuerINN, f.SignerFullInfo, f.SignatureStatus, f.ResultCheck, f.DT_Check,
        f.ENCRYPTED_DIGEST, f.COMPUTED_HASH_PARAM, f.MessageDigest, f.SignatureUsage, f.SignatureComment,
        f.Signature_APP, f.Signature_CSP, f.Signature_Info_Ext, f.SignerPOLICIES, f.SignerHashAlgOID,
        f.SignerHashAlgName, f.SignerUserFullName, f.SignerUserTitle, f.INN, f.INNLE, f.SNILS, f.OGRN, f.Locality,
        f.UsedAddressBook, f.SubjectSignTool, f.SignTool, f.CATool, f.SignTool_Certificate, f.CATool_Certificate};
    // The type follows from the two lists above, and a name in neither becomes a string. A new
    // date or integer field therefore has to be entered both there and in `all`.
    for (const QString& name : all) {
        if (dates.contains(name))
            ds.AddFieldDef(name, FieldType::DateTime);
        else if (integers.contains(name))
            ds.AddFieldDef(name, FieldType::Integer);
        else
            ds.AddFieldDef(name, FieldType::String, 3000);
    }
    ds.CreateDataSet();
}

// GoogleTest creates a new fixture object for each test, so the folder, the report and the content
// start afresh every time.
class SignatureCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp skips the test body, so without the engine a test stops here
        // with the load error instead of failing at each signature.
        ASSERT_TRUE(GostEngine::Load(error)) << error.toStdString();
        Ini_CDS_Fields(fields);
        createReport(report);
        // Large enough to take many blocks of the check's size below.
        for (int i = 0; i < 3000; ++i)
            content += "<Строка НомСтр=\"" + QByteArray::number(i) + "\" НаимТов=\"Товар\"/>\n";
        // File and `content` must hold the same bytes: sign() signs the array in memory, while the
        // check reads the file. At 61 to 64 bytes a line this is about 190 KB, or some 190 blocks
        // of 1000 bytes.
        document = write(u"ON_NSCHFDOPPR_doc.xml"_s, content);
    }

    // Writes or replaces a file below the temporary folder and returns its full path. The file is
    // closed on return, so the bytes are on disk before a check opens it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.path(name);
        // Needed for names with a folder in them, such as "AddressBook/signer.cer".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<StandinSigner> make(const StandinSigner::CertificateOptions& options = {})
    {
        // The signer's own failures go to a local text, so the member `error` holds only what
        // CheckSignature reported.
        QString error;
        std::unique_ptr<StandinSigner> signer = StandinSigner::Create(options, error);
        // A fatal assertion cannot be used in a function that returns a value. The caller has to
        // test the pointer before using it.
        EXPECT_TRUE(signer) << error.toStdString();
        return signer;
    }

    QString sign(const std::vector<const StandinSigner*>& signers, const StandinSigner::SignOptions& options = {},
        const QByteArray& signedContent = {})
    {
        QString error;
        // A null array, the default, stands for the fixture's content. The test is isNull and not
        // isEmpty, so that an empty array that is not null would be signed as given.
        const QByteArray signature
            = StandinSigner::SignBy(signers, signedContent.isNull() ? content : signedContent, options, error);
        EXPECT_FALSE(signature.isEmpty()) << error.toStdString();
        // The name is the same each time, so a path from an earlier sign() leads to the newest
        // message.
        return write(u"ON_NSCHFDOPPR_doc.xml.sig"_s, signature);
    }

    int check(const QString& signature, int mode = SignatureDetached, const QString& output = {},
        const TClock& clock = TClock::Machine(), const QString& file = {})
    {
        // Cleared here so that the counts of matching log lines refer to the latest check alone.
        log.clear();
        // An empty `file` stands for the fixture's document. Attached mode needs another one,
        // since there the message itself is the document.
        return CheckSignature(file.isEmpty() ? document : file, signature, 1000, mode, &report, fields, error, &wait,
            &log, count, output, clock);
    }

    QString at(int row, const QString& field)
    {
        // Row numbers start at 1. The row stays current afterwards, so reading a field directly
        // would refer to the row asked for last.
        report.SetRecNo(row);
        return report.FieldByName(field).AsString();
    }
    // The row of a signer: the message keeps its signers as a DER set, sorted, not in the order of signing.
    int rowOf(const StandinSigner& signer)
    {
        // Locate makes the found row current and RecNo then gives its number. The expectation is
        // not fatal, so after a miss the number returned is not that of the signer.
        EXPECT_TRUE(report.Locate(u"SerialNumber"_s, signer.SerialHex())) << signer.SerialHex().toStdString();
        return report.RecNo();
    }

    TempHome home;
    TFieldsSignInfo fields;
    ClientDataSet report;
    QByteArray content;
    QString document;
    QString error;
    QStringList log;
    TWait wait;
    // Starts at a value that is no count, so a check that fails to set it cannot pass for one that
    // found no signers.
    int count = -1;
};

} // namespace

// Covers the fields of a full report row. The two signers differ in key length and in the OIDs
// that carry their INN and OGRN, so both variants go through a single message.
TEST_F(SignatureCheckTest, TwoSignersOfBothKeyLengthsWithTheirCertificateDetails)
{
    StandinSigner::CertificateOptions first;
    first.bits = 256;
    first.notBefore = utc(2024, 1, 10, 8, 30);
    first.notAfter = utc(2040, 1, 10, 8, 30);
    first.keyStart = utc(2024, 1, 10, 8, 30);
    // Ends earlier than the certificate, in 2039 and not 2040, so a mix-up of the two end dates
    // would show in the report.
    first.keyEnd = utc(2039, 4, 10, 8, 30);
    // Several values are awkward on purpose of the checks below: a blank after the given name,
    // quotes and a comma in the organization, and an INN padded with two zeros.
    first.subject = {{u"2.5.4.4"_s, u"Иванов"_s}, {u"2.5.4.42"_s, u"Иван Иванович "_s}, {u"2.5.4.12"_s, u"Директор"_s},
        {u"2.5.4.10"_s, u"ООО \"Ромашка, и партнёры\""_s}, {u"2.5.4.7"_s, u"г. Москва"_s},
        {u"1.2.840.113549.1.9.1"_s, u"ivanov@example.ru"_s}, {u"1.2.643.3.131.1.1"_s, u"007701234567"_s},
        {u"1.2.643.100.3"_s, u"12345678901"_s}, {u"1.2.643.100.1"_s, u"1027700000001"_s},
        {u"2.5.4.3"_s, u"Иванов Иван Иванович"_s}};
    first.subjectSignTool = u"СКЗИ \"Тест-CSP\" 5.0"_s;
    first.issuerSignTools
        = {u"ПАК \"Тест-УЦ\""_s, u"ПАК \"УЦ 2.0\""_s, u"Сертификат СФ/124-0001"_s, u"Сертификат СФ/128-0002"_s};
    StandinSigner::CertificateOptions second;
    second.bits = 512;
    // Here the INN stands under 1.2.643.100.4 and the OGRN value under 1.2.643.100.5, yet both
    // have to arrive in the same INN and OGRN fields as for the first signer.
    second.subject = {{u"2.5.4.3"_s, u"ИП Петров"_s}, {u"2.5.4.4"_s, u"Петров"_s},
        {u"1.2.643.100.5"_s, u"304770000000012"_s}, {u"1.2.643.100.4"_s, u"7701234567"_s}};
    const auto a = make(first);
    const auto b = make(second);
    ASSERT_TRUE(a && b);
    StandinSigner::SignOptions options;
    // Lies inside the first certificate's validity and its private-key period, so neither adds a
    // remark and the status stays 1.
    options.signingTime = utc(2025, 3, 14, 9, 26, 53);
    options.usage = u"1.2.643.6.3.1.4"_s;
    options.comment = u"Согласовано с бухгалтерией"_s;
    // Makes wait.Message remain true after the check; the test of the certificates-only message
    // covers the opposite setting.
    wait.KeepMessage = true;

    ASSERT_EQ(check(sign({a.get(), b.get()}, options)), 0) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(count, 2);
    ASSERT_EQ(report.RecordCount(), 2);
    EXPECT_TRUE(wait.Message);
    EXPECT_EQ(wait.Percent, 100);

    // Reference digests of the document, calculated apart from the signature check. Each signer
    // has to show the digest of its own algorithm twice: as computed from the content and as
    // stored in the signed attributes.
    QString gost256;
    QString gost512;
    QString hashError;
    int percent = 0;
    ASSERT_EQ(Get_HashFile(document, {}, 0, hashError, gost256, nullptr, percent, nullptr, u"1.2.643.7.1.1.2.2"_s), 0);
    ASSERT_EQ(Get_HashFile(document, {}, 0, hashError, gost512, nullptr, percent, nullptr, u"1.2.643.7.1.1.2.3"_s), 0);

    // Looked up by serial number, because the order of the rows need not be the order of signing.
    const int ra = rowOf(*a);
    const int rb = rowOf(*b);
    EXPECT_EQ(at(ra, u"SignatureStatus"_s), u"1"_s);
    EXPECT_EQ(at(ra, u"ResultCheck"_s), u"Подпись верна"_s);
    EXPECT_EQ(at(ra, u"FN"_s), document);
    EXPECT_EQ(at(ra, u"SerialNumber"_s), a->SerialHex());
    // 40 hex digits are 20 bytes, the length of a SHA-1 digest.
    EXPECT_EQ(at(ra, u"Thumbprint"_s).size(), 40);
    EXPECT_EQ(at(ra, u"Signer"_s), u"Иванов Иван Иванович"_s);
    EXPECT_EQ(at(ra, u"SignerUserFullName"_s), u"Иванов Иван Иванович"_s);
    EXPECT_EQ(at(ra, u"SignerUserTitle"_s), u"Директор"_s);
    EXPECT_EQ(at(ra, u"EMail"_s), u"ivanov@example.ru"_s);
    // The certificate holds 007701234567; the two padding zeros are dropped.
    EXPECT_EQ(at(ra, u"INN"_s), u"7701234567"_s);
    EXPECT_EQ(at(ra, u"SNILS"_s), u"12345678901"_s);
    EXPECT_EQ(at(ra, u"OGRN"_s), u"1027700000001"_s);
    EXPECT_EQ(at(ra, u"Locality"_s), u"г. Москва"_s);
    EXPECT_EQ(at(ra, u"IssuerINN"_s), u"7701234567"_s);
    // A value with a comma or quotes is enclosed in quotes and its inner quotes are doubled, which
    // keeps the comma from looking like the end of the name part.
    EXPECT_TRUE(at(ra, u"SignerFullInfo"_s).contains(u"O=\"ООО \"\"Ромашка, и партнёры\"\"\""_s));
    // Unlike SignerFullInfo, which writes "O=", this text uses numeric OIDs as keys; Get_OID looks
    // parts up in that form.
    EXPECT_TRUE(at(ra, u"IssuerFullInfo"_s).startsWith(u"2.5.4.4=Иванов, 2.5.4.42="_s));
    EXPECT_EQ(at(ra, u"NotBefore"_s), u"10.01.2024 08:30:00"_s);
    EXPECT_EQ(at(ra, u"NotAfter"_s), u"10.01.2040 08:30:00"_s);
    EXPECT_EQ(at(ra, u"PrivateKeyUsagePeriod_Finish"_s), u"10.04.2039 08:30:00"_s);
    EXPECT_EQ(at(ra, u"DT_Signature"_s), u"14.03.2025 09:26:53"_s);
    EXPECT_EQ(at(ra, u"SignatureUsage"_s), u"Подписано"_s);
    EXPECT_EQ(at(ra, u"SignatureComment"_s), u"Согласовано с бухгалтерией"_s);
    EXPECT_EQ(at(ra, u"SignerHashAlgOID"_s), u"1.2.643.7.1.1.2.2"_s);
    EXPECT_EQ(at(ra, u"SignerHashAlgName"_s), u"Функция хэширования ГОСТ Р 34.11-2012, длина 256 бит"_s);
    EXPECT_EQ(at(ra, u"COMPUTED_HASH_PARAM"_s), gost256);
    EXPECT_EQ(at(ra, u"MessageDigest"_s), gost256);
    // A 256-bit GOST signature is two 256-bit numbers: 64 bytes, or 128 hex digits. The 512-bit
    // signer below has twice as many.
    EXPECT_EQ(at(ra, u"ENCRYPTED_DIGEST"_s).size(), 128);
    EXPECT_EQ(at(ra, u"UsedAddressBook"_s), u"0"_s);
    EXPECT_EQ(at(ra, u"SubjectSignTool"_s), u"СКЗИ \"Тест-CSP\" 5.0"_s);
    EXPECT_EQ(at(ra, u"SignTool"_s), u"ПАК \"Тест-УЦ\""_s);
    EXPECT_EQ(at(ra, u"CATool"_s), u"ПАК \"УЦ 2.0\""_s);
    EXPECT_EQ(at(ra, u"CATool_Certificate"_s), u"Сертификат СФ/128-0002"_s);
    EXPECT_EQ(at(ra, u"AKI"_s).size(), 40);
    EXPECT_FALSE(at(ra, u"DT_Check"_s).isEmpty());

    EXPECT_EQ(at(rb, u"SignatureStatus"_s), u"1"_s);
    EXPECT_EQ(at(rb, u"SignerHashAlgOID"_s), u"1.2.643.7.1.1.2.3"_s);
    EXPECT_EQ(at(rb, u"COMPUTED_HASH_PARAM"_s), gost512);
    EXPECT_EQ(at(rb, u"MessageDigest"_s), gost512);
    EXPECT_EQ(at(rb, u"OGRN"_s), u"304770000000012"_s);
    EXPECT_EQ(at(rb, u"INN"_s), u"7701234567"_s);
    EXPECT_EQ(at(rb, u"ENCRYPTED_DIGEST"_s).size(), 256);
    EXPECT_TRUE(log.filter(u"Число подписей: 2"_s).size() == 1) << log.join(u'\n').toStdString();
}

// One bad signer makes the whole result -2, but the rows are judged separately, so the good signer
// keeps status 1.
TEST_F(SignatureCheckTest, AForgedSignerAndTamperedContentFailOnTheirRows)
{
    const auto a = make();
    const auto b = make();
    ASSERT_TRUE(a && b);
    StandinSigner::SignOptions forged;
    forged.forge = true;
    EXPECT_EQ(check(sign({a.get(), b.get()}, forged)), -2);
    // The bracket holds a reason that is not fixed here, so only the start of the text is
    // compared.
    EXPECT_TRUE(error.startsWith(u"Подпись не верна ("_s)) << error.toStdString();
    ASSERT_EQ(report.RecordCount(), 2);
    // The last signer added is the forged one.
    const int ra = rowOf(*a);
    const int rb = rowOf(*b);
    EXPECT_EQ(at(ra, u"SignatureStatus"_s), u"1"_s);
    EXPECT_EQ(at(rb, u"SignatureStatus"_s), u"2"_s);
    EXPECT_EQ(at(rb, u"ResultCheck"_s), error);

    report.EmptyDataSet();
    const QString signature = sign({a.get()});
    QByteArray changed = content;
    // The content has no 'X', so this is sure to change a byte while the length stays the same.
    // Only the file is rewritten; the message still covers the original bytes in `content`.
    changed[changed.size() / 2] = 'X';
    write(u"ON_NSCHFDOPPR_doc.xml"_s, changed);
    EXPECT_EQ(check(signature), -2);
    EXPECT_TRUE(error.startsWith(u"Подпись не верна ("_s)) << error.toStdString();
    EXPECT_EQ(at(1, u"SignatureStatus"_s), u"2"_s);
}

TEST_F(SignatureCheckTest, ACertificateOnlyInTheAddressBookIsFoundThere)
{
    const auto a = make();
    ASSERT_TRUE(a);
    StandinSigner::SignOptions noCertificate;
    noCertificate.withCertificate = false;
    const QString signature = sign({a.get()}, noCertificate);

    // Nothing is in the address book yet. A missing certificate is a failure of that signer, hence
    // -2 and a row in the report, and not the -1 of a check that cannot be made.
    EXPECT_EQ(check(signature), -2);
    EXPECT_EQ(error,
        u"Сертификат подписи (серийный номер: "_s + a->SerialHex()
            + u") не найден в файле и в хранилище AddressBook"_s);
    // No verdict was reached, so the status is empty and not 2.
    EXPECT_EQ(at(1, u"SignatureStatus"_s), u""_s);
    // The flag says that the address book was consulted, even though the search found nothing.
    EXPECT_EQ(at(1, u"UsedAddressBook"_s), u"1"_s);

    // Both encodings are written under one name, so the PEM pass replaces the DER file and cannot
    // succeed through it.
    for (const QByteArray& form : {a->CertificateDer(), a->CertificatePem()}) {
        report.EmptyDataSet();
        write(u"AddressBook/signer.cer"_s, form);
        EXPECT_EQ(check(signature), 0) << error.toStdString();
        EXPECT_EQ(at(1, u"SignatureStatus"_s), u"1"_s);
        EXPECT_EQ(at(1, u"UsedAddressBook"_s), u"1"_s);
    }
}

TEST_F(SignatureCheckTest, AnAttachedMessageWritesItsContentOut)
{
    const auto a = make();
    ASSERT_TRUE(a);
    StandinSigner::SignOptions attached;
    attached.detached = false;
    const QString message = sign({a.get()}, attached);
    const QString output = home.path(u"out/content.xml"_s);
    QDir().mkpath(home.path(u"out"_s));
    // The message is passed as the signature and as the document, since in attached mode it holds
    // the content itself.
    EXPECT_EQ(check(message, SignatureAttached, output, {}, message), 0) << error.toStdString();
    QFile out(output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), content);
    EXPECT_EQ(at(1, u"SignatureStatus"_s), u"1"_s);

    // Without an output file the content goes to a temporary file that does not outlive the check.
    report.EmptyDataSet();
    EXPECT_EQ(check(message, SignatureAttached, {}, TClock::Machine(), message), 0);
    // The path is known only from the log. If no such line exists, value(0) gives an empty text
    // and the assertion below stops the test; otherwise the check for a deleted file would pass
    // without having looked at one.
    const QString temporary = log.filter(u"во временный файл: "_s).value(0).section(u"во временный файл: "_s, 1);
    ASSERT_FALSE(temporary.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST_F(SignatureCheckTest, ACommonNameHoldingAnOidPairForgesNoNamePart)
{
    StandinSigner::CertificateOptions options;
    // The subject has no SNILS part. Its common name merely contains ", 1.2.643.100.3=", which
    // looks like one once the name is written out as flat text.
    options.subject = {{u"2.5.4.3"_s, u"Иванов, 1.2.643.100.3=99999999999"_s}, {u"2.5.4.4"_s, u"Иванов"_s}};
    const auto a = make(options);
    ASSERT_TRUE(a);
    EXPECT_EQ(check(sign({a.get()})), 0) << error.toStdString();
    // Empty because the name parts are read from the certificate's structure and not searched for
    // in the joined text.
    EXPECT_EQ(at(1, u"SNILS"_s), u""_s);
    EXPECT_EQ(at(1, u"Signer"_s), u"Иванов, 1.2.643.100.3=99999999999"_s);
    // The text rule alone would have taken the forged value.
    EXPECT_EQ(Get_OID(at(1, u"IssuerFullInfo"_s), u"1.2.643.100.3"_s), u"99999999999"_s);
}

TEST_F(SignatureCheckTest, InputsThatCannotBeChecked)
{
    // 199 bytes are refused for their size alone, while the 400 bytes of the garbage file below
    // are enough to reach the parser.
    const QString tiny = write(u"tiny.sig"_s, QByteArray(199, '\x30'));
    const QString empty = write(u"empty.xml"_s, QByteArray());
    const QString garbage = write(u"garbage.sig"_s, QByteArray(400, '\x30'));
    struct Case
    {
        QString file;
        QString signature;
        QString text;
    } cases[] = {
        {document, tiny, u"Файл с электронной подписью имеет некорректный размер: 199 байт"_s},
        {empty, garbage, u"Нельзя проверить такой файл [empty.xml], имеет  размер: 0 байт или в нему нет доступа"_s},
        {home.path(u"absent.xml"_s), garbage, u"Не найден файл: "_s + home.path(u"absent.xml"_s)},
        {document, home.path(u"absent.sig"_s), u"Не найден файл: "_s + home.path(u"absent.sig"_s)},
    };
    // These inputs fail before a signer is seen, so the report stays empty throughout and needs no
    // clearing between the cases. The document's faults are reported although the signature beside
    // it is garbage too.
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.signature, SignatureDetached, {}, TClock::Machine(), c.file), -1);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(report.RecordCount(), 0);
    }
    EXPECT_EQ(check(garbage), -1);
    EXPECT_TRUE(error.startsWith(u"Ошибка ["_s)) << error.toStdString();
    EXPECT_EQ(log.filter(u"Ошибка при проверке подписи "_s).size(), 1);

    // A CMS message that is not signed data has no signers to count.
    BIO* data = BIO_new_mem_buf(content.constData(), 400);
    // CMS_BINARY keeps OpenSSL from converting line ends in the content.
    CMS_ContentInfo* plain = CMS_data_create(data, CMS_BINARY);
    ASSERT_TRUE(plain);
    // Starting from null makes i2d_CMS_ContentInfo allocate the buffer. QByteArray copies the
    // bytes, so it can be freed as soon as the file is written.
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(plain, &der);
    const QString notSigned = write(u"plain.p7"_s, QByteArray(reinterpret_cast<const char*>(der), size));
    OPENSSL_free(der);
    CMS_ContentInfo_free(plain);
    BIO_free(data);
    EXPECT_EQ(check(notSigned), -1);
    EXPECT_TRUE(error.startsWith(u"Не удалось прочитать число подписей"_s)) << error.toStdString();
}

TEST_F(SignatureCheckTest, ValidityAgainstTheSigningTimeAndTheClock)
{
    StandinSigner::CertificateOptions expired;
    expired.notBefore = utc(2020, 1, 1);
    expired.notAfter = utc(2022, 1, 1);
    const auto a = make(expired);
    ASSERT_TRUE(a);
    StandinSigner::SignOptions inTime;
    inTime.signingTime = utc(2021, 6, 1);
    // The certificate has expired by now but was valid at signing. That is a remark, so the status
    // is 3 and the result still 0.
    EXPECT_EQ(check(sign({a.get()}, inTime)), 0);
    EXPECT_EQ(at(1, u"SignatureStatus"_s), u"3"_s);
    EXPECT_EQ(at(1, u"ResultCheck"_s), u"Подпись верна, но сертификат уже истёк: 01.01.2022 00:00:00"_s);

    report.EmptyDataSet();
    StandinSigner::SignOptions late;
    late.signingTime = utc(2023, 6, 1);
    // Signing after the certificate's end is a violation. The status is 3 as above, so the status
    // alone does not tell whether the result will be 0 or -2.
    EXPECT_EQ(check(sign({a.get()}, late)), -2);
    EXPECT_EQ(at(1, u"SignatureStatus"_s), u"3"_s);
    EXPECT_EQ(at(1, u"ResultCheck"_s),
        u"Подпись верна, но выявлено нарушение -  на момент подписания сертификат истёк: 01.01.2022 00:00:00 UTC"_s);

    // The clock is the check's: the same message on a day before the end is simply valid.
    report.EmptyDataSet();
    TClock beforeTheEnd;
    // One hour before the certificate's end at midnight on 1 January 2022.
    beforeTheEnd.Set(utc(2021, 12, 31, 23));
    EXPECT_EQ(check(sign({a.get()}, inTime), SignatureDetached, {}, beforeTheEnd), 0);
    EXPECT_EQ(at(1, u"SignatureStatus"_s), u"1"_s);
}

// Covers the optional arguments: a dataset with few fields, no dataset, no progress object and no
// log. The 65536-byte blocks split the document into three, and the block size 0 falls back to 1
// MiB, which takes it whole.
TEST_F(SignatureCheckTest, OnlyTheFieldsTheDatasetHasAreFilledAndNoSignerGivesNoRow)
{
    ClientDataSet small;
    small.AddFieldDef(u"Signer"_s, FieldType::String, 200);
    small.AddFieldDef(u"SignatureStatus"_s, FieldType::Integer);
    small.CreateDataSet();
    const auto a = make();
    ASSERT_TRUE(a);
    const QString signature = sign({a.get()});
    EXPECT_EQ(
        CheckSignature(document, signature, 65536, SignatureDetached, &small, fields, error, nullptr, nullptr, count),
        0);
    ASSERT_EQ(small.RecordCount(), 1);
    EXPECT_EQ(small.FieldByName(u"Signer"_s).AsString(), u"Тестовый подписант"_s);
    EXPECT_EQ(small.FieldByName(u"SignatureStatus"_s).AsInteger(), 1);
    EXPECT_EQ(
        CheckSignature(document, signature, 0, SignatureDetached, nullptr, fields, error, nullptr, nullptr, count), 0);

    // A certificates-only message: signed data without a signer.
    const QByteArray der = a->CertificateDer();
    // d2i_X509 moves the pointer it is given past the certificate, so it gets a copy and not the
    // array's own pointer.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, long(der.size()));
    PKCS7* p7 = PKCS7_new();
    // The order matters: the type has to be set before the structure can take content or
    // certificates. PKCS7_add_certificate adds its own reference, so `cert` is still freed
    // separately below.
    ASSERT_TRUE(PKCS7_set_type(p7, NID_pkcs7_signed) && PKCS7_content_new(p7, NID_pkcs7_data)
        && PKCS7_add_certificate(p7, cert));
    unsigned char* encoded = nullptr;
    const int size = i2d_PKCS7(p7, &encoded);
    const QString certsOnly = write(u"certs-only.sig"_s, QByteArray(reinterpret_cast<const char*>(encoded), size));
    OPENSSL_free(encoded);
    PKCS7_free(p7);
    X509_free(cert);
    wait.KeepMessage = false;
    // With no signers, none failed, so the result is 0. A caller that needs a signature has to
    // look at the count as well.
    EXPECT_EQ(check(certsOnly), 0) << error.toStdString();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(report.RecordCount(), 0);
    EXPECT_FALSE(wait.Message);
}

TEST(SignerVerdict, Table)
{
    // The zone must not move the certificate's end: east of UTC the old local clock expired it hours early.
    const QByteArray savedTz = qgetenv("TZ");
    // Vladivostok is ten hours ahead of UTC. In the "valid" case 05:00 UTC is 15:00 there, which
    // would seem past the 12:00 end if local and UTC readings were mixed.
    qputenv("TZ", "Asia/Vladivostok");
    // Makes the C library read the changed TZ; setting the variable alone need not have an effect.
    tzset();
    const QDateTime end = utc(2030, 6, 1, 12);
    // `times` is filled by position: certificate end, signing time, key period end, signature OID,
    // hash OID. An empty {} is an invalid time, meaning that the message or certificate gives
    // none.
    struct Case
    {
        const char* name;
        TSignerTimes times;
        QDateTime now;
        int status;
        bool counted;
        QString text;
    } cases[] = {
        {"valid", {end, utc(2029, 1, 1), {}, u"1.2.643.7.1.1.1.1"_s, u"1.2.643.7.1.1.2.2"_s}, utc(2030, 6, 1, 5), 1,
            true, u"Подпись верна"_s},
        {"expired since", {end, utc(2029, 1, 1), {}, u"1.2.643.7.1.1.1.1"_s, u"1.2.643.7.1.1.2.2"_s},
            utc(2030, 6, 1, 12, 0, 1), 3, true, u"Подпись верна, но сертификат уже истёк: 01.06.2030 12:00:00"_s},
        {"key period over", {end, utc(2029, 1, 1), utc(2028, 12, 31), u"1.2.643.7.1.1.1.1"_s, u"1.2.643.7.1.1.2.2"_s},
            utc(2029, 2, 1), 3, false,
            u"Подпись верна, но выявлено нарушение - закрытый ключ сертификата истёк: 31.12.2028 00:00:00 UTC"_s},
        {"no signing time", {end, {}, utc(2028, 12, 31), u"1.2.643.7.1.1.1.1"_s, u"1.2.643.7.1.1.2.2"_s},
            utc(2029, 2, 1), 1, true, u"Подпись верна"_s},
        {"signed after the end", {end, utc(2030, 7, 1), {}, u"1.2.643.7.1.1.1.1"_s, u"1.2.643.7.1.1.2.2"_s},
            utc(2031, 1, 1), 3, false,
            u"Подпись верна, но выявлено нарушение -  на момент подписания сертификат истёк: 01.06.2030 12:00:00 UTC"_s},
        {"RSA: verified, with a remark",
            {end, utc(2029, 1, 1), {}, u"1.2.840.113549.1.1.1"_s, u"2.16.840.1.101.3.4.2.1"_s}, utc(2029, 2, 1), 3,
            true,
            u"Подпись верна, но подпись выполнена не по ГОСТ Р 34.10-2012 (алгоритм "_s
                + GetOID(u"1.2.840.113549.1.1.1"_s, true) + u')'},
        {"the 2001 GOST of its own", {end, utc(2029, 1, 1), {}, u"1.2.643.2.2.19"_s, u"1.2.643.2.2.9"_s},
            utc(2029, 2, 1), 3, true,
            u"Подпись верна, но подпись выполнена не по ГОСТ Р 34.10-2012 (алгоритм "_s
                + GetOID(u"1.2.643.2.2.19"_s, true) + u')'},
        {"expired and RSA: both remarks",
            {end, utc(2029, 1, 1), {}, u"1.2.840.113549.1.1.1"_s, u"2.16.840.1.101.3.4.2.1"_s}, utc(2031, 1, 1), 3,
            true,
            u"Подпись верна, но сертификат уже истёк: 01.06.2030 12:00:00; подпись выполнена не по ГОСТ Р 34.10-2012 (алгоритм "_s
                + GetOID(u"1.2.840.113549.1.1.1"_s, true) + u')'},
        {"2012 with the digest in the OID", {end, utc(2029, 1, 1), {}, u"1.2.643.7.1.1.3.2"_s, u"1.2.643.7.1.1.2.2"_s},
            utc(2029, 2, 1), 1, true, u"Подпись верна"_s},
        {"2001 key with a 2012 hash", {end, utc(2029, 1, 1), {}, u"1.2.643.2.2.19"_s, u"1.2.643.7.1.1.2.2"_s},
            utc(2029, 2, 1), 2, false,
            u"Ошибка в идентификаторе алгоритма подписи: 1.2.643.2.2.19 для алгоритма хеширования: 1.2.643.7.1.1.2.2"_s},
    };
    // The table separates remarks from violations. Expiry since signing or another algorithm gives
    // status 3 but still counts, while signing on 1 January 2029 with a key that ended on 31
    // December 2028 does not. Without a signing time the key period cannot be judged and the
    // signer passes.
    for (const Case& c : cases) {
        const TSignerVerdict v = JudgeVerifiedSigner(c.times, c.now);
        EXPECT_EQ(v.status, c.status) << c.name;
        EXPECT_EQ(v.counted, c.counted) << c.name;
        EXPECT_EQ(v.text, c.text) << c.name;
        // The error text is set for status 2 alone, the mismatch of signature and hash algorithm.
        EXPECT_EQ(v.error.isEmpty(), c.status != 2) << c.name;
    }
    // A null value means that TZ was not set, so it is removed again; setting it to an empty text
    // would not be the same. The checks above are not fatal, so this is reached even when a case
    // fails.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}

TEST(OidNames, ProgramTablesClassifiersAndTheNameFile)
{
    TempHome home;
    {
        // The inner block closes the file, so its bytes are written before LoadOID_List opens it.
        QFile names(home.path(u"names.txt"_s));
        ASSERT_TRUE(names.open(QIODevice::WriteOnly));
        // The line for 11.2.3 comes first on purpose of the lookup of 1.2.3: a search for the key
        // anywhere in the line would stop there and return the wrong name.
        names.write(Cp1251::encode(u"11.2.3=Чужое имя\r\n1.2.3=Своё имя\r\n1.2.643.3.7.3.1=Политика из файла\r\n"_s));
    }
    ASSERT_TRUE(LoadOID_List(home.path(u"names.txt"_s)));
    // The failed load must not disturb the list: the cases below still find the names from the
    // first file.
    EXPECT_FALSE(LoadOID_List(home.path(u"absent.txt"_s)));
    struct Case
    {
        QString oid;
        bool suffix;
        QString name;
    } cases[] = {
        {u"1.2.643.7.1.1.2.2"_s, false, u"Функция хэширования ГОСТ Р 34.11-2012, длина 256 бит"_s},
        {u"1.2.643.7.1.1.2.2"_s, true, u"Функция хэширования ГОСТ Р 34.11-2012, длина 256 бит (1.2.643.7.1.1.2.2)"_s},
        {u"1.2.643.3.7.4.1"_s, false, u"Подписание документов в рамках корпоративной информационной системы"_s},
        {u"1.2.643.3.7.3.3"_s, false, u"ФСТ"_s},
        {u"1.2.643.100.3"_s, false, u"Страховой номер индивидуального лицевого счёта (СНИЛС)"_s},
        {u"1.3.14.3.2.26"_s, true, u"SHA-1 (1.3.14.3.2.26)"_s},
        {u"1.2.3"_s, false, u"Своё имя"_s},
        {u"1.2.643.3.7.3.1"_s, false, u"Политика из файла"_s},
        {u"1.2.643.3.7.3.2"_s, true, u"1.2.643.3.7.3.2"_s},
        {u""_s, true, u""_s},
    };
    // The cases reach each source in turn: the tables, the classifiers, the fixed SHA-1 entry and
    // the file. An unknown OID comes back without a suffix even when one is asked for.
    for (const Case& c : cases)
        EXPECT_EQ(GetOID(c.oid, c.suffix), c.name) << c.oid.toStdString();
    // The list is replaced by the next file, so other tests see no names from this one.
    QFile(home.path(u"names.txt"_s)).resize(0);
    EXPECT_TRUE(LoadOID_List(home.path(u"names.txt"_s)));
    EXPECT_EQ(GetOID(u"1.2.3"_s, false), u"1.2.3"_s);
}

TEST(CertificateParts, NameStringsInnAndBmpStrings)
{
    const QString name
        = u"2.5.4.4=Петров, Водкин, 2.5.4.42=Кузьма\r\n, 1.2.643.3.131.1.1=007701234567, 1.2.643.100.4=7702000000"_s;
    // The text rule ends a value at the first comma, so "Петров, Водкин" is cut to "Петров".
    EXPECT_EQ(Get_OID(name, u"2.5.4.4"_s), u"Петров"_s);
    // The line break inside the value is dropped as well.
    EXPECT_EQ(Get_OID(name, u"2.5.4.42"_s), u"Кузьма"_s);
    EXPECT_EQ(Get_OID(name, u"2.5.4.7"_s), u""_s);
    // 1.2.643.3.131.1.1 is preferred and loses its two leading zeros; the next line shows
    // 1.2.643.100.4 used when the first is absent.
    EXPECT_EQ(GetINN(name), u"7701234567"_s);
    EXPECT_EQ(GetINN(u"2.5.4.3=Х, 1.2.643.100.4=7702000000"_s), u"7702000000"_s);
    EXPECT_EQ(GetINN(u"2.5.4.3=Х"_s), u""_s);

    EXPECT_EQ(BitmapToStr(QByteArray("\x04\x10", 2)), u"А"_s);
    // Bytes 04 10 are U+0410 with the high byte first. 0xC0 proves the Cyrillic letter; the Latin
    // one that looks the same would be 0x41.
    EXPECT_EQ(Cp1251::encode(BitmapToStr(QByteArray("\x04\x10", 2))), QByteArray("\xC0"));
    EXPECT_EQ(SignatureUsageWord(u"1.2.643.6.3.1.4"_s), u"Подписано"_s);
    EXPECT_EQ(SignatureUsageWord(u"Своё"_s), u"Своё"_s);
    // The order of the bytes is reversed but not the digits within a byte: 01 AB becomes AB01, not
    // BA10.
    EXPECT_EQ(Get_BinToHexReverse(QByteArray("\x01\xAB", 2)), u"AB01"_s);
}
