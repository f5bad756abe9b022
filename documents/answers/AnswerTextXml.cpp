/*
 * Composes answer XML line by line and turns characters outside windows-1251 into numeric
 * references when the result is taken. TextXml does not track nesting: the caller pairs open with
 * close and passes attributes and content already escaped. A, Tag and Fio make such attribute
 * strings, each ending in a blank so that they can simply be joined.
 */
#include "AnswerTextXml.h"

#include "Cp1251.h"
#include "DocumentServices.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace AnswerText {

namespace {

QString OpenTag(const QString& name, const QString& attributes)
{
    // Takes off the trailing blank that A and Tag leave, so that none stands before the closing
    // bracket.
    const QString a = attributes.trimmed();
    return a.isEmpty() ? name : name + u' ' + a;
}

} // namespace

TextXml::TextXml()
{
    m_lines << u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>"_s;
}

void TextXml::open(const QString& name, const QString& attributes)
{
    m_lines << u'<' + OpenTag(name, attributes) + u'>';
}

void TextXml::leaf(const QString& name, const QString& attributes)
{
    m_lines << u'<' + OpenTag(name, attributes) + u"/>"_s;
}

void TextXml::text(const QString& name, const QString& content, const QString& attributes)
{
    m_lines << u'<' + OpenTag(name, attributes) + u'>' + content + u"</"_s + name + u'>';
}

void TextXml::close(const QString& name)
{
    m_lines << u"</"_s + name + u'>';
}

QString TextXml::result() const
{
    return Cp1251References(m_lines.join(u"\r\n"_s) + u"\r\n"_s);
}

QString Cp1251References(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character and needs one reference: D83D DE00 gives 128512. Two
        // references to the halves would not be valid XML, hence the extra step over the second
        // half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += u"&#"_s + QString::number(QChar::surrogateToUcs4(c, text.at(i + 1))) + u';';
            ++i;
        } else if (c.unicode() >= 0x80 && !Cp1251::canEncode(QString(c))) {
            out += u"&#"_s + QString::number(c.unicode()) + u';';
        } else {
            out += c;
        }
    }
    return out;
}

QString A(const QString& name, const QString& value)
{
    return name + u"=\""_s + XML_Value(value) + u"\" "_s;
}

QString Tag(const QString& value, const QString& name)
{
    QString text;
    add_tag(value, name, text);
    return text;
}

QString Fio(const QString& family, const QString& first, const QString& patronymic)
{
    return A(u"Фамилия"_s, family) + A(u"Имя"_s, first) + Tag(patronymic, u"Отчество"_s);
}

QString ProgramVersion(const TDocumentServices& services)
{
    return u"Quillvane.Exchange "_s + services.programVersion;
}

} // namespace AnswerText

void add_tag(const QString& value, const QString& attributeName, QString& text)
{
    const QString trimmed = value.trimmed();
    // The text is replaced, not extended; an empty value therefore also clears what the caller had
    // in it.
    text = trimmed.isEmpty() ? QString() : attributeName + u"=\""_s + XML_Value(trimmed) + u"\" "_s;
}
