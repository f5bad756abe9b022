#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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

// A long table loaded for a page that shows only its first rows. The rows (elements `row` whose parent is
// a `table`) after the first `keepRows`, or once the rows kept after the first span `keepBytes` of the
// text, are read and counted but never kept in the tree: the tree, and all a reader makes of it, stays
// small however long the table is.
struct RowCut
{
    QString table;
    QString row;
    qint64 keepRows = 0;
    qint64 keepBytes = 0;
    // Called once the rows of the text are counted, before the first is read, and then every few thousand
    // rows read; false stops the load, which then fails with `stopped` set.
    std::function<bool(const RowCut& cut)> progress;

    // What the load found.
    qint64 expected = 0; // row tags in the text, counted before the reading (an estimate of `rows`)
    qint64 rows = 0; // rows read
    qint64 kept = 0; // rows kept in the tree
    bool stopped = false;

    bool Cut() const { return kept < rows; }
};

// While it lives, every Document::loadFile of `fileName` on this thread (and of no other file) is cut as
// `cut` says and fills it in: the readers under a print page take the cut without a parameter of their
// own, and what they read of the rows they keep is read as always.
class RowCutScope
{
public:
    RowCutScope(const QString& fileName, RowCut& cut);
    ~RowCutScope();
    RowCutScope(const RowCutScope&) = delete;
    RowCutScope& operator=(const RowCutScope&) = delete;

    // The cut of the innermost scope of this thread for that file; null when there is none.
    static RowCut* For(const QString& fileName);

private:
    QString m_file;
    RowCut* m_cut;
    RowCutScope* m_outer;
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
    // Reads the file and parses it; a read failure is an Error too. A RowCutScope of the file cuts it.
    LoadResult loadFile(const QString& fileName, QString& error);
    // Parses the file as it reads it, never holding it whole, with its long table cut; the results and the
    // error texts are loadFile's.
    LoadResult loadFile(const QString& fileName, RowCut& cut, QString& error);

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
