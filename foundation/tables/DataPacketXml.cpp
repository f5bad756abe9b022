/*
 * Turns XML data-packet bytes into field definitions and typed rows, and writes them back. Parse
 * builds a libxml2 tree, reads METADATA/FIELDS into FieldDef entries, then converts row attributes
 * through ValueFromText; a refused packet ends in fail, which raises DataSetError. Write goes the
 * other way through TextFromValue, escapes the values and hands the finished text to EncodeText.
 * The two value converters must stay in step for each field type, or a saved table would not load
 * with the same values. An absent row attribute and an invalid QVariant both stand for null.
 */
#include "DataPacketXml.h"

#include "Cp1251.h"

#include <QLocale>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace DataPacketXml {

namespace {

// Copies the UTF-8 text, with a null pointer giving an empty string; the buffer stays with its
// owner, so callers still free what they allocated.
QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Element names are compared with regard to case, unlike the attribute names below.
bool isElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Looks at direct children and stops at the first match, so a second element of the same name
// under one parent is passed over.
const xmlNode* firstChild(const xmlNode* parent, const char* name)
{
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (isElement(child, name))
            return child;
    }
    return nullptr;
}

// Attribute of an element by name without regard to case (the field list's "WIDTH" is also met as "width").
bool attribute(const xmlNode* node, const char* name, QString& value)
{
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (xmlStrcasecmp(attr->name, reinterpret_cast<const xmlChar*>(name)) == 0) {
            // xmlNodeGetContent returns a newly allocated string that the caller owns, hence the
            // copy into value before it is freed.
            xmlChar* text = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
            value = fromXml(text);
            xmlFree(text);
            return true;
        }
    }
    // value is untouched when the attribute is absent, so the caller's default stays.
    return false;
}

// Reached through the parser context's _private pointer, so the callback can report to Parse
// without global state.
struct ParseState
{
    bool doctype = false;
    internalSubsetSAXFunc previous = nullptr;
};

// A data packet never carries a document type declaration; refusing it before its internal subset is
// read keeps entity definitions (and their expansion) out of reach.
void onInternalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    static_cast<ParseState*>(ctxt->_private)->doctype = true;
    xmlStopParser(ctxt);
}

// Does nothing on purpose: it stands in for libxml2's default handler, which prints to stderr.
void silent(void*, const char*, ...) { }
void silentStructured(void*, xmlErrorPtr) { }

// libxml2 prints some errors (encoding conversion among them) to stderr whatever the parser options say;
// while a packet is parsed on this thread its errors are only collected, and the message goes into the
// exception. The handlers are the thread's own and are put back afterwards.
class QuietErrors
{
public:
    // The initialisers save the current handlers before the body replaces them; each function is
    // kept with its own context.
    QuietErrors()
        : m_generic(xmlGenericError)
        , m_genericContext(xmlGenericErrorContext)
        , m_structured(xmlStructuredError)
        , m_structuredContext(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, silent);
        xmlSetStructuredErrorFunc(nullptr, silentStructured);
    }
    // Also runs when Parse raises, so a failed packet leaves the thread's handlers as they were
    // found.
    ~QuietErrors()
    {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    // A copy would restore the saved handlers a second time, perhaps over others installed since.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// Frees the context but not its document: xmlFreeParserCtxt leaves myDoc to the caller, which is
// why Parse takes the tree over separately.
struct CtxtFree
{
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// Does not return, so the code after a check may rely on the check having passed. The source name
// is optional, as bytes may come without a file.
[[noreturn]] void fail(const QString& sourceName, const QString& detail)
{
    const QString what = sourceName.isEmpty() ? u"пакета данных"_s : u"пакета данных "_s + sourceName;
    throw DataSetError(u"Ошибка чтения "_s + what + u": "_s + detail);
}

// Takes the digit groups captured by the patterns; empty seconds count as 0. Ranges are left to
// QTime, so 24:00 or 12:60 comes back with ok false.
QTime timeFrom(const QString& hh, const QString& mm, const QString& ss, const QString& fraction, bool& ok)
{
    // The fraction is cut to milliseconds, not rounded: "5" becomes "500" and "1239" becomes
    // "123".
    const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, u'0').toInt();
    const QTime time(hh.toInt(), mm.toInt(), ss.isEmpty() ? 0 : ss.toInt(), ms);
    ok = time.isValid();
    return time;
}

} // namespace

// Tries the compact packet form first, then the dashed one. ok must not be null, and it turns true
// only when the text matches and both date and time exist: "20240230" fits the pattern but is no
// date.
QDateTime ParseDateTime(const QString& text, bool* ok)
{
    // The colon before the seconds is optional and the digits after them are the fraction:
    // "20240131T09:05:07250" is 09:05:07.250 on 31 January 2024.
    static const QRegularExpression packed(
        u"^(\\d{4})(\\d{2})(\\d{2})(?:T(\\d{1,2}):(\\d{2})(?::?(\\d{2})(\\d*))?)?$"_s);
    // Here a point introduces the fraction, and a blank may replace the T, as in "2024-01-31
    // 09:05:07.25".
    static const QRegularExpression iso(
        u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?$"_s);
    *ok = false;
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = packed.match(trimmed);
    if (!m.hasMatch())
        m = iso.match(trimmed);
    if (!m.hasMatch())
        return {};
    // Both patterns number their groups alike, so the code from here on serves either match.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    // A date without a time part means midnight.
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        bool timeOk = false;
        time = timeFrom(m.captured(4), m.captured(5), m.captured(6), m.captured(7), timeOk);
        if (!timeOk)
            return {};
    }
    *ok = true;
    return QDateTime(date, time);
}

// Compares the type word without regard to case. known must not be null; for an unknown word it is
// false and the returned String is a mere placeholder, so check known before using the result.
FieldType TypeFromWord(const QString& word, const QString& subtype, bool* known)
{
    *known = true;
    const QString w = word.toLower();
    if (w == u"string"_s || w == u"string.uni"_s)
        return FieldType::String;
    if (w == u"i1"_s || w == u"i2"_s || w == u"i4"_s || w == u"ui1"_s || w == u"ui2"_s || w == u"ui4"_s)
        return subtype.compare(u"Autoinc"_s, Qt::CaseInsensitive) == 0 ? FieldType::AutoInc : FieldType::Integer;
    if (w == u"i8"_s || w == u"ui8"_s)
        return FieldType::LargeInt;
    // Has to come before the plain "r8" test below, which would otherwise take money fields as
    // Float.
    if (w == u"r8"_s && subtype.compare(u"Money"_s, Qt::CaseInsensitive) == 0)
        return FieldType::Currency;
    if (w == u"r8"_s || w == u"r4"_s || w == u"fixed"_s || w == u"fixedfmt"_s)
        return FieldType::Float;
    if (w == u"boolean"_s)
        return FieldType::Boolean;
    if (w == u"date"_s)
        return FieldType::Date;
    if (w == u"time"_s)
        return FieldType::Time;
    if (w == u"datetime"_s || w == u"sqldatetime"_s)
        return FieldType::DateTime;
    if (w == u"bin.hex"_s) {
        const QString s = subtype.toLower();
        return (s == u"text"_s || s == u"widetext"_s) ? FieldType::Memo : FieldType::Blob;
    }
    *known = false;
    return FieldType::String;
}

// Several types share a word, so the word alone does not lead back to the type; Write adds the
// subtype that tells them apart.
QString WordForType(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return u"string"_s;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return u"i4"_s;
    case FieldType::LargeInt:
        return u"i8"_s;
    case FieldType::Float:
    case FieldType::Currency:
        return u"r8"_s;
    case FieldType::Boolean:
        return u"boolean"_s;
    case FieldType::Date:
        return u"date"_s;
    case FieldType::Time:
        return u"time"_s;
    case FieldType::DateTime:
        return u"dateTime"_s;
    case FieldType::Memo:
    case FieldType::Blob:
        return u"bin.hex"_s;
    }
    return u"string"_s;
}

// Reads a text into the kind of QVariant that TextFromValue expects for the same type. An invalid
// QVariant means the text does not fit; nothing is raised here, which leaves Parse to choose
// between null and an error.
QVariant ValueFromText(FieldType type, const QString& text)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return text;
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 v = 0;
        // The bounds span signed and unsigned 32-bit values together, since both kinds of type
        // word map to Integer: -2147483648 to 4294967295 pass, 4294967296 does not.
        if (!TextToInteger(text, v) || v < std::numeric_limits<qint32>::min()
            || v > std::numeric_limits<quint32>::max())
            return {};
        return v;
    }
    case FieldType::LargeInt: {
        qint64 v = 0;
        return TextToInteger(text, v) ? QVariant(v) : QVariant();
    }
    case FieldType::Float: {
        double v = 0;
        return TextToFloat(text, v) ? QVariant(v) : QVariant();
    }
    case FieldType::Boolean: {
        const QString t = text.trimmed().toLower();
        if (t == u"true"_s || t == u"1"_s)
            return true;
        if (t == u"false"_s || t == u"0"_s)
            return false;
        return {};
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        bool ok = false;
        QDateTime value = ParseDateTime(text, &ok);
        if (!ok)
            return {};
        // A Date field also holds a QDateTime, with its time part dropped: "20240131T15:30:00" is
        // kept as midnight of that day.
        if (type == FieldType::Date)
            value.setTime(QTime(0, 0));
        return value;
    }
    case FieldType::Time: {
        // Follows the time part of the compact date-time form: "9:05" is 09:05:00 and
        // "09:05:07250" is 09:05:07.250.
        static const QRegularExpression form(u"^(\\d{1,2}):(\\d{2})(?::?(\\d{2})(\\d*))?$"_s);
        const QRegularExpressionMatch m = form.match(text.trimmed());
        if (!m.hasMatch())
            return {};
        bool ok = false;
        const QTime time = timeFrom(m.captured(1), m.captured(2), m.captured(3), m.captured(4), ok);
        return ok ? QVariant(time) : QVariant();
    }
    case FieldType::Currency: {
        // Money stays a text, because a double cannot hold decimal fractions such as 0.1 exactly.
        QString money;
        return TextToCurrency(text, money) ? QVariant(money) : QVariant();
    }
    case FieldType::Blob: {
        // The content is Base64. With this option a character outside the alphabet makes the whole
        // value invalid; by default Qt would skip it and return altered bytes.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(decoded.decoded) : QVariant();
    }
    }
    return {};
}

// Expects a valid value, as null is the caller's to handle: an invalid QVariant in an Integer
// field would come out as "0".
QString TextFromValue(FieldType type, const QVariant& value)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Currency:
        return value.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float: {
        char buffer[64];
        // std::to_chars gives the shortest text that reads back as the same double, with a point
        // whatever the locale: 0.1 is written as "0.1".
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble());
        return ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : u"0"_s;
    }
    case FieldType::Boolean:
        return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
    case FieldType::Date:
        return value.toDateTime().date().toString(u"yyyyMMdd"_s);
    case FieldType::DateTime:
        // Milliseconds follow the seconds without a separator, as the compact pattern of
        // ParseDateTime expects: 09:05:07.250 ends in "T09:05:07250".
        return value.toDateTime().toString(u"yyyyMMdd'T'hh:mm:sszzz"_s);
    case FieldType::Time:
        return value.toTime().toString(u"hh:mm:sszzz"_s);
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    }
    return {};
}

// Fields are read before rows, because a row value needs its field's type and position. The
// content is returned once the whole packet has been read, so a failure hands out no partial
// table.
Content Parse(const QByteArray& bytes, const QString& sourceName)
{
    if (bytes.isEmpty())
        fail(sourceName, u"файл пуст"_s);
    // libxml2 takes the length as an int, so a longer array must be refused before the cast below.
    if (bytes.size() > std::numeric_limits<int>::max())
        fail(sourceName, u"файл слишком велик"_s);

    // Declared before the context and the tree, so it is destroyed after them and the handlers
    // stay silent while both are freed.
    const QuietErrors quiet;
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size())));
    if (!ctxt)
        fail(sourceName, u"не хватает памяти"_s);
    // No network, no entity substitution, no external subset; libxml2's own limits on depth and sizes stay on.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ParseState state;
    // This pointer and the hook below must be in place before xmlParseDocument, as the callback
    // uses _private without a check.
    ctxt->_private = &state;
    state.previous = ctxt->sax->internalSubset;
    ctxt->sax->internalSubset = onInternalSubset;
    xmlParseDocument(ctxt.get());
    std::unique_ptr<xmlDoc, DocFree> doc(ctxt->myDoc);
    // The tree now belongs to doc; clearing the pointer leaves it a single owner.
    ctxt->myDoc = nullptr;
    // Tested before well-formedness, so that a stopped parse is reported with its real reason.
    if (state.doctype)
        fail(sourceName, u"объявление типа документа (DOCTYPE) в пакете данных не допускается"_s);
    if (!ctxt->wellFormed || !doc) {
        // The error belongs to the context, so its text is copied while ctxt is alive;
        // simplified() removes the line break at the end of libxml2's messages.
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        QString detail = u"файл не является документом XML"_s;
        if (error && error->message)
            detail += u" ("_s + QString::fromUtf8(error->message).simplified() + u", строка "_s
                + QString::number(error->line) + u')';
        fail(sourceName, detail);
    }

    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !isElement(root, "DATAPACKET"))
        fail(sourceName, u"нет элемента DATAPACKET"_s);
    const xmlNode* metadata = firstChild(root, "METADATA");
    const xmlNode* fieldsNode = metadata ? firstChild(metadata, "FIELDS") : nullptr;
    if (!fieldsNode)
        fail(sourceName, u"нет описания полей (METADATA/FIELDS)"_s);

    Content content;
    // Maps the row attribute name, which can differ from the field name, to the position in
    // content.fields.
    QHash<QString, int> byAttr;
    for (const xmlNode* f = fieldsNode->children; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (!isElement(f, "FIELD"))
            fail(sourceName, u"неожиданный элемент "_s + fromXml(f->name) + u" в описании полей"_s);
        FieldDef def;
        QString attrName;
        if (!attribute(f, "attrname", attrName) || attrName.isEmpty())
            fail(sourceName, u"поле без имени (attrname)"_s);
        // Write uses this name for a row attribute, so a name that is not valid in XML would make
        // the saved packet unreadable.
        if (xmlValidateName(reinterpret_cast<const xmlChar*>(attrName.toUtf8().constData()), 0) != 0)
            fail(sourceName, u"недопустимое имя поля \""_s + attrName.left(100) + u'"');
        // A field whose name cannot be an attribute name carries it in "fieldname".
        if (!attribute(f, "fieldname", def.name) || def.name.isEmpty())
            def.name = attrName;
        // attrName stays empty when the two agree, and Write then falls back to name.
        if (def.name != attrName)
            def.attrName = attrName;
        attribute(f, "fieldtype", def.typeWord);
        attribute(f, "subtype", def.subtype);
        // A subtype alone is enough: the type is then read as bin.hex, so "Text" without a
        // fieldtype gives Memo. typeWord stays empty and Write derives the word from the type.
        if (def.typeWord.isEmpty() && def.subtype.isEmpty())
            fail(sourceName, u"не указан тип поля "_s + def.name);
        bool known = false;
        def.type = TypeFromWord(def.typeWord.isEmpty() ? u"bin.hex"_s : def.typeWord, def.subtype, &known);
        if (!known)
            fail(sourceName, u"неизвестный тип \""_s + def.typeWord + u"\" поля "_s + def.name);
        QString width;
        // Without WIDTH the size stays 0; when present it must be a non-negative integer.
        if (attribute(f, "WIDTH", width)) {
            bool ok = false;
            def.size = width.trimmed().toInt(&ok);
            if (!ok || def.size < 0)
                fail(sourceName, u"неверная ширина \""_s + width + u"\" поля "_s + def.name);
        }
        // Two fields sharing one attribute could not be told apart in a row.
        if (byAttr.contains(attrName))
            fail(sourceName, u"поле "_s + attrName + u" описано дважды"_s);
        // Runs before push_back, so the current size is the index the new field is about to get.
        byAttr.insert(attrName, int(content.fields.size()));
        content.fields.push_back(def);
    }
    if (content.fields.empty())
        fail(sourceName, u"пакет данных без полей"_s);

    const xmlNode* rowData = firstChild(root, "ROWDATA");
    // A packet without ROWDATA is a table with a structure and no rows, not an error.
    if (!rowData)
        return content;
    int rowNumber = 0;
    for (const xmlNode* r = rowData->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE)
            continue;
        if (!isElement(r, "ROW"))
            fail(sourceName, u"неожиданный элемент "_s + fromXml(r->name) + u" в данных"_s);
        // Counts ROW elements from 1 for the error message; it is not a line number of the file.
        ++rowNumber;
        // Every slot starts as null; attributes may come in any order, and a field without one
        // stays null.
        std::vector<QVariant> values(content.fields.size());
        for (const xmlAttr* attr = r->properties; attr; attr = attr->next) {
            // Row attributes of no field (the change-log mark "RowState" among them) carry no value.
            const auto it = byAttr.constFind(fromXml(attr->name));
            if (it == byAttr.constEnd())
                continue;
            xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
            const QString text = fromXml(raw);
            xmlFree(raw);
            const FieldDef& def = content.fields[*it];
            // An empty text is no value, as for a field set to an empty text.
            if (text.isEmpty())
                continue;
            // A String field accepts blanks as a value and keeps them; in a Boolean field the same
            // text fails to convert and ends as null below.
            QVariant value = ValueFromText(def.type, text);
            if (!value.isValid()) {
                // An empty value of a typed field is read as no value at all.
                if (text.trimmed().isEmpty())
                    continue;
                fail(sourceName,
                    u"значение \""_s + text.left(100) + u"\" поля "_s + def.name + u" в строке "_s
                        + QString::number(rowNumber) + u" не соответствует типу "_s + def.typeWord);
            }
            values[*it] = std::move(value);
        }
        content.rows.push_back(std::move(values));
    }
    return content;
}

namespace {

// Appends to out, so Write can build the packet in one buffer. It escapes for attributes in double
// quotes, where an apostrophe may stand as it is.
void appendEscaped(QString& out, const QString& value)
{
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        // Line breaks and tabs inside an attribute would be read back as blanks unless referenced.
        case u'\t':
            out += u"&#9;"_s;
            break;
        case u'\n':
            out += u"&#10;"_s;
            break;
        case u'\r':
            out += u"&#13;"_s;
            break;
        default:
            // Other control characters cannot be written in XML 1.0 at all, not even as references.
            if (ch.unicode() >= 0x20 && ch.unicode() != 0xFFFE && ch.unicode() != 0xFFFF)
                out += ch;
        }
    }
}

} // namespace

QString EscapeAttribute(const QString& value)
{
    QString out;
    // A first estimate, since each escaped character lengthens the result: "<" alone grows to four
    // characters.
    out.reserve(value.size());
    appendEscaped(out, value);
    return out;
}

// Expects text that is already escaped. The character references it inserts begin with an
// ampersand, so escaping afterwards would spoil them.
QByteArray EncodeText(const QString& text, bool utf8)
{
    if (utf8)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        bool lossless = true;
        // Characters are tried one at a time, so one that the code page lacks becomes a reference
        // without affecting its neighbours.
        const QByteArray one = Cp1251::encode(QString(ch), &lossless);
        if (lossless) {
            bytes += one;
            continue;
        }
        // A surrogate pair is one character and needs one reference: U+1F600 is written with the
        // number 128512. The increment skips the low half, which is already used.
        char32_t code = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(ch, text[++i]);
        bytes += "&#" + QByteArray::number(quint32(code)) + ';';
    }
    return bytes;
}

QByteArray Write(const std::vector<FieldDef>& fields, const std::vector<std::vector<QVariant>>& rows, bool utf8)
{
    QString text;
    // The declared encoding must agree with what EncodeText does for the same flag, or a reader
    // would decode the bytes wrongly.
    text += utf8 ? u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"_s
                 : u"<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"_s;
    text += u"<DATAPACKET Version=\"2.0\">\r\n<METADATA><FIELDS>\r\n"_s;
    for (const FieldDef& def : fields) {
        text += u"<FIELD attrname=\""_s;
        appendEscaped(text, def.attrName.isEmpty() ? def.name : def.attrName);
        text += u'"';
        if (!def.attrName.isEmpty() && def.attrName != def.name) {
            text += u" fieldname=\""_s;
            appendEscaped(text, def.name);
            text += u'"';
        }
        text += u" fieldtype=\""_s;
        // The loaded word wins over the default, so a field read as "i2" is written as "i2" and
        // not as "i4".
        const QString word = def.typeWord.isEmpty() ? WordForType(def.type) : def.typeWord;
        appendEscaped(text, word);
        text += u'"';
        // A loaded subtype is kept as well. The defaults matter on reading back: without them
        // Currency would return as Float, AutoInc as Integer and Memo as Blob.
        const QString subtype = !def.subtype.isEmpty() ? def.subtype
            : def.type == FieldType::Memo              ? u"Text"_s
            : def.type == FieldType::Blob              ? u"Binary"_s
            : def.type == FieldType::AutoInc           ? u"Autoinc"_s
            : def.type == FieldType::Currency          ? u"Money"_s
                                                       : QString();
        if (!subtype.isEmpty()) {
            text += u" subtype=\""_s;
            appendEscaped(text, subtype);
            text += u'"';
        }
        // String fields carry WIDTH even when it is 0, other types when it is above 0, Memo and
        // Blob not at all.
        if ((def.type == FieldType::String || def.size > 0) && def.type != FieldType::Memo
            && def.type != FieldType::Blob)
            text += u" WIDTH=\""_s + QString::number(def.size) + u'"';
        text += u"/>\r\n"_s;
    }
    text += u"</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n"_s;
    for (const auto& row : rows) {
        text += u"<ROW "_s;
        // The second bound allows a row with fewer values than fields; the fields left over are
        // written as null.
        for (size_t i = 0; i < fields.size() && i < row.size(); ++i) {
            // Null is written by leaving the attribute out, which Parse reads back as an untouched
            // slot.
            if (!row[i].isValid())
                continue;
            appendEscaped(text, fields[i].attrName.isEmpty() ? fields[i].name : fields[i].attrName);
            text += u"=\""_s;
            appendEscaped(text, TextFromValue(fields[i].type, row[i]));
            text += u"\" "_s;
        }
        text += u"/>\r\n"_s;
    }
    text += u"</ROWDATA></DATAPACKET>"_s;
    return EncodeText(text, utf8);
}

} // namespace DataPacketXml
