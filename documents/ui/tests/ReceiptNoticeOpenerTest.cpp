/*
 * Checks how a receipt notice is filled from a stored document, and who counts as the counterparty
 * when the document file itself is read. The notice test gives the program one profile, opens the
 * notice through a recording double, then loads the captured fill into the real form to see that
 * the values reach its fields. The second test calls the file lookup directly with a table of
 * sides, own INNs and unreadable inputs.
 */
#include "ReceiptNoticeOpener.h"
#include "DocumentParties.h"
#include "NoticeWindows.h"
#include "TFrm_CreateNotification.h"
#include "ViewerFixture.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Keeps each notification fill in call order instead of showing a window, so a test can tell a
// refusal (empty list) from an opened notice.
class RecordingWindows : public INoticeWindows
{
public:
    void OpenNotification(const TNoticeFill& fill) override { notifications << fill; }
    void OpenCancel(const TNoticeFill&) override { }
    QList<TNoticeFill> notifications;
};

} // namespace

TEST_F(ViewerTest, ReceiptNoticeIsSignedByTheRecipientsProfile)
{
    TDialogScript dialogs;
    SetOwnParticipant(program->Awp,
        {{u"ID_User"_s, u"2002"_s}, {u"UserFamily"_s, u"Иванов"_s}, {u"UserStatus"_s, u"Директор"_s},
            {u"INN"_s, u"7701000001"_s}});
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    RecordingWindows windows;
    // The notice is dated by the run's clock, not the machine's.
    program->Clock.Set(QDateTime(QDate(2021, 3, 15), QTime(10, 30)));

    // The refusal runs first, while the list is still empty. The only profile set has ID_User
    // 2002, so recipient 2VQ9 finds none and the message must quote that id.
    TDocument other = stored;
    other.ID_RECIPIENT = u"2VQ9"_s;
    OpenReceiptNotice(*program, windows, other, nullptr);
    EXPECT_TRUE(windows.notifications.isEmpty());
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {u"Не найдена информация в профиле пользователя ЭДО [2VQ9]"_s});

    OpenReceiptNotice(*program, windows, stored, nullptr);
    ASSERT_EQ(windows.notifications.size(), 1);
    const TNoticeFill& f = windows.notifications[0];
    EXPECT_EQ(f.date, QDate(2021, 3, 15));
    // The profile holds the bare 2002; the notice carries it with the 2VQ prefix, in the form the
    // document uses for its participants.
    EXPECT_EQ(f.signerId, u"2VQ2002"_s);
    EXPECT_EQ(f.family, u"Иванов"_s);
    EXPECT_EQ(f.position, u"Директор"_s);
    EXPECT_EQ(f.signerInn, u"7701000001"_s);
    EXPECT_EQ(f.senderId, u"2VQ1001"_s);
    EXPECT_EQ(f.guid, SellerGuid());
    EXPECT_EQ(f.type, DocKind::FromStored(21));
    EXPECT_EQ(f.file, TDocumentStore::CacheFilePath(SellerGuid()));
    EXPECT_EQ(f.signature, f.file + u".sig"_s);
    EXPECT_EQ(f.sourceFileName, QFileInfo(SellerName()).completeBaseName());
    // The participants directory does not know the sender: the document's own seller stands in.
    EXPECT_EQ(f.senderOrganization, u"ООО \"Северная Звезда\""_s);
    EXPECT_EQ(f.senderInn, u"7701234567"_s);
    EXPECT_EQ(f.senderKpp, u"770101001"_s);
    TFrm_CreateNotification window(*program, program->Documents);
    window.Fill(f);
    window.show();
    EXPECT_EQ(window.Sender.Org->text(), u"ООО \"Северная Звезда\""_s);
    EXPECT_EQ(window.Sender.INN->text(), u"7701234567"_s);
    EXPECT_EQ(window.Sender.KPP->text(), u"770101001"_s);
    EXPECT_EQ(window.findChild<QLineEdit*>(u"edtSourceFileName"_s)->text(), f.sourceFileName);
    Shot(window, u"notice-receipt-from-document.png"_s);

    // The proposal of the same document goes to the same counterparty.
    const TNoticeFill proposal = CancellationProposalFill(*program, stored, nullptr);
    EXPECT_EQ(proposal.senderId, u"2VQ1001"_s);
    EXPECT_EQ(proposal.senderInn, u"7701234567"_s);
}

TEST_F(ViewerTest, CounterpartyNamedByTheDocumentItself)
{
    const QString file = Data(SellerName());
    // The bytes contain a seller tag but are not XML, so finding the tag's text must not be enough
    // to yield a party.
    const QString pdf = write(u"informal.pdf"_s, "%PDF-1.4 <СвПрод>");
    const struct
    {
        const char* what;
        QString file;
        // An INN equal to the one on the asked side flips the answer: author side with 7701234567
        // meets the seller's own INN and gives the buyer, 5001234560. Empty means no such
        // exclusion.
        QString ownInn;
        bool author;
        TFileParty expected;
    } cases[] = {
        {"the author's side", file, {}, true, {u"ООО \"Северная Звезда\""_s, u"7701234567"_s, u"770101001"_s}},
        {"the recipient's side", file, {}, false, {u"ООО \"Лесная Поляна\""_s, u"5001234560"_s, u"500101001"_s}},
        // The own organisation is never its own counterparty.
        {"own INN on the asked side", file, u"7701234567"_s, true,
            {u"ООО \"Лесная Поляна\""_s, u"5001234560"_s, u"500101001"_s}},
        {"no file", Data(u"missing.xml"_s), {}, true, {}},
        {"not an XML file", pdf, {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Unreadable input yields an empty party, compared here field by field like the rest.
        const TFileParty got = CounterpartyOfFile(c.file, c.ownInn, c.author);
        EXPECT_EQ(got.organization, c.expected.organization);
        EXPECT_EQ(got.inn, c.expected.inn);
        EXPECT_EQ(got.kpp, c.expected.kpp);
    }
}
