#include "DocSearchCondition.h"

using namespace Qt::StringLiterals;

namespace DocSearch {

namespace {

void append(QList<int>& list, std::initializer_list<int> codes)
{
    for (int c : codes)
        list << c;
}

void appendRange(QList<int>& list, int from, int to)
{
    for (int c = from; c <= to; ++c)
        list << c;
}

} // namespace

QString NoKindText()
{
    return u"Укажите хотя бы один из типов документа для поиска"_s;
}

QList<int> Types(const TDocSearchSettings& s)
{
    QList<int> t;
    if (s.Invoice)
        append(t, {1, 2, 3, 4});
    if (s.Act)
        appendRange(t, 30, 34);
    if (s.Torg12)
        append(t, {50, 51, 52, 58, 59});
    if (s.OtherDocs)
        append(t, {80, 90, 150, 151, 152, 153});
    if (s.Type70)
        t << 70;
    if (s.Type71)
        t << 71;
    if (s.Utd)
        appendRange(t, 20, 24);
    if (s.Ucd)
        appendRange(t, 25, 29);
    if (s.Ucd2020) {
        if (s.Ucd2020Ucd)
            appendRange(t, 165, 169);
        if (s.Ucd2020Trace)
            appendRange(t, 175, 179);
        if (s.Ucd2020Mark)
            appendRange(t, 185, 189);
    }
    if (s.Utd2020) {
        if (s.Utd2020Utd)
            appendRange(t, 160, 164);
        if (s.Utd2020Trace)
            appendRange(t, 170, 174);
        if (s.Utd2020Mark)
            appendRange(t, 180, 184);
    }
    return t;
}

QString LikePattern(const QString& text, const QString& wild)
{
    QString out;
    for (const QChar c : text.trimmed().toUpper()) {
        if (wild.contains(c))
            out += u'%';
        else if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return u'%' + out + u'%';
}

bool FilterCondition(const TDocSearchSettings& s, TListCondition& condition, QString& message)
{
    message.clear();
    condition = {};
    const bool anyKind = s.Invoice || s.Act || s.Torg12 || s.OtherDocs || s.Type70 || s.Type71 || s.Utd || s.Ucd
        || s.Ucd2020 || s.Utd2020;
    if (!anyKind) {
        message = NoKindText();
        return false;
    }
    QStringList parts;
    const QList<int> types = Types(s);
    if (!types.isEmpty()) {
        QStringList codes;
        for (int t : types)
            codes << QString::number(t);
        // The codes are the system's constants, never typed by the user.
        parts << u"FILETYPE in ("_s + codes.join(u", "_s) + u')';
    }
    if (s.DateOn) {
        parts << u"DT_SEND >= :DT1 and DT_SEND < :DT2"_s;
        condition.params[u"DT1"_s] = QDateTime(s.DT1, QTime(0, 0));
        condition.params[u"DT2"_s] = QDateTime(s.DT2.addDays(1), QTime(0, 0));
    }
    if (!s.DocName.trimmed().isEmpty()) {
        parts << u"UPPER(DOCNAME) like :DOCNAME escape '\\'"_s;
        condition.params[u"DOCNAME"_s] = LikePattern(s.DocName, u"*'"_s);
    }
    if (!s.Organization.trimmed().isEmpty()) {
        parts << u"(UPPER(AUTHORORGANIZATION) like :ORGANIZATION escape '\\' or UPPER(RECIPIENTORGANIZATION) "
                 "like :ORGANIZATION escape '\\')"_s;
        condition.params[u"ORGANIZATION"_s] = LikePattern(s.Organization, u"*\"'«»<>-+ "_s);
    }
    if (parts.isEmpty()) {
        // Nothing to search by: a bare "where" must never reach the list query, and listing every document
        // is not what the user asked for.
        condition = {};
        message = NoKindText();
        return false;
    }
    condition.sql = u"where "_s + parts.join(u" and "_s);
    return true;
}

bool GuidCondition(const QString& text, TListCondition& condition, QString& message)
{
    message.clear();
    condition = {};
    if (text.size() != 36) {
        message = u"Вы указали некорректный идентификатор - ["_s + text + u"]"_s;
        return false;
    }
    condition.sql = u"where (FILEGUID = :GUID or PARENTFILEGUID = :GUID) and FILETYPE <> 81"_s;
    // GUIDs are stored in upper case.
    condition.params[u"GUID"_s] = text.toUpper();
    return true;
}

} // namespace DocSearch
