/*
 * Makes test signing keys with self-signed certificates, signs data with them as CMS messages and
 * checks such messages. A signer comes either from Open, which keeps its key pair in a folder and
 * reuses it, or from Create, which builds one in memory from the caller's options. Both fill the
 * same Keys holder, which the signing and certificate export methods then read. GOST keys, digests
 * and signatures need the engine loaded first, so the entry points load it before touching a key
 * or a message. OpenSSL failures are turned into text through its error queue, which is emptied as
 * it is read.
 */
#include "StandinSigner.h"

#include "GostEngine.h"
#include "OpenSslDeleter.h"
#include "Unit_Certificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, OpenSslDeleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSslDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using StorePtr = std::unique_ptr<X509_STORE, OpenSslDeleter<X509_STORE, X509_STORE_free>>;

// Takes the oldest queued error, usually the root cause, and drops the rest so that a later
// failure is not reported with stale text. Call it right after the failing OpenSSL call.
QString lastError()
{
    char text[256] = {};
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return u"неизвестная ошибка OpenSSL"_s;
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The GOST engine, loaded once for the process; null when it is not installed.
bool gostEngine()
{
    // The error text is dropped here: callers treat a missing engine as a case to work around, not
    // as a failure.
    QString error;
    return GostEngine::Load(error);
}

// The BIO reads straight from the array's buffer without copying it, so `bytes` must outlive the
// BIO and stay unmodified while it is in use.
BioPtr memoryOf(const QByteArray& bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// BIO_get_mem_data only lends a pointer into the BIO's buffer; the copy made here stays valid
// after the BIO is freed.
QByteArray drain(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

QString nameText(const X509_NAME* name)
{
    BioPtr out(BIO_new(BIO_s_mem()));
    // RFC 2253 output escapes bytes above 0x7F by default. Masking that flag out leaves Cyrillic
    // names as readable UTF-8, which the next line decodes.
    X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    return QString::fromUtf8(drain(out.get()));
}

// Falls back to the whole distinguished name when there is no common name, and gives an empty
// string when the entry cannot be converted to UTF-8.
QString commonName(const X509_NAME* name)
{
    const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (index < 0)
        return nameText(name);
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

bool readFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"Не удалось открыть файл "_s + path + u": "_s + file.errorString();
        return false;
    }
    bytes = file.readAll();
    return true;
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a short write or
// failed commit leaves an existing file as it was.
bool writePrivate(const QString& path, const QByteArray& bytes, bool secret)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Permissions are narrowed before the bytes are written, so the key's contents do not first
    // land in a file with the default ones.
    if (secret)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

// Owns both OpenSSL objects. They are raw pointers because the OpenSSL calls fill them in place;
// the free functions accept null, so a half-built signer can be dropped at any early return.
struct StandinSigner::Keys
{
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~Keys()
    {
        EVP_PKEY_free(key);
        X509_free(cert);
    }
};

// Defined here because the header only declares Keys, and unique_ptr needs the complete type to
// destroy it.
StandinSigner::~StandinSigner() = default;

QString StandinSigner::CertificateFile() const
{
    return m_folder + u"cert.pem"_s;
}

std::unique_ptr<StandinSigner> StandinSigner::Open(const QString& folder, const QString& signerName, QString& error)
{
    std::unique_ptr<StandinSigner> signer(new StandinSigner);
    signer->m_folder = QDir(folder).absolutePath() + u'/';
    signer->m_keys = std::make_unique<Keys>();
    Keys& k = *signer->m_keys;
    // Loaded before the files are read as well as before key generation: a stored GOST key cannot
    // be decoded without the engine.
    const bool engine = gostEngine();
    const QString keyFile = signer->m_folder + u"key.pem"_s;
    const QString certFile = signer->CertificateFile();

    // The two files count only as a pair. If one is missing, a new key and certificate are made
    // and the remaining file is overwritten, since it would not match its new partner.
    if (QFileInfo::exists(keyFile) && QFileInfo::exists(certFile)) {
        QByteArray keyPem;
        QByteArray certPem;
        if (!readFile(keyFile, keyPem, error) || !readFile(certFile, certPem, error))
            return nullptr;
        k.key = PEM_read_bio_PrivateKey(memoryOf(keyPem).get(), nullptr, nullptr, nullptr);
        k.cert = PEM_read_bio_X509(memoryOf(certPem).get(), nullptr, nullptr, nullptr);
        if (!k.key || !k.cert) {
            error = u"Не удалось прочитать тестовый ключ "_s + keyFile + u": "_s + lastError();
            return nullptr;
        }
    } else {
        if (engine) {
            // Any failure here leaves k.key null, which leads to the P-256 fallback below instead
            // of an error.
            PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(NID_id_GostR3410_2012_256, nullptr));
            if (ctx && EVP_PKEY_keygen_init(ctx.get()) > 0 && EVP_PKEY_CTX_ctrl_str(ctx.get(), "paramset", "A") > 0)
                EVP_PKEY_keygen(ctx.get(), &k.key);
            // Clears what the GOST attempt queued, so that a later lastError() reports its own
            // failure.
            ERR_clear_error();
        }
        if (!k.key)
            k.key = EVP_EC_gen("P-256");
        if (!k.key) {
            error = u"Не удалось создать тестовый ключ: "_s + lastError();
            return nullptr;
        }
        // Asks the key itself rather than `engine`, because the engine may be loaded and key
        // generation still have failed.
        const bool gost = EVP_PKEY_get_base_id(k.key) == NID_id_GostR3410_2012_256;
        k.cert = X509_new();
        // The version field counts from zero, so 2 means X.509 v3.
        X509_set_version(k.cert, 2);
        unsigned char serial[8];
        RAND_bytes(serial, sizeof serial);
        // With the top bit clear, the DER integer needs no extra zero byte to stay positive: 0x9C
        // becomes 0x1C, and the serial fits in eight bytes.
        serial[0] &= 0x7F;
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(k.cert));
        BN_free(bn);
        // Starting 86400 seconds back keeps the new certificate valid on a machine whose clock is
        // up to a day behind. The end is 5 × 365 days from now, leap days not counted.
        X509_gmtime_adj(X509_getm_notBefore(k.cert), -24 * 3600);
        X509_gmtime_adj(X509_getm_notAfter(k.cert), 5L * 365 * 24 * 3600);
        X509_set_pubkey(k.cert, k.key);
        // This pointer belongs to the certificate, so entries added through it change the subject
        // in place and it must not be freed.
        X509_NAME* name = X509_get_subject_name(k.cert);
        const QByteArray cn = signerName.toUtf8();
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>("Quillvane.АРМ, тестовый сертификат"), -1, -1, 0);
        // Issuer equal to subject makes the certificate self-signed. The name is copied, so this
        // has to follow the last added entry.
        X509_set_issuer_name(k.cert, name);
        // The digest has to suit the key: a GOST 256-bit key signs with the 256-bit GOST digest,
        // P-256 with SHA-256. Signing comes last because it covers the fields set above.
        const EVP_MD* md = gost ? EVP_get_digestbynid(NID_id_GostR3411_2012_256) : EVP_sha256();
        if (!md || !X509_sign(k.cert, k.key, md)) {
            error = u"Не удалось выпустить тестовый сертификат: "_s + lastError();
            return nullptr;
        }
        BioPtr keyOut(BIO_new(BIO_s_mem()));
        BioPtr certOut(BIO_new(BIO_s_mem()));
        // No cipher is given, so the PEM is not encrypted and Open can read it back without a
        // passphrase.
        PEM_write_bio_PrivateKey(keyOut.get(), k.key, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_X509(certOut.get(), k.cert);
        QDir().mkpath(signer->m_folder);
        // If the certificate cannot be saved after the key was, the lone key file makes the next
        // Open start over with a fresh pair.
        if (!writePrivate(keyFile, drain(keyOut.get()), true) || !writePrivate(certFile, drain(certOut.get()), false)) {
            error = u"Не удалось сохранить тестовый ключ в "_s + signer->m_folder;
            return nullptr;
        }
    }
    // Derived from the key in use, so it is right for a loaded pair and a new one alike.
    signer->m_gost = EVP_PKEY_get_base_id(k.key) == NID_id_GostR3410_2012_256;
    return signer;
}

QByteArray StandinSigner::SignFile(const QString& file, QString& error) const
{
    QByteArray content;
    if (!readFile(file, content, error))
        return {};
    BioPtr data = memoryOf(content);
    // CMS_BINARY keeps the bytes as they are, without line-ending conversion, and Verify must pass
    // it too. Without CMS_PARTIAL this one call also computes the signature.
    CmsPtr cms(CMS_sign(m_keys->cert, m_keys->key, nullptr, data.get(), CMS_DETACHED | CMS_BINARY));
    if (!cms) {
        error = u"Не удалось подписать файл "_s + file + u": "_s + lastError();
        return {};
    }
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!i2d_CMS_bio(out.get(), cms.get())) {
        error = u"Не удалось записать подпись файла "_s + file + u": "_s + lastError();
        return {};
    }
    return drain(out.get());
}

// Signer, validity and digest details are filled in even when the signature does not match, so a
// caller must look at `valid` first. Unreadable files or a non-CMS signature return early with
// just a comment.
StandinSigner::Check StandinSigner::Verify(const QString& file, const QString& signatureFile)
{
    // The result is ignored because ECDSA and RSA signatures can be checked without the engine.
    gostEngine();
    Check check;
    QByteArray content;
    QByteArray signature;
    QString error;
    if (!readFile(file, content, error) || !readFile(signatureFile, signature, error)) {
        check.comment = error;
        return check;
    }
    CmsPtr cms(d2i_CMS_bio(memoryOf(signature).get(), nullptr));
    if (!cms) {
        check.comment = u"Файл подписи не является подписью CMS: "_s + lastError();
        return check;
    }
    StorePtr store(X509_STORE_new());
    // The stand-in's certificates are its own test certificates: the signature is checked, the chain is not.
    check.valid = CMS_verify(cms.get(), nullptr, store.get(), memoryOf(content).get(), nullptr,
                      CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY)
        == 1;
    if (!check.valid)
        check.comment = u"Подпись не соответствует файлу: "_s + lastError();
    ERR_clear_error();

    // get1 hands over a new stack with its own references, hence the pop_free below; the signer
    // infos further down are get0 and stay owned by `cms`. A message made without certificates
    // leaves the certificate fields empty.
    STACK_OF(X509)* certs = CMS_get1_certs(cms.get());
    if (certs && sk_X509_num(certs) > 0) {
        X509* cert = sk_X509_value(certs, 0);
        check.signer = commonName(X509_get_subject_name(cert));
        check.issuer = nameText(X509_get_issuer_name(cert));
        BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
        char* hex = BN_bn2hex(bn);
        check.serial = QString::fromLatin1(hex).toUpper();
        OPENSSL_free(hex);
        BN_free(bn);
        check.notBefore = AsnTimeToUtc(X509_get0_notBefore(cert));
        check.notAfter = AsnTimeToUtc(X509_get0_notAfter(cert));
    }
    sk_X509_pop_free(certs, X509_free);

    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
    if (infos && sk_CMS_SignerInfo_num(infos) > 0) {
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
        const int timeAt = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
        if (timeAt >= 0) {
            const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, timeAt), 0);
            // The attribute value is a union, so its type is checked before it is read as a time.
            if (value && (value->type == V_ASN1_UTCTIME || value->type == V_ASN1_GENERALIZEDTIME))
                check.signingTime = AsnTimeToUtc(reinterpret_cast<const ASN1_TIME*>(value->value.asn1_string));
        }
        // This digest is read from the signed attributes, not recomputed. If the file was changed
        // after signing, it still shows the digest of the content that was signed.
        const int digestAt = CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, -1);
        if (digestAt >= 0) {
            const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, digestAt), 0);
            if (value && value->type == V_ASN1_OCTET_STRING) {
                const ASN1_OCTET_STRING* s = value->value.octet_string;
                check.digest = QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s))
                        .toHex()
                        .toUpper());
            }
        }
    }
    return check;
}

namespace {

// DER length: below 128 a single byte, otherwise 0x80 plus the count of length bytes, then the
// length with the high byte first. So 5 gives 05, 200 gives 81 C8 and 300 gives 82 01 2C.
QByteArray derLength(qsizetype size)
{
    if (size < 0x80)
        return QByteArray(1, char(size));
    QByteArray bytes;
    for (qsizetype n = size; n > 0; n >>= 8)
        bytes.prepend(char(n & 0xFF));
    return char(0x80 | bytes.size()) + bytes;
}

// Builds tag, length and value by hand. The length counts UTF-8 bytes, not characters: "АБ"
// becomes 0C 04 D0 90 D0 91.
QByteArray utf8String(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return char(V_ASN1_UTF8STRING) + derLength(bytes.size()) + bytes;
}

// BMPString holds 16-bit units with the high byte first, whatever the machine's byte order: "А"
// (U+0410) becomes 04 10.
QByteArray bmpBytes(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// Adds a non-critical extension whose content is already DER. OpenSSL copies at each step, so the
// three temporaries are freed here on success and failure alike.
bool addRawExtension(X509* cert, const char* oid, const QByteArray& der)
{
    ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(value, reinterpret_cast<const unsigned char*>(der.constData()), int(der.size()));
    X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, 0, value);
    const bool ok = extension && X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    ASN1_OCTET_STRING_free(value);
    ASN1_OBJECT_free(object);
    return ok;
}

bool addConfExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    // The certificate is passed as both issuer and subject because it is self-signed. "hash" reads
    // its public key, so the key must be set before this is called.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    const bool ok = extension && X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    return ok;
}

} // namespace

std::unique_ptr<StandinSigner> StandinSigner::CreatePerson(
    const QString& commonName, const QString& surname, const QString& givenNames, QString& error)
{
    if (!GostEngine::Load(error))
        return nullptr;
    CertificateOptions options;
    options.subject = {{u"2.5.4.3"_s, commonName}, {u"2.5.4.4"_s, surname}, {u"2.5.4.42"_s, givenNames}};
    return Create(options, error);
}

std::unique_ptr<StandinSigner> StandinSigner::Create(const CertificateOptions& options, QString& error)
{
    if (!GostEngine::Load(error))
        return nullptr;
    std::unique_ptr<StandinSigner> signer(new StandinSigner);
    signer->m_keys = std::make_unique<Keys>();
    Keys& k = *signer->m_keys;
    // `rsa` takes precedence over `bits`, and a `bits` value other than 512 selects the 256-bit
    // key.
    const int nid = options.rsa ? EVP_PKEY_RSA
        : options.bits == 512   ? NID_id_GostR3410_2012_512
                                : NID_id_GostR3410_2012_256;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(nid, nullptr));
    const bool parameters = ctx && EVP_PKEY_keygen_init(ctx.get()) > 0
        && (options.rsa ? EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 2048) > 0
                        : EVP_PKEY_CTX_ctrl_str(ctx.get(), "paramset", "A") > 0);
    if (!parameters || EVP_PKEY_keygen(ctx.get(), &k.key) <= 0) {
        error = u"Не удалось создать тестовый ключ ГОСТ: "_s + lastError();
        return nullptr;
    }
    k.cert = X509_new();
    X509_set_version(k.cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Keeps the first byte between 0x10 and 0x7F, for example 0x8A becomes 0x1A. The serial is
    // then positive and exactly 32 hexadecimal digits long, with no leading zero for one printing
    // routine to drop and another to keep.
    serial[0] = (serial[0] & 0x7F) | 0x10;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(k.cert));
    BN_free(bn);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime notBefore = options.notBefore.isValid() ? options.notBefore : now.addDays(-1);
    const QDateTime notAfter = options.notAfter.isValid() ? options.notAfter : now.addYears(5);
    ASN1_TIME_set(X509_getm_notBefore(k.cert), time_t(notBefore.toSecsSinceEpoch()));
    ASN1_TIME_set(X509_getm_notAfter(k.cert), time_t(notAfter.toSecsSinceEpoch()));
    X509_set_pubkey(k.cert, k.key);
    X509_NAME* name = X509_get_subject_name(k.cert);
    QList<QPair<QString, QString>> entries = options.subject;
    if (entries.isEmpty())
        entries.append({u"2.5.4.3"_s, u"Тестовый подписант"_s});
    for (const auto& [oid, value] : entries) {
        ASN1_OBJECT* object = OBJ_txt2obj(oid.toLatin1().constData(), 1);
        const QByteArray bytes = value.toUtf8();
        const bool added = object
            && X509_NAME_add_entry_by_OBJ(
                name, object, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(bytes.constData()), -1, -1, 0);
        // The name entry holds its own copy of the object, so it is freed before the result is
        // examined and neither path leaks it.
        ASN1_OBJECT_free(object);
        if (!added) {
            error = u"Не удалось записать поле имени "_s + oid + u": "_s + lastError();
            return nullptr;
        }
    }
    X509_set_issuer_name(k.cert, name);
    // Order matters: the authority key identifier is copied from the issuer's subject key
    // identifier, which here is the one just added to this same certificate.
    bool ok = addConfExtension(k.cert, NID_subject_key_identifier, "hash")
        && addConfExtension(k.cert, NID_authority_key_identifier, "keyid:always");
    if (ok && (options.keyStart.isValid() || options.keyEnd.isValid())) {
        PKEY_USAGE_PERIOD* period = PKEY_USAGE_PERIOD_new();
        // Both ends of the period are optional, so an invalid date leaves its field null and out
        // of the encoding. The period owns the times, and freeing it frees them.
        if (options.keyStart.isValid())
            period->notBefore = ASN1_GENERALIZEDTIME_set(nullptr, time_t(options.keyStart.toSecsSinceEpoch()));
        if (options.keyEnd.isValid())
            period->notAfter = ASN1_GENERALIZEDTIME_set(nullptr, time_t(options.keyEnd.toSecsSinceEpoch()));
        ok = X509_add1_ext_i2d(k.cert, NID_private_key_usage_period, period, 0, X509V3_ADD_DEFAULT) == 1;
        PKEY_USAGE_PERIOD_free(period);
    }
    if (ok && !options.subjectSignTool.isEmpty())
        ok = addRawExtension(k.cert, "1.2.643.100.111", utf8String(options.subjectSignTool));
    if (ok && !options.issuerSignTools.isEmpty()) {
        QByteArray items;
        for (const QString& tool : options.issuerSignTools)
            items += utf8String(tool);
        // 0x30 is the SEQUENCE tag; the strings keep their list order inside it, and its length
        // covers their tags and lengths too.
        ok = addRawExtension(k.cert, "1.2.643.100.112", char(0x30) + derLength(items.size()) + items);
    }
    // The GOST digest length has to follow the key length, 512 with 512 and 256 otherwise.
    const EVP_MD* md = options.rsa
        ? EVP_sha256()
        : EVP_get_digestbynid(options.bits == 512 ? NID_id_GostR3411_2012_512 : NID_id_GostR3411_2012_256);
    if (!ok || !md || !X509_sign(k.cert, k.key, md)) {
        error = u"Не удалось выпустить тестовый сертификат ГОСТ: "_s + lastError();
        return nullptr;
    }
    signer->m_gost = !options.rsa;
    return signer;
}

QByteArray StandinSigner::SignBy(const std::vector<const StandinSigner*>& signers, const QByteArray& content,
    const SignOptions& options, QString& error)
{
    // CMS_PARTIAL puts off the signing until CMS_final, leaving room to add signers and their
    // signed attributes first.
    int flags = CMS_BINARY | CMS_PARTIAL;
    if (options.detached)
        flags |= CMS_DETACHED;
    if (!options.withCertificate)
        flags |= CMS_NOCERTS;
    CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
    if (!cms) {
        error = u"Не удалось начать подпись: "_s + lastError();
        return {};
    }
    for (const StandinSigner* signer : signers) {
        // CMS_NOCERTS is passed on because it decides whether this signer's certificate is put in
        // the message. The null digest selects the key's default one.
        CMS_SignerInfo* si = CMS_add1_signer(
            cms.get(), signer->m_keys->cert, signer->m_keys->key, nullptr, flags & ~(CMS_PARTIAL | CMS_DETACHED));
        if (!si) {
            error = u"Не удалось добавить подписанта: "_s + lastError();
            return {};
        }
        // Signed attributes must be in place before CMS_final, which adds the current time itself
        // when no signing time is present. ASN1_TIME_set picks UTCTime or GeneralizedTime by year,
        // so the attribute type is taken from `at`.
        if (options.signingTime.isValid()) {
            ASN1_TIME* at = ASN1_TIME_set(nullptr, time_t(options.signingTime.toSecsSinceEpoch()));
            CMS_signed_add1_attr_by_NID(si, NID_pkcs9_signingTime, at->type, at, -1);
            ASN1_TIME_free(at);
        }
        const auto addBmp = [si](const char* oid, const QString& text) {
            if (text.isEmpty())
                return;
            const QByteArray bytes = bmpBytes(text);
            CMS_signed_add1_attr_by_txt(si, oid, V_ASN1_BMPSTRING, bytes.constData(), int(bytes.size()));
        };
        addBmp("1.2.643.2.45.1.1.3", options.usage);
        addBmp("1.2.643.2.45.1.1.1", options.comment);
    }
    BioPtr data = memoryOf(content);
    // Digests the content and signs for every signer added above. `data` is needed for a detached
    // message too, although the content is then not stored in it.
    if (!CMS_final(cms.get(), data.get(), nullptr, flags)) {
        error = u"Не удалось подписать данные: "_s + lastError();
        return {};
    }
    if (options.forge) {
        STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
        CMS_SignerInfo* last = sk_CMS_SignerInfo_value(infos, sk_CMS_SignerInfo_num(infos) - 1);
        ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(last);
        QByteArray bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value));
        // XOR with a non-zero value is certain to change the byte, and the length stays the same,
        // so the message still parses but its last signature fails. In a 64-byte signature byte 32
        // is changed; earlier signers stay intact.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        ASN1_STRING_set(value, bytes.constData(), int(bytes.size()));
    }
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!i2d_CMS_bio(out.get(), cms.get())) {
        error = u"Не удалось записать подпись: "_s + lastError();
        return {};
    }
    return drain(out.get());
}

QByteArray StandinSigner::Sign(const QByteArray& content, const SignOptions& options, QString& error) const
{
    return SignBy({this}, content, options, error);
}

QByteArray StandinSigner::CertificateDer() const
{
    BioPtr out(BIO_new(BIO_s_mem()));
    i2d_X509_bio(out.get(), m_keys->cert);
    return drain(out.get());
}

QByteArray StandinSigner::CertificatePem() const
{
    BioPtr out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(out.get(), m_keys->cert);
    return drain(out.get());
}

// Reads the integer's stored magnitude directly, so bytes 1A 05 give "1A05".
QString StandinSigner::SerialHex() const
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(m_keys->cert);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)), ASN1_STRING_length(serial))
            .toHex()
            .toUpper());
}
