#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

// The program's one SHA-1: the digest library's, which also hashes files for their CMS message and gives
// certificates their thumbprints, over bytes given in pieces. Each object's state is its own, so threads
// hash at the same time with objects of their own.
class Sha1Digest
{
public:
    Sha1Digest();
    Sha1Digest(const Sha1Digest&) = delete;
    Sha1Digest& operator=(const Sha1Digest&) = delete;

    void addData(QByteArrayView bytes);
    // The SHA-1 of what was added so far as 40 upper-case hexadecimal digits (more may be added after);
    // empty when the library fails.
    QString hex() const;

    // The SHA-1 of bytes in one call.
    static QString Of(QByteArrayView bytes);

private:
    struct Free
    {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
    bool m_ok = false;
};
