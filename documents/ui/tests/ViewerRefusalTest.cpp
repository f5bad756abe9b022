#include "AwpStandin.h"
#include "TFrm_DocViewer.h"
#include "ViewerFixture.h"
#include "WaitFor.h"

#include <QPlainTextEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

using Control = TFrm_DocViewer::Control;
using Dialogs::Kind;

const QString kPage = u"<html><body><h1>Страница</h1></body></html>"_s;

TDocument Shown(int type, int status)
{
    TDocument d;
    d.FILENAME = u"ON_TEST.xml"_s;
    d.ID_RECIPIENT = u"2VQ2002"_s;
    d.FILETYPE = DocKind::FromStored(type);
    d.ID_STATUS = status;
    return d;
}

// "Отклонить" by status and kind: three statuses say why not, the other kinds do nothing, and the button
// is on screen only where it opens the tab.
TEST_F(ViewerTest, TheRefusalGateByStatusAndKind)
{
    roads.offered = {IViewerRoads::Road::Refusal};
    const std::pair<int, QString> statuses[] = {{2, {}}, {5, {}}, {7, {}}, {8, {}}, {3, u"Документ уже был подписан"_s},
        {4, u"Документ был отлонен"_s}, {10, u"Документ - предложено аннулировать"_s}};
    const std::pair<int, bool> types[] = {{1, true}, {4, true}, {20, true}, {21, true}, {22, false}, {24, false},
        {25, true}, {33, true}, {50, true}, {58, true}, {70, false}, {160, true}, {161, true}, {162, false},
        {165, false}, {166, false}, {183, true}, {188, false}};
    for (const auto& [status, message] : statuses) {
        for (const auto& [type, refusable] : types) {
            SCOPED_TRACE(std::to_string(status) + " / " + std::to_string(type));
            TFrm_DocViewer viewer(*program, roads);
            viewer.ShowHTML(Shown(type, status), kPage);
            const int before = int(dialogs.Shown.size());
            viewer.btn_cancelClick();
            const QStringList said = dialogs.Texts(Kind::Message).mid(before);
            EXPECT_EQ(said, message.isEmpty() ? QStringList() : QStringList {message});
            EXPECT_EQ(!viewer.RefusalTab()->isHidden(), message.isEmpty() && refusable);
            EXPECT_EQ(viewer.CommandAvailable(Control::btn_cancel), refusable);
        }
    }
}

// What the refusal does to the window: the banner with the reason as text, the tab and the answer buttons
// gone, status 8 written; a failure keeps everything and says why.
TEST_F(ViewerTest, TheRefusalSendsAndMarksTheWindow)
{
    roads.offered = {IViewerRoads::Road::Refusal};
    const QList<TViewerRoadsDouble::Refusal>& sent = roads.refusals;
    const QList<int>& written = roads.statuses;
    bool& succeed = roads.refuses;
    succeed = false;
    roads.refusalError = u"Введите описание причины отказа."_s;
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(Shown(21, 5), kPage);
    viewer.btn_cancelClick();
    ASSERT_FALSE(viewer.RefusalTab()->isHidden());
    EXPECT_EQ(viewer.RefusalTab()->tabText(0), u" Отклонение документа "_s);

    // QV_SCREENSHOT_DIR=folder keeps a picture of the window with its refusal tab.
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        viewer.show();
        viewer.RefusalText()->setPlainText(u"Цена не соответствует договору"_s);
        ASSERT_TRUE(WaitFor([&] { return viewer.PageLoaded(); }, 30000));
        WaitFor([] { return false; }, 1000);
        viewer.grab().save(dir + u"/viewer-refusal.png"_s);
        viewer.RefusalText()->clear();
    }
    viewer.btn_sendcancelClick();
    EXPECT_EQ(dialogs.Texts(Kind::Warning), QStringList {u"Введите описание причины отказа."_s});
    EXPECT_FALSE(viewer.RefusalTab()->isHidden());
    EXPECT_EQ(viewer.HTMLText, kPage);
    EXPECT_EQ(viewer.Document.ID_STATUS, 5);
    EXPECT_TRUE(written.isEmpty());

    succeed = true;
    viewer.RefusalText()->setPlainText(u"Цена <b>не та</b>\nи дата"_s);
    viewer.btn_sendcancelClick();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.last().reason, u"Цена <b>не та</b>\nи дата"_s);
    EXPECT_EQ(sent.last().document.FILETYPE, DocKind::FromStored(21));
    EXPECT_EQ(viewer.HTMLText,
        u"<html><body><font color=\"red\"><b>Сформировано уведомление об уточнении</b></font><br><hr>"
        u"Цена &lt;b&gt;не та&lt;/b&gt;<br>и дата<hr><h1>Страница</h1></body></html>"_s);
    EXPECT_TRUE(viewer.RefusalTab()->isHidden());
    EXPECT_FALSE(viewer.IsSetVisible(Control::btn_agree));
    EXPECT_FALSE(viewer.IsSetVisible(Control::btn_cancel));
    EXPECT_EQ(viewer.Document.ID_STATUS, DocStatus::RefusalHandedOver);
    EXPECT_EQ(written, QList<int> {8});

    // A reason of blanks only passes and gives the banner with an empty reason.
    viewer.ShowHTML(Shown(21, 5), kPage);
    viewer.btn_cancelClick();
    viewer.RefusalText()->setPlainText(u"   "_s);
    viewer.btn_sendcancelClick();
    EXPECT_EQ(sent.last().reason, u"   "_s);
    EXPECT_EQ(viewer.HTMLText,
        u"<html><body><font color=\"red\"><b>Сформировано уведомление об уточнении</b></font><br><hr>"
        u"   <hr><h1>Страница</h1></body></html>"_s);

    // "Отмена" only hides the tab.
    viewer.btn_cancelClick();
    viewer.btn_closecancelClick();
    EXPECT_TRUE(viewer.RefusalTab()->isHidden());
}

// The program's own road: the notice is written for the stored document, checked against its schema and
// handed to the workstation stand-in, and the store holds status 8. An empty reason is refused by the writer
// and keeps the tab.
TEST_F(ViewerTest, TheRefusalReachesTheWorkstation)
{
    QV_NEEDS_SHARED_DATA();
    home.copyShared(u"fns/xsd/DP_UVUTOCH_1_985_00_01_03_01.xsd"_s, u"xsd/1115113_1.03.xsd"_s);
    SetOwnParticipant(program->Awp,
        {{u"ID_User"_s, u"2002"_s}, {u"UserFamily"_s, u"Кузнецов"_s}, {u"UserFName"_s, u"Олег"_s},
            {u"UserStatus"_s, u"Директор"_s}, {u"Organization"_s, u"ООО \"Лесная Поляна\""_s},
            {u"INN"_s, u"5001234569"_s}, {u"KPP"_s, u"500101001"_s}});
    AwpStandin standin(home.path(u"awp"_s));
    QString error;
    ASSERT_TRUE(standin.Setup(error)) << qPrintable(error);
    program->HandOver.SetHooks({[&standin] { return standin.CF1Dir(); }, {}, {}, {}});

    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "signature");
    for (const QString& reason : {QString(), u"Цена\nне та"_s}) {
        SCOPED_TRACE(qPrintable(u'[' + reason + u']'));
        TFrm_DocViewer viewer(*program, ProgramRoads());
        viewer.ShowHTML(card(stored), kPage);
        ASSERT_TRUE(viewer.CommandAvailable(Control::btn_cancel));
        viewer.btn_cancelClick();
        viewer.RefusalText()->setPlainText(reason);
        const int warnings = int(dialogs.Texts(Kind::Warning).size());
        viewer.btn_sendcancelClick();
        TDocument now;
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(SellerGuid(), now, error)) << qPrintable(error);
        const QStringList said = dialogs.Texts(Kind::Warning).mid(warnings);
        if (reason.isEmpty()) {
            EXPECT_EQ(said, QStringList {u"Введите описание причины отказа."_s});
            EXPECT_FALSE(viewer.RefusalTab()->isHidden());
            EXPECT_EQ(now.ID_STATUS, 5);
            continue;
        }
        EXPECT_EQ(said, QStringList());
        EXPECT_TRUE(viewer.HTMLText.contains(u"</b></font><br><hr>Цена<br>не та<hr><h1>"_s))
            << qPrintable(viewer.HTMLText);
        EXPECT_EQ(now.ID_STATUS, DocStatus::RefusalHandedOver);
    }
    ExpectOneAnswer(standin, 70, SellerGuid());
}

} // namespace
