#include "AppPaths.h"
#include "PacketFixture.h"
#include "StoreFixture.h"
#include "TCheckNewDocs.h"
#include "TServiceRequests.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using PacketFixture::Row;

namespace {

const QString kUpd21 = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                       "<Файл ИдФайл=\"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_X\" ВерсФорм=\"5.01\">\r\n"
                       "<Документ КНД=\"1115131\" Функция=\"СЧФДОП\"><СвСчФакт НомерСчФ=\"15\" ДатаСчФ=\"01.02.2021\">"
                       "</СвСчФакт><ТаблСчФакт><ВсегоОпл СтТовУчНалВсего=\"120.50\"></ВсегоОпл></ТаблСчФакт>"
                       "</Документ></Файл>"_s;

TEST(CheckNames, RenameProtocol)
{
    // A name as found in the folder; what the leftover pass renames it to (empty: not a leftover); the work
    // name it is then read under; the name it lands under in the processed folder.
    const struct
    {
        QString name, extension, leftover, work, done;
    } cases[] = {
        {u"N.CF2"_s, u".CF2"_s, u""_s, u"N.work.wait"_s, u"N.CF2"_s},
        {u"N.CF1.ok"_s, u".CF1.ok"_s, u""_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"N.CF1.OK"_s, u".CF1.ok"_s, u""_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"N.work.wait"_s, u".CF2"_s, u"N.work.CF2"_s, u"N.work.wait"_s, u"N.CF2"_s},
        {u"N.CF1.work.wait"_s, u".CF1.ok"_s, u"N.CF1.OK"_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"N.work.work.finish"_s, u".CF2"_s, u"N.work.work.CF2"_s, u"N.work.wait"_s, u"N.CF2"_s},
        {u"N.CF1.work.work.finish"_s, u".CF1.ok"_s, u"N.CF1.ok.work.CF1.ok"_s, u"N.CF1.work.wait"_s, u"N.CF1.ok"_s},
        {u"20240506.123.CF2"_s, u".CF2"_s, u""_s, u"20240506.123.work.wait"_s, u"20240506.123.CF2"_s},
    };
    for (const auto& c : cases) {
        QString listed = c.name;
        if (!c.leftover.isEmpty()) {
            listed = TCheckNewDocs::LeftoverName(c.name, c.extension);
            EXPECT_EQ(listed, c.leftover) << c.name.toStdString();
        }
        const QString work = TCheckNewDocs::WorkName(listed);
        EXPECT_EQ(work, c.work) << c.name.toStdString();
        EXPECT_EQ(TCheckNewDocs::DoneName(work, c.extension), c.done) << c.name.toStdString();
    }
}

TEST(CheckUpdate, NewerBuildOnlyWhenTheUpdateFileSaysSo)
{
    TempHome home;
    const QString update = home.path(u"Quillvane.Exchange.update"_s);
    const struct
    {
        QString running, update;
        bool exists;
        bool newer;
    } cases[] = {
        {u"7"_s, u"8"_s, true, true},
        {u"8"_s, u"8"_s, true, false},
        {u"9"_s, u"8"_s, true, false},
        {u"7"_s, u""_s, true, false}, // no version: build 0
        {u""_s, u"3"_s, true, true}, // a running program without a build number counts as 0
        {u"7"_s, u"8"_s, false, false},
    };
    for (const auto& c : cases) {
        QFile::remove(update);
        if (c.exists) {
            QFile f(update);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TCheckNewDocs::Hooks hooks;
        hooks.buildOf = [&](const QString& file) { return file.isEmpty() ? c.running : c.update; };
        TCheckNewDocs check(hooks);
        EXPECT_EQ(check.Check_UpdateApp(update), c.newer) << c.running.toStdString() << " " << c.update.toStdString();
    }
}

TEST(CheckDescription, KindWords)
{
    const struct
    {
        int type;
        const char16_t* word;
    } cases[] = {{20, u"Счёт-фактура"}, {180, u"Счёт-фактура"}, {21, u"УПД"}, {24, u"УПД"}, {183, u"УПД"}, {162, u""},
        {25, u"Кор.счёт-фактура"}, {26, u"УКД"}, {29, u"УКД"}, {33, u"АКТ"}, {50, u"Товарная накладная"},
        {59, u"Товарная накладная"}, {165, u"КСчФ"}, {175, u"КСчФ.Прослеживаемость"}, {185, u"КСчФ.Маркировка"},
        {70, u""}, {0, u""}};
    for (const auto& c : cases)
        EXPECT_EQ(TCheckNewDocs::KindWord(c.type), QString::fromUtf16(c.word)) << c.type;
}

class CheckNewDocsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QDir().mkpath(cf1);
        QDir().mkpath(cf2);
        check.SetStore(&store);
        check.SetExchangeFolders({cf1, cf2});
    }

    // A document with its signature and the packet naming them, in `folder`.
    QString deliver(const QString& folder, const QString& packetName, const QString& guid = Get_Guid(),
        int resultCode = 0, const QString& message = u"OK"_s)
    {
        const QString name = u"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_"_s + guid + u".xml"_s;
        write(folder + name, Cp1251::encode(kUpd21));
        write(folder + name + u".sig"_s, QByteArray(600, 's'));
        Row r {{u"file_address"_s, folder + name}, {u"file_address_sig"_s, folder + name + u".sig"_s},
            {u"file_name"_s, name}, {u"file_guid"_s, guid}, {u"parent_guid"_s, u""_s}, {u"parent_type"_s, u"0"_s},
            {u"primedoctype"_s, u"21"_s}, {u"resultcode"_s, QString::number(resultCode)}, {u"resultmsg"_s, message},
            {u"id_author"_s, u"2VQ200"_s}, {u"id_recipient"_s, u"2VQ100"_s}, {u"dt_send"_s, u"20210201T101500"_s}};
        write(folder + packetName, PacketFixture::Packet({r}), 120);
        return guid;
    }

    void write(const QString& path, const QByteArray& bytes, int ageSeconds = 0)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        if (ageSeconds > 0)
            f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }

    QString processed(const QString& folder, const QString& name) const
    {
        return folder + u"Обработанные/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u'/' + name;
    }

    bool turn(const QString& folder, const QString& extension)
    {
        QString errorText, userText;
        return check.Task_ReadDirCF(folder, extension, errorText, userText);
    }

    qint64 docs(const QString& guid) { return count(u"SELECT COUNT(*) FROM DOCS WHERE FILEGUID = :GUID"_s, guid); }

    QString cf1 = home.path(u"CF1/"_s);
    QString cf2 = home.path(u"CF2/"_s);
    QStringList messages;
    QList<std::pair<int, int>> progress;
    TCheckNewDocs::Hooks hooks(bool withMessages = true)
    {
        TCheckNewDocs::Hooks h;
        h.progress = [this](int n, int i) { progress.append({n, i}); };
        if (withMessages)
            h.userMessage = [this](const QString& text) { messages << text; };
        return h;
    }

    TCheckNewDocs check {hooks()};
};

TEST_F(CheckNewDocsTest, DeliveredPacketIsImportedAndMovedUnderItsOwnName)
{
    const QString guid = deliver(cf2, u"A.CF2"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"A.CF2"_s)));
    EXPECT_FALSE(QFileInfo::exists(cf2 + u"A.CF2"_s));
    EXPECT_FALSE(QFileInfo::exists(cf2 + u"A.work.wait"_s));
    EXPECT_EQ(progress, (QList<std::pair<int, int>> {{1, 1}}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CheckNewDocsTest, LeftoversOfAnInterruptedTurnAreReadAgain)
{
    const QString incoming = deliver(cf2, u"B.work.wait"_s);
    const QString result = deliver(cf1, u"C.CF1.work.wait"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_TRUE(turn(cf1, u".CF1.ok"_s));
    EXPECT_EQ(docs(incoming), 1);
    EXPECT_EQ(docs(result), 1);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"B.CF2"_s)));
    EXPECT_TRUE(QFileInfo::exists(processed(cf1, u"C.CF1.ok"_s)));
}

TEST_F(CheckNewDocsTest, TooSmallPacketIsSetAsideUnlessStillBeingWritten)
{
    write(cf2 + u"old.CF2"_s, QByteArray(99, ' '), 120);
    write(cf2 + u"fresh.CF2"_s, QByteArray(10, ' '));
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    const QStringList bad = QDir(cf2).entryList({u"old.CF2_*.bad"_s}, QDir::Files);
    ASSERT_EQ(bad.size(), 1) << QDir(cf2).entryList().join(u' ').toStdString();
    EXPECT_EQ(bad.first().size(), QStringLiteral("old.CF2_yyyyMMdd hhmmsszzz.bad").size());
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"fresh.CF2"_s)) << "waits under its own name for the next turn";

    // The writer finishes; the set-aside one is never read again.
    write(cf2 + u"fresh.CF2"_s, QByteArray(99, ' '), 120);
    progress.clear();
    turn(cf2, u".CF2"_s);
    EXPECT_EQ(progress.size(), 1);
    EXPECT_EQ(QDir(cf2).entryList({u"*.bad"_s}, QDir::Files).size(), 2);
}

TEST_F(CheckNewDocsTest, PacketThatCannotBeLoadedStaysAndIsTriedAtEveryTurn)
{
    write(cf2 + u"broken.CF2"_s, "<DATAPACKET Version=\"2.0\"><METADATA>" + QByteArray(200, ' '), 120);
    for (int i = 0; i < 3; ++i) {
        progress.clear();
        EXPECT_FALSE(turn(cf2, u".CF2"_s));
        EXPECT_EQ(progress.size(), 1) << "read again at turn " << i;
        EXPECT_TRUE(QFileInfo::exists(cf2 + u"broken.work.wait"_s));
    }
    EXPECT_TRUE(messages.isEmpty()) << "a read error is for the log, not the user";

    // Truncated while its writer is still at it: it waits without an error.
    write(cf2 + u"growing.CF2"_s, "<DATAPACKET Version=\"2.0\"><METADATA>" + QByteArray(200, ' '));
    QString errorText, userText;
    EXPECT_FALSE(check.Task_ReadDirCF(cf2, u".CF2"_s, errorText, userText));
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"growing.CF2"_s));
    EXPECT_FALSE(errorText.contains(u"growing"_s)) << errorText.toStdString();
}

TEST_F(CheckNewDocsTest, RefusedDuplicateHandOverIsDescribedToTheUser)
{
    const QString guid = deliver(cf1, u"D.CF1.ok"_s, Get_Guid(), 7, u"Ошибка: дублирование документа"_s);
    EXPECT_TRUE(turn(cf1, u".CF1.ok"_s));
    EXPECT_EQ(docs(guid), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].startsWith(u"Документ УПД № 15 от 01.02.2021 не отправлен, т.к. этот документ уже был "
                               "отправлен ранее, проверьте в Исходящих. \r\n\r\nОшибка: дублирование документа"_s))
        << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(
        AppPaths::ProgramSubdir(u"Errors"_s) + QDate::currentDate().toString(u"yyyy.MM.dd"_s) + u"/D.CF1.ok"_s));
    EXPECT_TRUE(QFileInfo::exists(processed(cf1, u"D.CF1.ok"_s))) << "a refusal is a result like any other";
}

TEST_F(CheckNewDocsTest, MissingDocumentIsReportedOnceAndStoredWhenItArrives)
{
    const QString guid = deliver(cf2, u"E.CF2"_s);
    const QString file = cf2 + u"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_"_s + guid + u".xml"_s;
    const QString kept = file + u".kept"_s;
    ASSERT_TRUE(QFile::rename(file, kept));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(turn(cf2, u".CF2"_s));
        EXPECT_EQ(docs(guid), 0);
    }
    ASSERT_EQ(messages.size(), 1) << "the same failure is shown once, not at every turn";
    EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].startsWith(u"Документ  не отправлен. "_s)) << "nothing to describe without the file";

    ASSERT_TRUE(QFile::rename(kept, file));
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"E.CF2"_s)));
}

TEST_F(CheckNewDocsTest, NoRenameReplacesAFileThatIsThere)
{
    // The same packet name delivered twice in one day keeps both processed copies.
    deliver(cf2, u"F.CF2"_s);
    turn(cf2, u".CF2"_s);
    deliver(cf2, u"F.CF2"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"F.CF2"_s)));
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"F_2.CF2"_s)));

    // A leftover whose packet name is taken waits beside it instead of replacing it.
    write(cf2 + u"G.work.CF2"_s, "new", 120);
    write(cf2 + u"G.work.wait"_s, "old");
    QString ignored, userText;
    check.Task_ReadDirCF(cf2, u".CF2"_s, ignored, userText);
    QFile g(cf2 + u"G.work.wait"_s);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), "old");
}

TEST_F(CheckNewDocsTest, FailedMoveLeavesAFinishMarkThatIsReadAgain)
{
    const QString guid = deliver(cf2, u"H.CF2"_s);
    write(cf2 + u"Обработанные"_s, "not a folder");
    EXPECT_FALSE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1);
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"H.work.work.finish"_s));

    QFile::remove(cf2 + u"Обработанные"_s);
    EXPECT_TRUE(turn(cf2, u".CF2"_s));
    EXPECT_EQ(docs(guid), 1) << "stored again, still once";
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"H.CF2"_s)));
}

TEST_F(CheckNewDocsTest, AtMostAThousandPacketsPerTurn)
{
    // Refused results touch no table, so a thousand of them are quick.
    const QByteArray packet = PacketFixture::Packet({{{u"file_address"_s, cf1 + u"x.xml"_s},
        {u"file_name"_s, u"x.xml"_s}, {u"file_guid"_s, Get_Guid()}, {u"parent_guid"_s, u""_s},
        {u"parent_type"_s, u"0"_s}, {u"primedoctype"_s, u"80"_s}, {u"resultcode"_s, u"1"_s}, {u"resultmsg"_s, u"нет"_s},
        {u"id_author"_s, u"2VQ1"_s}, {u"id_recipient"_s, u"2VQ2"_s}}});
    for (int i = 0; i < 1001; ++i)
        write(cf1 + QString::number(100000 + i) + u".CF1.ok"_s, packet, 120);
    TCheckNewDocs quiet {hooks(false)};
    quiet.SetStore(&store);
    quiet.SetExchangeFolders({cf1, cf2});
    QString errorText, userText;
    EXPECT_TRUE(quiet.Task_ReadDirCF(cf1, u".CF1.ok"_s, errorText, userText));
    ASSERT_EQ(progress.size(), 1000);
    EXPECT_EQ(progress.back(), std::make_pair(1000, 1000));
    EXPECT_EQ(QDir(cf1).entryList({u"*.CF1.ok"_s}, QDir::Files).size(), 1);
}

TEST_F(CheckNewDocsTest, TurnStopsBeforeTheNextFileWhenTold)
{
    deliver(cf2, u"I1.CF2"_s);
    deliver(cf2, u"I2.CF2"_s);
    bool stop = false;
    TCheckNewDocs::Hooks h;
    h.terminated = [&] { return stop; };
    h.progress = [&](int, int) { stop = true; };
    TCheckNewDocs stoppable {h};
    stoppable.SetStore(&store);
    stoppable.SetExchangeFolders({cf1, cf2});
    QString errorText, userText;
    stoppable.Task_ReadDirCF(cf2, u".CF2"_s, errorText, userText);
    EXPECT_TRUE(QFileInfo::exists(processed(cf2, u"I1.CF2"_s)));
    EXPECT_TRUE(QFileInfo::exists(cf2 + u"I2.CF2"_s));
}

TEST_F(CheckNewDocsTest, TurnAppliesDirectoryAnswersThenResultsThenIncoming)
{
    const QString requests = home.path(u"Requests/"_s);
    QDir().mkpath(requests);
    write(requests + u"R.AWPR1.SU100"_s,
        PacketFixture::Packet(
            {{u"u"_s, u"string"_s}, {u"o"_s, u"string"_s}}, {{{u"u"_s, u"200"_s}, {u"o"_s, u"ООО Поставщик"_s}}}),
        120);
    const QString result = deliver(cf1, u"J.CF1.ok"_s);
    const QString incoming = deliver(cf2, u"K.CF2"_s);
    TUsersDirectory users(db, {[&] { return requests; }, {}, {}});
    TCheckNewDocs turnCheck {hooks(false)};
    const bool newer = turnCheck.Execute(
        TCheckNewDocs::kStartCode, 0, {cf1, cf2, requests, requests + u"Quillvane.Exchange.update"_s}, store, users);
    EXPECT_FALSE(newer);
    EXPECT_EQ(docs(result), 1);
    EXPECT_EQ(docs(incoming), 1);
    EXPECT_EQ(
        scalar(u"SELECT ORGANIZATION FROM USERS WHERE ID_USER = :GUID"_s, u"2VQ200"_s).toString(), u"ООО Поставщик"_s);
    EXPECT_EQ(progress.size(), 2);
}

} // namespace
