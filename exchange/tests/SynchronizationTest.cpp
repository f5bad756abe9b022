#include "AwpStandin.h"
#include "DataModuleFixture.h"
#include "IIncomingCheck.h"
#include "ProgramServices.h"
#include "TServiceRequests.h"
#include "TSynchronization.h"
#include "TestPrinters.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate kDay1(2024, 3, 11);
const QDate kDay2(2024, 3, 13);

// The data module on the stand-in's folders, its database holding what the test puts there.
class Synchronization : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        standin.SetRunning(true);
        QString dir = standin.CF1Dir();
        program->Settings.SetAwpConfigDir(dir);
        ASSERT_TRUE(program->Load_Config());
        sync = std::make_unique<TSynchronization>(
            program->Requests, program->Notices, program->Awp, checks, program->Store, program->Clock);
        sync->Wait().IntervalMs = 5;
        sync->TM_Wait.setInterval(10);
        sync->Confirm = [this](const QString& text) {
            confirmations << text;
            return true;
        };
        // The list the server holds, whatever kinds were asked for: the client must sort them itself.
        standin.RegisterRequest(RequestCode::PeriodDocuments, [this](AwpStandin&, const AwpStandin::Request& r) {
            asked << r.value;
            if (refuseList)
                return AwpStandin::RequestResult {7, u"Нет связи с Оператором ЭДО"_s};
            ClientDataSet cds;
            cds.AddFieldDef(u"g"_s, FieldType::String, 36);
            cds.AddFieldDef(u"d"_s, FieldType::Date);
            cds.AddFieldDef(u"t"_s, FieldType::Integer);
            cds.CreateDataSet();
            for (const auto& [guid, day, kind] : server) {
                cds.Append();
                cds.FieldByName(u"g"_s).SetAsString(guid);
                cds.FieldByName(u"d"_s).SetAsDateTime(QDateTime(day, QTime(0, 0)));
                cds.FieldByName(u"t"_s).SetAsInteger(kind);
                cds.Post();
            }
            QString e;
            EXPECT_TRUE(AwpStandin::SavePacket(cds, r.answerFile, e));
            return AwpStandin::RequestResult {0, QString()};
        });
        for (const int code : {50, 51, 52})
            standin.RegisterRequest(code, [this, code](AwpStandin&, const AwpStandin::Request& r) {
                asked << QString::number(code) + u' ' + r.value;
                return AwpStandin::RequestResult {0, u"Запрос выполнен"_s};
            });
        serve = new QTimer(dm.get());
        QObject::connect(serve, &QTimer::timeout, [this] { standin.ProcessRequests(); });
        serve->start(2);
    }
    void TearDown() override
    {
        sync.reset();
        DataModuleTest::TearDown();
    }

    TSynchronization::Options options(const QDate& start = QDate(2024, 3, 10), const QDate& end = QDate(2024, 3, 14))
    {
        TSynchronization::Options o;
        o.participant = u"5"_s;
        o.start = start;
        o.end = end;
        return o;
    }
    // A run to its end: the list wait and the follow-up of the day requests.
    void run(const TSynchronization::Options& o)
    {
        if (!sync->btnCheckDocsRunClick(o))
            return;
        EXPECT_TRUE(WaitFor([&] { return !sync->Running(); }, 30000));
        // The follow-up ends by itself only when all rows end in one turn: here it is enough that each has.
        EXPECT_TRUE(WaitFor(
            [&] {
                for (int row = 1; row <= sync->CDS_AWPR.RecordCount(); ++row) {
                    sync->CDS_AWPR.SetRecNo(row);
                    if (sync->CDS_AWPR.FieldByName(u"ID_Status"_s).AsInteger() != 2)
                        return false;
                }
                return true;
            },
            30000));
        sync->TM_Wait.stop();
    }
    Row local(const QString& guid, const QDate& day, int type = 21)
    {
        Row r;
        r.guid = guid;
        r.recipient = u"2VQ5"_s;
        r.type = type;
        r.sent = QDateTime(day, QTime(15, 30));
        return r;
    }
    QStringList storedGuids()
    {
        QList<QVariantMap> rows;
        QString error;
        EXPECT_TRUE(program->Store.QueryRows(u"select FILEGUID from DOCS order by FILEGUID"_s, rows, error));
        QStringList guids;
        for (const QVariantMap& r : rows)
            guids << r.value(u"FILEGUID"_s).toString();
        return guids;
    }
    QStringList dayRequests() const { return asked.filter(QRegularExpression(u"^5[012] "_s)); }
    QString lastNotice() const
    {
        const QStringList texts = noteTexts(TRecordingNotifier::Kind::Notification);
        return texts.isEmpty() ? QString() : texts.last();
    }

    AwpStandin standin {home.path(u"awp"_s)};
    // The incoming checks the synchronisation asks for, counted in place of the data module's.
    struct CountedChecks final : IIncomingCheck
    {
        int asked = 0;
        void Docs_CheckNew(int) override { ++asked; }
    } checks;
    std::unique_ptr<TSynchronization> sync;
    QTimer* serve = nullptr;
    std::vector<std::tuple<QString, QDate, int>> server;
    bool refuseList = false;
    QStringList asked;
    QStringList confirmations;
};

// The ".ok" packet of a request the workstation program has done.
void writeOk(const QString& file)
{
    ClientDataSet ok;
    ok.AddFieldDef(u"ResultCode"_s, FieldType::Integer);
    ok.AddFieldDef(u"ResultMsg"_s, FieldType::String, 1000);
    ok.CreateDataSet();
    ok.Append();
    ok.FieldByName(u"ResultCode"_s).SetAsInteger(0);
    ok.Post();
    QString error;
    ASSERT_TRUE(AwpStandin::SavePacket(ok, file, error)) << error.toStdString();
}

const QString G1 = u"11111111-1111-4111-8111-111111111111"_s;
const QString G2 = u"22222222-2222-4222-8222-222222222222"_s;
const QString G3 = u"33333333-3333-4333-8333-333333333333"_s;
const QString G4 = u"44444444-4444-4444-8444-444444444444"_s;
const QString G5 = u"55555555-5555-4555-8555-555555555555"_s;

TEST_F(Synchronization, MissingDaysAreAskedForOncePerDayAndCheckedKind)
{
    insert({local(G5, kDay1)});
    // Two missing primary documents of one day (one named in lower case), an invoice of another day, a notice
    // while notices are not asked for, one that is there, and a row that names no GUID.
    server = {{G1, kDay1, 3}, {G2.toLower(), kDay1, 3}, {G3, kDay2, 1}, {G4, kDay2, 2}, {G5, kDay1, 3},
        {u"../../etc"_s, kDay2, 3}};
    run(options());
    EXPECT_EQ(asked.value(0), u"5:20240310:20240314:1:0:1"_s);
    EXPECT_EQ(sync->DaysToLoad(), u"20240311:3|20240313:1|20240313:2|"_s);
    EXPECT_EQ(dayRequests(), QStringList({u"50 20240311:5"_s, u"51 20240313:5"_s}));
    ASSERT_EQ(sync->CDS_AWPR.RecordCount(), 2);
    sync->CDS_AWPR.First();
    EXPECT_EQ(sync->CDS_AWPR.FieldByName(u"Info"_s).AsString(), u"Первичные и произвольные документы"_s);
    EXPECT_EQ(sync->CDS_AWPR.FieldByName(u"ID_Status"_s).AsInteger(), 2);
    EXPECT_EQ(sync->CDS_AWPR.FieldByName(u"ID_user"_s).AsString(), u"5"_s);
    sync->CDS_AWPR.Next();
    EXPECT_EQ(sync->CDS_AWPR.FieldByName(u"Info"_s).AsString(), u"Счета-фактуры"_s);
    EXPECT_FALSE(sync->CDS_AWPR.FieldByName(u"DT_End"_s).IsNull());
    EXPECT_EQ(lastNotice(), u"Синхронизация | Выполняется..."_s);
    EXPECT_TRUE(
        noteTexts(TRecordingNotifier::Kind::Notification).contains(u"На сервере найдены файлы | Количество: 6"_s));
    EXPECT_TRUE(sync->Status().startsWith(u"Найдено файлов для обработки: "_s)) << sync->Status().toStdString();
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_EQ(checks.asked, 1);
    // The confirmations and answers of the finished days are gone.
    EXPECT_TRUE(QDir(standin.RequestsDir()).entryList(QDir::Files).filter(u".ok"_s).isEmpty());
}

TEST_F(Synchronization, NothingMissingAsksForNothing)
{
    insert({local(G1, kDay1), local(G2, kDay2)});
    server = {{G1, kDay1, 3}, {G2, kDay2, 1}};
    run(options());
    EXPECT_TRUE(dayRequests().isEmpty());
    EXPECT_EQ(sync->CDS_AWPR.RecordCount(), 0);
    // The round says once that there is nothing to do, and what it found, instead of announcing a start
    // and "0 files" after it.
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification),
        QStringList(
            {u"На сервере найдены файлы | Количество: 2"_s, u"Синхронизация | Нет информации для синхронизации"_s}));
    EXPECT_EQ(sync->Status(), u"Все документы выбранных видов есть в локальной базе: 2"_s);
    EXPECT_EQ(checks.asked, 0);
}

TEST_F(Synchronization, PeriodOfAtMost365Days)
{
    struct Case
    {
        QDate start, end;
        QString notice; // empty: the list is asked for
    };
    const Case cases[] = {
        {QDate(2024, 1, 1), QDate(2024, 12, 31), {}},
        {QDate(2024, 1, 1), QDate(2025, 1, 1), u"Укажите интервал меньше 365 дней"_s},
        {QDate(2024, 3, 2), QDate(2024, 3, 1), u"Укажите правильный интервал"_s},
    };
    for (const Case& c : cases) {
        asked.clear();
        run(options(c.start, c.end));
        EXPECT_EQ(asked.isEmpty(), !c.notice.isEmpty()) << c.start.daysTo(c.end);
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(lastNotice(), c.notice);
        }
    }
}

TEST_F(Synchronization, LocalDeletionOnlyAfterAGoodListAndOnlyWhatItListsUnderACheckedKind)
{
    // G1 and G2 are listed as primary documents, G3 as a notice (not asked for), G4 not at all; G5 belongs to
    // another participant.
    Row other = local(G5, kDay1);
    other.recipient = u"2VQ7"_s;
    insert({local(G1, kDay1), local(G2, kDay2), local(G3, kDay2, 71), local(G4, kDay1), other});
    server = {{G1, kDay1, 3}, {G2, kDay2, 3}, {G3, kDay2, 2}, {G5, kDay1, 3}};
    const QStringList all = storedGuids();
    TSynchronization::Options o = options();
    o.deleteLocal = true;

    // The workstation program is off: nothing is asked, nothing deleted.
    standin.SetRunning(false);
    run(o);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(storedGuids(), all);
    standin.SetRunning(true);

    // The list is refused: nothing deleted.
    refuseList = true;
    run(o);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(lastNotice(), u"Отказано в обработке запроса | Нет связи с Оператором ЭДО"_s);
    EXPECT_EQ(storedGuids(), all);

    // A good list: what it lists under a checked kind goes and is asked for again.
    refuseList = false;
    asked.clear();
    run(o);
    EXPECT_EQ(confirmations.size(), 3);
    EXPECT_EQ(confirmations[0], u"Выполнить удаление документов из базы перед получением?"_s);
    EXPECT_EQ(storedGuids(), QStringList({G3, G4, G5}));
    EXPECT_EQ(dayRequests(), QStringList({u"50 20240311:5"_s, u"50 20240313:5"_s}));
    sync->btnClearClick();

    // Declined: nothing is deleted.
    sync->Confirm = [](const QString&) { return false; };
    insert({local(G1, kDay1)});
    run(o);
    EXPECT_TRUE(storedGuids().contains(G1));
}

TEST_F(Synchronization, ClearEndsTheListWaitAtOnce)
{
    serve->stop();
    ASSERT_TRUE(sync->btnCheckDocsRunClick(options()));
    EXPECT_TRUE(sync->Running());
    sync->btnClearClick();
    EXPECT_FALSE(sync->Running());
    EXPECT_EQ(lastNotice(), u"Запрос списка документов не был обработан"_s);
    EXPECT_TRUE(QDir(standin.RequestsDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(Synchronization, AFinishedDayKeepsItsOwnEndAndStaysFinished)
{
    serve->stop();
    TClock& clock = program->Clock;
    clock.Set(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0)));
    const QString dir = home.path(u"requests/"_s);
    QDir().mkpath(dir);
    const auto touch = [](const QString& file) { QFile(file).open(QIODevice::WriteOnly); };
    // Three day requests: one the workstation program has finished, one it is working on, one untouched.
    for (int i = 1; i <= 3; ++i) {
        sync->CDS_AWPR.Append();
        sync->CDS_AWPR.FieldByName(u"id"_s).SetAsInteger(i);
        sync->CDS_AWPR.FieldByName(u"ID_Status"_s).SetAsInteger(0);
        sync->CDS_AWPR.FieldByName(u"FN_Request"_s).SetAsString(dir + QString::number(i) + u".AWPR1"_s);
        sync->CDS_AWPR.FieldByName(u"FN_Answer"_s).SetAsString(dir + QString::number(i) + u".answer"_s);
        sync->CDS_AWPR.Post();
    }
    touch(dir + u"1.AWPR1.ok"_s);
    touch(dir + u"1.AWPR1.work"_s); // left behind by the workstation program
    touch(dir + u"2.AWPR1.work"_s);
    const auto state = [this](int row) {
        sync->CDS_AWPR.SetRecNo(row);
        const DataField end = sync->CDS_AWPR.FieldByName(u"DT_End"_s);
        return std::pair {
            sync->CDS_AWPR.FieldByName(u"ID_Status"_s).AsInteger(), end.IsNull() ? QDateTime() : end.AsDateTime()};
    };
    const QDateTime finished = clock.Now();
    sync->TM_WaitTimer();
    EXPECT_EQ(state(1), std::pair(2, finished));
    EXPECT_EQ(state(2), std::pair(1, QDateTime())) << "a day in work has no completion time yet";
    EXPECT_EQ(state(3), std::pair(0, QDateTime()));
    EXPECT_FALSE(QFileInfo::exists(dir + u"1.AWPR1.ok"_s));

    // Later turns: the finished day keeps its time and its state, the leftover ".work" notwithstanding;
    // the day in work gets its own time when it finishes.
    for (int turn = 0; turn < 3; ++turn) {
        clock.Set(clock.Now().addSecs(1));
        if (turn == 1)
            touch(dir + u"2.AWPR1.ok"_s);
        sync->TM_WaitTimer();
    }
    EXPECT_EQ(state(1), std::pair(2, finished));
    EXPECT_EQ(state(2), std::pair(2, finished.addSecs(2)));
    EXPECT_EQ(state(3), std::pair(0, QDateTime()));
    sync->TM_Wait.stop();
}

TEST_F(Synchronization, PingsLeaveNothingBehind)
{
    serve->stop();
    const auto files = [this] { return QDir(standin.RequestsDir()).entryList(QDir::Files); };
    // Each turn gives the previous ping up; its ".ok" goes with it, answered or still to come.
    for (int turn = 0; turn < 14; ++turn) {
        sync->tmrPingAWPTimer();
        EXPECT_EQ(files().filter(u".AWPR1.ok"_s).size(), 0) << files().join(u' ').toStdString();
        standin.ProcessRequests();
    }
    EXPECT_EQ(files().size(), 1) << files().join(u' ').toStdString();
    sync->FormClose();
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    EXPECT_FALSE(sync->tmrPingAWP.isActive());

    // A ping the workstation program took but answers only after the window closed.
    sync->tmrPingAWPTimer();
    const QString request = QDir(standin.RequestsDir()).absoluteFilePath(files().value(0));
    ASSERT_TRUE(QFile::remove(request));
    sync->FormClose();
    writeOk(request + u".ok"_s);
    EXPECT_TRUE(WaitFor([&] { return files().isEmpty(); }, 5000)) << files().join(u' ').toStdString();
}

TEST_F(Synchronization, AListAnsweredAfterItsWaitLeavesNothingBehind)
{
    serve->stop();
    sync->Wait().Turns = 5;
    ASSERT_TRUE(sync->btnCheckDocsRunClick(options()));
    // The workstation program takes the request and answers only after the wait gave up.
    const QStringList taken = QDir(standin.RequestsDir()).entryList({u"*.AWPR1"_s}, QDir::Files);
    ASSERT_EQ(taken.size(), 1);
    const QString request = QDir(standin.RequestsDir()).absoluteFilePath(taken.first());
    ASSERT_TRUE(QFile::remove(request));
    ASSERT_TRUE(WaitFor([&] { return !sync->Running(); }, 5000));
    QString error;
    ASSERT_TRUE(Save_Bytes("late list", request + u".answer"_s, error));
    writeOk(request + u".ok"_s);
    EXPECT_TRUE(WaitFor([&] { return QDir(standin.RequestsDir()).entryList(QDir::Files).isEmpty(); }, 5000))
        << QDir(standin.RequestsDir()).entryList(QDir::Files).join(u' ').toStdString();
}

TEST_F(Synchronization, ClosedMidRunTheDaysAreStillLoadedButNotFollowed)
{
    server = {{G1, kDay1, 3}, {G3, kDay2, 1}};
    // The list is answered, the days are asked for; the window closes before the workstation program has
    // taken them.
    QObject::connect(sync.get(), &TSynchronization::runningChanged, serve, [this](bool running) {
        if (!running)
            serve->stop();
    });
    ASSERT_TRUE(sync->btnCheckDocsRunClick(options()));
    ASSERT_TRUE(WaitFor([&] { return !sync->Running(); }, 30000));
    ASSERT_EQ(sync->CDS_AWPR.RecordCount(), 2);
    sync->FormClose();
    EXPECT_FALSE(sync->TM_Wait.isActive());
    const QDir requests(standin.RequestsDir());
    EXPECT_EQ(requests.entryList({u"*.AWPR1"_s}, QDir::Files).size(), 2) << "the days asked for are not withdrawn";
    EXPECT_EQ(standin.ProcessRequests(), 2);
    EXPECT_TRUE(WaitFor([&] { return requests.entryList(QDir::Files).isEmpty(); }, 5000))
        << requests.entryList(QDir::Files).join(u' ').toStdString();
}

TEST(SynchronizationDays, EachDayAndKindOnce)
{
    TempHome home;
    TProgramServices program;
    TDM dm(program);
    dm.TM_OnStart.stop();
    TSynchronization sync(program.Requests, program.Notices, program.Awp, dm, program.Store, program.Clock);
    QString days;
    sync.AddToLoad(3, days, kDay1);
    sync.AddToLoad(3, days, kDay1);
    sync.AddToLoad(1, days, kDay1);
    EXPECT_EQ(days, u"20240311:3|20240311:1|"_s);
}

} // namespace
