/*
 * Exercises the card shown for documents of type 80 through its buttons: save, open, check,
 * notify, refuse, list linked documents, sign and send back. The fixture stores one such document
 * with a signature, and each test builds a card on it, clicks, then reads what was recorded by the
 * dialogs, the opened paths and the road doubles. Dialog answers are queued before the click that
 * needs them. One test instead opens the card through the program's document windows, to check
 * where it appears.
 */
#include "HandOverRecords.h"
#include "TFrm_DocViewerUnknownType.h"
#include "ViewerFixture.h"

#include "CardActions.h"
#include "DocumentWindows.h"
#include "NoticeWindows.h"
#include "WaitFor.h"

#include <QApplication>
#include <QScreen>
#include <QTimeZone>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The card's roads: what it asks recorded, a signature check failing with a text that names the file.
class CardRoads : public TViewerRoadsDouble
{
public:
    // Answers at once, inside the call, so a test can read the outcome right after the click. The
    // text includes the file, which proves that the card passes the error on unchanged.
    void CheckSignature(const QString& file, CMSCheckDone done, QWidget*) override
    {
        checked << file;
        done(false, u"проверка: "_s + file);
    }
};

} // namespace

class UnknownTypeCard : public ViewerTest
{
protected:
    // The author and the recipient are set on the in-memory copy after storing. The cards are made
    // from that copy, and the tests expect these two ids.
    void SetUp() override
    {
        ViewerTest::SetUp();
        informal = store(Data(SellerName()), SellerGuid(), 80, "SIG-1");
        informal.ID_AUTHOR = u"2VQ1001"_s;
        informal.ID_RECIPIENT = u"2VQ2002"_s;
    }

    // A further signature row of the document, as an answer brings it.
    void addSignature(const QByteArray& bytes)
    {
        // Copies the document and then replaces what makes it a row of its own: a new GUID, type
        // 81, and the document as its parent.
        TDocument sig = informal;
        sig.FILEGUID = Get_Guid();
        sig.FILETYPE = DocKind::FromStored(81);
        sig.PARENTFILEGUID = informal.FILEGUID;
        sig.PARENTFILETYPE = DocKind::FromStored(80);
        sig.FILENAME = informal.FILENAME + u".sig"_s;
        // Named by the new GUID, so that several signatures of one document do not overwrite each
        // other in the folder.
        sig.FilePath = write(u"in/"_s + sig.FILEGUID + u".sig"_s, bytes);
        sig.FILESIZE = bytes.size();
        QString error;
        ASSERT_TRUE(program->Store.DB_ImportFile(sig, error)) << error.toStdString();
    }

    // The card shows nothing by itself; UpdateInf must follow the assignment of the document for
    // the fields to be filled.
    std::unique_ptr<TFrm_DocViewerUnknownType> makeCard()
    {
        auto window = std::make_unique<TFrm_DocViewerUnknownType>(*program, services);
        window->Document = card(informal);
        window->UpdateInf();
        return window;
    }

    TDocument informal;
    CardRoads services;
    // Shorthand references into the double above; they have to stay declared after it.
    const TRecordedNotices& notices = services.notices;
    const QStringList& checked = services.checked;
};

TEST_F(UnknownTypeCard, ShowsTheExchangeData)
{
    auto window = makeCard();
    EXPECT_EQ(window->FieldText(u"D_DT_SEND"_s), u"2024.03.15 10:43:00"_s);
    EXPECT_EQ(window->FieldText(u"D_FILENAME"_s), SellerName());
    EXPECT_EQ(window->FieldText(u"D_ID_AUTHOR"_s), u"2VQ1001"_s);
    EXPECT_EQ(window->FieldText(u"D_ID_RECIPIENT"_s), u"2VQ2002"_s);
    EXPECT_EQ(window->FieldText(u"D_FILEGUID"_s), SellerGuid());
    window->show();
    Shot(*window, u"unknown-type-card.png"_s);
    window->close();
    // The card is owned by the test here, so after close() it still exists and can be asked about
    // its visibility.
    EXPECT_FALSE(window->isVisible()) << "closing hides the one card";
}

// The card the program's document windows open comes over the main window, in its middle as far as the screen
// lets it, and stays within the screen, also shown again after the user dragged it off.
TEST_F(UnknownTypeCard, OpensOverItsMainWindowAndWithinTheScreen)
{
    // The positions are derived from the screen's available area, so the cases hold for any screen
    // size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        // In the first case the main window's middle lies about 20 pixels left of and 30 above the
        // screen's middle, so centring on the screen would not pass. In the second its middle is
        // 100 pixels right of and 50 below the corner (-200 + 300, -150 + 200), so the card is
        // pushed back until the two lower right corners meet.
        const char* what;
        QRect main;
        bool middle; // the card's middle is the main window's
    } cases[] = {
        {"inside the screen, off its middle",
            QRect(area.left() + 10, area.top() + 10, area.width() - 60, area.height() - 80), true},
        {"half beyond the screen's lower right corner", QRect(area.right() - 200, area.bottom() - 150, 600, 400),
            false},
    };
    for (const auto& c : cases) {
        QWidget main;
        main.setGeometry(c.main);
        main.show();
        TDocumentWindows documents(*program, &main);
        // The second round shows the same document after the card was moved away; there the test
        // requires just that the frame is back within the screen.
        for (int shown = 0; shown < 2; ++shown) {
            documents.ShowUnknownTypeCard(card(informal));
            TFrm_DocViewerUnknownType* window = nullptr;
            // The card is created inside the document windows and not handed out, so it is looked
            // for among the top-level widgets. Visibility counts, since a closed card may still
            // exist.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* shownCard = qobject_cast<TFrm_DocViewerUnknownType*>(w); shownCard && shownCard->isVisible())
                    window = shownCard;
            }
            ASSERT_TRUE(window) << c.what;
            ASSERT_TRUE(window->windowHandle());
            // The transient parent is what keeps the card above the main window for the window
            // system.
            EXPECT_EQ(window->windowHandle()->transientParent(), main.windowHandle()) << c.what;
            const QRect frame = window->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << c.what << " " << shown;
            if (shown == 0) {
                EXPECT_TRUE(frame.intersects(main.frameGeometry())) << c.what;
                if (c.middle) {
                    EXPECT_EQ(frame.center(), main.frameGeometry().center()) << c.what;
                } else {
                    EXPECT_EQ(frame.bottomRight(), area.bottomRight()) << c.what << ": as near its middle as can be";
                }
            }
            window->close();
            // The user drags it off the screen between two documents.
            window->move(area.right() + 100, area.top() - 50);
        }
    }
}

TEST_F(UnknownTypeCard, SaveWritesEverySignatureBesideTheFile)
{
    // Together with SIG-1 from SetUp this makes three signatures, enough to reach the numbered
    // suffix: .sig, .p7s, then [3].sig.
    addSignature(QByteArray(600, 'B'));
    addSignature("SIG-3");
    auto window = makeCard();
    const QString chosen = home.path(u"out/saved.xml"_s);
    QDir().mkpath(home.path(u"out"_s));
    dialogs.Accept(chosen);
    window->SaveDocumentClick();
    EXPECT_EQ(dialogs.Shown[0].filter, u"*.*|*.*"_s);
    EXPECT_EQ(dialogs.Shown[0].value, SellerName());
    EXPECT_EQ(read(chosen), read(Data(SellerName())));
    QList<QByteArray> signatures;
    for (const QString& suffix : {u".sig"_s, u".p7s"_s, u" [3].sig"_s}) {
        ASSERT_TRUE(QFileInfo::exists(chosen + suffix)) << suffix.toStdString();
        signatures << read(chosen + suffix);
        EXPECT_FALSE(QFileInfo(chosen + suffix).isExecutable());
    }
    // Which signature gets which suffix is not fixed by this test; sorting compares the set of
    // contents alone.
    std::sort(signatures.begin(), signatures.end());
    EXPECT_EQ(signatures, (QList<QByteArray> {QByteArray(600, 'B'), "SIG-1", "SIG-3"}));
    EXPECT_EQ(opened, QStringList {QFileInfo(chosen).absolutePath()});
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Message).isEmpty());

    // The sender's name is proposed without its line break and with the content's own extension after a
    // runnable one.
    window->Document.FILENAME = u"Договор\n.pdf.desktop"_s;
    // Without clearing, Shown[0] would still be the dialog of the first save. This second one is
    // cancelled, because just the proposed name matters.
    dialogs.Shown.clear();
    dialogs.Cancel();
    window->SaveDocumentClick();
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].value, u"Договор .pdf.desktop.xml"_s);
}

// The store writes every signature first: a signature missing from the cache does not stop the save, and
// what neither the store nor the cache has is said.
TEST_F(UnknownTypeCard, ASignatureMissingFromTheCacheComesFromTheStore)
{
    auto window = makeCard();
    // Removes the cached signature while the store still has its row, so the SIG-1 found beside
    // the saved file can have come from the store alone.
    QFile::remove(window->Document.FilePath + u".sig"_s);
    const QString chosen = home.path(u"out/saved.xml"_s);
    QDir().mkpath(home.path(u"out"_s));
    dialogs.Accept(chosen);
    window->SaveDocumentClick();
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Message).isEmpty());
    EXPECT_EQ(read(chosen), read(Data(SellerName())));
    EXPECT_EQ(read(chosen + u".sig"_s), QByteArray("SIG-1"));
    EXPECT_EQ(opened, QStringList {QFileInfo(chosen).absolutePath()});

    // A document the store does not hold: the cached body is saved and the store's failure is said.
    opened.clear();
    // A fresh GUID matches no row, while FilePath still points at the cached body. So the body is
    // saved, no signature is written, and one message reports the failed export.
    window->Document.FILEGUID = Get_Guid();
    const QString other = home.path(u"out/other.xml"_s);
    dialogs.Accept(other);
    window->SaveDocumentClick();
    EXPECT_EQ(read(other), read(Data(SellerName())));
    EXPECT_FALSE(QFileInfo::exists(other + u".sig"_s));
    const QStringList said = dialogs.Texts(Dialogs::Kind::Message);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(u"Экспорт дополнительных сведений из базы"_s)) << said[0].toStdString();
}

TEST_F(UnknownTypeCard, OpenAsksFirstAndRefusesWhatWouldRun)
{
    // A real program from the system gives genuine executable content under the harmless name
    // scan.dat.
    const QByteArray elf = read(u"/bin/true"_s);
    ASSERT_FALSE(elf.isEmpty());
    const struct
    {
        const char* what;
        QString name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"a PDF", u"act.pdf"_s, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", false},
        {"a desktop entry", u"report.desktop"_s, "[Desktop Entry]\nType=Application\nExec=rm -rf ~\n", true},
        {"a shell script under another name", u"notes.txt"_s, "#!/bin/sh\nrm -rf ~\n", true},
        {"a program under another name", u"scan.dat"_s, elf, true},
    };
    auto window = makeCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        dialogs.Shown.clear();
        window->Document.FilePath = write(u"open/"_s + c.name, c.bytes);
        // The owner's execute bit is set on purpose: for the accepted PDF the card must have
        // cleared it by the time the file is opened.
        QFile::setPermissions(
            window->Document.FilePath, QFile::permissions(window->Document.FilePath) | QFile::ExeOwner);
        // An answer is queued just for the PDF. A refused file has to stop with a warning before
        // any question is asked.
        if (!c.refused)
            dialogs.Accept();
        window->OpenDocumentClick();
        if (c.refused) {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
            EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Confirm).isEmpty());
        } else {
            EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).size(), 1);
            EXPECT_EQ(opened, QStringList {window->Document.FilePath});
            EXPECT_FALSE(QFileInfo(window->Document.FilePath).isExecutable());
        }
    }
    // Declined: nothing opens.
    opened.clear();
    window->Document.FilePath = write(u"open/act.pdf"_s, "%PDF-1.4");
    dialogs.Cancel();
    window->OpenDocumentClick();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UnknownTypeCard, ReturnedContainerIsNamedInUtc)
{
    // 12:30 in Moscow is 09:30 UTC.
    const QDateTime moscow(QDate(2024, 3, 15), QTime(12, 30, 5), QTimeZone(3 * 3600));
    // The offset of three hours is taken off: 12:30:05 becomes 09:30:05, written without colons as
    // 093005.
    EXPECT_EQ(HandOverRecords::ReturnedSignatureName(u"doc.pdf"_s, moscow), u"doc.pdf [2024.03.15 093005].p7s"_s);
    TDocument document;
    document.FilePath = u"/tmp/doc.pdf"_s;
    document.FILENAME = u"doc.pdf"_s;
    document.FILEGUID = SellerGuid();
    document.FILETYPE = DocKind::FromStored(80);
    document.ID_AUTHOR = u"2VQ1001"_s;
    document.ID_RECIPIENT = u"2VQ2002"_s;
    // The answer travels backwards: author and recipient trade places, and the original document
    // becomes the parent. The record has its own GUID, passed in by the caller.
    const TCF1Document record = HandOverRecords::SignBack(document, BuyerGuid(), moscow);
    // The address is the path of the signed document, whereas the name is already that of the
    // container to be returned.
    EXPECT_EQ(record.FileAddress, document.FilePath);
    EXPECT_EQ(record.FileGUID, BuyerGuid());
    EXPECT_EQ(record.FileName, u"doc.pdf [2024.03.15 093005].p7s"_s);
    EXPECT_EQ(record.PrimeDocType, DocKind::FromStored(90));
    EXPECT_EQ(record.RequestSig, 0);
    EXPECT_EQ(record.IdAuthor, u"2VQ2002"_s);
    EXPECT_EQ(record.IdRecipient, u"2VQ1001"_s);
    EXPECT_EQ(record.ParentType, DocKind::FromStored(80));
    EXPECT_EQ(record.ParentGUID, SellerGuid());
}

TEST_F(UnknownTypeCard, CheckOfTheAnswerWithoutACounterSignature)
{
    // At this point the document has SIG-1 alone, which takes the .sig suffix, so there is no .p7s
    // beside it and the check must not be started.
    auto window = makeCard();
    window->CheckAnswerClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {
            u"Не удалось найти ответный файл с электронной подписью\r\n"_s + window->Document.FilePath + u".p7s"_s});
    EXPECT_TRUE(checked.isEmpty());
    // Once it came, a copy named by the GUID is checked, its error text told.
    addSignature(QByteArray(600, 'B'));
    dialogs.Shown.clear();
    window->CheckAnswerClick();
    // The copy lies in the same folder under the document's GUID, with the extension .xml and the
    // answer's signature next to it as .p7s.
    const QString copy = QFileInfo(window->Document.FilePath).path() + u'/' + SellerGuid() + u".xml"_s;
    EXPECT_EQ(checked, QStringList {copy});
    EXPECT_TRUE(QFileInfo::exists(copy + u".p7s"_s));
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), QStringList {u"проверка: "_s + copy});
}

// The same card is used before and after the profile is set, so the profile has to be looked up at
// each click and not when the card is made.
TEST_F(UnknownTypeCard, NoticeNeedsTheRecipientsProfile)
{
    auto window = makeCard();
    window->SendNotificationClick();
    const QStringList messages = dialogs.Texts(Dialogs::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"2VQ2002"_s)) << messages[0].toStdString();
    EXPECT_TRUE(notices.opened.isEmpty());
    SetOwnParticipant(program->Awp,
        {{u"ID_User"_s, u"2002"_s}, {u"UserFamily"_s, u"Петрова"_s}, {u"UserFName"_s, u"Анна"_s},
            {u"UserSName"_s, u"Сергеевна"_s}, {u"UserStatus"_s, u"Главный бухгалтер"_s},
            {u"Organization"_s, u"ООО \"Покупатель\""_s}, {u"INN"_s, u"7702000002"_s}, {u"KPP"_s, u"770201001"_s}});
    window->SendNotificationClick();
    window->SendRefusalClick();
    // The order shows that each button took its own road, both with the GUID of the card's
    // document.
    EXPECT_EQ(notices.opened, (QStringList {u"notification:"_s + SellerGuid(), u"cancel:"_s + SellerGuid()}));
    // Both are signed by the recipient's profile, the person and the organisation.
    for (const TNoticeFill& fill : notices.fills) {
        EXPECT_EQ(fill.signerId, u"2VQ2002"_s);
        EXPECT_EQ(QStringList({fill.family, fill.firstName, fill.patronymic, fill.position}),
            QStringList({u"Петрова"_s, u"Анна"_s, u"Сергеевна"_s, u"Главный бухгалтер"_s}));
        EXPECT_EQ(QStringList({fill.signerOrganization, fill.signerInn, fill.signerKpp}),
            QStringList({u"ООО \"Покупатель\""_s, u"7702000002"_s, u"770201001"_s}));
    }
}

TEST_F(UnknownTypeCard, LinkedDocumentsComeFromTheCardsTask)
{
    // The queries are templates read from the program's folder, so the two files are copied from
    // the source tree. The test later deletes one of them.
    for (const QString& name : {u"LinkedDocsGetGUIDs.cpl"_s, u"LinkedDocsExt.cpl"_s})
        write(u"Templates/"_s + name, read(QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s + name));
    const QStringList& captions = services.captions;
    auto window = makeCard();
    window->Document.DOCNAME = u"Договор.pdf"_s;
    // The query finishes later than the click. In between the card reports a wait, which must be
    // over when the signal arrives.
    bool done = false;
    QObject::connect(window.get(), &TFrm_DocViewerUnknownType::linkedDocsLoaded, [&] { done = true; });
    window->LinkedDocsClick();
    EXPECT_TRUE(window->WaitShown());
    ASSERT_TRUE(WaitFor([&] { return done; }, 30000));
    EXPECT_FALSE(window->WaitShown());
    EXPECT_EQ(captions, QStringList {u"Договор.pdf. Связанные документы"_s});
    // The document and its signature, handed to the card's query on the main thread.
    EXPECT_EQ(window->LinkedDocs().RecordCount(), 2);
    // A query that fails is told by the card, not by the worker.
    QFile::remove(home.path(u"Templates/LinkedDocsExt.cpl"_s));
    // Reset before the second click, or the wait would end at once on the first run's result.
    done = false;
    window->LinkedDocsClick();
    ASSERT_TRUE(WaitFor([&] { return done; }, 30000));
    // No second window was opened for the failed query. The dialogs were not cleared in between,
    // so a size of 1 also shows that the successful run raised none.
    EXPECT_EQ(captions.size(), 1);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].caption, u"Ошибка при запросе списка документов"_s);
}

TEST_F(UnknownTypeCard, SignAndSendBackHandsOverTheContainer)
{
    auto window = makeCard();
    // Shown first, so that being hidden at the end means that the card closed itself.
    window->show();
    // A declined question must leave no CF1 file behind; the count of 1 further down then belongs
    // to the accepted click alone.
    dialogs.Cancel();
    window->SignDocumentClick();
    EXPECT_TRUE(QDir(program->Awp.Get_CF1Dir()).entryList({u"*.CF1"_s}).isEmpty());
    dialogs.Accept();
    window->SignDocumentClick();
    // Two questions, one per click: the first answer is not remembered.
    EXPECT_EQ(
        dialogs.Texts(Dialogs::Kind::Confirm), (QStringList {u"Подписать документ?"_s, u"Подписать документ?"_s}));
    EXPECT_EQ(QDir(program->Awp.Get_CF1Dir()).entryList({u"*.CF1"_s}).size(), 1);
    EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification)
                    .contains(u"Документ будет подписан и направлен получателю: 2VQ1001"_s));
    EXPECT_FALSE(window->isVisible());
}
