#include "TFrm_DocViewer.h"
#include "ViewerFixture.h"

using namespace Qt::StringLiterals;

namespace {

using Control = TFrm_DocViewer::Control;

// The viewer's profile step with the program's own services: a recipient without a profile row in the
// workstation's participants list gets no answer buttons.
TEST_F(ViewerTest, TheProfileStepUsesTheParticipantsList)
{
    program->Own.IDUsers = u"'2vq2002','2vq3003'"_s;
    AddOwnProfile(program->Awp, u"2002"_s, u"Кузнецов"_s);

    for (const auto& [recipient, answers] : {std::pair {u"2VQ2002"_s, true}, std::pair {u"2VQ3003"_s, false}}) {
        TFrm_DocViewer viewer(*program, ProgramRoads());
        TDocument d;
        d.FILENAME = u"ON_TEST.xml"_s;
        d.ID_RECIPIENT = recipient;
        d.FILETYPE = DocKind::FromStored(21);
        d.ID_STATUS = DocStatus::AwaitingAnswer;
        viewer.ShowHTML(d, u"<html><body></body></html>"_s);
        EXPECT_EQ(viewer.IsSetVisible(Control::btn_agree), answers) << qPrintable(recipient);
        EXPECT_EQ(viewer.IsSetVisible(Control::btn_cancel), answers) << qPrintable(recipient);
    }
}

} // namespace
