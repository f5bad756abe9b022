#pragma once

#include "Clock.h"
#include "Unit_Wait.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class ClientDataSet;

// The names of the dataset fields that a signature check fills, one row per signer. A value whose field
// name is empty, or names no field of the dataset, is not stored.
struct TFieldsSignInfo
{
    QString PrivateKeyUsagePeriod_Start;
    QString PrivateKeyUsagePeriod_Finish;
    QString FN;
    QString FN_Signature;
    QString DT_Signature;
    QString SerialNumber;
    QString Thumbprint;
    QString NotBefore;
    QString NotAfter;
    QString Signer;
    QString AKI;
    QString EMail;
    QString IssuerName;
    QString IssuerFullInfo;
    QString IssuerINN;
    QString SignerFullInfo;
    QString SignatureStatus;
    QString ResultCheck;
    QString DT_Check;
    QString ENCRYPTED_DIGEST;
    QString COMPUTED_HASH_PARAM;
    QString MessageDigest;
    QString SignatureUsage;
    QString SignatureComment;
    QString Signature_APP;
    QString Signature_CSP;
    QString Signature_Info_Ext;
    QString SignerPOLICIES;
    QString SignerHashAlgOID;
    QString SignerHashAlgName;
    QString SignerUserFullName;
    QString SignerUserTitle;
    QString INN;
    QString INNLE;
    QString SNILS;
    QString OGRN;
    QString Locality;
    QString UsedAddressBook;
    QString SubjectSignTool;
    QString SignTool;
    QString CATool;
    QString SignTool_Certificate;
    QString CATool_Certificate;
    QString IssuerSignTools; // left empty by Ini_CDS_Fields
};

// Sets the field names of the signature report (each slot's own name; the last stays empty).
void Ini_CDS_Fields(TFieldsSignInfo& fields);

// Modes of CheckSignature.
enum TSignatureMode : int {
    SignatureAttached = 0, // the document file is the signed message; its content is written out
    SignatureDetached = 1, // the signature file holds the message without content; the document is the content
};

// The verdict on one signer whose signature verified, from its times and algorithms.
struct TSignerTimes
{
    QDateTime notAfter; // UTC
    QDateTime signingTime; // UTC, invalid when the message gives none
    QDateTime keyPeriodEnd; // UTC, invalid when the certificate gives no private-key period
    QString signatureAlgorithm; // OID
    QString hashAlgorithm; // OID
};
struct TSignerVerdict
{
    int status = 1; // 1 valid, 2 invalid, 3 valid with a remark
    QString text; // ResultCheck
    bool counted = true; // counts as a signer verified without a violation
    QString error; // the error text, for an algorithm mismatch
};
// `nowUtc` is compared with the certificate's end in UTC.
TSignerVerdict JudgeVerifiedSigner(const TSignerTimes& times, const QDateTime& nowUtc);

// Verifies the CMS signatures of a document through OpenSSL's GOST engine and fills one dataset row per
// signer. Returns 0 when every signer verified without a violation, -2 when one did not, -1 when the check
// cannot be made (also when the GOST engine is missing), with the last failure in `error`.
//
// The content is streamed in blocks of `blockSize` bytes (1 MiB below 1); a signer passes only when its
// signed attributes (when present) and the content both verify against the certificate the signature names.
// That certificate comes from the message, else from the program folder's "AddressBook/" (DER or PEM
// files). No chain to a trusted CA and no revocation is checked.
//
// In attached mode the content is written to `outputFile`, or to a temporary file deleted at the end.
// `dataset`, `wait` and `log` may be null. The certificates' ends are compared with `clock`'s time in UTC.
int CheckSignature(const QString& file, const QString& signatureFile, qint64 blockSize, int mode,
    ClientDataSet* dataset, const TFieldsSignInfo& fields, QString& error, TWait* wait, QStringList* log,
    int& signerCount, const QString& outputFile = {}, const TClock& clock = TClock::Machine());
