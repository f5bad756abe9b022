#include "AppPaths.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "FileBytes.h"
#include "ProgramServices.h"
#include "TLocalRecipients.h"
#include "TUsersSearch.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Files.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// The code tells which field is searched by: 3 the identifier, 1 the INN, 2 the organisation, 4
// the surname, 0 nothing. That is also their precedence as the cases show it, except that a
// malformed INN stops the search whatever the identifier. So 2VQ15 gives 3 with the value 15,
// while 0 with the INN 770100000112 gives 1.
TEST(UsersSearch, RequestChoice)
{
    const struct
    {
        const char* name;
        QString id, inn, organization, surname;
        int code;
        QString value;
        QString warningStart;
        // Set where the identifier itself was refused, so that the caller empties that field; a
        // bad INN leaves the fields alone.
        bool clearId;
    } cases[] = {
        {"id with the operator code", u"2VQ15"_s, {}, {}, {}, 3, u"15"_s, {}, false},
        {"id with the code in lower case", u"2vq15"_s, {}, {}, {}, 3, u"15"_s, {}, false},
        {"bare number", u"15"_s, u"7701000001"_s, u"Ромашка"_s, u"Иванов"_s, 3, u"15"_s, {}, false},
        {"id not a number", u"abc"_s, u"7701000001"_s, {}, {}, 0, {},
            u"Поиск по указанному идентификатору [abc] не будет выполнен\r\nукажите другие"_s, true},
        {"operator code alone", u"2VQ"_s, {}, {}, {}, 0, {}, u"Поиск по указанному идентификатору [2VQ]"_s, true},
        {"11-digit INN stops even a valid id", u"2VQ15"_s, u"77010000011"_s, {}, {}, 0, {},
            u"Некорректный ИНН указан для поиска: 77010000011"_s, false},
        {"zero id falls through to the INN", u"0"_s, u"770100000112"_s, {}, {}, 1, u"770100000112"_s, {}, false},
        {"INN of an organisation", {}, u"7701000001"_s, u"Ромашка"_s, {}, 1, u"7701000001"_s, {}, false},
        {"organisation name", {}, {}, u"ООО \"Ромашка\""_s, u"Иванов"_s, 2, u"ООО \"Ромашка\""_s, {}, false},
        {"surname only", {}, {}, {}, u"Иванов"_s, 4, u"Иванов"_s, {}, false},
        {"nothing", {}, {}, {}, {}, 0, {}, u"Проверьте корректность указанных данных для поиска"_s, false},
    };
    for (const auto& c : cases) {
        const TSearchChoice choice = ChooseSearchRequest(c.id, c.inn, c.organization, c.surname);
        EXPECT_EQ(choice.code, c.code) << c.name;
        EXPECT_EQ(choice.value.toStdString(), c.value.toStdString()) << c.name;
        EXPECT_TRUE(choice.warning.startsWith(c.warningStart)) << c.name << ": " << choice.warning.toStdString();
        // Every text starts with an empty one, so the check above proves nothing for cases without
        // a warning. This one makes sure that none was given.
        EXPECT_EQ(choice.warning.isEmpty(), c.warningStart.isEmpty()) << c.name;
        EXPECT_EQ(choice.clearIdentifier, c.clearId) << c.name;
    }
}

// The search against the stand-in workstation program, with the wait shortened to a few milliseconds.
class UsersSearchRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        AwpStandin::Participant p;
        p.number = u"15"_s;
        p.family = u"Иванов"_s;
        p.firstName = u"Иван"_s;
        p.secondName = u"Иванович"_s;
        p.organization = u"ООО \"Ромашка\""_s;
        p.inn = u"7701000001"_s;
        p.kpp = u"770101001"_s;
        p.region = u"7"_s;
        p.regionName = u"Кабардино-Балкарская Республика"_s;
        p.bank = u"АО Банк"_s;
        // The stand-in's own sample directory is replaced by two participants of the test's own.
        standin.Directory().clear();
        standin.Directory().push_back(p);
        // The same record is changed and added again, so the second participant keeps the name,
        // region and bank of the first and differs in number, organisation, INN and in being
        // blocked.
        p.number = u"16"_s;
        p.organization = u"АО Заперто"_s;
        p.inn = u"7701000002"_s;
        p.active = false;
        standin.Directory().push_back(p);
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile()));
        program = std::make_unique<TProgramServices>(kStart);
        dm = std::make_unique<TDM>(*program);
        // The program's start (database, list, the incoming check) is no part of a search: left to run, it
        // would hold the event loop for as long as making the database takes.
        dm->TM_OnStart.stop();
        ASSERT_EQ(program->Awp.Get_AWP_Dir_Requests(), standin.RequestsDir());
        search = std::make_unique<TUsersSearch>(program->Requests, program->Notices, found);
        search->Warn = [this](const QString& text) { warnings << text; };
        // 40 turns of 5 ms let an unanswered search end after about 200 ms.
        search->Wait().IntervalMs = 5;
        search->Wait().Turns = 40;
        QObject::connect(search.get(), &TUsersSearch::searchFinished, [this](bool answered) {
            finished = true;
            this->answered = answered;
        });
    }

    // The search's own wait gives up after its turns, so it always finishes: no clock of the test's own.
    bool runSearch()
    {
        // A refused or unsent search returns false and starts no wait, so there is nothing to wait
        // for. The finished flag is not set back here: a second search in the same test must clear
        // it first, or the wait below would end at once.
        if (!search->btn_SearchClick())
            return false;
        WaitUntil([this] { return finished; });
        return true;
    }

    // The stand-in answers when the wait has looked `turn` times, whatever time that takes.
    void answerAtTurn(TRequestWait& wait, int turn)
    {
        // The wait is also the context object of the connection, so the connection ends with it.
        // That matters for a wait that lives only as long as one test.
        QObject::connect(&wait, &TRequestWait::progress, &wait, [this, turn](int now) {
            if (now == turn)
                standin.ProcessRequests();
        });
    }

    // Tests use an empty list in two ways: to show that nothing was sent, and that a finished
    // exchange has left no files behind.
    QStringList requestFiles() const
    {
        return QDir(standin.RequestsDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order, so the declarations must stay in this one: the
    // search goes before the data set and the services it was given, the data module before its
    // program, and the home folder last.
    TempHome home;
    AwpStandin standin {home.path(u"awp"_s)};
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    // What the search and the details request load, as their window holds it.
    ClientDataSet found;
    std::unique_ptr<TUsersSearch> search;
    QStringList warnings;
    bool finished = false;
    bool answered = false;
};

TEST_F(UsersSearchRun, AnsweredSearchShowsTheResultAndSelects)
{
    search->OrganizationINN = u" 7701000001 "_s;
    answerAtTurn(search->Wait(), 1);
    ASSERT_TRUE(runSearch());
    EXPECT_TRUE(answered);
    EXPECT_EQ(search->OrganizationINN, u"7701000001"_s) << "the edits are trimmed";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
    EXPECT_TRUE(search->ResultVisible());
    EXPECT_TRUE(search->DetailsVisible());
    ASSERT_EQ(found.RecordCount(), 1);
    EXPECT_TRUE(requestFiles().isEmpty())
        << "answer and ready signal are removed: " << requestFiles().join(u' ').toStdString();

    // Selecting turns the found row into the program's own form: the number 15 becomes 2VQ15, the
    // three name parts are joined with spaces, and the region 7 is padded to 07.
    ASSERT_TRUE(search->btn_selectClick());
    const TSelectedUser& u = search->SelectedUser;
    EXPECT_EQ(u.ID, u"2VQ15"_s);
    EXPECT_EQ(u.FullName, u"Иванов Иван Иванович"_s);
    EXPECT_EQ(u.Organization, u"ООО \"Ромашка\""_s);
    EXPECT_EQ(u.KPP, u"770101001"_s);
    EXPECT_EQ(u.RegionCode, u"07"_s);
    EXPECT_EQ(u.RegionName, u"Кабардино-Балкарская Республика"_s);
    EXPECT_EQ(u.Bank, u"АО Банк"_s);
    EXPECT_TRUE(u.CodeGAR.isEmpty());
    EXPECT_EQ(u.Texts().size(), 23);
}

// The search itself succeeds and finds the blocked participant. Only the selection is refused,
// with a ten-second notice instead of a warning, and SelectedUser stays empty.
TEST_F(UsersSearchRun, BlockedAccountIsNotChosen)
{
    search->ID_User = u"2VQ16"_s;
    answerAtTurn(search->Wait(), 1);
    ASSERT_TRUE(runSearch());
    ASSERT_EQ(found.RecordCount(), 1);
    EXPECT_FALSE(search->btn_selectClick());
    EXPECT_TRUE(search->SelectedUser.ID.isEmpty());
    // The cast is unchecked and holds only while the program's notifier is the recording one.
    auto& notes = static_cast<TRecordingNotifier&>(program->Notices.Notifier()).Entries;
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.back().text, u"Учетная запись пользователя в данный момент заблокирована"_s);
    EXPECT_EQ(notes.back().seconds, 10);
    EXPECT_TRUE(notes.back().caption.isEmpty());
}

TEST_F(UsersSearchRun, LateAnswerIsStillTaken)
{
    // Lower case and without the legal form, this still has to find ООО "Ромашка".
    search->OrganizationName = u"ромашка"_s;
    answerAtTurn(search->Wait(), 12);
    ASSERT_TRUE(runSearch());
    EXPECT_TRUE(answered);
    EXPECT_GT(search->Wait().Turn(), 1);
    EXPECT_EQ(found.RecordCount(), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

// Nobody calls ProcessRequests here, so the wait runs through all of its 40 turns and must then
// stop with exactly one warning.
TEST_F(UsersSearchRun, NoAnswerEndsWithTheMessage)
{
    search->UFN = u"Иванов"_s;
    ASSERT_TRUE(runSearch());
    EXPECT_FALSE(answered);
    EXPECT_EQ(search->Wait().Turn(), 40);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Не поступил ответ от Quillvane.АРМ.\r\n"_s));
    EXPECT_FALSE(search->ResultVisible());
    EXPECT_FALSE(search->Wait().Waiting());
}

TEST_F(UsersSearchRun, ShortReadySignalIsNotAnAnswer)
{
    search->UFN = u"Иванов"_s;
    // The click is made directly, not through runSearch, because the short file has to be put in
    // place between the start of the wait and its end, under the name which that wait gives.
    ASSERT_TRUE(search->btn_SearchClick());
    // A ready signal still being written: 100 bytes or fewer.
    writeBytes(search->Wait().OkFile(), QByteArray(100, ' '));
    WaitUntil([this] { return finished; });
    EXPECT_FALSE(answered);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Не поступил ответ"_s));
}

TEST_F(UsersSearchRun, ReadySignalWithoutAnswerShowsTheReason)
{
    search->UFN = u"Иванов"_s;
    // Request 4 is the search by surname. The handler writes no answer file and returns the code 7
    // with a text, which must reach the user as the warning.
    standin.RegisterRequest(4, [](AwpStandin&, const AwpStandin::Request&) {
        return AwpStandin::RequestResult {7, u"Сервис недоступен"_s};
    });
    answerAtTurn(search->Wait(), 1);
    ASSERT_TRUE(runSearch());
    // Answered means that the ready signal came, not that there is data: the result stays hidden.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(search->ResultVisible());
    EXPECT_EQ(warnings, QStringList {u"Сервис недоступен"_s});
    EXPECT_TRUE(requestFiles().isEmpty());
}

TEST_F(UsersSearchRun, AnswerThatIsNoPacketIsReported)
{
    search->UFN = u"Иванов"_s;
    standin.RegisterRequest(4, [](AwpStandin&, const AwpStandin::Request& r) {
        QString error;
        // The handler reports success with code 0 although the answer is unreadable, so the error
        // has to come from reading the file. EXPECT is used because ASSERT cannot stand in a
        // lambda that returns a value.
        EXPECT_TRUE(AwpStandin::WriteInPlace(r.answerFile, "garbage", error)) << error.toStdString();
        return AwpStandin::RequestResult {0, {}};
    });
    answerAtTurn(search->Wait(), 1);
    ASSERT_TRUE(runSearch());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Ошибка при чтении файла с ответом на сервисный запрос: \r\n"_s));
    EXPECT_FALSE(search->ResultVisible());
}

TEST_F(UsersSearchRun, RefusedIdentifierSendsNothing)
{
    search->ID_User = u"abc"_s;
    EXPECT_FALSE(search->btn_SearchClick());
    // The refused identifier is also wiped from the field, as the clearId cases of RequestChoice
    // ask for.
    EXPECT_TRUE(search->ID_User.isEmpty());
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(requestFiles().isEmpty());
}

TEST_F(UsersSearchRun, RequestThatCannotBeWrittenIsReported)
{
    // The requests folder is a file: nothing can be written into it.
    ASSERT_TRUE(QDir(standin.RequestsDir()).removeRecursively());
    // The folder's path ends with a separator; without it the same path can name a plain file.
    writeBytes(standin.RequestsDir().chopped(1), "x");
    search->UFN = u"Иванов"_s;
    EXPECT_FALSE(search->btn_SearchClick());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Не удалось передать сервисный запрос к Quillvane.АРМ\r\n"_s));
    EXPECT_FALSE(search->Wait().Waiting());
}

TEST_F(UsersSearchRun, OwnParticipantDetails)
{
    // btn_SelectClick returns true when the window may close at once and false when it has to stay
    // open for an answer. The steps below go from the cases that ask nothing to the one that sends
    // a request.
    TSelectUser select(program->Requests, found);
    select.Warn = [this](const QString& text) { warnings << text; };
    select.Wait().IntervalMs = 5;
    select.Wait().Turns = 40;
    bool done = false;
    QObject::connect(&select, &TSelectUser::finished, [&] { done = true; });

    TOwnUser chosen;
    chosen.ID = u"15"_s;
    // Without the flag the window closes at once and asks nothing.
    EXPECT_TRUE(select.btn_SelectClick(chosen));
    EXPECT_TRUE(requestFiles().isEmpty());

    // Nothing chosen (an empty list): nothing is asked either.
    select.RequestDetails = true;
    EXPECT_TRUE(select.btn_SelectClick(std::nullopt));
    EXPECT_TRUE(requestFiles().isEmpty());

    answerAtTurn(select.Wait(), 1);
    // Here the bare number 15 is sent and the window stays open. Its details arrive in the shared
    // data set, and finished is signalled afterwards.
    EXPECT_FALSE(select.btn_SelectClick(chosen));
    WaitUntil([&] { return done; });
    EXPECT_EQ(found.RecordCount(), 1);
    EXPECT_EQ(found.FieldByName(u"INN"_s).AsString(), u"7701000001"_s);
    EXPECT_TRUE(warnings.isEmpty());

    // A participant that is no number: nothing is sent, the wait's message all the same.
    chosen.ID = u"abc"_s;
    EXPECT_TRUE(select.btn_SelectClick(chosen));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Не поступил ответ"_s));
    EXPECT_TRUE(requestFiles().isEmpty());
}

// The directory is built from the table and the clock, and the clock from the time, so these
// members must be declared before it. SetUp gives the table its fields, without which no row could
// be added.
class LocalRecipientsTest : public ::testing::Test
{
protected:
    TempHome home;
    ClientDataSet table;
    QDateTime now {QDate(2024, 3, 15), QTime(12, 0)};
    TClock clock {now};
    TLocalRecipients directory {table, clock};
    QString error;

    void SetUp() override { TLocalRecipients::CreateTable(table); }
};

TEST_F(LocalRecipientsTest, AddedRowAndItsMarks)
{
    directory.Add();
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(u"UserSID"_s).AsString(), u"Укажите"_s);
    EXPECT_EQ(table.FieldByName(u"Organization"_s).AsString(), u"Введите наименование"_s);
    EXPECT_EQ(table.FieldByName(u"Region"_s).AsString(), u"01"_s);
    EXPECT_EQ(table.FieldByName(u"DT_Add"_s).AsDateTime(), now);
    EXPECT_EQ(table.FieldByName(u"DT_Change"_s).AsDateTime(), now);

    // The mark goes round 0, 2, 4, 6 and back to 2, never to 0 again. The odd values 3 and 5 stay
    // as they are, yet the change time is still stamped for them.
    const struct
    {
        int from, to;
    } marks[] = {{0, 2}, {2, 4}, {4, 6}, {6, 2}, {3, 3}, {5, 5}};
    for (const auto& m : marks) {
        table.Edit();
        table.FieldByName(u"ID_Status"_s).SetAsInteger(m.from);
        table.Post();
        const QDateTime added = table.FieldByName(u"DT_Add"_s).AsDateTime();
        // A minute is added for each mark, so the stamp of the previous round cannot pass for a
        // new one, and a touched DT_Add would show.
        now = now.addSecs(60);
        clock.Set(now);
        ASSERT_TRUE(directory.CycleMark(error)) << error.toStdString();
        EXPECT_EQ(table.FieldByName(u"ID_Status"_s).AsInteger(), m.to) << m.from;
        EXPECT_EQ(table.FieldByName(u"DT_Change"_s).AsDateTime(), now);
        EXPECT_EQ(table.FieldByName(u"DT_Add"_s).AsDateTime(), added) << "the first stamp stays";
    }
    EXPECT_TRUE(QFile::exists(TLocalRecipients::Get_LocalRecipientsFileName())) << "every mark is saved";

    ASSERT_TRUE(directory.DeleteCurrent(error));
    EXPECT_TRUE(table.IsEmpty());
    // Reading the file into a second data set shows that the deletion reached the disk and not
    // just the table in memory.
    ClientDataSet saved;
    saved.LoadFromFile(TLocalRecipients::Get_LocalRecipientsFileName());
    EXPECT_TRUE(saved.IsEmpty());
}

TEST_F(LocalRecipientsTest, ChosenRecipient)
{
    // A bare number gets the operator code in front, so 15 becomes 2VQ15, while a full identifier
    // is kept as it is. A one-digit region is padded, 7 to 07, and an empty one stays empty and
    // does not turn into 00.
    const struct
    {
        QString sid, id, region, code;
    } cases[] = {
        {u"15"_s, u"2VQ15"_s, u"7"_s, u"07"_s},
        {u"2BM-7743036465-771301001-201407171107051358034"_s, u"2BM-7743036465-771301001-201407171107051358034"_s,
            u"77"_s, u"77"_s},
        {u"2VQ15"_s, u"2VQ15"_s, QString(), QString()},
    };
    for (const auto& c : cases) {
        // The edits that follow rely on Add leaving the new row current. The table is not emptied
        // between cases, so it grows by a row each time.
        directory.Add();
        table.Edit();
        table.FieldByName(u"UserSID"_s).SetAsString(c.sid);
        table.FieldByName(u"Family"_s).SetAsString(u" Петров "_s);
        table.FieldByName(u"FName"_s).SetAsString(u"Петр"_s);
        table.FieldByName(u"Patronymic"_s).SetAsString(u"Петрович "_s);
        table.FieldByName(u"Region"_s).SetAsString(c.region);
        table.FieldByName(u"HomeLitera"_s).SetAsString(u"А"_s);
        table.FieldByName(u"HomeApartment"_s).SetAsString(u"5"_s);
        table.FieldByName(u"BankName"_s).SetAsString(u"АО Банк"_s);
        table.FieldByName(u"BIC"_s).SetAsString(u"044525225"_s);
        table.Post();
        TSelectedUser user;
        // The row has no phone, and the selection must clear this old value: otherwise details of
        // an earlier recipient would be mixed with those of the new one.
        user.Phone = u"old"_s;
        ASSERT_TRUE(directory.SelectCurrent(user, error));
        EXPECT_EQ(user.ID, c.id);
        EXPECT_EQ(user.FullName, u"Петров Петр Петрович"_s);
        EXPECT_EQ(user.RegionCode, c.code);
        EXPECT_EQ(user.Building, u"А"_s);
        EXPECT_EQ(user.Apartment, u"5"_s);
        EXPECT_EQ(user.Bank, u"АО Банк"_s);
        EXPECT_EQ(user.BIC, u"044525225"_s);
        EXPECT_TRUE(user.Phone.isEmpty());
    }
}

// The older file has just six fields. Loading must bring its row into the full table of 30, with
// fields unknown to the old layout left null, and the next save must write the new layout.
TEST_F(LocalRecipientsTest, OlderLayoutIsReadAndSavedInTheNewOne)
{
    ClientDataSet old;
    for (const char16_t* name : {u"UserSID", u"Family", u"Organization", u"INN", u"Region"})
        old.AddFieldDef(QString::fromUtf16(name), FieldType::String, 128);
    old.AddFieldDef(u"ID_Status"_s, FieldType::Integer);
    old.CreateDataSet();
    old.Append();
    old.FieldByName(u"UserSID"_s).SetAsString(u"21"_s);
    old.FieldByName(u"Organization"_s).SetAsString(u"ООО Старое"_s);
    old.FieldByName(u"ID_Status"_s).SetAsInteger(4);
    old.Post();
    old.SaveToFile(TLocalRecipients::Get_LocalRecipientsFileName());

    ASSERT_TRUE(directory.Load(error)) << error.toStdString();
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldCount(), 30);
    EXPECT_EQ(table.FieldByName(u"Organization"_s).AsString(), u"ООО Старое"_s);
    EXPECT_EQ(table.FieldByName(u"ID_Status"_s).AsInteger(), 4);
    EXPECT_TRUE(table.FieldByName(u"BIC"_s).IsNull());

    ASSERT_TRUE(directory.SaveLocalRecipients(error));
    ClientDataSet saved;
    saved.LoadFromFile(TLocalRecipients::Get_LocalRecipientsFileName());
    EXPECT_TRUE(saved.FindField(u"BIC"_s));
    EXPECT_EQ(saved.FieldByName(u"UserSID"_s).AsString(), u"21"_s);

    // Read again in the current layout, the rows come once.
    ClientDataSet again;
    TLocalRecipients::CreateTable(again);
    TLocalRecipients reread(again, clock);
    ASSERT_TRUE(reread.Load(error));
    EXPECT_EQ(again.RecordCount(), 1);
}

TEST_F(LocalRecipientsTest, FileThatIsNoPacketIsReportedAndKept)
{
    const QString file = TLocalRecipients::Get_LocalRecipientsFileName();
    const QByteArray junk("\x96\x19\xe0\xbd binary directory of another program");
    writeBytes(file, junk);
    // A failed load reports the reason but leaves the table open and the file untouched, so the
    // user can go on working with an empty list.
    EXPECT_FALSE(directory.Load(error));
    EXPECT_TRUE(error.startsWith(u"Не удалось прочитать справочник получателей: "_s)) << error.toStdString();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(FileBytes(file), junk);

    // Saving after the failed load is the dangerous moment, as it writes to the name that the
    // foreign file still holds. That file has to be moved to the .bad name first, and the new one
    // then holds just the added row.
    directory.Add();
    ASSERT_TRUE(directory.SaveLocalRecipients(error)) << error.toStdString();
    EXPECT_EQ(FileBytes(file + u".bad"_s), junk) << "moved aside, never written over";
    ClientDataSet saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.RecordCount(), 1);
}
