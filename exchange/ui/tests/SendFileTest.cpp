/*
 * Drives the window that sends a main file with extra files, from its input checks to the packets
 * it leaves behind. What was sent is judged by the .CF1 files in the outgoing directory, which
 * packets() loads back as datasets. A test fills the window's fields and calls pressSend, which
 * waits for the end of the sending, or clicks directly where a check is expected to refuse. The
 * window is a shared instance of the program, so the fixture borrows it and sets both parties
 * before a test starts.
 */
#include "Clock.h"
#include "MainWindowFixture.h"

#include "ClientDataSet.h"
#include "TDateField.h"
#include "TFrm_SendFile.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One packet as read back from its .CF1 file. The parent fields tie an extra to the main file it
// was sent with.
struct Packet
{
    QString fileName;
    QString guid;
    QString parentGuid;
    int parentType = 0;
    int type = 0;
};

} // namespace

class SendFileTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        send = &TFrm_SendFile::Instance(*program);
        // With both parties set, a test gets past the first two checks of the sending. The id, the
        // first argument, can be read back from the label's tool tip.
        send->SetSender(u"2VQ100"_s, u"2VQ100 (Иванов из ООО Ромашка)"_s);
        send->SetRecipient(u"2VQ200"_s, u"2VQ200 (Петров из ООО Лютик)"_s);
    }

    // The packets handed over so far, in the order written.
    QList<Packet> packets() const
    {
        QList<Packet> out;
        QDir dir(program->Awp.Get_CF1Dir());
        // QDir::Time alone puts the newest first, so Reversed is needed for the order of writing.
        // Files with equal times have no certain order between them, so the tests find packets by
        // name.
        for (const QFileInfo& f : dir.entryInfoList({u"*.CF1"_s}, QDir::Files, QDir::Time | QDir::Reversed)) {
            ClientDataSet cds;
            cds.LoadFromFile(f.absoluteFilePath());
            out << Packet {cds.FieldByName(u"file_name"_s).AsString(), cds.FieldByName(u"file_guid"_s).AsString(),
                cds.FieldByName(u"parent_guid"_s).AsString(), cds.FieldByName(u"parent_type"_s).AsInteger(),
                cds.FieldByName(u"primedoctype"_s).AsInteger()};
        }
        return out;
    }
    // Sorted so that the comparison does not depend on file times. Repeated names stay in the
    // list, so a file sent twice would show.
    static QStringList namesOf(const QList<Packet>& list)
    {
        QStringList names;
        for (const Packet& p : list)
            names << p.fileName;
        std::sort(names.begin(), names.end());
        return names;
    }
    // True means that the sending came to its end, not that it succeeded: a run with a file that
    // failed finishes this way too. The spy is set up before the click to catch an early signal.
    bool pressSend()
    {
        QSignalSpy done(send, &TFrm_SendFile::sendFinished);
        send->btnSendClick();
        return WaitFor([&] { return done.count() == 1; }, 20000);
    }

    TFrm_SendFile* send = nullptr;
};

TEST_F(SendFileTest, ChecksComeInOrder)
{
    TFrm_SendFile& w = *send;
    // Takes back the parties given in SetUp, so the checks start from an empty window.
    w.SetSender({}, {});
    w.SetRecipient({}, {});
    const QString texts[]
        = {u"Вы не выбрали отправителя."_s, u"Вы не выбрали получателя."_s, u"Вы не выбрали основной документ."_s};
    // Each click stops at the first thing absent, so filling one gap per click brings out the
    // three warnings one after another.
    w.btnSendClick();
    w.SetSender(u"2VQ100"_s, u"x"_s);
    w.btnSendClick();
    w.SetRecipient(u"2VQ200"_s, u"y"_s);
    w.btnSendClick();
    // Comparing the whole list also proves that no click gave more than one warning.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning), QStringList(std::begin(texts), std::end(texts)));
    EXPECT_TRUE(packets().isEmpty());
}

TEST_F(SendFileTest, ExtrasFollowTheMainFileAsItsChildren)
{
    const QString sample = QStringLiteral(QV_SOURCE_DIR)
        + u"/documents/tests/data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
    // The copy keeps the sample's file name, so the packet can be found by it below.
    const QString main = write(u"src/"_s + QFileInfo(sample).fileName(), read(sample));
    send->MainFile->setText(main);
    for (const QString& name : {u"a.pdf"_s, u"b.doc"_s, u"c.jpg"_s})
        send->Files->addItem(write(u"src/"_s + name, "data"));
    send->show();
    ASSERT_TRUE(pressSend());
    const QList<Packet> list = packets();
    ASSERT_EQ(list.size(), 4);
    // Points into list, so it stays valid only as long as the list is not changed.
    const Packet* first = nullptr;
    for (const Packet& p : list) {
        if (p.fileName == QFileInfo(main).fileName())
            first = &p;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->type, 80) << "an FNS file goes with its own type";
    for (const Packet& p : list) {
        // Compares addresses, which works because the loop goes over the list by reference: the
        // main file's own packet is skipped.
        if (&p == first)
            continue;
        // The extras hang directly under the main file, not one under another, and go as type 80.
        EXPECT_EQ(p.parentGuid, first->guid) << p.fileName.toStdString();
        EXPECT_EQ(p.parentType, first->type);
        EXPECT_EQ(p.type, 80);
    }
    // Everything went: the window is emptied and closed.
    EXPECT_FALSE(send->isVisible());
    EXPECT_TRUE(send->MainFile->text().isEmpty());
    EXPECT_TRUE(send->Doc_Sender->toolTip().isEmpty());
}

TEST_F(SendFileTest, AFailedExtraIsRetriedAloneUnderTheFirstGuid)
{
    send->MainFile->setText(write(u"src/contract.pdf"_s, "main"));
    // Only the path is made, the file is not written yet, so sending this extra fails between two
    // good ones.
    const QString missing = home.path(u"src/second.pdf"_s);
    send->Files->addItem(write(u"src/first.pdf"_s, "1"));
    send->Files->addItem(missing);
    send->Files->addItem(write(u"src/third.pdf"_s, "3"));
    send->show();
    dialogs.Cancel(); // "Прервать отправку документов?": go on with the third
    ASSERT_TRUE(pressSend());
    QList<Packet> list = packets();
    // The third file is there although the second failed before it.
    EXPECT_EQ(namesOf(list), (QStringList {u"contract.pdf"_s, u"first.pdf"_s, u"third.pdf"_s}));
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm), QStringList {u"Прервать отправку документов?"_s});
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)[0].startsWith(u"При отправке файла: \r\n"_s + missing));
    // A good last file does not hide the failure: the window keeps its inputs.
    EXPECT_TRUE(send->isVisible());
    // All three extras stay in the list, including the two already sent, so the window itself has
    // to remember which ones went.
    EXPECT_EQ(send->Files->count(), 3);
    // Kept from the first round, to check that the retry does not make a new parent.
    QString mainGuid;
    for (const Packet& p : list) {
        if (p.fileName == u"contract.pdf"_s)
            mainGuid = p.guid;
    }

    // With the file in place, the second press may add just this one packet. Had the others been
    // sent again, their names would appear twice in the sorted list.
    write(u"src/second.pdf"_s, "2");
    ASSERT_TRUE(pressSend());
    list = packets();
    EXPECT_EQ(namesOf(list), (QStringList {u"contract.pdf"_s, u"first.pdf"_s, u"second.pdf"_s, u"third.pdf"_s}));
    for (const Packet& p : list) {
        if (p.fileName == u"second.pdf"_s) {
            EXPECT_EQ(p.parentGuid, mainGuid);
        }
    }
    EXPECT_FALSE(send->isVisible());
}

TEST_F(SendFileTest, AFailedMainFileSendsNothingElse)
{
    // This path was never written, so the failure comes at the main file, before any extra has a
    // parent to go under.
    send->MainFile->setText(home.path(u"src/none.pdf"_s));
    send->Files->addItem(write(u"src/first.pdf"_s, "1"));
    ASSERT_TRUE(pressSend());
    EXPECT_TRUE(packets().isEmpty());
    // Just one warning: the good extra is not tried.
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)[0].contains(u"произошла ошибка: \r\n"_s));
}

// "Выбрать" of the sender: the row chosen in the selection window, whichever row of the participants list is
// current meanwhile.
TEST_F(SendFileTest, SenderIsTheRowChosenInTheSelectionWindow)
{
    ClientDataSet& users = program->Awp.CDS_Users();
    // The participants list is built anew with three text fields and two rows, so the old field
    // definitions have to go first.
    users.Close();
    users.ClearFieldDefs();
    const QStringList fields = {u"ID_User"_s, u"UserFullName"_s, u"Organization"_s};
    for (const QString& f : fields)
        users.AddFieldDef(f, FieldType::String, 100);
    users.CreateDataSet();
    const QStringList rows[] = {{u"100"_s, u"Иванов Иван Иванович"_s, u"ООО Ромашка"_s},
        {u"300"_s, u"Смирнова Анна Игоревна"_s, u"ООО Лютик"_s}};
    for (const QStringList& row : rows) {
        users.Append();
        for (int i = 0; i < fields.size(); ++i)
            users.FieldByName(fields[i]).SetAsString(row[i]);
        users.Post();
    }
    // Row 1 goes first and row 0 second, so the second choice has to replace the first one.
    for (const int row : {1, 0}) {
        SCOPED_TRACE(row);
        // Takes the place of running the dialog modally: it picks a row by keyboard and returns
        // the result a user's choice would give. Without a grid it reports a rejection, and the
        // checks after it fail.
        send->ExecDialog = [&users, row](QDialog& dialog) {
            auto* grid = dialog.findChild<QTableView*>();
            if (!grid)
                return int(QDialog::Rejected);
            dialog.show();
            grid->setFocus();
            // Ctrl+Home gives a known start whatever row was current. From there, row presses of
            // Down reach the wanted one.
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            for (int i = 0; i < row; ++i)
                QTest::keyClick(grid, Qt::Key_Down);
            // Record numbers start at 1, so this moves the list to the other person: choosing row
            // 0 leaves record 2 current, choosing row 1 leaves record 1. Code reading the current
            // record would get the wrong sender.
            users.SetRecNo(row == 0 ? 2 : 1);
            dialog.hide();
            return int(QDialog::Accepted);
        };
        send->SenderSelectClick();
        // The stored id gets the prefix "2VQ": row 1, with "300", must give "2VQ300".
        EXPECT_EQ(send->Doc_Sender->toolTip(), u"2VQ"_s + rows[row][0]);
        EXPECT_EQ(send->Doc_Sender->text(),
            u"2VQ"_s + rows[row][0] + u" ("_s + rows[row][1] + u" из "_s + rows[row][2] + u")"_s);
    }
    // The window is shared, so the lambda is taken off it again once the choices are made.
    send->ExecDialog = nullptr;
}

// Opened from the menu after a viewer attached it to a document, the window starts clean: no label of the
// earlier parent, no parties of that document, and nothing it would send under that parent.
TEST_F(SendFileTest, FromTheMenuTheWindowStartsClean)
{
    // Opening a file for writing does not create its directory, so the path has to exist before
    // the marker is written.
    QDir().mkpath(program->Awp.Get_CF1Dir());
    QFile marker(program->Awp.Get_CF1Dir() + u"AWP_run"_s);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    TDocument document;
    DocumentClear(document);
    document.FILEGUID = Get_Guid();
    document.FILETYPE = DocKind::FromStored(21);
    document.DOCNAME = u"УПД № 7"_s;
    // The document went from 2VQ200 to 2VQ100, so files attached to it go the other way, with
    // 2VQ100 as their sender.
    document.ID_AUTHOR = u"2VQ200"_s;
    document.ID_RECIPIENT = u"2VQ100"_s;
    TFrm_SendFile::OpenForDocument(*program, document);
    ASSERT_EQ(send->ParentDocInfo->text(), u"к документу: УПД № 7"_s);
    ASSERT_EQ(send->Doc_Sender->toolTip(), u"2VQ100"_s);

    // One round of the loop: the text goes into the failure trace, and the flag says whether the
    // window is hidden before the menu opens it.
    struct Step
    {
        const char* what;
        bool hideFirst;
    } const steps[] = {{"viewer's window still open", false}, {"viewer's window closed", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Attaches the window again, since the round before left it clean, and the number typed
        // next must vanish as well.
        TFrm_SendFile::OpenForDocument(*program, document);
        send->edtDocNumber->setText(u"15"_s);
        if (step.hideFirst)
            send->hide();
        window->SendInformalFilesClick();
        EXPECT_TRUE(send->isVisible());
        EXPECT_TRUE(send->ParentDocInfo->text().isEmpty());
        // The label alone is not enough: the type and guid behind it must be empty too, or the
        // files would still go under the earlier parent.
        EXPECT_EQ(send->ParentDocType, DocKinds::None);
        EXPECT_TRUE(send->ParentDocGUID.isEmpty());
        EXPECT_TRUE(send->Doc_Sender->toolTip().isEmpty());
        EXPECT_TRUE(send->Doc_Recipient->toolTip().isEmpty());
        EXPECT_TRUE(send->edtDocNumber->text().isEmpty());
    }
    // What the user began from the menu stays while the window is open.
    send->SetRecipient(u"2VQ300"_s, u"2VQ300"_s);
    window->SendInformalFilesClick();
    EXPECT_EQ(send->Doc_Recipient->toolTip(), u"2VQ300"_s);
    send->hide();
}

// The document's date is the one date field: typed "17.12.2026" goes with the parcel; a date that is no
// date is refused naming the field and nothing goes; an empty field is no date. Its calendar speaks
// Russian and opens at today, whatever the desktop's language.
TEST_F(SendFileTest, DocumentDateTypedPickedOrRefused)
{
    send->MainFile->setText(write(u"src/contract.pdf"_s, "data"));
    send->edtDocNumber->setText(u"15"_s);
    // Fixes today's date, so the day expected in the calendar does not depend on when the test is
    // run.
    program->Clock.Set(QDateTime(QDate(2026, 12, 17), QTime(12, 0)));
    send->edtDocDate->ShowCalendar();
    QCalendarWidget* calendar = send->edtDocDate->Calendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 17));
    EXPECT_EQ(calendar->locale().language(), QLocale::Russian);
    calendar->hide();
    program->Clock.Set({});

    // February 2026 has 28 days, so this has the form of a date but is none.
    send->edtDocDate->setText(u"31.02.2026"_s);
    send->btnSendClick();
    // value(0) gives an empty string when no warning was shown, so the check fails with a message
    // instead of reading past the end of the list.
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning)
                    .value(0)
                    .startsWith(u"Неверная дата в поле \"дата документа\": 31.02.2026"_s))
        << dialogs.Texts(Dialogs::Kind::Warning).value(0).toStdString();
    EXPECT_TRUE(packets().isEmpty());

    send->edtDocDate->clearDate();
    // The keys go in at the cursor, so it is put at the start of the emptied field.
    send->edtDocDate->setCursorPosition(0);
    // Typed key by key, so the text passes through the field's own input handling, which setText
    // would bypass.
    QTest::keyClicks(send->edtDocDate, u"17.12.2026"_s);
    send->show();
    ASSERT_TRUE(pressSend());
    ASSERT_EQ(packets().size(), 1);
    QDir dir(program->Awp.Get_CF1Dir());
    ClientDataSet cds;
    // Exactly one packet was counted above, so the first file found is the one just sent.
    cds.LoadFromFile(dir.entryInfoList({u"*.CF1"_s}, QDir::Files).value(0).absoluteFilePath());
    EXPECT_EQ(cds.FieldByName(u"doc_date"_s).AsDateTime().date(), QDate(2026, 12, 17));
}
