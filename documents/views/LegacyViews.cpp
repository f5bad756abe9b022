// The builders of the legacy kinds in the viewing dispatch: invoices and correction invoices, the act, the
// TORG-12 waybill.
#include "DocumentView.h"

#include "DocKinds.h"
#include "FormatRevision.h"
#include "LegacyAct.h"
#include "LegacyInvoice.h"
#include "LegacyText.h"
#include "LegacyTorg12.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString TemplateOf(const TTemplates* templates, const char16_t* name)
{
    // A null template set or a code with no template name gives an empty string, so the builders
    // below need no null checks of their own.
    return templates && name ? templates->byName(QString::fromUtf16(name)) : QString();
}

// The path on the card isn't enough: an answer that is missing from disk, or a path that names a
// folder, counts as no answer.
bool AnswerExists(const TDocument& document)
{
    return !document.AnswerFilePath.isEmpty() && QFileInfo(document.AnswerFilePath).isFile();
}

} // namespace

// One builder serves both invoice families: the type code picks the template pair from the table
// and then the converter. A code absent from the table returns false with `error` untouched.
bool TDocumentViews::GetHTML_Invoice(TDocument& document, QString& page, QString& error) const
{
    const TViewKind* kind = Find(document.FILETYPE);
    if (!kind)
        return false;
    const QString mainTemplate = TemplateOf(m_env.templates, kind->mainTemplate);
    const QString rowTemplate = TemplateOf(m_env.templates, kind->rowTemplate);
    bool ok = false;
    if (DocKinds::CardOf(document.FILETYPE) == DocKinds::Card::CorrectionInvoice) {
        TKorInvoiceInfo rec;
        ok = ON_KORSFAKT_XmlToHTML(document.FilePath, mainTemplate, rowTemplate, QString(), rec, error);
        // The page is taken over before the result is looked at, so after a failure the caller
        // gets whatever the converter left in it.
        page = rec.Info.Html;
    } else {
        TInvoiceInfo rec;
        ok = InvoiceToHTML(document.FilePath, mainTemplate, rowTemplate, QString(), rec, error);
        page = rec.Html;
    }
    if (ok)
        AddNoticeBanner(document, page);
    return ok;
}

bool TDocumentViews::GetHTML_ACT(TDocument& document, QString& page, QString& error) const
{
    TACT_Info info;
    QString name;
    QString position;
    QString inn;
    DocKind answerType;
    if (AnswerExists(document)) {
        const QString answer = XmlFileText(document.AnswerFilePath);
        answerType = Get_PrimeDocType(document.AnswerFilePath, DocKinds::None);
        // Only a customer title fills the customer's part; with another kind of answer the name,
        // position and INN go to the form empty.
        if (DocKinds::IsKind(answerType, DocKinds::Family::LegacyAct, DocKinds::Role::BuyerTitle)) {
            info.CustomerState = 2;
            info.CustomerDate = LegacyText::Attr(answer, u"ДатаЗаказ"_s);
            // The signer's attributes are searched in this block alone, so a person named
            // elsewhere in the answer can't be taken for the signer.
            const QString signer = CopyStrBetween(answer, u"<Подписант"_s, u"</Подписант>"_s) + u' ';
            const auto attr = [&](const char16_t* n) { return LegacyText::Attr(signer, QString::fromUtf16(n)); };
            name = attr(u"Фамилия") + u' ' + attr(u"Имя") + u' ' + attr(u"Отчество");
            // The position may stand under either attribute; trimming removes the joining space
            // when one is missing, so an empty first and "Директор" give "Директор".
            position = (attr(u"Должн") + u' ' + attr(u"Должность")).trimmed();
            const QString innValue = attr(u"ИННЮЛ");
            // The label is added only to a number that is there, or the form would show a bare
            // "ИНН: ".
            inn = innValue.isEmpty() ? QString() : u"ИНН: "_s + innValue;
        }
    }
    if (!ACT_CreateHTMLFromXML(
            document.FilePath, TemplateOf(m_env.templates, u"ACT_HTML"), name, position, inn, info, page, error))
        return false;
    if (DocKinds::IsKind(answerType, DocKinds::Family::LegacyAct, DocKinds::Role::Answer)
        || answerType == DocKinds::ClarificationNotice)
        AddNoticeBanner(document, page);
    // The count covers the whole file, so exactly kActMaxWorks works add no line and one more
    // does.
    if (info.WorksInFile > kActMaxWorks)
        FormatRevision::AddNotices(page, QStringList {ShownRowsNotice(info.WorksShown, info.WorksInFile)});
    return true;
}

bool TDocumentViews::GetHTML_TORG12(TDocument& document, QString& page, QString& error) const
{
    TTORG12 rec;
    rec.SellerText = XmlFileText(document.FilePath);
    if (!TORG12_Load(document.FilePath, document.AnswerFilePath, rec, error))
        return false;
    const bool ok = TORG12_ConvertToHTML(document, rec, TemplateOf(m_env.templates, u"TORG12_HTML"),
        TemplateOf(m_env.templates, u"TORG12_Table_HTML"), page, error);
    if (ok && rec.RowsInFile > kTorg12MaxRows)
        FormatRevision::AddNotices(page, QStringList {ShownRowsNotice(kTorg12MaxRows, rec.RowsInFile)});
    // The goods must last until the conversion above has used them.
    rec.Goods.reset();
    return ok;
}
