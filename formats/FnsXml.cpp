#include "FnsXml.h"

#include "Cp1251.h"
#include "Unit_FS.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace FnsXml {

namespace {

const xmlChar* X(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

bool nameIs(const xmlNode* node, const QByteArray& name)
{
    return node->type == XML_ELEMENT_NODE && node->name && xmlStrEqual(node->name, X(name));
}

struct ParseGuard
{
    bool sawDtd = false;
    // A load that cuts a long table: the tree builder's own end of an element, and where the first row ended.
    RowCut* cut = nullptr;
    endElementNsSAX2Func endElement = nullptr;
    QByteArray table;
    QByteArray row;
    qint64 firstRowEnd = 0;
};

// A DOCTYPE in an FNS file can only be an attempt to declare entities; stop at once, before any
// declaration of the internal subset is read.
// Encoding failures reach only libxml2's generic handler, and the parser then reports a mere consequence
// ("premature end"); the first generic message is kept as the real cause, and nothing goes to stderr.
void keepFirstMessage(void* ctx, const char* format, ...)
{
    auto* first = static_cast<QByteArray*>(ctx);
    if (!first || !first->isEmpty())
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    *first = QByteArray(buffer).trimmed();
    if (first->isEmpty())
        *first = " ";
}

void refuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (auto* guard = static_cast<ParseGuard*>(ctxt->_private))
        guard->sawDtd = true;
    xmlStopParser(ctxt);
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(const QByteArray& bytes)
{
    const qsizetype from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return std::all_of(bytes.cbegin() + from, bytes.cend(), isBlankByte);
}

// A fault the parser meets only as a consequence, with a message that names something else: a byte 0
// ends its input early ("premature end"), a value over its size limit halts it at some later line
// ("Huge input lookup"), bytes that are no UTF-8 in a file read as UTF-8 may read as markup after the
// root's end. The bytes are searched for them once a parse has failed.
struct ByteFault
{
    qsizetype offset = -1;
    QString message;
};

int lineAt(const QByteArray& bytes, qsizetype offset)
{
    return int(std::count(bytes.constBegin(), bytes.constBegin() + offset, '\n')) + 1;
}

// UTF-16 and UTF-32, which the parser tells by their first bytes: zero bytes are part of their characters.
bool wideForm(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArrayView("<\0", 2))
        || bytes.startsWith(QByteArrayView("\0<", 2)) || bytes.startsWith(QByteArrayView("\0\0", 2));
}

bool readAsUtf8(const QByteArray& bytes)
{
    const QString declared = DeclaredEncoding(bytes).toLower();
    return !wideForm(bytes) && (declared.isEmpty() || declared == u"utf-8"_s || declared == u"utf8"_s);
}

// The offset of the first byte that does not start a well-formed UTF-8 character (overlong forms,
// surrogates and values past U+10FFFF included); -1 when all are well formed.
qsizetype firstNonUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

// The parser's own limit for one value (an attribute's or a text's) when it is not asked to read huge
// documents, which outside files never get.
constexpr qsizetype kValueLimit = 10000000;

// The start of the first run of bytes without markup ('<', '>' or a quote) longer than the limit.
qsizetype firstHugeValue(const QByteArray& bytes)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '<' || c == '>' || c == '"' || c == '\'') {
            if (i - start > kValueLimit)
                return start;
            start = i + 1;
        }
    }
    return bytes.size() - start > kValueLimit ? start : -1;
}

ByteFault firstByteFault(const QByteArray& bytes)
{
    ByteFault fault;
    const auto consider = [&fault](qsizetype offset, const QString& message) {
        if (offset >= 0 && (fault.offset < 0 || offset < fault.offset))
            fault = {offset, message};
    };
    if (!wideForm(bytes))
        consider(bytes.indexOf('\0'), u"в файле есть нулевой байт (символ с кодом 0), в XML он недопустим"_s);
    if (readAsUtf8(bytes)) {
        const qsizetype at = firstNonUtf8(bytes);
        QStringList shown;
        for (const char b : bytes.mid(at, 4))
            shown << u"0x"_s + QString::number(uchar(b), 16).toUpper().rightJustified(2, u'0');
        consider(at,
            (DeclaredEncoding(bytes).isEmpty() ? u"кодировка не объявлена, а текст не в UTF-8, байты: "_s
                                               : u"текст не соответствует объявленной кодировке UTF-8, байты: "_s)
                + shown.join(u' '));
    }
    consider(firstHugeValue(bytes),
        u"значение длиннее 10 000 000 байт (атрибут или текст элемента): такие значения не читаются"_s);
    return fault;
}

// ---- a long table cut while it is read ------------------------------------------------------------------

// Rows between two calls of the cut's progress.
constexpr qint64 kProgressRows = 2000;

bool isElementNamed(const xmlNode* node, const QByteArray& name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name
        && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name.constData()));
}

// Where the parser stands in the text it reads (its own UTF-8 form of it).
qint64 textPosition(xmlParserCtxtPtr ctxt)
{
    return ctxt->input ? qint64(ctxt->input->consumed) + (ctxt->input->cur - ctxt->input->base) : 0;
}

// A row that is not kept goes once it has been read whole, and the text before it with it (the blanks of
// an indented file, which would otherwise pile up by the row). No text is left last in the table either:
// the tree builder would go on to grow the text node it made last, which may be one that went.
void dropRow(xmlNodePtr row)
{
    xmlNodePtr parent = row->parent;
    xmlUnlinkNode(row);
    xmlFreeNode(row);
    while (parent && parent->last
        && (parent->last->type == XML_TEXT_NODE || parent->last->type == XML_CDATA_SECTION_NODE)) {
        xmlNodePtr text = parent->last;
        xmlUnlinkNode(text);
        xmlFreeNode(text);
    }
}

void endElementCut(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    auto* guard = static_cast<ParseGuard*>(ctxt->_private);
    xmlNodePtr node = ctxt->node;
    guard->endElement(ctx, localname, prefix, uri);
    if (!isElementNamed(node, guard->row) || !isElementNamed(node->parent, guard->table))
        return;
    RowCut& cut = *guard->cut;
    ++cut.rows;
    const qint64 at = textPosition(ctxt);
    if (cut.rows == 1)
        guard->firstRowEnd = at;
    // Once a row is left out, so is every row after it.
    const bool keep = cut.kept == cut.rows - 1 && cut.kept < cut.keepRows
        && (cut.kept == 0 || at - guard->firstRowEnd <= cut.keepBytes);
    if (keep)
        ++cut.kept;
    else
        dropRow(node);
    if (cut.rows % kProgressRows == 0 && cut.progress && !cut.progress(cut)) {
        cut.stopped = true;
        xmlStopParser(ctxt);
    }
}

// The piece of a file read at a time.
constexpr qint64 kPiece = 1 << 20;

// The row tags of the file, counted by their bytes in the encoding it declares (windows-1251 or UTF-8; 0 for
// any other); also whether it holds anything but blanks. The file is read again from its start afterwards.
qint64 countRowTags(QFile& file, const QString& row, bool& blank)
{
    const QString declared = DeclaredEncoding(file.peek(200)).toLower();
    const bool codePage = declared == u"windows-1251"_s || declared == u"cp1251"_s;
    const bool counted = codePage || declared.isEmpty() || declared == u"utf-8"_s || declared == u"utf8"_s;
    const QByteArray tag = '<' + (codePage ? Cp1251::encode(row) : row.toUtf8());
    const QByteArrayMatcher matcher(tag);
    qint64 count = 0;
    blank = true;
    QByteArray window;
    for (bool first = true;; first = false) {
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty())
            break;
        if (blank)
            blank = first ? isBlank(piece) : std::all_of(piece.cbegin(), piece.cend(), isBlankByte);
        if (!counted)
            continue;
        window += piece;
        // A tag counts once the byte after it shows that it ends there; the last bytes wait for the next piece.
        qsizetype at = matcher.indexIn(window);
        for (; at >= 0 && at + tag.size() < window.size(); at = matcher.indexIn(window, at + tag.size())) {
            const char after = window.at(at + tag.size());
            if (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '>' || after == '/')
                ++count;
        }
        window = window.right(tag.size());
    }
    file.seek(0);
    return count;
}

} // namespace

QString DeclaredEncoding(const QByteArray& bytes)
{
    static const QRegularExpression re(uR"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']+)["'])"_s);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(200)));
    return m.hasMatch() ? m.captured(1) : QString();
}

int SafeParseOptions()
{
    // NONET: nothing is fetched; no NOENT / DTDLOAD: entities are never expanded nor DTDs loaded;
    // BIG_LINES: line numbers of large files stay right for error texts.
    return XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

void EnsureLibxml()
{
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
}

namespace {

// The parse of every loader, of the text `ctxt` reads: with the safe options, the doctype refused and, with
// `cut`, its long table cut. The document, or null with the reason: the parser's message, unless a fault of
// the bytes comes first (`bytes` gives them, read only when the parse failed). The context is freed.
xmlDocPtr parseSafely(xmlParserCtxtPtr ctxt, RowCut* cut, const std::function<QByteArray()>& bytes, QString& error,
    int& line, bool& empty)
{
    ParseGuard guard;
    ctxt->_private = &guard;
    QByteArray generic;
    xmlSetGenericErrorFunc(&generic, keepFirstMessage);
    // COMPACT: a short value (a number, a date, a code: most of a goods row's) is kept inside its text node
    // instead of an allocation of its own, one malloc and one free less for each.
    xmlCtxtUseOptions(ctxt, SafeParseOptions() | XML_PARSE_COMPACT);
    if (ctxt->sax) {
        ctxt->sax->internalSubset = refuseDoctype;
        ctxt->sax->externalSubset = refuseDoctype;
    }
    if (cut && ctxt->sax) {
        guard.cut = cut;
        guard.table = cut->table.toUtf8();
        guard.row = cut->row.toUtf8();
        guard.endElement = ctxt->sax->endElementNs;
        ctxt->sax->endElementNs = endElementCut;
    }
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    const bool ok = ctxt->wellFormed && doc && !guard.sawDtd;
    if (!ok) {
        if (guard.sawDtd) {
            error = u"объявление DTD в документе не допускается"_s;
            line = ctxt->input ? ctxt->input->line : 0;
        } else if (const xmlError* e = xmlCtxtGetLastError(ctxt); e && e->code != XML_ERR_OK) {
            if (e->code == XML_ERR_DOCUMENT_EMPTY && generic.trimmed().isEmpty())
                empty = true;
            error = QString::fromUtf8(generic.trimmed().isEmpty() ? QByteArray(e->message ? e->message : "") : generic)
                        .trimmed();
            line = e->line;
        } else {
            error = u"документ не разобран"_s;
        }
        // The parser's message stands unless a fault of the bytes comes first: then that is the cause.
        if (!guard.sawDtd && !(cut && cut->stopped)) {
            const QByteArray text = bytes();
            if (const ByteFault fault = firstByteFault(text); fault.offset >= 0) {
                const int faultLine = lineAt(text, fault.offset);
                if (line <= 0 || faultLine <= line) {
                    error = fault.message;
                    line = faultLine;
                }
            }
        }
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
    } else if (!xmlDocGetRootElement(doc)) {
        empty = true;
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    ctxt->myDoc = nullptr;
    ctxt->_private = nullptr;
    xmlFreeParserCtxt(ctxt);
    xmlSetGenericErrorFunc(nullptr, keepFirstMessage); // later messages of this thread go nowhere
    return doc;
}

int readPiece(void* context, char* buffer, int length)
{
    return int(static_cast<QFile*>(context)->read(buffer, length));
}

// What a loader's parse came to: a document, an empty text, or the parser's message in Russian with its line.
Document::LoadResult parseOutcome(bool parsed, bool empty, const QString& message, int line, QString& error)
{
    if (parsed) {
        error.clear();
        return Document::LoadResult::Ok;
    }
    if (empty) {
        error.clear();
        return Document::LoadResult::Empty;
    }
    const QString text = MessageRu(message);
    error = line > 0 ? text + u" (строка "_s + QString::number(line) + u')' : text;
    return Document::LoadResult::Error;
}

} // namespace

_xmlDoc* ParseSafe(const QByteArray& bytes, QString& error, int& line, bool& empty)
{
    error.clear();
    line = 0;
    empty = false;
    EnsureLibxml();
    if (isBlank(bytes)) {
        empty = true;
        return nullptr;
    }
    if (bytes.size() > INT_MAX - 1) {
        error = u"файл слишком велик"_s;
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    if (!ctxt) {
        error = u"не удалось создать разборщик XML"_s;
        return nullptr;
    }
    return parseSafely(
        ctxt, nullptr, [&bytes] { return bytes; }, error, line, empty);
}

// ---------------------------------------------------------------------------------------------------------

QString Node::name() const
{
    return m_node ? fromXml(m_node->name) : QString();
}

Node Node::find(const QString& name) const
{
    if (!m_node || name.isEmpty())
        return {};
    const QByteArray wanted = name.toUtf8();
    // Iterative walk: depth first, in document order, without recursion on deep trees.
    xmlNode* cur = m_node->children;
    while (cur) {
        if (nameIs(cur, wanted))
            return Node(cur);
        if (cur->type == XML_ELEMENT_NODE && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur && !cur->next) {
            cur = cur->parent;
            if (cur == m_node)
                return {};
        }
        if (cur)
            cur = cur->next;
    }
    return {};
}

std::vector<Node> Node::children(const QString& name) const
{
    std::vector<Node> result;
    if (!m_node)
        return result;
    const QByteArray wanted = name.toUtf8();
    for (xmlNode* cur = m_node->children; cur; cur = cur->next) {
        if (nameIs(cur, wanted))
            result.emplace_back(cur);
    }
    return result;
}

Node Node::child(const QString& name) const
{
    if (!m_node)
        return {};
    const QByteArray wanted = name.toUtf8();
    for (xmlNode* cur = m_node->children; cur; cur = cur->next) {
        if (nameIs(cur, wanted))
            return Node(cur);
    }
    return {};
}

std::vector<Node> Node::elements() const
{
    std::vector<Node> result;
    if (!m_node)
        return result;
    for (xmlNode* cur = m_node->children; cur; cur = cur->next) {
        if (cur->type == XML_ELEMENT_NODE)
            result.emplace_back(cur);
    }
    return result;
}

bool Node::hasElementChildren() const
{
    if (!m_node)
        return false;
    for (xmlNode* cur = m_node->children; cur; cur = cur->next) {
        if (cur->type == XML_ELEMENT_NODE)
            return true;
    }
    return false;
}

QString Node::attr(const QString& name) const
{
    if (!m_node || name.isEmpty() || m_node->type != XML_ELEMENT_NODE)
        return {};
    // The readers ask every row for a dozen attributes, most of them there as one text or not there at all:
    // those are answered where they stand, the name encoded on the stack, the value read without a copy.
    // Only a document with a DTD could give a missing attribute a default.
    char utf8[256];
    QStringEncoder encoder(QStringConverter::Utf8);
    if (encoder.requiredSpace(name.size()) < qsizetype(sizeof utf8)) {
        *encoder.appendToBuffer(utf8, name) = '\0';
        const xmlChar* wanted = reinterpret_cast<const xmlChar*>(utf8);
        for (const xmlAttr* a = m_node->properties; a; a = a->next) {
            if (a->ns || !xmlStrEqual(a->name, wanted))
                continue;
            const xmlNode* only = a->children;
            if (only && !only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
                return fromXml(only->content);
            break;
        }
        if (!xmlHasNsProp(m_node, wanted, nullptr))
            return {};
    }
    xmlChar* value = xmlGetNoNsProp(m_node, X(name.toUtf8()));
    const QString result = fromXml(value);
    xmlFree(value);
    return result;
}

bool Node::hasAttr(const QString& name) const
{
    if (!m_node || name.isEmpty() || m_node->type != XML_ELEMENT_NODE)
        return false;
    const QByteArray n = name.toUtf8();
    for (xmlAttr* a = m_node->properties; a; a = a->next) {
        if (!a->ns && xmlStrEqual(a->name, X(n)))
            return true;
    }
    return false;
}

QString Node::text() const
{
    if (!m_node)
        return {};
    QString result;
    for (xmlNode* cur = m_node->children; cur; cur = cur->next) {
        if ((cur->type == XML_TEXT_NODE || cur->type == XML_CDATA_SECTION_NODE) && cur->content)
            result += fromXml(cur->content);
    }
    return result;
}

int Node::line() const
{
    return m_node ? int(xmlGetLineNo(m_node)) : 0;
}

// ---------------------------------------------------------------------------------------------------------

Document::Document() = default;

Document::~Document()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

Document::Document(Document&& other) noexcept
    : m_doc(other.m_doc)
{
    other.m_doc = nullptr;
}

Document& Document::operator=(Document&& other) noexcept
{
    if (this != &other) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

Document::LoadResult Document::loadBytes(const QByteArray& bytes, QString& error)
{
    if (m_doc) {
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
    }
    int line = 0;
    bool empty = false;
    QString message;
    m_doc = ParseSafe(bytes, message, line, empty);
    return parseOutcome(m_doc != nullptr, empty, message, line, error);
}

Document::LoadResult Document::loadFile(const QString& fileName, QString& error)
{
    if (RowCut* cut = RowCutScope::For(fileName))
        return loadFile(fileName, *cut, error);
    QFile file(fileName);
    if (!OpenForReading(file, &error))
        return LoadResult::Error;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return LoadResult::Error;
    }
    return loadBytes(bytes, error);
}

Document::LoadResult Document::loadFile(const QString& fileName, RowCut& cut, QString& error)
{
    if (m_doc) {
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
    }
    cut.expected = cut.rows = cut.kept = 0;
    cut.stopped = false;
    QFile file(fileName);
    if (!OpenForReading(file, &error))
        return LoadResult::Error;
    bool blank = true;
    cut.expected = countRowTags(file, cut.row, blank);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return LoadResult::Error;
    }
    if (blank) {
        error.clear();
        return LoadResult::Empty;
    }
    if (cut.progress && !cut.progress(cut)) {
        cut.stopped = true;
        error = u"чтение остановлено"_s;
        return LoadResult::Error;
    }
    EnsureLibxml();
    // The parser reads the file as it goes, as it reads a text held whole, and makes the same of it.
    xmlParserCtxtPtr ctxt = xmlCreateIOParserCtxt(nullptr, nullptr, readPiece, nullptr, &file, XML_CHAR_ENCODING_NONE);
    if (!ctxt) {
        error = u"не удалось создать разборщик XML"_s;
        return LoadResult::Error;
    }
    int line = 0;
    bool empty = false;
    QString message;
    m_doc = parseSafely(
        ctxt, &cut,
        [&file] {
            file.seek(0);
            return file.readAll();
        },
        message, line, empty);
    if (cut.stopped || file.error() != QFileDevice::NoError) {
        // What the parser had made before it stopped is no document.
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = nullptr;
        error = cut.stopped ? u"чтение остановлено"_s : file.errorString();
        return LoadResult::Error;
    }
    return parseOutcome(m_doc != nullptr, empty, message, line, error);
}

namespace {
thread_local RowCutScope* t_cuts = nullptr;
}

RowCutScope::RowCutScope(const QString& fileName, RowCut& cut)
    : m_file(QFileInfo(fileName).absoluteFilePath())
    , m_cut(&cut)
    , m_outer(t_cuts)
{
    t_cuts = this;
}

RowCutScope::~RowCutScope()
{
    t_cuts = m_outer;
}

RowCut* RowCutScope::For(const QString& fileName)
{
    if (!t_cuts)
        return nullptr;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    for (const RowCutScope* scope = t_cuts; scope; scope = scope->m_outer) {
        if (scope->m_file == path)
            return scope->m_cut;
    }
    return nullptr;
}

Node Document::root() const
{
    return m_doc ? Node(xmlDocGetRootElement(m_doc)) : Node();
}

QString Document::declaredEncoding() const
{
    return m_doc ? fromXml(m_doc->encoding) : QString();
}

Document Document::create(const QString& rootName)
{
    EnsureLibxml();
    Document d;
    d.m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewDocNode(d.m_doc, nullptr, X(rootName.toUtf8()), nullptr);
    xmlDocSetRootElement(d.m_doc, root);
    return d;
}

QByteArray Document::serialize() const
{
    if (!m_doc)
        return {};
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_doc, &mem, &size, "windows-1251", 1);
    QByteArray bytes(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return bytes;
}

bool Document::saveAtomic(const QString& fileName, QString& error) const
{
    error.clear();
    const QByteArray bytes = serialize();
    if (bytes.isEmpty()) {
        error = u"документ не сформирован"_s;
        return false;
    }
    return Save_Bytes(bytes, fileName, error);
}

// ---------------------------------------------------------------------------------------------------------

int CharCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

Out Out::add(const QString& name) const
{
    if (!m_node)
        return {};
    xmlNodePtr child = xmlNewDocNode(m_node->doc, nullptr, X(name.toUtf8()), nullptr);
    xmlAddChild(m_node, child);
    return Out(child);
}

void Out::set(const QString& name, const QString& value) const
{
    if (!m_node)
        return;
    // xmlSetProp stores the value as plain text: '&' or '<' in it are escaped on output, not parsed.
    xmlSetProp(m_node, X(name.toUtf8()), X(value.toUtf8()));
}

void Out::opt(const QString& name, const QString& value, int min, int max) const
{
    const int n = CharCount(value);
    if (n >= min && n <= max)
        set(name, value);
}

void Out::exact(const QString& name, const QString& value, int length) const
{
    if (CharCount(value) == length)
        set(name, value);
}

void Out::nonEmpty(const QString& name, const QString& value) const
{
    if (!value.isEmpty())
        set(name, value);
}

void Out::setText(const QString& value) const
{
    if (!m_node || value.isEmpty())
        return;
    xmlNodeAddContent(m_node, X(value.toUtf8()));
}

void Out::declareNamespace(const QString& prefix, const QString& uri) const
{
    if (!m_node)
        return;
    xmlNewNs(m_node, X(uri.toUtf8()), X(prefix.toUtf8()));
}

void Out::setNs(const QString& prefix, const QString& name, const QString& value) const
{
    if (!m_node)
        return;
    xmlNsPtr ns = xmlSearchNs(m_node->doc, m_node, X(prefix.toUtf8()));
    xmlSetNsProp(m_node, ns, X(name.toUtf8()), X(value.toUtf8()));
}

} // namespace FnsXml
