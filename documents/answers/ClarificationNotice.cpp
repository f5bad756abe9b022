/*
 * Composes a clarification notice element by element and passes it on to be written and handed
 * over. CreateXML_DP_UVUTOCH first gathers what can fail: the reason, both IDs, the signature
 * beside the document, the own profile and the sender's details. The own side comes from the
 * profile, the sender's side from Get_AuthorInfo, which cuts it out of the received file's raw
 * text. The two sources meet in a check that the file names the same sender as the document
 * record.
 */
#include "ClarificationNotice.h"

#include "AnswerTextXml.h"
#include "DocKinds.h"
#include "HandOverRecords.h"
#include "LegacyText.h"
#include "OutgoingFile.h"
#include "UNIT_XML.h"
#include "Unit_Convert.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace AnswerText;

namespace {

const QString kBlank = u" "_s;

} // namespace

// The result rests on the sender ID alone, so true may come with an empty organisation, INN or
// name. errorText is filled before the search and stays filled on success, so the caller has to
// clear it.
bool Get_AuthorInfo(const QString& fileName, QString& senderId, QString& inn, QString& kpp, QString& organization,
    QString& family, QString& firstName, QString& patronymic, QString& errorText)
{
    using LegacyText::Attr;
    errorText = u"Не найдены сведения по автору исходного документа: \r\n"_s + fileName;
    if (!QFileInfo(fileName).isFile()) {
        errorText = u"Не найден файл: "_s + fileName;
        return false;
    }
    const QString text = Get_Text(fileName);
    senderId = Attr(CopyStrBetween(text, u"<СвУчДокОбор"_s, u">"_s) + kBlank, u"ИдОтпр"_s);
    // The opening mark leaves out the closing bracket, so that the element's own attributes stay
    // inside the cut.
    const auto block = [&](const QString& name) { return CopyStrBetween(text, u'<' + name, u"</"_s + name + u'>'); };
    const QString seller = block(u"СвПрод"_s) + kBlank + block(u"Продавец"_s) + kBlank;
    // The added blanks keep this string from ever being empty, hence the trim before the test.
    if (!seller.trimmed().isEmpty()) {
        organization = Attr(seller, u"НаимОрг"_s).trimmed();
        inn = Attr(seller, u"ИННЮЛ"_s) + Attr(seller, u"ИННФЛ"_s);
        kpp = Attr(seller, u"КПП"_s);
    }
    // A filled block here replaces what the seller gave, and Исполнитель, read last, wins over
    // Поставщик.
    for (const QString& name : {u"Поставщик"_s, u"Исполнитель"_s}) {
        const QString party = block(name);
        if (party.trimmed().isEmpty())
            continue;
        const QString p = party + kBlank;
        organization = Attr(p, u"НаимОрг"_s);
        inn = Attr(p, u"ИННЮЛ"_s) + Attr(p, u"ИННФЛ"_s);
        kpp = Attr(p, u"КПП"_s);
    }
    const QString signer = block(u"Подписант"_s) + kBlank;
    family = Attr(signer, u"Фамилия"_s);
    firstName = Attr(signer, u"Имя"_s);
    patronymic = Attr(signer, u"Отчество"_s);
    return !senderId.isEmpty();
}

bool CreateXML_DP_UVUTOCH(const TDocumentServices& env, const TDocument& document, const QString& reason,
    QString& errorText, QString* written)
{
    errorText.clear();
    // Only an empty reason is refused: blanks are what the user typed, and the notice carries them as they are.
    if (reason.isEmpty()) {
        errorText = u"Введите описание причины отказа."_s;
        return false;
    }
    const QString own = document.ID_RECIPIENT;
    const QString sender = document.ID_AUTHOR;
    if (!CheckParticipantIds({own, sender}, errorText))
        return false;
    // Taken once, so the date in the identifier and the time of receipt cannot disagree. At UTC+3,
    // 00:30 on 1 March 2024 gives 20240229 in the identifier and 29.02.2024, 21.30.00 in the
    // notice.
    const QDateTime t = NowUtc(env);
    QString signature;
    if (!BinFileToBase64Text(document.FilePath + u".sig"_s, signature, errorText))
        return false;
    const QString guid = env.newGuid();
    TUserProfile p;
    if (!AnswerProfile(env, own, p, errorText))
        return false;
    const QString id = u"DP_UVUTOCH_"_s + sender + u'_' + own + u'_' + t.toString(u"yyyyMMdd"_s) + u'_' + guid;

    QString fileSender, inn, kpp, organization, family, firstName, patronymic;
    if (!Get_AuthorInfo(
            document.FilePath, fileSender, inn, kpp, organization, family, firstName, patronymic, errorText))
        return false;
    // The notice is addressed by the record's ID but filled with the file's names, so both must
    // mean one participant; letter case does not count.
    if (fileSender.compare(document.ID_AUTHOR, Qt::CaseInsensitive) != 0) {
        errorText = u"Выявлена ошибка при сравнении идентификаторов получателя уведомления (["_s + document.ID_AUTHOR
            + u"],["_s + fileSender + u"])"_s;
        return false;
    }
    // Drops the message Get_AuthorInfo leaves behind even when it succeeds.
    errorText.clear();

    TextXml x;
    x.open(u"Файл"_s, A(u"ИдФайл"_s, id) + A(u"ВерсФорм"_s, u"1.03"_s) + A(u"ВерсПрог"_s, ProgramVersion(env)));
    x.open(u"Документ"_s, A(u"КНД"_s, u"1115113"_s));
    x.open(u"УчастЭДО"_s, A(u"ИдУчастЭДО"_s, own));
    // An INN of 12 characters marks an entrepreneur; any other length is written as an
    // organisation.
    if (p.INN.trimmed().size() == 12) {
        x.open(u"ИП"_s, A(u"ИННФЛ"_s, p.INN));
        x.leaf(u"ФИО"_s, Fio(p.Family, p.FirstName, p.Patronymic));
        x.close(u"ИП"_s);
    } else {
        x.leaf(u"ЮЛ"_s, A(u"НаимОрг"_s, p.Organization) + A(u"ИННЮЛ"_s, p.INN) + A(u"КПП"_s, p.KPP));
    }
    x.close(u"УчастЭДО"_s);
    x.open(u"СвУведУточ"_s, A(u"ДатаПол"_s, t.toString(u"dd.MM.yyyy"_s)) + A(u"ВремяПол"_s, t.toString(u"hh.mm.ss"_s)));
    // Only the last extension is dropped: a.b.xml is named a.b.
    x.open(u"СведПолФайл"_s, A(u"ИмяПолФайла"_s, QFileInfo(document.FILENAME).completeBaseName()));
    x.text(u"ЭППолФайл"_s, signature);
    x.close(u"СведПолФайл"_s);
    x.text(u"ТекстУведУточ"_s, XML_Value(reason));
    x.close(u"СвУведУточ"_s);
    x.open(u"ОтпрДок"_s, A(u"ИдУчастЭДО"_s, sender));
    // The default is the reverse of the own side's: just a 10-character INN makes an organisation,
    // and any other length takes the entrepreneur branch.
    if (inn.size() == 10) {
        x.leaf(u"ЮЛ"_s, A(u"НаимОрг"_s, organization) + A(u"ИННЮЛ"_s, inn) + A(u"КПП"_s, kpp));
    } else {
        x.open(u"ИП"_s, A(u"ИННФЛ"_s, inn));
        x.leaf(u"ФИО"_s, Fio(family, firstName, patronymic));
        x.close(u"ИП"_s);
    }
    x.close(u"ОтпрДок"_s);
    // The signer is looked up by the own ID as well; a failure here still comes before anything is
    // sent.
    TUserProfile signer;
    if (!AnswerProfile(env, own, signer, errorText))
        return false;
    x.open(u"Подписант"_s, Tag(signer.Position, u"Должн"_s));
    x.leaf(u"ФИО"_s, Fio(signer.Family, signer.FirstName, signer.Patronymic));
    x.close(u"Подписант"_s);
    x.close(u"Документ"_s);
    x.close(u"Файл"_s);
    // Written into the per-run folder, which goes at exit, under the name it is handed over with; the schema
    // is the one its namespace names.
    TOutgoingTexts texts;
    texts.checkFailed = LoggedSchemaFailure();
    TOutgoing outgoing;
    outgoing.file = env.tempDir + id + u".xml"_s;
    outgoing.composed = x.result();
    outgoing.write = TextWriter(outgoing.composed);
    // The record repeats the GUID that ends the identifier. The own ID goes first here, while the
    // identifier starts with the addressee's.
    const TCF1Document doc = HandOverRecords::OwnFile(
        id, guid, DocKinds::ClarificationNotice, {own, sender, document.FILETYPE, document.FILEGUID});
    return SendOutgoing(env, texts, outgoing, doc, errorText, written);
}
