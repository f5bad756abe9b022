/*
 * Checks a CMS signature, detached from its document or wrapped around it, and writes a dataset
 * record for each signer. CheckSignature turns exceptions into an error result around
 * checkSignature, which tests the files, loads the GOST engine and has MessageReader decode the
 * message and pass the content through OpenSSL's digest filters. Then, signer by signer, the
 * attributes, the certificate's details and the verdict go into the record. The content has to be
 * read to its end first, because both the displayed hash and the verification take their digests
 * from the filter chain. CheckContext carries the inputs, log and error text through all steps,
 * and a later error replaces an earlier one.
 */
#include "Unit_Signature_Check.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "GostEngine.h"
#include "OpenSslDeleter.h"
#include "Unit_Certificate.h"
#include "Unit_FS.h"
#include "oids.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;

// The deleter of the shared message pointer, which may live on in TWait::Message after the reader
// is gone.
void freeCms(CMS_ContentInfo* cms)
{
    CMS_ContentInfo_free(cms);
}

// The last OpenSSL error as a code and its text; the queue is emptied.
struct SslError
{
    unsigned long code = 0;
    QString text;
};
SslError takeError()
{
    SslError e;
    unsigned long code = 0;
    // ERR_get_error hands out the oldest entry first, so the loop ends with the most recent one in
    // e.code. Emptying the queue also keeps these errors out of the next report.
    while ((code = ERR_get_error()) != 0)
        e.code = code;
    if (e.code == 0) {
        e.text = u"неизвестная ошибка OpenSSL"_s;
        return e;
    }
    char text[256] = {};
    ERR_error_string_n(e.code, text, sizeof text);
    e.text = QString::fromUtf8(text);
    return e;
}

QString oidOf(const ASN1_OBJECT* object)
{
    char text[128] = {};
    // A null object counts as length 0 and gives empty text. The dotted form is requested so that
    // the result can be compared with OID literals.
    const int length = object ? OBJ_obj2txt(text, sizeof text, object, 1) : 0;
    return length > 0 ? QString::fromLatin1(text, std::min<int>(length, int(sizeof text) - 1)) : QString();
}

QString oidOf(const X509_ALGOR* algorithm)
{
    if (!algorithm)
        return {};
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    return oidOf(object);
}

QByteArray bytesOf(const ASN1_STRING* s)
{
    // Copies the bytes, so the result stays valid after the OpenSSL object is freed. Null gives an
    // empty array, which checkSignature relies on for signers without a serial number.
    return s ? QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s))
             : QByteArray();
}

// The digest this signer's algorithm computed over the content, from the message's digest chain.
QString computedHash(BIO* chain, const X509_ALGOR* digestAlgorithm)
{
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, digestAlgorithm);
    const int nid = OBJ_obj2nid(object);
    // BIO_find_type tests the BIO it is given as well, so the loop steps on with BIO_next;
    // otherwise it would find the same filter again. A message whose signers use different digests
    // has several filters, and the NID picks this signer's.
    for (BIO* b = chain; (b = BIO_find_type(b, BIO_TYPE_MD)) != nullptr; b = BIO_next(b)) {
        EVP_MD_CTX* context = nullptr;
        BIO_get_md_ctx(b, &context);
        if (!context || EVP_MD_get_type(EVP_MD_CTX_get0_md(context)) != nid)
            continue;
        // Finalising ends a digest context, so it is done on a copy. The original is still needed
        // by CMS_SignerInfo_verify_content and by further signers with the same algorithm.
        std::unique_ptr<EVP_MD_CTX, OpenSslDeleter<EVP_MD_CTX, EVP_MD_CTX_free>> copy(EVP_MD_CTX_new());
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!copy || !EVP_MD_CTX_copy_ex(copy.get(), context) || !EVP_DigestFinal_ex(copy.get(), digest, &size))
            return {};
        return Get_BinToHex(QByteArray(reinterpret_cast<const char*>(digest), int(size)));
    }
    return {};
}

const ASN1_TYPE* signedAttribute(CMS_SignerInfo* si, const char* oid)
{
    ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
    const int index = object ? CMS_signed_get_attr_by_OBJ(si, object, -1) : -1;
    ASN1_OBJECT_free(object);
    if (index < 0)
        return nullptr;
    // Gives the attribute's first value. It belongs to the signer record, so callers must neither
    // free it nor use it after the message is gone.
    return X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, index), 0);
}

QString attributeText(const ASN1_TYPE* value)
{
    if (!value)
        return {};
    if (value->type == V_ASN1_BMPSTRING)
        return BitmapToStr(bytesOf(value->value.bmpstring));
    // Other types are encoded back to DER, because x509any_stringtostr expects tag and length in
    // front of the text. It also gives empty text for types that aren't strings.
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_TYPE(value, &der);
    if (length <= 0)
        return {};
    const QString text = x509any_stringtostr(QByteArray(reinterpret_cast<const char*>(der), length));
    OPENSSL_free(der);
    return text;
}

// The message-digest attribute as the report has always shown it: the encoded value's hexadecimal, from
// its fifth digit for the length its second byte gives.
QString messageDigestText(const ASN1_TYPE* value)
{
    unsigned char* der = nullptr;
    const int length = value ? i2d_ASN1_TYPE(value, &der) : 0;
    if (length <= 0)
        return {};
    const QByteArray encoded(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    const QString hex = Get_BinToHex(encoded);
    // The second byte of a DER value is its length when below 0x80. A 32-byte digest is encoded as
    // 04 20 and the digest, so size is 32 and mid(4, 64) skips the four digits of the header and
    // takes the digest's 64.
    const int size = encoded.size() > 1 ? uchar(encoded[1]) : 0;
    if (size > 0 && size < 0x80)
        return hex.mid(4, 2 * size);
    if (hex.size() == 68 && hex.startsWith(u"0420"_s))
        return hex.right(64);
    if (hex.size() == 44 && hex.startsWith(u"0414"_s))
        return hex.right(40);
    return hex.mid(4);
}

// Certificates of the program folder's "AddressBook/", each file DER or PEM (PEM may hold several).
std::vector<X509Ptr> loadAddressBook()
{
    std::vector<X509Ptr> certificates;
    const QDir dir(AppPaths::ProgramSubdir(u"AddressBook"_s));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable)) {
        QFile file(info.filePath());
        // Files that can't be opened or are larger than 1 MiB are passed over, and the others are
        // still read.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
            continue;
        const QByteArray bytes = file.readAll();
        // The PEM marker decides the format; a file without it is tried as a single DER
        // certificate.
        if (bytes.contains("-----BEGIN")) {
            BioPtr in(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
            // Reads one PEM block after another until no further certificate is found. Each one is
            // owned by the vector from here on.
            while (X509* c = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr))
                certificates.emplace_back(c);
        } else {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
            if (X509* c = d2i_X509(nullptr, &p, long(bytes.size())))
                certificates.emplace_back(c);
        }
        // The PEM loop ends through a failed read, and a file that isn't a certificate fails as
        // well. Both leave errors in the queue that a later takeError would report as the reason
        // for a bad signature.
        ERR_clear_error();
    }
    return certificates;
}

bool hasSigners(CMS_ContentInfo* cms)
{
    // The message must have been decoded. Both readers make sure of that before they call this.
    if (OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed)
        return true; // not signed data: CMS_dataInit reports it
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
    return infos && sk_CMS_SignerInfo_num(infos) > 0;
}

// Writes values into the dataset's current record by field name. Without a dataset, with an empty
// name or for a column the dataset lacks, nothing is written, so callers needn't test for any of
// these and a caller can leave out a column by clearing its name.
class FieldWriter
{
public:
    explicit FieldWriter(ClientDataSet* dataset)
        : m_set(dataset)
    {
    }
    void put(const QString& name, const QVariant& value)
    {
        if (!m_set || name.isEmpty())
            return;
        DataField field = m_set->FindField(name);
        if (!field)
            return;
        // The type of the QVariant picks the setter: dates and plain ints keep their type,
        // everything else is written as text.
        if (value.typeId() == QMetaType::QDateTime)
            field.SetAsDateTime(value.toDateTime());
        else if (value.typeId() == QMetaType::Int)
            field.SetAsInteger(value.toInt());
        else
            field.SetAsString(value.toString());
    }

private:
    ClientDataSet* m_set;
};

QString stamp(const QDateTime& dt)
{
    return dt.toString(u"dd.MM.yyyy hh:mm:ss"_s);
}

} // namespace

void Ini_CDS_Fields(TFieldsSignInfo& f)
{
    // Starts from a fresh structure, so names set earlier by the caller are lost; changes have to
    // follow this call. Each column is named like its member, and the dataset has to use the same
    // names to receive the values.
    f = TFieldsSignInfo();
    f.PrivateKeyUsagePeriod_Start = u"PrivateKeyUsagePeriod_Start"_s;
    f.PrivateKeyUsagePeriod_Finish = u"PrivateKeyUsagePeriod_Finish"_s;
    f.FN = u"FN"_s;
    f.FN_Signature = u"FN_Signature"_s;
    f.DT_Signature = u"DT_Signature"_s;
    f.SerialNumber = u"SerialNumber"_s;
    f.Thumbprint = u"Thumbprint"_s;
    f.NotBefore = u"NotBefore"_s;
    f.NotAfter = u"NotAfter"_s;
    f.Signer = u"Signer"_s;
    f.AKI = u"AKI"_s;
    f.EMail = u"EMail"_s;
    f.IssuerName = u"IssuerName"_s;
    f.IssuerFullInfo = u"IssuerFullInfo"_s;
    f.IssuerINN = u"IssuerINN"_s;
    f.SignerFullInfo = u"SignerFullInfo"_s;
    f.SignatureStatus = u"SignatureStatus"_s;
    f.ResultCheck = u"ResultCheck"_s;
    f.DT_Check = u"DT_Check"_s;
    f.ENCRYPTED_DIGEST = u"ENCRYPTED_DIGEST"_s;
    f.COMPUTED_HASH_PARAM = u"COMPUTED_HASH_PARAM"_s;
    f.MessageDigest = u"MessageDigest"_s;
    f.SignatureUsage = u"SignatureUsage"_s;
    f.SignatureComment = u"SignatureComment"_s;
    f.Signature_APP = u"Signature_APP"_s;
    f.Signature_CSP = u"Signature_CSP"_s;
    f.Signature_Info_Ext = u"Signature_Info_Ext"_s;
    f.SignerPOLICIES = u"SignerPOLICIES"_s;
    f.SignerHashAlgOID = u"SignerHashAlgOID"_s;
    f.SignerHashAlgName = u"SignerHashAlgName"_s;
    f.SignerUserFullName = u"SignerUserFullName"_s;
    f.SignerUserTitle = u"SignerUserTitle"_s;
    f.INN = u"INN"_s;
    f.INNLE = u"INNLE"_s;
    f.SNILS = u"SNILS"_s;
    f.OGRN = u"OGRN"_s;
    f.Locality = u"Locality"_s;
    f.UsedAddressBook = u"UsedAddressBook"_s;
    f.SubjectSignTool = u"SubjectSignTool"_s;
    f.SignTool = u"SignTool"_s;
    f.CATool = u"CATool"_s;
    f.SignTool_Certificate = u"SignTool_Certificate"_s;
    f.CATool_Certificate = u"CATool_Certificate"_s;
}

TSignerVerdict JudgeVerifiedSigner(const TSignerTimes& t, const QDateTime& nowUtc)
{
    // Expects a signature that has already passed the cryptographic check. The tests run in order
    // and a later one may overwrite the text and status of an earlier one, so their order decides
    // which remark is shown.
    TSignerVerdict v;
    v.text = u"Подпись верна"_s;
    // Expiry by now changes the status and the text but not `counted`: the signature may have been
    // made while the certificate was valid.
    if (t.notAfter.isValid() && nowUtc > t.notAfter) {
        v.status = 3;
        v.text = u"Подпись верна, но сертификат уже истёк: "_s + stamp(t.notAfter);
    }
    // Signing after the key's period doesn't count. With a period ending on 1 March, a signing
    // time of 2 March sets counted to false. If the signing time or the period's end is unknown,
    // the test is skipped.
    if (t.signingTime.isValid() && t.keyPeriodEnd.isValid() && t.signingTime > t.keyPeriodEnd) {
        v.counted = false;
        v.status = 3;
        v.text = u"Подпись верна, но выявлено нарушение - закрытый ключ сертификата истёк: "_s + stamp(t.keyPeriodEnd)
            + u" UTC"_s;
    }
    // When the certificate had expired at signing as well, this text replaces the one about the
    // key.
    if (t.signingTime.isValid() && t.notAfter.isValid() && t.signingTime > t.notAfter) {
        v.counted = false;
        v.status = 3;
        v.text = u"Подпись верна, но выявлено нарушение -  на момент подписания сертификат истёк: "_s
            + stamp(t.notAfter) + u" UTC"_s;
    }
    // A signature the message shows as verified may still be of another algorithm (RSA, ECDSA, the old GOST
    // of 2001): it is not the electronic signature the documents call for, and the table says so.
    static const QStringList gost2012 {
        u"1.2.643.7.1.1.1.1"_s, u"1.2.643.7.1.1.1.2"_s, u"1.2.643.7.1.1.3.2"_s, u"1.2.643.7.1.1.3.3"_s};
    if (!gost2012.contains(t.signatureAlgorithm)) {
        const QString remark = u"подпись выполнена не по ГОСТ Р 34.10-2012 (алгоритм "_s
            + (t.signatureAlgorithm.isEmpty() ? u"не указан"_s : GetOID(t.signatureAlgorithm, true)) + u')';
        // Status 3 means that a test above has already written a remark, so this one is added
        // after "; ". Otherwise the plain text is replaced. `counted` is left as it was.
        v.text = v.status == 3 ? v.text + u"; "_s + remark : u"Подпись верна, но "_s + remark;
        v.status = 3;
    }
    // A GOST R 34.10-2001 signature over a GOST R 34.11-2012 digest is a contradiction, so it
    // overrides all results above, including the remark just added for the same algorithm. The
    // filled `error` makes putVerdict pass it on to the caller.
    if (t.signatureAlgorithm == u"1.2.643.2.2.19"_s && t.hashAlgorithm == u"1.2.643.7.1.1.2.2"_s) {
        v.counted = false;
        v.status = 2;
        v.error = u"Ошибка в идентификаторе алгоритма подписи: "_s + t.signatureAlgorithm
            + u" для алгоритма хеширования: "_s + t.hashAlgorithm;
        v.text = v.error;
    }
    return v;
}

namespace {

// What one check works with: its inputs, its log and its error.
struct CheckContext
{
    // The strings, fields and clock are references to the arguments of the check, so the context
    // must not outlive that call. Being a reference, `error` can also be set through a const
    // context.
    const QString& file;
    const QString& signatureFile;
    ClientDataSet* dataset;
    const TFieldsSignInfo& fields;
    QString& error;
    TWait* wait;
    QStringList* log;
    const TClock& clock;

    void note(const QString& text) const
    {
        if (log)
            log->append(clock.Now().toString(u"yyyy.MM.dd hh:mm:ss:zzz"_s) + u" Проверка ЭП      "_s + text);
    }
    // Returns -1, the result for a check that couldn't be carried out, so that callers can report
    // and leave in one statement.
    int fail(const QString& text) const
    {
        error = text;
        note(text);
        return -1;
    }
    QDateTime now() const { return clock.NowUtc(); }
};

// The read: the signed message decoded and the content passed through its digests, block by block (the
// document itself is the message when the signature is attached; its content is written out then).
class MessageReader
{
public:
    MessageReader(const CheckContext& c, qint64 size, qint64 blockSize)
        : m_c(c)
        , m_size(size)
        , m_block(int(std::min<qint64>(blockSize, 64 * 1048576)), Qt::Uninitialized)
    {
    }

    // False with the error noted; the caller reports the failure.
    bool readDetached()
    {
        QFile signature(m_c.signatureFile);
        QByteArray message;
        // A signature file that can't be opened leaves the message empty. Decoding then fails, and
        // the failure is reported below like that of a damaged file.
        if (signature.open(QIODevice::ReadOnly))
            message = signature.readAll();
        if (!decode(message)) {
            const SslError e = takeError();
            m_c.note(u"Обновление памяти для ЭП ["_s + QString::number(message.size()) + u"] err=["_s
                + QString::number(e.code) + u"] :"_s + e.text);
            m_c.error = u"Ошибка ["_s + QString::number(e.code) + u"] - "_s + e.text;
            m_failed = true;
        }
        // Opened whether or not decoding worked. The last branch below frees it after a failed
        // decode, and BIO_free accepts the null left by a failed open.
        BIO* source = BIO_new_file(QFile::encodeName(m_c.file).constData(), "rb");
        if (!m_failed && source && !hasSigners(cms.get())) {
            // A message without signers has no digests to feed: the file is only read.
            chain.reset(source);
        } else if (!m_failed && source) {
            // CMS_dataInit puts a digest filter for each digest algorithm of the message in front
            // of the source. On success the chain owns the source; on failure it is still ours and
            // must be freed.
            chain.reset(CMS_dataInit(cms.get(), source));
            if (!chain) {
                BIO_free(source);
                updateError(true);
            }
        } else {
            BIO_free(source);
            if (!m_failed)
                updateError(true);
        }
        qint64 position = 0;
        while (!m_failed) {
            progress(position);
            if (position >= m_size) {
                m_c.note(u"Файл прочитан"_s);
                break;
            }
            // The bytes themselves are thrown away: reading them through the chain is what updates
            // the digests. Stopping early would leave digests of part of the document, and the
            // signature would not match.
            const int got = BIO_read(chain.get(), m_block.data(), int(m_block.size()));
            if (got < 0) {
                updateError(false);
                break;
            }
            if (got == 0) {
                m_c.note(u"Файл прочитан"_s);
                break;
            }
            position += got;
        }
        return !m_failed;
    }

    // -1 when the output cannot be created (reported), 0 otherwise; `failed()` tells whether the read failed.
    int readAttached(QFile& content, const QString& output, bool temporaryOutput)
    {
        m_c.note(u"Указан файл для извлечения подписанных данных: "_s + output);
        QFile out(output);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_c.note(u"INVALID_HANDLE_VALUE err=["_s + QString::number(int(out.error())) + u"]:"_s + out.errorString());
            return m_c.fail(u"Ошибка при создании файла ("_s + output + u") ["_s + QString::number(int(out.error()))
                + u"]: "_s + out.errorString());
        }
        // The message is gathered in memory in full, because d2i_CMS_ContentInfo needs the
        // complete encoding. An attached document therefore takes at least its own size in memory.
        QByteArray message;
        qint64 position = 0;
        for (;;) {
            progress(position);
            if (position >= m_size) {
                m_c.note(u"Файл прочитан"_s);
                break;
            }
            const qint64 got = content.read(m_block.data(), m_block.size());
            if (got <= 0)
                break;
            message.append(m_block.constData(), got);
            position += got;
        }
        if (!decode(message)) {
            updateError(true);
        } else if (!hasSigners(cms.get())) {
            ASN1_OCTET_STRING** inner = CMS_get0_content(cms.get());
            const QByteArray bytes = inner && *inner ? bytesOf(*inner) : QByteArray();
            chain.reset(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
            out.write(bytes);
            m_failed = false;
        } else {
            // With a null source, the chain reads the content embedded in the message.
            chain.reset(CMS_dataInit(cms.get(), nullptr));
            if (!chain)
                updateError(true);
        }
        while (!m_failed && hasSigners(cms.get())) {
            // One pass does two things: it updates the digests and yields the content for the
            // output file. Verification therefore needs this loop even when the extracted file
            // isn't wanted.
            const int got = BIO_read(chain.get(), m_block.data(), int(m_block.size()));
            if (got < 0) {
                updateError(false);
                break;
            }
            if (got == 0)
                break;
            // A short write counts as a failure too, so a full disk can't pass for a complete
            // extraction. The flag ends the loop, and the clean-up below still runs.
            if (out.write(m_block.constData(), got) != got) {
                m_c.error = u"Ошибка ["_s + QString::number(int(out.error())) + u"] - "_s + out.errorString();
                m_c.note(u"CryptMsgUpdate: "_s + m_c.error);
                m_failed = true;
            }
        }
        if (!out.flush() || out.error() != QFileDevice::NoError)
            m_c.note(
                u"Закрытие файла - ошибка: ["_s + QString::number(int(out.error())) + u"] : "_s + out.errorString());
        out.close();
        // A temporary file exists only for the time of the read and is removed after a failed one
        // too.
        if (temporaryOutput)
            QFile::remove(output);
        return 0;
    }

    bool failed() const { return m_failed; }

    // Shared, because checkSignature can pass the message on to TWait::Message, where it stays
    // after the reader is destroyed.
    std::shared_ptr<CMS_ContentInfo> cms;
    // Declared after `cms` and so destroyed before it: with an attached signature the chain can
    // read from memory that the message owns.
    BioPtr chain;

private:
    void progress(qint64 position) const
    {
        TWait* wait = m_c.wait;
        if (!wait)
            return;
        // With 1 MiB of 4 MiB read this gives 25. The division relies on checkSignature having
        // refused empty files, and the cap holds the value at 100 if the file grows while it is
        // being read.
        wait->Percent = int(std::min<qint64>(100, std::llround(100.0 * double(position) / double(m_size))));
        if (wait->OnProgress) {
            // Exceptions from the progress handler are swallowed, so a failing display can't break
            // off the check.
            try {
                wait->OnProgress(wait->Percent);
            } catch (...) {
            }
        }
    }
    void updateError(bool last)
    {
        // Has to run before other OpenSSL calls, since it takes the reason from the error queue.
        // `last` changes only the wording of the log line.
        const SslError e = takeError();
        m_c.error = u"Ошибка ["_s + QString::number(e.code) + u"] - "_s + e.text;
        m_c.note((last ? u"Последний блок. Ошибка: "_s : u"CryptMsgUpdate: "_s) + m_c.error);
        m_failed = true;
    }
    bool decode(const QByteArray& message)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(message.constData());
        // d2i moves the pointer it is given, hence the separate p. After a failure `cms` stays
        // null, so callers have to look at the result before using it.
        CMS_ContentInfo* decoded = d2i_CMS_ContentInfo(nullptr, &p, long(message.size()));
        if (decoded)
            cms.reset(decoded, freeCms);
        return decoded != nullptr;
    }

    const CheckContext& m_c;
    const qint64 m_size;
    QByteArray m_block;
    bool m_failed = false;
};

// What a signer's own record says: its algorithms, digests, signing time and attributes.
struct SignerFacts
{
    QString hashOid;
    QString signatureOid;
    // Invalid when the message carries no usable signing time; JudgeVerifiedSigner then leaves out
    // both tests that depend on it.
    QDateTime signingTime;
};

SignerFacts putSignerAttributes(const CheckContext& c, FieldWriter& row, CMS_SignerInfo* si, BIO* chain, int index)
{
    const TFieldsSignInfo& fields = c.fields;
    SignerFacts facts;
    // All values here are taken from the message before anything is verified. They state what the
    // signer's record claims, and the verdict is added later by putVerdict.
    row.put(fields.ENCRYPTED_DIGEST, Get_BinToHex(bytesOf(CMS_SignerInfo_get0_signature(si))));

    X509_ALGOR* digestAlgorithm = nullptr;
    X509_ALGOR* signatureAlgorithm = nullptr;
    // Both algorithms still belong to the signer record and must not be freed.
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlgorithm, &signatureAlgorithm);
    facts.hashOid = oidOf(digestAlgorithm);
    facts.signatureOid = oidOf(signatureAlgorithm);
    row.put(fields.SignerHashAlgOID, facts.hashOid);
    row.put(fields.SignerHashAlgName, GetOID(facts.hashOid, false));
    c.note(u"OID алгоритма хеширования ["_s + QString::number(index + 1) + u"]: ["_s + facts.hashOid + u']');

    // The digest of the content as read, next to the one the signer recorded under MessageDigest
    // below; a changed document shows as a difference between the two columns.
    row.put(fields.COMPUTED_HASH_PARAM, computedHash(chain, digestAlgorithm));

    if (const ASN1_TYPE* t = signedAttribute(si, "1.2.840.113549.1.9.5")) {
        // The attribute's value could be of another type, and only these two can be handed to
        // AsnTimeToUtc.
        if (t->type == V_ASN1_UTCTIME || t->type == V_ASN1_GENERALIZEDTIME)
            facts.signingTime = AsnTimeToUtc(t->value.asn1_string);
    }
    if (facts.signingTime.isValid())
        row.put(fields.DT_Signature, facts.signingTime);
    row.put(fields.MessageDigest, messageDigestText(signedAttribute(si, "1.2.840.113549.1.9.4")));
    const QString usage = attributeText(signedAttribute(si, "1.2.643.2.45.1.1.3"));
    if (!usage.isEmpty())
        row.put(fields.SignatureUsage, SignatureUsageWord(usage));
    const QString comment = attributeText(signedAttribute(si, "1.2.643.2.45.1.1.1"));
    if (!comment.isEmpty())
        row.put(fields.SignatureComment, comment);
    row.put(fields.Signature_APP, QString());
    row.put(fields.Signature_CSP, QString());
    row.put(fields.Signature_Info_Ext, QString());
    return facts;
}

// The signer's certificate: from the message, else from the address book (read once per check, when first
// wanted). Null when neither holds it.
class CertificateFinder
{
public:
    explicit CertificateFinder(CMS_ContentInfo* cms)
        : m_messageCerts(CMS_get1_certs(cms))
    {
    }
    ~CertificateFinder() { sk_X509_pop_free(m_messageCerts, X509_free); }
    CertificateFinder(const CertificateFinder&) = delete;
    CertificateFinder& operator=(const CertificateFinder&) = delete;

    // The certificate returned remains the property of this object and is valid as long as it
    // lives. Those in the message are tried first.
    X509* find(const CheckContext& c, FieldWriter& row, CMS_SignerInfo* si, const QString& serial)
    {
        for (int i = 0; m_messageCerts && i < sk_X509_num(m_messageCerts); ++i) {
            // Zero means a match, by issuer and serial number or by key identifier, whichever the
            // signer record uses.
            if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(m_messageCerts, i)) == 0)
                return sk_X509_value(m_messageCerts, i);
        }
        c.note(u"Сертификат не найден в файле подписи, поиск в хранилище AddressBook, серийный номер: "_s + serial);
        // The flag, and not an empty list, records that the folder was read, so an empty address
        // book isn't read again for each further signer.
        if (!m_addressBookOpened) {
            m_addressBook = loadAddressBook();
            m_addressBookOpened = true;
        }
        // Replaces the 0 written by checkSignature as soon as the address book is consulted, even
        // if it doesn't hold the certificate either.
        row.put(c.fields.UsedAddressBook, 1);
        for (const X509Ptr& certificate : m_addressBook) {
            if (CMS_SignerInfo_cert_cmp(si, certificate.get()) == 0)
                return certificate.get();
        }
        return nullptr;
    }

private:
    STACK_OF(X509) * m_messageCerts = nullptr;
    bool m_addressBookOpened = false;
    std::vector<X509Ptr> m_addressBook;
};

// The certificate's details for the table; gives the end of its private key's period (invalid when none).
QDateTime putCertificateDetails(const CheckContext& c, FieldWriter& row, X509* certificate, const QString& serial)
{
    const TFieldsSignInfo& fields = c.fields;
    row.put(fields.NotBefore, AsnTimeToUtc(X509_get0_notBefore(certificate)));
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int sha1Size = 0;
    // SHA-1 serves here as the customary thumbprint for identifying a certificate and has no part
    // in the verification. A failure is only logged, and the other details are still written.
    if (X509_digest(certificate, EVP_sha1(), sha1, &sha1Size)) {
        const QString thumbprint = Get_BinToHex(QByteArray(reinterpret_cast<const char*>(sha1), int(sha1Size)));
        row.put(fields.Thumbprint, thumbprint);
        c.note(u"Отпечаток: "_s + thumbprint);
    } else {
        const SslError e = takeError();
        c.note(u"Ошибка при чтении свойств ключа для сертификата. "_s + serial + u". Код ошибки: "_s
            + QString::number(e.code) + u" - "_s + e.text);
    }
    QDateTime keyStart;
    QDateTime keyEnd;
    QString keyText;
    ext_PRIVATEKEY_USAGE_PERIOD(certificate, keyStart, keyText, keyEnd);
    // The period's end goes into the table only together with a start. It is returned to the
    // caller in either case, so the verdict takes it into account even without a start.
    if (keyStart.isValid()) {
        row.put(fields.PrivateKeyUsagePeriod_Start, keyStart);
        if (keyEnd.isValid())
            row.put(fields.PrivateKeyUsagePeriod_Finish, keyEnd);
    }
    const TNameEntries subject = NameEntries(X509_get_subject_name(certificate));
    const TNameEntries issuerName = NameEntries(X509_get_issuer_name(certificate));
    row.put(fields.Signer, NameSimpleDisplay(subject));
    row.put(fields.EMail, NameValue(subject, u"1.2.840.113549.1.9.1"_s));
    row.put(fields.SubjectSignTool, GetSubjectSignTool(certificate));
    TCertificate tools;
    GetIssuerSigTool(tools, certificate);
    // GetIssuerSigTool fills the four texts together or not at all. The first one decides here: if
    // it is empty, none of the columns is written.
    if (!tools.SignTool.isEmpty()) {
        row.put(fields.SignTool, tools.SignTool);
        row.put(fields.CATool, tools.CATool);
        row.put(fields.SignTool_Certificate, tools.SignTool_Certificate);
        row.put(fields.CATool_Certificate, tools.CATool_Certificate);
    }
    const auto putNoted = [&](const QString& name, const QString& value, const QString& label) {
        row.put(name, value);
        c.note(label + value);
    };
    putNoted(fields.IssuerName, NameSimpleDisplay(issuerName), u"Удостоверяющий центр: "_s);
    putNoted(fields.AKI, GetCert_AKI(certificate), u"AKI: "_s);
    putNoted(fields.SignerFullInfo, NameX500Text(subject), u"Полные сведения: "_s);
    // Name parts come from the name's entries by OID, so a value that holds ", OID=" forges nothing.
    putNoted(fields.IssuerFullInfo, NameOidText(issuerName), u"Удостоверяющий центр. Полные сведения: "_s);
    row.put(fields.IssuerINN, GetINN(issuerName));
    // Leaves the column untouched when the name has no such part, instead of writing empty text.
    const auto putWhenSet = [&row](const QString& name, const QString& value) {
        if (!value.isEmpty())
            row.put(name, value);
    };
    const QString surname = NameValue(subject, u"2.5.4.4"_s);
    // Without a surname the full name isn't written at all. With one but no given name, the value
    // ends in the separating blank.
    if (!surname.isEmpty())
        row.put(fields.SignerUserFullName, surname + u' ' + NameValue(subject, u"2.5.4.42"_s).trimmed());
    putWhenSet(fields.SignerUserTitle, NameValue(subject, u"2.5.4.12"_s));
    putWhenSet(fields.EMail, NameValue(subject, u"1.2.840.113549.1.9.1"_s));
    putWhenSet(fields.INN, GetINN(subject));
    putWhenSet(fields.SNILS, NameValue(subject, u"1.2.643.100.3"_s));
    putWhenSet(fields.OGRN, NameValue(subject, u"1.2.643.100.1"_s));
    // Shares the column with the line above, so a name holding both registration numbers shows
    // this one.
    putWhenSet(fields.OGRN, NameValue(subject, u"1.2.643.100.5"_s));
    putWhenSet(fields.Locality, NameValue(subject, u"2.5.4.7"_s));
    return keyEnd;
}

// The verification against the certificate and the verdict put into the table; true when the signer counts
// as verified.
bool putVerdict(const CheckContext& c, FieldWriter& row, CMS_SignerInfo* si, X509* certificate, BIO* chain,
    const SignerFacts& facts, const QDateTime& keyEnd)
{
    const TFieldsSignInfo& fields = c.fields;
    const QDateTime notAfter = AsnTimeToUtc(X509_get0_notAfter(certificate));
    // The verification takes the public key from the certificate set here. The signer record holds
    // its own reference until the certificate is taken off again at the end.
    CMS_SignerInfo_set1_signer_cert(si, certificate);
    // Removes earlier errors, so that takeError below reports the reason of this verification.
    ERR_clear_error();
    // A negative count means that there are no signed attributes, so the signature covers the
    // content directly and the next call checks it. With attributes, this call checks the
    // signature over them and the next compares the content's digest with the message-digest
    // attribute. Both steps are needed: the first alone says nothing about the document.
    const bool attributesOk = CMS_signed_get_attr_count(si) < 0 || CMS_SignerInfo_verify(si) == 1;
    const bool contentOk = attributesOk && CMS_SignerInfo_verify_content(si, chain) == 1;
    row.put(fields.NotAfter, notAfter);
    c.note(u"Срок действия до: "_s + stamp(notAfter));
    bool counted = false;
    if (contentOk) {
        c.note(u"HashEncryptionAlgorithm.pszObjId="_s + facts.signatureOid);
        c.note(u"HashAlgorithm.pszObjId="_s + facts.hashOid);
        const TSignerVerdict verdict
            = JudgeVerifiedSigner({notAfter, facts.signingTime, keyEnd, facts.signatureOid, facts.hashOid}, c.now());
        if (!verdict.error.isEmpty()) {
            c.note(u"Ошибка - алгоритм подписи из другого ГОСТ"_s);
            // Set although the signature itself was verified, so the caller receives the reason
            // along with the result -2.
            c.error = verdict.error;
        }
        row.put(fields.SignatureStatus, verdict.status);
        row.put(fields.ResultCheck, verdict.text);
        counted = verdict.counted;
    } else {
        const SslError e = takeError();
        c.error = u"Подпись не верна ("_s + QString::number(e.code) + u") - "_s + e.text;
        c.note(c.error);
        // The same status that JudgeVerifiedSigner gives for contradicting algorithms.
        row.put(fields.SignatureStatus, 2);
        row.put(fields.ResultCheck, c.error);
    }
    row.put(fields.DT_Check, c.now());
    // Takes the certificate off again, so a message kept in TWait::Message doesn't hold on to it.
    CMS_SignerInfo_set1_signer_cert(si, nullptr);
    return counted;
}

} // namespace

// Gives 0 when each signer counts as verified, -2 when at least one doesn't, and -1 when the check
// couldn't be carried out. A signed message without signers also gives 0; signerCount is then 0
// and tells the two cases apart.
static int checkSignature(const QString& file, const QString& signatureFile, qint64 blockSize, int mode,
    ClientDataSet* dataset, const TFieldsSignInfo& fields, QString& error, TWait* wait, QStringList* log,
    int& signerCount, const QString& outputFile, const TClock& clock)
{
    const CheckContext c {file, signatureFile, dataset, fields, error, wait, log, clock};
    const bool attached = mode == SignatureAttached;

    // ---- The read.
    QString output = outputFile;
    bool temporaryOutput = false;
    // The content of an attached signature has to be read out in any case to compute its digests,
    // so a temporary file takes it when the caller names none.
    if (attached && output.isEmpty()) {
        output = GetTmpFileName_inProfile();
        temporaryOutput = true;
        c.note(u"Извлечение подписанного файла будет выполнено во временный файл: "_s + output);
    }

    const QFileInfo fileInfo(file);
    const QFileInfo signatureInfo(signatureFile);
    if (!fileInfo.isFile())
        return c.fail(u"Не найден файл: "_s + file);
    if (!signatureInfo.isFile())
        return c.fail(u"Не найден файл: "_s + signatureFile);
    const qint64 size = fileInfo.size();
    QFile content(file);
    // An empty file is refused here, and the progress calculation depends on that, as it divides
    // by the size. For a detached signature, opening `content` only tests access; MessageReader
    // opens the document itself.
    if (size == 0 || !content.open(QIODevice::ReadOnly)) {
        return c.fail(u"Нельзя проверить такой файл ["_s + fileInfo.fileName() + u"], имеет  размер: "_s
            + QString::number(size) + u" байт или в нему нет доступа"_s);
    }
    if (signatureInfo.size() < 200) {
        return c.fail(u"Файл с электронной подписью имеет некорректный размер: "_s
            + QString::number(signatureInfo.size()) + u" байт"_s);
    }
    QString engineError;
    // The engine has to be loaded before the read, because CMS_dataInit looks up the digest
    // algorithms of the message when it builds the chain.
    if (!GostEngine::Load(engineError))
        return c.fail(engineError);
    // Zero or a negative size selects blocks of 1 MiB.
    if (blockSize < 1)
        blockSize = 1048576;
    QElapsedTimer spent;
    spent.start();
    ERR_clear_error();

    MessageReader reader(c, size, blockSize);
    if (!attached) {
        (void)reader.readDetached();
    } else if (reader.readAttached(content, output, temporaryOutput) != 0) {
        // readAttached has already set and logged the error. A failed read, in contrast, is
        // reported for both modes by the test of failed() below.
        return -1;
    }
    content.close();
    if (reader.failed()) {
        c.note(u"Ошибка при проверке подписи "_s + error);
        return -1;
    }
    // Both pointers are borrowed from the reader, which therefore has to live until all signers
    // are done.
    CMS_ContentInfo* cms = reader.cms.get();
    BIO* chain = reader.chain.get();

    STACK_OF(CMS_SignerInfo)* infos
        = OBJ_obj2nid(CMS_get0_type(cms)) == NID_pkcs7_signed ? CMS_get0_SignerInfos(cms) : nullptr;
    // CMS_dataInit also accepts content types other than signed data, plain data for one, so the
    // type has to be tested even after a successful read.
    if (!infos && OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed)
        return c.fail(u"Не удалось прочитать число подписей: сообщение не является подписанными данными CMS"_s);
    signerCount = infos ? sk_CMS_SignerInfo_num(infos) : 0;
    c.note(u"Число подписей: "_s + QString::number(signerCount));

    CertificateFinder certificates(cms);
    ERR_clear_error();
    FieldWriter row(dataset);
    int verified = 0;

    // ---- Per signer: its record, its certificate's details, the verification and its verdict.
    for (int i = 0; i < signerCount; ++i) {
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, i);
        // Each signer takes one Append and one Post. A signer without a certificate is posted too,
        // so the table shows every signature in the message.
        if (dataset)
            dataset->Append();
        row.put(fields.FN, file);
        row.put(fields.FN_Signature, signatureFile);
        const SignerFacts facts = putSignerAttributes(c, row, si, chain, i);

        // A signer is identified either by issuer and serial number or by key identifier, and
        // OpenSSL sets only the pointers that apply. The null start values matter: with a key
        // identifier the serial number stays null and its text empty.
        ASN1_OCTET_STRING* keyId = nullptr;
        X509_NAME* issuer = nullptr;
        ASN1_INTEGER* serialNumber = nullptr;
        CMS_SignerInfo_get0_signer_id(si, &keyId, &issuer, &serialNumber);
        const QString serial = Get_BinToHex(bytesOf(serialNumber));
        row.put(fields.SerialNumber, serial);
        row.put(fields.UsedAddressBook, 0);
        X509* certificate = certificates.find(c, row, si, serial);
        if (!certificate) {
            error = u"Сертификат подписи (серийный номер: "_s + serial
                + u") не найден в файле и в хранилище AddressBook"_s;
            c.note(error);
            if (dataset)
                dataset->Post();
            // Goes on to the next signer. This one isn't counted, so the result of the whole check
            // will be -2.
            continue;
        }
        const QDateTime keyEnd = putCertificateDetails(c, row, certificate, serial);
        if (putVerdict(c, row, si, certificate, chain, facts, keyEnd))
            ++verified;
        if (dataset)
            dataset->Post();
    }

    if (wait) {
        wait->Message.reset();
        // Shares ownership instead of copying, so the message outlives this function. The message
        // of an earlier check has been dropped just above in either case.
        if (wait->KeepMessage)
            wait->Message = reader.cms;
    }
    const qint64 ms = spent.elapsed();
    // 65250 ms are logged as 00:01:05.250. QTime starts over after 24 hours.
    c.note(u"продолжительность: "_s + QTime(0, 0).addMSecs(int(ms)).toString(u"hh:mm:ss.zzz"_s));
    return verified == signerCount ? 0 : -2;
}

int CheckSignature(const QString& file, const QString& signatureFile, qint64 blockSize, int mode,
    ClientDataSet* dataset, const TFieldsSignInfo& fields, QString& error, TWait* wait, QStringList* log,
    int& signerCount, const QString& outputFile, const TClock& clock)
{
    // Both outputs are reset before anything can fail, so a caller never sees values from an
    // earlier check.
    error.clear();
    signerCount = 0;
    try {
        return checkSignature(
            file, signatureFile, blockSize, mode, dataset, fields, error, wait, log, signerCount, outputFile, clock);
    } catch (const DataSetError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Reached only after an exception, which may have struck between Append and Post. Cancelling
    // drops the half-filled record, while records already posted for earlier signers stay.
    if (dataset && dataset->DataSetState() != ClientDataSet::State::Browse && dataset->Active())
        dataset->Cancel();
    ERR_clear_error();
    return -1;
}
