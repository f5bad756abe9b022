/*
 * Drives the main window's menu and popup commands and checks what comes out of them: packet files
 * in the CF1 folder, notifications, dialogs and calls into the document windows. Where the list
 * alone matters, rows go straight into DOCS with insert(); where a command needs the document's
 * file, store() puts in both. Row commands act on the grid's current row, so a test loads the
 * list, selects by GUID, scripts the dialog answer and then calls the command. A marker file in
 * CF1 tells that the workstation program runs; without it several commands stop at a notification.
 */
#include "MainWindowFixture.h"
#include "UpdateInstall.h"

#include "ClientDataSet.h"
#include "TFrm_SendFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;
using Kind = TRecordingNotifier::Kind;

namespace {

// Compared whole, so the wording in the window has to match it to the letter.
const QString kNotRunning = u"В Quillvane.АРМ - не включен мониторинг. Запустите АРМ и включите обмен"_s;

} // namespace

class MainCommandsTest : public MainWindowTest
{
protected:
    // Leaves an empty marker file behind; its presence is what counts. The folder is made first
    // because QFile creates no directories. The tests spell the name in two ways, AWP_run here and
    // awp_RUN in MainMenuActsTest, and both have to be recognised.
    void awpRunning()
    {
        QDir().mkpath(program->Awp.Get_CF1Dir());
        QFile f(program->Awp.Get_CF1Dir() + u"AWP_run"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Index -1 with a condition puts that condition in place of the tree's filter, so rows of any
    // status are listed and type 81 alone is left out.
    void listAll()
    {
        window->UpdateDocs(-1, u"where FILETYPE <> 81"_s);
        ASSERT_TRUE(loaded());
    }
    // Reads the packets back from disk, anew at each call. The window is given to the datasets as
    // their parent, so use the pointers before makeWindow() or TearDown() drops it.
    QList<ClientDataSet*> packets()
    {
        QList<ClientDataSet*> out;
        // The name filter passes over the AWP_run marker, which lies in the same folder.
        for (const QFileInfo& f : QDir(program->Awp.Get_CF1Dir()).entryInfoList({u"*.CF1"_s}, QDir::Files)) {
            auto* cds = new ClientDataSet(window.get());
            cds->LoadFromFile(f.absoluteFilePath());
            out << cds;
        }
        return out;
    }
};

TEST_F(MainCommandsTest, PopupOffersSigningForInformalFilesAndResendingAfterAnExchangeError)
{
    struct Case
    {
        int type;
        int status;
    };
    // Signing depends on the type alone and resending on the status alone, so the pairs cross the
    // two: {80, 6} offers both, {80, 2} just signing, {21, 6} just resending and {90, 5} neither.
    const Case cases[] = {{80, 2}, {80, 6}, {21, 2}, {21, 6}, {90, 5}, {1, 6}};
    QList<Row> rows;
    for (const Case& c : cases) {
        // Rows are added in the order of the cases, so rows[i].guid later finds the row of
        // cases[i].
        Row r;
        r.type = c.type;
        r.status = c.status;
        rows << r;
    }
    insert(rows);
    listAll();
    QAction* sign = window->MenuAction(u"pMenu_SigDoc"_s);
    QAction* again = window->MenuAction(u"pMenu_SendDocAgain"_s);
    ASSERT_TRUE(sign && again);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ASSERT_TRUE(select(rows[i].guid));
        // The handler sets the entries for the row that is current at that moment, so it has to
        // run again after each selection.
        window->pmDocsPopup();
        EXPECT_EQ(sign->isEnabled(), cases[i].type == 80) << cases[i].type << "/" << cases[i].status;
        EXPECT_EQ(again->isVisible(), cases[i].status == 6) << cases[i].type << "/" << cases[i].status;
        EXPECT_TRUE(window->MenuAction(u"N8"_s)->isEnabled());
        // No notice window plugged in: its entries are greyed out.
        EXPECT_FALSE(window->MenuAction(u"N47"_s)->isEnabled());
    }
    // The popup's order.
    QStringList names;
    // Hidden entries are counted too, since isVisible() is not asked. An entry without an object
    // name is listed by its caption.
    for (QAction* a : window->GridMenu()->actions()) {
        if (!a->isSeparator())
            names << (a->objectName().isEmpty() ? a->text() : a->objectName());
    }
    EXPECT_EQ(names,
        (QStringList {u"pMenu_SigDoc"_s, u"N6"_s, u"N8"_s, u"pMenu_SendDocAgain"_s,
            u"Мои папки: Сохранить документ ..."_s, u"Мои папки: Сохранить документы ..."_s, u"Удалить документ"_s,
            u"N47"_s, u"N49"_s}));
}

// The cancellation proposal opens through the program's hook, with the current row's document.
TEST_F(MainCommandsTest, CancellationProposalGoesToItsWindowWithTheCurrentDocument)
{
    Row r;
    r.type = 21;
    r.status = 5;
    insert({r});
    listAll();
    ASSERT_TRUE(select(r.guid));
    QAction* n50 = window->MenuAction(u"N50"_s);
    ASSERT_TRUE(n50);
    window->pmDocsPopup();
    EXPECT_FALSE(n50->isEnabled());
    QStringList opened;
    // The hook is a plain member of the stub, which the window borrows; the lambda notes the GUID
    // it was handed, so the last check proves which document reached the hook.
    documents.showCancellationProposal = [&opened](const TDocument& d) { opened << d.FILEGUID; };
    // The same row in a window made with the document windows.
    makeWindow(true);
    listAll();
    ASSERT_TRUE(select(r.guid));
    // The earlier pointer went with the window that makeWindow() replaced, so the action is looked
    // up again.
    n50 = window->MenuAction(u"N50"_s);
    ASSERT_TRUE(n50);
    window->pmDocsPopup();
    EXPECT_TRUE(n50->isEnabled());
    window->SendCancellationProposalClick();
    EXPECT_EQ(opened, QStringList {r.guid});
}

TEST_F(MainCommandsTest, WithoutTheWorkstationTheCommandsOnlyTellSo)
{
    Row r;
    // Status 6 makes the row a proper candidate for resending, so nothing but the absent marker
    // can hold that command back.
    r.status = 6;
    insert({r});
    listAll();
    ASSERT_TRUE(select(r.guid));
    int windows = 0;
    window->ShowSendInvite = [&windows] { ++windows; };
    window->ShowSynchronization = [&windows] { ++windows; };
    const std::pair<const char*, void (TFrm_Exchange::*)()> commands[] = {
        {"N22", &TFrm_Exchange::SendInformalFilesClick},
        {"N29", &TFrm_Exchange::RoamingInvitationClick},
        {"N25", &TFrm_Exchange::SynchronizationClick},
        {"N17", &TFrm_Exchange::SendCreatedXmlClick},
        {"pMenu_SendDocAgain", &TFrm_Exchange::pMenu_SendDocAgainClick},
    };
    for (const auto& [name, command] : commands) {
        // Counted afresh for each command: the text is the same for all of them, and last() alone
        // could be the notification of the command before.
        const qsizetype before = noteTexts(Kind::Notification).size();
        (window.get()->*command)();
        EXPECT_EQ(noteTexts(Kind::Notification).size(), before + 1) << name;
        EXPECT_EQ(noteTexts(Kind::Notification).last(), kNotRunning) << name;
    }
    EXPECT_EQ(windows, 0);
    // The marker is looked for before any question is asked, so no dialog comes up.
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_FALSE(TFrm_SendFile::Instance(*program).isVisible());
    EXPECT_TRUE(packets().isEmpty());
}

// No marker is put up here, so signing has to work whether or not the workstation program runs.
TEST_F(MainCommandsTest, SigningSendsTheSignatureFromTheRecipientToTheAuthor)
{
    // The packet's file name carries the time of signing: 14:05:09 on 20 March gives "[2024.03.20
    // 140509]".
    program->Clock.Set(QDateTime(QDate(2024, 3, 20), QTime(14, 5, 9), Qt::UTC));
    const TDocument scan = store(u"скан"_s, 80);
    listAll();
    ASSERT_TRUE(select(scan.FILEGUID));
    // One scripted answer serves one signing. The second click at the end finds none left, which
    // counts as a refusal.
    dialogs.Accept();
    window->pMenu_SigDocClick();
    const QList<ClientDataSet*> list = packets();
    ASSERT_EQ(list.size(), 1);
    ClientDataSet& p = *list[0];
    // The signature travels as a document of its own: type 90, a new GUID, and a link to the scan
    // in parent_type and parent_guid. store() has 2VQ200 as author and 2VQ100 as recipient, so the
    // packet goes the other way round.
    EXPECT_EQ(p.FieldByName(u"primedoctype"_s).AsInteger(), 90);
    EXPECT_EQ(p.FieldByName(u"id_author"_s).AsString(), u"2VQ100"_s);
    EXPECT_EQ(p.FieldByName(u"id_recipient"_s).AsString(), u"2VQ200"_s);
    EXPECT_EQ(p.FieldByName(u"file_name"_s).AsString(), scan.FILENAME + u" [2024.03.20 140509].p7s"_s);
    EXPECT_EQ(p.FieldByName(u"parent_type"_s).AsInteger(), 80);
    EXPECT_EQ(p.FieldByName(u"parent_guid"_s).AsString(), scan.FILEGUID);
    EXPECT_EQ(p.FieldByName(u"request_sig"_s).AsInteger(), 0);
    EXPECT_NE(p.FieldByName(u"file_guid"_s).AsString(), scan.FILEGUID);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Information),
        QStringList {u"Документ будет подписан и направлен получателю: 2VQ200"_s});
    // Answered "No": nothing goes.
    window->pMenu_SigDocClick();
    EXPECT_EQ(packets().size(), 1);
}

TEST_F(MainCommandsTest, ResendingHandsTheDocumentOverUnderItsOwnGuid)
{
    awpRunning();
    const TDocument sent = store(u"<Файл/>"_s, 21);
    QString error;
    // store() hands the document over with status 2. The status is changed before listAll(), so
    // that the loaded row already carries the exchange error when the command reads it.
    ASSERT_TRUE(program->Store.ExecuteQuery(
        u"UPDATE DOCS SET ID_STATUS = 6 WHERE FILEGUID = '"_s + sent.FILEGUID + u"'"_s, error));
    listAll();
    ASSERT_TRUE(select(sent.FILEGUID));
    dialogs.Accept();
    window->pMenu_SendDocAgainClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm), QStringList {u"Повторить отправку документа?"_s});
    const QList<ClientDataSet*> list = packets();
    ASSERT_EQ(list.size(), 1);
    ClientDataSet& p = *list[0];
    // Unlike a signature, a resent document keeps its GUID, name, type and direction, so it is
    // still the same document to the receiving side.
    EXPECT_EQ(p.FieldByName(u"file_guid"_s).AsString(), sent.FILEGUID);
    EXPECT_EQ(p.FieldByName(u"file_name"_s).AsString(), sent.FILENAME);
    EXPECT_EQ(p.FieldByName(u"primedoctype"_s).AsInteger(), 21);
    EXPECT_EQ(p.FieldByName(u"request_sig"_s).AsInteger(), 1);
    EXPECT_EQ(p.FieldByName(u"id_author"_s).AsString(), sent.ID_AUTHOR);
    EXPECT_EQ(p.FieldByName(u"id_recipient"_s).AsString(), sent.ID_RECIPIENT);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Information),
        QStringList {u"Документ будет отправлен повторно.\r\nПроверьте его статус через 1 минуту"_s});
}

TEST_F(MainCommandsTest, MenuBarHoldsTheCommandsInTheirOrder)
{
    QStringList top;
    // The blanks around the captions belong to the texts and are compared with them.
    for (QAction* a : window->menuBar()->actions()) {
        if (a->isVisible())
            top << a->text();
    }
    EXPECT_EQ(top,
        (QStringList {u"  Документы    "_s, u"  Отчеты  "_s, u"  Настройки  "_s, u" Поиск "_s, u"Помощь"_s,
            u"Сайт Quillvane.ЭДО"_s}));
    QStringList docs;
    // The submenu's entry has no object name and so shows up by its caption.
    for (QAction* a : window->MenuDocuments()->actions()) {
        if (a->isVisible() && !a->isSeparator())
            docs << (a->objectName().isEmpty() ? a->text() : a->objectName());
    }
    EXPECT_EQ(docs,
        (QStringList {u"Создать и отправить"_s, u"N29"_s, u"MenuDocSearch"_s, u"Menu_DocsCheck"_s, u"N11"_s, u"N4"_s,
            u"zip1"_s, u"N23"_s, u"N25"_s}));
    QStringList create;
    // E3 sits in this menu but is hidden, which is why it is missing from the expected names.
    for (QAction* a : window->MenuCreate()->actions()) {
        if (a->isVisible())
            create << a->objectName();
    }
    EXPECT_EQ(create, (QStringList {u"E2"_s, u"N17"_s, u"N22"_s, u"N37"_s}));
    // "Получить из Quillvane.АРМ": a check whose end is announced.
    window->MenuAction(u"Menu_DocsCheck"_s)->trigger();
    EXPECT_TRUE(dm->CheckStartedByUser);
}

TEST_F(MainCommandsTest, UpdateThatCannotBeInstalledKeepsTheProgramRunning)
{
    // Shown first, because isVisible() at the end would be false for a window that was never
    // shown, whatever the update did.
    window->show();
    dm->UpdateFileName = home.path(u"Requests/Quillvane.Exchange.update"_s);
    window->btn_InstallRunClick();
    // The file has gone meanwhile.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning),
        QStringList {u"Не удалось выполнить копирование файла с обновлением.\r\nКод ошибки:-2\r\n"_s});
    // There, but unsigned.
    write(u"Requests/Quillvane.Exchange.update"_s, "#!/bin/sh\n");
    window->btn_InstallRunClick();
    // The refusal says why: a build from the repository pins no certificate, a maker's build finds no signature.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).value(1),
        u"Обновление не прошло проверку и не будет установлено: "_s
            + (UpdateInstall::PinnedCertificate().trimmed().isEmpty()
                    ? u"в программу не встроен сертификат подписи обновлений"_s
                    : u"нет подписи обновления (Quillvane.Exchange.update.sig)"_s));
    EXPECT_FALSE(QFileInfo::exists(home.path(u"App_Upd.exe"_s)));
    EXPECT_NE(window->Tag, TFrm_Exchange::kUpdateAcceptedTag);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainCommandsTest, ChosenFilesAreCheckedThenOpenedAsDrafts)
{
    QV_NEEDS_SHARED_DATA();
    // The check takes its schema from the program's own xsd folder. This one is the sole schema
    // installed, which is what makes the changed format version further down fail.
    home.copyShared(u"fns/xsd/ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s, u"xsd/ON_SCHFDOPPR_1_995_01_05_01_05.xsd"_s);
    awpRunning();
    QList<TDocument> opened;
    makeWindow(true);
    // The document comes by reference, so the author set here goes back to the window and appears
    // as the sender in the information box; the text put into info closes that box.
    documents.documentView = [&opened](const QString&, TDocument& document, QString& info) {
        document.ID_AUTHOR = u"2VQ2002"_s;
        opened << document;
        info = u"карточка"_s;
        return true;
    };
    const QString sample = QStringLiteral(QV_SOURCE_DIR)
        + u"/documents/tests/data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s;
    const QString good = write(u"src/"_s + QFileInfo(sample).fileName(), read(sample));
    const QString plain = write(u"src/plain.xml"_s, "<a/>");
    dialogs.Accept(plain);
    window->SendCreatedXmlClick();
    EXPECT_EQ(noteTexts(Kind::Message), QStringList {u"Формат документа не распознан\r\n"_s + plain});
    dialogs.Accept(good);
    window->SendCreatedXmlClick();
    dialogs.Accept(good);
    window->ViewFromFileClick();
    // The plain file never got this far. Entry 0 comes from sending and is marked LocalDraft,
    // entry 1 from viewing the same file and is marked ViewOnly.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].LocalDraft, u"1"_s);
    EXPECT_TRUE(opened[0].ViewOnly.isEmpty());
    EXPECT_EQ(opened[1].ViewOnly, u"1"_s);
    EXPECT_NE(opened[0].FILETYPE, DocKinds::None);
    const QStringList info = dialogs.Texts(Dialogs::Kind::Information);
    // Two openings, yet one information box.
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].startsWith(u"Информация о документе:\r\nОтправитель: 2VQ2002\r\n"_s));
    EXPECT_TRUE(info[0].endsWith(u"Дополнительная информация:\r\nкарточка"_s));

    // A file to send that its schema refuses, or whose version has no installed schema, is refused with the
    // check's text and never opened for sending; it can still be viewed.
    QByteArray bytes = read(sample);
    // The sample's bytes are in Windows-1251, so the text to look for is encoded the same way. The
    // assertion matters because replace() changes nothing, without a word, when the text is not
    // found.
    const QByteArray root = Cp1251::encode(u"<Файл "_s);
    ASSERT_TRUE(bytes.contains(root));
    // Each variant gets a folder of its own and keeps the sample's file name, so the content is
    // the one difference. replace() works in place, hence the copy of bytes.
    const QString refused = write(u"src/refused/"_s + QFileInfo(sample).fileName(),
        QByteArray(bytes).replace(root, root + Cp1251::encode(u"Лишний=\"1\" "_s)));
    const QString newer
        = write(u"src/newer/"_s + QFileInfo(sample).fileName(), QByteArray(bytes).replace("=\"5.01\"", "=\"5.02\""));
    const std::pair<QString, QString> refusals[] = {
        {refused, u"Ошибка в XML: "_s},
        {newer, u"Не установлена схема ФНС для этого документа (КНД 1115125, версия формата 5.02)"_s},
    };
    for (const auto& [file, reason] : refusals) {
        SCOPED_TRACE(file.toStdString());
        // Cleared so that the single message counted below belongs to this file.
        notes->Entries.clear();
        dialogs.Accept(file);
        window->SendCreatedXmlClick();
        EXPECT_EQ(opened.size(), 2);
        const QStringList messages = noteTexts(Kind::Message);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(
            messages.first().startsWith(u"Документ не прошел проверку по схеме и не будет отправлен:\r\n"_s + reason))
            << messages.first().toStdString();
    }
    dialogs.Accept(refused);
    window->ViewFromFileClick();
    EXPECT_EQ(opened.size(), 3);
}
