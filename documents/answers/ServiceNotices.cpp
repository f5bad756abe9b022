/*
 * Makes the receipt notice, the clarification notice and the cancellation proposal from data the
 * caller has already collected. The three public calls differ just in the kind they give to
 * Create, which runs the common path: check the IDs and fields, read the signature, build the
 * identifier, compose the text, then send. NoticeText and ProposalText only build strings and
 * check nothing, so they count on CheckRequired having passed. One GUID and one moment serve the
 * whole run, which keeps the identifier, the file name and the hand-over record in step.
 */
#include "ServiceNotices.h"

#include "AnswerTextXml.h"
#include "AppPaths.h"
#include "Cp1251.h"
#include "DocKinds.h"
#include "FnsSchema.h"
#include "HandOverRecords.h"
#include "OutgoingFile.h"
#include "TCF1HandOver.h"
#include "UNIT_XML.h"
#include "Unit_Convert.h"
#include "Unit_FS.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Starts with a blank, so calls can be chained straight after an element name. Escaping happens
// here, so callers pass raw values.
QString A(const QString& name, const QString& value)
{
    return u' ' + name + u"=\""_s + XML_Value(value) + u'"';
}

// An attribute the schema allows to leave out, and rejects empty.
QString Optional(const QString& name, const QString& value)
{
    return value.trimmed().isEmpty() ? QString() : A(name, value);
}

// What the schemas require of the two organisations and of the signer, refused here in the windows' own
// words rather than as a schema error after the file was written.
bool CheckRequired(TNoticeKind kind, const TNoticeData& d, QString& error)
{
    // The kind changes only the wording of the group names and whether the signer may be absent.
    const bool proposal = kind == TNoticeKind::CancellationProposal;
    const QString other = proposal ? u"Получатель запроса на аннулирование"_s : u"Отправитель документа"_s;
    const QString own = proposal       ? u"Отправитель запроса на аннулирование"_s
        : kind == TNoticeKind::Receipt ? u"Отправитель извещения"_s
                                       : u"Отправитель уведомления об уточнении"_s;
    // One line of the check: group and label make up the message, value is what is tested.
    struct Field
    {
        QString group;
        QString label;
        QString value;
        int digits; // the exact length of a code, 0 for a text
    };
    // The order decides which message appears first: the other party, then the own one. Both INNs
    // must have 10 characters, because the texts below write each side as an organisation; a
    // 12-digit entrepreneur's INN is refused.
    std::vector<Field> fields {{other, u"Организация"_s, d.senderOrganization, 0}, {other, u"ИНН"_s, d.senderInn, 10},
        {other, u"КПП"_s, d.senderKpp, 9}, {own, u"Организация"_s, d.ownOrganization, 0}, {own, u"ИНН"_s, d.ownInn, 10},
        {own, u"КПП"_s, d.ownKpp, 9}};
    // The proposal may leave its signer out altogether; the notices may not.
    if (!proposal || !d.family.trimmed().isEmpty() || !d.firstName.trimmed().isEmpty()) {
        // One filled name is enough to require both: a proposal with a family name and no first
        // name is refused. ProposalText uses the same condition to decide whether to write the
        // signer.
        fields.push_back({own, u"Фамилия"_s, d.family, 0});
        fields.push_back({own, u"Имя"_s, d.firstName, 0});
    }
    for (const Field& f : fields) {
        const QString value = f.value.trimmed();
        const QString where = u"\""_s + f.label + u"\" ("_s + f.group + u')';
        if (value.isEmpty()) {
            error = u"Не заполнено поле "_s + where + u". Документ не сформирован"_s;
            return false;
        }
        // Latin capitals pass along with digits, so a КПП such as 7701AB001 is accepted, while
        // 7701ab001 or an eight-character code is not.
        if (f.digits > 0 && (value.size() != f.digits || !std::all_of(value.begin(), value.end(), [](QChar c) {
                return c.isDigit() || (c >= u'A' && c <= u'Z');
            }))) {
            error = u"Поле "_s + where + u" должно состоять из "_s + QString::number(f.digits) + u" знаков: "_s + value
                + u". Документ не сформирован"_s;
            return false;
        }
    }
    return true;
}

// The 1.02 proposal carries no КНД to look its schema up by, and the list names no installed file for it.
const QString kProposalXsd = u"DP_PRANNUL_1_985_00_01_01_02.xsd"_s;

// The common path of all three kinds. Both outputs are cleared first, so a refusal never leaves a
// path from an earlier call in written.
bool Create(
    TNoticeKind kind, const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText)
{
    errorText.clear();
    written.clear();
    if (!CheckParticipantIds({data.senderId, data.ownId}, errorText) || !CheckRequired(kind, data, errorText))
        return false;
    QString signature;
    // An unreadable signature file ends the run before a GUID is taken or any text composed.
    if (!BinFileToBase64Text(data.signatureFile, signature, errorText))
        return false;
    const QDateTime now = NowUtc(env);
    const bool proposal = kind == TNoticeKind::CancellationProposal;
    const QString newGuid = NewGuid(env);
    // The letter case is settled before the identifier is built, since the same string also goes
    // into the hand-over record.
    const QString guid = proposal ? newGuid.toUpper() : newGuid.toLower();
    const QString ident = NoticeIdent(kind, data, now, guid);
    // The proposal's text has no time of receipt, so for that kind the moment shows only as the
    // date in the identifier.
    const QString text = proposal ? ProposalText(data, ident, signature, NoticeProgramVersion(env))
                                  : NoticeText(kind, data, ident, now, signature, NoticeProgramVersion(env));
    TOutgoingTexts texts;
    texts.checkFailed = LoggedSchemaFailure();
    TOutgoing outgoing;
    outgoing.file = env.tempDir + ident + u".xml"_s;
    // The bytes as composed: no line end after the last element.
    outgoing.write = TextWriter(text, true);
    outgoing.composed = text;
    // Only the proposal names its schema file; the notices keep the defaults of TOutgoing.
    if (proposal) {
        outgoing.xsd = XsdFile(kProposalXsd);
        outgoing.check = TSchemaCheck::NamedInstalled;
    }
    // The received document's type and GUID close the list as the parent. The own ID stands first,
    // the reverse of the identifier.
    const TCF1Document doc
        = HandOverRecords::OwnFile(ident, guid, proposal ? DocKinds::CancellationProposal : DocKinds::None,
            {data.ownId, data.senderId, data.parentType, data.parentGuid});
    return SendOutgoing(env, texts, outgoing, doc, errorText, &written);
}

} // namespace

// With sender S1, own ID S2 and 29 February 2024 in UTC, a receipt gives DP_IZVPOL_S1_S2_20240229_
// and then the GUID. The caller passes UTC; the date is not converted here.
QString NoticeIdent(TNoticeKind kind, const TNoticeData& data, const QDateTime& nowUtc, const QString& guid)
{
    const QString prefix = kind == TNoticeKind::Receipt ? u"DP_IZVPOL_"_s
        : kind == TNoticeKind::Clarification            ? u"DP_UVUTOCH_"_s
                                                        : u"DP_PRANNUL_"_s;
    return prefix + data.senderId + u'_' + data.ownId + u'_' + nowUtc.toString(u"yyyyMMdd"_s) + u'_' + guid;
}

QString NoticeText(TNoticeKind kind, const TNoticeData& d, const QString& ident, const QDateTime& nowUtc,
    const QString& signatureBase64, const QString& programVersion)
{
    const bool receipt = kind == TNoticeKind::Receipt;
    // Kept in one variable because the opening and closing tags are written far apart and must
    // match.
    const QString block = receipt ? u"СвИзвПолуч"_s : u"СвУведУточ"_s;
    QStringList lines;
    lines << u"<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>"_s
          << u"<Файл"_s + A(u"ИдФайл"_s, ident) + A(u"ВерсПрог"_s, programVersion) + A(u"ВерсФорм"_s, u"1.03"_s) + u'>'
          << u"<Документ"_s + A(u"КНД"_s, receipt ? u"1115110"_s : u"1115113"_s) + u'>'
          << u"<УчастЭДО"_s + A(u"ИдУчастЭДО"_s, d.ownId) + u'>'
          << u"<ЮЛ"_s + A(u"НаимОрг"_s, d.ownOrganization) + A(u"ИННЮЛ"_s, d.ownInn) + A(u"КПП"_s, d.ownKpp) + u"/>"_s
          << u"</УчастЭДО>"_s
          << u'<' + block + A(u"ДатаПол"_s, nowUtc.toString(u"dd.MM.yyyy"_s))
            + A(u"ВремяПол"_s, nowUtc.toString(u"hh.mm.ss"_s)) + u'>'
          << u"<СведПолФайл"_s + A(u"ИмяПолФайла"_s, QFileInfo(d.receivedFile).completeBaseName()) + u'>'
          << u"<ЭППолФайл>"_s + XML_Value(signatureBase64) + u"</ЭППолФайл>"_s << u"</СведПолФайл>"_s;
    // The receipt has no text element, so d.text is ignored for it.
    if (!receipt)
        lines << u"<ТекстУведУточ>"_s + XML_Value(d.text) + u"</ТекстУведУточ>"_s;
    lines << u"</"_s + block + u'>' << u"<ОтпрДок"_s + A(u"ИдУчастЭДО"_s, d.senderId) + u'>'
          << u"<ЮЛ"_s + A(u"НаимОрг"_s, d.senderOrganization) + A(u"ИННЮЛ"_s, d.senderInn) + A(u"КПП"_s, d.senderKpp)
            + u"/>"_s
          << u"</ОтпрДок>"_s
          << u"<Подписант"_s + Optional(u"Должн"_s, d.position) + u'>'
          // The schema rejects an empty Отчество, in the clarification as in the receipt.
          << u"<ФИО"_s + A(u"Фамилия"_s, d.family) + A(u"Имя"_s, d.firstName) + Optional(u"Отчество"_s, d.patronymic)
            + u"/>"_s
          << u"</Подписант>"_s << u"</Документ>"_s << u"</Файл>"_s;
    // Runs on the finished text, after the values were escaped; done earlier, the ampersands of
    // the character references would be escaped in their turn.
    return AnswerText::Cp1251References(lines.join(u"\r\n"_s));
}

// Differs from the notices in more than the block names: the form version is 1.02, Документ has no
// attributes, and the file name is written as given, with its extension if it has one.
QString ProposalText(
    const TNoticeData& d, const QString& ident, const QString& signatureBase64, const QString& programVersion)
{
    QStringList lines;
    lines << u"<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>"_s
          << u"<Файл"_s + A(u"ИдФайл"_s, ident) + A(u"ВерсПрог"_s, programVersion) + A(u"ВерсФорм"_s, u"1.02"_s) + u'>'
          << u"<Документ>"_s << u"<УчастЭДО"_s + A(u"ИдУчастЭДО"_s, d.ownId) + u'>'
          << u"<ЮЛ"_s + A(u"НаимОрг"_s, d.ownOrganization) + A(u"ИННЮЛ"_s, d.ownInn) + A(u"КПП"_s, d.ownKpp) + u"/>"_s
          << u"</УчастЭДО>"_s << u"<СвПредАн>"_s << u"<СведАнФайл"_s + A(u"ИмяАнФайла"_s, d.receivedFile) + u'>'
          << u"<ЭЦПАнФайл>"_s + XML_Value(signatureBase64) + u"</ЭЦПАнФайл>"_s << u"</СведАнФайл>"_s
          << u"<ТекстПредАн>"_s + XML_Value(d.text) + u"</ТекстПредАн>"_s << u"</СвПредАн>"_s
          << u"<НапрПредАн"_s + A(u"ИдУчастЭДО"_s, d.senderId) + u'>'
          << u"<ЮЛ"_s + A(u"НаимОрг"_s, d.senderOrganization) + A(u"ИННЮЛ"_s, d.senderInn) + A(u"КПП"_s, d.senderKpp)
            + u"/>"_s
          << u"</НапрПредАн>"_s;
    // The signer may be left out, but not half given: the schema wants the family and first names.
    if (!d.family.trimmed().isEmpty() || !d.firstName.trimmed().isEmpty()) {
        // The position attribute has its full name Должность here, while the notices use Должн.
        lines << u"<Подписант"_s + Optional(u"Должность"_s, d.position) + u'>'
              << u"<ФИО"_s + A(u"Фамилия"_s, d.family) + A(u"Имя"_s, d.firstName)
                + Optional(u"Отчество"_s, d.patronymic) + u"/>"_s
              << u"</Подписант>"_s;
    }
    lines << u"</Документ>"_s << u"</Файл>"_s;
    return AnswerText::Cp1251References(lines.join(u"\r\n"_s));
}

// Joins the executable's base name and the version with a blank; programFileName plays no part in
// it.
QString NoticeProgramVersion(const TDocumentServices& env)
{
    return QString::fromUtf16(AppPaths::ExeBaseName) + u' ' + env.programVersion;
}

// This call and the two after it only choose the kind; checks, outputs and failures are those of
// Create.
bool Create_IZVPOL(const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText)
{
    return Create(TNoticeKind::Receipt, env, data, written, errorText);
}

bool Create_UVUTOCH(const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText)
{
    return Create(TNoticeKind::Clarification, env, data, written, errorText);
}

bool Create_PRANNUL(const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText)
{
    return Create(TNoticeKind::CancellationProposal, env, data, written, errorText);
}
