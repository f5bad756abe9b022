#include "TFrm_CMSCheck.h"
#include "ViewerFixture.h"

#include "AwpStandin.h"
#include "Cp1251.h"
#include "WaitFor.h"

#include <QTableWidget>

using namespace Qt::StringLiterals;
using Mode = AwpStandin::RequestMode;

// Request 16 against the stand-in workstation program, the wait shortened to a few milliseconds.
class SignatureCheck : public ViewerTest
{
protected:
    // The config folder has to be set before Load_Config, because the requests folder compared
    // afterwards comes from that configuration. The document is written before the loop, since
    // SignFile reads it.
    void SetUp() override
    {
        ViewerTest::SetUp();
        QString error;
        ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
        program->Settings.SetAwpConfigDir(standin.CF1Dir());
        ASSERT_TRUE(program->Load_Config());
        ASSERT_EQ(program->Awp.Get_AWP_Dir_Requests(), standin.RequestsDir());
        file = write(u"check/doc.pdf"_s, "%PDF-1.4 informal file");
        // Three signatures under the three suffix forms give the three report rows that the tests
        // expect.
        for (const QString& suffix : {u".sig"_s, u".p7s"_s, u" [3].sig"_s})
            write(u"check/doc.pdf"_s + suffix, standin.Signer()->SignFile(file, error));
    }

    // Runs one check; the stand-in takes its turn at every turn of the wait. False when it never ended.
    bool run(TCMSCheck& check, bool& ok, QString& error)
    {
        // 30 turns of 5 ms make a nominal wait of about 150 ms, far below the 30-second limit of
        // WaitFor, so a silent program ends the check by its own timeout and not by the test's.
        check.Wait().IntervalMs = 5;
        check.Wait().Turns = 30;
        check.Warn = [this](const QString& text) { warnings << text; };
        // The check is the context object, so the connection goes away with it and cannot fire for
        // a destroyed check.
        QObject::connect(&check.Wait(), &TRequestWait::progress, &check, [this] { standin.ProcessRequests(); });
        bool finished = false;
        QObject::connect(&check, &TCMSCheck::finished, [&](bool result, const QString& text) {
            finished = true;
            ok = result;
            error = text;
        });
        QString startError;
        // A request that cannot be started is reported by the return value, with no finished
        // signal to wait for; its text is handed on through the same error parameter.
        if (!check.CMS_CheckFile(file, startError)) {
            error = startError;
            return false;
        }
        return WaitFor([&] { return finished; }, 30000);
    }

    // Lists plain files, so whatever a request leaves behind shows up by name in the failure text.
    QStringList requestFiles() const { return QDir(standin.RequestsDir()).entryList(QDir::Files); }

    AwpStandin standin {home.path(u"awp"_s)};
    QString file;
    QStringList warnings;
};

// Each case uses a fresh check on the same shared Requests object, so a case also shows that the
// one before it left nothing that disturbs the next.
TEST_F(SignatureCheck, EachWayTheWorkstationProgramAnswers)
{
    const struct
    {
        const char* what;
        Mode mode;
        bool ok;
        int rows;
        QString error;
    } cases[] = {
        {"three signatures beside the file", Mode::Answer, true, 3, {}},
        {"a ready signal without an answer", Mode::OkOnly, false, 0, u"Код ошибки: 4 Проверка не выполнена"_s},
        {"no answer at all", Mode::Silent, false, 0, NoAnswerText()},
        {"an answer after the wait gave up", Mode::Late, false, 0, NoAnswerText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Code 4 and the text come back joined in the error of the OkOnly case: "Код ошибки: 4
        // Проверка не выполнена".
        standin.SetRequestMode(c.mode, 1000, 4, u"Проверка не выполнена"_s);
        TCMSCheck check(program->Requests);
        bool ok = false;
        QString error;
        ASSERT_TRUE(run(check, ok, error));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(error, c.error);
        // The report is counted only when it is open; a check that failed before filling it counts
        // as 0 rows.
        EXPECT_EQ(check.CDSReport.Active() ? check.CDSReport.RecordCount() : 0, c.rows);
        if (c.ok) {
            EXPECT_EQ(check.GV(u"ResultCheck"_s, false), u"Подпись верна"_s);
            EXPECT_EQ(check.GV(u"FN"_s, false), file);
            // Asking for a field the report lacks gives an empty string and, as the check after
            // this block shows, no warning.
            EXPECT_TRUE(check.GV(u"NoSuchField"_s, false).isEmpty());
            EXPECT_TRUE(requestFiles().isEmpty()) << requestFiles().join(u' ').toStdString();
        }
        EXPECT_TRUE(warnings.isEmpty());
    }
}

TEST_F(SignatureCheck, ALateAnswerIsRemovedUnread)
{
    standin.SetRequestMode(Mode::Late, 1000);
    TCMSCheck check(program->Requests);
    // Starts as true so that the false expected below must have been set by the finished handler.
    bool ok = true;
    QString error;
    ASSERT_TRUE(run(check, ok, error));
    ASSERT_FALSE(ok);
    // Nothing of the given-up request is left for the workstation program to answer; an answer that comes
    // anyway goes unread.
    EXPECT_TRUE(requestFiles().isEmpty()) << requestFiles().join(u' ').toStdString();
    // The wait still knows its request's name after giving up, which lets the test forge the files
    // that would belong to it.
    const QString request = check.Wait().RequestFile();
    write(u"awp/Requests/"_s + QFileInfo(request).fileName() + u".answer"_s, "late answer");
    write(u"awp/Requests/"_s + QFileInfo(request).fileName() + u".ok"_s, QByteArray(200, 'x'));
    // The sweep returns the number of files it removed: the .answer and the .ok make 2. The second
    // sweep finds nothing and returns 0.
    EXPECT_EQ(program->Requests.LateAnswers.Sweep(), 2);
    EXPECT_TRUE(requestFiles().isEmpty()) << requestFiles().join(u' ').toStdString();
    EXPECT_EQ(program->Requests.LateAnswers.Sweep(), 0);
}

// Destroying the check in mid-wait must withdraw the request file and still leave its name known
// to the shared sweep, which outlives the check.
TEST_F(SignatureCheck, AWindowClosedWhileWaitingGivesItsRequestUp)
{
    standin.SetRequestMode(Mode::Silent);
    QString ok;
    {
        TCMSCheck check(program->Requests);
        QString error;
        ASSERT_TRUE(check.CMS_CheckFile(file, error)) << error.toStdString();
        // Copied out because the check, and its wait with it, is gone when the name is needed
        // below.
        ok = check.Wait().OkFile();
        EXPECT_EQ(requestFiles().size(), 1);
    }
    EXPECT_TRUE(requestFiles().isEmpty()) << requestFiles().join(u' ').toStdString();
    write(u"awp/Requests/"_s + QFileInfo(ok).fileName(), QByteArray(200, 'x'));
    // Here just the ready signal was written, so one file is removed.
    EXPECT_EQ(program->Requests.LateAnswers.Sweep(), 1);
}

TEST_F(SignatureCheck, ASmallReadySignalIsNotReadyYet)
{
    standin.SetRequestMode(Mode::Silent);
    TCMSCheck check(program->Requests);
    // 100 bytes: the workstation program is still writing it.
    QObject::connect(&check.Wait(), &TRequestWait::progress, &check, [&](int turn) {
        // Written once, on the first turn, and never enlarged: the remaining turns keep seeing 100
        // bytes, and the check ends as if no signal had come.
        if (turn == 1)
            write(u"awp/Requests/"_s + QFileInfo(check.Wait().OkFile()).fileName(), QByteArray(100, 'x'));
    });
    bool ok = true;
    QString error;
    ASSERT_TRUE(run(check, ok, error));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, NoAnswerText());
}

TEST_F(SignatureCheck, ARequestThatCannotBeWritten)
{
    // The requests folder is a file: nothing can be written into it.
    QDir(standin.RequestsDir()).removeRecursively();
    write(u"awp/Requests"_s, "not a folder");
    TCMSCheck check(program->Requests);
    QString error;
    EXPECT_FALSE(check.CMS_CheckFile(file, error));
    EXPECT_TRUE(error.startsWith(u"Не удалось передать сервисный запрос к Quillvane.АРМ\r\n"_s)) << error.toStdString();
}

// Goes the whole way through the window: check, table, HTML, PDF. The template is a small probe
// whose row block is repeated per signature, so the PDF text shows which fields were filled.
TEST_F(SignatureCheck, ThreeRowProtocolAsPdf)
{
    standin.SetRequestMode(Mode::Answer);
    const QByteArray probe
        = Cp1251::encode(u"<html><body><h1>Протокол: #FileName#</h1><template_tr><p>#SignerFullName# "
                         u"#FileNameCMS# #MessageDigest#</p></template_tr><p>#CurrentDate#</p></body></html>"_s);
    write(u"Templates/reportcms.cpl"_s, probe);
    TFrm_CMSCheck* window = nullptr;
    bool finished = false;
    bool ok = false;
    QString error;
    window = CMS_CheckFile(*program, file, [&](bool result, const QString& text) {
        finished = true;
        ok = result;
        error = text;
    });
    ASSERT_NE(window, nullptr);
    window->Check().Wait().IntervalMs = 5;
    QObject::connect(&window->Check().Wait(), &TRequestWait::progress, window, [this] { standin.ProcessRequests(); });
    ASSERT_TRUE(WaitFor([&] { return finished; }, 30000));
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->Grid()->rowCount(), 3);
    EXPECT_EQ(window->FieldText(1), u"Подпись верна"_s);
    Shot(*window, u"signature-check.png"_s);
    // Fixes both the file name and the printed date: 15 March 2024, 12:30:05 and 7 ms become
    // "20240315 123005.007" for the HTML and the PDF, and 15.03.2024 in the text.
    program->Clock.Set(QDateTime(QDate(2024, 3, 15), QTime(12, 30, 5, 7)));
    bool printed = false;
    bool pdfOk = false;
    QObject::connect(window, &TFrm_CMSCheck::protocolFinished, [&](bool result) {
        printed = true;
        pdfOk = result;
    });
    window->PrintProtocolClick();
    // The conversion ends asynchronously; the path, the file and the opening are examined only
    // after its signal.
    ASSERT_TRUE(WaitFor([&] { return printed; }, 60000));
    ASSERT_TRUE(pdfOk);
    EXPECT_EQ(window->LastPdf(), program->TempDir() + u"20240315 123005.007.pdf"_s);
    EXPECT_TRUE(QFileInfo::exists(program->TempDir() + u"20240315 123005.007.html"_s));
    EXPECT_EQ(opened, QStringList {window->LastPdf()});
    const QString text = PdfText(window->LastPdf());
    EXPECT_TRUE(text.contains(u"Протокол: doc.pdf"_s)) << text.toStdString();
    for (const QString& signature : {u"doc.pdf.sig"_s, u"doc.pdf.p7s"_s, u"doc.pdf [3].sig"_s})
        EXPECT_TRUE(text.contains(signature)) << signature.toStdString();
    EXPECT_TRUE(text.contains(u"15.03.2024"_s));
    // The probe template has no such line, so the page footer is added by the printing itself.
    EXPECT_TRUE(text.contains(u"Протокол проверки электронной подписи стр. 1 из 1"_s)) << text.toStdString();
    window->close();
}

TEST_F(SignatureCheck, EachStatusHasItsImageAndTheProgramsOwnInvalidCodeIsInvalid)
{
    using State = TFrm_CMSCheck::SignatureState;
    struct Case
    {
        QString status;
        State state;
    };
    // 1 valid, 2 invalid (this program's code), 0 invalid (as a workstation program may write it), 3 valid with
    // a remark, and a row without a status.
    const Case cases[] = {{u"1"_s, State::Valid}, {u"2"_s, State::Invalid}, {u"0"_s, State::Invalid},
        {u"3"_s, State::Other}, {QString(), State::Other}};
    // No request is sent: the report is built by hand with the two fields used here, and
    // ShowReport turns its rows into the grid.
    TFrm_CMSCheck window(*program);
    ClientDataSet& report = window.Check().CDSReport;
    report.AddFieldDef(u"SignatureStatus"_s, FieldType::String, 5);
    report.AddFieldDef(u"FN"_s, FieldType::String, 100);
    report.CreateDataSet();
    for (const Case& c : cases) {
        report.Append();
        // Skipping the assignment leaves the field unset in the row, which is the case of a report
        // without a status.
        if (!c.status.isEmpty())
            report.FieldByName(u"SignatureStatus"_s).SetAsString(c.status);
        report.FieldByName(u"FN"_s).SetAsString(file);
        report.Post();
    }
    window.ShowReport();
    ASSERT_EQ(window.Grid()->rowCount(), int(std::size(cases)));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].status.toStdString());
        // The first cell keeps the state as a number under UserRole, apart from the icon compared
        // below.
        EXPECT_EQ(window.Grid()->item(r, 0)->data(Qt::UserRole).toInt(), int(cases[r].state));
    }
    // Invalid is drawn alike for 0 and 2, and otherwise than valid and than the rest.
    const auto image = [&](int r) { return window.Grid()->item(r, 0)->icon().pixmap(16, 16).toImage(); };
    EXPECT_EQ(image(1), image(2));
    EXPECT_NE(image(0), image(1));
    EXPECT_NE(image(3), image(1));
    EXPECT_EQ(image(3), image(4));
}

TEST_F(SignatureCheck, AProtocolWithoutItsTemplateSaysSoInsteadOfAnEmptyPdf)
{
    TFrm_CMSCheck window(*program);
    ClientDataSet& report = window.Check().CDSReport;
    report.AddFieldDef(u"FN"_s, FieldType::String, 100);
    report.CreateDataSet();
    report.Append();
    report.FieldByName(u"FN"_s).SetAsString(file);
    report.Post();
    // Both clicks must emit the signal before they return, since the count of 2 is read without
    // waiting.
    int told = 0;
    QObject::connect(&window, &TFrm_CMSCheck::protocolFinished, [&](bool ok) {
        ++told;
        EXPECT_FALSE(ok);
    });
    // Nowhere to be found (the test binaries have no templates beside them), then there but empty.
    window.PrintProtocolClick();
    write(u"Templates/reportcms.cpl"_s, QByteArray());
    window.PrintProtocolClick();
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(window.LastPdf().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    const QStringList messages = noteTexts(TRecordingNotifier::Kind::Message);
    ASSERT_EQ(messages.size(), 2);
    // With no template anywhere the message may go on after the first path, hence startsWith; for
    // the empty file it names exactly that file.
    EXPECT_TRUE(
        messages[0].startsWith(u"Не найден шаблон печатной формы: "_s + home.path(u"Templates/ReportCMS.cpl"_s)))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1], u"Не найден шаблон печатной формы: "_s + home.path(u"Templates/reportcms.cpl"_s));
}

// The first click meets a report that was never created, the second one that is open but has no
// rows. Neither may produce a file or open anything.
TEST_F(SignatureCheck, AnEmptyTablePrintsNothing)
{
    TFrm_CMSCheck window(*program);
    window.PrintProtocolClick();
    window.Check().CDSReport.AddFieldDef(u"FN"_s, FieldType::String, 100);
    window.Check().CDSReport.CreateDataSet();
    window.PrintProtocolClick();
    EXPECT_TRUE(window.LastPdf().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}
