#include "ClientDataSet.h"
#include "DataModuleFixture.h"
#include "ForeignPartyTyping.h"
#include "ProgramServices.h"
#include "TFrm_RegData.h"
#include "TFrm_SelectUser.h"
#include "TFrm_UsersSearch.h"
#include "TNotifier.h"
#include "TPartyPages.h"
#include "TempHome.h"
#include "Unit_Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void table(ClientDataSet& t, const QStringList& fields, const QStringList& values)
{
    t.Close();
    t.ClearFieldDefs();
    for (const QString& f : fields)
        t.AddFieldDef(f, FieldType::String, 200);
    t.CreateDataSet();
    t.Append();
    for (int i = 0; i < fields.size(); ++i)
        t.FieldByName(fields[i]).SetAsString(values.value(i));
    t.Post();
}

// The pages in a window of their own, the selection windows and the requisites dialog answered here.
class PartyPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = std::make_unique<TProgramServices>(QDateTime(QDate(2024, 4, 5), QTime(9, 0)));
        auto recording = std::make_unique<TRecordingNotifier>();
        notes = recording.get();
        program->Notices.SetNotifier(std::move(recording));
        TFrm_RegData::ExecHook = [this](TFrm_RegData& dialog) {
            ++dialogs;
            if (edit)
                edit(dialog);
            return answer;
        };
    }
    void TearDown() override { TFrm_RegData::ExecHook = nullptr; }

    TPartyPages& pages(TPartyVariant variant)
    {
        p = new TPartyPages(*program, variant, &window);
        p->RunSelectUser = [this](TFrm_SelectUser& select) {
            if (choose)
                choose(select);
            // The details request's answer, as the selection window loads it.
            if (details.Active())
                select.CDS_EDO_UsersSearch.LoadFromBytes(details.SaveToBytes());
            return true;
        };
        p->RunSearchUser = [this](TFrm_UsersSearch& search) {
            search.Search().SelectedUser = found;
            return true;
        };
        return *p;
    }

    TempHome home;
    std::unique_ptr<TProgramServices> program;
    TRecordingNotifier* notes = nullptr;
    QWidget window;
    TPartyPages* p = nullptr;
    int dialogs = 0;
    int answer = QDialog::Accepted;
    std::function<void(TFrm_RegData&)> edit;
    // What the user does in the selection window before it closes with OK.
    std::function<void(TFrm_SelectUser&)> choose;
    TSelectedUser found;
    // What the operator answers to the details request of the own participant.
    ClientDataSet details;
};

} // namespace

TEST_F(PartyPages, SenderFromTheOwnParticipantWithItsDetails)
{
    TPartyPages& pages = this->pages(TPartyVariant::Utd2020);
    table(program->Awp.CDS_Users(), {u"ID_User"_s, u"UserFamily"_s, u"UserFName"_s, u"UserSName"_s},
        {u"100"_s, u"Кузнецов"_s, u"Олег"_s, u"Петрович"_s});
    table(details, {u"Organization"_s, u"INN"_s, u"KPP"_s, u"UserStatus"_s, u"Region_ID"_s},
        {u"ООО Свои"_s, u"7605016030"_s, u"760501001"_s, u"Директор"_s, u"76"_s});
    pages.Seller.СтруктПодр = u"kept"_s;
    int chosen = 0;
    QObject::connect(&pages, &TPartyPages::senderChosen, [&chosen] { ++chosen; });
    // Cancel in the dialog keeps the seller as the details filled it.
    answer = QDialog::Rejected;
    pages.btn_SelectSender->click();
    EXPECT_EQ(pages.ID_Sender->text(), u"2VQ100"_s);
    EXPECT_EQ(pages.SenderUserStatus->text(), u"Директор"_s);
    EXPECT_EQ(pages.SenderUserSName->text(), u"Петрович"_s);
    EXPECT_EQ(pages.vendor->text(), u"ООО Свои"_s);
    EXPECT_EQ(pages.Seller.ИдСв.СвЮЛУч.КПП, u"760501001"_s);
    EXPECT_EQ(pages.Seller.СтруктПодр, u"kept"_s);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(chosen, 1);

    // Details without the person's position: the users directory gives it, as the signer's Должн.
    table(program->Awp.CDS_Users(), {u"ID_User"_s, u"UserFamily"_s, u"UserFName"_s, u"UserSName"_s, u"UserStatus"_s},
        {u"100"_s, u"Кузнецов"_s, u"Олег"_s, u"Петрович"_s, u"Главный бухгалтер"_s});
    table(details, {u"Organization"_s, u"INN"_s, u"KPP"_s, u"Region_ID"_s},
        {u"ООО Свои"_s, u"7605016030"_s, u"760501001"_s, u"76"_s});
    pages.btn_SelectSender->click();
    EXPECT_EQ(pages.SenderUserStatus->text(), u"Главный бухгалтер"_s);
    EXPECT_EQ(chosen, 2);

    // An empty details table leaves everything as it was.
    details.EmptyDataSet();
    pages.ID_Sender->setText(u"unchanged"_s);
    pages.btn_SelectSender->click();
    EXPECT_EQ(pages.ID_Sender->text(), u"unchanged"_s);
    EXPECT_EQ(chosen, 2);
}

TEST_F(PartyPages, SenderIsTheRowChosenInTheWindowWhereverTheListsCursorIs)
{
    for (const TPartyVariant variant : {TPartyVariant::Utd2020, TPartyVariant::Torg12Act}) {
        TPartyPages& pages = this->pages(variant);
        ClientDataSet& users = program->Awp.CDS_Users();
        table(users, {u"ID_User"_s, u"UserFamily"_s, u"UserFName"_s, u"UserSName"_s, u"UserStatus"_s},
            {u"100"_s, u"Кузнецов"_s, u"Олег"_s, u"Петрович"_s, u"Директор"_s});
        users.Append();
        users.FieldByName(u"ID_User"_s).SetAsString(u"200"_s);
        users.FieldByName(u"UserFamily"_s).SetAsString(u"Смирнова"_s);
        users.FieldByName(u"UserFName"_s).SetAsString(u"Анна"_s);
        users.FieldByName(u"UserSName"_s).SetAsString(u"Игоревна"_s);
        users.FieldByName(u"UserStatus"_s).SetAsString(u"Главный бухгалтер"_s);
        users.Post();
        table(details, {u"Organization"_s, u"INN"_s, u"KPP"_s, u"Region_ID"_s},
            {u"ООО Свои"_s, u"7605016030"_s, u"760501001"_s, u"76"_s});
        choose = [&users](TFrm_SelectUser& select) {
            select.show();
            select.Grid->setFocus();
            QTest::keyClick(select.Grid, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(select.Grid, Qt::Key_Down);
            // Another window's grid moves the list's current row while the choice is made.
            users.First();
            select.hide();
        };
        pages.btn_SelectSender->click();
        EXPECT_EQ(pages.ID_Sender->text(), u"2VQ200"_s);
        EXPECT_EQ(pages.SenderUserFamily->text(), u"Смирнова"_s);
        EXPECT_EQ(pages.SenderUserFName->text(), u"Анна"_s);
        EXPECT_EQ(pages.SenderUserSName->text(), u"Игоревна"_s);
        EXPECT_EQ(pages.SenderUserStatus->text(), u"Главный бухгалтер"_s);
        EXPECT_EQ(users.RecNo(), 1);
        choose = nullptr;
        delete p;
        p = nullptr;
    }
}

TEST_F(PartyPages, FoundRecipientInBothVariants)
{
    for (const TPartyVariant variant : {TPartyVariant::Utd2020, TPartyVariant::Torg12Act}) {
        TPartyPages& pages = this->pages(variant);
        found = {};
        found.ID = u"55"_s;
        found.FullName = u"Петров  Пётр Петрович"_s;
        found.Organization = u"ИП Петров"_s;
        found.INN = u"500100732259"_s;
        found.RegionCode = u"50"_s;
        EXPECT_FALSE(pages.btn_CustomerEdit->isVisibleTo(&window));
        pages.btn_SelectRecipient->click();
        EXPECT_EQ(pages.ID_Recipient->text(), u"2VQ55"_s);
        EXPECT_TRUE(pages.btn_CustomerEdit->isVisibleTo(&window));
        // A 12-digit INN is an entrepreneur's in both windows.
        EXPECT_EQ(pages.customer->text(), u"ИП Петров Пётр Петрович"_s);
        EXPECT_EQ(pages.customer_inn->text(), u"500100732259"_s);
        EXPECT_TRUE(pages.customer_kpp->text().isEmpty());
        EXPECT_EQ(pages.Buyer.ИдСв.СвИП.ИННФЛ, u"500100732259"_s);
        // The selection is taken once: the search window's choice is cleared.
        EXPECT_TRUE(pages.UsersSearch()->SelectedUser().INN.isEmpty());

        // "Получатель" copies the buyer, each click; unchecking keeps the copy.
        pages.chk_consignee_is_customer->click();
        EXPECT_EQ(pages.Consignee, pages.Buyer);
        EXPECT_EQ(pages.consignee_inn->text(), u"500100732259"_s);
        pages.chk_consignee_is_customer->click();
        EXPECT_EQ(pages.Consignee, pages.Buyer);
    }
}

TEST_F(PartyPages, ShipperCopiedEditedAndFound)
{
    TPartyPages& pages = this->pages(TPartyVariant::Utd2020);
    pages.Seller.ИдСв.СвЮЛУч = {u"ООО Свои"_s, u"7605016030"_s, u"760501001"_s};
    pages.chk_shipper_is_vendor->click();
    pages.chk_shipper_is_vendor->click();
    EXPECT_EQ(pages.Shipper, pages.Seller);
    EXPECT_EQ(pages.shipper->text(), u"ООО Свои"_s);

    // "Заполнить": typed into the dialog, applied, shown.
    edit = [](TFrm_RegData& d) {
        d.KPP->setText(u"760502002"_s);
        d.region_id->setText(u"7"_s);
    };
    pages.btn_ShipperInfo_Edit->click();
    EXPECT_EQ(pages.Shipper.ИдСв.СвЮЛУч.КПП, u"760502002"_s);
    EXPECT_EQ(pages.Shipper.Адрес.КодРегион, u"07"_s);
    EXPECT_EQ(pages.shipper_kpp->text(), u"760502002"_s);
    EXPECT_EQ(pages.Seller.ИдСв.СвЮЛУч.КПП, u"760501001"_s);

    // Cancel changes nothing.
    answer = QDialog::Rejected;
    edit = [](TFrm_RegData& d) { d.KPP->setText(u"000"_s); };
    pages.btn_Consignee_Edit->click();
    EXPECT_EQ(pages.Consignee, TSCHFDOPPR_User());

    answer = QDialog::Accepted;
    edit = nullptr;
    found = {};
    found.Organization = u"ООО Склад"_s;
    found.INN = u"5001234569"_s;
    pages.btn_ConsigneeFind->click();
    EXPECT_EQ(pages.consignee->text(), u"ООО Склад"_s);
}

TEST_F(PartyPages, RequisitesDialogRefusesBadInputAndKeepsItOpen)
{
    TFrm_RegData::ExecHook = nullptr;
    TSCHFDOPPR_User party;
    TFrm_RegData dialog(program->Notices, TPartyVariant::Utd2020);
    dialog.FillFormData(party);
    dialog.email->setText(u"info"_s);
    dialog.region_id->setText(u"7"_s);
    dialog.btn_OK->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_FALSE(notes->Entries.isEmpty());
    EXPECT_EQ(notes->Entries.last().caption, u"Проверка Email"_s);
    EXPECT_EQ(notes->Entries.last().seconds, 10);
    dialog.email->clear();
    dialog.KPP->setText(u"77010100"_s);
    dialog.btn_OK->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(notes->Entries.last().caption, u"Проверка КПП"_s);
    EXPECT_TRUE(notes->Entries.last().text.startsWith(u"КПП: 9 цифр"_s)) << notes->Entries.last().text.toStdString();
    dialog.KPP->setText(u"770101001"_s);
    dialog.btn_OK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.region_id->text(), u"07"_s);

    // "Очистить поля" keeps the GAR code and the foreign address.
    dialog.CodeGAR->setText(QString(36, u'a'));
    dialog.INO_Address->setText(u"Minsk"_s);
    dialog.INN->setText(u"1"_s);
    dialog.btn_ClearClick();
    EXPECT_TRUE(dialog.INN->text().isEmpty());
    EXPECT_EQ(dialog.INO_Address->text(), u"Minsk"_s);
    EXPECT_EQ(dialog.CodeGAR->text().size(), 36);
}

// The party window asks before it takes an INN whose control digits do not agree: "Отмена" keeps it open on
// the INN to mend it, "OK" takes it as typed. Under the address pages it says which address the file gets,
// also when a foreign organisation is typed over the Russian participant the search found.
TEST_F(PartyPages, RequisitesDialogAsksAboutAnInnSlipAndSaysWhichAddressIsWritten)
{
    TFrm_RegData::ExecHook = nullptr;
    TDialogScript script;
    const QString question = u"Контрольные цифры ИНН «%1» не сходятся с остальными цифрами: в номере, скорее всего, "
                             u"опечатка.\r\nНажмите «OK», чтобы применить реквизиты с этим ИНН, или «Отмена», чтобы "
                             u"исправить его."_s;
    TSCHFDOPPR_User party;
    party.ИдСв.СвЮЛУч = {u"ООО \"Ромашка\""_s, u"7707083893"_s, u"770701001"_s};
    party.Адрес.КодРегион = u"77"_s;
    party.Адрес.Город = u"Москва"_s;
    for (const TPartyVariant variant : {TPartyVariant::Utd2020, TPartyVariant::Torg12Act}) {
        SCOPED_TRACE(variant == TPartyVariant::Utd2020 ? "УПД" : "ТОРГ-12");
        script.Shown.clear();
        TFrm_RegData dialog(program->Notices, variant);
        dialog.FillFormData(party);
        dialog.show();
        EXPECT_EQ(dialog.WrittenAddress->text(), u"В документ попадёт адрес РФ"_s);
        // One digit slipped as the INN is typed anew.
        dialog.INN->selectAll();
        QTest::keyClicks(dialog.INN, u"7707083993"_s);
        script.Cancel();
        QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
        EXPECT_EQ(script.Texts(Dialogs::Kind::Confirm), QStringList {question.arg(u"7707083993"_s)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.focusWidget(), dialog.INN);
        // Mended, it is taken without a question.
        QTest::keyClick(dialog.INN, Qt::Key_End);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(dialog.INN, Qt::Key_Backspace);
        QTest::keyClicks(dialog.INN, u"893"_s);
        QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(script.Texts(Dialogs::Kind::Confirm).size(), 1);
        EXPECT_EQ(dialog.INN->text(), u"7707083893"_s);

        // Confirmed, the INN is taken as typed.
        dialog.setResult(QDialog::Rejected);
        dialog.INN->selectAll();
        QTest::keyClicks(dialog.INN, u"500100732250"_s);
        dialog.Surname->setText(u"Петров"_s);
        dialog.FirstName->setText(u"Пётр"_s);
        script.Accept();
        QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
        EXPECT_EQ(script.Texts(Dialogs::Kind::Confirm).value(1), question.arg(u"500100732250"_s));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }

    // A foreign organisation typed over the Russian participant: its address abroad is the one written.
    TFrm_RegData dialog(program->Notices, TPartyVariant::Torg12Act);
    dialog.FillFormData(party);
    dialog.show();
    TypeForeignOrganisation(dialog);
    EXPECT_EQ(dialog.WrittenAddress->text(), u"В документ попадёт иностранный адрес; не попадёт адрес РФ"_s);
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        dialog.grab().save(dir + u"/party-foreign-address.png"_s);
    QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    TSCHFDOPPR_User applied = party;
    dialog.FillDataFromForm(applied);
    EXPECT_EQ(PartyKindOf(applied), TPartyKind::Foreign);
    EXPECT_EQ(applied.Адрес.КодСтр, u"276"_s);
    // The Russian address stays with the party, shown again when the window next opens.
    EXPECT_EQ(applied.Адрес.КодРегион, u"77"_s);
}
