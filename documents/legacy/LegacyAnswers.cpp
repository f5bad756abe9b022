/*
 * Builds the receiving side's answers to two seller titles, the act of works and the ТОРГ-12
 * waybill, as XML text and passes them on for sending. Each function checks the participant
 * identifiers, makes a new identifier for the answer, takes details from the seller's file to
 * refer back to it, and adds the signer from the own profile. The text is composed in memory, and
 * SaveCheckAndHandOver then describes the file, its schema check and its parent document to
 * SendOutgoing. A failure before that call returns false with nothing saved.
 */
#include "LegacyAnswers.h"

#include "AnswerTextXml.h"
#include "HandOverRecords.h"

#include "Cp1251.h"
#include "DocKinds.h"
#include "FnsSchema.h"
#include "LegacyAct.h"
#include "LegacyText.h"
#include "OutgoingFile.h"
#include "TCF1HandOver.h"
#include "UNIT_XML.h"
#include "Unit_Convert.h"
#include "Unit_Dates.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace AnswerText;

namespace {

const QString kBlank = u" "_s;

// The signer of the own side: an INN of 12 digits is an entrepreneur's, which the schemas take only as ИП.
void OwnSigner(TextXml& x, const TUserProfile& p, bool positionAsTag)
{
    x.open(u"Подписант"_s);
    // The length of the INN alone decides the form. An entrepreneur is written without a position,
    // and `positionAsTag` has no effect on that branch.
    if (p.INN.trimmed().size() == 12) {
        x.open(u"ИП"_s, A(u"ИННФЛ"_s, p.INN));
        x.leaf(u"ФИО"_s, Fio(p.Family, p.FirstName, p.Patronymic));
        x.close(u"ИП"_s);
    } else {
        // The flag chooses between the helpers Tag and A for the position, and below for the parts
        // of the name. The act passes false and the waybill true.
        x.open(
            u"ЮЛ"_s, A(u"ИННЮЛ"_s, p.INN) + (positionAsTag ? Tag(p.Position, u"Должн"_s) : A(u"Должн"_s, p.Position)));
        x.leaf(u"ФИО"_s,
            positionAsTag ? Tag(p.Family, u"Фамилия"_s) + Tag(p.FirstName, u"Имя"_s) + Tag(p.Patronymic, u"Отчество"_s)
                          : Fio(p.Family, p.FirstName, p.Patronymic));
        x.close(u"ЮЛ"_s);
    }
    x.close(u"Подписант"_s);
}

void OperatorBlock(TextXml& x)
{
    x.leaf(u"СвОЭДОтпрСФ"_s,
        A(u"НаимОрг"_s, QString::fromUtf16(kOperatorName)) + A(u"ИННЮЛ"_s, QString::fromUtf16(kOperatorInn))
            + A(u"ИдЭДОСФ"_s, QString::fromUtf16(kOperatorCode)));
}

} // namespace

// Saves the answer's text, checks it against its schema and hands it over. A schema error is logged with
// the whole text, since the text is gone with the per-run folder by the time anyone looks.
namespace {

// How one answer is saved, checked and handed over.
struct TAnswerOut
{
    // The file's identifier: the file is <tempDir><id>.xml and is handed over under that name.
    QString id;
    // The same GUID that ends `id`, so the record and the file name agree.
    QString guid;
    // Empty: the schema is the one the file's namespace names.
    QString xsd;
    // The kind of the answer itself; `parentType` and `parentGuid` name the seller's title it
    // answers.
    DocKind type;
    // The author is the own side, that is the recipient of the document being answered.
    QString author;
    QString recipient;
    DocKind parentType;
    QString parentGuid;
    // The log line before a schema error; empty: the file's path.
    QString checkTitle;
    // A schema error is also shown under this caption.
    QString noticeCaption;
    // Put directly before the error in the notice, so it has to bring its own colon and blank.
    QString noticePrefix;
};

// Saves the answer's text, checks it against its schema and hands it over. A schema error is logged with
// the whole text, since the text is gone with the per-run folder by the time anyone looks.
bool SaveCheckAndHandOver(
    const TDocumentServices& env, const QString& text, const TAnswerOut& out, QString& errorText, QString* written)
{
    TOutgoingTexts texts;
    // The list must come back with at least one entry, because the notice is inserted after the
    // first.
    texts.checkFailed = LoggedSchemaFailure(out.checkTitle);
    // Shown between the error and the text.
    texts.checkFailed.insert(
        texts.checkFailed.begin() + 1, {TToldTo::Notify, out.noticePrefix + u"{error}"_s, out.noticeCaption, 30});
    TOutgoing outgoing;
    // The parts are joined as they are, so `tempDir` must end with its separator.
    outgoing.file = env.tempDir + out.id + u".xml"_s;
    outgoing.write = TextWriter(text);
    outgoing.composed = text;
    outgoing.xsd = out.xsd;
    // The two answers in this code name their schema, so they take the Named check; an empty name
    // leaves the choice to the file's namespace.
    outgoing.check = out.xsd.isEmpty() ? TSchemaCheck::Outgoing : TSchemaCheck::Named;
    const TCF1Document doc = HandOverRecords::OwnFile(
        out.id, out.guid, out.type, {out.author, out.recipient, out.parentType, out.parentGuid});
    return SendOutgoing(env, texts, outgoing, doc, errorText, written);
}

} // namespace

bool CreateXML_ACT_Accept(const TDocumentServices& env, const TDocument& document, QString& errorText, QString* written)
{
    // ACT_Read clears this blank, so it lasts only through the checks before it.
    errorText = kBlank;
    if (document.FILETYPE != DocKinds::SellerTitleOf(DocKinds::Family::LegacyAct)) {
        errorText = u"Не поддерживается"_s;
        return false;
    }
    // Checked ahead of ACT_Read, whose own message would show the path instead of naming the
    // title.
    if (!QFileInfo(document.FilePath).isFile()) {
        errorText = u"Не найден файл: АКТ.Титул исполнителя"_s;
        return false;
    }
    TACT_Info act;
    if (!ACT_Read(document.FilePath, act, errorText))
        return false;
    // The answer refers to the act as a whole and lists no works, so the data set is released at
    // once.
    act.Works.reset();
    act.GUID = document.FILEGUID;
    // The identifiers become part of the file's name and of the XML, so they are checked before
    // either is made.
    if (!CheckParticipantIds({act.ИдПок, act.ИдОтпр}, errorText))
        return false;
    TUserProfile p;
    if (!AnswerProfile(env, act.ИдПок, p, errorText))
        return false;

    // Taken once, so that the date in the identifier, the document's date and time and the date of
    // acceptance cannot differ around midnight. It is UTC, not local time.
    const QDateTime t = NowUtc(env);
    const QString guid = env.newGuid();
    // The own side comes first, then the executor. On 5 March 2015 the date part reads 20150305.
    const QString id
        = u"DP_ZAKTPRM_"_s + act.ИдПок + u'_' + act.ИдОтпр + u'_' + t.toString(u"yyyyMMdd"_s) + u'_' + guid;

    TextXml x;
    x.open(u"Файл"_s, A(u"ИдФайл"_s, id) + A(u"ВерсПрог"_s, ProgramVersion(env)) + A(u"ВерсФорм"_s, u"5.01"_s));
    // The answer travels the other way, so the buyer of the executor's title is the sender here.
    x.open(u"СвУчДокОбор"_s, A(u"ИдОтпр"_s, act.ИдПок) + A(u"ИдПок"_s, act.ИдОтпр));
    OperatorBlock(x);
    x.close(u"СвУчДокОбор"_s);
    x.open(u"Документ"_s,
        A(u"КНД"_s, u"1175007"_s) + A(u"ДатаДок"_s, t.toString(u"dd.MM.yyyy"_s))
            + A(u"ВремДок"_s, t.toString(u"hh.mm.ss"_s)));
    // This element and the leaf inside it share the name СвАктИ. The leaf is complete in itself,
    // so the later close belongs to this outer one.
    x.open(u"СвАктИ"_s, A(u"НаимПервДок"_s, u"Акт о выполнении работ (оказании услуг)"_s));
    x.leaf(u"ИдАктИ"_s,
        A(u"ИдФайлАктИ"_s, act.ИдФайл) + A(u"ДатаДокАктИ"_s, act.ДатаДок) + A(u"ВремДокАктИ"_s, act.ВремДок));
    x.leaf(u"СвАктИ"_s, Tag(act.НомАкт, u"НомАкт"_s) + A(u"ДатаАкт"_s, act.ДатаАкт));
    x.open(u"Принял"_s, A(u"ДатаЗаказ"_s, t.toString(u"dd.MM.yyyy"_s)));
    x.open(u"ПодписьЗаказ"_s, Tag(p.Position, u"Должность"_s));
    x.leaf(u"ФИО"_s, Fio(p.Family, p.FirstName, p.Patronymic));
    x.close(u"ПодписьЗаказ"_s);
    x.close(u"Принял"_s);
    x.close(u"СвАктИ"_s);
    OwnSigner(x, p, false);
    x.close(u"Документ"_s);
    x.close(u"Файл"_s);
    // The values are matched to the fields of TAnswerOut by position. Several neighbours are plain
    // strings, so a changed order would still compile and swap them silently.
    return SaveCheckAndHandOver(env, x.result(),
        {id, guid, XsdFile(QString::fromUtf16(XSD_DP_ZAKTPRM)), DocKinds::BuyerTitleOf(document.FILETYPE), act.ИдПок,
            act.ИдОтпр, document.FILETYPE, document.FILEGUID,
            u"АКТ. Титул заказчика. Проверка XML по схеме. Ошибка: "_s, u"АКТ. Титул заказчика"_s, u"Ошибка: "_s},
        errorText, written);
}

bool CreateXML_TORG12_Accept(const TDocumentServices& env, const TDocument& document, const TWarrant_info& warrant,
    const TSigner& consignee, const QDateTime& receiptDate, const TSigner& acceptingPerson, QString& errorText,
    QString* written)
{
    using LegacyText::Attr;
    errorText.clear();
    const QDateTime t = NowUtc(env);
    const QString guid = env.newGuid();
    // The sides come from the document's record here, whereas the act takes them from its file.
    const QString own = document.ID_RECIPIENT;
    const QString seller = document.ID_AUTHOR;
    if (!CheckParticipantIds({own, seller}, errorText))
        return false;
    const QString id = u"DP_PTORG12_"_s + own + u'_' + seller + u'_' + t.toString(u"yyyyMMdd"_s) + u'_' + guid;

    const QString source = XmlFileText(document.FilePath);
    const QString sellerId = Attr(source, u" ИдФайл"_s);
    // Limited to the opening tag, so the date and time used for the reference are those of the
    // document itself.
    const QString head = CopyStrBetween(source, u"<Документ"_s, u">"_s) + kBlank;
    const QString number = Attr(source, u" НомТН"_s);
    const QString date = Attr(source, u" ДатаТН"_s);

    TextXml x;
    x.open(u"Файл"_s, A(u"ИдФайл"_s, id) + A(u"ВерсПрог"_s, ProgramVersion(env)) + A(u"ВерсФорм"_s, u"5.01"_s));
    x.open(u"СвУчДокОбор"_s, A(u"ИдОтпр"_s, seller) + A(u"ИдПок"_s, own));
    OperatorBlock(x);
    x.close(u"СвУчДокОбор"_s);
    x.open(u"Документ"_s,
        A(u"КНД"_s, u"1175005"_s) + A(u"ДатаДок"_s, t.toString(u"dd.MM.yyyy"_s))
            + A(u"ВремДок"_s, t.toString(u"hh.mm.ss"_s)));
    x.leaf(u"ИдТНО"_s,
        A(u"ИдФайлТН"_s, sellerId) + A(u"ДатаДокТН"_s, Attr(head, u"ДатаДок"_s))
            + A(u"ВремДокТН"_s, Attr(head, u"ВремДок"_s)));
    x.open(u"СвТНП"_s,
        A(u"НаимПервДок"_s, u"Товарная накладная"_s) + A(u"ОКУДПервДок"_s, u"0330212"_s) + A(u"НомФорм"_s, u"ТОРГ-12"_s)
            + Tag(number, u"НомТН"_s) + A(u"ДатаТН"_s, date));
    x.open(u"ПолучилГруз"_s, A(u"ДатаПолуч"_s, receiptDate.toString(u"dd.MM.yyyy"_s)));
    // The organisation decides whether there is a warrant at all; a number or date without it is
    // not written.
    if (!warrant.Organisation.trimmed().isEmpty()) {
        x.open(u"Доверенность"_s, Tag(warrant.Number, u"НомДоверен"_s) + Tag(warrant.Date, u"ДатаДоверен"_s));
        const TSigner& by = warrant.Issuer;
        const QString byAttrs = Tag(warrant.Organisation, u"НаимОргКем"_s) + Tag(by.Position, u"ДолжнКем"_s)
            + Tag(warrant.Info, u"ДопСведКем"_s);
        // Without a surname the issuer is still written, as organisation and position only. The
        // holder below is left out completely in that case.
        if (!by.Фамилия.trimmed().isEmpty()) {
            x.open(u"ВыданаКем"_s, byAttrs);
            x.leaf(u"ФИО"_s, Tag(by.Фамилия, u"Фамилия"_s) + Tag(by.Имя, u"Имя"_s) + Tag(by.Отчество, u"Отчество"_s));
            x.close(u"ВыданаКем"_s);
        } else {
            x.leaf(u"ВыданаКем"_s, byAttrs);
        }
        const TSigner& to = warrant.Holder;
        if (!to.Фамилия.trimmed().isEmpty()) {
            x.open(u"ВыданаКому"_s, Tag(to.Position, u"Должн"_s));
            x.leaf(u"ФИО"_s, Tag(to.Фамилия, u"Фамилия"_s) + Tag(to.Имя, u"Имя"_s) + Tag(to.Отчество, u"Отчество"_s));
            x.close(u"ВыданаКому"_s);
        }
        x.close(u"Доверенность"_s);
    }
    // A person without a surname gets no element, even when the position is filled.
    const auto person = [&x](const QString& name, const TSigner& s) {
        if (s.Фамилия.trimmed().isEmpty())
            return;
        x.open(name, Tag(s.Position, u"Должность"_s));
        x.leaf(u"ФИО"_s, Tag(s.Фамилия, u"Фамилия"_s) + Tag(s.Имя, u"Имя"_s) + Tag(s.Отчество, u"Отчество"_s));
        x.close(name);
    };
    // The order of writing is the reverse of the parameters. Both are TSigner, so a mix-up would
    // compile and put each person under the other's element.
    person(u"ГрузПринял"_s, acceptingPerson);
    person(u"ГрузПолучил"_s, consignee);
    x.close(u"ПолучилГруз"_s);
    x.close(u"СвТНП"_s);
    // The profile is needed only for the signer; if it fails here, the text built so far is just
    // dropped.
    TUserProfile p;
    if (!AnswerProfile(env, own, p, errorText))
        return false;
    OwnSigner(x, p, true);
    x.close(u"Документ"_s);
    x.close(u"Файл"_s);
    const DocKind waybill = DocKinds::SellerTitleOf(DocKinds::Family::LegacyTorg12);
    return SaveCheckAndHandOver(env, x.result(),
        {id, guid, XsdFile(QString::fromUtf16(XSD_DP_PTORG12)), DocKinds::BuyerTitleOf(waybill), own, seller, waybill,
            document.FILEGUID, u"ТОРГ12.Титул покупателя. Проверка XML по схеме. Ошибка: "_s,
            u"ТОРГ12. Титул покупателя"_s, u"Проверка документа:"_s},
        errorText, written);
}
