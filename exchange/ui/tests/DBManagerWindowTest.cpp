/*
 * Drives the database window, the report builder and the query console against a database in a
 * test home, by calling their click handlers directly and checking rows, files, notices and
 * dialogs afterwards. The fixture adds a recorder for files handed to the shell and a script of
 * dialog answers, which must be queued before the click that uses them. Background jobs go through
 * one helper that waits for the window's end signal, so the code after it may read what the job
 * left behind. Results the user is told appear as separate top-level windows, and the tests close
 * these between steps so that each count starts from zero.
 */
#include "AppPaths.h"
#include "DataModuleFixture.h"
#include "DbReport.h"
#include "FbServices.h"
#include "TDatabase.h"
#include "TFrm_DBManager.h"
#include "TFrm_Dev.h"
#include "TFrm_ShowInfo.h"
#include "TTemplates.h"
#include "Unit_Dialogs.h"
#include "Unit_Shell.h"
#include "Unit_WorkThread.h"
#include "WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adds to the data module fixture what outlives a single window: the shell hook and the
// information windows. Both have to be cleared after each test, or the next one would count
// windows it never opened or call into a fixture that is gone.
class DBManagerWindow : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // The hook records the file instead of opening it, and returning true tells the caller
        // that it opened. It captures this fixture, so TearDown has to reset it before the object
        // goes away.
        SetShellRunner([this](const ShellRequest& r) {
            opened << r.file;
            return true;
        });
    }
    void TearDown() override
    {
        ResetShellRunner();
        // topLevelWidgets returns a list of its own, so deleting a window does not disturb the
        // loop. This happens before the base TearDown, while the program and data module still
        // exist.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFrm_ShowInfo*>(w))
                delete w;
        }
        DataModuleTest::TearDown();
    }
    // Counts the rows of DOCS, signatures included: two documents with one signature each give 4.
    // A failed query gives -1, which cannot be taken for an empty table.
    int docsCount()
    {
        QList<QVariantMap> rows;
        QString error;
        EXPECT_TRUE(program->Store.QueryRows(u"select count(*) as N from DOCS"_s, rows, error)) << error.toStdString();
        return rows.isEmpty() ? -1 : rows[0].value(u"N"_s).toInt();
    }
    void closeInfos()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFrm_ShowInfo*>(w))
                delete w;
        }
    }
    // Joins caption and text with a bar so that one comparison covers both. The order of top-level
    // widgets is not fixed, which is why callers first assert that there is exactly one entry and
    // then read it.
    QStringList infoTexts() const
    {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* info = qobject_cast<TFrm_ShowInfo*>(w))
                texts << info->windowTitle() + u" | "_s + info->Info->toPlainText();
        }
        return texts;
    }
    // Runs a click that must start a job and returns when the window has signalled its end. The
    // progress bar has to be visible for exactly as long as the job runs. It also serves a restore
    // the user refuses, since that still starts and ends a job.
    void runToEnd(TFrm_DBManager& window, const std::function<void()>& click)
    {
        bool ended = false;
        // Connected before the click so that a quick job cannot end unnoticed. The lambda refers
        // to a local variable, hence the disconnect below: a later job of the same window would
        // otherwise write to a variable that no longer exists.
        auto c = QObject::connect(&window, &TFrm_DBManager::jobFinished, [&ended] { ended = true; });
        click();
        // No events are processed between the click and this check, so the end has to arrive
        // through the event loop and not inside the click itself.
        EXPECT_TRUE(window.JobRunning());
        EXPECT_TRUE(window.PB_Wait->isVisible());
        EXPECT_TRUE(WaitFor([&] { return ended; }, 120000));
        QObject::disconnect(c);
        EXPECT_FALSE(window.JobRunning());
        EXPECT_FALSE(window.PB_Wait->isVisible());
    }

    // Answers are used up in the order they were queued, and a dialog with none left counts as
    // cancelled, which the first backup click relies on. Shown keeps growing through a test, so
    // later checks index from its end.
    TDialogScript dialogs;
    QStringList opened;
};

TEST_F(DBManagerWindow, NoticeLastsASecondPerTenMegabytesPlusFive)
{
    struct Case
    {
        qint64 megabytes;
        int seconds;
    };
    // The values sit on both sides of a step: 9 megabytes still give 5 seconds and 10 give 6, so
    // the division by ten rounds down. For 250 it is 25 plus 5, which is 30.
    for (const Case c : {Case {0, 5}, Case {9, 5}, Case {10, 6}, Case {250, 30}}) {
        const QString file = home.path(u"size.bin"_s);
        QFile f(file);
        // Opening for writing only truncates the file, so one name serves all four sizes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A sparse file: the size counts, not the disk it takes.
        ASSERT_TRUE(f.resize(c.megabytes * 1024 * 1024));
        f.close();
        EXPECT_EQ(TFrm_DBManager::NoticeSeconds(file), c.seconds) << c.megabytes;
    }
}

TEST_F(DBManagerWindow, EachModeStartsItsValidationJob)
{
    TFrm_DBManager window(*program, *dm);
    window.show();
    EXPECT_EQ(window.windowTitle(), u"Работа с базой данных"_s);
    EXPECT_EQ(window.cmbx_validatemode->currentIndex(), -1);
    QList<int> tasks;
    QStringList targets;
    // Takes the place of the real start: the job is recorded, reported as finished at once and
    // deleted here, because the replacement now owns it. No validation runs, so the loop below
    // needs no waiting.
    window.StartJob = [&](TThreadWork* job) {
        tasks << job->ThreadWorkTask;
        targets << job->TargetFileName;
        window.DBManagerThreadFinish(job);
        delete job;
    };
    // No entry chosen first, then the four entries in their order.
    for (int mode = -1; mode < 4; ++mode) {
        window.cmbx_validatemode->setCurrentIndex(mode);
        window.btnValidateClick();
    }
    // With nothing chosen the window falls back to the first entry, so 4 appears twice; after
    // that, entry n gives task 4 + n, up to 7 for the last.
    EXPECT_EQ(tasks, QList<int>({4, 4, 5, 6, 7}));
    EXPECT_EQ(targets.first(), TDatabase::Get_DB_FileName());
    ASSERT_FALSE(notes->Entries.isEmpty());
    EXPECT_EQ(notes->Entries.last().caption, u"База данных"_s);
    EXPECT_EQ(notes->Entries.last().text, u"Проверка корректности базы..."_s);
    EXPECT_EQ(notes->Entries.last().seconds, TFrm_DBManager::NoticeSeconds(TDatabase::Get_DB_FileName()));
    // Finishing a job that did no work must not open an information window; only the notice of its
    // start is left.
    EXPECT_TRUE(infoTexts().isEmpty());
}

TEST_F(DBManagerWindow, RestoresItsOwnBackupAndAFailedBackupLeavesNoPart)
{
    // Two documents with their signatures: the counts are of documents, as the list shows them.
    Row first, second, firstSignature, secondSignature;
    // Type 81 marks a signature, tied to its document by the parent. DOCS therefore holds four
    // rows while the window has to speak of two documents.
    firstSignature.type = secondSignature.type = 81;
    firstSignature.parent = first.guid;
    secondSignature.parent = second.guid;
    insert({first, firstSignature, second, secondSignature});
    TFrm_DBManager window(*program, *dm);
    // A fixed clock makes the proposed file name and the captions predictable. The time goes into
    // the name as 090507, without the colons that Windows refuses in file names, and into captions
    // as 09:05:07.
    program->Clock.Set(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)));
    window.show();

    // Cancelled: nothing starts.
    window.btnBackupClick();
    EXPECT_FALSE(window.JobRunning());
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].kind, Dialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.Shown[0].value, u"База Quillvane.ЭДО 2024.03.15 090507.hvdb2"_s);
    EXPECT_EQ(dialogs.Shown[0].filter, u"База Quillvane.ЭДО|*.hvdb2"_s);

    const QString archive = home.path(u"backups/База Quillvane.ЭДО 2024.03.15 090507.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    dialogs.Accept(archive);
    runToEnd(window, [&] { window.btnBackupClick(); });
    // The end of the job is told, not only its start.
    ASSERT_EQ(infoTexts().size(), 1);
    EXPECT_TRUE(infoTexts()[0].startsWith(
        u"Информация 2024.03.15 09:05:07 | Архивная копия базы данных создана:\n"_s + archive))
        << infoTexts()[0].toStdString();
    // A size a person reads, not "0 Мб" for an archive below a megabyte.
    EXPECT_TRUE(infoTexts()[0].endsWith(u"\nРазмер: "_s + ReadableSize(QFileInfo(archive).size())))
        << infoTexts()[0].toStdString();
    EXPECT_TRUE(infoTexts()[0].endsWith(u" КБ"_s)) << infoTexts()[0].toStdString();
    // Closed so that the later checks for no window, and then for exactly one, see only what the
    // next job opened.
    closeInfos();
    EXPECT_TRUE(QFileInfo(archive).size() > 0);
    // Only complete archives carry the name the restore dialog lists; beside one, the note of its start.
    EXPECT_EQ(QDir(home.path(u"backups"_s)).entryList(QDir::Files),
        (QStringList {QFileInfo(archive).fileName(), QFileInfo(TThreadWork::BackupNoteFile(archive)).fileName()}));

    // A document received after the backup: the restore asks first, naming the archive's date and both
    // counts, and a "no" replaces nothing.
    insert({Row {}});
    // Four rows from the start plus the new one. Two of the five are signatures, which is why the
    // question below names three documents.
    ASSERT_EQ(docsCount(), 5);
    // Two answers for one click: the archive is picked first, then the confirmation is refused.
    dialogs.Accept(archive);
    dialogs.Cancel();
    runToEnd(window, [&] { window.btnRestoreClick(); });
    // The last two dialogs are the file choice and then the question; older entries belong to the
    // backup steps above.
    EXPECT_EQ(dialogs.Shown[dialogs.Shown.size() - 2].kind, Dialogs::Kind::SelectFile);
    EXPECT_EQ(dialogs.Shown[dialogs.Shown.size() - 2].filter, u"База Quillvane.ЭДО|*.hvdb2"_s);
    const QStringList questions = dialogs.Texts(Dialogs::Kind::Confirm);
    ASSERT_EQ(questions.size(), 1);
    // The archive's date is read from the archive, since it does not follow the test clock. The
    // date of the current database in the same question does, so that one is written out as a
    // constant.
    const QString made = FbServices::BackupDate(archive).toString(u"dd.MM.yyyy hh:mm:ss"_s);
    EXPECT_EQ(questions[0],
        u"Восстановить базу данных из архивной копии?\r\n"_s + QFileInfo(archive).fileName() + u"\r\n\r\n"_s
            + u"Архивная копия от "_s + made + u": документов 2\r\n"_s
            + u"Текущая база на 15.03.2024 09:05:07: документов 3\r\n\r\n"_s
            + u"Документов, полученных после создания копии, в обработанных пакетах нет: восстановленная база "
              u"будет такой, какой была при создании копии.\r\n\r\n"
              u"Текущая база будет сохранена рядом под именем с датой. Проверка новых документов остановлена до "
              u"конца восстановления."_s);
    // Runs only when the variable names a folder, and saves a picture of the question there. No
    // check depends on it.
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // The box Dialogs::Confirm shows, with this text.
        QMessageBox box(
            QMessageBox::Question, Dialogs::AppCaption(), questions[0], QMessageBox::Ok | QMessageBox::Cancel, &window);
        box.show();
        QApplication::processEvents();
        box.grab().save(dir + u"/restore-confirmation.png"_s);
    }
    // After the refusal nothing may have changed: all five rows are there, no result window is
    // open, the work file is gone and no dated copy was set aside.
    EXPECT_EQ(docsCount(), 5);
    EXPECT_TRUE(infoTexts().isEmpty());
    EXPECT_EQ(notes->Entries.last().text, u"Восстановление отменено"_s);
    const QString dbDir = QFileInfo(TDatabase::Get_DB_FileName()).path();
    EXPECT_FALSE(QFileInfo::exists(TThreadWork::RestoreWorkFile(TDatabase::Get_DB_FileName())));
    EXPECT_TRUE(QDir(dbDir).entryList({u"EDO.FDB.*.old"_s}).isEmpty());

    // "Yes": the archive's content, the replaced database kept beside it under a dated name, and the end told.
    dialogs.Accept(archive);
    // An acceptance without a value answers the confirmation; the one before it carries the
    // archive's path for the file choice.
    dialogs.Accept();
    runToEnd(window, [&] { window.btnRestoreClick(); });
    EXPECT_EQ(notes->Entries.last().text, u"Восстановление базы..."_s);
    // Back from five rows to four: the document inserted after the backup is gone, and the two
    // documents with their signatures came back from the archive.
    EXPECT_EQ(docsCount(), 4);
    const QStringList kept = QDir(dbDir).entryList({u"EDO.FDB.*.old"_s});
    // Exactly one copy must be kept, because its name is built into the message expected below.
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(infoTexts().size(), 1);
    EXPECT_TRUE(infoTexts()[0].contains(u"База данных восстановлена из архивной копии:\n"_s + archive))
        << infoTexts()[0].toStdString();
    EXPECT_TRUE(infoTexts()[0].contains(u"Документов в базе: 2"_s));
    EXPECT_TRUE(infoTexts()[0].contains(u"Замененная база данных сохранена: "_s + dbDir + u'/' + kept[0]
        + u"\nЧтобы вернуться к ней, закройте программу, переименуйте файл EDO.FDB и дайте сохраненному файлу имя "
          u"EDO.FDB."_s))
        << infoTexts()[0].toStdString();
    closeInfos();

    // The check tells that it found nothing.
    runToEnd(window, [&] { window.btnValidateClick(); });
    ASSERT_EQ(infoTexts().size(), 1);
    EXPECT_TRUE(infoTexts()[0].endsWith(u"| Проверка базы данных завершена: ошибок не найдено."_s))
        << infoTexts()[0].toStdString();
    closeInfos();

    // The complete copy cannot take its name (a folder has it): the job fails, the window tells, and the
    // work file is gone.
    const QString taken = home.path(u"backups/taken.hvdb2"_s);
    // The inner folder makes the taken name a folder with content, so it can be neither replaced
    // by a rename nor removed as an empty one.
    QDir().mkpath(taken + u"/inside"_s);
    dialogs.Accept(taken);
    runToEnd(window, [&] { window.btnBackupClick(); });
    // The copy is written under the target's name with .bak added and takes its final name only
    // when complete; a failure at that last step must not leave the .bak behind.
    EXPECT_FALSE(QFileInfo::exists(taken + u".bak"_s));
    ASSERT_EQ(infoTexts().size(), 1);
    EXPECT_TRUE(
        infoTexts()[0].startsWith(u"Информация 2024.03.15 09:05:07 | Выявлены ошибки при обработке информации:"_s))
        << infoTexts()[0].toStdString();
    EXPECT_EQ(docsCount(), 4);
}

TEST_F(DBManagerWindow, ReportFromTheTemplateBesideTheProgramOrAClearFailure)
{
    // Each document with its signature row: the report counts the documents alone.
    Row stored, waiting, storedSignature, waitingSignature;
    // The signature carries status 5 like its document, so the report's single waiting entry shows
    // that signature rows are left out of that count as well.
    waiting.status = waitingSignature.status = 5;
    storedSignature.type = waitingSignature.type = 81;
    storedSignature.parent = stored.guid;
    waitingSignature.parent = waiting.guid;
    insert({stored, storedSignature, waiting, waitingSignature});
    // The program folder holds only the user's data: the statement comes from the templates installed
    // beside the executable.
    AppPaths::SetExecutableDir(QStringLiteral(QV_PROGRAM_DIR));
    // The folder is a setting of the whole program. The guard puts it back even when an ASSERT
    // leaves the test early.
    const auto reset = qScopeGuard([] { AppPaths::SetExecutableDir({}); });
    // With no Templates folder in the home, the template can only come from the program directory
    // set above.
    ASSERT_FALSE(QFileInfo::exists(home.path(u"Templates"_s)));
    ASSERT_TRUE(QFileInfo::exists(TTemplates::TemplateFile(u"DBR.cpl"_s))) << "the build lays out the templates";
    TFrm_DBManager window(*program, *dm);
    // Unlike backup and restore, the report is complete when the click returns, so there is no
    // wait. The maintenance flag must be off and the panel enabled again by then.
    window.btnReportClick();
    EXPECT_FALSE(dm->MaintenanceActive);
    EXPECT_TRUE(window.DBPanel->isEnabled());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], home.path(u"DB.Report.html"_s));
    const QString page = Get_Text(opened[0]);
    EXPECT_TRUE(page.contains(u"<title>Отчет по базе ЭДО</title>"_s));
    EXPECT_TRUE(page.contains(u"<td>Информация</td><td>Данных</td>"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"<td>Документов в базе</td><td>2</td>"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"<td>Ожидают ответной подписи</td><td>1</td>"_s));
    EXPECT_TRUE(page.contains(u" - создан отчет"_s));
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(), u"База данных | Открытие отчета..."_s);

    // An empty template of the program folder's own is no statement: the report fails and the check is not
    // held off.
    QString file, error;
    QDir().mkpath(TTemplates::GetTemplatesDir());
    ASSERT_TRUE(Save_Text(QString(), TTemplates::GetTemplatesDir() + u"dbr.cpl"_s, error));
    // The installed template can still be found at this point. The failure shows that the home
    // folder's own file is taken first, and that an empty one does not fall back to the installed
    // one.
    EXPECT_FALSE(GetReportDB(program->Store, dm->MaintenanceActive, program->Notices, file, error, program->Clock));
    EXPECT_EQ(error, u"Отсутствует файл с шаблоном для генерации отчета"_s);
    EXPECT_FALSE(dm->MaintenanceActive);
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(),
        u"Ошибка | Отсутствует файл с шаблоном для генерации отчета"_s);

    // A statement the engine refuses is a failure too.
    ASSERT_TRUE(Save_Text(u"select nothing from NOWHERE"_s, TTemplates::GetTemplatesDir() + u"dbr.cpl"_s, error));
    file.clear();
    // Only a non-empty error is required here, because its wording is the engine's.
    EXPECT_FALSE(GetReportDB(program->Store, dm->MaintenanceActive, program->Notices, file, error, program->Clock));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(dm->MaintenanceActive);
}

TEST_F(DBManagerWindow, ConsoleRunsWhatIsTypedAndShowsAtMostAThousandRows)
{
    QList<Row> rows;
    // Five rows more than the grid's limit, so a missing cut-off would show as 1005 rows instead
    // of 1000.
    for (int i = 0; i < 1005; ++i)
        rows << Row {};
    insert(rows);
    TFrm_Dev console(*program);
    console.btnClearBaseClick();
    EXPECT_EQ(console.ExecuteQueryText->toPlainText(), u"delete from DOCS\ndelete from FILES"_s);
    // Clearing the box alone deletes nothing.
    EXPECT_EQ(docsCount(), 1005);

    console.ExecuteQueryText->setPlainText(u"select FILEGUID, FILETYPE from DOCS"_s);
    console.btnFetchClick();
    EXPECT_EQ(console.Grid->rowCount(), TFrm_Dev::kMaxRows);
    EXPECT_EQ(console.Grid->columnCount(), 2);
    // The dialog lists grow through the whole test: one success after the fetch, two after the
    // update, three after the clearing. A count that stands still means the statement did not
    // report success.
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Information).size(), 1);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Information)[0].startsWith(u"Успешно, время: "_s));

    console.ExecuteQueryText->setPlainText(u"update DOCS set ID_STATUS = 4 where FILETYPE = 21"_s);
    console.btnExecuteClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Information).size(), 2);
    console.ExecuteQueryText->setPlainText(u"update NOWHERE set X = 1"_s);
    console.btnExecuteClick();
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)[0].startsWith(
        u"Прозошла ошибка: \r\nВ базе нет таблицы или представления с таким именем. Проверьте имя.\r\n"
        u"Текст ошибки базы данных: "_s))
        << dialogs.Texts(Dialogs::Kind::Warning)[0].toStdString();
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)[0].contains(u"Table unknown"_s)) << "the engine's text after";
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)[0].contains(u" мсек"_s));

    // "Очистка базы" then "Выполнить": the two statements run one after the other, and the base is empty.
    console.btnClearBaseClick();
    console.btnExecuteClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1)
        << dialogs.Texts(Dialogs::Kind::Warning).last().toStdString();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Information).size(), 3);
    EXPECT_EQ(docsCount(), 0);
    // A failing statement among several is named, and those after it do not run.
    insert({Row {}});
    // The second statement would remove the only row, so the count of 1 at the end proves that the
    // run stopped at the first failure.
    console.ExecuteQueryText->setPlainText(u"update NOWHERE set X = 1\ndelete from DOCS"_s);
    console.btnExecuteClick();
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 2);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)[1].contains(u"update NOWHERE set X = 1"_s));
    EXPECT_EQ(docsCount(), 1);
}

} // namespace
