#include "RawXmlCut.h"

#include "Cp1251.h"

#include <QStringView>

#include <cstring>
#include <type_traits>

using namespace Qt::StringLiterals;

// The cut is written once for a text and for its bytes: `View` is QStringView or QByteArrayView, with the
// markers of the same kind. Every character the cut itself looks at is ASCII, one byte in either encoding.
namespace {

template <typename View> auto ascii(char16_t c)
{
    if constexpr (std::is_same_v<View, QByteArrayView>)
        return char(c);
    else
        return QChar(c);
}

// Where `marker` first stands in `text` at or after `from`; -1 when it does not. Among bytes the C library's
// search is used: it looks through a document several times faster than Qt's, which matters for a total
// that stands after a long goods table.
qsizetype find(QStringView text, QStringView marker, qsizetype from)
{
    return text.indexOf(marker, from);
}

qsizetype find(QByteArrayView text, QByteArrayView marker, qsizetype from)
{
    if (from < 0 || from > text.size())
        return -1;
    const void* at = ::memmem(text.data() + from, size_t(text.size() - from), marker.data(), size_t(marker.size()));
    return at ? static_cast<const char*>(at) - text.data() : -1;
}

// A name ends where one of these follows it.
template <typename Char> bool endsName(Char c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'>' || c == u'/';
}

template <typename View> qsizetype elementStart(View text, View open, qsizetype from)
{
    for (qsizetype at = find(text, open, from); at >= 0; at = find(text, open, at + 1)) {
        const qsizetype after = at + open.size();
        if (after < text.size() && endsName(text.at(after)))
            return at;
    }
    return -1;
}

// From `begin` up to the next `marker`; empty when there is none.
template <typename View> View cutTo(View text, qsizetype begin, View marker)
{
    const qsizetype end = find(text, marker, begin);
    return end < 0 ? View() : text.sliced(begin, end - begin);
}

// The start tag's attributes: from `begin` (just after the name) to the next ">", without a closing "/".
template <typename View> View startTag(View text, qsizetype begin)
{
    const qsizetype end = text.indexOf(ascii<View>(u'>'), begin);
    if (end < 0)
        return {};
    View tag = text.sliced(begin, end - begin);
    if (tag.endsWith(ascii<View>(u'/')))
        tag.chop(1);
    return tag;
}

} // namespace

qsizetype RawElementStart(const QString& text, const QString& name, qsizetype from)
{
    if (name.isEmpty())
        return -1;
    return elementStart(QStringView(text), QStringView(u'<' + name), from);
}

QString RawStartTag(const QString& text, const QString& name)
{
    const qsizetype at = RawElementStart(text, name);
    return at < 0 ? QString() : startTag(QStringView(text), at + 1 + name.size()).toString();
}

QString RawElement(const QString& text, const QString& name, const QString& endMarker)
{
    const qsizetype at = RawElementStart(text, name);
    if (at < 0)
        return {};
    const QString marker = endMarker.isEmpty() ? u"</"_s + name + u'>' : endMarker;
    return cutTo(QStringView(text), at + 1 + name.size(), QStringView(marker)).toString();
}

QString RawElementContent(const QString& text, const QString& name)
{
    const QString element = RawElement(text, name);
    const qsizetype close = element.indexOf(u'>');
    if (close < 0 || (close > 0 && element.at(close - 1) == u'/'))
        return {};
    return element.mid(close + 1);
}

QStringList RawElements(const QString& text, const QString& name, int limit)
{
    QStringList elements;
    const QString endTag = u"</"_s + name + u'>';
    qsizetype at = RawElementStart(text, name);
    while (at >= 0 && elements.size() < limit) {
        const qsizetype begin = at + 1 + name.size();
        const qsizetype tagEnd = text.indexOf(u'>', begin);
        if (tagEnd < 0)
            break;
        qsizetype end = tagEnd;
        qsizetype next = tagEnd + 1;
        if (text.at(tagEnd - 1) != u'/') {
            // Its content goes with it; one without its end tag ends the list.
            end = text.indexOf(endTag, tagEnd);
            if (end < 0)
                break;
            next = end + endTag.size();
        } else {
            --end;
        }
        elements << text.mid(begin, end - begin);
        at = RawElementStart(text, name, next);
    }
    return elements;
}

RawXmlBytes::RawXmlBytes(QByteArray bytes, bool utf8)
    : m_bytes(std::move(bytes))
    , m_utf8(utf8)
{
}

QByteArray RawXmlBytes::encode(const QString& marker) const
{
    return m_utf8 ? marker.toUtf8() : Cp1251::encode(marker);
}

QString RawXmlBytes::decode(QByteArrayView piece) const
{
    return m_utf8 ? QString::fromUtf8(piece) : Cp1251::decode(piece.toByteArray());
}

namespace {

// Where element `name` starts among the bytes, and where its name ends.
qsizetype elementStart(const RawXmlBytes& text, const QString& name, qsizetype& afterName)
{
    if (name.isEmpty())
        return -1;
    const QByteArray open = text.encode(u'<' + name);
    afterName = open.size();
    const qsizetype at = elementStart(QByteArrayView(text.bytes()), QByteArrayView(open), 0);
    afterName += at;
    return at;
}

} // namespace

QString RawStartTag(const RawXmlBytes& text, const QString& name)
{
    qsizetype begin = 0;
    if (elementStart(text, name, begin) < 0)
        return {};
    return text.decode(startTag(QByteArrayView(text.bytes()), begin));
}

QString RawElement(const RawXmlBytes& text, const QString& name, const QString& endMarker)
{
    qsizetype begin = 0;
    if (elementStart(text, name, begin) < 0)
        return {};
    const QByteArray marker = text.encode(endMarker.isEmpty() ? u"</"_s + name + u'>' : endMarker);
    return text.decode(cutTo(QByteArrayView(text.bytes()), begin, QByteArrayView(marker)));
}

QString RawBetween(const RawXmlBytes& text, const QString& startMarker, const QString& endMarker)
{
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return {};
    const QByteArray start = text.encode(startMarker);
    const qsizetype at = find(QByteArrayView(text.bytes()), QByteArrayView(start), 0);
    if (at < 0)
        return {};
    return text.decode(cutTo(QByteArrayView(text.bytes()), at + start.size(), QByteArrayView(text.encode(endMarker))));
}

namespace {

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

// Where the value of attribute `name` begins (just after its opening quote) and the quote; -1 when none.
qsizetype attributeValue(const QString& fragment, const QString& name, QChar& quote)
{
    const QString bare = name.trimmed();
    if (bare.isEmpty())
        return -1;
    for (qsizetype at = fragment.indexOf(bare); at >= 0; at = fragment.indexOf(bare, at + 1)) {
        if (at > 0 && nameChar(fragment.at(at - 1)))
            continue;
        qsizetype i = at + bare.size();
        while (i < fragment.size() && fragment.at(i).isSpace())
            ++i;
        if (i >= fragment.size() || fragment.at(i) != u'=')
            continue;
        ++i;
        while (i < fragment.size() && fragment.at(i).isSpace())
            ++i;
        if (i < fragment.size() && (fragment.at(i) == u'"' || fragment.at(i) == u'\'')) {
            quote = fragment.at(i);
            return i + 1;
        }
    }
    return -1;
}

} // namespace

QString RawAttribute(const QString& fragment, const QString& name)
{
    QChar quote;
    const qsizetype begin = attributeValue(fragment, name, quote);
    if (begin < 0)
        return {};
    const qsizetype end = fragment.indexOf(quote, begin);
    return end < 0 ? QString() : fragment.mid(begin, end - begin);
}

bool HasRawAttribute(const QString& fragment, const QString& name)
{
    QChar quote;
    const qsizetype begin = attributeValue(fragment, name, quote);
    return begin >= 0 && fragment.indexOf(quote, begin) >= 0;
}

QString RawPersonPartyName(const QString& block, QString (*decode)(const QString&))
{
    const auto names = [decode](const QString& tag) {
        QStringList parts;
        for (const QString& name : {u"Фамилия"_s, u"Имя"_s, u"Отчество"_s}) {
            const QString part = decode(RawAttribute(tag, name)).simplified();
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(u' ');
    };
    const auto entrepreneur
        = [](const QString& fullName) { return fullName.isEmpty() ? QString() : u"ИП "_s + fullName; };
    if (RawElementStart(block, u"ФИОИП"_s) >= 0)
        return entrepreneur(names(RawStartTag(block, u"ФИОИП"_s)));
    for (const QString& holder : {u"СвИП"_s, u"СвФЛ"_s}) {
        const qsizetype at = RawElementStart(block, holder);
        if (at < 0)
            continue;
        const QString person = names(RawStartTag(block.mid(at), u"ФИО"_s));
        return holder == u"СвИП"_s ? entrepreneur(person) : person;
    }
    return {};
}
