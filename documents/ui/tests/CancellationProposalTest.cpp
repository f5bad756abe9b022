/*
 * Checks a cancellation proposal at two stages: the values worked out from a stored document and
 * the user's own profile, and the window that shows those values and sends the proposal.
 * SetProfile has to run before either stage, because the profile present decides which side signs.
 * The first test reads the computed fill directly, while the second opens the window with it,
 * clicks the send button and catches the result in a hooked hand-over. In both, "sender" holds the
 * other side of the document, the one the proposal is addressed to.
 */
#include "Cp1251.h"
#include "NoticeWindows.h"
#include "ReceiptNoticeOpener.h"
#include "ServicesStub.h"
#include "TCF1HandOver.h"
#include "TFrm_PRANNUL.h"
#include "ViewerFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

// The workstation's users list with one own participant, by the number after "2VQ".
void SetProfile(AwpConfig& awp, const QString& number)
{
    // The number selects the side: 1001 makes the user 2VQ1001, 2002 makes him 2VQ2002. The family
    // and INN are expected back by the cases below, so they change together.
    SetOwnParticipant(awp,
        {{u"ID_User"_s, number}, {u"UserFamily"_s, u"Иванов"_s}, {u"UserFName"_s, u"Пётр"_s},
            {u"UserStatus"_s, u"Директор"_s}, {u"Organization"_s, u"ООО \"Берёза\""_s}, {u"INN"_s, u"7701234567"_s},
            {u"KPP"_s, u"770101001"_s}});
}

} // namespace

// The side with a profile signs, the author first; without one the window still opens, signer empty.
TEST_F(ViewerTest, CancellationProposalIsSignedByTheSideWithAProfile)
{
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    // The cases are written for these two ids, so the test stops here if the stored card holds
    // others.
    ASSERT_EQ(stored.ID_AUTHOR, u"2VQ1001"_s);
    ASSERT_EQ(stored.ID_RECIPIENT, u"2VQ2002"_s);
    struct C
    {
        const char* what;
        QString profile;
        QString signer;
        QString recipient;
        // Empty also means that no profile was found: the loop then expects an empty signer INN
        // too.
        QString family;
        QStringList messages;
    };
    // With 9999 neither id matches, so the signer falls to the recipient, 2VQ2002, and one message
    // names that id.
    const C cases[] = {
        {"the author's profile", u"1001"_s, u"2VQ1001"_s, u"2VQ2002"_s, u"Иванов"_s, {}},
        {"the recipient's profile", u"2002"_s, u"2VQ2002"_s, u"2VQ1001"_s, u"Иванов"_s, {}},
        {"no profile", u"9999"_s, u"2VQ2002"_s, u"2VQ1001"_s, QString(),
            {u"Не найдена информация в профиле пользователя ЭДО [2VQ2002]"_s}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        // Local to each case and hiding the fixture's member, so the exact comparison of messages
        // starts from an empty list.
        TDialogScript dialogs;
        SetProfile(program->Awp, c.profile);
        const TNoticeFill f = CancellationProposalFill(*program, stored, nullptr);
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), c.messages);
        EXPECT_EQ(f.signerId, c.signer);
        EXPECT_EQ(f.senderId, c.recipient);
        EXPECT_EQ(f.family, c.family);
        EXPECT_EQ(f.signerInn, c.family.isEmpty() ? QString() : u"7701234567"_s);
        EXPECT_EQ(f.guid, SellerGuid());
        EXPECT_EQ(f.type, DocKind::FromStored(21));
        EXPECT_EQ(f.file, TDocumentStore::CacheFilePath(SellerGuid()));
        EXPECT_EQ(f.signature, f.file + u".sig"_s);
        EXPECT_EQ(f.sourceFileName, QFileInfo(SellerName()).completeBaseName());
    }
}

// The window as the main window opens it: one instance, its fixed contents, and the proposal sent under
// the document; a refused proposal is reported and hands over nothing.
TEST_F(ViewerTest, CancellationProposalWindowSendsUnderTheDocument)
{
    QV_NEEDS_SHARED_DATA();
    home.copyShared(u"fns/xsd/DP_PRANNUL_1_985_00_01_01_02.xsd"_s, u"xsd/DP_PRANNUL_1_985_00_01_01_02.xsd"_s);
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    SetProfile(program->Awp, u"2002"_s);
    {
        // The block ends the life of this holder and its window before a separate window is built
        // on hooked services.
        TNoticeWindows notices(*program);
        EXPECT_EQ(&notices.Frm_PRANNUL(), &notices.Frm_PRANNUL());
    }

    QList<TCF1Document> handed;
    // A copy, so replacing the hand-over leaves the program's own services as they were.
    TDocumentServices env = program->Documents;
    TServicesStub hooks;
    hooks.handOver = [&handed](const TCF1Document& d, QString&, QString&) {
        handed << d;
        return true;
    };
    // Held by address, and the hook writes to the list above; both are declared before the window
    // and so outlive it.
    env.handOver = &hooks;
    TFrm_PRANNUL window(*program, env);
    EXPECT_EQ(window.windowTitle(), u"Предложение об аннулировании"_s);
    EXPECT_EQ(window.MsgText->toPlainText(), u"предлагаю аннулировать документ"_s);
    EXPECT_FALSE(window.Signer.select->isEnabled());
    TDialogScript dialogs;
    OpenCancellationProposal(*program, window, stored, nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Sender.search->isHidden());
    EXPECT_EQ(window.Signer.ID->text(), u"2VQ2002"_s);
    EXPECT_EQ(window.Sender.ID->text(), u"2VQ1001"_s);
    EXPECT_EQ(window.Document.type->value(), 21);
    // The participants directory of the test knows nobody: the user completes the recipient.
    window.Sender.Org->setText(u"АО \"Север\" & Ко"_s);
    window.Sender.INN->setText(u"7712345678"_s);
    window.Sender.KPP->setText(u"771201001"_s);
    Shot(window, u"cancellation-proposal.png"_s);

    window.btn_Send->click();
    // Stops here on failure, since the first element is read next; the window's messages then tell
    // why.
    ASSERT_EQ(handed.size(), 1) << qPrintable(dialogs.Texts(Dialogs::Kind::Message).join(u'\n'));
    EXPECT_EQ(handed[0].PrimeDocType, DocKind::FromStored(71));
    EXPECT_EQ(handed[0].ParentType, DocKind::FromStored(21));
    EXPECT_EQ(handed[0].ParentGUID, SellerGuid());
    EXPECT_EQ(handed[0].IdAuthor, u"2VQ2002"_s);
    EXPECT_EQ(handed[0].IdRecipient, u"2VQ1001"_s);
    EXPECT_EQ(handed[0].FileGUID, handed[0].FileGUID.toUpper());
    // The file name puts the addressee first and the signer second.
    EXPECT_TRUE(QFileInfo(window.LastWritten()).fileName().startsWith(u"DP_PRANNUL_2VQ1001_2VQ2002_"_s));
    // The proposal names the file proposed for cancellation as the window shows its name, not by the copy's path,
    // and goes to the sender with his KPP.
    QFile proposal(window.LastWritten());
    ASSERT_TRUE(proposal.open(QIODevice::ReadOnly));
    const QString text = Cp1251::decode(proposal.readAll());
    const QString named = window.findChild<QLineEdit*>(u"edtFileNameSource"_s)->text();
    // An empty name would let the next check pass on an empty attribute.
    EXPECT_FALSE(named.isEmpty());
    EXPECT_TRUE(text.contains(u"ИмяАнФайла=\""_s + named + u'"')) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"771201001"_s)) << qPrintable(text);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {u"Запрос на аннулирование сформирован и направлен для отправки в Quillvane.АРМ"_s});

    // Emptied so that the check below speaks of the second click alone. The messages are kept: one
    // for the success and one for the refused two-digit INN make two.
    handed.clear();
    window.Sender.INN->setText(u"77"_s);
    window.btn_Send->click();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message).size(), 2);
    EXPECT_TRUE(window.isVisible());
}
