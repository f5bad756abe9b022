/*
 * Tests the settings window by working its controls and then reading the ini, the settings in
 * memory, the dialogs and the log. A test writes the ini entries it needs and then calls makeDm,
 * which builds the program services and the data module; a second call acts as a restart. Dialog
 * answers are queued before the click that asks for them, and commands go to a recorder instead of
 * the shell. The skin test stands apart: it draws a menu under each skin and compares how dark its
 * texts are.
 */
#include "AppPaths.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "DataModuleFixture.h"
#include "GridChecks.h"
#include "InstallSettings.h"
#include "ProgramServices.h"
#include "SecretSettings.h"
#include "TFrm_Dev.h"
#include "TFrm_Settings.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The services begin at this fixed moment, so the program's time is the same in each run.
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));

// Every log line written below the program folder.
QString allLogs()
{
    QString text;
    // Subfolders are searched too, so a check that a word is absent covers the whole LOG tree.
    QDirIterator it(AppPaths::ProgramSubdir(u"LOG"_s), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened adds nothing, so a test for an absent word should also see
        // that some text was read.
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

class SettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartLog();
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        // The runner records the program and its arguments joined by spaces and reports success,
        // so the caller goes on as if the command had started.
        SetShellRunner([this](const ShellRequest& r) {
            started << r.program + u' ' + r.arguments.join(u' ');
            return true;
        });
    }
    // The runner holds the address of this fixture and must not outlive it.
    void TearDown() override { ResetShellRunner(); }

    void makeDm()
    {
        // dm refers to program, so it is destroyed before program is replaced.
        dm.reset();
        program = std::make_unique<TProgramServices>(kStart);
        dm = std::make_unique<TDM>(*program);
        dm->TM_OnStart.stop();
    }
    // The user goes to the row in the participants grid with the keys; the list's own cursor is left on
    // another row, as another window's grid may leave it.
    void chooseUser(TFrm_Settings& window, int row)
    {
        // Page 1 holds the participants grid. It is brought forward first, because a widget on a
        // hidden page cannot hold the keyboard focus.
        window.Pages->setCurrentIndex(1);
        window.GridUsers->setFocus();
        QTest::keyClick(window.GridUsers, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(window.GridUsers, Qt::Key_Down);
        ClientDataSet& users = program->Awp.CDS_Users();
        // Row 0 sends the list to its last record, another row sends it to record 1. With two
        // participants the cursors differ; with a single one they are bound to meet.
        users.SetRecNo(row == 0 ? users.RecordCount() : 1);
    }
    // Reads by row index in list order, so the result does not depend on where the list's cursor
    // stands.
    QStringList userIds()
    {
        QStringList ids;
        ClientDataSet& users = program->Awp.CDS_Users();
        for (int row = 0; row < users.RecordCount(); ++row)
            ids << users.TextAt(row, users.FieldByName(u"ID_User"_s).Index());
        return ids;
    }

    // The order of these members matters: standin's folder is made from home, and on destruction
    // dm goes before the program it refers to, and both before the folders.
    TempHome home;
    AwpStandin standin {home.path(u"awp"_s)};
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    TDialogScript dialogs;
    QStringList started;
};

TEST_F(SettingsWindow, ShowingWritesNothingAndUserEditsWriteAtOnce)
{
    // No ini at all: the window fills itself from the defaults and the file stays away.
    makeDm();
    {
        // The window lives in its own block because it refers to program and dm, which the next
        // makeDm replaces.
        TFrm_Settings window(*program, *dm);
        window.show();
        EXPECT_EQ(window.windowTitle(), u"Настройки"_s);
        EXPECT_EQ(window.Pages->currentIndex(), 0);
        // 200 is the limit in force when the ini names none.
        EXPECT_EQ(window.SelectTOPx_V->value(), 200);
        EXPECT_FALSE(QFileInfo::exists(AppPaths::IniFile()));
        // The default folder holds no configuration: the panel stays hidden.
        EXPECT_FALSE(window.Panel_AWP_Settings->isVisible());
    }

    // "abc" is no number: the list is unlimited and showing does not mend the ini.
    ASSERT_TRUE(INI_Write(u"Database"_s, u"RecordsLimit"_s, u"abc"_s, AppPaths::IniFile()));
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile()));
    // The services built above started without these two entries, so new ones are needed to take
    // them in.
    makeDm();
    EXPECT_EQ(program->Settings.RecordsLimit(), 0);
    // Taken before the window exists, to be compared after two showings.
    const QByteArray before = Get_Text(AppPaths::IniFile()).toUtf8();
    TFrm_Settings window(*program, *dm);
    int skinCalls = 0;
    // Counts the calls instead of changing the look. It is set before show, so a call made while
    // the controls are being filled would be caught.
    window.Skin = [&](const QString&, bool) { ++skinCalls; };
    window.show();
    // The unlimited list says so rather than showing the field's lowest number.
    EXPECT_EQ(window.SelectTOPx_V->value(), 0);
    EXPECT_EQ(window.SelectTOPx_V->text(), u"без ограничения"_s);
    EXPECT_TRUE(window.Panel_AWP_Settings->isVisible());
    EXPECT_EQ(window.Dir_CF->text().isEmpty(), false);
    // A second showing must not be taken for an edit by the user either.
    window.hide();
    window.show();
    EXPECT_EQ(Get_Text(AppPaths::IniFile()).toUtf8(), before);
    EXPECT_EQ(skinCalls, 0);

    // What the user changes goes to the ini at once.
    window.SelectTOPx_V->setValue(700);
    EXPECT_EQ(INI_Read(u"Database"_s, u"RecordsLimit"_s, {}, AppPaths::IniFile()), u"700"_s);
    EXPECT_EQ(program->Settings.RecordsLimit(), 700);
    EXPECT_TRUE(dm->SelectSQL.contains(u"700"_s)) << dm->SelectSQL.toStdString();
    window.chk_UseSimpleCPL->setChecked(true);
    EXPECT_EQ(INI_Read(u"Main"_s, u"UseSimpleCPL"_s, {}, AppPaths::IniFile()), u"1"_s);
    EXPECT_TRUE(program->Settings.UseSimpleCPL());

    // The skin in force is written again but not put in force again; another one is.
    window.m_skins->button(0)->click();
    EXPECT_EQ(INI_Read(u"Themes"_s, u"Name"_s, {}, AppPaths::IniFile()), TProgramSettings::SkinNames()[0]);
    EXPECT_EQ(skinCalls, 0);
    window.m_skins->button(2)->click();
    EXPECT_EQ(INI_Read(u"Themes"_s, u"Name"_s, {}, AppPaths::IniFile()), u"MetroUI (internal)"_s);
    EXPECT_EQ(program->Settings.SkinName(), u"MetroUI (internal)"_s);
    EXPECT_EQ(skinCalls, 1);
    // Switching skins off is a change of look too, so the calls go from 1 to 2.
    window.chk_SkinUse->setChecked(false);
    EXPECT_EQ(INI_Read(u"Themes"_s, u"Active"_s, {}, AppPaths::IniFile()), u"0"_s);
    EXPECT_EQ(skinCalls, 2);
    window.Pages->setCurrentIndex(2);
    // QV_SCREENSHOT_DIR=folder keeps pictures of the folders and options pages.
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        window.grab().save(dir + u"/settings-options.png"_s);
        window.Pages->setCurrentIndex(0);
        window.grab().save(dir + u"/settings-folders.png"_s);
    }
}

TEST_F(SettingsWindow, WorkstationFolderNeedsItsMarkerInAnyCase)
{
    makeDm();
    TFrm_Settings window(*program, *dm);
    window.show();
    // A folder without the marker is refused and nothing is written.
    const QString empty = home.path(u"elsewhere/"_s);
    QDir().mkpath(empty);
    const QString other = empty + u"readme.txt"_s;
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(other).open(QIODevice::WriteOnly);
    // The user picks a file, but what is judged is the folder it lies in.
    dialogs.Accept(other);
    window.btnSelectAwpDirClick();
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning)[0],
        u"Укажите правильную папку для обмена и проверьте статус мониторинга в Quillvane.АРМ.\r\n"
        u"Описание: не найден файл обмена: AWP_Run"_s);
    EXPECT_FALSE(window.Panel_AWP_Settings->isVisible());
    EXPECT_FALSE(QFileInfo::exists(AppPaths::IniFile()));

    // The workstation program writes "AWP_run": the same marker.
    standin.SetRunning(true);
    ASSERT_TRUE(QFileInfo::exists(standin.CF1Dir() + u"AWP_run"_s));
    dialogs.Accept(standin.CF1Dir() + u"AWP_run"_s);
    window.btnSelectAwpDirClick();
    // Still one: the second choice raised no new warning.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_TRUE(window.Panel_AWP_Settings->isVisible());
    // Compared as QDir, so a closing slash in one of the paths makes no difference.
    EXPECT_EQ(QDir(INI_Read(u"Server"_s, u"Dir"_s, {}, AppPaths::IniFile())), QDir(standin.CF1Dir()));
    // Shown keeps the dialogs in order, so first() is the one whose choice was refused.
    EXPECT_EQ(dialogs.Shown.first().filter, u"Укажите папку с файлом обмена: AWP_Run|*.*"_s);
    EXPECT_EQ(dialogs.Shown.first().value, u"AWP_Run"_s);
}

TEST_F(SettingsWindow, TheParticipantsPageShowsEveryColumnWhole)
{
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile()));
    makeDm();
    // With no participants there would be no contents to cut, and the checks below would prove
    // little.
    ASSERT_GT(program->Awp.CDS_Users().RecordCount(), 0);
    TFrm_Settings window(*program, *dm);
    window.show();
    window.Pages->setCurrentIndex(1);
    EXPECT_EQ(CutColumn(window.GridUsers), QString());
    // Names, position, organisation, ИНН and КПП side by side, none behind the scroll bar.
    EXPECT_GE(window.GridUsers->viewport()->width(), window.GridUsers->horizontalHeader()->length());
}

TEST_F(SettingsWindow, AnotherWorkstationFolderTellsTheMainWindowOfItsParticipants)
{
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile()));
    makeDm();
    const QString first = program->Own.IDUsers;
    ASSERT_FALSE(first.isEmpty());
    int told = 0;
    // Connected after makeDm, so the first loading of the participants is not counted.
    QObject::connect(&program->Own, &TOwnParticipants::ownParticipantsChanged, [&] { ++told; });
    TFrm_Settings window(*program, *dm);
    window.show();

    // The same folder again: the participants are the same, nothing to tell.
    standin.SetRunning(true);
    dialogs.Accept(standin.CF1Dir() + u"AWP_run"_s);
    window.btnSelectAwpDirClick();
    EXPECT_EQ(told, 0);

    // Another workstation program with one own participant of its own.
    AwpStandin other {home.path(u"awp2"_s)};
    // The participants are cut to one and renumbered before Setup, so the other folder is prepared
    // with that one alone.
    other.OwnParticipants().resize(1);
    other.OwnParticipants()[0].number = u"9"_s;
    QString error;
    ASSERT_TRUE(other.Setup(error)) << error.toStdString();
    other.SetRunning(true);
    dialogs.Accept(other.CF1Dir() + u"AWP_run"_s);
    window.btnSelectAwpDirClick();
    EXPECT_EQ(told, 1);
    EXPECT_NE(program->Own.IDUsers, first);
    // Number 9 appears as '2vq9': IDUsers holds the identifiers in lower case and in single
    // quotes.
    EXPECT_TRUE(program->Own.IDUsers.contains(u"'2vq9'"_s)) << program->Own.IDUsers.toStdString();
}

TEST_F(SettingsWindow, RemovedUserStaysRemovedUnlessTheWorkstationStillListsHim)
{
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile()));
    makeDm();
    ASSERT_EQ(userIds().size(), 2);
    TFrm_Settings window(*program, *dm);
    window.show();

    // The workstation program still lists both: the one removed comes back with its files.
    const QString removed = userIds()[1];
    chooseUser(window, 1);
    window.btnDeleteUserClick();
    EXPECT_EQ(userIds().size(), 2);

    // Once the workstation's own list has lost him, the removal holds, also through the local copy.
    const QString usersFile = standin.CF1Dir() + QString::fromUtf16(AwpConfig::UsersFileName);
    QFile::remove(usersFile);
    // The row is looked up by the id, since the list was filled again after the first attempt and
    // places may have changed.
    chooseUser(window, int(userIds().indexOf(removed)));
    window.btnDeleteUserClick();
    // The list equals its own first entry, so exactly one participant is left.
    EXPECT_EQ(userIds(), QStringList {userIds().value(0)});
    EXPECT_FALSE(userIds().contains(removed));
    EXPECT_FALSE(program->Own.IDUsers.contains(removed));
    // Acts as a restart: with the workstation's file gone, the list has to come from what the
    // program kept itself.
    makeDm();
    EXPECT_EQ(userIds().size(), 1);

    // The last one cannot go.
    TFrm_Settings again(*program, *dm);
    again.btnDeleteUserClick();
    EXPECT_EQ(userIds().size(), 1);
    // The count covers the whole test, so the two earlier removals gave no warning.
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning)[0],
        u"Удаление пользователя невозможно,\r\nв списке должен оставаться хотя бы один пользователь."_s);
}

TEST_F(SettingsWindow, ConsoleCodeOfTheDayOrTheSetOneAndNeverLogged)
{
    makeDm();
    TFrm_Settings window(*program, *dm);
    const QDate today(2024, 3, 15);
    // The window takes the day from this clock, so the code for 15 March 2024 is the one it
    // expects.
    program->Clock.Set(QDateTime(today, QTime(12, 0)));
    const QString code = InstallSettings::DayConsoleCode(today);
    EXPECT_EQ(code.size(), 40);
    EXPECT_NE(code, InstallSettings::DayConsoleCode(today.addDays(1)));

    struct Case
    {
        QString answer;
        bool opens;
    };
    // The accepted answer has to come last: once open, the console stays visible and would spoil a
    // later case that expects it closed. The lower-case answer shows that letter case is ignored.
    const Case cases[] = {
        {InstallSettings::DayConsoleCode(today.addDays(1)), false},
        {u"wrong"_s, false},
        {code.toLower(), true},
    };
    for (const Case& c : cases) {
        dialogs.Accept(c.answer);
        window.btnAdminClick();
        // Dev() may be null before the console was first opened, so the pointer is tested before
        // its visibility.
        EXPECT_EQ(window.Dev() != nullptr && window.Dev()->isVisible(), c.opens) << c.answer.toStdString();
    }
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning),
        QStringList({u"Некорректный пароль для подключения"_s, u"Некорректный пароль для подключения"_s}));
    EXPECT_EQ(dialogs.Shown.first().caption, u"Доступ к программе"_s);
    EXPECT_EQ(dialogs.Shown.first().text, u"Введите пароль"_s);

    // A set code takes the day's code's place.
    window.Dev()->hide();
    // Written while the window is alive, so the code has to be read from the ini at the moment of
    // the try.
    ASSERT_TRUE(INI_Write(
        InstallSettings::kSection, InstallSettings::kConsoleCodeKey, u"Own-Console-Code"_s, AppPaths::IniFile()));
    dialogs.Accept(code);
    window.btnAdminClick();
    EXPECT_FALSE(window.Dev()->isVisible());
    // The set code is compared without regard to letter case as well.
    dialogs.Accept(u"own-console-code"_s);
    window.btnAdminClick();
    EXPECT_TRUE(window.Dev()->isVisible());

    // The diagnostic report's copy of the ini never carries the set code in the clear.
    QFile ini(AppPaths::IniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray masked = MaskSecretSettings(ini.readAll());
    EXPECT_FALSE(masked.contains("Own-Console-Code")) << masked.toStdString();
    EXPECT_TRUE(IsSecretSetting(u"install"_s, u"reportservicetoken"_s));

    // Both codes are put into a log line on purpose: the log has to take them out even when the
    // caller passes them in the clear.
    XLog(u"Проверка: "_s + code + u" и "_s + u"Own-Console-Code"_s);
    const QString logs = allLogs();
    // An empty log would pass the two absence checks, so it is ruled out first.
    EXPECT_FALSE(logs.isEmpty());
    EXPECT_FALSE(logs.contains(code, Qt::CaseInsensitive));
    EXPECT_FALSE(logs.contains(u"Own-Console-Code"_s, Qt::CaseInsensitive));
}

TEST_F(SettingsWindow, AdminPasswordIsSavedCodedAndNeverLogged)
{
    makeDm();
    // Nothing has been saved yet, so the built-in value answers.
    EXPECT_EQ(TProgramSettings::AdminPassword(), u"plumtrove"_s);
    TFrm_Settings window(*program, *dm);
    window.show();
    EXPECT_TRUE(window.AdminPasswordEdit->text().isEmpty());
    window.AdminPasswordEdit->setText(u"Grain-Of-Salt-42"_s);
    window.btnAdminPassword->click();
    EXPECT_EQ(TProgramSettings::AdminPassword(), u"Grain-Of-Salt-42"_s);
    // The field is emptied once the password is saved, and it was empty on showing too: the window
    // does not display the password in force.
    EXPECT_TRUE(window.AdminPasswordEdit->text().isEmpty());
    EXPECT_FALSE(Get_Text(AppPaths::IniFile()).contains(u"Grain-Of-Salt-42"_s));
    // The mask keeps the read bits of group and others and expects neither to be set; the owner's
    // rights are not judged here.
    EXPECT_EQ(QFile::permissions(AppPaths::IniFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    XLog(u"Пароль: Grain-Of-Salt-42"_s);
    EXPECT_FALSE(allLogs().contains(u"Grain-Of-Salt-42"_s));
    // The change itself is logged. Finding this line also shows that the log was read, so the
    // absence check above means something.
    EXPECT_TRUE(allLogs().contains(u"Пароль администратора базы данных изменен"_s));
}

TEST_F(SettingsWindow, DownloadOpensOnlyAWebAddress)
{
    makeDm();
    TFrm_Settings window(*program, *dm);
    // With no address in the ini the click ends in a warning and the recorder stays empty.
    window.btnDownloadClick();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    // Written while the window is alive: the address is looked up at the click, not when the
    // window is built.
    ASSERT_TRUE(INI_Write(InstallSettings::kSection, InstallSettings::kDownloadUrlKey,
        u"https://quillvane.example/setup.exe"_s, AppPaths::IniFile()));
    window.btnDownloadClick();
    // The whole list is compared, so the refused click left no entry and this one left a single
    // entry.
    EXPECT_EQ(started, QStringList {u"xdg-open https://quillvane.example/setup.exe"_s});
}

// The darkest pixel of an area, as a grey value: the text drawn in it.
int darkestIn(const QImage& image, const QRect& area)
{
    // Starts at white, so an empty area gives 255.
    int darkest = 255;
    // bottom() and right() are the last pixels inside a QRect: top 10 and height 20 give 29. Both
    // loops therefore include them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

TEST(Skins, ADisabledMenuEntryIsDrawnDisabled)
{
    for (const QString& skin : TProgramSettings::SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        // The skin is set for the whole application, which is why the test ends by taking it off
        // again; otherwise later tests would be drawn with the last one.
        ApplySkin(skin, true);
        // The list's popup on a row that is not an informal file.
        QMenu menu;
        QAction* linked = menu.addAction(u"Связанные документы"_s);
        QAction* sign = menu.addAction(u"Подписать документ"_s);
        sign->setEnabled(false);
        // The menu is not shown, so it gets its size here, before the picture and the places of
        // its entries are taken.
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        // The entry's rectangle is used as pixel positions in the picture, which needs one picture
        // pixel for each widget unit.
        const int enabledText = darkestIn(image, menu.actionGeometry(linked));
        const int disabledText = darkestIn(image, menu.actionGeometry(sign));
        EXPECT_LT(enabledText, 60);
        // This expects dark text on a light ground. If the enabled entry's darkest pixel is 20,
        // the disabled one's has to be 81 or more. The whole row is measured, so a dark background
        // or border would count as text.
        EXPECT_GT(disabledText, enabledText + 60);
    }
    ApplySkin(QString(), false);
}

} // namespace
