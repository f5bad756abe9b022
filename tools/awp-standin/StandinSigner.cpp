#include "StandinSigner.h"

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
#include <openssl/x509.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

template <typename T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;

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

// The GOST engine, loaded once for the process; null when it is not installed. Only its key, key-encoding
// and digest methods are registered, so nothing else of the process changes its algorithms.
ENGINE* gostEngine()
{
    static ENGINE* engine = []() -> ENGINE* {
        ENGINE_load_builtin_engines();
        ENGINE* e = ENGINE_by_id("gost");
        if (!e) {
            ERR_clear_error();
            return nullptr;
        }
        if (!ENGINE_init(e)) {
            ENGINE_free(e);
            ERR_clear_error();
            return nullptr;
        }
        ENGINE_register_pkey_meths(e);
        ENGINE_register_pkey_asn1_meths(e);
        ENGINE_register_digests(e);
        return e;
    }();
    return engine;
}

BioPtr memoryOf(const QByteArray& bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QByteArray drain(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

QString nameText(const X509_NAME* name)
{
    BioPtr out(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    return QString::fromUtf8(drain(out.get()));
}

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

QDateTime timeOf(const ASN1_TIME* time)
{
    std::tm tm {};
    if (!time || !ASN1_TIME_to_tm(time, &tm))
        return {};
    return QDateTime(
        QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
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

bool writePrivate(const QString& path, const QByteArray& bytes, bool secret)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (secret)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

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
    ENGINE* engine = gostEngine();
    const QString keyFile = signer->m_folder + u"key.pem"_s;
    const QString certFile = signer->CertificateFile();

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
            PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(NID_id_GostR3410_2012_256, engine));
            if (ctx && EVP_PKEY_keygen_init(ctx.get()) > 0 && EVP_PKEY_CTX_ctrl_str(ctx.get(), "paramset", "A") > 0)
                EVP_PKEY_keygen(ctx.get(), &k.key);
            ERR_clear_error();
        }
        if (!k.key)
            k.key = EVP_EC_gen("P-256");
        if (!k.key) {
            error = u"Не удалось создать тестовый ключ: "_s + lastError();
            return nullptr;
        }
        const bool gost = EVP_PKEY_get_base_id(k.key) == NID_id_GostR3410_2012_256;
        k.cert = X509_new();
        X509_set_version(k.cert, 2);
        unsigned char serial[8];
        RAND_bytes(serial, sizeof serial);
        serial[0] &= 0x7F;
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(k.cert));
        BN_free(bn);
        X509_gmtime_adj(X509_getm_notBefore(k.cert), -24 * 3600);
        X509_gmtime_adj(X509_getm_notAfter(k.cert), 5L * 365 * 24 * 3600);
        X509_set_pubkey(k.cert, k.key);
        X509_NAME* name = X509_get_subject_name(k.cert);
        const QByteArray cn = signerName.toUtf8();
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>("Quillvane.АРМ, тестовый сертификат"), -1, -1, 0);
        X509_set_issuer_name(k.cert, name);
        const EVP_MD* md = gost ? EVP_get_digestbynid(NID_id_GostR3411_2012_256) : EVP_sha256();
        if (!md || !X509_sign(k.cert, k.key, md)) {
            error = u"Не удалось выпустить тестовый сертификат: "_s + lastError();
            return nullptr;
        }
        BioPtr keyOut(BIO_new(BIO_s_mem()));
        BioPtr certOut(BIO_new(BIO_s_mem()));
        PEM_write_bio_PrivateKey(keyOut.get(), k.key, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_X509(certOut.get(), k.cert);
        QDir().mkpath(signer->m_folder);
        if (!writePrivate(keyFile, drain(keyOut.get()), true) || !writePrivate(certFile, drain(certOut.get()), false)) {
            error = u"Не удалось сохранить тестовый ключ в "_s + signer->m_folder;
            return nullptr;
        }
    }
    signer->m_gost = EVP_PKEY_get_base_id(k.key) == NID_id_GostR3410_2012_256;
    return signer;
}

QByteArray StandinSigner::SignFile(const QString& file, QString& error) const
{
    QByteArray content;
    if (!readFile(file, content, error))
        return {};
    BioPtr data = memoryOf(content);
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

StandinSigner::Check StandinSigner::Verify(const QString& file, const QString& signatureFile)
{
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
        check.notBefore = timeOf(X509_get0_notBefore(cert));
        check.notAfter = timeOf(X509_get0_notAfter(cert));
    }
    sk_X509_pop_free(certs, X509_free);

    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
    if (infos && sk_CMS_SignerInfo_num(infos) > 0) {
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
        const int timeAt = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
        if (timeAt >= 0) {
            const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, timeAt), 0);
            if (value && (value->type == V_ASN1_UTCTIME || value->type == V_ASN1_GENERALIZEDTIME))
                check.signingTime = timeOf(reinterpret_cast<const ASN1_TIME*>(value->value.asn1_string));
        }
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
