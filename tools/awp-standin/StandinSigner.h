#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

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

    // A self-signed GOST R 34.10-2012 test certificate as a test chooses it.
    struct CertificateOptions
    {
        int bits = 256; // 256 or 512
        bool rsa = false; // an RSA 2048 key signing with SHA-256 instead: a signature of a foreign algorithm
        QDateTime notBefore; // UTC; a day ago when invalid
        QDateTime notAfter; // UTC; five years on when invalid
        QDateTime keyStart; // the private key's usage period (UTC); no such extension when both are invalid
        QDateTime keyEnd;
        // Name entries (OID, value) in order; a common name of "Тестовый подписант" when empty.
        QList<QPair<QString, QString>> subject;
        QString subjectSignTool; // 1.2.643.100.111, none when empty
        QStringList issuerSignTools; // 1.2.643.100.112: signing tool, CA tool and their certificates
    };
    // Makes the key and the certificate in memory. Needs the GOST engine: without it, nothing and an
    // error naming the engine (no other algorithm stands in).
    static std::unique_ptr<StandinSigner> Create(const CertificateOptions& options, QString& error);
    // A person's GOST certificate (common name, surname, given names) of the default options, the engine loaded
    // first: what the tests of signature pages sign with.
    static std::unique_ptr<StandinSigner> CreatePerson(
        const QString& commonName, const QString& surname, const QString& givenNames, QString& error);

    struct SignOptions
    {
        bool detached = true; // false: the content is carried inside the message
        QDateTime signingTime; // UTC; now when invalid
        QString usage; // signature-usage attribute 1.2.643.2.45.1.1.3 (BMPString), none when empty
        QString comment; // comment attribute 1.2.643.2.45.1.1.1 (BMPString), none when empty
        bool withCertificate = true; // false: the message names its signer's certificate but does not carry it
        bool forge = false; // the signature value is spoiled after signing
    };
    // A CMS signature (DER) of `content` by the signers in order (two or more make one message).
    static QByteArray SignBy(const std::vector<const StandinSigner*>& signers, const QByteArray& content,
        const SignOptions& options, QString& error);
    QByteArray Sign(const QByteArray& content, const SignOptions& options, QString& error) const;

    QByteArray CertificateDer() const;
    QByteArray CertificatePem() const;
    // The certificate's serial number, upper-case hexadecimal, most significant byte first.
    QString SerialHex() const;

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
