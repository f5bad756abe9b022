#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The XML tree under every FNS reader and writer. libxml2 stays behind this header: callers see element
// handles and QString values, never libxml2 types, so the layers above need no libxml2 headers.
struct _xmlDoc;
struct _xmlNode;

namespace FnsXml {

// One element of a loaded or a new document; a null handle stands for "no such element", and every
// operation on it is a harmless no-op that gives empty results, as the readers expect of missing blocks.
class Node
{
public:
    Node() = default;
    explicit Node(_xmlNode* node)
        : m_node(node)
    {
    }

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    _xmlNode* raw() const { return m_node; }

    QString name() const;

    // The first element of that name anywhere below this one, depth first (this element itself excluded).
    Node find(const QString& name) const;
    // The direct children of that name, in document order.
    std::vector<Node> children(const QString& name) const;
    // The first direct child of that name.
    Node child(const QString& name) const;
    // All direct element children, in document order.
    std::vector<Node> elements() const;
    // Whether the element has any element children.
    bool hasElementChildren() const;

    // The attribute's value; empty when the element or the attribute is missing or the name is empty.
    QString attr(const QString& name) const;
    bool hasAttr(const QString& name) const;
    // The element's own text (its direct text and CDATA children joined).
    QString text() const;

    int line() const;

private:
    _xmlNode* m_node = nullptr;
};

// A parsed document. Loading never touches the network, never expands entities and refuses any DTD:
// FNS files carry none, and a DTD is the only road to entity tricks.
class Document
{
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    enum class LoadResult { Ok, Empty, Error };

    // Parses bytes; on Error `error` holds the parser's message with its line number.
    LoadResult loadBytes(const QByteArray& bytes, QString& error);
    // Reads the file and parses it; a read failure is an Error too.
    LoadResult loadFile(const QString& fileName, QString& error);

    Node root() const;
    _xmlDoc* raw() const { return m_doc; }
    // The encoding the document declared (empty when none was declared).
    QString declaredEncoding() const;

    // A new document with a root element of that name, to be filled by Writer.
    static Document create(const QString& rootName);

    // Indented windows-1251 text; characters outside the code page become character references.
    QByteArray serialize() const;
    // serialize() written to a temporary file in the target's folder and renamed into place, so a failed
    // save leaves the old file (if any) as it was. False with the reason in `error` on failure.
    [[nodiscard]] bool saveAtomic(const QString& fileName, QString& error) const;

private:
    _xmlDoc* m_doc = nullptr;
};

// Parse options shared by every loader of outside XML.
int SafeParseOptions();

// Initialises libxml2 once for the process, whichever thread comes first.
void EnsureLibxml();

// The encoding an XML declaration at the start of the bytes names, as written there; empty when none is
// declared.
QString DeclaredEncoding(const QByteArray& bytes);

// Parses bytes as Document::loadBytes does, for callers that keep the raw libxml2 document (the schema
// check); the caller frees it with xmlFreeDoc. Null on failure, with `line` set when the parser knew it.
_xmlDoc* ParseSafe(const QByteArray& bytes, QString& error, int& line, bool& empty);

// Element building for writers. Attribute bounds are counted in characters, as the schemas count them.
class Out
{
public:
    Out() = default;
    explicit Out(_xmlNode* node)
        : m_node(node)
    {
    }
    bool isNull() const { return m_node == nullptr; }
    _xmlNode* raw() const { return m_node; }

    Out add(const QString& name) const;
    // A mandatory attribute: written always, even when empty.
    void set(const QString& name, const QString& value) const;
    // An optional attribute written only when its length lies within [min, max].
    void opt(const QString& name, const QString& value, int min, int max) const;
    // An optional attribute written only at exactly that length.
    void exact(const QString& name, const QString& value, int length) const;
    // Written only when not empty.
    void nonEmpty(const QString& name, const QString& value) const;
    void setText(const QString& value) const;
    // Binds a namespace prefix on this element (for the root's xmlns:xs and xmlns:xsi).
    void declareNamespace(const QString& prefix, const QString& uri) const;
    // An attribute in a namespace declared on this element, e.g. xsi:noNamespaceSchemaLocation.
    void setNs(const QString& prefix, const QString& name, const QString& value) const;

private:
    _xmlNode* m_node = nullptr;
};

// Characters of a text as the schemas count them (code points, not UTF-16 units).
int CharCount(const QString& text);

// A libxml2 parse, schema-loading or validation message in Russian (the forms are in XmlMessagesRu), names
// and values kept; a message of another kind comes back as it is, trimmed.
QString MessageRu(const QString& libxml2Message);

} // namespace FnsXml
