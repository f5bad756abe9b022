/*
 * Reads X.509 names and extensions through OpenSSL and hands them on as Qt strings and dates.
 * NameEntries copies a name into a list of OID and value pairs, and the lookups, text forms and
 * INN rules work on that list or on the OID text made from it, so they need no OpenSSL object. The
 * two signing-tool extensions are fetched as raw DER by OID and decoded here, while the key
 * identifier and the usage period use OpenSSL's own accessors. Nothing is shared between calls,
 * and missing or undecodable data comes back as empty text or an invalid date, not as an error.
 */
#include "Unit_Certificate.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString oidText(const ASN1_OBJECT* object)
{
    // The last argument, 1, asks for the dotted number even when OpenSSL knows a name for the
    // object, since results are compared with dotted literals. The returned length is that of the
    // full text, so a longer OID has to be cut to the 127 characters that fit.
    char text[128] = {};
    const int length = OBJ_obj2txt(text, sizeof text, object, 1);
    return length > 0 ? QString::fromLatin1(text, std::min<int>(length, int(sizeof text) - 1)) : QString();
}

QString stringText(const ASN1_STRING* value)
{
    if (!value)
        return {};
    if (ASN1_STRING_type(value) == V_ASN1_BMPSTRING)
        return BitmapToStr(
            QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value)));
    // OpenSSL allocates the UTF-8 buffer when the conversion succeeds. The text is copied out of
    // it before OPENSSL_free.
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

// The DER contents of a certificate extension by OID; empty when the certificate has none.
QByteArray extensionValue(const X509* certificate, const char* oid)
{
    if (!certificate)
        return {};
    ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
    // The -1 starts the search at the first extension. The object serves the lookup alone and is
    // freed before the result is tested, so both outcomes release it.
    const int index = object ? X509_get_ext_by_OBJ(certificate, object, -1) : -1;
    ASN1_OBJECT_free(object);
    if (index < 0)
        return {};
    const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(X509_get_ext(certificate, index));
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)), ASN1_STRING_length(data));
}

struct ShortName
{
    const char* oid;
    const char16_t* name;
};

// As certificate name strings show them on the systems the documents come from.
constexpr ShortName kShortNames[] = {
    {"2.5.4.3", u"CN"},
    {"2.5.4.4", u"SN"},
    {"2.5.4.42", u"G"},
    {"2.5.4.12", u"T"},
    {"2.5.4.10", u"O"},
    {"2.5.4.11", u"OU"},
    {"2.5.4.7", u"L"},
    {"2.5.4.8", u"S"},
    {"2.5.4.6", u"C"},
    {"2.5.4.9", u"STREET"},
    {"1.2.840.113549.1.9.1", u"E"},
    {"1.2.643.100.1", u"ОГРН"},
    {"1.2.643.100.3", u"СНИЛС"},
    {"1.2.643.100.4", u"ИНН ЮЛ"},
    {"1.2.643.100.5", u"ОГРНИП"},
    {"1.2.643.3.131.1.1", u"ИНН"},
};

QString quoted(const QString& value)
{
    // These characters would make a joined name ambiguous. A value a"b becomes "a""b": the inner
    // quote is doubled, then the whole is wrapped. An empty value stays unquoted.
    const bool needs = value.contains(u',') || value.contains(u'=') || value.contains(u'"') || value.contains(u'+')
        || value.contains(u';') || value.contains(u'\n') || value.startsWith(u' ') || value.endsWith(u' ');
    if (!needs)
        return value;
    QString text = value;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

} // namespace

TNameEntries NameEntries(const X509_NAME* name)
{
    TNameEntries entries;
    if (!name)
        return entries;
    const int count = X509_NAME_entry_count(name);
    for (int i = 0; i < count; ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        entries.append({oidText(X509_NAME_ENTRY_get_object(entry)), stringText(X509_NAME_ENTRY_get_data(entry))});
    }
    return entries;
}

QString NameValue(const TNameEntries& entries, const QString& oid)
{
    for (const TNameEntry& entry : entries) {
        if (entry.oid == oid)
            return entry.value;
    }
    return {};
}

QString NameOidText(const TNameEntries& entries)
{
    QStringList parts;
    // Values go in unquoted, unlike in NameX500Text, so a comma inside a value looks like a
    // separator to Get_OID. With the entries at hand, NameValue gives the whole value.
    for (const TNameEntry& entry : entries)
        parts << entry.oid + u'=' + entry.value;
    return parts.join(u", "_s);
}

QString NameX500Text(const TNameEntries& entries)
{
    QStringList parts;
    for (const TNameEntry& entry : entries) {
        // The fallback for an OID without a row in the table; a match below replaces it.
        QString key = u"OID."_s + entry.oid;
        for (const ShortName& s : kShortNames) {
            if (entry.oid == QLatin1StringView(s.oid)) {
                key = QString::fromUtf16(s.name);
                break;
            }
        }
        parts << key + u'=' + quoted(entry.value);
    }
    return parts.join(u", "_s);
}

QString NameSimpleDisplay(const TNameEntries& entries)
{
    // The order is the priority. An entry that is present but empty is passed over like a missing
    // one.
    for (const char16_t* oid : {u"2.5.4.3", u"2.5.4.10", u"2.5.4.11", u"1.2.840.113549.1.9.1"}) {
        const QString value = NameValue(entries, QString::fromUtf16(oid));
        if (!value.isEmpty())
            return value;
    }
    return entries.isEmpty() ? QString() : entries.first().value;
}

QString Get_OID(const QString& name, const QString& oid)
{
    QString text = name;
    text.remove(u'\r');
    text.remove(u'\n');
    text += u',';
    const QString key = oid + u'=';
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    return text.mid(from, text.indexOf(u',', from) - from);
}

namespace {

QString innOf(const QString& personal, const QString& legal)
{
    // The personal number wins when both are present. "007712345678" starts with "00" and gives
    // "7712345678"; other values are returned unchanged.
    if (!personal.isEmpty())
        return personal.startsWith(u"00"_s) ? personal.mid(2, 10) : personal;
    return legal;
}

} // namespace

QString GetINN(const QString& name)
{
    return innOf(Get_OID(name, u"1.2.643.3.131.1.1"_s), Get_OID(name, u"1.2.643.100.4"_s));
}

QString GetINN(const TNameEntries& entries)
{
    return innOf(NameValue(entries, u"1.2.643.3.131.1.1"_s), NameValue(entries, u"1.2.643.100.4"_s));
}

QString GetCert_AKI(const X509* certificate)
{
    // The cast is needed because OpenSSL takes a non-const certificate here. The identifier still
    // belongs to the certificate and must not be freed.
    const ASN1_OCTET_STRING* id = certificate ? X509_get0_authority_key_id(const_cast<X509*>(certificate)) : nullptr;
    if (!id)
        return {};
    return Get_BinToHex(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(id)), ASN1_STRING_length(id)))
        .left(40);
}

void ext_PRIVATEKEY_USAGE_PERIOD(const X509* certificate, QDateTime& start, QString& text, QDateTime& end)
{
    start = {};
    end = {};
    text.clear();
    if (!certificate)
        return;
    auto* period = static_cast<PKEY_USAGE_PERIOD*>(
        X509_get_ext_d2i(certificate, NID_private_key_usage_period, nullptr, nullptr));
    if (!period)
        return;
    // Both times are optional, and a missing one becomes an invalid date. They are converted
    // before the structure, which this function owns, is freed. A period with an end alone sets
    // `end` but leaves the text empty.
    start = AsnTimeToUtc(period->notBefore);
    end = AsnTimeToUtc(period->notAfter);
    PKEY_USAGE_PERIOD_free(period);
    if (start.isValid()) {
        const QString format = u"yyyy.MM.dd hh:mm:ss"_s;
        text = start.toString(format) + u" - "_s + end.toString(format);
    }
}

QString GetSubjectSignTool(const X509* certificate)
{
    const QByteArray value = extensionValue(certificate, "1.2.643.100.111");
    return value.isEmpty() ? QString() : x509any_stringtostr(value);
}

void GetIssuerSigTool(TCertificate& certificate, const X509* x509)
{
    // Cleared first, so a record used for several certificates can't keep the tools of an earlier
    // one.
    certificate = TCertificate();
    const QByteArray value = extensionValue(x509, "1.2.643.100.112");
    if (value.isEmpty())
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(value.constData());
    ASN1_SEQUENCE_ANY* items = d2i_ASN1_SEQUENCE_ANY(nullptr, &p, long(value.size()));
    if (!items)
        return;
    if (sk_ASN1_TYPE_num(items) == 4) {
        QString texts[4];
        for (int i = 0; i < 4; ++i) {
            const ASN1_TYPE* item = sk_ASN1_TYPE_value(items, i);
            // Booleans, nulls and objects don't store a string in the ASN1_TYPE union, so reading
            // asn1_string for them would misread memory. Their slot stays empty and the other
            // texts keep their positions.
            if (item->type != V_ASN1_BOOLEAN && item->type != V_ASN1_NULL && item->type != V_ASN1_OBJECT)
                texts[i] = stringText(item->value.asn1_string);
        }
        certificate.SignTool = texts[0];
        certificate.CATool = texts[1];
        certificate.SignTool_Certificate = texts[2];
        certificate.CATool_Certificate = texts[3];
        certificate.IssuerSignTools = texts[0] + u"\r\n"_s + texts[2] + u"\r\n"_s + texts[1] + u"\r\n"_s + texts[3];
    }
    sk_ASN1_TYPE_pop_free(items, ASN1_TYPE_free);
}

QString x509any_stringtostr(const QByteArray& encoded)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(encoded.constData());
    ASN1_TYPE* value = d2i_ASN1_TYPE(nullptr, &p, long(encoded.size()));
    if (!value)
        return {};
    QString text;
    // Only character string types are turned into text; a number, an octet string or a sequence
    // gives empty text. The result is cut at 32554 characters.
    switch (value->type) {
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_NUMERICSTRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_BMPSTRING:
    case V_ASN1_UNIVERSALSTRING:
        text = stringText(value->value.asn1_string).left(32554);
        break;
    default:
        break;
    }
    ASN1_TYPE_free(value);
    return text;
}

QString BMPStrToWideStr(const QByteArray& bytes, int count)
{
    count = std::min<int>(count, int(bytes.size()));
    QString text;
    text.reserve(count / 2);
    // The bound i + 1 < count drops an odd last byte, so 5 bytes give 2 characters. The bytes 04
    // 18 give U+0418; the uchar casts keep bytes from 80 up from being sign-extended.
    for (int i = 0; i + 1 < count; i += 2)
        text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return text;
}

QString BitmapToStr(const QByteArray& bytes)
{
    return BMPStrToWideStr(bytes, int(bytes.size()));
}

QString Get_BinToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString Get_BinToHexReverse(const QByteArray& bytes)
{
    // Left uninitialised because the copy below fills each byte. 01 02 AB gives "AB0201".
    QByteArray reversed(bytes.size(), Qt::Uninitialized);
    std::reverse_copy(bytes.begin(), bytes.end(), reversed.begin());
    return Get_BinToHex(reversed);
}

QDateTime AsnTimeToUtc(const ASN1_TIME* time)
{
    std::tm tm {};
    // The null test has to come first, because ASN1_TIME_to_tm takes a null time as the current
    // time and a missing date would turn into now.
    if (!time || !ASN1_TIME_to_tm(time, &tm))
        return {};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024.
    return QDateTime(
        QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}
