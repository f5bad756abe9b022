#include "LegacyAnswers.h"

#include "Cp1251.h"
#include "DocKinds.h"
#include "FnsSchema.h"
#include "LegacyAct.h"
#include "LegacyText.h"
#include "TCF1HandOver.h"
#include "UNIT_XML.h"
#include "Unit_Convert.h"
#include "Unit_DataModule.h"
#include "Unit_Dates.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kBlank = u" "_s;

// The answer's text as it is composed: one element per line, CR LF, leaves self-closed.
class TextXml
{
public:
    TextXml() { m_lines << u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>"_s; }

    void open(const QString& name, const QString& attributes = {}) { m_lines << u'<' + tag(name, attributes) + u'>'; }
    void leaf(const QString& name, const QString& attributes = {})
    {
        m_lines << u'<' + tag(name, attributes) + u"/>"_s;
    }
    void text(const QString& name, const QString& content, const QString& attributes = {})
    {
        m_lines << u'<' + tag(name, attributes) + u'>' + content + u"</"_s + name + u'>';
    }
    void close(const QString& name) { m_lines << u"</"_s + name + u'>'; }

    // Characters that windows-1251 lacks become character references: saved as "?" they would change a
    // name inside a signed document without a word.
    QString result() const
    {
        const QString text = m_lines.join(u"\r\n"_s) + u"\r\n"_s;
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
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

private:
    static QString tag(const QString& name, const QString& attributes)
    {
        const QString a = attributes.trimmed();
        return a.isEmpty() ? name : name + kBlank + a;
    }
    QStringList m_lines;
};

// An attribute written whatever its value (the schema requires it), escaped.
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

// The signer of the own side: an INN of 12 digits is an entrepreneur's, which the schemas take only as ИП.
void OwnSigner(TextXml& x, const TUserProfile& p, bool positionAsTag)
{
    x.open(u"Подписант"_s);
    if (p.INN.trimmed().size() == 12) {
        x.open(u"ИП"_s, A(u"ИННФЛ"_s, p.INN));
        x.leaf(u"ФИО"_s, Fio(p.Family, p.FirstName, p.Patronymic));
        x.close(u"ИП"_s);
    } else {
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

QString ProgramVersion(const TAnswerEnvironment& env)
{
    return u"Quillvane.Exchange "_s + env.programVersion;
}

void Log(const TAnswerEnvironment& env, const QString& line)
{
    if (env.log)
        env.log(line);
}

} // namespace

bool CheckParticipantIds(const QStringList& ids, QString& error)
{
    for (const QString& id : ids) {
        if (!IsValidParticipantId(id)) {
            error = u"Некорректный идентификатор участника ЭДО ["_s + id + u']';
            return false;
        }
    }
    return true;
}

bool AnswerProfile(const TAnswerEnvironment& env, const QString& id, TUserProfile& profile, QString& error)
{
    if (!env.profile) {
        error = u"Нет доступа к профилю пользователя ЭДО ["_s + id + u']';
        return false;
    }
    return env.profile(id, profile, error);
}

bool AnswerHandOver(const TAnswerEnvironment& env, const TCF1Document& doc, QString& error)
{
    if (!env.handOver) {
        error = u"Передача документа недоступна"_s;
        return false;
    }
    QString cf1;
    return env.handOver(doc, error, cf1);
}

namespace {

// How one answer is saved, checked and handed over.
struct TAnswerOut
{
    // The file's identifier: the file is <tempDir><id>.xml and is handed over under that name.
    QString id;
    QString guid;
    // Empty: the schema is the one the file's namespace names.
    QString xsd;
    int type = 0;
    QString author;
    QString recipient;
    int parentType = 0;
    QString parentGuid;
    // The log line before a schema error; empty: the file's path.
    QString checkTitle;
    // A schema error is also shown, under this caption, when there is one.
    QString noticeCaption;
    QString noticePrefix;
};

// Saves the answer's text, checks it against its schema and hands it over. A schema error is logged with
// the whole text, since the text is gone with the per-run folder by the time anyone looks.
bool SaveCheckAndHandOver(
    const TAnswerEnvironment& env, const QString& text, const TAnswerOut& out, QString& errorText, QString* written)
{
    const QString file = env.tempDir + out.id + u".xml"_s;
    if (!Save_Text(text, file, errorText))
        return false;
    if (written)
        *written = file;
    if (!Check_MSXML(errorText))
        return false;
    QString xsd;
    if (out.xsd.isEmpty() ? !CheckOutgoingXml(file, xsd, errorText) : !Check_XML(file, out.xsd, errorText)) {
        Log(env, (out.checkTitle.isEmpty() ? u"Проверка по схеме: "_s + file + u"\r\n"_s : out.checkTitle) + errorText);
        if (!out.noticeCaption.isEmpty() && env.notify)
            env.notify(out.noticeCaption, out.noticePrefix + errorText, 30);
        Log(env, u"Содержимое файла: "_s + text);
        return false;
    }
    TCF1Document doc;
    doc.FileAddress = file;
    doc.FileGUID = out.guid;
    doc.FileName = out.id + u".xml"_s;
    doc.PrimeDocType = out.type;
    doc.IdAuthor = out.author;
    doc.IdRecipient = out.recipient;
    doc.ParentType = out.parentType;
    doc.ParentGUID = out.parentGuid;
    return AnswerHandOver(env, doc, errorText);
}

} // namespace

TAnswerEnvironment AnswerEnvironmentOf(TDM& dm)
{
    TAnswerEnvironment env;
    env.profile = [&dm](const QString& id, TUserProfile& profile, QString& error) {
        return Get_UserFromProfile(dm.Awp.CDS_Users(), id, profile, error);
    };
    env.handOver = [&dm](const TCF1Document& doc, QString& error, QString& cf1) {
        return dm.HandOver.CreateCF1(doc, error, cf1);
    };
    env.tempDir = dm.TempDir;
    env.nowUtc = [] { return LocalToUTC(); };
    env.newGuid = [] { return Get_Guid(); };
    env.notify = [&dm](const QString& caption, const QString& text, int seconds) {
        dm.Show_Inf_Form(caption, text, 0, seconds);
    };
    env.log = [](const QString& line) { TDM::Log(line); };
    env.programVersion = FileVersion();
    return env;
}

void add_tag(const QString& value, const QString& attributeName, QString& text)
{
    const QString trimmed = value.trimmed();
    text = trimmed.isEmpty() ? QString() : attributeName + u"=\""_s + XML_Value(trimmed) + u"\" "_s;
}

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
    const auto block = [&](const QString& name) { return CopyStrBetween(text, u'<' + name, u"</"_s + name + u'>'); };
    const QString seller = block(u"СвПрод"_s) + kBlank + block(u"Продавец"_s) + kBlank;
    if (!seller.trimmed().isEmpty()) {
        organization = Attr(seller, u"НаимОрг"_s).trimmed();
        inn = Attr(seller, u"ИННЮЛ"_s) + Attr(seller, u"ИННФЛ"_s);
        kpp = Attr(seller, u"КПП"_s);
    }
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

bool CreateXML_ACT_Accept(
    const TAnswerEnvironment& env, const TDocument& document, QString& errorText, QString* written)
{
    errorText = kBlank;
    if (document.FILETYPE != DocKinds::SellerTitleOf(DocKinds::Family::LegacyAct)) {
        errorText = u"Не поддерживается"_s;
        return false;
    }
    if (!QFileInfo(document.FilePath).isFile()) {
        errorText = u"Не найден файл: АКТ.Титул исполнителя"_s;
        return false;
    }
    TACT_Info act;
    if (!ACT_Read(document.FilePath, act, errorText))
        return false;
    act.Works.reset();
    act.GUID = document.FILEGUID;
    if (!CheckParticipantIds({act.ИдПок, act.ИдОтпр}, errorText))
        return false;
    TUserProfile p;
    if (!AnswerProfile(env, act.ИдПок, p, errorText))
        return false;

    const QDateTime t = env.nowUtc();
    const QString guid = env.newGuid();
    const QString id
        = u"DP_ZAKTPRM_"_s + act.ИдПок + u'_' + act.ИдОтпр + u'_' + t.toString(u"yyyyMMdd"_s) + u'_' + guid;

    TextXml x;
    x.open(u"Файл"_s, A(u"ИдФайл"_s, id) + A(u"ВерсПрог"_s, ProgramVersion(env)) + A(u"ВерсФорм"_s, u"5.01"_s));
    x.open(u"СвУчДокОбор"_s, A(u"ИдОтпр"_s, act.ИдПок) + A(u"ИдПок"_s, act.ИдОтпр));
    OperatorBlock(x);
    x.close(u"СвУчДокОбор"_s);
    x.open(u"Документ"_s,
        A(u"КНД"_s, u"1175007"_s) + A(u"ДатаДок"_s, t.toString(u"dd.MM.yyyy"_s))
            + A(u"ВремДок"_s, t.toString(u"hh.mm.ss"_s)));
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
    return SaveCheckAndHandOver(env, x.result(),
        {id, guid, XsdFolder() + QString::fromUtf16(XSD_DP_ZAKTPRM), 31, act.ИдПок, act.ИдОтпр, 30, document.FILEGUID,
            u"АКТ. Титул заказчика. Проверка XML по схеме. Ошибка: "_s, u"АКТ. Титул заказчика"_s, u"Ошибка: "_s},
        errorText, written);
}

bool CreateXML_TORG12_Accept(const TAnswerEnvironment& env, const TDocument& document, const TWarrant_info& warrant,
    const TSigner& consignee, const QDateTime& receiptDate, const TSigner& acceptingPerson, QString& errorText,
    QString* written)
{
    using LegacyText::Attr;
    errorText.clear();
    const QDateTime t = env.nowUtc();
    const QString guid = env.newGuid();
    const QString own = document.ID_RECIPIENT;
    const QString seller = document.ID_AUTHOR;
    if (!CheckParticipantIds({own, seller}, errorText))
        return false;
    const QString id = u"DP_PTORG12_"_s + own + u'_' + seller + u'_' + t.toString(u"yyyyMMdd"_s) + u'_' + guid;

    const QString source = Get_Text(document.FilePath);
    const QString sellerId = Attr(source, u" ИдФайл"_s);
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
    if (!warrant.Organisation.trimmed().isEmpty()) {
        x.open(u"Доверенность"_s, Tag(warrant.Number, u"НомДоверен"_s) + Tag(warrant.Date, u"ДатаДоверен"_s));
        const TSigner& by = warrant.Issuer;
        const QString byAttrs = Tag(warrant.Organisation, u"НаимОргКем"_s) + Tag(by.Position, u"ДолжнКем"_s)
            + Tag(warrant.Info, u"ДопСведКем"_s);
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
    const auto person = [&x](const QString& name, const TSigner& s) {
        if (s.Фамилия.trimmed().isEmpty())
            return;
        x.open(name, Tag(s.Position, u"Должность"_s));
        x.leaf(u"ФИО"_s, Tag(s.Фамилия, u"Фамилия"_s) + Tag(s.Имя, u"Имя"_s) + Tag(s.Отчество, u"Отчество"_s));
        x.close(name);
    };
    person(u"ГрузПринял"_s, acceptingPerson);
    person(u"ГрузПолучил"_s, consignee);
    x.close(u"ПолучилГруз"_s);
    x.close(u"СвТНП"_s);
    TUserProfile p;
    if (!AnswerProfile(env, own, p, errorText))
        return false;
    OwnSigner(x, p, true);
    x.close(u"Документ"_s);
    x.close(u"Файл"_s);
    return SaveCheckAndHandOver(env, x.result(),
        {id, guid, XsdFolder() + QString::fromUtf16(XSD_DP_PTORG12), 51, own, seller, 50, document.FILEGUID,
            u"ТОРГ12.Титул покупателя. Проверка XML по схеме. Ошибка: "_s, u"ТОРГ12. Титул покупателя"_s,
            u"Проверка документа:"_s},
        errorText, written);
}

bool CreateXML_DP_UVUTOCH(const TAnswerEnvironment& env, const TDocument& document, const QString& reason,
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
    const QDateTime t = env.nowUtc();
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
    if (fileSender.compare(document.ID_AUTHOR, Qt::CaseInsensitive) != 0) {
        errorText = u"Выявлена ошибка при сравнении идентификаторов получателя уведомления (["_s + document.ID_AUTHOR
            + u"],["_s + fileSender + u"])"_s;
        return false;
    }
    errorText.clear();

    TextXml x;
    x.open(u"Файл"_s, A(u"ИдФайл"_s, id) + A(u"ВерсФорм"_s, u"1.03"_s) + A(u"ВерсПрог"_s, ProgramVersion(env)));
    x.open(u"Документ"_s, A(u"КНД"_s, u"1115113"_s));
    x.open(u"УчастЭДО"_s, A(u"ИдУчастЭДО"_s, own));
    if (p.INN.trimmed().size() == 12) {
        x.open(u"ИП"_s, A(u"ИННФЛ"_s, p.INN));
        x.leaf(u"ФИО"_s, Fio(p.Family, p.FirstName, p.Patronymic));
        x.close(u"ИП"_s);
    } else {
        x.leaf(u"ЮЛ"_s, A(u"НаимОрг"_s, p.Organization) + A(u"ИННЮЛ"_s, p.INN) + A(u"КПП"_s, p.KPP));
    }
    x.close(u"УчастЭДО"_s);
    x.open(u"СвУведУточ"_s, A(u"ДатаПол"_s, t.toString(u"dd.MM.yyyy"_s)) + A(u"ВремяПол"_s, t.toString(u"hh.mm.ss"_s)));
    x.open(u"СведПолФайл"_s, A(u"ИмяПолФайла"_s, QFileInfo(document.FILENAME).completeBaseName()));
    x.text(u"ЭППолФайл"_s, signature);
    x.close(u"СведПолФайл"_s);
    x.text(u"ТекстУведУточ"_s, XML_Value(reason));
    x.close(u"СвУведУточ"_s);
    x.open(u"ОтпрДок"_s, A(u"ИдУчастЭДО"_s, sender));
    if (inn.size() == 10) {
        x.leaf(u"ЮЛ"_s, A(u"НаимОрг"_s, organization) + A(u"ИННЮЛ"_s, inn) + A(u"КПП"_s, kpp));
    } else {
        x.open(u"ИП"_s, A(u"ИННФЛ"_s, inn));
        x.leaf(u"ФИО"_s, Fio(family, firstName, patronymic));
        x.close(u"ИП"_s);
    }
    x.close(u"ОтпрДок"_s);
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
    return SaveCheckAndHandOver(env, x.result(),
        {id, guid, {}, 70, own, sender, document.FILETYPE, document.FILEGUID, {}, {}, {}}, errorText, written);
}
