#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// The template engine of every print form. A template is HTML text with keys "#Name#" and a few
// section markers; a renderer turns a document record into an ordered list of fills and applies it.
//
// Values from a document never reach the page as markup: `FillList::text` escapes them, so a name
// such as "<script>" or "#Ключ#" shows as written. Only markup that the renderer itself builds (row
// tables, a "<b>" around a name) goes in through `FillList::html`, and it is built from escaped values.
namespace PrintTemplate {

// A document value as page text: the HTML specials and "#" become character references, and so does
// every character that windows-1251 cannot hold, so that a page saved as windows-1251 loses nothing.
// A value with right-to-left letters or bidi controls (U+202E and its kin) is put inside a bidi isolate
// (U+2068 ... U+2069), so it can never turn the template's own text around it. A run of more than 40
// letters and digits gets an invisible break opportunity (U+200B) after every 20, so a table cell can
// wrap it instead of pushing the columns after it off the page.
QString HtmlEscape(const QString& value);

// The key text of a name: "#" + name + "#".
QString Key(const QString& name);

// Replaces every occurrence of the key of `name` in the page by `markup`, ignoring letter case. Once
// filled the key is gone, so a later fill of the same name changes nothing: the first fill wins, and
// an empty value removes the key for good.
void FillKey(QString& page, const QString& name, const QString& markup);

// One step of a renderer: a key name and the markup it receives.
struct Fill
{
    QString name;
    QString markup;
};

} // namespace PrintTemplate

// Two strings: a list of fills grows by moving its bytes.
Q_DECLARE_TYPEINFO(PrintTemplate::Fill, Q_RELOCATABLE_TYPE);

namespace PrintTemplate {

class FillList
{
public:
    // A document value, escaped.
    FillList& text(const QString& name, const QString& value);
    // Markup built by the renderer from escaped values.
    FillList& html(const QString& name, const QString& markup);
    // Empty fills: keys of blocks the document does not have disappear instead of showing "#…#".
    FillList& blank(std::initializer_list<const char16_t*> names);
    FillList& blank(const QString& name);
    FillList& append(const FillList& other);
    // Room for `count` fills: a renderer that knows how many it adds allocates once.
    FillList& reserve(qsizetype count)
    {
        m_items.reserve(count);
        return *this;
    }

    const QList<Fill>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The names in the order they are filled (a name may appear more than once).
    QStringList names() const;
    // The markup the page will get for `name`: the first fill of it, as the page sees it; empty when
    // the list never fills it. `filled` tells the two apart.
    QString valueOf(const QString& name, bool* filled = nullptr) const;

    void applyTo(QString& page) const;

private:
    QList<Fill> m_items;
};

// The text between the first opening marker and the first closing marker after it; markers are
// matched with exact letter case. Empty when either is missing.
QString SectionContent(const QString& page, const QString& open, const QString& close);

// Puts `rows` where the section (open marker, content, close marker) stood, at every occurrence of
// that block, ignoring case; an empty `rows` removes it. Returns the content that was cut.
QString ReplaceSection(QString& page, const QString& open, const QString& close, const QString& rows);

// One fresh copy of `content` per row, in order, each filled with its own row's fills. Every key that
// some row fills is blanked in the rows that do not, so no row shows another row's value or a bare key.
QString RepeatRows(const QString& content, const QList<FillList>& rows);

} // namespace PrintTemplate
