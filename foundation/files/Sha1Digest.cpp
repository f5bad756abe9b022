/*
 * Computes SHA-1 over bytes given in pieces, through an OpenSSL context that each object owns. The
 * constructor starts the digest, addData() feeds it and hex() reads it; m_ok carries a failure
 * through all later calls.
 */
#include "Sha1Digest.h"

#include "Unit_FS.h"

#include <openssl/evp.h>

void Sha1Digest::Free::operator()(EVP_MD_CTX* context) const
{
    EVP_MD_CTX_free(context);
}

Sha1Digest::Sha1Digest()
    : m_context(EVP_MD_CTX_new())
{
    m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha1(), nullptr) == 1;
}

void Sha1Digest::addData(QByteArrayView bytes)
{
    // Once a step has failed, later bytes are ignored, so hex() cannot return the digest of
    // incomplete data.
    if (m_ok && !bytes.isEmpty())
        m_ok = EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) == 1;
}

QString Sha1Digest::hex() const
{
    if (!m_ok)
        return {};
    // The digest of a copy of the state, which itself goes on.
    const std::unique_ptr<EVP_MD_CTX, Free> copy(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), m_context.get()) != 1
        || EVP_DigestFinal_ex(copy.get(), digest, &size) != 1)
        return {};
    return ByteArrayToStr(QByteArray(reinterpret_cast<const char*>(digest), int(size)));
}

QString Sha1Digest::Of(QByteArrayView bytes)
{
    Sha1Digest digest;
    digest.addData(bytes);
    return digest.hex();
}
