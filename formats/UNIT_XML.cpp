#include "UNIT_XML.h"

#include "Cp1251.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// FNS files are windows-1251; a file whose declaration (or byte order mark) says UTF-8 is read as such so
// that its markers are found as well.
bool declaresUtf8(const QByteArray& head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return true;
    static const QRegularExpression declaration(
        u"^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']\\s*utf-?8\\s*[\"']"_s, QRegularExpression::CaseInsensitiveOption);
    return declaration.match(QString::fromLatin1(head.left(200))).hasMatch();
}

QString decode(const QByteArray& bytes, bool utf8)
{
    if (!utf8)
        return Cp1251::decode(bytes);
    return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

} // namespace

QString XmlFileText(const QString& fileName)
{
    QFile file(fileName);
    if (!OpenForReading(file))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return decode(bytes, declaresUtf8(bytes.left(200)));
}

bool XmlDeclaresUtf8(const QByteArray& head)
{
    return declaresUtf8(head.left(200));
}

namespace {

enum class Match { Exact, FirstLetter };

struct FunctionRow
{
    const char16_t* value;
    int code;
};

struct Family
{
    const char16_t* prefix;
    Match match;
    std::vector<FunctionRow> rows;
    int otherwise; // 0 for the families whose function must be one of the rows
};

// The families told apart by their function, in the order they are tried.
const std::vector<Family>& functionFamilies()
{
    static const std::vector<Family> families = {
        {u"ON_SCHFDOPPR_", Match::Exact, {{u"СЧФ", 20}, {u"СЧФДОП", 21}, {u"ДОП", 23}}, 0},
        {u"ON_SCHFDOPPOK_", Match::FirstLetter, {{u"С", 22}, {u"Д", 24}}, 0},
        {u"ON_NKORSCHFDOPPR_", Match::Exact, {{u"КСЧФ", 165}, {u"КСЧФДИС", 166}, {u"ДИС", 168}}, 0},
        {u"ON_NKORSCHFDOPPRPROS_", Match::Exact, {{u"КСЧФ", 175}, {u"КСЧФДИС", 176}, {u"ДИС", 178}}, 0},
        {u"ON_NKORSCHFDOPPRMARK_", Match::Exact, {{u"КСЧФ", 185}, {u"КСЧФДИС", 186}, {u"ДИС", 188}}, 0},
        {u"ON_NKORSCHFDOPPOK_", Match::Exact, {{u"КСЧФДИС", 167}, {u"ДИС", 169}}, 0},
        {u"ON_NKORSCHFDOPPOKPROS_", Match::Exact, {{u"КСЧФДИС", 177}, {u"ДИС", 179}}, 0},
        {u"ON_NKORSCHFDOPPOKMARK_", Match::Exact, {{u"КСЧФДИС", 187}, {u"ДИС", 189}}, 0},
        {u"ON_KORSCHFDOPPR_", Match::Exact, {{u"КСЧФ", 25}, {u"КСЧФДИС", 26}, {u"ДИС", 28}}, 0},
        {u"ON_KORSCHFDOPPOK_", Match::FirstLetter, {{u"К", 27}, {u"Д", 29}}, 0},
        {u"ON_NSCHFDOPPR_", Match::Exact,
            {{u"СЧФ", 160}, {u"СЧФДОП", 161}, {u"ДОП", 163}, {u"СвЗК", 161}, {u"СвРК", 161}}, 160},
        {u"ON_NSCHFDOPPOK_", Match::Exact, {{u"ДОП", 164}}, 162},
        {u"ON_NSCHFDOPPRPROS_", Match::Exact, {{u"СЧФДОП", 171}, {u"ДОП", 173}}, 170},
        {u"ON_NSCHFDOPPOKPROS_", Match::Exact, {{u"ДОП", 174}}, 172},
        {u"ON_NSCHFDOPPRMARK_", Match::Exact, {{u"СЧФДОП", 181}, {u"ДОП", 183}}, 180},
        {u"ON_NSCHFDOPPOKMARK_", Match::Exact, {{u"ДОП", 184}}, 182},
    };
    return families;
}

struct PlainPrefix
{
    const char16_t* prefix;
    int code;
};

// The prefixes whose code needs no function, in the order they are tried after the invoices.
const PlainPrefix kPlainPrefixes[] = {
    {u"DP_IAKTPRM_", 30},
    {u"DP_ZAKTPRM_", 31},
    {u"DP_CAKTPRM_", 32},
    {u"DP_REZRUISP_", 33},
    {u"DP_REZRUZAK_", 34},
    {u"DP_OTORG12_", 50},
    {u"DP_PTORG12_", 51},
    {u"DP_CTORG12_", 52},
};

const PlainPrefix kLaterPrefixes[] = {
    {u"DP_PRANNUL_", 71},
    {u"DP_IZVPOL_", 82},
    {u"DP_PDOTPR_", 10},
    {u"DP_PDPOL_", 11},
    {u"DP_TOVTORGPR_", 58},
    {u"DP_TOVTORGPOK_", 59},
};

// The prefixes removed from a name before it is split, in this order.
const char16_t* const kNamePrefixes[] = {
    u"DP_CAKTPRM_",
    u"DP_IAKTPRM_",
    u"DP_ZAKTPRM_",
    u"ON_KORSFAKT_",
    u"ON_SFAKT_",
    u"DP_IZVPOL_",
    u"DP_PDOTPR_",
    u"DP_PDPOL_",
    u"DP_UVUTOCH_",
    u"DP_OTORG12_",
    u"DP_PTORG12_",
    u"DP_CTORG12_",
    u"DP_INFSOOB_",
    u"DP_UVUTOCH_",
    u"ON_CANCEL_",
    u"ON_EDI_",
    u"ORDER_",
    u"DP_PRANNUL_",
    u"ON_SCHFDOPPR_",
    u"ON_SCHFDOPPOK_",
    u"ON_NSCHFDOPPR_",
    u"ON_NSCHFDOPPOK_",
    u"ON_NSCHFDOPPRPROS_",
    u"ON_NSCHFDOPPOKPROS_",
    u"ON_NSCHFDOPPRMARK_",
    u"ON_NSCHFDOPPOKMARK_",
    u"ON_KORSCHFDOPPR_",
    u"ON_KORSCHFDOPPOK_",
    u"DP_TOVTORGPR_",
    u"DP_TOVTORGPOK_",
    u"DP_REZRUISP_",
    u"DP_REZRUZAK_",
    u"ON_NKORSCHFDOPPR_",
    u"ON_NKORSCHFDOPPOK_",
    u"ON_NKORSCHFDOPPRMARK_",
    u"ON_NKORSCHFDOPPOKMARK_",
    u"ON_NKORSCHFDOPPRPROS_",
    u"ON_NKORSCHFDOPPOKPROS_",
};

QString str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

namespace {

// Reads a file line by line without loading more of it than the lines asked for; CR LF, LF and a lone CR
// each end a line.
class LineReader
{
public:
    explicit LineReader(QFile& file)
        : m_file(file)
    {
    }

    bool next(QByteArray& line)
    {
        while (true) {
            // Only the bytes not yet looked at are searched, so a long line costs one pass.
            for (qsizetype i = m_scan; i < m_buffer.size(); ++i) {
                const char c = m_buffer[i];
                if (c != '\r' && c != '\n')
                    continue;
                if (c == '\r' && i + 1 == m_buffer.size()) {
                    m_scan = i;
                    if (fill())
                        return next(line); // the LF of a CR LF pair may be in the next block
                }
                line = m_buffer.mid(m_pos, i - m_pos);
                m_pos = i + 1 + ((c == '\r' && i + 1 < m_buffer.size() && m_buffer[i + 1] == '\n') ? 1 : 0);
                m_scan = m_pos;
                return true;
            }
            m_scan = m_buffer.size();
            // A file without line breaks is not held whole: a line longer than this is cut, and the rest
            // is read as the next line.
            if (m_scan - m_pos >= kMaxLine) {
                line = m_buffer.mid(m_pos, kMaxLine);
                m_pos = m_scan = m_pos + kMaxLine;
                return true;
            }
            if (!fill()) {
                if (m_pos >= m_buffer.size())
                    return false;
                line = m_buffer.mid(m_pos);
                m_pos = m_scan = m_buffer.size();
                return true;
            }
        }
    }

    bool failed() const { return m_failed; }

    static constexpr qsizetype kMaxLine = 1 << 20;

private:
    bool fill()
    {
        if (m_file.atEnd())
            return false;
        const QByteArray block = m_file.read(64 * 1024);
        if (block.isEmpty()) {
            m_failed = m_file.error() != QFileDevice::NoError;
            return false;
        }
        if (m_pos > 0) {
            m_buffer.remove(0, m_pos);
            m_scan -= m_pos;
            m_pos = 0;
        }
        m_buffer += block;
        return true;
    }

    QFile& m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0; // start of the next line
    qsizetype m_scan = 0; // first byte not yet searched for a line break
    bool m_failed = false;
};

// The file's text as XmlFileText decodes it, a piece at a time: a search of the whole text holds one piece
// and what it keeps of the one before, whatever the file's size.
class TextPieces
{
public:
    explicit TextPieces(const QString& fileName)
        : m_file(fileName)
    {
        m_open = OpenForReading(m_file);
    }

    bool next(QString& piece)
    {
        if (!m_open)
            return false;
        const QByteArray bytes = m_file.read(kPiece);
        if (bytes.isEmpty())
            return false;
        if (m_first) {
            m_first = false;
            m_utf8 = declaresUtf8(bytes.left(200));
        }
        piece = m_utf8 ? m_decoder.decode(bytes) : Cp1251::decode(bytes);
        return true;
    }

private:
    static constexpr qint64 kPiece = 1 << 20;
    QFile m_file;
    bool m_open = false;
    bool m_first = true;
    bool m_utf8 = false;
    // Keeps a character split between two pieces; skips the byte order mark, as XmlFileText does.
    QStringDecoder m_decoder {QStringConverter::Utf8};
};

bool textContains(const QString& fileName, const QString& marker)
{
    TextPieces pieces(fileName);
    QString window;
    QString piece;
    while (pieces.next(piece)) {
        window = window.right(marker.size() - 1) + piece;
        if (window.contains(marker))
            return true;
    }
    return false;
}

// The value of the first `name`="..." in the file's text, the name preceded by a blank. Line breaks and
// tabs count as blanks here, as attributes of a pretty-printed file may stand at the start of a line.
QString firstAttributeValue(const QString& fileName, const QString& name)
{
    const QString tail = name + u"=\""_s;
    TextPieces pieces(fileName);
    QString window;
    QString piece;
    while (pieces.next(piece)) {
        // A name split between two pieces is whole in the second, with the character before it.
        window = window.right(tail.size()) + piece;
        qsizetype at = -1;
        for (qsizetype from = 0; (at = window.indexOf(tail, from)) >= 0; from = at + 1) {
            if (at > 0
                && (window[at - 1] == u' ' || window[at - 1] == u'\t' || window[at - 1] == u'\r'
                    || window[at - 1] == u'\n'))
                break;
        }
        if (at < 0)
            continue;
        // Its value may run on into the pieces after.
        QString rest = window.mid(at + tail.size());
        while (!rest.contains(u'"')) {
            if (!pieces.next(piece))
                return {};
            rest += piece;
        }
        return rest.left(rest.indexOf(u'"'));
    }
    return {};
}

} // namespace

void Get_XMLTagValue(
    const QString& fileName, const QString& attributeName, int lineCount, QString& value, bool fromUtf8)
{
    value.clear();
    if (attributeName.isEmpty() || lineCount < 1)
        return;
    QFile file(fileName);
    if (!OpenForReading(file))
        return;
    const QString marker = u' ' + attributeName + u"=\""_s;
    LineReader reader(file);
    bool utf8 = fromUtf8;
    QByteArray line;
    for (int read = 0; read < lineCount && reader.next(line); ++read) {
        if (read == 0 && !fromUtf8)
            utf8 = declaresUtf8(line);
        QString text = decode(line, utf8);
        text.replace(u'\t', u' ');
        text += u' ';
        const qsizetype at = text.indexOf(marker);
        if (at < 0)
            continue;
        const qsizetype start = at + marker.size();
        const qsizetype end = text.indexOf(u'"', start);
        if (end < 0)
            continue;
        value = text.mid(start, end - start);
        if (!value.isEmpty())
            return;
    }
    if (reader.failed())
        value.clear();
}

void Get_IdentFileName(const QString& fileName, QString& identifier)
{
    Get_XMLTagValue(fileName, u"ИдФайл"_s, 10, identifier, false);
}

DocKind Get_PrimeDocType(const QString& fileName, DocKind defaultCode)
{
    QString ident;
    Get_IdentFileName(fileName, ident);
    if (ident.isEmpty())
        return defaultCode;

    const bool functionFamily = ident.contains(u"SCHFDOPPR"_s) || ident.contains(u"SCHFDOPPOK"_s)
        || ident.contains(u"KORSCHFDOPPR"_s) || ident.contains(u"KORSCHFDOPPOK"_s);
    // The text is searched a piece at a time: held whole it would take three times a large file's size.
    const auto contains = [&fileName](const QString& marker) { return textContains(fileName, marker); };

    int code = defaultCode.code();
    if (ident.startsWith(u"ON_SFAKT_"_s))
        code = contains(u"НомИспрСчФ"_s) ? 3 : 1;
    if (ident.startsWith(u"ON_KORSFAKT_"_s))
        code = contains(u"НомИспрКСчФ"_s) ? 4 : 2;
    for (const PlainPrefix& p : kPlainPrefixes) {
        if (ident.startsWith(str(p.prefix)))
            code = p.code;
    }
    if (ident.startsWith(u"DP_UVUTOCH_"_s))
        code = contains(u"КНД=\"1115113\""_s) ? 70 : 80;
    for (const PlainPrefix& p : kLaterPrefixes) {
        if (ident.startsWith(str(p.prefix)))
            code = p.code;
    }

    if (!functionFamily)
        return DocKind::FromStored(code);
    QString function = firstAttributeValue(fileName, u"Функция"_s);
    if (function.isEmpty())
        function = firstAttributeValue(fileName, u"ФункцияПр"_s);
    for (const Family& family : functionFamilies()) {
        if (!ident.startsWith(str(family.prefix)))
            continue;
        for (const FunctionRow& row : family.rows) {
            const QString value = str(row.value);
            const bool hit = family.match == Match::Exact ? function == value : function.startsWith(value);
            if (hit)
                return DocKind::FromStored(row.code);
        }
        return DocKind::FromStored(family.otherwise);
    }
    return DocKind::FromStored(code);
}

bool Get_USERS_FromFileName(
    const QString& name, QString& senderId, QString& recipientId, QString& dateText, QString& guid)
{
    senderId.clear();
    recipientId.clear();
    dateText.clear();
    guid.clear();

    QString rest = name;
    if (!name.isEmpty() && QFileInfo(name).isFile())
        Get_IdentFileName(name, rest);
    const QString upperName = rest.toUpper();
    ReplaceStrAll(rest, u".xml"_s, QString());
    if (rest.size() < 54)
        return false;
    for (const char16_t* prefix : kNamePrefixes)
        ReplaceStrAll(rest, str(prefix), QString());

    const qsizetype length = rest.size();
    dateText = rest.mid(std::max<qsizetype>(0, length - 45), 8);
    guid = rest.right(36);

    const qsizetype underscore = rest.indexOf(u'_');
    recipientId = underscore < 0 ? QString() : rest.left(underscore);
    QString sender = rest.mid(underscore + 1, 46);
    const qsizetype next = sender.indexOf(u'_');
    if (next >= 0)
        sender.truncate(next);
    senderId = sender;

    // The legacy answer titles are named from the other side.
    if (upperName.contains(u"DP_ZAKTPRM_"_s) || upperName.contains(u"DP_PTORG12_"_s))
        std::swap(senderId, recipientId);

    return guid.size() == 36 && guid[8] == u'-' && guid[13] == u'-' && guid[18] == u'-' && guid[23] == u'-';
}

bool Get_IDs_FromFileName(
    const QString& name, QString& senderId, QString& recipientId, QString& dateText, QString& guid)
{
    const bool result = Get_USERS_FromFileName(name, senderId, recipientId, dateText, guid);
    for (QString* id : {&senderId, &recipientId}) {
        *id = id->toUpper();
        id->remove(u"2VQ"_s);
        *id = id->trimmed();
    }
    return result;
}

void XML2Value(const QString& text, QString& result)
{
    result = text;
    ReplaceStrEach(result,
        {{u"&#092;"_s, u"\\"_s}, {u"&amp;"_s, u"&"_s}, {u"&quot;"_s, u"\""_s}, {u"&apos;"_s, u"'"_s},
            {u"&lt;"_s, u"<"_s}, {u"&gt;"_s, u">"_s}});
}

void XML_Value(const QString& text, QString& result)
{
    XML2Value(text, result);
    ReplaceStrEach(result,
        {{u"&"_s, u"&amp;"_s}, {u"\""_s, u"&quot;"_s}, {u"'"_s, u"&apos;"_s}, {u"<"_s, u"&lt;"_s}, {u">"_s, u"&gt;"_s},
            {u"\\"_s, u"&#092;"_s}});
}
