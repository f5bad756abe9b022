#include "ClarificationNotice.h"
#include "TextAnswerFixture.h"
#include "Unit_FS.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using ClarificationNotice = LegacyAnswers;

TEST_F(ClarificationNotice, WrittenAsTypedFromTheSendersFile)
{
    TDocument card = Card(kTorg, 50);
    QFile sig(card.FilePath + u".sig"_s);
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.write("signature");
    sig.close();
    QString error, written;
    EXPECT_FALSE(CreateXML_DP_UVUTOCH(env, card, QString(), error));
    EXPECT_EQ(error, u"Введите описание причины отказа."_s);
    // A reason of blanks only is not empty: it is written as typed.
    ASSERT_TRUE(CreateXML_DP_UVUTOCH(env, card, u"  "_s, error, &written)) << qPrintable(error + log.join(u'\n'));
    EXPECT_TRUE(Get_Text(written).contains(u"<ТекстУведУточ>  </ТекстУведУточ>"_s));

    ASSERT_TRUE(CreateXML_DP_UVUTOCH(env, card, u"Цена < договорной & \"дата\""_s, error, &written))
        << qPrintable(error + log.join(u'\n'));
    QString text = Get_Text(written);
    EXPECT_TRUE(text.contains(u"<ТекстУведУточ>Цена &lt; договорной &amp; &quot;дата&quot;</ТекстУведУточ>"_s));
    EXPECT_TRUE(text.contains(u"<ЭППолФайл>c2lnbmF0dXJl</ЭППолФайл>"_s));
    EXPECT_TRUE(text.contains(u"<СведПолФайл ИмяПолФайла=\"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-"
                              "A4B5-C6D7E8F90A1B\">"_s));
    EXPECT_TRUE(text.contains(u"<ЮЛ НаимОрг=\"ООО Поставщик\" ИННЮЛ=\"7701234560\" КПП=\"770101001\"/>"_s));
    EXPECT_TRUE(written.startsWith(env.tempDir + u"DP_UVUTOCH_2VQ2002_2VQ1001_20240325_"_s));
    EXPECT_EQ(handed.PrimeDocType, DocKind::FromStored(70));
    EXPECT_EQ(handed.ParentType, DocKind::FromStored(50));

    // A sender with a 12-digit INN is an entrepreneur, named without the patronymic it lacks.
    QString source = Get_Text(card.FilePath);
    source.replace(u"<СвЮЛ НаимОрг=\"ООО Поставщик\" ИННЮЛ=\"7701234560\" КПП=\"770101001\"/>"_s,
        u"<СвФЛ ИННФЛ=\"500100732259\"/>"_s);
    source.replace(u"<ФИО Фамилия=\"Иванов\" Имя=\"Иван\" Отчество=\"Иванович\"/>\r\n      </ЮЛ>"_s,
        u"<ФИО Фамилия=\"Иванов\" Имя=\"Иван\"/>\r\n      </ЮЛ>"_s);
    ASSERT_TRUE(Save_Text(source, card.FilePath, error));
    ASSERT_TRUE(CreateXML_DP_UVUTOCH(env, card, u"Причина"_s, error, &written)) << qPrintable(error + log.join(u'\n'));
    text = Get_Text(written);
    EXPECT_TRUE(text.contains(u"<ИП ИННФЛ=\"500100732259\">\r\n<ФИО Фамилия=\"Иванов\" Имя=\"Иван\"/>\r\n</ИП>"_s))
        << qPrintable(text);

    // The file's sender must be the card's author, letter case aside.
    card.ID_AUTHOR = u"2vq2002"_s;
    EXPECT_TRUE(CreateXML_DP_UVUTOCH(env, card, u"Причина"_s, error)) << qPrintable(error);
    card.ID_AUTHOR = u"2VQ9999"_s;
    EXPECT_FALSE(CreateXML_DP_UVUTOCH(env, card, u"Причина"_s, error));
    EXPECT_EQ(error, u"Выявлена ошибка при сравнении идентификаторов получателя уведомления ([2VQ9999],[2VQ2002])"_s);
    card.ID_AUTHOR = u"../x"_s;
    EXPECT_FALSE(CreateXML_DP_UVUTOCH(env, card, u"Причина"_s, error));
}

// An answer its check refuses is told in its own words, logged with its whole text and not handed over.

} // namespace
