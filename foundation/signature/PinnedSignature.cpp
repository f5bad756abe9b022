/*
 * Checks a detached CMS signature in stages: refuse empty input, parse the certificate, parse the
 * signature, then verify the content with that certificate as the only signer candidate. Each
 * stage returns at its first failure with a reason in `error`, and OpenSSL's own reasons come
 * through lastError().
 */
#include "PinnedSignature.h"

#include "GostEngine.h"
#include "OpenSslDeleter.h"

// pem.h first: cms.h declares its PEM routines only when it is known.
#include <openssl/pem.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Frees the certificates along with the stack, so the stack must own a reference or copy of each
// one pushed.
void freeCerts(STACK_OF(X509) * s)
{
    sk_X509_pop_free(s, X509_free);
}

// Takes the oldest queued error, usually the root cause, and empties the rest; an empty queue
// gives the general mismatch text.
QString lastError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return u"подпись не соответствует файлу"_s;
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

bool VerifyPinnedSignature(
    const QByteArray& content, const QByteArray& signature, const QByteArray& certificatePem, QString& error)
{
    error.clear();
    if (certificatePem.trimmed().isEmpty()) {
        error = u"не задан сертификат подписи обновлений"_s;
        return false;
    }
    if (signature.isEmpty()) {
        error = u"нет подписи"_s;
        return false;
    }
    QString engineError;
    // A GOST signature needs the engine; another algorithm does not, so its absence is no failure here.
    (void)GostEngine::Load(engineError);
    // The error queue belongs to the thread and outlives calls: an entry left from before would be
    // reported as the reason for a failure below.
    ERR_clear_error();
    std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>> certBio(
        BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>> cert(
        PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    if (!cert) {
        error = u"сертификат подписи обновлений не читается: "_s + lastError();
        return false;
    }
    std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>> sigBio(
        BIO_new_mem_buf(signature.constData(), int(signature.size())));
    // DER begins with byte 0x30 ('0'), so it cannot match the PEM prefix. Trimming serves this
    // test only; the BIO reads the original bytes.
    CMS_ContentInfo* parsed = signature.trimmed().startsWith("-----BEGIN")
        ? PEM_read_bio_CMS(sigBio.get(), nullptr, nullptr, nullptr)
        : d2i_CMS_bio(sigBio.get(), nullptr);
    std::unique_ptr<CMS_ContentInfo, OpenSslDeleter<CMS_ContentInfo, CMS_ContentInfo_free>> cms(parsed);
    if (!cms) {
        error = u"подпись не читается: "_s + lastError();
        return false;
    }
    std::unique_ptr<STACK_OF(X509), OpenSslDeleter<STACK_OF(X509), freeCerts>> certs(sk_X509_new_null());
    // A duplicate is pushed because `cert` and the stack each free their own; sharing one pointer
    // would free it twice.
    if (!certs || !sk_X509_push(certs.get(), X509_dup(cert.get()))) {
        error = lastError();
        return false;
    }
    std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>> data(
        BIO_new_mem_buf(content.constData(), int(content.size())));
    // CMS_NOINTERN: the signer is looked for only among the pinned certificate, never among those the
    // message carries; the pinned certificate needs no chain.
    const unsigned flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY | CMS_DETACHED;
    if (CMS_verify(cms.get(), certs.get(), nullptr, data.get(), nullptr, flags) != 1) {
        error = lastError();
        return false;
    }
    return true;
}
