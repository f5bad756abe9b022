#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// The stand-in workstation's signing key: a test certificate made on the spot (GOST R 34.10-2012 256-bit
// through OpenSSL's GOST engine where it is installed, else ECDSA P-256) and kept in a folder of the
// stand-in's own, so that every signature it makes in one root checks against the same certificate.
// The key file is a test key, readable by its owner only.
class StandinSigner
{
public:
    // Loads the key and certificate from `folder` ("key.pem", "cert.pem"), making them when missing.
    // `signerName` becomes the certificate's common name when it is made.
    static std::unique_ptr<StandinSigner> Open(const QString& folder, const QString& signerName, QString& error);
    ~StandinSigner();

    // A detached CMS signature (DER) of the file's bytes; empty with `error` on failure.
    QByteArray SignFile(const QString& file, QString& error) const;

    bool IsGost() const { return m_gost; }
    QString CertificateFile() const;

    // What a signature check reports about one detached signature of `file`.
    struct Check
    {
        bool valid = false;
        QString comment; // why not, when not
        QString signer;
        QString serial; // upper-case hexadecimal
        QString issuer;
        QDateTime notBefore;
        QDateTime notAfter;
        QDateTime signingTime;
        QString digest; // of the signed content, upper-case hexadecimal
    };
    // Checks a detached signature against the file; the signer's certificate is the one inside it.
    static Check Verify(const QString& file, const QString& signatureFile);

private:
    StandinSigner() = default;
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    QString m_folder;
    bool m_gost = false;
};
