#include "ClientDataSet.h"
#include "StandinProgramTest.h"
#include "TDateField.h"
#include "TFrm_CreateCancel.h"
#include "TFrm_CreateNotification.h"
#include "TFrm_UsersSearch.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_Dialogs.h"
#include "Unit_Files.h"
#include "WaitFor.h"
#include "WindowShot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The windows on the stand-in workstation program: its participant search answers, its CF1 folder takes
// the notices; dialogs answered by the test, the data module's messages recorded.
class NoticeWindows : public StandinProgramTest
{
protected:
    void SetUp() override
    {
        QV_NEEDS_SHARED_DATA();
        // A fatal failure inside Start would otherwise leave just that function, and SetUp would
        // go on with a half-started program.
        ASSERT_NO_FATAL_FAILURE(Start(QDateTime(QDate(2024, 4, 5), QTime(9, 0)),
            {{u"fns/xsd/DP_IZVPOL_1_982_00_01_03_01.xsd"_s, u"xsd/1115110_1.03.xsd"_s},
                {u"fns/xsd/DP_UVUTOCH_1_985_00_01_03_01.xsd"_s, u"xsd/1115113_1.03.xsd"_s}}));
        // QFile does not create missing folders, so the folder has to exist before the signature
        // is opened for writing.
        QDir().mkpath(home.path(u"in"_s));
        received = home.path(u"in/ON_NSCHFDOPPR_2VQ2002_2VQ10_20240404_5B6C7D8E-1F20-4A3B-9C4D-5E6F70819203.xml"_s);
        // Just the signature is written here; the received document is passed on as a path. The
        // file is closed and flushed when sig goes out of scope at the end of SetUp, before a test
        // body reads it.
        QFile sig(received + u".sig"_s);
        ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
        sig.write("signature");
    }

    // The sender and signer become the two IDs in the notice's name: 2VQ10 and 2VQ2002 give
    // DP_IZVPOL_2VQ10_2VQ2002_. Type 161 comes back as parent_type in the answer, which is what
    // Answered is compared with.
    TNoticeFill Fill() const
    {
        TNoticeFill f;
        f.senderId = u"2VQ10"_s;
        f.file = received;
        f.signature = received + u".sig"_s;
        f.guid = u"5B6C7D8E-1F20-4A3B-9C4D-5E6F70819203"_s;
        f.type = DocKind::FromStored(161);
        f.sourceFileName = QFileInfo(received).fileName();
        f.signerId = u"2VQ2002"_s;
        f.signerOrganization = u"ООО \"Лесная Поляна\""_s;
        f.signerInn = u"5001234569"_s;
        f.signerKpp = u"500101001"_s;
        f.position = u"Директор"_s;
        f.family = u"Кузнецов"_s;
        f.firstName = u"Олег"_s;
        return f;
    }

    // The search window, once it runs modally: the stand-in answers, the first participant is chosen.
    void ChooseInTheSearch(QString& askedFor)
    {
        AnswerRequests();
        // The data module owns the timer. It writes to askedFor by reference, so the caller's
        // string must live until the choice is made.
        auto* driver = new QTimer(dm.get());
        QObject::connect(driver, &QTimer::timeout, [driver, &askedFor] {
            auto* search = qobject_cast<TFrm_UsersSearch*>(QApplication::activeModalWidget());
            if (!search)
                return;
            // The empty string doubles as the state: the first tick that finds the search window
            // stores its ID and starts the search, later ticks wait for rows. A search opened with
            // an empty ID would be started again on the next tick.
            if (askedFor.isEmpty()) {
                askedFor = search->ID_User->text();
                search->Search().Wait().IntervalMs = 5;
                search->btn_Search->click();
            } else if (search->GridResult->isVisible() && search->GridResult->model()->rowCount() > 0) {
                // Stopped before the choice, so that no later tick acts on another search window.
                driver->stop();
                search->btn_select->click();
            }
        });
        driver->start(5);
    }

    // The packets handed to the stand-in, signed and answered: their result codes and types.
    QList<std::pair<int, int>> Answered()
    {
        standin.ProcessHandOvers();
        QList<std::pair<int, int>> results;
        for (const QString& ok : QDir(standin.CF1Dir()).entryList({u"*.CF1.ok"_s})) {
            ClientDataSet answer;
            // The folder and the name are joined without a separator, so CF1Dir has to end with
            // one.
            answer.LoadFromFile(standin.CF1Dir() + ok);
            results.append(
                {answer.FieldByName(u"resultcode"_s).AsInteger(), answer.FieldByName(u"parent_type"_s).AsInteger()});
        }
        return results;
    }

    QString received;
};

TEST_F(NoticeWindows, TheReceiptNoticeFromItsWindow)
{
    TFrm_CreateNotification window(*program, program->Documents);
    EXPECT_EQ(window.windowTitle(), u"Извещение о получении"_s);
    EXPECT_EQ(window.Document.type->value(), 80);
    EXPECT_FALSE(window.Signer.select->isEnabled());
    window.Fill(Fill());
    window.show();

    QString askedFor;
    ChooseInTheSearch(askedFor);
    // Returns once the timer has chosen a participant and the modal search has closed, so the
    // fields can be checked at once.
    window.Sender.search->click();
    EXPECT_EQ(askedFor, u"2VQ10"_s);
    EXPECT_EQ(window.Sender.Org->text(), u"ООО \"Поставщик & Ко\""_s);
    EXPECT_EQ(window.Sender.INN->text(), u"7605016030"_s);
    EXPECT_EQ(window.Sender.KPP->text(), u"760501001"_s);
    ShotOf(window, u"notice-receipt.png"_s);
    // The document's date is the one date field; its calendar is Russian whatever the desktop's language.
    window.Document.date->ShowCalendar();
    EXPECT_EQ(window.Document.date->Calendar()->locale().language(), QLocale::Russian);
    EXPECT_EQ(window.Document.date->Calendar()->selectedDate(), window.Document.date->date());
    ShotOf(*window.Document.date->Calendar(), u"notice-receipt-calendar.png"_s);
    window.Document.date->Calendar()->hide();

    window.sBitBtn1->click();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {u"Извещение сформировано и направлено для отправки в Quillvane.АРМ"_s});
    EXPECT_TRUE(window.isVisible());
    ASSERT_FALSE(window.LastWritten().isEmpty());
    EXPECT_TRUE(QFileInfo(window.LastWritten()).fileName().startsWith(u"DP_IZVPOL_2VQ10_2VQ2002_"_s));
    // One packet, result code 0, for a parent of type 161 as given in Fill.
    EXPECT_EQ(Answered(), (QList<std::pair<int, int>> {{0, 161}}));

    // Without the signature nothing is handed over, and the window says why.
    window.Document.signature->setText(received + u".p7s"_s);
    window.sBitBtn1->click();
    // Fatal on purpose: last and first below need a filled list, and with a single entry they
    // would be the same text.
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Message).size(), 2);
    EXPECT_NE(dialogs.Texts(Dialogs::Kind::Message).last(), dialogs.Texts(Dialogs::Kind::Message).first());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(NoticeWindows, TheClarificationNoticeFromItsWindow)
{
    TFrm_CreateCancel window(*program, program->Documents);
    EXPECT_EQ(window.windowTitle(), u"Создание уведомления об уточнении к документу"_s);
    EXPECT_FALSE(window.Signer.ID->isReadOnly());
    EXPECT_TRUE(window.Signer.Family->isReadOnly());
    window.Fill(Fill());
    window.TextUVUTOCH->setPlainText(u"Цена не по договору"_s);
    window.show();

    QString askedFor;
    ChooseInTheSearch(askedFor);
    window.Sender.search->click();
    EXPECT_EQ(window.Sender.INN->text(), u"7605016030"_s);
    ShotOf(window, u"notice-clarification.png"_s);

    // A sender ID that would name a file outside the folder: the data module's message window says so.
    window.Sender.ID->setText(u"../2VQ10"_s);
    window.sBitBtn1->click();
    // This refusal arrives through the notifier and not as a dialog, so it is looked for in notes;
    // the success text further down is in dialogs.
    ASSERT_EQ(notes->Entries.size(), 1);
    EXPECT_EQ(notes->Entries.first().text, u"Некорректный идентификатор участника ЭДО [../2VQ10]"_s);
    EXPECT_TRUE(window.isVisible());

    window.Sender.ID->setText(u"2VQ10"_s);
    window.sBitBtn1->click();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {u"Уведомление сформировано и направлено для отправки в Quillvane.АРМ"_s});
    // Unlike the receipt window, this one closes after a successful send. LastWritten can still be
    // read because the window is hidden, not destroyed.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QFileInfo(window.LastWritten()).fileName().startsWith(u"DP_UVUTOCH_2VQ10_2VQ2002_"_s));
    // A single answer also shows that the refused attempt with ../2VQ10 left no packet behind.
    EXPECT_EQ(Answered(), (QList<std::pair<int, int>> {{0, 161}}));
}

// The openers reuse one window of each kind.
TEST_F(NoticeWindows, EachWindowIsMadeOnce)
{
    TNoticeWindows openers(*program);
    openers.OpenNotification(Fill());
    TFrm_CreateNotification* first = &openers.Frm_CreateNotification();
    TNoticeFill other = Fill();
    other.senderId = u"2VQ11"_s;
    openers.OpenNotification(other);
    // The same address after a second opening means the window was refilled and not made anew; the
    // new sender ID below shows that the second fill replaced the first.
    EXPECT_EQ(&openers.Frm_CreateNotification(), first);
    EXPECT_EQ(first->Sender.ID->text(), u"2VQ11"_s);
    EXPECT_TRUE(first->isVisible());
    openers.OpenCancel(other);
    EXPECT_EQ(openers.Frm_CreateCancel().Sender.ID->text(), u"2VQ11"_s);
    // The openers let go of a window deleted elsewhere and delete the rest when they go.
    delete first;
}

} // namespace
