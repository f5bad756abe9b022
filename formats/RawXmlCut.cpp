#include "RawXmlCut.h"

using namespace Qt::StringLiterals;

namespace {

bool endsName(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'>' || c == u'/';
}

} // namespace

qsizetype RawElementStart(const QString& text, const QString& name, qsizetype from)
{
    if (name.isEmpty())
        return -1;
    const QString open = u'<' + name;
    for (qsizetype at = text.indexOf(open, from); at >= 0; at = text.indexOf(open, at + 1)) {
        const qsizetype after = at + open.size();
        if (after < text.size() && endsName(text.at(after)))
            return at;
    }
    return -1;
}

QString RawStartTag(const QString& text, const QString& name)
{
    const qsizetype at = RawElementStart(text, name);
    if (at < 0)
        return {};
    const qsizetype begin = at + 1 + name.size();
    const qsizetype end = text.indexOf(u'>', begin);
    if (end < 0)
        return {};
    QString tag = text.mid(begin, end - begin);
    if (tag.endsWith(u'/'))
        tag.chop(1);
    return tag;
}

QString RawElement(const QString& text, const QString& name, const QString& endMarker)
{
    const qsizetype at = RawElementStart(text, name);
    if (at < 0)
        return {};
    const qsizetype begin = at + 1 + name.size();
    const QString marker = endMarker.isEmpty() ? u"</"_s + name + u'>' : endMarker;
    const qsizetype end = text.indexOf(marker, begin);
    if (end < 0)
        return {};
    return text.mid(begin, end - begin);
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
