#include "AppPaths.h"
#include "ArchiveContents.h"
#include "MainWindowFixture.h"

#include "Cp1251.h"
#include "ProgramRun.h"
#include "SecretSettings.h"
#include "TDateField.h"
#include "TFrm_Reports.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <zip.h>

#include <map>

using namespace Qt::StringLiterals;
using Kind = TRecordingNotifier::Kind;

namespace {

const QDateTime kNow(QDate(2024, 3, 20), QTime(14, 5, 9));

} // namespace

class ExportsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        program->Clock.Set(kNow);
        SetShellRunner([this](const ShellRequest& r) {
            opened << (r.file.isEmpty() ? r.program : r.file);
            return true;
        });
    }
    void TearDown() override
    {
        ResetShellRunner();
        MainWindowTest::TearDown();
    }

    void listAll()
    {
        window->UpdateDocs(-1, u"where FILETYPE <> 81"_s);
        ASSERT_TRUE(loaded());
    }
    void set(const QString& guid, const QString& column, const QString& value)
    {
        QString error;
        ASSERT_TRUE(program->Store.ExecuteQuery(
            u"UPDATE DOCS SET "_s + column + u" = '"_s + value + u"' WHERE FILEGUID = '"_s + guid + u"'"_s, error))
            << error.toStdString();
    }
    bool exported(const std::function<void()>& start)
    {
        QSignalSpy done(window.get(), &TFrm_Exchange::exportFinished);
        start();
        return WaitFor([&] { return done.count() == 1; }, 30000);
    }

    QStringList opened;
};

TEST_F(ExportsTest, ListExportNamesTwinsApartAndPacksTheSignatures)
{
    const TDocument a = store(u"<Файл ИдФайл=\"A\"/>"_s);
    const TDocument b = store(u"<Файл ИдФайл=\"B\"/>"_s);
    set(a.FILEGUID, u"FILENAME"_s, u"N.xml"_s);
    set(b.FILEGUID, u"FILENAME"_s, u"N.xml"_s);
    listAll();
    const QString archive = home.path(u"out/list.zip"_s);
    QDir().mkpath(home.path(u"out"_s));
    dialogs.Accept(archive);
    ASSERT_TRUE(exported([this] { window->SaveListToZipClick(); }));
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].value, u"Документы 20240320 140509.zip"_s);
    EXPECT_EQ(dialogs.Shown[0].filter, u"Zip-архив|*.zip"_s);
    const auto entries = ReadArchive(archive);
    EXPECT_EQ(ArchiveNames(entries), (QStringList {u"N.2.xml"_s, u"N.xml"_s, u"NSGN.2.sgn"_s, u"NSGN.sgn"_s}));
    EXPECT_EQ(entries.at(u"NSGN.sgn"_s), QByteArray("SIG"));
    EXPECT_EQ(noteTexts(Kind::Notification).last(), u"Документы успешно записаны в архив | "_s + archive);
    EXPECT_EQ(opened, QStringList {archive});
    // The staging folder is gone once packed.
    EXPECT_TRUE(QDir(program->TempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExportsTest, TheWaitPanelShowsItsCaptionBarAndButtonAndACancelSaysWhatWentIn)
{
    for (int i = 0; i < 5; ++i)
        store(u"<Файл/>"_s);
    listAll();
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString archive = home.path(u"list.zip"_s);
    dialogs.Accept(archive);
    // At the third document the panel is looked at as a person sees it, and its button is pressed.
    QObject::connect(window.get(), &TFrm_Exchange::exportStep, window.get(), [this](int position) {
        if (position != 3)
            return;
        auto* panel = window->findChild<QFrame*>(u"Panel_Wait"_s);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->isVisible());
        const QRect inside = panel->contentsRect();
        const auto* caption = panel->findChild<QLabel*>();
        auto* bar = panel->findChild<QProgressBar*>(u"PB"_s);
        auto* button = panel->findChild<QPushButton*>(u"btnProccessCancel"_s);
        ASSERT_TRUE(caption && bar && button);
        for (const QWidget* part : {static_cast<const QWidget*>(caption), static_cast<const QWidget*>(bar),
                 static_cast<const QWidget*>(button)}) {
            SCOPED_TRACE(part->metaObject()->className());
            EXPECT_TRUE(part->isVisible());
            EXPECT_GE(part->width(), part->sizeHint().width());
            EXPECT_GE(part->height(), part->sizeHint().height());
            EXPECT_TRUE(inside.contains(part->geometry()));
        }
        EXPECT_EQ(caption->text(), u"Пожалуйста, подождите ..."_s);
        EXPECT_TRUE(bar->isTextVisible());
        EXPECT_EQ(bar->text(), u"60 %"_s);
        EXPECT_EQ(button->text(), u"Отменить"_s);
        // The panel lies whole over the list it covers.
        EXPECT_TRUE(panel->parentWidget()->rect().contains(panel->geometry()));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    ASSERT_TRUE(exported([this] { window->SaveListToZipClick(); }));
    int bodies = 0;
    for (const QString& name : ArchiveNames(ReadArchive(archive)))
        bodies += name.endsWith(u".xml"_s) ? 1 : 0;
    EXPECT_EQ(bodies, 3);
    const QStringList notes = noteTexts(Kind::Notification);
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.last(), u"Сохранение документов отменено | В архив записано документов: 3 из 5\r\n"_s + archive);
    EXPECT_FALSE(notes.join(u'\n').contains(u"успешно"_s));
    EXPECT_EQ(opened, QStringList {archive});
    EXPECT_FALSE(window->WaitPanelShown());
}

TEST_F(ExportsTest, OneDocumentGoesWithItsSignatureUnderItsOwnName)
{
    const TDocument a = store(u"<Файл/>"_s);
    listAll();
    ASSERT_TRUE(select(a.FILEGUID));
    const QString archive = home.path(u"one.zip"_s);
    dialogs.Accept(archive);
    ASSERT_TRUE(exported([this] { window->SaveCurrentToZipClick(); }));
    EXPECT_EQ(ArchiveNames(ReadArchive(archive)), (QStringList {a.FILENAME, a.FILENAME + u".sig"_s}));
    EXPECT_EQ(noteTexts(Kind::Notification).last(), u"Документ успешно сохранен в архив | "_s + archive);
}

TEST_F(ExportsTest, ASendersNameIsPackedWithoutLineBreaksAndWithoutARunnableExtensionOfItsOwnChoosing)
{
    // The name as the sender gave it, the content, the entry in the archive.
    const struct
    {
        QString name;
        QString content;
        int type;
        QString entry;
    } cases[] = {
        {u"Счёт\n№ 5.pdf"_s, u"%PDF-1.4 счёт"_s, 80, u"Счёт № 5.pdf"_s},
        {u"Акт.pdf.desktop"_s, u"%PDF-1.4 акт"_s, 80, u"Акт.pdf.desktop.pdf"_s},
        // A direction mark shows "Акт\u202Efdp.exe" as "Актexe.pdf".
        {u"Акт\u202Efdp.exe"_s, u"%PDF-1.4 акт"_s, 80, u"Актfdp.exe.pdf"_s},
        {u"ON_NSCHFDOPPR.xml.sh"_s, u"<?xml version=\"1.0\"?><Файл/>"_s, 21, u"ON_NSCHFDOPPR.xml.sh.xml"_s},
        // A script sent as a script: its extension is its own.
        {u"setup.sh"_s, u"#!/bin/sh\necho\n"_s, 80, u"setup.sh"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const TDocument a = store(c.content, c.type);
        set(a.FILEGUID, u"FILENAME"_s, c.name);
        listAll();
        ASSERT_TRUE(select(a.FILEGUID));
        const QString archive = home.path(u"one "_s + a.FILEGUID + u".zip"_s);
        dialogs.Accept(archive);
        ASSERT_TRUE(exported([this] { window->SaveCurrentToZipClick(); }));
        EXPECT_EQ(ArchiveNames(ReadArchive(archive)), (QStringList {c.entry, c.entry + u".sig"_s}));
    }
}

TEST_F(ExportsTest, ExportThatFailsPacksNothingAndSaysWhy)
{
    const TDocument a = store(u"<Файл/>"_s);
    set(a.FILEGUID, u"FILEGUID"_s, u"not-a-guid"_s);
    listAll();
    const QString archive = home.path(u"list.zip"_s);
    dialogs.Accept(archive);
    ASSERT_TRUE(exported([this] { window->SaveListToZipClick(); }));
    EXPECT_FALSE(QFileInfo::exists(archive));
    const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Обнаружена ошибка при сохранении документов: \r\n"_s))
        << warnings[0].toStdString();
    EXPECT_FALSE(window->WaitPanelShown());
}

TEST_F(ExportsTest, AnswerRowGivesAFolderWithTheSellerTitleTheAnswerAndThePrintForms)
{
    const QString sellerGuid = Get_Guid();
    const QString answerGuid = Get_Guid();
    const QByteArray bigSignature(600, 'S');
    const QString sellerFile
        = write(u"src/ON_NSCHFDOPPR_seller.xml"_s, Cp1251::encode(u"<Файл ИдФайл=\"ON_NSCHFDOPPR_seller\"/>"_s));
    const QString answerFile = write(u"src/ON_NSCHFDOPPOK_answer.xml"_s,
        Cp1251::encode(
            u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"ON_NSCHFDOPPOK_answer\"/>"_s));
    DataModuleTest::store(sellerFile, sellerGuid, 21, bigSignature);
    DataModuleTest::store(answerFile, answerGuid, 22, QByteArray(700, 'A'), sellerGuid, 21);
    set(answerGuid, u"DOCNAME"_s, u"Ответ: УПД/1"_s);
    // A document whose body is missing goes to the error list, and the rest is packed.
    const TDocument broken = store(u"<Файл/>"_s, 50);
    QFile::remove(TDocumentStore::CacheFilePath(broken.FILEGUID));
    QString error;
    ASSERT_TRUE(
        program->Store.ExecuteQuery(u"DELETE FROM FILES WHERE FILEGUID = '"_s + broken.FILEGUID + u"'"_s, error));
    makeWindow(true);
    window->UpdateDocs(-1, u"where FILETYPE in (22, 50)"_s);
    ASSERT_TRUE(loaded());
    QList<bool> checks;
    documents.exportPrintForms = [&checks](const QString& file, const TDocument&, bool withSignatures,
                                     const std::function<void(bool, const QStringList&, const QString&)>& done) {
        checks << withSignatures;
        QString error;
        EXPECT_TRUE(Save_Bytes("<html/>", file + u".html"_s, error));
        EXPECT_TRUE(Save_Bytes("%PDF", file + u".pdf"_s, error));
        // Reported later, as the PDF conversion does.
        QTimer::singleShot(10, [done, file] { done(true, {file + u".html"_s, file + u".pdf"_s}, {}); });
    };
    const QString archive = home.path(u"folders"_s);
    dialogs.Accept(archive);
    dialogs.Accept(); // the signature check in the print forms
    ASSERT_TRUE(exported([this] { window->SaveFoldersWithPdfToZipClick(); }));
    EXPECT_EQ(checks, QList<bool> {true});
    const auto entries = ReadArchive(archive + u".zip"_s);
    const QString folder = u"Ответ УПД1/"_s;
    const QStringList expected = {folder + u"ON_NSCHFDOPPOK_answer.xml"_s, folder + u"ON_NSCHFDOPPOK_answer.xml.sig"_s,
        folder + u"ON_NSCHFDOPPOK_answerSGN.sgn"_s, folder + u"ON_NSCHFDOPPR_seller.xml"_s,
        folder + u"ON_NSCHFDOPPR_seller.xml.html"_s, folder + u"ON_NSCHFDOPPR_seller.xml.pdf"_s,
        folder + u"ON_NSCHFDOPPR_seller.xml.sig"_s, folder + u"ON_NSCHFDOPPR_sellerSGN.sgn"_s};
    EXPECT_EQ(ArchiveNames(entries), expected);
    EXPECT_EQ(entries.at(folder + u"ON_NSCHFDOPPR_sellerSGN.sgn"_s), bigSignature);
    // The error list stays readable in the per-run folder.
    const QString list = window->LastErrorListFile();
    ASSERT_TRUE(list.startsWith(program->TempDir())) << list.toStdString();
    const QString text = Cp1251::decode(read(list));
    EXPECT_TRUE(text.startsWith(u"Список ошибок при обработке данных (сообщите в тех.поддержку "_s));
    EXPECT_TRUE(text.contains(u"Файл: "_s + broken.FILENAME)) << text.toStdString();
    EXPECT_TRUE(opened.contains(list));
}

TEST_F(ExportsTest, RegisterHoldsTheListAndAFailedSaveOpensNothing)
{
    const TDocument a = store(u"<Файл/>"_s);
    set(a.FILEGUID, u"DOCNAME"_s, u"Счёт <№ 5>"_s);
    listAll();
    const QString file = home.path(u"reg.html"_s);
    dialogs.Accept(file);
    window->SaveRegisterClick();
    EXPECT_EQ(dialogs.Shown[0].value, u"Реестр документов [2024.03.20 14-05-09].html"_s);
    const QString text = Cp1251::decode(read(file));
    EXPECT_TRUE(text.contains(u"<title>Реестр документов</title>"_s));
    EXPECT_TRUE(text.contains(a.FILENAME)) << "the file name column is in the register";
    EXPECT_TRUE(text.contains(u"Счёт &lt;№ 5&gt;"_s));
    EXPECT_EQ(opened, QStringList {file});
    EXPECT_EQ(noteTexts(Kind::Notification).last(), u"Реестр успешно сохранен в файл: \r\nreg.html"_s);

    opened.clear();
    dialogs.Accept(u"/proc/reg.html"_s);
    window->SaveRegisterClick();
    const QStringList messages = dialogs.Texts(Dialogs::Kind::Message);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(u"Произошла ошибка при сохранении в файл:\r\n"_s));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportsTest, ReportDialogStartsThePairsJob)
{
    int shown = 0;
    window->ExecDialog = [&shown](QDialog& d) {
        ++shown;
        auto& reports = static_cast<TFrm_Reports&>(d);
        EXPECT_EQ(reports.DT1->date(), kNow.date().addDays(-1));
        EXPECT_EQ(reports.DT2->date(), kNow.date());
        EXPECT_TRUE(reports.chkExtract->isChecked());
        EXPECT_EQ(reports.ExtractItemIndex(), 5);
        if (shown == 1)
            return int(QDialog::Rejected);
        reports.chkExtract->setChecked(false);
        return int(QDialog::Accepted);
    };
    window->PairsReportClick();
    EXPECT_FALSE(window->WaitPanelShown());
    QSignalSpy finished(window.get(), &TFrm_Exchange::reportFinished);
    window->PairsReportClick();
    EXPECT_TRUE(window->WaitPanelShown());
    EXPECT_EQ(noteTexts(Kind::Notification).last(), u"Создание отчета | Подождите, выполняется анализ данных..."_s);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 60000));
    EXPECT_FALSE(window->WaitPanelShown());
    EXPECT_EQ(window->ReportsWindow()->ExtractItemIndex(), 0);
}

// A desktop with no program for the file (nor a file manager): each export and report says where its file
// lies instead of leaving it unseen.
TEST_F(ExportsTest, WhatTheDesktopCannotOpenIsToldWithWhereItLies)
{
    SetShellRunner([this](const ShellRequest& r) {
        opened << (r.file.isEmpty() ? r.program : r.file);
        return false;
    });
    store(u"<Файл/>"_s);
    listAll();
    window->ExecDialog = [](QDialog&) { return int(QDialog::Accepted); };
    const struct
    {
        const char* what;
        QString chosen;
        std::function<void()> run;
        QString told;
    } cases[] = {
        {"the register", home.path(u"reg.html"_s), [this] { window->SaveRegisterClick(); },
            u"Файл записан, но открыть его не удалось: на компьютере нет программы, назначенной для файлов этого "_s
            u"типа.\r\nФайл: "_s},
        {"the list's archive", home.path(u"list.zip"_s),
            [this] { ASSERT_TRUE(exported([this] { window->SaveListToZipClick(); })); },
            u"Файл записан, но открыть его не удалось"_s},
        {"the pairs report, under \"Отчеты\"", QString(),
            [this] {
                QSignalSpy finished(window.get(), &TFrm_Exchange::reportFinished);
                window->PairsReportClick();
                ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 60000));
            },
            u"Файл записан, но открыть его не удалось"_s},
        {"the diagnostic report, shown in its folder", home.path(u"report.rqev1"_s),
            [this] { window->DiagnosticReportClick(); },
            u"Файл записан, но открыть его папку не удалось: на компьютере нет программы для просмотра папок."_s
            u"\r\nФайл: "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        dialogs.Shown.clear();
        if (!c.chosen.isEmpty())
            dialogs.Accept(c.chosen);
        c.run();
        // One word for each file the desktop was asked to open (the pairs report writes two: the second keeps
        // one piece of each item's name).
        const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
        ASSERT_FALSE(opened.isEmpty());
        ASSERT_EQ(warnings.size(), opened.size()) << warnings.join(u'\n').toStdString();
        for (const QString& warning : warnings) {
            EXPECT_TRUE(warning.startsWith(c.told)) << warning.toStdString();
            const QString where = warning.mid(warning.indexOf(u"\r\nФайл: "_s) + 8);
            EXPECT_TRUE(QFileInfo(where).isFile()) << where.toStdString();
            if (!c.chosen.isEmpty())
                EXPECT_EQ(where, QDir::toNativeSeparators(c.chosen));
            else
                EXPECT_EQ(QFileInfo(where).absolutePath() + u'/', AppPaths::ProgramSubdir(u"Отчеты"_s));
        }
    }
}

TEST_F(ExportsTest, DiagnosticReportMasksTheIniAndTakesSixDaysOfLogs)
{
    ASSERT_TRUE(INI_Write(u"Database"_s, u"AdminPassword"_s, u"secret-of-the-site"_s, {}, true));
    ASSERT_TRUE(INI_Write(u"Main"_s, u"SupportEmail"_s, u"help@example.org"_s));
    ASSERT_TRUE(INI_Write(u"Install"_s, u"ReportServiceURL"_s, u"https://svc:pa55word@reports.example.org/r.aspx"_s));
    ASSERT_TRUE(INI_Write(u"Install"_s, u"DownloadURL"_s, u"https://dl:s3cret@example.org/setup"_s));
    write(u"config/Quillvane.AWP.Users.xml"_s, "<users/>");
    write(u"config/Quillvane.AWP.Config.xml"_s, "<c server=\"https://awp:k3y@awp.example.org/\"/>");
    const QDate today = kNow.date();
    const QString logs = WithTrailingSlash(LogWriter().Folder());
    const auto logFile
        = [](const QString& channel, const QDate& day) { return TLogWriter::FileName(channel, day, true); };
    for (const QString& name : {logFile(u"Errors"_s, today.addDays(-5)), logFile(QString(), today),
             logFile(u"SQL"_s, today.addDays(-6)), logFile(u"Other"_s, today)})
        write(QFileInfo(logs + name).absoluteFilePath().mid(home.dir().size()),
            "line https://svc:pa55word@reports.example.org/\n");
    write(u"Errors/"_s + today.addDays(-3).toString(u"yyyy.MM.dd"_s) + u"/bad.CF2"_s, "x");
    write(u"Errors/"_s + today.addDays(-4).toString(u"yyyy.MM.dd"_s) + u"/old.CF2"_s, "x");
    const QString archive = home.path(u"report.rqev1"_s);
    dialogs.Accept(archive);
    window->DiagnosticReportClick();
    EXPECT_EQ(dialogs.Shown[0].value, u"Отчет о работе Quillvane.ЭДО [20240320 140509].rqev1"_s);
    EXPECT_EQ(dialogs.Shown[0].filter, u"Отчет о работе Quillvane.ЭДО|*.rqev1"_s);
    const auto entries = ReadArchive(archive);
    const QStringList names = ArchiveNames(entries);
    const QString ini = QFileInfo(AppPaths::IniFile()).fileName();
    ASSERT_TRUE(entries.count(ini));
    const QString iniText = QString::fromLatin1(entries.at(ini));
    EXPECT_TRUE(iniText.contains(u"AdminPassword=***"_s)) << iniText.toStdString();
    EXPECT_TRUE(iniText.contains(u"SupportEmail=help@example.org"_s));
    // No password of a URL leaves the machine, wherever the report found it.
    EXPECT_TRUE(iniText.contains(u"ReportServiceURL=https://***@reports.example.org/r.aspx"_s))
        << iniText.toStdString();
    EXPECT_TRUE(iniText.contains(u"DownloadURL=https://***@example.org/setup"_s)) << iniText.toStdString();
    EXPECT_EQ(entries.at(u"Quillvane.AWP.Config.xml"_s), QByteArray("<c server=\"https://***@awp.example.org/\"/>"));
    for (const auto& [name, bytes] : entries) {
        for (const QByteArray secret : {"pa55word", "s3cret", "k3y"})
            EXPECT_FALSE(bytes.contains(secret)) << name.toStdString();
    }
    EXPECT_TRUE(names.contains(u"Quillvane.AWP.Users.xml"_s));
    EXPECT_TRUE(names.contains(u"bad.CF2"_s));
    EXPECT_FALSE(names.contains(u"old.CF2"_s));
    EXPECT_TRUE(names.contains(logFile(u"Errors"_s, today.addDays(-5))));
    EXPECT_TRUE(names.contains(logFile(QString(), today)));
    EXPECT_FALSE(names.contains(logFile(u"SQL"_s, today.addDays(-6))));
    EXPECT_FALSE(names.contains(logFile(u"Other"_s, today)));
    // The ini itself keeps its secret.
    EXPECT_EQ(INI_Read(u"Database"_s, u"AdminPassword"_s, {}, {}, true), u"secret-of-the-site"_s);
    EXPECT_EQ(noteTexts(Kind::Notification).last(), u"Создание отчета | Успешно выполнено"_s);
}

TEST_F(ExportsTest, DiagnosticReportTakesOnlyWhatConcernsThisInstallation)
{
    // The machine-wide engine log serves every installation: only its entries about this program folder
    // go to support, and the report itself is its owner's alone.
    const QString root = home.path(u"engine"_s);
    const QByteArray ours = "host\tThu Mar 20 14:00:00 2024\n\tDatabase: " + QFile::encodeName(home.path(u"EDO.FDB"_s))
        + "\n\tI/O error\n\n";
    const QByteArray theirs = "host\tThu Mar 20 13:00:00 2024\n\tDatabase: /srv/other-company/EDO.FDB\n\n"
                              "host\tThu Mar 20 13:30:00 2024\n\tDatabase: "
        + QFile::encodeName(QDir::cleanPath(home.dir())) + "2/EDO.FDB\n\n";
    write(u"engine/firebird.log"_s, theirs + ours + theirs);
    qputenv("FIREBIRD", QFile::encodeName(root));
    const QString archive = home.path(u"shared.rqev1"_s);
    dialogs.Accept(archive);
    window->DiagnosticReportClick();
    qunsetenv("FIREBIRD");
    const auto entries = ReadArchive(archive);
    ASSERT_TRUE(entries.count(u"firebird.log"_s)) << ArchiveNames(entries).join(u' ').toStdString();
    EXPECT_EQ(entries.at(u"firebird.log"_s), ours);
    EXPECT_EQ(QFile::permissions(archive), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // The program folder's own engine log is taken as it stands.
    write(u"firebird.log"_s, "own log");
    qputenv("FIREBIRD", QFile::encodeName(root));
    dialogs.Accept(archive);
    window->DiagnosticReportClick();
    qunsetenv("FIREBIRD");
    EXPECT_EQ(ReadArchive(archive).at(u"firebird.log"_s), QByteArray("own log"));
}

TEST_F(ExportsTest, DiagnosticReportOfAFreshInstallationHoldsTheConfigFiles)
{
    write(u"config/Quillvane.AWP.Config.xml"_s, "<config/>");
    const QString archive = home.path(u"fresh.rqev1"_s);
    dialogs.Accept(archive);
    window->DiagnosticReportClick();
    const QStringList names = ArchiveNames(ReadArchive(archive));
    EXPECT_TRUE(names.contains(u"Quillvane.AWP.Config.xml"_s)) << names.join(u' ').toStdString();
}

TEST(DiagnosticReportAtStart, FollowsTheBoxOfARefusedConnection)
{
    TempHome home;
    QFile junk(home.path(u"EDO.FDB"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    ASSERT_TRUE(INI_Write(u"Database"_s, u"AdminPassword"_s, u"secret-of-the-site"_s, {}, true));
    SetShellRunner([](const ShellRequest&) { return true; });
    TDialogScript dialogs;
    const QString archive = home.path(u"start.rqev1"_s);
    dialogs.Accept(archive);
    QStringList warnings;
    int promptsAtWarning = -1;
    ProgramRunOptions options;
    options.warn = [&](const QString& text) {
        warnings << text;
        promptsAtWarning = int(dialogs.Shown.size());
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    ResetShellRunner();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Ошибка при подключении к базе данных:"_s));
    // The box first, then the report's save dialog.
    EXPECT_EQ(promptsAtWarning, 0);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].kind, Dialogs::Kind::SaveFile);
    const auto entries = ReadArchive(archive);
    ASSERT_TRUE(entries.count(QFileInfo(AppPaths::IniFile()).fileName()));
    EXPECT_FALSE(entries.at(QFileInfo(AppPaths::IniFile()).fileName()).contains("c2VjcmV0"));
    EXPECT_TRUE(entries.at(QFileInfo(AppPaths::IniFile()).fileName()).contains("AdminPassword=***"));
}
