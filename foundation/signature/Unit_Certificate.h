#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Certificate details for the signature report: name parts by OID, the Russian extensions (signing
// tools of subject and issuer), the authority key identifier, the private key's usage period and the
// BMPString attributes. Certificates are OpenSSL's.

struct x509_st;
struct X509_name_st;
struct asn1_string_st;

// One entry of a certificate name, in the order of the encoding.
struct TNameEntry
{
    QString oid;
    QString value;
};
using TNameEntries = QList<TNameEntry>;

TNameEntries NameEntries(const X509_name_st* name);
// The value of the first entry with that OID; empty when there is none.
QString NameValue(const TNameEntries& entries, const QString& oid);
// The name in OID form: "2.5.4.3=value, 2.5.4.4=value" (see Get_OID).
QString NameOidText(const TNameEntries& entries);
// The name as an X.500 text with the usual short names ("CN=…, SN=…, G=…", the Russian subject fields
// by their abbreviation, other OIDs as "OID.x.y"); a value holding ",", "=", a quote or surrounding blanks is
// quoted.
QString NameX500Text(const TNameEntries& entries);
// The simple display name: the common name, else the organisation, the unit, the e-mail or the first entry.
QString NameSimpleDisplay(const TNameEntries& entries);

// The value of `oid` in a name string in OID form: from behind the first "OID=" up to the next ",";
// empty when absent. Line breaks are removed first. Values holding a comma are cut at it.
QString Get_OID(const QString& name, const QString& oid);

// The INN of a name: 1.2.643.3.131.1.1 (a 12-character value starting "00" gives the 10 after them), else
// 1.2.643.100.4, else empty. The text form reads a name string in OID form, the entry form the entries.
QString GetINN(const QString& name);
QString GetINN(const TNameEntries& entries);

// The key identifier of the authority key identifier (2.5.29.35), upper-case hexadecimal, at most 40
// characters; empty when absent.
QString GetCert_AKI(const x509_st* certificate);

// The private key's usage period (2.5.29.16), decoded by its published structure (two optional
// generalized times). Start, end and text are cleared first; the text is "start - end" as
// "yyyy.MM.dd hh:mm:ss" when the start is known. Times are UTC.
void ext_PRIVATEKEY_USAGE_PERIOD(const x509_st* certificate, QDateTime& start, QString& text, QDateTime& end);

// The subject's signing tool (1.2.643.100.111); empty when absent.
QString GetSubjectSignTool(const x509_st* certificate);

// The issuer's tools (1.2.643.100.112, a sequence of four strings) and their joined form. Of the old
// certificate record only these texts are used.
struct TCertificate
{
    QString SignTool;
    QString CATool;
    QString SignTool_Certificate;
    QString CATool_Certificate;
    // SignTool, CR LF, SignTool_Certificate, CR LF, CATool, CR LF, CATool_Certificate.
    QString IssuerSignTools;
};
void GetIssuerSigTool(TCertificate& certificate, const x509_st* x509);

// Any encoded X.509 string value (DER) as text; empty when it cannot be decoded.
QString x509any_stringtostr(const QByteArray& encoded);

// `count` bytes of a BMPString as text of count / 2 characters, each from two bytes, high byte first.
QString BMPStrToWideStr(const QByteArray& bytes, int count);
// A BMPString's bytes as text (BMPStrToWideStr of all of them).
QString BitmapToStr(const QByteArray& bytes);

// Upper-case hexadecimal; the Reverse form takes the bytes last first.
QString Get_BinToHex(const QByteArray& bytes);
QString Get_BinToHexReverse(const QByteArray& bytes);

// An ASN.1 time as a UTC wall-clock value (timeSpec Qt::UTC); invalid when absent or undecodable.
QDateTime AsnTimeToUtc(const asn1_string_st* time);
