/*
 * Takes values out of XML held as plain text and puts values into HTML page templates. A value
 * read with Attr or Element is cut out raw and passed through Decode, which undoes the XML
 * escaping once; plain text meant for a page goes through Html and then Put. No state is kept
 * between calls.
 */
#include "LegacyText.h"

#include "PrintTemplate.h"
#include "RawXmlCut.h"
#include "StrUtilsEx.h"
#include "eso.h"

using namespace Qt::StringLiterals;

namespace LegacyText {

namespace {

// Works in one pass and does not scan its own output again, so "&amp;lt;" gives "&lt;" and is not
// decoded further.
QString DecodeReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'&') {
            out += ch;
            continue;
        }
        const qsizetype end = text.indexOf(u';', i + 1);
        // A semicolon more than 10 characters on does not end this reference, so a bare & in
        // running text stays. The longest decimal code in range, "&#1114111;", has its semicolon 9
        // characters on.
        if (end < 0 || end - i > 10) {
            out += ch;
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        QString decoded;
        if (name == u"amp"_s)
            decoded = u"&"_s;
        else if (name == u"lt"_s)
            decoded = u"<"_s;
        else if (name == u"gt"_s)
            decoded = u">"_s;
        else if (name == u"quot"_s)
            decoded = u"\""_s;
        else if (name == u"apos"_s)
            decoded = u"'"_s;
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x"_s, Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                            : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and codes past the Unicode range are refused: decoded stays empty
            // and the & is kept as text.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                decoded = QString::fromUcs4(&c, 1);
            }
        }
        if (decoded.isEmpty()) {
            out += ch;
            continue;
        }
        out += decoded;
        i = end;
    }
    return out;
}

} // namespace

// CDATA content is copied as it stands and only the text around it is decoded; a section without
// an end runs to the end of the text.
QString Decode(const QString& xmlText)
{
    static const QString open = u"<![CDATA["_s;
    static const QString close = u"]]>"_s;
    QString out;
    qsizetype at = 0;
    while (true) {
        const qsizetype start = xmlText.indexOf(open, at);
        if (start < 0) {
            out += DecodeReferences(xmlText.mid(at));
            break;
        }
        out += DecodeReferences(xmlText.mid(at, start - at));
        const qsizetype end = xmlText.indexOf(close, start + open.size());
        if (end < 0) {
            out += xmlText.mid(start + open.size());
            break;
        }
        out += xmlText.mid(start + open.size(), end - start - open.size());
        at = end + close.size();
    }
    return out;
}

QString RawAttr(const QString& fragment, const QString& name)
{
    return RawAttribute(fragment, name);
}

bool HasAttr(const QString& fragment, const QString& name)
{
    return HasRawAttribute(fragment, name);
}

QString Attr(const QString& fragment, const QString& name)
{
    return Decode(RawAttr(fragment, name));
}

QString PersonPartyName(const QString& block)
{
    return RawPersonPartyName(block, Decode);
}

QString Element(const QString& text, const QString& name)
{
    return Decode(CopyStrBetween(text, u'<' + name + u'>', u"</"_s + name + u'>'));
}

// Takes a comma or a point as the decimal mark, so "1,5" gives 1.5. Empty or unreadable text gives
// 0, which callers cannot tell from a real zero.
double Number(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : 0.0;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

// `markup` goes in unescaped, so plain text must pass through Html first.
void Put(QString& page, const QString& key, const QString& markup, bool caseSensitive)
{
    TReplaceFlags flags = ReplaceFlag::ReplaceAll;
    if (!caseSensitive)
        flags |= ReplaceFlag::IgnoreCase;
    page = FastStringReplace(page, key, markup, flags);
}

QString Html(const QString& value)
{
    return PrintTemplate::HtmlEscape(value);
}

// `from` counts from 1: for "abcdef", from 3 and count 2 give "cd".
QString Mid(const QString& text, int from, int count)
{
    return text.mid(from - 1, count);
}

} // namespace LegacyText
