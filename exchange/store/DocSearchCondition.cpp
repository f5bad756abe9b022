/*
 * Turns the choices of a document search into a "where" text with bound values. FilterCondition
 * collects one part per choice, using Types for the kinds and LikePattern for the typed texts, and
 * joins them with "and"; GuidCondition makes a separate condition for a single identifier. Both
 * clear the condition and the message first, so a refusal leaves no condition from an earlier
 * search.
 */
#include "DocSearchCondition.h"

#include "DocKinds.h"

using namespace Qt::StringLiterals;

namespace DocSearch {

QString NoKindText()
{
    return u"Укажите хотя бы один из типов документа для поиска"_s;
}

QList<DocKind> Types(const TDocSearchSettings& s)
{
    using G = DocKinds::SearchGroup;
    // The order of the rows is the order of the codes in the result. A 2020 box counts only
    // together with its main switch, and the main switch alone adds nothing: Ucd2020 on with its
    // three boxes off selects no code.
    const std::pair<bool, G> boxes[] = {
        {s.Invoice, G::Invoice},
        {s.Act, G::Act},
        {s.Torg12, G::Torg12},
        {s.OtherDocs, G::OtherDocs},
        {s.Type70, G::ClarificationNotice},
        {s.Type71, G::CancellationProposal},
        {s.Utd, G::Upd501},
        {s.Ucd, G::Ukd501},
        {s.Ucd2020 && s.Ucd2020Ucd, G::Ukd},
        {s.Ucd2020 && s.Ucd2020Trace, G::UkdTraced},
        {s.Ucd2020 && s.Ucd2020Mark, G::UkdMarked},
        {s.Utd2020 && s.Utd2020Utd, G::Upd},
        {s.Utd2020 && s.Utd2020Trace, G::UpdTraced},
        {s.Utd2020 && s.Utd2020Mark, G::UpdMarked},
    };
    QList<DocKind> t;
    for (const auto& [on, group] : boxes) {
        if (on)
            t << DocKinds::SearchCodes(group);
    }
    return t;
}

QString LikePattern(const QString& text, const QString& wild)
{
    QString out;
    // The wild characters are tested first, so one that is also special to LIKE would act as a
    // wildcard. With "*" as wild, " a*5%" becomes "%A%5\%%": the star matches anything, while the
    // typed percent sign matches only itself.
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
    const QList<DocKind> types = Types(s);
    if (!types.isEmpty()) {
        QStringList codes;
        for (DocKind t : types)
            codes << QString::number(t.code());
        // The codes are the system's constants, never typed by the user.
        parts << u"FILETYPE in ("_s + codes.join(u", "_s) + u')';
    }
    // The upper bound is exclusive and one day later, so the whole last day is included: 1 to 3
    // March searches from 1 March 00:00 up to, but not including, 4 March 00:00.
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
        // One bound value serves both columns. Quotes, dashes and spaces are wild here, so a name
        // is found however it is punctuated: AB "C" becomes %AB%%C%%, which also matches AB «C».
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
    // Typed texts and dates travel only in the bound values; the statement itself is made of fixed
    // text and type codes.
    condition.sql = u"where "_s + parts.join(u" and "_s);
    return true;
}

bool GuidCondition(const QString& text, TListCondition& condition, QString& message)
{
    message.clear();
    condition = {};
    // Only the length is checked, and the text is not trimmed: a GUID in braces has 38 characters
    // and is refused.
    if (text.size() != 36) {
        message = u"Вы указали некорректный идентификатор - ["_s + text + u"]"_s;
        return false;
    }
    // The brackets are needed because "and" binds tighter than "or": without them the type would
    // be excluded only for the answers and not for the document itself.
    condition.sql = u"where (FILEGUID = :GUID or PARENTFILEGUID = :GUID) and FILETYPE <> %1"_s.arg(
        DocKinds::DetachedSignature.code());
    // GUIDs are stored in upper case.
    condition.params[u"GUID"_s] = text.toUpper();
    return true;
}

} // namespace DocSearch
