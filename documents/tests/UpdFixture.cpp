/*
 * Builds a full seller record and its buyer's answer in memory, and turns a list of key names into
 * a probe page and a filled page back into values. The records are returned by value, so a test
 * can change fields of its own copy and the next call starts afresh. The expected strings of the
 * print tests are spelled out from these literals, so a value changed here has to be changed there
 * too. A probe goes through Probe, then the renderer, then ReadProbe, which relies on the exact
 * line shape that Probe writes.
 */
#include "UpdFixture.h"

#include "FnsSampleGoods.h"

#include <QMap>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace UpdFixture {

namespace {
// All three arguments are QString, so a swapped order compiles and shows up only as a wrong name
// on the page.
TPersonFullName name(const QString& family, const QString& first, const QString& patronymic)
{
    return {family, first, patronymic};
}
} // namespace

TSCHFDOPPR Seller()
{
    TSCHFDOPPR r;
    // The recipient's id stands before the sender's, in agreement with ИдПол and ИдОтпр below.
    // SellerFile() ends in the same id.
    r.ИдФайл = u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
    r.ВерсФорм = u"5.01"_s;
    r.ВерсПрог = u"Склад 2.4"_s;
    r.ИдОтпр = u"2VQ1001"_s;
    r.ИдПол = u"2VQ2002"_s;
    r.СвОЭДОтпр = {u"7799000012"_s, u"2VQ"_s, u"ООО Халворн"_s};
    r.КНД = u"1115125"_s;
    r.Функция = u"СЧФДОП"_s;
    r.ПоФактХЖ = u"Документ об отгрузке"_s;
    r.НаимДокОпр = u"Счет-фактура и документ об отгрузке"_s;
    r.ДатаИнфПр = u"15.03.2024"_s;
    r.ВремИнфПр = u"10.42.17"_s;
    r.НаимЭконСубСост = u"ООО Звезда, ИНН/КПП 7701234567/770101001"_s;
    r.ОснДоверОргСост = u"Доверенность № 7"_s;

    TSCHFDOPPR_InvoiceInfo& i = r.СвСчФакт;
    i.НомерСчФ = u"УТ-0157"_s;
    i.ДатаСчФ = u"15.03.2024"_s;
    i.КодОКВ = u"643"_s;
    i.СвПрод.ОКПО = u"12345678"_s;
    i.СвПрод.ИдСв.СвЮЛУч = {u"ООО Звезда"_s, u"7701234567"_s, u"770101001"_s};
    i.СвПрод.Адрес.Индекс = u"125009"_s;
    i.СвПрод.Адрес.КодРегион = u"77"_s;
    i.СвПрод.Адрес.Город = u"Москва"_s;
    i.СвПрод.Адрес.Улица = u"ул. Тверская"_s;
    i.СвПрод.Адрес.Дом = u"7"_s;
    i.СвПрод.Контакт = {u"+7 495 1234567"_s, u"sales@zvezda.example"_s};
    i.СвПрод.БанкРекв = {u"40702810900000012345"_s, u"ПАО Банк"_s, u"044525225"_s, u"30101810400000000225"_s};
    // The shipper is an unregistered organisation, the consignee an entrepreneur: the three cases of the
    // party keys on one page.
    i.ГрузОтпр.СтруктПодр = u"склад 3"_s;
    i.ГрузОтпр.ИдСв.СвЮлНеУч = {u"Filiale GmbH"_s, u"без регистрации"_s};
    i.ГрузОтпр.Адрес.КодСтр = u"276"_s;
    i.ГрузОтпр.Адрес.АдрТекст = u"Berlin, Hauptstr. 1"_s;
    i.ГрузПолуч.ИнфДляУчаст = u"ворота 2"_s;
    i.ГрузПолуч.ИдСв.СвИП
        = {u"500100732259"_s, u"304500116000157"_s, u"по субботам"_s, name(u"Орлов"_s, u"Иван"_s, u"Ильич"_s)};
    // Five characters instead of six: the expected address leaves this index out and shows region
    // 07 as 7.
    i.ГрузПолуч.Адрес.Индекс = u"14170"_s;
    i.ГрузПолуч.Адрес.КодРегион = u"07"_s;
    i.ГрузПолуч.Адрес.Город = u"Нальчик"_s;
    // Entry n of the numbers belongs to entry n of ДатаПРД, so both lists need the same length.
    i.НомерПРД = QStringList {u"318"_s, u"342"_s};
    i.ДатаПРД = QStringList {u"11.03.2024"_s, u"13.03.2024"_s};
    // The empty KPP makes the page show the INN alone, without the slash.
    i.СвПокуп.ИдСв.СвЮЛУч = {u"ООО Поляна"_s, u"5001234560"_s, QString()};
    i.СвПокуп.Адрес.КодГАР = u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s;
    i.ДопСвФХЖ1.ИдГосКон = u"0373100000124000011"_s;
    i.ДопСвФХЖ1.КурсВал = u"1.0000"_s;
    // Names and values pair up by position; lists of unequal length are expected to print nothing.
    i.ИнфПолФХЖ1.Идентиф = QStringList {u"Договор"_s, u"Склад"_s};
    i.ИнфПолФХЖ1.Значен = QStringList {u"15-П"_s, u"Основной"_s};

    TInvoice_Item paper = SamplePaperRow<TInvoice_Item>();
    paper.ДопСведТов.ПрТовРаб = 1;
    paper.ДопСведТов.КодТов = u"БУМ-А4"_s;
    paper.ДопСведТов.НаимЕдИзм = u"упак"_s;
    // Copying first lets every field not set below keep the paper row's value. The row tests start
    // from this second row.
    TInvoice_Item cartridge = paper;
    cartridge.НомСтр = u"2"_s;
    cartridge.НаимТов = u"Картридж"_s;
    cartridge.КодПроисх = QStringList {u"156"_s, u"410"_s};
    cartridge.НомерТД = QStringList {u"10005030/120224/0012345/1"_s, u"10005030/120224/0012345/2"_s};
    cartridge.Идентиф = QStringList {u"Партия"_s, u"Серия"_s};
    cartridge.Значен = QStringList {u"П-03"_s, u"TN-2420"_s};
    // Replaces the whole block copied from paper, in the declaration order of its fields. The
    // leading 3 is ПрТовРаб, expected on the page as "услуга".
    cartridge.ДопСведТов = {3, u"1"_s, u"КРТ"_s, u"шт"_s, u"КИТАЙ"_s, u"6"_s, u"041000000"_s, u"062000000"_s};
    r.ТаблСчФакт.СведТов = {paper, cartridge};
    // Set by hand, not summed from the rows, yet consistent: 30200.00 + 6040.00 = 36240.00.
    r.ТаблСчФакт.СтТовБезНДСВсего = u"30200.00"_s;
    r.ТаблСчФакт.СтТовУчНалВсего = u"36240.00"_s;
    r.ТаблСчФакт.СумНалВсего = u"6040.00"_s;
    r.ТаблСчФакт.НеттоВс = u"96.5"_s;

    TInformationShippingGoods& s = r.СвПродПер.СвПер;
    s.СодОпер = u"Товары переданы"_s;
    s.ВидОпер = u"Продажа"_s;
    s.ДатаПер = u"15.03.2024"_s;
    // The second basis has neither number nor date, so one list covers both the full and the
    // shortened line.
    s.ОснПер = {{u"Договор поставки"_s, u"15-П"_s, u"01.02.2024"_s, QString()},
        {u"Заказ"_s, QString(), QString(), u"по телефону"_s}};
    s.СвЛицПер.РабОргПрод = {u"Кладовщик"_s, u"смена 2"_s, u"Приказ 12-к"_s, name(u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s)};
    s.ТранГруз.СвТранГруз = u"Автотранспорт"_s;
    s.ТранГруз.НомТранНакл = QStringList {u"ТН-4411"_s};
    s.ТранГруз.ДатаТранНакл = QStringList {u"15.03.2024"_s};
    s.ТранГруз.Перевозчик.ИдСв.СвЮЛУч = {u"ООО Путь"_s, u"7712345670"_s, u"771201001"_s};
    s.ТранГруз.Перевозчик.Адрес.Индекс = u"109012"_s;
    s.ТранГруз.Перевозчик.Адрес.КодРегион = u"77"_s;
    s.ТранГруз.Перевозчик.Адрес.Улица = u"Тверская"_s;
    s.ТранГруз.Перевозчик.Адрес.Корпус = u"2"_s;
    // The last value, the correspondent account, stays empty so that a test can check that its
    // label is left out.
    s.ТранГруз.Перевозчик.БанкРекв = {u"40702810500000098765"_s, u"АО Банк Дорожный"_s, u"044525999"_s, QString()};
    s.ДатаПерВещ = u"14.03.2024"_s;

    // The first signer is a private person, the second an organisation's employee.
    TSCHF_Signers person;
    person.ОблПолн = 1;
    person.Статус = 4;
    person.ОснПолн = u"Доверенность 3"_s;
    person.ФЛ
        = {u"77 012345678"_s, u"770123456789"_s, u"по доверенности"_s, name(u"Белова"_s, u"Анна"_s, u"Юрьевна"_s)};
    TSCHF_Signers director;
    // Powers code 5 prints the longest powers text and status 1 prints "работник организации"; the
    // expected signer rows spell out both.
    director.ОблПолн = 5;
    director.Статус = 1;
    director.ОснПолн = u"Должностные обязанности"_s;
    director.ОснПолнОрг = u"Устав"_s;
    director.ЮЛ.ИННЮЛ = u"7701234567"_s;
    director.ЮЛ.НаимОрг = u"ООО Звезда"_s;
    director.ЮЛ.Должн = u"Генеральный директор"_s;
    director.ЮЛ.ФИО = name(u"Иванов"_s, u"Алексей"_s, u"Викторович"_s);
    r.Подписант = {person, director};
    return r;
}

TSCHFDOPPOK Buyer()
{
    TSCHFDOPPOK b;
    // Sender and recipient change places against the seller's id, since the answer travels the
    // other way.
    b.ИдФайл = u"ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s;
    TBuyerInformation& i = b.ИнфПок;
    i.КНД = u"1115126"_s;
    i.ДатаИнфПок = u"18.03.2024"_s;
    i.ВремИнфПок = u"09.15.02"_s;
    i.НаимЭконСубСост = u"ООО Поляна"_s;
    i.ОснДоверОргСост = u"Доверенность 9"_s;
    i.СодФХЖ4.СвПрин.СодОпер = u"Приняты без претензий"_s;
    i.СодФХЖ4.СвПрин.ДатаПрин = u"18.03.2024"_s;
    i.СодФХЖ4.СвПрин.СвЛицПрин.РабОргПок
        = {u"Завсклад"_s, u"склад 2"_s, u"Приказ 4"_s, name(u"Смирнова"_s, u"Ольга"_s, u"Павловна"_s)};
    TSCHF_Signers signer;
    // Powers code 2 differs from both seller signers, so a mix-up of the two titles would show in
    // the text.
    signer.ОблПолн = 2;
    signer.Статус = 1;
    signer.ОснПолн = u"Устав"_s;
    signer.ЮЛ.ИННЮЛ = u"5001234560"_s;
    signer.ЮЛ.НаимОрг = u"ООО Поляна"_s;
    signer.ЮЛ.Должн = u"Директор"_s;
    signer.ЮЛ.ГосРегИПВыдДов = u"выдано 01.01.2024"_s;
    signer.ЮЛ.ФИО = name(u"Петров"_s, u"Николай"_s, u"Андреевич"_s);
    i.Подписант = {signer};
    return b;
}

TSCHFDOPPOK NoBuyer()
{
    TSCHFDOPPOK b;
    // The added signer keeps its default codes, and the tests expect the powers text of code 0 but
    // an empty status for it.
    b.ИнфПок.Подписант.resize(1);
    return b;
}

QString SellerFile()
{
    // QV_SOURCE_DIR has to be a string literal, because QStringLiteral works at compile time. The
    // file holds three goods rows, not the two of Seller().
    return QStringLiteral(QV_SOURCE_DIR)
        + u"/documents/tests/data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
}

QString BuyerFile()
{
    return QStringLiteral(QV_SOURCE_DIR)
        + u"/documents/tests/data/ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml"_s;
}

// For the name ОКВ the line is ОКВ=[#ОКВ#], which becomes ОКВ=[Российский рубль] once filled. An
// empty list gives an empty page.
QString Probe(const QStringList& names)
{
    QString probe;
    for (const QString& n : names)
        probe += n + u"=[#"_s + n + u"#]\n"_s;
    return probe;
}

QMap<QString, QString> ReadProbe(const QString& page)
{
    QMap<QString, QString> values;
    // The name ends at the first "=[" and the value runs to the last "]" of the line, so a value
    // may itself contain "=" or brackets. A dot does not match a line break, so a value spread
    // over several lines is not read back.
    static const QRegularExpression line(u"^(.+?)=\\[(.*)\\]$"_s, QRegularExpression::MultilineOption);
    auto it = line.globalMatch(page);
    while (it.hasNext()) {
        const auto m = it.next();
        // The first line of a name wins; a plain insert would let a later duplicate overwrite it.
        if (!values.contains(m.captured(1)))
            values.insert(m.captured(1), m.captured(2));
    }
    return values;
}

} // namespace UpdFixture
