/*
 * Checks the titles written in answer to a received act or TORG-12 waybill, and the clarification
 * notice: the XML text, the file name, the hand-over packet and what is logged when an answer is
 * refused. The usual path is a Card for the source title, then a CreateXML_ function, then a look
 * at the file named in written. The fixture tests share env, log, notices, handed and profile, so
 * a test that calls a creator again must clear them or allow for what the call before left. The
 * plain tests cover the participant id check, the profile lookup and the laid-out schema.
 */
#include "LegacyAnswers.h"
#include "AwpStandin.h"
#include "ClarificationNotice.h"
#include "ClientDataSet.h"
#include "FnsSchema.h"
#include "TCF1HandOver.h"
#include "TempHome.h"
#include "TextAnswerFixture.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ParticipantIds, OnlyLettersDigitsAndDashes)
{
    // A null string and a single blank are separate cases, as a check for emptiness alone would
    // let the blank through. The last id shows that lower case is accepted and that a dash may
    // stand inside.
    const struct
    {
        QString id;
        bool valid;
    } cases[] = {{u"../x"_s, false}, {QString(), false}, {u" "_s, false}, {u"2VQ 1"_s, false}, {u"a/b"_s, false},
        {u"2VQ1001"_s, true}, {u"2vq-7f3a"_s, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidParticipantId(c.id), c.valid) << qPrintable(c.id);
}

TEST(UserProfile, LooksTheOwnParticipantUp)
{
    ClientDataSet users;
    TUserProfile p;
    QString error;
    // The data set has no fields and is not created yet, so this lookup fails with the no-access
    // message. Once it holds rows, an unknown id gives the not-found message instead.
    EXPECT_FALSE(Get_UserFromProfile(users, u"2VQ1001"_s, p, error));
    EXPECT_EQ(error, u"Нет доступа к профилю пользователя ЭДО [2VQ1001]"_s);
    for (const QString& f : {u"ID_User"_s, u"UserFamily"_s, u"UserFName"_s, u"UserSName"_s, u"UserStatus"_s,
             u"Organization"_s, u"INN"_s, u"KPP"_s})
        users.AddFieldDef(f, FieldType::String, 60);
    users.CreateDataSet();
    // Row 7 comes first so that the wanted row is not the first one: a lookup that just read the
    // current row would return Фамилия 7.
    for (const QString& id : {u"7"_s, u"1001"_s}) {
        users.Append();
        users.FieldByName(u"ID_User"_s).SetAsString(id);
        users.FieldByName(u"UserFamily"_s).SetAsString(u"Фамилия "_s + id);
        users.FieldByName(u"INN"_s).SetAsString(u"5001234569"_s);
        users.Post();
    }
    users.First();
    // The rows hold 1001 without a prefix, while the id comes as 2vq1001: the lookup has to get
    // past the prefix whatever its letter case.
    ASSERT_TRUE(Get_UserFromProfile(users, u"2vq1001"_s, p, error)) << qPrintable(error);
    EXPECT_EQ(p.Family, u"Фамилия 1001"_s);
    EXPECT_EQ(users.RecNo(), 1) << "the lookup leaves the current row alone";
    EXPECT_FALSE(Get_UserFromProfile(users, u"2VQ5"_s, p, error));
    EXPECT_EQ(error, u"Не найдена информация в профиле пользователя ЭДО [2VQ5]"_s);
}

TEST_F(LegacyAnswers, TheActCustomerTitle)
{
    QString error, written;
    // The same act under type 33 is refused and under type 30 is answered, so the choice rests on
    // the card's type and not on the content of the file.
    EXPECT_FALSE(CreateXML_ACT_Accept(env, Card(kAct, 33), error));
    EXPECT_EQ(error, u"Не поддерживается"_s);

    const TDocument card = Card(kAct, 30);
    ASSERT_TRUE(CreateXML_ACT_Accept(env, card, error, &written)) << qPrintable(error + log.join(u'\n'));
    // The id is expected in three places: the ИдФайл attribute, the path on disk and the packet's
    // FileName. It can be written out here because the answer's date and GUID are the same on each
    // run.
    const QString id = u"DP_ZAKTPRM_2VQ1001_2VQ2002_20240325_"_s + kGuid;
    EXPECT_EQ(written, env.tempDir + id + u".xml"_s);
    // Windows-1251 has no letter U+0141, so the surname must carry it as a numeric reference, 321
    // in decimal. ДатаДок is the answer's own date, 25.03.2024, while ДатаДокАктИ is the act's,
    // 22.03.2024, as in the act's file name.
    const QString expected = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                             "<Файл ИдФайл=\""_s
        + id
        + u"\" ВерсПрог=\"Quillvane.Exchange 1.0.0.1\" ВерсФорм=\"5.01\">\r\n"
          "<СвУчДокОбор ИдОтпр=\"2VQ1001\" ИдПок=\"2VQ2002\">\r\n"
          "<СвОЭДОтпрСФ НаимОрг=\"ООО Халворн\" ИННЮЛ=\"7799000012\" ИдЭДОСФ=\"2VQ\"/>\r\n"
          "</СвУчДокОбор>\r\n"
          "<Документ КНД=\"1175007\" ДатаДок=\"25.03.2024\" ВремДок=\"08.05.09\">\r\n"
          "<СвАктИ НаимПервДок=\"Акт о выполнении работ (оказании услуг)\">\r\n"
          "<ИдАктИ ИдФайлАктИ=\"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D\" "
          "ДатаДокАктИ=\"22.03.2024\" ВремДокАктИ=\"11.30.00\"/>\r\n"
          "<СвАктИ НомАкт=\"А-17\" ДатаАкт=\"22.03.2024\"/>\r\n"
          "<Принял ДатаЗаказ=\"25.03.2024\">\r\n"
          "<ПодписьЗаказ Должность=\"Директор\">\r\n"
          "<ФИО Фамилия=\"&#321;укин\" Имя=\"Олег\"/>\r\n"
          "</ПодписьЗаказ>\r\n"
          "</Принял>\r\n"
          "</СвАктИ>\r\n"
          "<Подписант>\r\n"
          "<ЮЛ ИННЮЛ=\"5001234569\" Должн=\"Директор\">\r\n"
          "<ФИО Фамилия=\"&#321;укин\" Имя=\"Олег\"/>\r\n"
          "</ЮЛ>\r\n"
          "</Подписант>\r\n"
          "</Документ>\r\n"
          "</Файл>\r\n"_s;
    // The expected text is saved to a file and the bytes are compared, so a wrong encoding or
    // wrong line ends fail as well, which a comparison of decoded text could miss.
    QString golden;
    ASSERT_TRUE(Save_Text(expected, home.path(u"golden.xml"_s), golden));
    EXPECT_EQ(Bytes(written), Bytes(home.path(u"golden.xml"_s)));
    // The packet carries both kinds, 31 for the answer and 30 for the act it answers, and
    // ParentGUID ties it to the card.
    EXPECT_EQ(handed.PrimeDocType, DocKind::FromStored(31));
    EXPECT_EQ(handed.ParentType, DocKind::FromStored(30));
    EXPECT_EQ(handed.FileName, id + u".xml"_s);
    EXPECT_EQ(handed.IdAuthor, u"2VQ1001"_s);
    EXPECT_EQ(handed.IdRecipient, u"2VQ2002"_s);
    EXPECT_EQ(handed.ParentGUID, card.FILEGUID);
    // One packet after two calls: the refusal of type 33 left none.
    EXPECT_EQ(QDir(home.path(u"CF1"_s)).entryList({u"*.CF1"_s}).size(), 1);

    // A schema failure is reported and logged with the whole text.
    profile.INN = u"12"_s;
    // Only the INN has changed since this card was answered, so the failure is due to the value 12
    // that goes into the title.
    EXPECT_FALSE(CreateXML_ACT_Accept(env, card, error));
    EXPECT_TRUE(error.startsWith(u"Ошибка в XML: "_s)) << qPrintable(error);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith(u"АКТ. Титул заказчика: Ошибка: "_s));
    EXPECT_TRUE(log.last().startsWith(u"Содержимое файла: <?xml"_s));
}

// The same card is answered twice, first with an empty warrant and signers and then with filled
// ones, so that the presence of an element depends on these arguments alone.
TEST_F(LegacyAnswers, TheTorg12BuyerTitleWritesOnlyWhatItHas)
{
    const TDocument card = Card(kTorg, 50);
    QString error, written;
    TWarrant_info warrant;
    TSigner consignee, accepting;
    const QDateTime received(QDate(2024, 3, 21), QTime(0, 0));
    ASSERT_TRUE(CreateXML_TORG12_Accept(env, card, warrant, consignee, received, accepting, error, &written))
        << qPrintable(error + log.join(u'\n'));
    QString text = Get_Text(written);
    EXPECT_FALSE(text.contains(u"<Доверенность"_s));
    EXPECT_FALSE(text.contains(u"<ГрузПринял"_s));
    EXPECT_FALSE(text.contains(u"<ГрузПолучил"_s));
    // Here ИдОтпр is 2VQ2002 and ИдПок 2VQ1001, the reverse of the order in the answer's file name
    // and of the act's title.
    EXPECT_TRUE(text.contains(u"<СвУчДокОбор ИдОтпр=\"2VQ2002\" ИдПок=\"2VQ1001\">\r\n"_s));
    EXPECT_TRUE(text.contains(u"<ИдТНО ИдФайлТН=\"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-"
                              "C6D7E8F90A1B\" ДатаДокТН=\"20.03.2024\" ВремДокТН=\"10.15.00\"/>\r\n"_s));
    // The element stays even with nobody named, as it carries the date of receipt; its tags then
    // hold just a line break.
    EXPECT_TRUE(text.contains(u"<ПолучилГруз ДатаПолуч=\"21.03.2024\">\r\n</ПолучилГруз>"_s));
    EXPECT_EQ(handed.PrimeDocType, DocKind::FromStored(51));
    EXPECT_EQ(handed.ParentType, DocKind::FromStored(50));
    EXPECT_EQ(handed.FileName, u"DP_PTORG12_2VQ1001_2VQ2002_20240325_"_s + kGuid + u".xml"_s);

    warrant.Organisation = u"ООО \"Покупатель\""_s;
    warrant.Number = u"15"_s;
    warrant.Date = u"18.03.2024"_s;
    // The braces fill the signer by position: surname third, first name fourth, post sixth. An
    // empty patronymic in between must keep its place.
    warrant.Holder = {1, {}, u"Смирнов"_s, u"Сергей"_s, {}, u"Водитель"_s, {}};
    accepting = {1, {}, u"Орлова"_s, u"Мария"_s, {}, u"Кладовщик <ст.>"_s, {}};
    consignee = warrant.Holder;
    ASSERT_TRUE(CreateXML_TORG12_Accept(env, card, warrant, consignee, received, accepting, error, &written))
        << qPrintable(error + log.join(u'\n'));
    text = Get_Text(written);
    // The quotes around the buyer's name would end the attribute early if they were not escaped.
    EXPECT_TRUE(text.contains(u"<Доверенность НомДоверен=\"15\" ДатаДоверен=\"18.03.2024\">\r\n"
                              "<ВыданаКем НаимОргКем=\"ООО &quot;Покупатель&quot;\"/>\r\n"
                              "<ВыданаКому Должн=\"Водитель\">\r\n"_s))
        << qPrintable(text);
    // The argument accepting fills ГрузПринял and consignee fills ГрузПолучил. Their posts differ,
    // so a swap of the two would show.
    EXPECT_TRUE(text.contains(u"<ГрузПринял Должность=\"Кладовщик &lt;ст.&gt;\">"_s));
    EXPECT_TRUE(text.contains(u"<ГрузПолучил Должность=\"Водитель\">"_s));
}

// A waybill or an act written in UTF-8, as its declaration says, is answered with the title its windows-1251 copy
// gets.
TEST_F(LegacyAnswers, TheAnswerToATitleInUtf8)
{
    TWarrant_info warrant;
    TSigner consignee, accepting;
    const QDateTime received(QDate(2024, 3, 21), QTime(0, 0));
    // Wrapping each creator in a function of one signature lets a single loop answer both kinds,
    // though their arguments differ.
    const struct
    {
        QString file;
        int type;
        std::function<bool(const TDocument&, QString&, QString&)> answer;
        QString shows;
    } kinds[] = {
        {kTorg, 50,
            [&](const TDocument& card, QString& error, QString& written) {
                return CreateXML_TORG12_Accept(env, card, warrant, consignee, received, accepting, error, &written);
            },
            u"<ИдТНО ИдФайлТН=\"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B\""_s},
        {kAct, 30,
            [&](const TDocument& card, QString& error, QString& written) {
                return CreateXML_ACT_Accept(env, card, error, &written);
            },
            u"<ИдАктИ ИдФайлАктИ=\"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D\""_s},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(qPrintable(k.file));
        QString texts[2];
        for (const bool utf8 : {false, true}) {
            const TDocument card = Card(k.file, k.type);
            if (utf8) {
                QString text = Get_Text(card.FilePath);
                // The declaration and the bytes must change together, or the file would be decoded
                // by the wrong charset. The QFile closes at the end of this block, before the
                // answer reads the title.
                text.replace(u"encoding=\"windows-1251\""_s, u"encoding=\"UTF-8\""_s);
                QFile file(card.FilePath);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(text.toUtf8());
            }
            QString error, written;
            ASSERT_TRUE(k.answer(card, error, written)) << utf8 << qPrintable(error + log.join(u'\n'));
            texts[utf8] = Get_Text(written);
        }
        // Equal texts alone would not do: both answers could have lost the source's id in the same
        // way.
        EXPECT_TRUE(texts[0].contains(k.shows)) << qPrintable(texts[0]);
        EXPECT_EQ(texts[1], texts[0]);
    }
}

TEST_F(LegacyAnswers, ARefusedAnswerIsToldInItsOwnWords)
{
    // Without the schemas no answer can pass its check, yet the file is written before that, which
    // is why written is set in each refusal.
    ASSERT_TRUE(QDir(home.path(u"xsd"_s)).removeRecursively());
    TDocument torg = Card(kTorg, 50);
    QFile sig(torg.FilePath + u".sig"_s);
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.write("signature");
    sig.close();
    const TDocument act = Card(kAct, 30);
    const struct
    {
        const char* name;
        std::function<bool(QString&, QString*)> create;
        QString logTitle; // "{file}" is the file written
        QString notice; // empty: none
    } cases[] = {
        {"act", [&](QString& e, QString* w) { return CreateXML_ACT_Accept(env, act, e, w); },
            u"АКТ. Титул заказчика. Проверка XML по схеме. Ошибка: "_s, u"АКТ. Титул заказчика: Ошибка: "_s},
        {"torg12",
            [&](QString& e, QString* w) {
                return CreateXML_TORG12_Accept(env, torg, {}, {}, QDateTime(QDate(2024, 3, 21), QTime()), {}, e, w);
            },
            u"ТОРГ12.Титул покупателя. Проверка XML по схеме. Ошибка: "_s,
            u"ТОРГ12. Титул покупателя: Проверка документа:"_s},
        {"clarification", [&](QString& e, QString* w) { return CreateXML_DP_UVUTOCH(env, torg, u"Причина"_s, e, w); },
            u"Проверка по схеме: {file}\r\n"_s, {}},
    };
    for (const auto& c : cases) {
        // The counts of log lines and notices and the empty packet name below hold for one case
        // only, so what the case before left is cleared.
        log.clear();
        notices.clear();
        handed = {};
        QString error, written;
        EXPECT_FALSE(c.create(error, &written)) << c.name;
        ASSERT_FALSE(written.isEmpty()) << c.name;
        ASSERT_FALSE(error.isEmpty()) << c.name;
        ASSERT_EQ(log.size(), 2) << c.name << ": " << qPrintable(log.join(u'\n'));
        // The file name is known only after the call, so it is put into the title here. The same
        // error text must end the log line and the notice.
        EXPECT_EQ(log[0], QString(c.logTitle).replace(u"{file}"_s, written) + error) << c.name;
        EXPECT_EQ(log[1], u"Содержимое файла: "_s + Get_Text(written)) << c.name;
        EXPECT_EQ(notices, c.notice.isEmpty() ? QStringList() : QStringList {c.notice + error}) << c.name;
        // A refused answer must not be handed over.
        EXPECT_TRUE(handed.FileName.isEmpty()) << c.name;
    }
}

// Each answer goes to the workstation stand-in, which signs it and answers the hand-over packet.
TEST_F(LegacyAnswers, TheStandInSignsEachAnswer)
{
    AwpStandin standin(home.path(u"awp"_s));
    QString error;
    ASSERT_TRUE(standin.Setup(error)) << qPrintable(error);
    handOver.SetHooks({[&standin] { return standin.CF1Dir(); }, {}, {}, {}});
    TDocument torg = Card(kTorg, 50);
    QFile sig(torg.FilePath + u".sig"_s);
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.write("signature");
    sig.close();
    ASSERT_TRUE(CreateXML_ACT_Accept(env, Card(kAct, 30), error)) << qPrintable(error);
    ASSERT_TRUE(CreateXML_TORG12_Accept(env, torg, {}, {}, QDateTime(QDate(2024, 3, 21), QTime()), {}, error))
        << qPrintable(error);
    ASSERT_TRUE(CreateXML_DP_UVUTOCH(env, torg, u"Причина"_s, error)) << qPrintable(error);
    // The packets wait until this call, so a count of three means that each answer left one of its
    // own.
    ASSERT_EQ(standin.ProcessHandOvers(), 3);
    QList<int> types;
    for (const QString& ok : QDir(standin.CF1Dir()).entryList({u"*.CF1.ok"_s})) {
        ClientDataSet answer;
        answer.LoadFromFile(standin.CF1Dir() + ok);
        ASSERT_EQ(answer.RecordCount(), 1);
        EXPECT_EQ(answer.FieldByName(u"resultcode"_s).AsInteger(), 0)
            << qPrintable(answer.FieldByName(u"resultmsg"_s).AsString());
        types << answer.FieldByName(u"primedoctype"_s).AsInteger();
    }
    // Files are listed by name and not in the order they were made, so the types are sorted first.
    // Act and waybill give 31 and 51, which leaves 70 for the clarification notice.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (QList<int> {31, 51, 70}));
}

TEST(LegacyInstall, TheNoticeSchemaIsLaidOutUnderItsKndName)
{
    if (!QFileInfo::exists(SharedTestData(u"fns/xsd/DP_UVUTOCH_1_985_00_01_03_01.xsd"_s)))
        GTEST_SKIP() << "the shared test data (schemas) is not there";
    const QString installed = QStringLiteral(QV_PROGRAM_DIR) + u"/xsd/1115113_1.03.xsd"_s;
    ASSERT_TRUE(QFileInfo::exists(installed));
    // The two files differ in name, so their contents are compared by hash.
    EXPECT_EQ(File_SHA1_s(installed), File_SHA1_s(SharedTestData(u"fns/xsd/DP_UVUTOCH_1_985_00_01_03_01.xsd"_s)));
}

} // namespace
