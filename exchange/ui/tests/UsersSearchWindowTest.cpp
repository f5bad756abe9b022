#include "AppPaths.h"
#include "ClientDataSet.h"
#include "GridChecks.h"
#include "StandinProgramTest.h"
#include "TFrm_SelectUser.h"
#include "TFrm_UsersSearch.h"
#include "TempHome.h"
#include "Unit_Dialogs.h"
#include "Unit_Files.h"
#include "Unit_Shell.h"
#include "WaitFor.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));

// The grid's column of a field, whatever title the column shows: the field names are those of the table
// under the grid's proxies.
int columnOf(QTableView* grid, const QString& field)
{
    const QAbstractItemModel* model = grid->model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
        model = proxy->sourceModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The title a grid shows over a field's column.
QString titleOf(QTableView* grid, const QString& field)
{
    const int column = columnOf(grid, field);
    return column < 0 ? u"<no column>"_s : grid->model()->headerData(column, Qt::Horizontal).toString();
}

// The windows on the stand-in workstation program, warnings and the desktop caught.
class ParticipantWindows : public StandinProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(kStart));
        // The program's start (database, list, the incoming check) is no part of these windows: left to run,
        // it would hold the event loop for as long as making the database takes.
        dm->TM_OnStart.stop();
        SetShellRunner([this](const ShellRequest& r) {
            started << r.program + u' ' + r.arguments.join(u' ');
            return true;
        });
    }

    void TearDown() override { ResetShellRunner(); }

    QStringList warnings() const { return dialogs.Texts(Dialogs::Kind::Warning); }
    QStringList started;
};

TEST_F(ParticipantWindows, SearchFromTheKeyboardAndChoose)
{
    TFrm_UsersSearch window(*program);
    window.Search().Wait().IntervalMs = 5;
    EXPECT_EQ(window.windowTitle(), u"Поиск пользователей"_s);
    EXPECT_EQ(window.Pages->tabText(0), u" Поиск у Оператора ЭДО "_s);
    EXPECT_EQ(window.Pages->tabText(1), u" Мой справочник "_s);
    window.btn_ClearClick();
    window.btn_select->show();
    window.show();
    EXPECT_GE(window.width(), 900);
    EXPECT_GE(window.height(), 420);
    EXPECT_FALSE(window.GridResult->isVisible());

    // The stand-in answers once the wait has looked for the answer; the wait gives up after its turns, so the
    // search always finishes and the test needs no clock of its own.
    QObject::connect(&window.Search().Wait(), &TRequestWait::progress, &window, [this](int turn) {
        if (turn == 1)
            standin.ProcessRequests();
    });
    bool finished = false;
    QObject::connect(&window.Search(), &TUsersSearch::searchFinished, &window, [&finished] { finished = true; });
    window.OrganizationINN->setText(u"7605016030"_s);
    QTest::keyClick(window.OrganizationINN, Qt::Key_Return);
    EXPECT_TRUE(window.PanelWait->isVisible());
    EXPECT_FALSE(window.btn_Search->isEnabled());
    WaitUntil([&] { return finished; });
    ASSERT_TRUE(window.GridResult->isVisible());
    EXPECT_FALSE(window.PanelWait->isVisible());
    EXPECT_TRUE(window.PanelDetails->isVisible());
    EXPECT_TRUE(window.PanelDetails->text().contains(u"7605016030"_s));
    ASSERT_EQ(window.GridResult->model()->rowCount(), 1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    // Every column under its Russian title, none under a field name.
    const std::pair<const char16_t*, const char16_t*> titles[] = {{u"CS", u"Активен"}, {u"ID_User", u"Идентификатор"},
        {u"UserFullName", u"ФИО"}, {u"Organization", u"Организация"}, {u"INN", u"ИНН"}, {u"KPP", u"КПП"},
        {u"Index", u"Индекс"}, {u"Region", u"Регион"}};
    for (const auto& [field, title] : titles)
        EXPECT_EQ(titleOf(window.GridResult, QString::fromUtf16(field)), QString::fromUtf16(title));
    // The account's state in words, not the workstation program's "1".
    EXPECT_EQ(window.GridResult->model()->index(0, columnOf(window.GridResult, u"CS"_s)).data().toString(), u"Да"_s);
    for (int c = 0; c < window.GridResult->model()->columnCount(); ++c) {
        const QString title = window.GridResult->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(title.contains(QRegularExpression(u"^[A-Za-z_]+$"_s))) << title.toStdString();
    }
    // QV_SCREENSHOT_DIR=folder keeps a picture of the window with its answer.
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        RunEventsFor(50); // the layout takes the shown details in at its next turn
        window.grab().save(dir + u"/users-search.png"_s);
    }

    // Enter on the chosen row confirms it, as a double click does.
    window.GridResult->setFocus();
    QTest::keyClick(window.GridResult, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.SelectedUser().ID, u"2VQ10"_s);
    EXPECT_EQ(window.SelectedUser().Organization, u"ООО \"Поставщик & Ко\""_s);
}

TEST_F(ParticipantWindows, WrongValuesAreWarnedAboutAndNothingIsAsked)
{
    TFrm_UsersSearch window(*program);
    window.show();
    window.ID_User->setText(u"2VQ10"_s);
    window.OrganizationINN->setText(u"12345"_s);
    window.btn_Search->click();
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_EQ(warnings()[0], u"Некорректный ИНН указан для поиска: 12345"_s);
    window.ID_User->setText(u" abc "_s);
    QTest::keyClick(window.ID_User, Qt::Key_Return);
    ASSERT_EQ(warnings().size(), 2);
    EXPECT_TRUE(window.ID_User->text().isEmpty());
    EXPECT_TRUE(QDir(standin.RequestsDir()).entryList(QDir::Files).isEmpty());
}

// A search the workstation program answers with no participant says so; an empty grid alone tells nothing.
TEST_F(ParticipantWindows, SearchThatFindsNoOneSaysSo)
{
    TFrm_UsersSearch window(*program);
    window.Search().Wait().IntervalMs = 5;
    window.btn_ClearClick();
    window.show();
    AnswerRequests();
    bool finished = false;
    QObject::connect(&window.Search(), &TUsersSearch::searchFinished, &window, [&finished] { finished = true; });
    window.ID_User->setText(u"2VQ999"_s);
    QTest::keyClick(window.ID_User, Qt::Key_Return);
    WaitUntil([&] { return finished; });
    EXPECT_EQ(warnings(), QStringList {NothingFoundText()});
    EXPECT_EQ(window.GridResult->model()->rowCount(), 0);
    // Enter on an empty grid chooses nothing; "Выбрать" says why.
    window.btn_select->show();
    QTest::keyClick(window.GridResult, Qt::Key_Return);
    EXPECT_EQ(window.result(), 0);
    window.btn_select->click();
    EXPECT_EQ(window.result(), 0);
    EXPECT_EQ(warnings(), (QStringList {NothingFoundText(), NothingToChooseText()}));
    EXPECT_TRUE(window.SelectedUser().ID.isEmpty());
}

TEST_F(ParticipantWindows, OwnDirectoryOnItsTab)
{
    TFrm_UsersSearch window(*program);
    window.show();
    window.Pages->setCurrentIndex(1);
    window.btn_LocalAdd->click();
    window.btn_LocalAdd->click();
    ASSERT_EQ(window.GridLocal->model()->rowCount(), 2);

    // Edited in place; the stamp of the change goes with it.
    const int sid = columnOf(window.GridLocal, u"UserSID"_s);
    const QModelIndex cell = window.GridLocal->model()->index(1, sid);
    ASSERT_TRUE(window.GridLocal->model()->setData(cell, u"42"_s));
    EXPECT_EQ(window.CDS_LocalRecipients.FieldByName(u"UserSID"_s).AsString(), u"42"_s);
    EXPECT_FALSE(window.CDS_LocalRecipients.FieldByName(u"DT_Change"_s).IsNull());

    // A click into the mark column cycles the mark of that row.
    const int mark = columnOf(window.GridLocal, u"ID_Status"_s);
    window.GridLocal->scrollTo(window.GridLocal->model()->index(1, mark));
    QTest::mouseClick(window.GridLocal->viewport(), Qt::LeftButton, {},
        window.GridLocal->visualRect(window.GridLocal->model()->index(1, mark)).center());
    EXPECT_EQ(window.CDS_LocalRecipients.FieldByName(u"ID_Status"_s).AsInteger(), 4);
    EXPECT_TRUE(QFile::exists(window.Get_LocalRecipientsFileName()));

    window.btn_GarHelp->click();
    EXPECT_EQ(warnings().value(0), u"Уникальный номер адреса объекта адресации в государственном адресном реестре"_s);
    window.btn_GarFind->click();
    EXPECT_EQ(started, QStringList {u"xdg-open https://fias.nalog.ru/Search"_s});
    // A setting that is no web page opens nothing.
    ASSERT_TRUE(INI_Write(TFrm_UsersSearch::kGarSearchSection, TFrm_UsersSearch::kGarSearchKey, u"file:///etc/passwd"_s,
        AppPaths::IniFile()));
    window.btn_GarFind->click();
    EXPECT_EQ(started.size(), 1);

    EXPECT_EQ(titleOf(window.GridLocal, u"UserSID"_s), u"Идентификатор"_s);
    EXPECT_EQ(titleOf(window.GridLocal, u"ID_Status"_s), u"Отметка"_s);
    EXPECT_EQ(titleOf(window.GridLocal, u"Organization"_s), u"Организация"_s);
    window.GridLocal->setCurrentIndex(window.GridLocal->model()->index(1, sid));
    QTest::keyClick(window.GridLocal, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.SelectedUser().ID, u"2VQ42"_s);
    EXPECT_EQ(window.SelectedUser().Organization, u"Введите наименование"_s);
}

TEST_F(ParticipantWindows, OwnParticipantWithAndWithoutDetails)
{
    ClientDataSet& users = program->Awp.CDS_Users();
    ASSERT_TRUE(users.Active());
    ASSERT_EQ(users.RecordCount(), 2);
    {
        TFrm_SelectUser window(program->Awp, program->Requests);
        EXPECT_EQ(window.windowTitle(), u"Выбор пользователя"_s);
        EXPECT_FALSE(window.RequestDetails());
        window.show();
        EXPECT_FALSE(window.INN->text().isEmpty());
        EXPECT_EQ(titleOf(window.Grid, u"ID_User"_s), u"Идентификатор"_s);
        EXPECT_EQ(titleOf(window.Grid, u"Organization"_s), u"Организация"_s);
        EXPECT_EQ(CutColumn(window.Grid), QString());
        // The window shows the names and the organisation side by side.
        EXPECT_GE(window.Grid->viewport()->width(), window.Grid->horizontalHeader()->length());
        // Enter on the current row chooses it.
        QTest::keyClick(window.Grid, Qt::Key_Enter);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_TRUE(QDir(standin.RequestsDir()).entryList(QDir::Files).isEmpty());
    }
    TFrm_SelectUser window(program->Awp, program->Requests);
    window.Logic().Wait().IntervalMs = 5;
    window.RequestDetails() = true;
    window.show();

    // Cancelled while the details are awaited: the wait goes with the window, nothing closes it later.
    window.btn_Select->click();
    EXPECT_TRUE(window.PanelWait->isVisible());
    window.btn_Cancel->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    window.show();
    RunEventsFor(5 * window.Logic().Wait().Turns + 300);
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(window.btn_Select->isEnabled());
    EXPECT_FALSE(window.PanelWait->isVisible());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    for (const QString& f : QDir(standin.RequestsDir()).entryList(QDir::Files))
        QFile::remove(standin.RequestsDir() + f);

    window.Grid->setCurrentIndex(window.Grid->model()->index(1, 0));
    users.SetRecNo(2);
    const QString number = users.FieldByName(u"ID_User"_s).AsString();
    // The grid's row is asked for, wherever the list's cursor has gone since.
    users.First();
    AnswerRequests();
    window.btn_Select->click();
    EXPECT_TRUE(window.PanelWait->isVisible());
    ASSERT_TRUE(WaitFor([&] { return window.result() == QDialog::Accepted; }, 5000));
    ASSERT_EQ(window.CDS_EDO_UsersSearch.RecordCount(), 1);
    EXPECT_EQ(window.CDS_EDO_UsersSearch.FieldByName(u"ID_User"_s).AsString(), number);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

} // namespace

TEST_F(ParticipantWindows, ClosedMidSearchTheLateAnswerNeverShows)
{
    const auto files = [this] { return QDir(standin.RequestsDir()).entryList(QDir::Files); };
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "the workstation program had taken the request" : "the request was not taken yet");
        TFrm_UsersSearch window(*program);
        window.Search().Wait().IntervalMs = 5;
        window.btn_ClearClick();
        window.show();
        window.OrganizationINN->setText(u"7605016030"_s);
        window.btn_Search->click();
        ASSERT_TRUE(window.Search().Wait().Waiting());
        ASSERT_EQ(files().size(), 1);
        const QString request = standin.RequestsDir() + files().first();
        if (taken) {
            ASSERT_TRUE(QFile::rename(request, request + u".held"_s));
        }
        window.reject();
        EXPECT_FALSE(window.Search().Wait().Waiting());
        // A request not taken is withdrawn; one taken is answered after the window has gone, and the wait's
        // turns pass. Its answer goes unread, and nothing of it stays in the requests folder.
        if (taken) {
            ASSERT_TRUE(QFile::rename(request + u".held"_s, request));
        }
        EXPECT_EQ(standin.ProcessRequests(), taken ? 1 : 0);
        EXPECT_TRUE(WaitFor([&] { return files().isEmpty(); }, 5000)) << files().join(u' ').toStdString();

        window.btn_ClearClick();
        window.show();
        EXPECT_FALSE(window.GridResult->isVisible());
        EXPECT_FALSE(window.PanelWait->isVisible());
        EXPECT_TRUE(window.btn_Search->isEnabled());
        EXPECT_TRUE(!window.CDS_EDO_UsersSearch.Active() || window.CDS_EDO_UsersSearch.IsEmpty());
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    }
}
