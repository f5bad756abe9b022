/*
 * Checks the document viewer window: which buttons a document brings, what the page and its names
 * show, and how saving, PDF export, printing and sending end, for good and failing input. A test
 * sets up the fixture first (profile answers in roads, stored files, queued dialog answers), then
 * builds a viewer, hands it a document with ShowHTML and calls the button handlers directly. Page
 * loading, PDF making and printing go on after the call returns, so the tests wait through
 * LoadedIn or Finished before they read results. Outcomes are read from what the fixture recorded:
 * dialogs shown, notes raised, paths opened and files written under its home folder. The last two
 * tests let the program open the viewer itself, through the dispatch and through the main window.
 */
#include "AppPaths.h"
#include "Cp1251.h"
#include "TFrm_DocViewer.h"
#include "ViewerFixture.h"

#include "AwpStandin.h"
#include "DocumentWindows.h"
#include "DraftSendingTest.h"
#include "RunLock.h"
#include "TFrm_Exchange.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_PDF.h"
#include "WaitFor.h"
#include "WaitPanel.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using Control = TFrm_DocViewer::Control;
using Kind = TRecordingNotifier::Kind;

namespace {

// The heading text is what the tests search for in the loaded page and in the exported PDF, so
// changing it here means changing those checks too.
const QString kPage = u"<html><body><h1>Страница документа</h1></body></html>"_s;

// The web engine loads a page through the event loop, so a viewer is not ready when ShowHTML
// returns. Gives up after 30 s with false; callers wrap it in ASSERT_TRUE so that later steps do
// not read a page that has not come.
bool LoadedIn(TFrm_DocViewer& viewer)
{
    return WaitFor([&] { return viewer.PageLoaded(); }, 30000);
}

// Waits up to 60 s for a save, export or print started by a button to end. It returns true whether
// the job succeeded, failed or was cancelled, so the outcome has to be checked separately.
bool Finished(TFrm_DocViewer& viewer)
{
    return WaitFor([&] { return !viewer.Busy(); }, 60000);
}

} // namespace

// ---- which buttons the page brings ----------------------------------------------------------------

struct ButtonCase
{
    const char* what;
    QString recipient;
    // The number as the store holds it; the test turns it into a document kind with
    // DocKind::FromStored.
    int type;
    int status;
    // The cases write "1" for a draft made here and leave it null otherwise; viewOnly is filled
    // the same way.
    QString localDraft;
    QString viewOnly;
    bool dispatchAgree; // what the dispatch set before the page came
    bool dispatchCancel;
    // False makes the profile lookup fail with the error text the test puts in roads.
    bool profileKnows;
    // expected afterwards
    bool agree;
    // Like agree, this is the visibility the viewer has been told to give the button. It is not
    // what a user sees here, because the button also needs its service before it appears.
    bool cancel;
    // Checked twice, as the requested state and as the button really shown, and the two must
    // agree. The save flag is treated the same way.
    bool sendDoc;
    bool save;
    bool docInfo;
    bool linked;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ButtonCase. It makes a failing case print its description instead of the raw bytes of the
// struct.
void PrintTo(const ButtonCase& c, std::ostream* out)
{
    *out << c.what;
}

// Joins the viewer fixture with the table of cases, so a fresh fixture is built for each row and
// no state passes from one row to the next.
class ViewerButtons : public ViewerTest, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(ViewerButtons, FollowRecipientStatusAndDraft)
{
    const ButtonCase& c = GetParam();
    roads.profileKnown = c.profileKnows;
    roads.profileError = u"Нет профиля "_s + c.recipient;
    // Bound by reference so that the check at the end reads the count after ShowHTML, not the
    // count at this point.
    const int& profileLookups = roads.profileLookups;
    TFrm_DocViewer viewer(*program, roads);
    // The dispatch sets these two before the page comes, so the test does it before ShowHTML.
    // ShowHTML may then keep, set or clear them, which is what the rows with dispatch flags tell
    // apart.
    viewer.SetButtonVisible(IDocViewer::Button::btn_agree, c.dispatchAgree);
    viewer.SetButtonVisible(IDocViewer::Button::btn_cancel, c.dispatchCancel);
    TDocument d;
    d.FILENAME = u"ON_TEST.xml"_s;
    d.ID_RECIPIENT = c.recipient;
    d.FILETYPE = DocKind::FromStored(c.type);
    d.ID_STATUS = c.status;
    d.LocalDraft = c.localDraft;
    d.ViewOnly = c.viewOnly;
    viewer.ShowHTML(d, kPage);

    // For recipient 2VQ2002, type 20 and status 2, the row expects agree false and cancel true:
    // such a document can be refused but not signed. With type 21 and status 5 both are true.
    EXPECT_EQ(viewer.IsSetVisible(Control::btn_agree), c.agree);
    EXPECT_EQ(viewer.IsSetVisible(Control::btn_cancel), c.cancel);
    EXPECT_EQ(viewer.IsSetVisible(Control::btnSendDoc), c.sendDoc);
    EXPECT_EQ(viewer.IsSetVisible(Control::btn_SaveToFile), c.save);
    EXPECT_EQ(viewer.IsSetVisible(Control::btnDocInfo), c.docInfo);
    EXPECT_EQ(viewer.IsSetVisible(Control::btn_LinkedFiles), c.linked);
    EXPECT_EQ(viewer.windowTitle(), u"Просмотр документа: ON_TEST.xml"_s);
    // One lookup per shown document, expected also for a recipient that is not ours and for a
    // lookup that fails.
    EXPECT_EQ(profileLookups, 1);
    // Without the answer and refusal services their buttons never appear.
    EXPECT_FALSE(viewer.ButtonShown(Control::btn_agree));
    EXPECT_FALSE(viewer.ButtonShown(Control::btn_cancel));
    EXPECT_EQ(viewer.ButtonShown(Control::btnSendDoc), c.sendDoc);
    EXPECT_EQ(viewer.ButtonShown(Control::btn_SaveToFile), c.save);
}

// The first line of a row holds the input up to profileKnows, the second the six expected flags in
// the order of the struct's fields. The first two rows differ only in the dispatch flags, and
// agree and cancel follow them: a document addressed elsewhere leaves the dispatch's choice alone.
// In the answered, refused and cancellation rows, and where the profile is not found, the dispatch
// sets both to true and the page must clear them.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerButtons,
    ::testing::Values(
        // clang-format off
        ButtonCase {"not addressed here: nothing to answer", u"2VQ9"_s, 21, 5, {}, {}, false, false, true,
            false, false, false, true, true, true},
        ButtonCase {"not addressed here keeps what the dispatch showed", u"2VQ9"_s, 21, 5, {}, {}, true, true, true,
            true, true, false, true, true, true},
        ButtonCase {"own seller title waiting for an answer", u"2VQ2002"_s, 21, 5, {}, {}, false, false, true,
            true, true, false, true, true, true},
        ButtonCase {"own recipient in another letter case", u"2vq2002"_s, 23, 5, {}, {}, false, false, true,
            true, true, false, true, true, true},
        ButtonCase {"invoice only (20) may be refused, not signed", u"2VQ2002"_s, 20, 2, {}, {}, false, false, true,
            false, true, false, true, true, true},
        ButtonCase {"2020 invoice only (160)", u"2VQ2002"_s, 160, 2, {}, {}, false, false, true,
            false, true, false, true, true, true},
        ButtonCase {"answered (3)", u"2VQ2002"_s, 21, 3, {}, {}, true, true, true,
            false, false, false, true, true, true},
        ButtonCase {"refused (4)", u"2VQ2002"_s, 21, 4, {}, {}, true, true, true,
            false, false, false, true, true, true},
        ButtonCase {"cancellation proposed (10)", u"2VQ2002"_s, 21, 10, {}, {}, true, true, true,
            false, false, false, true, true, true},
        ButtonCase {"answer handed over (7) can be sent again", u"2VQ2002"_s, 21, 7, {}, {}, false, false, true,
            true, true, false, true, true, true},
        ButtonCase {"made here, not yet sent", u"2VQ2002"_s, 21, 0, u"1"_s, {}, true, true, true,
            false, false, true, true, false, false},
        ButtonCase {"view only", u"2VQ2002"_s, 21, 5, {}, u"1"_s, false, false, true,
            true, true, false, false, true, true},
        ButtonCase {"made here and view only: no sending", u"2VQ2002"_s, 21, 0, u"1"_s, u"1"_s, false, false, true,
            false, false, false, false, false, false},
        ButtonCase {"recipient not in the profile", u"2VQ2002"_s, 21, 5, {}, {}, true, true, false,
            false, false, false, true, true, true} // clang-format on
        ));

// A failed profile lookup must leave enough in the log to find the document: the error itself, the
// file path, the number and the recipient.
TEST_F(ViewerTest, ProfileFailureIsLoggedWithTheDocument)
{
    roads.profileKnown = false;
    roads.profileError = u"Профиль пользователя не найден"_s;
    // Logging has to run before ShowHTML, because the lookup fails inside that call and its lines
    // would otherwise miss the file.
    StartLog();
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    d.FilePath = u"/tmp/x.xml"_s;
    d.DOCNUMBER = u"17"_s;
    d.ID_RECIPIENT = u"2VQ2002"_s;
    viewer.ShowHTML(d, kPage);
    // The log's file name is not fixed here, so the text of every .log file in the folder is
    // joined and searched as one.
    QString text;
    for (const QString& name : QDir(home.path(u"LOG"_s)).entryList({u"*.log"_s}))
        text += QString::fromUtf8(read(home.path(u"LOG/"_s + name)));
    for (const QString& line : {u"Профиль пользователя не найден"_s, u"FileAddress: /tmp/x.xml"_s, u"DOCNUMBER: 17"_s,
             u"ID_RECIPIENT: 2VQ2002"_s})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
}

// ---- the page, its name and identifiers -----------------------------------------------------------

TEST_F(ViewerTest, ShowsThePageWithTheDocumentsName)
{
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(stored), kPage);
    viewer.Show();
    ASSERT_TRUE(LoadedIn(viewer));
    QString text;
    // toPlainText answers later through a callback that writes to the local variable, so the test
    // has to keep the event loop turning until the text is there.
    viewer.View()->page()->toPlainText([&](const QString& t) { text = t; });
    ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains(u"Страница документа"_s));
    // The shown window must open no smaller than 1000 by 650.
    EXPECT_GE(viewer.width(), 1000);
    EXPECT_GE(viewer.height(), 650);
    EXPECT_EQ(viewer.GetDocSimplename(), u"УПД.Счёт-фактура и первичный документ № УТ-0157 от 15.03.2024"_s);
}

// The page a closed viewer gives back is the next viewer's: until the next document is in, the new viewer
// shows nothing of the one the page held.
TEST_F(ViewerTest, ANewViewerShowsNothingOfTheDocumentTheLastOneClosedOn)
{
    // Waits on a separate flag rather than on non-empty text, because a page that holds nothing
    // answers with an empty string and that is a valid result here.
    const auto shown = [](QWebEnginePage* page) {
        QString text;
        bool done = false;
        page->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return text;
    };
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    // Held by pointer so that the first viewer can be destroyed in the middle of the test while
    // its page lives on for the second.
    auto closed = std::make_unique<TFrm_DocViewer>(*program, roads);
    closed->ShowHTML(card(stored), kPage);
    closed->Show();
    ASSERT_TRUE(LoadedIn(*closed));
    QWebEnginePage* page = closed->View()->page();
    closed.reset();

    TFrm_DocViewer viewer(*program, roads);
    // The rest proves something only if the page really was reused. With a new page the old
    // heading would be missing for the wrong reason.
    ASSERT_EQ(viewer.View()->page(), page);
    viewer.Show();
    const bool hidden = viewer.View()->isHidden();
    Shot(viewer, u"reused-page-before-its-document.png"_s);
    // Either way of hiding the old document is accepted: the view is not shown, or the page no
    // longer holds the heading. When the view is hidden the page is not asked for its text.
    EXPECT_TRUE(hidden || !shown(page).contains(u"Страница документа"_s));
    viewer.ShowHTML(card(stored), u"<html><body><p>Второй документ</p></body></html>"_s);
    ASSERT_TRUE(LoadedIn(viewer));
    EXPECT_TRUE(viewer.View()->isVisible());
    EXPECT_TRUE(shown(page).contains(u"Второй документ"_s));
    Shot(viewer, u"reused-page-with-its-document.png"_s);
}

TEST_F(ViewerTest, DisplayNameFitsAFileName)
{
    // Characters that a file name cannot hold become spaces: "a:b*c?.xml" gives "a b c .xml" and
    // number "7/1" gives "7 1". Type 99 gets the general word for a document in place of a kind's
    // own name.
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    d.FILETYPE = DocKind::FromStored(99);
    d.FILENAME = u"a:b*c?.xml"_s;
    // The test does not write this file, so the name has to be built from the fields of the card.
    d.FilePath = home.path(u"missing.xml"_s);
    d.DOCNUMBER = u"7/1"_s;
    d.DocDateText = u"01.02.2024"_s;
    viewer.ShowHTML(d, kPage);
    EXPECT_EQ(viewer.GetDocSimplename(), u"Документ a b c .xml № 7 1 от 01.02.2024"_s);
}

// The parent's line stands between the document's own identifier and the sender's, and is left out
// entirely when the parent is empty, rather than shown with no value.
TEST_F(ViewerTest, IdentifiersNameTheParentOnlyWhenThereIsOne)
{
    struct Case
    {
        QString parent;
        QString expected;
    };
    const Case cases[] = {
        {{},
            u"Глобальный идентификатор документа: G\r\nИдентификатор отправителя: A\r\nИдентификатор получателя: R\r\n"_s},
        {u"P"_s,
            u"Глобальный идентификатор документа: G\r\nГлобальный идентификатор документа-родителя: P\r\n"
            u"Идентификатор отправителя: A\r\nИдентификатор получателя: R\r\n"_s},
    };
    for (const Case& c : cases) {
        // Both cases share the fixture's notes. Without clearing, the second would also see the
        // first one's message and the exact comparison would fail.
        notes->Entries.clear();
        TFrm_DocViewer viewer(*program, roads);
        TDocument d;
        d.FILEGUID = u"G"_s;
        d.PARENTFILEGUID = c.parent;
        d.ID_AUTHOR = u"A"_s;
        d.ID_RECIPIENT = u"R"_s;
        viewer.ShowHTML(d, kPage);
        viewer.btnDocInfoClick();
        EXPECT_EQ(noteTexts(Kind::Message), QStringList {c.expected});
    }
}

// ---- saving the document with its signatures and answer -------------------------------------------

TEST_F(ViewerTest, SaveWritesTheDocumentSignaturesAnswerAndPdf)
{
    const TDocument seller = store(Data(SellerName()), SellerGuid(), 21, "SELLER-SIG");
    // The buyer's title is stored as the answer to the seller's: it carries the seller's
    // identifier and type 21 as its parent. That link is how the save finds the second set of
    // files.
    store(Data(BuyerName()), BuyerGuid(), 22, "BUYER-SIG", SellerGuid(), 21);
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(seller), kPage);
    viewer.Show();
    ASSERT_TRUE(LoadedIn(viewer));

    // ".xml" twice in the chosen name: both go in the name of the ".sgn" copy.
    const QString chosen = home.path(u"out/doc.xml.copy.xml"_s);
    // The answer is queued before the click, because the handler asks for the file name during the
    // call itself.
    dialogs.Accept(chosen);
    viewer.btn_SaveToFileClick();
    // The panel is up as soon as the handler returns and goes away when the PDF is done, so both
    // states are checked around the wait.
    EXPECT_TRUE(viewer.WaitPanelShown());
    ASSERT_TRUE(Finished(viewer));
    EXPECT_FALSE(viewer.WaitPanelShown());

    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].filter, u"XML|*.xml"_s);
    EXPECT_EQ(dialogs.Shown[0].value, SellerName());
    EXPECT_EQ(read(chosen), read(Data(SellerName())));
    // Each ".xml" in the chosen name turns into "SGN" and ".sgn" is added: "doc.xml.copy.xml"
    // becomes "docSGN.copySGN.sgn". The ".sig" copy with the same bytes just adds its ending to
    // the full chosen name.
    EXPECT_EQ(read(home.path(u"out/docSGN.copySGN.sgn"_s)), "SELLER-SIG");
    EXPECT_EQ(read(chosen + u".sig"_s), "SELLER-SIG");
    // The answer goes to the chosen folder but keeps its own file name; the name the user typed
    // applies to the seller's document alone.
    const QString answer
        = home.path(u"out/ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s);
    EXPECT_EQ(read(answer + u".xml"_s), read(Data(BuyerName())));
    EXPECT_EQ(read(answer + u"SGN.sgn"_s), "BUYER-SIG");
    EXPECT_EQ(read(answer + u".xml.sig"_s), "BUYER-SIG");
    EXPECT_TRUE(read(chosen + u".pdf"_s).startsWith("%PDF"));
    // The page footer carries the document number and the page count. The pattern allows any white
    // space between them, as text taken from a PDF does not keep the gap exactly.
    EXPECT_TRUE(PdfText(chosen + u".pdf"_s).contains(QRegularExpression(u"УТ-0157\\s+стр. 1 из 1"_s)));
    EXPECT_EQ(noteTexts(Kind::Notification), QStringList {u"Документ успешно сохранен в файл | "_s + chosen});
    // The folder is shown with the file, then the PDF opens.
    EXPECT_EQ(opened, (QStringList {home.path(u"out"_s), chosen + u".pdf"_s}));
}

// A save that cannot copy the document or its signature gives one warning and goes no further: no
// PDF, no success note, nothing opened.
TEST_F(ViewerTest, SaveStopsAtTheFirstFailure)
{
    struct Case
    {
        const char* what;
        bool inStore;
        // Only the beginning of the warning, since the text after it can depend on the system.
        QString warning;
    };
    const Case cases[] = {
        {"document not in the store", false, u"Выявлена ошибка при сохранении данных:\r\n"_s},
        {"document without a signature", true,
            u"Не удалось скопировать файл электронной подписи,\r\nпроизошла ошибка [-2] "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded dialogs and opened paths belong to the fixture and outlive a turn of the
        // loop, so they are emptied to keep the count of one warning true for each case.
        dialogs.Shown.clear();
        opened.clear();
        TDocument d = cardWithoutItsFiles(c.inStore, Data(SellerName()), SellerGuid());
        TFrm_DocViewer viewer(*program, roads);
        viewer.ShowHTML(d, kPage);
        const QString chosen = home.path(u"fail/doc.xml"_s);
        dialogs.Accept(chosen);
        viewer.btn_SaveToFileClick();
        // Read straight after the click with no wait: these failures come while the handler runs,
        // before any PDF job starts, which is also why the panel must already be gone.
        const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(c.warning)) << warnings[0].toStdString();
        EXPECT_FALSE(viewer.WaitPanelShown());
        EXPECT_FALSE(QFileInfo::exists(chosen + u".pdf"_s));
        EXPECT_TRUE(noteTexts(Kind::Notification).isEmpty());
        // There is no signature file to show in its folder.
        EXPECT_TRUE(opened.isEmpty());
    }
}

// Cancelling the file dialog is not an error, so neither the wait panel nor a warning may appear.
TEST_F(ViewerTest, SaveCancelledDoesNothing)
{
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    d.FILENAME = u"doc.xml"_s;
    viewer.ShowHTML(d, kPage);
    dialogs.Cancel();
    viewer.btn_SaveToFileClick();
    EXPECT_FALSE(viewer.WaitPanelShown());
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
}

// ---- PDF ------------------------------------------------------------------------------------------

TEST_F(ViewerTest, PdfExportWritesOnlyThePdfAndOpensIt)
{
    const TDocument seller = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    TFrm_DocViewer viewer(*program, roads);
    // The viewer is not shown and the page is not waited for: export has to work from the document
    // handed to ShowHTML alone.
    viewer.ShowHTML(card(seller), kPage);
    const QString name = u"УПД.Счёт-фактура и первичный документ № УТ-0157 от 15.03.2024"_s;
    const QString chosen = home.path(u"pdf/export.pdf"_s);
    QDir().mkpath(home.path(u"pdf"_s));
    // A file of the user's named like the page beside the PDF.
    const QString users = write(u"pdf/export.html"_s, "the user's own page");
    dialogs.Accept(chosen);
    viewer.btn_ExportToPDFClick();
    ASSERT_TRUE(Finished(viewer));
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].value, name + u".pdf"_s);
    EXPECT_EQ(dialogs.Shown[0].filter, u"PDF|*.pdf"_s);
    EXPECT_EQ(dialogs.Shown[0].defaultExt, u".pdf"_s);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
    EXPECT_EQ(read(users), QByteArray("the user's own page"));
    // Hidden and system entries are listed too, so a working file left beside the PDF would fail
    // the comparison.
    EXPECT_EQ(
        QDir(home.path(u"pdf"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList {u"export.html"_s, u"export.pdf"_s}));
    const QString text = PdfText(chosen);
    EXPECT_TRUE(text.contains(u"Страница документа"_s));
    // The display name contains dots, which are escaped so that they match as plain characters.
    EXPECT_TRUE(text.contains(QRegularExpression(QRegularExpression::escape(name) + u"\\s+стр. 1 из 1"_s)))
        << text.toStdString();
    EXPECT_EQ(opened, QStringList {chosen});
    EXPECT_FALSE(viewer.WaitPanelShown());

    // A desktop with no program for PDF files: the export says where it lies.
    SetShellRunner([](const ShellRequest&) { return false; });
    // The same path is chosen again, so this export also has to write over the PDF made by the
    // first one.
    dialogs.Accept(chosen);
    viewer.btn_ExportToPDFClick();
    ASSERT_TRUE(Finished(viewer));
    // The warning list was empty after the first export, so this single entry belongs to the
    // second. The path is expected with the platform's own separators.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning),
        QStringList {u"Файл записан, но открыть его не удалось: на компьютере нет программы, назначенной для файлов "_s
                     u"этого типа.\r\nФайл: "_s
            + QDir::toNativeSeparators(chosen)});
}

TEST_F(ViewerTest, PdfExportShowsItsProgressAndIsCancelledByItsButton)
{
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    d.FILENAME = u"doc.xml"_s;
    // The table is made long so that printing is split into parts and lasts long enough for the
    // button to be pressed while it runs.
    QString rows;
    for (int i = 1; i <= 2000; ++i)
        rows += u"<tr><td>"_s + QString::number(i) + u"</td><td>Товар</td></tr>"_s;
    viewer.ShowHTML(d, u"<html><body><table>"_s + rows + u"</table></body></html>"_s);
    viewer.resize(900, 700);
    viewer.show();
    // The handler below checks visibility and sends a mouse click, and both need the window really
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QString chosen = home.path(u"cancelled.pdf"_s);
    dialogs.Accept(chosen);
    viewer.btn_ExportToPDFClick();
    // The job is created as a child of the viewer within the click, so it can be found and
    // connected to before the event loop delivers its later progress.
    auto* job = viewer.findChild<THtml2Pdf*>();
    ASSERT_TRUE(job);
    auto* panel = viewer.findChild<TWaitPanel*>(u"PanelWait"_s);
    ASSERT_TRUE(panel);
    QStringList seen;
    // Once the page is printing, the panel is looked at and its button pressed as a person would.
    QObject::connect(job, &THtml2Pdf::progress, &viewer, [&](int percent, const QString& stage) {
        // Stages before the PDF making are passed over, and once something has been noted further
        // reports are ignored, so the button is pressed once.
        if (!stage.startsWith(u"Создание PDF"_s) || !seen.isEmpty())
            return;
        // Noted before the click. A progress report raised while the click is being handled then
        // finds the list filled and returns.
        seen << panel->Caption() << panel->Bar()->text();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->Bar()->isVisible());
        EXPECT_EQ(panel->Bar()->value(), percent);
        QPushButton* button = panel->CancelButton();
        EXPECT_TRUE(button->isVisible());
        // Guards against a panel too small for its content, which would squeeze the button below
        // the height its text needs.
        EXPECT_GE(button->height(), button->sizeHint().height());
        EXPECT_EQ(button->text(), u"Отменить"_s);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    ASSERT_TRUE(Finished(viewer));
    // Two entries prove that the handler ran. If the export had ended before that stage, the list
    // would be empty and indexing it below would be invalid.
    ASSERT_EQ(seen.size(), 2);
    // Two thousand rows go in pieces.
    EXPECT_EQ(seen[0], u"Создание PDF (часть 1 из 4) ..."_s);
    EXPECT_TRUE(seen[1].endsWith(u" %"_s)) << seen[1].toStdString();
    EXPECT_FALSE(viewer.WaitPanelShown());
    EXPECT_FALSE(QFileInfo::exists(chosen));
    // The wildcard and the hidden filter also catch a partial file whose name starts like the
    // chosen one.
    EXPECT_EQ(QDir(home.dir()).entryList({u"cancelled*"_s}, QDir::AllEntries | QDir::Hidden), QStringList {});
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
    // Cancelling is the user's own choice, so it is told as a notification with the bare file name
    // and not as a warning.
    EXPECT_EQ(
        noteTexts(Kind::Notification), QStringList {u"Сохранение в PDF отменено | Файл не записан: cancelled.pdf"_s});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ViewerTest, PdfExportFailureNamesTheFile)
{
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    d.FILENAME = u"doc.xml"_s;
    viewer.ShowHTML(d, kPage);
    // A folder in the way of the file.
    const QString chosen = home.path(u"taken.pdf"_s);
    // A folder with the PDF's own name makes the write fail on any platform, without depending on
    // access rights.
    QDir().mkpath(chosen);
    dialogs.Accept(chosen);
    viewer.btn_ExportToPDFClick();
    ASSERT_TRUE(Finished(viewer));
    const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(
        warnings[0].startsWith(u"Не удалось выполнить сохранение в файл\r\ntaken.pdf\r\n\r\nНет доступа на запись"_s))
        << warnings[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

// ---- print ----------------------------------------------------------------------------------------

TEST_F(ViewerTest, PrintAsksForTheSetupUntilConfirmedThenPrints)
{
    // This setting is held by Dialogs and not by the viewer, so the test puts it in a known state
    // first. The next print test sets it to true to skip the set-up.
    Dialogs::SetPrinterSetupConfirmed(false);
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    d.FILENAME = u"doc.xml"_s;
    viewer.ShowHTML(d, kPage);
    viewer.Show();
    ASSERT_TRUE(LoadedIn(viewer));
    const QString printed = home.path(u"printed.pdf"_s);
    // Turns the printer the dialog returns into one that writes a PDF file, so printing can be
    // checked without a device.
    const auto toFile = [printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };

    // Set-up cancelled: the print dialog still comes, and the set-up comes again next time.
    dialogs.Cancel();
    // The second answer is for the print dialog that follows the cancelled set-up. Nothing is
    // printed, so no wait comes after this click.
    dialogs.Cancel();
    viewer.btn_PrintClick();
    dialogs.Accept();
    dialogs.AcceptPrinter(toFile);
    viewer.btn_PrintClick();
    ASSERT_TRUE(Finished(viewer));
    // Only the print dialog gets an answer now, because the set-up was accepted on the click
    // before and must not be asked for again.
    dialogs.AcceptPrinter(toFile);
    viewer.btn_PrintClick();
    ASSERT_TRUE(Finished(viewer));
    QStringList kinds;
    for (const auto& p : dialogs.Shown)
        kinds << (p.kind == Dialogs::Kind::PrintSetup ? u"setup"_s : u"print"_s);
    // By clicks: set-up and print, both cancelled; set-up and print, both accepted; then print
    // alone.
    EXPECT_EQ(kinds, (QStringList {u"setup"_s, u"print"_s, u"setup"_s, u"print"_s, u"print"_s}));
    // The printer gets the pages as pictures: a PDF with one page.
    EXPECT_TRUE(read(printed).startsWith("%PDF"));
    EXPECT_TRUE(noteTexts(Kind::Notification).isEmpty());
}

TEST_F(ViewerTest, PrintWithoutAPrinterSaysSo)
{
    Dialogs::SetPrinterSetupConfirmed(true);
    TFrm_DocViewer viewer(*program, roads);
    TDocument d;
    viewer.ShowHTML(d, kPage);
    dialogs.AcceptPrinter([](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
    });
    viewer.btn_PrintClick();
    ASSERT_TRUE(Finished(viewer));
    EXPECT_EQ(noteTexts(Kind::Notification),
        QStringList {
            u"Печать документа | Выявлена ошибка при обращении к принтеру:\r\nВ системе не выбран принтер по-умолчанию"_s});
    // last() must not be called on an empty list, so the test stops here if no note was raised.
    ASSERT_FALSE(notes->Entries.isEmpty());
    EXPECT_EQ(notes->Entries.last().seconds, 10);
}

// ---- sending a document made here -----------------------------------------------------------------

// A draft is offered for sending only past its schema.
class ViewerSend : public DraftSendingTest<ViewerTest>
{
protected:
    // Built from the seller's title, the same file whose identifier the sending tests look for in
    // the packet or put in the store.
    TDocument draft() { return draftOf(Data(SellerName())); }
};

TEST_F(ViewerSend, HandsTheFileOverOnce)
{
    // The workstation has to count as running, since otherwise no packet would be handed over.
    standin.SetRunning(true);
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(draft(), kPage);
    ASSERT_TRUE(viewer.ButtonShown(Control::btnSendDoc));
    viewer.btnSendDocClick();
    // One packet after one click. If there is none, the messages shown to the user are printed as
    // the likely reason.
    ASSERT_EQ(packets().size(), 1) << noteTexts(Kind::Message).join(u'\n').toStdString();
    EXPECT_EQ(noteTexts(Kind::Notification),
        QStringList {
            u"Документ направлен в Quillvane.АРМ, после успешного подписания и отправки будет доступен в исходящих"_s});
    // The button goes away after a successful hand-over, which keeps the same draft from being
    // sent twice from this window.
    EXPECT_FALSE(viewer.ButtonShown(Control::btnSendDoc));
    const QString packet = QString::fromUtf8(read(standin.CF1Dir() + packets()[0]));
    EXPECT_TRUE(packet.contains(SellerGuid())) << packet.toStdString();
}

// The preview of a file its schema refuses offers no sending; the file is shown all the same.
TEST_F(ViewerSend, ARefusedFileIsShownWithoutSending)
{
    // The workstation runs, so the refusal below can come only from the schema check.
    standin.SetRunning(true);
    TDocument d = draft();
    // A fatal assertion inside a helper ends just that helper. The wrapper ends the test as well,
    // so it does not go on with a file that was not spoiled.
    ASSERT_NO_FATAL_FAILURE(spoil(d));
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(d, kPage);
    EXPECT_FALSE(viewer.ButtonShown(Control::btnSendDoc));
    // Whatever calls the command, nothing leaves.
    viewer.btnSendDocClick();
    EXPECT_TRUE(packets().isEmpty());
    const QStringList messages = noteTexts(Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(u"Документ не прошел проверку по схеме и не будет отправлен:\r\n"_s))
        << messages.first().toStdString();
}

// In both cases nothing is handed over and the button stays, so the user can try again once the
// cause is gone.
TEST_F(ViewerSend, RefusesWhatWasSentBeforeOrWithoutTheWorkstation)
{
    struct Case
    {
        const char* what;
        bool running;
        bool sentBefore;
        QStringList messages;
    };
    const Case cases[] = {
        {"workstation not running", false, false, {}},
        {"sent before", true, true,
            {u"Документ: УПД (Продавец) № УТ-0157 от 15.03.2024 невозможно отправить, \r\nт.к. этот документ уже был "
             u"отправлен ранее: "
             u"15.03.2024 10:43:00\r\nпроверьте в исходящих документах, если по каким-то причинам Вы не можете его "
             u"найти, обратитесь в тех.поддержку."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notes->Entries.clear();
        standin.SetRunning(c.running);
        // Storing a document with the draft's identifier is what makes it count as sent. The
        // record stays for later turns of the loop, so the case that needs an empty store comes
        // first.
        if (c.sentBefore)
            store(Data(SellerName()), SellerGuid(), 21, "SIG");
        TFrm_DocViewer viewer(*program, roads);
        viewer.ShowHTML(draft(), kPage);
        viewer.btnSendDocClick();
        EXPECT_TRUE(packets().isEmpty());
        EXPECT_EQ(noteTexts(Kind::Message), c.messages);
        EXPECT_TRUE(viewer.ButtonShown(Control::btnSendDoc));
    }
}

// ---- the viewers of the program -------------------------------------------------------------------

TEST_F(ViewerTest, DispatchOpensAWindowThatFreesItselfWhenClosed)
{
    // The page is built from the program's templates here, as the test passes no HTML of its own.
    LoadProgramTemplates();
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    TDocument d = card(stored);
    // The type is wiped so that the dispatch has to find it from the file; the check below expects
    // 21 again.
    d.FILETYPE = DocKinds::None;
    // With the recipient's own profile known, the page can offer the answer, which the btn_agree
    // check relies on.
    AddOwnProfile(program->Awp, u"2002"_s, u"Кузнецов"_s);
    QString info;
    ASSERT_TRUE(Views().DocumentView(d.FilePath, d, info)) << info.toStdString();
    EXPECT_TRUE(info.startsWith(u"Создание документа: "_s)) << info.toStdString();
    // The window owns itself, so the test holds a QPointer, which turns null when the window is
    // deleted.
    QPointer<TFrm_DocViewer> viewer = ShownViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), u"Просмотр документа: "_s + SellerName());
    EXPECT_EQ(viewer->Document.FILETYPE, DocKind::FromStored(21));
    EXPECT_TRUE(viewer->HTMLText.contains(u"УТ-0157"_s));
    EXPECT_TRUE(viewer->IsSetVisible(Control::btn_agree));
    ASSERT_TRUE(LoadedIn(*viewer));
    viewer->close();
    // Deletion follows the close through the event loop, hence a wait instead of a direct check.
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }));
}

TEST_F(ViewerTest, MainWindowOpensTheDocumentInTheViewer)
{
    LoadProgramTemplates();
    store(Data(SellerName()), SellerGuid(), 21, "SIG");
    store(Data(BuyerName()), BuyerGuid(), 22, "SIG", SellerGuid(), 21);
    TMainWindowParts parts;
    // Gives the main window the real maker of document windows, so the double click opens an
    // actual viewer.
    parts.documentWindows = &MakeDocumentWindows;
    TFrm_Exchange window(*dm, *program, TRunLock(), parts);
    window.UpdateDocs(0);
    // UpdateDocs reads the list in the background. The row can be looked up only when that has
    // ended, and the double click then acts on the row made current.
    ASSERT_TRUE(WaitFor([&] { return !dm->DocumentListRunning(); }));
    ASSERT_TRUE(dm->qEDO_Docs.LocateGuid(SellerGuid()));
    window.EDOGridDblClick();
    QPointer<TFrm_DocViewer> viewer;
    // The viewer appears some time after the double click, so the lookup is repeated until it
    // gives a window.
    ASSERT_TRUE(WaitFor([&] {
        viewer = ShownViewer();
        return !viewer.isNull();
    }));
    ASSERT_TRUE(LoadedIn(*viewer));
    // The page carries the seller's title and the buyer's answer exported with it.
    EXPECT_TRUE(viewer->HTMLText.contains(u"УТ-0157"_s));
    EXPECT_TRUE(QFileInfo::exists(viewer->Document.AnswerFilePath));
    // The document is exported to the program's temporary folder under its own name, and the
    // viewer works on that copy.
    EXPECT_EQ(viewer->Document.FilePath, program->TempDir() + SellerName());
    // Closing the main window closes the viewers it opened.
    window.close();
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }));
}
