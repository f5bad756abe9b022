/*
 * Checks that adding files from a shown document opens the sending window already tied to that
 * document. Every case shows a document in a fresh viewer, calls the button's handler, then reads
 * the sending window's parent fields, sender and recipient. A draft comes last and must not offer
 * the button.
 */
#include "TFrm_DocViewer.h"
#include "TFrm_SendFile.h"
#include "ViewerFixture.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using Control = TFrm_DocViewer::Control;

TEST_F(ViewerTest, AddDocumentsOpensTheSendingWindowForTheDocument)
{
    struct Case
    {
        const char* what;
        QString author;
        QString recipient;
        QString sender; // expected
        QString partner;
    };
    // The own participant is 2VQ2002; a document between two own participants is sent from its recipient.
    const Case cases[] = {
        {"received", u"2VQ1001"_s, u"2VQ2002"_s, u"2VQ2002"_s, u"2VQ1001"_s},
        {"sent", u"2VQ2002"_s, u"2VQ1001"_s, u"2VQ2002"_s, u"2VQ1001"_s},
        {"between own participants", u"2VQ2003"_s, u"2VQ2002"_s, u"2VQ2002"_s, u"2VQ2003"_s},
    };
    // Replaces the fixture's single own participant. 2vq2003 stands first, yet the third case
    // expects 2VQ2002 as sender, so list order must not decide; the lower case must also match the
    // documents' upper-case numbers.
    program->Own.IDUsers = u"'2vq2003','2vq2002'"_s;
    for (const Case& c : cases) {
        TFrm_DocViewer viewer(*program, ProgramRoads());
        TDocument d;
        DocumentClear(d);
        d.FILENAME = u"ON_TEST.xml"_s;
        d.DOCNAME = u"УПД № 7"_s;
        d.FILETYPE = DocKind::FromStored(21);
        d.FILEGUID = u"0A1B2C3D-0000-4000-8000-00000000000A"_s;
        d.ID_AUTHOR = c.author;
        d.ID_RECIPIENT = c.recipient;
        d.AUTHORORGANIZATION = u"ООО Автор"_s;
        d.RECIPIENTORGANIZATION = u"ООО Получатель"_s;
        viewer.ShowHTML(d, u"<html/>"_s);
        // The handler is called directly below, so only this check covers the button being
        // offered.
        ASSERT_TRUE(viewer.ButtonShown(Control::btn_addfiles)) << c.what;
        viewer.btn_addfilesClick();
        TFrm_SendFile& send = TFrm_SendFile::Instance(*program);
        EXPECT_TRUE(send.isVisible()) << c.what;
        EXPECT_EQ(send.ParentDocType, DocKind::FromStored(21));
        EXPECT_EQ(send.ParentDocGUID, d.FILEGUID);
        EXPECT_EQ(send.ParentDocInfo->text(), u"к документу: УПД № 7"_s);
        EXPECT_EQ(send.Doc_Sender->toolTip(), c.sender) << c.what;
        EXPECT_EQ(send.Doc_Recipient->toolTip(), c.partner) << c.what;
        // The window is reached through Instance(), so one left open could satisfy the next case's
        // isVisible() check.
        send.Reset();
        send.close();
    }
    // A draft has nothing to attach to yet.
    TFrm_DocViewer viewer(*program, ProgramRoads());
    TDocument draft;
    DocumentClear(draft);
    draft.LocalDraft = u"1"_s;
    viewer.ShowHTML(draft, u"<html/>"_s);
    EXPECT_FALSE(viewer.ButtonShown(Control::btn_addfiles));
}
