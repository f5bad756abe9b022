#include "ReceiptNoticeOpener.h"
#include "NoticeWindows.h"
#include "ViewerFixture.h"

using namespace Qt::StringLiterals;

namespace {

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
    ClientDataSet& users = dm->Awp.CDS_Users();
    users.Close();
    users.ClearFieldDefs();
    for (const char16_t* name :
        {u"ID_User", u"UserFamily", u"UserFName", u"UserSName", u"UserStatus", u"Organization", u"INN", u"KPP"})
        users.AddFieldDef(QString::fromUtf16(name), FieldType::String, 100);
    users.CreateDataSet();
    users.Append();
    users.FieldByName(u"ID_User"_s).SetAsString(u"2002"_s);
    users.FieldByName(u"UserFamily"_s).SetAsString(u"Иванов"_s);
    users.FieldByName(u"UserStatus"_s).SetAsString(u"Директор"_s);
    users.FieldByName(u"INN"_s).SetAsString(u"7701000001"_s);
    users.Post();
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "SIG");
    RecordingWindows windows;

    TDocument other = stored;
    other.ID_RECIPIENT = u"2VQ9"_s;
    OpenReceiptNotice(*dm, windows, other, nullptr);
    EXPECT_TRUE(windows.notifications.isEmpty());
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message),
        QStringList {u"Не найдена информация в профиле пользователя ЭДО [2VQ9]"_s});

    OpenReceiptNotice(*dm, windows, stored, nullptr);
    ASSERT_EQ(windows.notifications.size(), 1);
    const TNoticeFill& f = windows.notifications[0];
    EXPECT_EQ(f.signerId, u"2VQ2002"_s);
    EXPECT_EQ(f.family, u"Иванов"_s);
    EXPECT_EQ(f.position, u"Директор"_s);
    EXPECT_EQ(f.signerInn, u"7701000001"_s);
    EXPECT_EQ(f.senderId, u"2VQ1001"_s);
    EXPECT_EQ(f.guid, SellerGuid());
    EXPECT_EQ(f.type, 21);
    EXPECT_EQ(f.file, TDocumentStore::GetStorageDir() + SellerGuid() + u".file"_s);
    EXPECT_EQ(f.signature, f.file + u".sig"_s);
    EXPECT_EQ(f.sourceFileName, QFileInfo(SellerName()).completeBaseName());
}
