/*
 * Finds out whether a document or its answer file carries a format revision its reader does not
 * handle, and words that for the user. Notices checks both files through UnreadVersion. Its lines
 * reach a finished page through AddNotices, or an error text through Explained when there is no
 * page.
 */
#include "FormatRevision.h"

#include "DocKinds.h"
#include "PrintTemplate.h"
#include "TDocument.h"
#include "UNIT_XML.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace FormatRevision {

QString UnreadVersion(const QString& file, DocKind type)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    QString version;
    Get_XMLTagValue(file, u"ВерсФорм"_s, 10, version);
    // Trimming is only for display; ReadsVersion gets the text as read. A file stating no version
    // gives an empty result on either branch.
    return DocKinds::ReadsVersion(type, version) ? QString() : version.trimmed();
}

QStringList Notices(const TDocument& document)
{
    QStringList notices;
    const QString own = UnreadVersion(document.FilePath, document.FILETYPE);
    if (!own.isEmpty())
        notices << u"Версия формата "_s + own
                + u" не поддерживается: показаны только сведения, которые удалось прочитать."_s;
    const QString answer = document.AnswerFilePath;
    if (!answer.isEmpty() && QFileInfo(answer).isFile()) {
        // The answer's kind is taken from its own file, since FILETYPE belongs to the document.
        const QString version = UnreadVersion(answer, Get_PrimeDocType(answer, DocKinds::None));
        if (!version.isEmpty()) {
            notices << u"Версия формата "_s + version
                    + u" ответного титула не поддерживается: его сведения не показаны или показаны не полностью."_s;
        }
    }
    return notices;
}

QString Explained(const QString& error, const TDocument& document)
{
    const QStringList notices = Notices(document);
    if (notices.isEmpty())
        return error;
    // The page's wording says what was shown; here nothing is.
    QStringList reasons;
    // Keeps the part before the first colon, "Версия формата 9.99 не поддерживается", so the
    // wording in Notices must keep its colon there.
    for (const QString& notice : notices)
        reasons << notice.section(u':', 0, 0) + u'.';
    return reasons.join(u' ') + u' ' + error;
}

void AddNotices(QString& page, const QStringList& notices)
{
    if (notices.isEmpty())
        return;
    QString block = u"<div class=\"qv-revision\" style=\"border:2px solid #A00000;color:#A00000;padding:4px 8px;"
                    "margin:4px 0;font-weight:bold\">"_s;
    for (qsizetype i = 0; i < notices.size(); ++i)
        block += (i > 0 ? u"<br>"_s : QString()) + PrintTemplate::HtmlEscape(notices.at(i));
    block += u"</div>"_s;
    const qsizetype body = page.indexOf(u"<body"_s, 0, Qt::CaseInsensitive);
    // Searching for ">" from the tag's start skips the attributes of "<body ...>".
    const qsizetype close = body < 0 ? -1 : page.indexOf(u'>', body);
    if (close < 0)
        page.prepend(block);
    else
        page.insert(close + 1, block);
}

} // namespace FormatRevision
