#include "ClientDataSet.h"
#include "DataModuleFixture.h"
#include "StandinProgramTest.h"
#include "TDateField.h"
#include "TFrm_Exchange.h"
#include "TFrm_SelectUser.h"
#include "TFrm_SendInvite.h"
#include "TFrm_synchronization.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "Unit_Dialogs.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class InviteWindow : public StandinProgramTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside Start would only leave Start, so the wrapper is what ends SetUp
        // before dm is used.
        ASSERT_NO_FATAL_FAILURE(Start(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7))));
        // Stopped so that the start timer cannot fire while a test lets events run.
        dm->TM_OnStart.stop();
        QString dir = standin.CF1Dir();
        // The folder has to be set before Load_Config, which depends on it.
        program->Settings.SetAwpConfigDir(dir);
        ASSERT_TRUE(program->Load_Config());
        AnswerRequests();
    }
};

TEST_F(InviteWindow, SenderChoiceSendingAndItsOutcome)
{
    TFrm_SendInvite window(*program);
    window.Logic().Wait().IntervalMs = 5;
    window.show();
    EXPECT_EQ(window.windowTitle(), u"Отправка заявки в Роуминговый Центр"_s);

    // Cancelled: the sender stays as it was; chosen: the current participant fills it.
    window.btnSelectSenderClick();
    // btnSelectSenderClick returns with the choice window still open, so the test can answer it
    // here.
    window.SenderChoice()->reject();
    EXPECT_TRUE(window.SenderID->text().isEmpty());
    window.btnSelectSenderClick();
    window.SenderChoice()->accept();
    EXPECT_TRUE(window.SenderID->text().startsWith(u"2VQ"_s)) << window.SenderID->text().toStdString();
    EXPECT_FALSE(window.SenderINN->text().isEmpty());
    // The row the user went to in the window, not the participants list's current row.
    ClientDataSet& users = program->Awp.CDS_Users();
    ASSERT_EQ(users.RecordCount(), 2);
    const int id = users.FieldByName(u"ID_User"_s).Index();
    const int inn = users.FieldByName(u"INN"_s).Index();
    window.btnSelectSenderClick();
    window.SenderChoice()->Grid->setFocus();
    QTest::keyClick(window.SenderChoice()->Grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(window.SenderChoice()->Grid, Qt::Key_Down);
    // The grid stands on its second row (index 1) while the dataset goes back to its first. Return
    // has to take the grid's row; reading the dataset's current record would give index 0 and fail
    // the checks below.
    users.First();
    QTest::keyClick(window.SenderChoice()->Grid, Qt::Key_Return);
    EXPECT_EQ(window.SenderID->text(), u"2VQ"_s + users.TextAt(1, id));
    EXPECT_EQ(window.SenderINN->text(), users.TextAt(1, inn));

    // Refused by the workstation program (no recipient): its message after the window's own words.
    bool ended = false;
    // The outcome comes after click() has returned, so the signal sets a flag. In between the
    // button is disabled, which keeps a second sending from starting.
    QObject::connect(&window, &TFrm_SendInvite::sendFinished, [&ended] { ended = true; });
    window.btnSendInvite->click();
    EXPECT_FALSE(window.btnSendInvite->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return ended; }, 30000));
    EXPECT_TRUE(window.btnSendInvite->isEnabled());
    // Comparing the whole list also proves that nothing earlier in this test raised a message.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {u"Не удалось отправить приглашение к ЭДО.\r\nВ заявке не указан получатель"_s});

    window.RecipientID->setText(u"2AL-1234"_s);
    window.Comment->setPlainText(u"Просим подключить"_s);
    window.chkSignFile->setChecked(true);
    // QV_SCREENSHOT_DIR=folder keeps a picture of the filled window.
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + u"/send-invite.png"_s);
    // Still true from the refused sending; without the reset the wait would end at once and the
    // checks would run before the answer.
    ended = false;
    // This call sends as well: it ends through the same signal, and its note names the refusal
    // request.
    window.SendCancelClick();
    ASSERT_TRUE(WaitFor([&] { return ended; }, 30000));
    // Success hides the window and empties its fields, so the next showing does not begin with the
    // old request.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.SenderID->text().isEmpty());
    EXPECT_TRUE(window.Comment->toPlainText().isEmpty());
    EXPECT_FALSE(window.chkSignFile->isChecked());
    // last() may not be called on an empty list, so the test stops here if no note came.
    ASSERT_FALSE(notes->Entries.isEmpty());
    EXPECT_EQ(notes->Entries.last().caption, u"Информация"_s);
    EXPECT_EQ(notes->Entries.last().text, u"Запрос \"Отказать в ЭДО\" - успешно направлено Оператору ЭДО"_s);
    EXPECT_EQ(notes->Entries.last().seconds, 10);
}

TEST_F(InviteWindow, SynchronizationWindowShowsItsChoices)
{
    TFrm_synchronization window(*program, *dm);
    window.show();
    EXPECT_EQ(window.windowTitle(), u"Синхронизация документов"_s);
    // Two own participants: the choice is shown.
    EXPECT_TRUE(window.GridUsers->isVisible());
    EXPECT_TRUE(window.chkInvoices->isChecked());
    EXPECT_TRUE(window.chkPrimary->isChecked());
    EXPECT_FALSE(window.chkNotices->isChecked());
    EXPECT_FALSE(window.chkDeleteLocal->isChecked());
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + u"/synchronization.png"_s);

    // The period is the one date field, today to begin with: a typed date is taken, one that is no date is
    // refused naming its field before anything is asked.
    EXPECT_EQ(window.StartDT->date(), QDate::currentDate());
    window.FinishDT->setText(u"32.12.2026"_s);
    window.btnCheckDocsRunClick();
    // value(0) gives an empty string when there was no warning, so the check fails with a report
    // instead of reading past the list.
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)
                    .value(0)
                    .startsWith(u"Неверная дата в поле \"Период отправки документов по\": 32.12.2026"_s))
        << dialogs.Texts(Dialogs::Kind::Warning).value(0).toStdString();
    EXPECT_FALSE(window.Logic().Running());
    window.StartDT->clearDate();
    // The cursor goes to the start so that the typed characters fill the emptied field from its
    // first place.
    window.StartDT->setCursorPosition(0);
    QTest::keyClicks(window.StartDT, u"18.12.2026"_s);
    window.FinishDT->clearDate();
    window.FinishDT->setCursorPosition(0);
    QTest::keyClicks(window.FinishDT, u"17.12.2026"_s);
    standin.SetRunning(true);
    window.btnCheckDocsRunClick();
    // Still the one warning from the 32nd: a reversed interval is told in a note, not in a dialog.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    ASSERT_FALSE(notes->Entries.isEmpty());
    EXPECT_EQ(notes->Entries.last().text, u"Укажите правильный интервал"_s);
    window.close();
}

// The period is asked for the participant of the grid's row, whichever row of the participants list is current.
TEST_F(InviteWindow, SynchronizationAsksForTheParticipantChosenInItsGrid)
{
    ClientDataSet& users = program->Awp.CDS_Users();
    // The cursor swap in the loop sets the two rows against each other, which works for exactly
    // two participants.
    ASSERT_EQ(users.RecordCount(), 2);
    const int id = users.FieldByName(u"ID_User"_s).Index();
    for (const int row : {1, 0}) {
        SCOPED_TRACE(row);
        TFrm_synchronization window(*program, *dm);
        window.show();
        window.GridUsers->setFocus();
        QTest::keyClick(window.GridUsers, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(window.GridUsers, Qt::Key_Down);
        // SetRecNo counts from 1 and row from 0: for row 0 the list goes to record 2, for row 1 to
        // record 1, so the grid and the list never agree.
        users.SetRecNo(row == 0 ? 2 : 1);
        window.StartDT->setDate(QDate(2024, 3, 1));
        window.FinishDT->setDate(QDate(2024, 3, 15));
        standin.SetRunning(true);
        QTest::mouseClick(window.btnCheckDocsRun, Qt::LeftButton);
        // Looked for without waiting, so the window has to write the request before the click
        // returns.
        const QStringList files = QDir(standin.RequestsDir()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        // The path is joined without a separator, so RequestsDir() has to end with one.
        QFile request(standin.RequestsDir() + files.first());
        ASSERT_TRUE(request.open(QIODevice::ReadOnly));
        const QByteArray bytes = request.readAll();
        // The participant's ID_User and both dates as year, month and day, parted by colons. The
        // other participant's ID here would mean that the list's cursor was used.
        EXPECT_TRUE(bytes.contains((users.TextAt(row, id) + u":20240301:20240315"_s).toLatin1()))
            << bytes.toStdString();
        window.btnClear->click();
        window.close();
        request.close();
        // Each pass expects exactly one file, so this one has to go before the next row is tried.
        QFile::remove(standin.RequestsDir() + files.first());
    }
}

} // namespace

#include "MainWindowFixture.h"
#include "TFrm_Settings.h"
#include "TFrm_SynchronizationQuick.h"
#include <QAction>

namespace {

// The empty class gives these tests their own suite name on top of the main window fixture. The
// later unnamed namespace in the same source is the same namespace, so its test can use the class
// too.
class ServiceWindows : public MainWindowTest
{
};

TEST_F(ServiceWindows, EachOpensOnceAndTheInvitationNeedsTheWorkstation)
{
    // The settings entry is shown and opens its window once; the hidden entries still open theirs.
    QAction* settings = window->MenuAction(u"N1"_s);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    settings->trigger();
    // The second trigger has to reuse the window of the first: the count below stays 1.
    settings->trigger();
    window->MenuAction(u"N45"_s)->trigger();
    EXPECT_FALSE(window->MenuAction(u"N45"_s)->isVisible());
    EXPECT_FALSE(window->MenuAction(u"N28"_s)->isVisible());
    window->MenuAction(u"N25"_s)->trigger();
    // findChildren goes by parentage, so the count also rests on the main window being the owner.
    EXPECT_EQ(window->findChildren<TFrm_Settings*>().size(), 1);
    EXPECT_TRUE(window->findChild<TFrm_Settings*>()->isVisible());
    // No workstation program here: the synchronisation and the invitation are not opened, the user is told.
    EXPECT_TRUE(window->findChildren<TFrm_synchronization*>().isEmpty());
    EXPECT_EQ(window->findChildren<TFrm_SynchronizationQuick*>().size(), 1);
    window->MenuAction(u"N29"_s)->trigger();
    EXPECT_TRUE(window->findChildren<TFrm_SendInvite*>().isEmpty());
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(),
        u"В Quillvane.АРМ - не включен мониторинг. Запустите АРМ и включите обмен"_s);
}

} // namespace

namespace {

// ReportRequestUrl answers with an empty string when it refuses and puts the reason into error.
TEST(QuickRetrieval, ReportRequestAndTheTokenItNeeds)
{
    // The accepted form is 36 characters of capital hexadecimal groups joined by hyphens, then
    // eight capital letters: 44 in all.
    const QString token = u"5D0E7A22-8B4F-4C61-A3D7-2F90C8E4B1A6QMZXTRVK"_s;
    QString error;
    // The finish date goes in twice, as value and as finish, and the closing slash of the address
    // is not doubled.
    EXPECT_EQ(TFrm_SynchronizationQuick::ReportRequestUrl(
                  u"https://reports.quillvane.example/"_s, token, QDate(2024, 3, 1), QDate(2024, 3, 31), error),
        u"https://reports.quillvane.example/primedocs/reports.aspx?GG="_s + token
            + u"&idr=102&type=2&value=20240331&start=20240301&finish=20240331&"_s);
    EXPECT_TRUE(error.isEmpty());
    // A token not of its form never leaves the program.
    for (const QString& bad : {QString(), token.toLower(), token.left(43), token + u"X"_s,
             u"5D0E7A22-8B4F-4C61-A3D7-2F90C8E4B1A6QMZXTRV1"_s, u"5D0E7A22&8B4F-4C61-A3D7-2F90C8E4B1A6QMZXTRVK"_s}) {
        // In turn: empty, lower case, one character short, one too many, a digit among the closing
        // letters, and an ampersand for a hyphen, which in a query would begin a new parameter.
        EXPECT_TRUE(TFrm_SynchronizationQuick::ReportRequestUrl(
            u"https://reports.quillvane.example"_s, bad, QDate(2024, 3, 1), QDate(2024, 3, 31), error)
                        .isEmpty())
            << bad.toStdString();
        EXPECT_EQ(error, u"Некорректный ключ доступа к сервису отчетов"_s);
    }
    EXPECT_TRUE(
        TFrm_SynchronizationQuick::ReportRequestUrl({}, token, QDate(2024, 3, 1), QDate(2024, 3, 31), error).isEmpty());
    EXPECT_EQ(error, u"Не указан адрес сервиса отчетов"_s);
    // Only a secure address carries the token.
    for (const QString& plain : {u"http://reports.quillvane.example"_s, u"HTTP://reports.quillvane.example/"_s,
             u"reports.quillvane.example"_s, u"ftp://reports.quillvane.example"_s, u"https://"_s}) {
        EXPECT_TRUE(
            TFrm_SynchronizationQuick::ReportRequestUrl(plain, token, QDate(2024, 3, 1), QDate(2024, 3, 31), error)
                .isEmpty())
            << plain.toStdString();
        EXPECT_EQ(error, u"Адрес сервиса отчетов должен быть защищенным (https://): "_s + plain);
    }
    // The scheme is judged without regard to letter case, so this one is accepted.
    EXPECT_FALSE(TFrm_SynchronizationQuick::ReportRequestUrl(
        u"HTTPS://reports.quillvane.example"_s, token, QDate(2024, 3, 1), QDate(2024, 3, 31), error)
                     .isEmpty());
}

} // namespace

namespace {

TEST_F(ServiceWindows, ZipWithoutPdfStartsNothingWhenEmptyOrCancelled)
{
    // No answer is queued with Accept, so the save dialog ends as cancelled.
    TDialogScript dialogs;
    // An empty list: not even the notice.
    EXPECT_FALSE(SaveDocumentsWithoutPdf(*dm, program->Notices, program->Clock, window.get()));
    EXPECT_TRUE(dialogs.Shown.isEmpty());

    insert({Row {}});
    window->UpdateDocs(-1, u"where FILETYPE <> 81"_s);
    ASSERT_TRUE(loaded());
    // The suggested file name is made from this clock, hence 20240315 090507 below.
    program->Clock.Set(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)));
    EXPECT_FALSE(SaveDocumentsWithoutPdf(*dm, program->Notices, program->Clock, window.get()));
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].value, u"Документы и PDF 20240315 090507.zip"_s);
    EXPECT_EQ(dialogs.Shown[0].filter, u"Zip-архив|*.zip"_s);
    // The start note is there although the save was cancelled, so it is Busy() that shows no work
    // was begun.
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(), u"Сохранение документов | Запуск ..."_s);
    EXPECT_FALSE(dm->wcthrd1.Busy());
}

} // namespace
