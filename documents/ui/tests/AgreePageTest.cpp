#include "AppPaths.h"
#include "AwpStandin.h"
#include "Clock.h"
#include "ServicesStub.h"
#include "TDateField.h"
#include "TFrm_DocViewer.h"
#include "TPageAgree.h"
#include "Unit_Files.h"
#include "ViewerFixture.h"
#include "WaitFor.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace AnswerTitles;

namespace {

using Control = TFrm_DocViewer::Control;
using Dialogs::Kind;

const QString kPage = u"<html><body><h1>Страница</h1></body></html>"_s;

TDocument Shown(int type, int status = 5)
{
    TDocument d;
    d.FILENAME = u"ON_TEST.xml"_s;
    d.FILEGUID = u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
    d.ID_AUTHOR = u"2VQ1001"_s;
    d.ID_RECIPIENT = u"2VQ2002"_s;
    d.FILETYPE = DocKind::FromStored(type);
    d.ID_STATUS = status;
    d.DT_SEND = QDateTime(QDate(2024, 3, 15), QTime(10, 43), QTimeZone::utc());
    return d;
}

class AgreePageTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        SetOwnParticipant(program->Awp,
            {{u"ID_User"_s, u"2002"_s}, {u"UserFamily"_s, u"Кузнецов"_s}, {u"UserFName"_s, u"Олег"_s},
                {u"UserSName"_s, u"Петрович"_s}, {u"UserStatus"_s, u"Директор"_s},
                {u"Organization"_s, u"ООО \"Лесная Поляна\""_s}, {u"INN"_s, u"5001234569"_s},
                {u"KPP"_s, u"500101001"_s}});
        // The program's answers' road with the test's clock.
        roads.offered = {IViewerRoads::Road::Answer};
        roads.answerRoad = RoadOf(program->Documents);
        roads.answerRoad.services.clock = &clock;
    }

    template <class W> static W* Find(const TFrm_DocViewer& viewer, const QString& name)
    {
        W* widget = viewer.AgreePage()->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << qPrintable(name);
        return widget;
    }

    static QList<int> VisibleTabs(const TPageAgree* page)
    {
        QList<int> tabs;
        for (int i = 0; i < page->count(); ++i) {
            if (page->isTabVisible(i))
                tabs << i;
        }
        return tabs;
    }

    // QV_SCREENSHOT_DIR=folder keeps pictures of the window: it is shown before "Подписать", as the user
    // has it, and taken once the page has loaded.
    static void Open(TFrm_DocViewer& viewer)
    {
        if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR"))
            viewer.show();
    }
    static void Shot(TFrm_DocViewer& viewer, const QString& name)
    {
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        ASSERT_TRUE(WaitFor([&] { return viewer.PageLoaded(); }, 30000));
        WaitFor([] { return false; }, 500);
        viewer.grab().save(dir + u'/' + name);
    }

    const TClock clock {QDateTime(QDate(2024, 3, 20), QTime(9, 30))};
    const QList<int>& written = roads.statuses;
};

// "Подписать" by kind: only the kind's tab, made current; no tab for the other kinds, whose button never
// shows.
TEST_F(AgreePageTest, SignOpensTheTabOfTheKind)
{
    const std::pair<int, int> kinds[] = {{21, 2}, {23, 2}, {26, 4}, {28, 4}, {30, 1}, {33, 1}, {50, 0}, {58, 3},
        {161, 5}, {163, 5}, {171, 5}, {173, 5}, {181, 5}, {183, 5}, {166, -1}, {22, -1}, {80, -1}};
    for (const auto& [type, tab] : kinds) {
        SCOPED_TRACE(type);
        TFrm_DocViewer viewer(*program, roads);
        viewer.ShowHTML(Shown(type), kPage);
        EXPECT_EQ(viewer.CommandAvailable(Control::btn_agree), tab >= 0);
        viewer.btn_agreeClick();
        const TPageAgree* page = viewer.AgreePage();
        EXPECT_EQ(!page->isHidden(), tab >= 0);
        if (tab >= 0) {
            EXPECT_EQ(VisibleTabs(page), QList<int> {tab});
            EXPECT_EQ(page->currentIndex(), tab);
        }
    }
    EXPECT_TRUE(dialogs.Shown.isEmpty());

    // The tab titles as the user reads them.
    TFrm_DocViewer viewer(*program, roads);
    const QStringList titles = {u"  Подписание ТОРГ-12  "_s, u"  Подписание АКТ-а  "_s, u"  Подписать УПД  "_s,
        u"  Подписание товарной накладной  "_s, u"  Подписание УКД  "_s, u" Подписать УПД "_s};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(viewer.AgreePage()->tabText(i), titles.at(i));
}

// The status gate before the tab, and the profile: three statuses say why not, 7 and 8 ask first, a
// participant without a profile row gets the warning.
TEST_F(AgreePageTest, StatusAndProfileGate)
{
    struct Row
    {
        int status;
        Kind kind;
        QString text;
        bool confirm; // the question is answered with OK
        bool opens;
    };
    const Row rows[] = {
        {3, Kind::Message, u"Документ уже был подписан"_s, false, false},
        {4, Kind::Message, u"Документ был отлонен"_s, false, false},
        {10, Kind::Message, u"Документ - предложено аннулирование"_s, false, false},
        {7, Kind::Confirm,
            u"Временный статус у документа:\r\nожидается отправка Вашего согласия с документом\r\n\r\nОтправить повторно?"_s,
            false, false},
        {7, Kind::Confirm,
            u"Временный статус у документа:\r\nожидается отправка Вашего согласия с документом\r\n\r\nОтправить повторно?"_s,
            true, true},
        {8, Kind::Confirm,
            u"Временный статус у документа:\r\nожидается отправка Вашего отказа\r\n\r\nОтправить повторно?"_s, true,
            true},
        {5, Kind::Message, {}, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        TFrm_DocViewer viewer(*program, roads);
        // A status that hides the button still leaves the click its own answer.
        viewer.ShowHTML(Shown(21, r.status), kPage);
        if (r.confirm)
            dialogs.Accept();
        const int before = int(dialogs.Shown.size());
        viewer.btn_agreeClick();
        const QList<Dialogs::Prompt> said = dialogs.Shown.mid(before);
        if (r.text.isEmpty()) {
            EXPECT_TRUE(said.isEmpty());
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said.first().kind, r.kind);
            EXPECT_EQ(said.first().text, r.text);
        }
        EXPECT_EQ(!viewer.AgreePage()->isHidden(), r.opens);
    }

    program->Awp.CDS_Users().Close();
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(Shown(21), kPage);
    viewer.btn_agreeClick();
    EXPECT_EQ(dialogs.Texts(Kind::Warning), QStringList {u"Нет информации в профиле о пользователе: 2VQ2002"_s});
    EXPECT_TRUE(viewer.AgreePage()->isHidden());
}

// The acceptance dates: today, never later, at most 14 days before the document was sent; the profile
// fills the consignee of the legacy waybill and the receiving person of the 5.01 one.
TEST_F(AgreePageTest, DatesAndProfileValues)
{
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(Shown(58), kPage);
    Open(viewer);
    viewer.btn_agreeClick();
    for (const QString& name : {u"TOVTORG_POK_DateAccept"_s, u"UTD_POK_Date"_s, u"UCD_POK_Date"_s}) {
        SCOPED_TRACE(qPrintable(name));
        TDateField* edit = Find<TDateField>(viewer, name);
        EXPECT_EQ(edit->date(), QDate(2024, 3, 20));
        // The Russian calendar offers the range alone; a date typed outside it, or none, is refused.
        edit->ShowCalendar();
        EXPECT_EQ(edit->Calendar()->locale().language(), QLocale::Russian);
        EXPECT_EQ(edit->Calendar()->maximumDate(), QDate(2024, 3, 20));
        EXPECT_EQ(edit->Calendar()->minimumDate(), QDate(2024, 3, 1));
        ViewerTest::Shot(*edit->Calendar(), name + u"-calendar.png"_s);
        edit->Calendar()->hide();
        for (const auto& [typed, taken] :
            {std::pair {u"1.3.2024"_s, true}, std::pair {u"20.03.2024"_s, true}, std::pair {u"29.02.2024"_s, false},
                std::pair {u"21.03.2024"_s, false}, std::pair {QString(), false}}) {
            edit->setText(typed);
            EXPECT_EQ(edit->isValidInput(), taken) << typed.toStdString();
        }
        edit->setDate(QDate(2024, 3, 20));
    }
    // Signed with a date after today: refused naming the field and its range, nothing is handed over.
    TDateField* accepted = Find<TDateField>(viewer, u"TOVTORG_POK_DateAccept"_s);
    accepted->setText(u"21.03.2024"_s);
    QSignalSpy signedAnswers(viewer.AgreePage(), &TPageAgree::answerSigned);
    viewer.AgreePage()->SignTorg501Click();
    EXPECT_EQ(signedAnswers.count(), 0);
    EXPECT_EQ(dialogs.Texts(Kind::Warning).value(0),
        u"Дата в поле \"Дата принятия\": 21.03.2024\r\nУкажите дату не ранее 01.03.2024 не позднее 20.03.2024"_s);
    accepted->setDate(QDate(2024, 3, 20));
    EXPECT_EQ(Find<QLineEdit>(viewer, u"InformationPersonReceiveGoods_UserFamily"_s)->text(), u"Кузнецов"_s);
    EXPECT_EQ(Find<QLineEdit>(viewer, u"InformationPersonReceiveGoods_Status"_s)->text(), u"Директор"_s);
    Shot(viewer, u"agree-torg12.png"_s);

    viewer.ShowHTML(Shown(50), kPage);
    viewer.btn_agreeClick();
    EXPECT_EQ(Find<QLineEdit>(viewer, u"T12_Accept_Consignee_Family"_s)->text(), u"Кузнецов"_s);
    EXPECT_EQ(Find<QLineEdit>(viewer, u"T12_Accept_Consignee_SecondName"_s)->text(), u"Петрович"_s);
    EXPECT_EQ(Find<QLineEdit>(viewer, u"T12_Accept_Consignee_Status"_s)->text(), u"Директор"_s);
    Shot(viewer, u"agree-legacy-torg12.png"_s);
}

// The tabs' toggles.
TEST_F(AgreePageTest, Toggles)
{
    TFrm_DocViewer viewer(*program, roads);
    TPageAgree* page = viewer.AgreePage();

    // Tab 0: the accepting person copies the consignee while the box is on; the warrant panel with its box.
    Find<QLineEdit>(viewer, u"T12_Accept_Consignee_Family"_s)->setText(u"Смирнов"_s);
    Find<QLineEdit>(viewer, u"T12_Accept_Consignee_Status"_s)->setText(u"Кладовщик"_s);
    auto* same = Find<QCheckBox>(viewer, u"chk_T12"_s);
    auto* accepted = Find<QLineEdit>(viewer, u"T12_AcceptedUser_Family"_s);
    same->setChecked(true);
    page->chk_T12Click();
    EXPECT_EQ(accepted->text(), u"Смирнов"_s);
    EXPECT_EQ(Find<QLineEdit>(viewer, u"T12_AcceptedUser_Status"_s)->text(), u"Кладовщик"_s);
    EXPECT_FALSE(accepted->isEnabled());
    same->setChecked(false);
    page->chk_T12Click();
    EXPECT_TRUE(accepted->isEnabled());
    auto* warrant = Find<QCheckBox>(viewer, u"T12_warrant_chk"_s);
    EXPECT_TRUE(Find<QGroupBox>(viewer, u"warrant_panel"_s)->isHidden());
    warrant->setChecked(true);
    page->T12_warrant_chkClick();
    EXPECT_FALSE(Find<QGroupBox>(viewer, u"warrant_panel"_s)->isHidden());

    // Tab 2: the person kinds and their panels.
    const auto shown = [&](const QString& name) { return !Find<QWidget>(viewer, name)->isHidden(); };
    EXPECT_TRUE(shown(u"TypePersonHandingOverGoods"_s));
    EXPECT_TRUE(shown(u"PanelORG"_s));
    EXPECT_FALSE(shown(u"PanelDovORG"_s));
    const QList<QRadioButton*> kinds
        = Find<QGroupBox>(viewer, u"TypePersonHandingOverGoods"_s)->findChildren<QRadioButton*>();
    ASSERT_EQ(kinds.size(), 3);
    kinds.at(2)->click();
    EXPECT_FALSE(shown(u"PanelORG"_s));
    EXPECT_TRUE(shown(u"PanelIndividualEntrustedShipmentGoods"_s));
    EXPECT_EQ(page->UpdForm().PersonKind, 2);
    Find<QCheckBox>(viewer, u"chk_TypePersonHandingOverGoods"_s)->click();
    EXPECT_FALSE(shown(u"TypePersonHandingOverGoods"_s));
    EXPECT_FALSE(page->UpdForm().PersonShown);

    // Tab 3: the receiving person's panel.
    Find<QCheckBox>(viewer, u"chk_InformationPersonReceiveGoods"_s)->click();
    EXPECT_FALSE(shown(u"panel_InformationPersonReceiveGoods"_s));

    // Tab 5: no result chosen at first; the discrepancy document only with a discrepancy; dates may stay empty.
    EXPECT_EQ(page->Upd2020Form().ResultIndex, -1);
    EXPECT_FALSE(page->Upd2020Form().DateAdoption.isValid());
    EXPECT_EQ(page->Upd2020Form().PowersIndex, 1);
    const QList<QRadioButton*> results
        = Find<QGroupBox>(viewer, u"rgbx_OperationCodeInfo"_s)->findChildren<QRadioButton*>();
    ASSERT_EQ(results.size(), 3);
    EXPECT_FALSE(shown(u"Panel_OperationCode"_s));
    for (int i : {1, 2, 0}) {
        results.at(i)->click();
        EXPECT_EQ(shown(u"Panel_OperationCode"_s), i != 0);
        EXPECT_EQ(page->Upd2020Form().ResultIndex, i);
    }
}

// The 2020 answer without an acceptance result is not made; the act's label names the document.
TEST_F(AgreePageTest, Upd2020NeedsTheResultAndTheLabelShowsTheGuid)
{
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(Shown(161), kPage);
    Open(viewer);
    viewer.btn_agreeClick();
    Shot(viewer, u"agree-upd2020.png"_s);
    viewer.AgreePage()->SignUpd2020Click();
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Message),
        QStringList {u"Документ не сформирован\r\nУкажите \"Итог приёмки\""_s});
    EXPECT_FALSE(viewer.AgreePage()->isHidden());
    EXPECT_EQ(viewer.HTMLText, kPage);
    EXPECT_TRUE(written.isEmpty());

    viewer.Label5Click();
    EXPECT_EQ(dialogs.Texts(Kind::Message), QStringList {u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s});

    // "Дата принятия" is the one date field: empty by default, its calendar at today in Russian, a date
    // typed otherwise refused naming the field before anything is built.
    auto* adoption = viewer.AgreePage()->findChild<TDateField*>(u"utd2020_DateAdoption"_s);
    ASSERT_NE(adoption, nullptr);
    EXPECT_TRUE(adoption->isBlank());
    adoption->ShowCalendar();
    EXPECT_EQ(adoption->Calendar()->selectedDate(), QDate(2024, 3, 20));
    EXPECT_EQ(adoption->Calendar()->locale().language(), QLocale::Russian);
    adoption->Calendar()->hide();
    adoption->setText(u"30.02.2024"_s);
    viewer.AgreePage()->SignUpd2020Click();
    ASSERT_EQ(dialogs.Texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(dialogs.Texts(Kind::Warning)[0].startsWith(u"Неверная дата в поле \"Дата принятия\": 30.02.2024"_s))
        << dialogs.Texts(Kind::Warning)[0].toStdString();
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Message).size(), 1);
    EXPECT_TRUE(written.isEmpty());
}

// The program's own road: the stored УПД is answered, the answer checked against its schema and handed to
// the workstation stand-in; the banner, the page's buttons and status 7 in the store. A failed hand-over
// keeps the window as it was and says so.
TEST_F(AgreePageTest, SigningReachesTheWorkstation)
{
    QV_NEEDS_SHARED_DATA();
    home.copyShared(u"fns/xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s, u"xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s);
    AwpStandin standin(home.path(u"awp"_s));
    QString error;
    ASSERT_TRUE(standin.Setup(error)) << qPrintable(error);
    bool handOverWorks = false;
    const QString blocker = write(u"blocker"_s, "x");
    program->HandOver.SetHooks({[&] { return handOverWorks ? standin.CF1Dir() : blocker + u"/cf1/"_s; }, {}, {}, {}});

    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, "signature");
    IViewerRoads& services = ProgramRoads();
    for (bool works : {false, true}) {
        SCOPED_TRACE(works);
        handOverWorks = works;
        TFrm_DocViewer viewer(*program, services);
        viewer.ShowHTML(card(stored), kPage);
        ASSERT_TRUE(viewer.CommandAvailable(Control::btn_agree));
        if (works)
            Open(viewer);
        viewer.btn_agreeClick();
        ASSERT_FALSE(viewer.AgreePage()->isHidden());
        if (works)
            Shot(viewer, u"agree-upd.png"_s);
        const int before = int(noteTexts(TRecordingNotifier::Kind::Notification).size());
        viewer.AgreePage()->SignUpd501Click();
        TDocument now;
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(SellerGuid(), now, error)) << qPrintable(error);
        if (!works) {
            const QStringList said = noteTexts(TRecordingNotifier::Kind::Notification).mid(before);
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.first().startsWith(u"Отправка запроса | "_s)) << qPrintable(said.first());
            EXPECT_EQ(now.ID_STATUS, 5);
            EXPECT_EQ(viewer.HTMLText, kPage);
            EXPECT_FALSE(viewer.AgreePage()->isHidden());
            continue;
        }
        EXPECT_EQ(viewer.HTMLText,
            u"<html><body><font color=\"green\"><b>Документ будет подписан, статус обновится после отправки "
            u"документа через Quillvane.АРМ</b></font><br><h1>Страница</h1></body></html>"_s);
        EXPECT_TRUE(viewer.AgreePage()->isHidden());
        EXPECT_FALSE(viewer.IsSetVisible(Control::btn_agree));
        EXPECT_FALSE(viewer.IsSetVisible(Control::btn_cancel));
        EXPECT_EQ(viewer.Document.ID_STATUS, DocStatus::AnswerHandedOver);
        EXPECT_EQ(now.ID_STATUS, DocStatus::AnswerHandedOver);
        Shot(viewer, u"agree-upd-signed.png"_s);
    }
    ExpectOneAnswer(standin, 22, SellerGuid());
}

// The remembered receiving person comes back over the profile the next time the TORG-12 tab opens.
TEST_F(AgreePageTest, RememberedPersonComesBackOverTheProfile)
{
    INI_Write(QString::fromUtf16(kPersonSection), u"Family"_s, u"Смирнов"_s, AppPaths::IniFile());
    INI_Write(QString::fromUtf16(kPersonSection), u"AddInfo"_s, u"склад 2"_s, AppPaths::IniFile());
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(Shown(58), kPage);
    viewer.btn_agreeClick();
    EXPECT_EQ(Find<QLineEdit>(viewer, u"InformationPersonReceiveGoods_UserFamily"_s)->text(), u"Смирнов"_s);
    EXPECT_EQ(Find<QLineEdit>(viewer, u"InformationPersonReceiveGoods_UserFName"_s)->text(), u"Олег"_s);
    EXPECT_EQ(Find<QLineEdit>(viewer, u"TOVTORG_POK_AddInfo"_s)->text(), u"склад 2"_s);
}

// The legacy waybill's failure: the warning box with its text, nothing marked.
TEST_F(AgreePageTest, LegacyTorg12FailureIsAWarning)
{
    TFrm_DocViewer viewer(*program, roads);
    TDocument d = Shown(50);
    d.ID_AUTHOR = u"../x"_s;
    viewer.ShowHTML(d, kPage);
    viewer.btn_agreeClick();
    viewer.AgreePage()->SignTorg12Click();
    EXPECT_EQ(dialogs.Texts(Kind::Warning),
        QStringList {u"ТОРГ12. Титул покупателя\r\nПри проверке документа выявлена ошибка: \r\nНекорректный "
                     u"идентификатор участника ЭДО [../x]"_s});
    EXPECT_EQ(viewer.HTMLText, kPage);
    EXPECT_TRUE(written.isEmpty());

    // The legacy act: the button is back once the writer has answered.
    viewer.ShowHTML(Shown(30), kPage);
    viewer.btn_agreeClick();
    viewer.AgreePage()->btn_ACT_AgreeClick();
    EXPECT_TRUE(viewer.AgreePage()->ActButtonEnabled());
    EXPECT_EQ(dialogs.Texts(Kind::Warning).last(), u"Не найден файл: АКТ.Титул исполнителя"_s);
}

// The legacy answers from their tabs: the act's button is off while its answer is written and handed
// over; each answer gets its banner and status 7.
TEST_F(AgreePageTest, LegacyAnswersFromTheirTabs)
{
    QV_NEEDS_SHARED_DATA();
    home.copyShared(u"fns/xsd/DP_ZAKTPRM_1_990_00_05_01_02.xsd"_s, u"xsd/DP_ZAKTPRM_1_990_00_05_01_02.xsd"_s);
    home.copyShared(u"fns/xsd/DP_PTORG12_1_989_00_05_01_02.xsd"_s, u"xsd/DP_PTORG12_1_989_00_05_01_02.xsd"_s);
    TFrm_DocViewer* shown = nullptr;
    QList<bool> buttonDuringHandOver;
    TServicesStub hooks;
    hooks.profile = [](const QString&, TUserProfile& p, QString&) {
        p = {u"Кузнецов"_s, u"Олег"_s, {}, u"Директор"_s, u"ООО Поляна"_s, u"5001234569"_s, {}};
        return true;
    };
    hooks.handOver = [&](const TCF1Document&, QString&, QString&) {
        buttonDuringHandOver << shown->AgreePage()->ActButtonEnabled();
        return true;
    };
    roads.answerRoad = RoadOf(program->Documents);
    roads.answerRoad.services.profiles = &hooks;
    roads.answerRoad.services.handOver = &hooks;
    struct Row
    {
        int type;
        QString file;
        QString banner;
    };
    const Row rows[] = {
        {30, u"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D.xml"_s, BannerCommon()},
        {50, u"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.xml"_s, BannerLegacyTorg12()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        TFrm_DocViewer viewer(*program, roads);
        shown = &viewer;
        TDocument d = Shown(r.type);
        d.FilePath = write(u"in/"_s + r.file, read(Data(r.file)));
        viewer.ShowHTML(d, kPage);
        viewer.btn_agreeClick();
        ASSERT_FALSE(viewer.AgreePage()->isHidden());
        if (r.type == 30)
            viewer.AgreePage()->btn_ACT_AgreeClick();
        else
            viewer.AgreePage()->SignTorg12Click();
        EXPECT_EQ(dialogs.Texts(Kind::Warning), QStringList());
        EXPECT_EQ(viewer.HTMLText, QString(kPage).replace(u"<body>"_s, r.banner));
        EXPECT_EQ(viewer.Document.ID_STATUS, DocStatus::AnswerHandedOver);
        EXPECT_TRUE(viewer.AgreePage()->ActButtonEnabled());
    }
    EXPECT_EQ(buttonDuringHandOver, (QList<bool> {false, true}));
    EXPECT_EQ(written, (QList<int> {7, 7}));
}

} // namespace
