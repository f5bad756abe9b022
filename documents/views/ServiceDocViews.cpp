// The print forms of the service documents (confirmations, receipt and clarification notices) and the
// clarification-notice banner that the other print forms put on their pages.
#include "ServiceDocViews.h"

#include "DocumentView.h"
#include "FnsServiceDocs.h"
#include "LegacyText.h"
#include "TTemplates.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Keys = std::vector<std::pair<QString, QString>>;

// Every key of the list, in its order, letter case ignored; values as page text.
void Fill(QString& page, const Keys& keys)
{
    for (const auto& [name, value] : keys)
        LegacyText::Put(page, u'#' + name + u'#', LegacyText::Html(value));
}

void Header(Keys& keys, const TDocument& document, const QString& ident, const QString& program, const QString& form,
    const QString& knd, const TServiceFileInfo& file)
{
    keys.insert(keys.end(),
        {
            {u"Recipient.ID"_s, document.ID_RECIPIENT},
            {u"IdentFile"_s, ident},
            {u"AppVersion"_s, program},
            {u"FormVersion"_s, form},
            {u"KND"_s, knd},
            {u"LoadDate"_s, file.Дата},
            {u"LoadTime"_s, file.Время},
            {u"SourceDocName"_s, file.ИмяФайла},
            {u"Base64Signature"_s, file.ЭП},
        });
}

void Party(Keys& keys, const QString& block, const TInvoice_User& user)
{
    keys.insert(keys.end(),
        {
            {block + u".ID"_s, user.ID},
            // An entrepreneur or a private person is named by the person's name.
            {block + u".Organization"_s, user.НаимОрг.isEmpty() ? user.FullName : user.НаимОрг},
            {block + u".Organization.INN"_s, user.ИНН},
            {block + u".Organization.KPP"_s, user.КПП},
        });
}

void SignerKeys(Keys& keys, const TInvoice_User& s)
{
    keys.insert(keys.end(),
        {
            {u"Signer.ID"_s, s.ID},
            {u"Signer.UserFullName"_s, s.FullName},
            {u"Signer.Family"_s, s.Фамилия},
            {u"Signer.FirstName"_s, s.Имя},
            {u"Signer.SecondName"_s, s.Отчество},
            {u"Signer.UserStatus"_s, s.Должн},
            {u"Signer.Organization"_s, s.НаимОрг},
            {u"Signer.Organization.INN"_s, s.ИНН},
            {u"Signer.Organization.KPP"_s, s.КПП},
        });
}

// A line break of the notice as the page shows it; a text typed here on Linux breaks with LF alone.
QString LineBreaks(QString text)
{
    return text.replace(u"\r\n"_s, u"<br>"_s).replace(u'\n', u"<br>"_s);
}

} // namespace

QString ServiceDocTemplate(const QString& knd)
{
    static const QRegularExpression sevenDigits(u"^[0-9]{7}$"_s);
    if (!sevenDigits.match(knd).hasMatch())
        return {};
    const QString file = TTemplates::TemplateFile(knd + u".cpl"_s);
    return QFileInfo(file).isFile() ? TTemplates::ReadTemplateFile(file) : QString();
}

namespace {

// The page of a notice a participant writes about a file it received: the participant, the file's sender and
// the notice's signer.
template <typename Notice> void FillNotice(const TDocument& document, const Notice& rec, QString& page)
{
    page = ServiceDocTemplate(rec.КНД);
    Keys keys;
    Header(keys, document, rec.ИдФайл, rec.ВерсПрог, rec.ВерсФорм, rec.КНД, rec.Файл);
    Party(keys, u"Sender"_s, rec.УчастЭДО);
    Party(keys, u"SourceDocSender"_s, rec.ОтпрДок);
    SignerKeys(keys, rec.Подписант);
    Fill(page, keys);
}

} // namespace

bool TDocumentViews::GetHTML_UVUTOCH(TDocument& document, QString& page, QString& error) const
{
    TUVUTOCHInfo rec;
    const bool ok = DP_UVUTOCH_Read(document.FilePath, rec, error);
    FillNotice(document, rec, page);
    LegacyText::Put(page, u"#Text#"_s, LineBreaks(LegacyText::Html(rec.ТекстУведУточ)));
    return ok;
}

bool TDocumentViews::GetHTML_IZVPOL(TDocument& document, QString& page, QString& error) const
{
    TIZVPOLInfo rec;
    const bool ok = DP_IZVPOL_Read(document.FilePath, rec, error);
    FillNotice(document, rec, page);
    return ok;
}

namespace {

void FillConfirmation(const TDocument& document, const TPDPOLInfo& rec, QString& page)
{
    page = ServiceDocTemplate(rec.КНД);
    Keys keys;
    Header(keys, document, rec.ИдФайл, rec.ВерсПрог, rec.ВерсФорм, rec.КНД, rec.Файл);
    Party(keys, u"Sender"_s, rec.ОперЭДО);
    Party(keys, u"SourceDocSender"_s, rec.ОтпрДок);
    Party(keys, u"SourceDocRecipient"_s, rec.ПолДок);
    SignerKeys(keys, rec.Подписант);
    Fill(page, keys);
}

} // namespace

bool TDocumentViews::GetHTML_PDPOL(TDocument& document, QString& page, QString& error) const
{
    TPDPOLInfo rec;
    const bool ok = DP_PDPOL_Read(document.FilePath, rec, error);
    FillConfirmation(document, rec, page);
    return ok;
}

bool TDocumentViews::GetHTML_PDOTPR(TDocument& document, QString& page, QString& error) const
{
    TPDOTPRInfo rec;
    const bool ok = DP_PDOTPR_Read(document.FilePath, rec, error);
    FillConfirmation(document, rec, page);
    return ok;
}

void PathDoc(const TDocument& document, QString& page)
{
    const QString answer = document.AnswerFilePath;
    if (answer.isEmpty() || !QFileInfo(answer).isFile())
        return;
    QString ident;
    Get_IdentFileName(answer, ident);
    if (!ident.contains(u"DP_UVUTOCH"_s))
        return;
    const QString text = Get_Text(answer);
    const QString signer = CopyStrBetween(text, u"<Подписант"_s, u"</Подписант>"_s) + u"  "_s;
    // Cut from the raw text, the notice is still XML: decoded once (CDATA opened too), then escaped, so
    // that nothing in it becomes markup of the page.
    const QString notice = LineBreaks(
        LegacyText::Html(LegacyText::Decode(CopyStrBetween(text, u"<ТекстУведУточ>"_s, u"</ТекстУведУточ>"_s))));
    if (notice.isEmpty())
        return;
    const auto attr = [&signer](const char16_t* name) {
        return LegacyText::Html(LegacyText::Attr(signer, QString::fromUtf16(name)));
    };
    const QString banner = u"<body><b>"_s + attr(u"Фамилия") + u' ' + attr(u"Имя") + u' ' + attr(u"Отчество") + u" ("_s
        + attr(u"Должность") + attr(u"Должн") + u")<br>"_s
        + u"Уведомление об уточнении:</b><br><font color=\"red\"><b>"_s + notice + u"</b></font><hr>"_s;
    LegacyText::Put(page, u"<body>"_s, banner);
}
