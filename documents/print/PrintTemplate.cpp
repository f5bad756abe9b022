#include "PrintTemplate.h"

#include "Cp1251.h"
#include "StrUtilsEx.h"
#include "eso.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace PrintTemplate {

namespace {

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// What a value needs around it so that nothing in it turns the page's own text after it (or before it)
// around: right-to-left letters and the bidi controls (U+202E and its kin) stay inside an isolate of their
// own. The value's own isolates are balanced first, so a stray U+2069 in it cannot close ours.
struct BidiWrap
{
    bool needed = false;
    int unmatchedClose = 0;
    int open = 0;
};

BidiWrap bidiWrapOf(const QString& value)
{
    BidiWrap wrap;
    for (qsizetype i = 0; i < value.size(); ++i) {
        char32_t c = value.at(i).unicode();
        if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value.at(i), value.at(i + 1));
            ++i;
        }
        if (c < 0x0590)
            continue;
        const QChar::Direction d = QChar::direction(c);
        if (isBidiControl(c) || d == QChar::DirR || d == QChar::DirAL)
            wrap.needed = true;
        if (c == 0x2066 || c == 0x2067 || c == 0x2068)
            ++wrap.open;
        else if (c == 0x2069 && wrap.open > 0)
            --wrap.open;
        else if (c == 0x2069)
            ++wrap.unmatchedClose;
    }
    return wrap;
}

} // namespace

// A run of more than this many letters and digits (a goods name may be one word of 1,000) gets
// one: an invisible break opportunity after every kBreakEvery characters of it. The page's table then lays
// the cell out to a width it can break at, and the amount columns after it stay on the page.
constexpr int kLongRun = 40;
constexpr int kBreakEvery = 20;

// Only letters and digits make such a run: file identifiers, GUIDs, paths and codes keep the separators
// they have and stay as written, so what the user copies from the page is what the document says.
bool breaksLine(QChar c)
{
    return !c.isLetterOrNumber() && !c.isMark() && !c.isSurrogate();
}

namespace {

// Most values (numbers, codes, dates, Russian words) are ASCII and Russian letters with no character to
// escape and no run too long: the page gets them as they are, without a copy built character by character.
bool standsAsWritten(const QString& value)
{
    qsizetype run = 0;
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        const bool russian = c >= 0x0410 && c <= 0x044F;
        if (c >= 0x80 && !russian)
            return false;
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u'#')
            return false;
        const char16_t folded = c | 0x20;
        const bool letterOrDigit = russian || (c >= u'0' && c <= u'9') || (folded >= u'a' && folded <= u'z');
        run = letterOrDigit ? run + 1 : 0;
        if (run > kLongRun)
            return false;
    }
    return true;
}

} // namespace

QString HtmlEscape(const QString& value)
{
    if (standsAsWritten(value))
        return value;
    const BidiWrap bidi = bidiWrapOf(value);
    // Where the runs too long to break begin and end.
    QList<std::pair<qsizetype, qsizetype>> longRuns;
    for (qsizetype i = 0; i < value.size();) {
        qsizetype j = i;
        while (j < value.size() && !breaksLine(value.at(j)))
            ++j;
        if (j - i > kLongRun)
            longRuns.append({i, j});
        i = j + 1;
    }
    qsizetype nextRun = 0;
    QString out;
    if (bidi.needed) {
        // FIRST STRONG ISOLATE, and one more for each closing isolate of the value that has no opening one.
        for (int i = 0; i <= bidi.unmatchedClose; ++i)
            out += u"&#8296;"_s;
    }
    out.reserve(value.size() + value.size() / 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        while (nextRun < longRuns.size() && longRuns[nextRun].second <= i)
            ++nextRun;
        if (nextRun < longRuns.size() && i > longRuns[nextRun].first && (i - longRuns[nextRun].first) % kBreakEvery == 0
            && !value.at(i).isLowSurrogate())
            out += u"&#8203;"_s;
        const QChar ch = value.at(i);
        switch (ch.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            continue;
        case u'<':
            out += u"&lt;"_s;
            continue;
        case u'>':
            out += u"&gt;"_s;
            continue;
        case u'"':
            out += u"&quot;"_s;
            continue;
        case u'\'':
            out += u"&#39;"_s;
            continue;
        case u'#':
            // A "#" of a value could otherwise close or open a key of the template.
            out += u"&#35;"_s;
            continue;
        default:
            break;
        }
        // ASCII and the Russian letters, the bulk of every document, need no look-up in the code page.
        if (ch.unicode() < 0x80 || (ch.unicode() >= 0x0410 && ch.unicode() <= 0x044F)) {
            out += ch;
            continue;
        }
        if (ch.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += u"&#"_s + QString::number(QChar::surrogateToUcs4(ch, value.at(i + 1))) + u';';
            ++i;
            continue;
        }
        if (Cp1251::canEncode(QString(ch)))
            out += ch;
        else
            out += u"&#"_s + QString::number(ch.unicode()) + u';';
    }
    if (bidi.needed) {
        // POP DIRECTIONAL ISOLATE for every isolate still open, ours last; it also ends the value's
        // embeddings and overrides.
        for (int i = 0; i <= bidi.open; ++i)
            out += u"&#8297;"_s;
    }
    return out;
}

QString Key(const QString& name)
{
    return u'#' + name + u'#';
}

void FillKey(QString& page, const QString& name, const QString& markup)
{
    if (name.isEmpty())
        return;
    ReplaceStrAll(page, Key(name), markup);
}

FillList& FillList::text(const QString& name, const QString& value)
{
    m_items.append({name, HtmlEscape(value)});
    return *this;
}

FillList& FillList::html(const QString& name, const QString& markup)
{
    m_items.append({name, markup});
    return *this;
}

FillList& FillList::blank(std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        m_items.append({QString::fromUtf16(name), QString()});
    return *this;
}

FillList& FillList::blank(const QString& name)
{
    m_items.append({name, QString()});
    return *this;
}

FillList& FillList::append(const FillList& other)
{
    m_items.append(other.m_items);
    return *this;
}

QStringList FillList::names() const
{
    QStringList result;
    result.reserve(m_items.size());
    for (const Fill& fill : m_items)
        result.append(fill.name);
    return result;
}

QString FillList::valueOf(const QString& name, bool* filled) const
{
    for (const Fill& fill : m_items) {
        if (fill.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (filled)
                *filled = true;
            return fill.markup;
        }
    }
    if (filled)
        *filled = false;
    return {};
}

void FillList::applyTo(QString& page) const
{
    // Every fill does what FillKey does to the page the fills before it left. A form has hundreds of keys
    // and its page, with the goods rows in, is long: instead of upper-casing the whole page again for each
    // key, its upper-cased copy is made once and kept in step (the case rules map one character to one, so
    // the copy's positions are the page's).
    QString upper = Cp1251::upper(page);
    std::vector<qsizetype> matches;
    for (const Fill& fill : m_items) {
        if (fill.name.isEmpty())
            continue;
        const QString key = Key(fill.name);
        const QString upperKey = Cp1251::upper(key);
        // A key without letters is looked for in the page as it stands, as the case-blind replace does.
        const QString& haystack = upperKey == Cp1251::lower(key) ? page : upper;
        matches.clear();
        for (qsizetype at = haystack.indexOf(upperKey); at >= 0; at = haystack.indexOf(upperKey, at + upperKey.size()))
            matches.push_back(at);
        if (matches.empty())
            continue;
        page = SpliceMatches(page, matches, key.size(), fill.markup);
        upper = SpliceMatches(upper, matches, key.size(), Cp1251::upper(fill.markup));
    }
}

QString SectionContent(const QString& page, const QString& open, const QString& close)
{
    return CopyStrBetween(page, open, close);
}

QString ReplaceSection(QString& page, const QString& open, const QString& close, const QString& rows)
{
    const QString content = SectionContent(page, open, close);
    if (page.indexOf(open, 0, Qt::CaseSensitive) < 0)
        return content;
    ReplaceStrAll(page, open + content + close, rows);
    return content;
}

namespace {

// The same characters in memory (a literal of one place in the code, or one shared copy), so the same name.
bool sameString(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

QString RepeatRows(const QString& content, const QList<FillList>& rows)
{
    // Names compare without regard to case, as keys do. Every row writes the same names: each spelling is
    // folded once, and each fill of each row is given its name's slot here.
    QHash<QString, qsizetype> slotOf; // by the folded name
    QHash<QString, qsizetype> slotOfSpelling;
    std::vector<qsizetype> fillSlots;
    // Rows are mostly made by one function: the names of a row are, fill by fill, the very strings of the
    // first row's, and take their slots without a look-up.
    const QList<Fill>* first = rows.isEmpty() ? nullptr : &rows.first().items();
    for (const FillList& row : rows) {
        const QList<Fill>& items = row.items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Fill& fill = items.at(i);
            if (&row != &rows.first() && i < first->size() && sameString(fill.name, first->at(i).name)) {
                fillSlots.push_back(fillSlots[std::size_t(i)]);
                continue;
            }
            auto spelled = slotOfSpelling.constFind(fill.name);
            if (spelled == slotOfSpelling.constEnd()) {
                const QString folded = fill.name.toCaseFolded();
                auto slot = slotOf.constFind(folded);
                if (slot == slotOf.constEnd())
                    slot = slotOf.insert(folded, slotOf.size());
                spelled = slotOfSpelling.insert(fill.name, *slot);
            }
            fillSlots.push_back(*spelled);
        }
    }
    // The content is cut once into its text and the keys some row fills; each row is then its fills put
    // between the texts. Filled values hold no "#" (text is escaped, markup is built from escaped text), so
    // this gives what filling each copy key by key would, without searching every copy for every key.
    QStringList texts; // texts.size() == keys.size() + 1
    QList<qsizetype> keys;
    qsizetype from = 0;
    qsizetype textStart = 0;
    while (true) {
        const qsizetype open = content.indexOf(u'#', from);
        if (open < 0)
            break;
        const qsizetype close = content.indexOf(u'#', open + 1);
        if (close < 0)
            break;
        const auto slot = slotOf.constFind(content.mid(open + 1, close - open - 1).toCaseFolded());
        if (slot == slotOf.constEnd()) {
            from = close; // the closing "#" may open the next key
            continue;
        }
        texts.append(content.mid(textStart, open - textStart));
        keys.append(*slot);
        textStart = from = close + 1;
    }
    texts.append(content.mid(textStart));

    QString result;
    result.reserve(rows.size() * (content.size() + 64));
    std::vector<const QString*> values(std::size_t(slotOf.size()));
    auto nextSlot = fillSlots.cbegin();
    for (const FillList& row : rows) {
        std::fill(values.begin(), values.end(), nullptr);
        for (const Fill& fill : row.items()) {
            const auto slot = std::size_t(*nextSlot++);
            if (!values[slot])
                values[slot] = &fill.markup; // the first fill of a name wins
        }
        for (qsizetype i = 0; i < keys.size(); ++i) {
            result += texts.at(i);
            if (const QString* value = values[std::size_t(keys.at(i))])
                result += *value;
        }
        result += texts.last();
    }
    return result;
}

} // namespace PrintTemplate
