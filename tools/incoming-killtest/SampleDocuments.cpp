/*
 * Writes a made-up УПД seller title whose file name, inner ИдФайл and returned GUID agree, and
 * gives back its path, or an empty string when the file cannot be opened or written.
 */
#include "SampleDocuments.h"

#include "Cp1251.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

QString WriteSampleDocument(
    const QString& folder, int number, const QString& sender, const QString& recipient, int bytes, QString* guid)
{
    const QString id = Get_Guid();
    if (guid)
        *guid = id;
    const QString name = u"ON_SCHFDOPPR_"_s + recipient + u'_' + sender + u"_20240315_"_s + id;
    QString text = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\""_s + name
        + u"\" ВерсФорм=\"5.01\" ВерсПрог=\"Склад 2.4\">\r\n<СвУчДокОбор ИдОтпр=\""_s + sender + u"\" ИдПол=\""_s
        + recipient + u"\"/>\r\n<Документ КНД=\"1115131\" Функция=\"СЧФДОП\">\r\n<СвСчФакт НомерСчФ=\"Н-"_s
        + QString::number(number) + u"\" ДатаСчФ=\"15.03.2024\" КодОКВ=\"643\">\r\n"_s
        + u"<СвПрод><ИдСв><СвЮЛУч НаимОрг=\"ООО &quot;Северная Звезда&quot;\" ИННЮЛ=\"7701234567\"/></ИдСв></СвПрод>\r\n"_s
        + u"<СвПокуп><ИдСв><СвЮЛУч НаимОрг=\"ООО Покупатель\" ИННЮЛ=\"7702345678\"/></ИдСв></СвПокуп>\r\n"_s
        + u"</СвСчФакт>\r\n<ТаблСчФакт>\r\n"_s;
    // Counts characters, which equal bytes here because windows-1251 uses one byte for each. The
    // line that crosses the limit is kept whole and the closing part follows, so the file ends up
    // somewhat larger than `bytes`; a limit below the header's length gives no goods lines. The
    // totals stay fixed whatever the number of lines.
    for (int line = 1; text.size() < bytes; ++line) {
        text += u"<СведТов НомСтр=\""_s + QString::number(line)
            + u"\" НаимТов=\"Товар для проверки обмена\" ОКЕИ_Тов=\"796\" КолТов=\"1\" ЦенаТов=\"100.00\" "
              "СтТовБезНДС=\"100.00\" НалСт=\"20%\" СтТовУчНал=\"120.00\"/>\r\n"_s;
    }
    text += u"<ВсегоОпл СтТовБезНДСВсего=\"100.00\" СтТовУчНалВсего=\"120.00\"><СумНалВсего><СумНал>20.00</СумНал>"
            "</СумНалВсего></ВсегоОпл>\r\n</ТаблСчФакт>\r\n</Документ>\r\n</Файл>\r\n"_s;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + u".xml"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Cp1251::encode(text)) < 0)
        return {};
    return path;
}
