/*
 * Drives the correction invoice window from its source invoice to the file it hands over, and the
 * viewer's command that opens it. The fixture makes the source's author an own participant, fills
 * the user's profile and collects handed-over documents through a hook. Most tests follow one
 * path: read the source, change values of the "after" side, refresh the sums, name a basis, then
 * create. The window frees itself once closed, so tests that wait for its end hold it by QPointer
 * and deliver deferred deletions themselves.
 */
#include "CloseQuestion.h"
#include "DerivedSchema.h"
#include "ExactDecimal.h"
#include "FnsUkd501.h"
#include "ServicesStub.h"
#include "TDateField.h"
#include "TFrm_DocViewer.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "UNIT_XML.h"
#include "ViewerFixture.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Control = TFrm_DocViewer::Control;

// The viewer's command does not give back the window it opens, so it is looked for among the
// application's top-level windows. Returns the first one found, or null when none is open.
TFrm_InvoiceKORSFAKT* OpenCorrectionWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TFrm_InvoiceKORSFAKT*>(w))
            return window;
    }
    return nullptr;
}

class KorsfaktWindow : public ViewerTest
{
protected:
    // The base set-up comes first, because the home folder and the program used below belong to
    // it.
    void SetUp() override
    {
        ViewerTest::SetUp();
        QV_NEEDS_SHARED_DATA();
        home.copyShared(
            u"fns/xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s);
        // The author of the fixture is an own participant: the invoice was authored here.
        program->Own.IDUsers = u"'2vq1001'"_s;
        ClientDataSet& users = program->Awp.CDS_Users();
        // The table is closed and its field definitions cleared before new ones are added; the
        // fields cannot be redefined while it is open.
        users.Close();
        users.ClearFieldDefs();
        // One list serves both as field definitions and as the single row's values, so the two
        // cannot drift apart. The status "Директор" differs from the signer's post in the invoice
        // of the every-rate test, which relies on that.
        const std::pair<QString, QString> profile[] = {{u"ID_User"_s, u"1001"_s}, {u"UserFamily"_s, u"Иванов"_s},
            {u"UserFName"_s, u"Алексей"_s}, {u"UserStatus"_s, u"Директор"_s},
            {u"Organization"_s, u"ООО \"Северная Звезда\""_s}, {u"INN"_s, u"7701234567"_s}, {u"KPP"_s, u"770101001"_s}};
        for (const auto& [field, value] : profile)
            users.AddFieldDef(field, FieldType::String, 60);
        users.CreateDataSet();
        users.Append();
        for (const auto& [field, value] : profile)
            users.FieldByName(field).SetAsString(value);
        users.Post();
    }
    // The program's services, handing over into `handed` and dated `now`.
    TDocumentServices HandingOver(const QDateTime& now)
    {
        // The hook and the clock are handed over as pointers to fixture members, so they remain
        // valid after this method returns. All callers share them: a later call moves the time for
        // services given out earlier.
        TDocumentServices env = program->Documents;
        hooks.handOver = [this](const TCF1Document& d, QString&, QString&) {
            handed << d;
            // True reports the hand-over as done, after which the window closes.
            return true;
        };
        env.handOver = &hooks;
        clock.Set(now);
        env.clock = &clock;
        return env;
    }
    void TearDown() override
    {
        // A failed test, or one that never closes its window, leaves it open. It is deleted here,
        // before the base class takes down what the window works with.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFrm_InvoiceKORSFAKT*>(w))
                delete w;
        }
        ViewerTest::TearDown();
    }

    QList<TCF1Document> handed;
    TServicesStub hooks;
    TClock clock;
};

TEST_F(KorsfaktWindow, TheViewerOpensItWithTheSource)
{
    // The invoice is stored with a signature under type 21; the same GUID and type are expected in
    // the window's parent fields below.
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, QByteArray("sig"));
    TFrm_DocViewer viewer(*program, ProgramRoads());
    // The dispatch asks for the button on an invoice authored here.
    viewer.SetButtonVisible(IDocViewer::Button::btnCreateKORSFAKT, true);
    viewer.ShowHTML(card(stored), u"<html><body></body></html>"_s);
    viewer.show();
    EXPECT_TRUE(viewer.ButtonShown(Control::btnCreateKORSFAKT));

    viewer.btnCreateKORSFAKTClick();
    TFrm_InvoiceKORSFAKT* window = OpenCorrectionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Корректировочный счет-фактура"_s);
    EXPECT_EQ(window->INV_Number->text(), u"УТ-0157"_s);
    EXPECT_EQ(window->INV_Date->date(), QDate(2024, 3, 15));
    // The link to the source is carried in these two fields; the hand-over test checks that the
    // GUID reaches the document sent.
    EXPECT_EQ(window->edtParentDoc_GUID->text(), SellerGuid());
    EXPECT_EQ(window->edtParentDocType->value(), 21);
    EXPECT_EQ(window->DBGridEh1->rowCount(), 3);
    EXPECT_EQ(window->findChild<QLineEdit*>(u"Signer_Family"_s)->text(), u"Иванов"_s);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    window->resize(1100, 820);
    Shot(*window, u"korsfakt.png"_s);
    if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR")) {
        // Starts from page 1, since page 0 was in front for the shot above. The pages are walked
        // only when a screenshot folder is named in the environment.
        for (int page = 1; page < window->PagesLower->count(); ++page) {
            window->PagesLower->setCurrentIndex(page);
            Shot(*window, u"korsfakt-page"_s + QString::number(page) + u".png"_s);
        }
    }
}

TEST_F(KorsfaktWindow, AFailedReadingIsShownByTheViewer)
{
    // This double offers the correction road alone and gives it an error text of its own, so the
    // message shown must be the road's error passed on by the viewer.
    TViewerRoadsDouble services({IViewerRoads::Road::Correction});
    services.correctionError = u"Не удалось прочитать файл"_s;
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, QByteArray("sig"));
    TFrm_DocViewer viewer(*program, services);
    viewer.ShowHTML(card(stored), u"<html><body></body></html>"_s);
    viewer.btnCreateKORSFAKTClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), QStringList {u"Не удалось прочитать файл"_s});

    // Without the service the button never shows.
    TFrm_DocViewer bare(*program, roads);
    // Asking for the button is not enough: the viewer shows it only if the correction road is
    // offered as well.
    bare.SetButtonVisible(IDocViewer::Button::btnCreateKORSFAKT, true);
    bare.show();
    EXPECT_FALSE(bare.ButtonShown(Control::btnCreateKORSFAKT));
}

TEST_F(KorsfaktWindow, EditRefreshAndSend)
{
    // The date matters: this correction is made by the schema copied in SetUp, while the test
    // dated 2024 expects form version 5.02.
    TDocumentServices env = HandingOver(QDateTime(QDate(2019, 7, 18), QTime(10, 0)));
    // The preview is the program's viewing dispatch, as the viewer's command gives it.
    TCreationDialogs boxes;
    boxes.preview = [this](const QString& file, TDocument& document, QString& info) {
        return Views().DocumentView(file, document, info);
    };
    QPointer<TFrm_InvoiceKORSFAKT> window = new TFrm_InvoiceKORSFAKT(env, boxes);
    window->show();
    // The correction schema of 2016 knows no 20% rate: the source's rows are at 18%.
    QString error;
    const QString source = home.path(SellerName());
    // Only the rate attributes are replaced; the amounts stay as the source wrote them at 20%. The
    // "before" sums therefore do not match the new rate, which shows in the expected difference
    // below.
    ASSERT_TRUE(Save_Text(Get_Text(Data(SellerName())).replace(u"НалСт=\"20%\""_s, u"НалСт=\"18%\""_s), source, error));
    ASSERT_TRUE(window->ReadFileInvoice(source, DocKind::FromStored(21), error)) << qPrintable(error);

    // The after count of the first row, then "Обновить суммы".
    window->DBGridEh1->setCurrentCell(0, 1);
    auto* count2 = window->findChild<QLineEdit*>(u"count2"_s);
    ASSERT_NE(count2, nullptr);
    count2->setText(u"38"_s);
    // setText does not emit textEdited, which Qt keeps for the user's own typing, so the signal is
    // sent by hand.
    emit count2->textEdited(u"38"_s);
    window->btnRefreshDataClick();
    // With 38 pieces at 350 the sum is 13300, and 18% of it, 2394, makes 15694. The source's
    // amount was 16800, still at 20%, so the decrease is 16800 - 15694 = 1106.
    EXPECT_EQ(window->findChild<QLineEdit*>(u"summa_product_with_nds_m"_s)->text(), u"1106"_s);
    EXPECT_EQ(window->DBGridEh1->item(0, 5)->text(), u"15694"_s);

    // No basis yet: refused with the basis page shown.
    window->KORSFAKT_Number->setText(u"К-15"_s);
    window->KORSFAKT_DT->setDate(QDate(2019, 7, 18));
    window->chk_SendDoc->setChecked(true);
    EXPECT_EQ(window->btn_DocCreate->text(), u"Отправить УКД"_s);
    window->btn_DocCreateClick();
    EXPECT_EQ(window->PagesLower->currentIndex(), 1);
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(),
        u"Проверка корректности формы | Укажите в таблице документ-основание корректировки"_s);
    EXPECT_TRUE(handed.isEmpty());

    window->AddBasisClick();
    EXPECT_EQ(window->BasisAdjustments->item(0, 0)->text(), u"отсутствует"_s);
    // The basis date is edited in the date field: a wrong one is refused naming its column and kept out.
    window->PagesLower->setCurrentIndex(1);
    window->BasisAdjustments->setCurrentCell(0, 1);
    window->BasisAdjustments->edit(window->BasisAdjustments->model()->index(0, 1));
    TDateField* basisDate = nullptr;
    for (TDateField* f : window->BasisAdjustments->viewport()->findChildren<TDateField*>())
        if (f->isVisible())
            basisDate = f;
    ASSERT_NE(basisDate, nullptr);
    basisDate->setText(u"31.06.2019"_s);
    // Emitting commitData makes the table take the editor's value as if the cell were being left,
    // but does not close the editor, so the same field can be used for the second attempt.
    emit window->BasisAdjustments->itemDelegateForColumn(1)->commitData(basisDate);
    // June has 30 days, so the date does not exist. Only the first line of the warning is
    // compared; section cuts the text at the first carriage return.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).value(0).section(u'\r', 0, 0),
        u"Неверная дата в поле \"Дата документа\": 31.06.2019"_s);
    EXPECT_TRUE(window->BasisAdjustments->item(0, 1)->text().isEmpty());
    basisDate->setText(u"01.07.2019"_s);
    emit window->BasisAdjustments->itemDelegateForColumn(1)->commitData(basisDate);
    EXPECT_EQ(window->BasisAdjustments->item(0, 1)->text(), u"01.07.2019"_s);
    // A header date typed wrong stops the creation naming its field.
    window->KORSFAKT_DT->setText(u"18.13.2019"_s);
    window->btn_DocCreateClick();
    EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification)
                    .last()
                    .startsWith(u"Проверка корректности формы | Неверная дата в поле \"Дата корректировочного "
                                u"счета-фактуры\": 18.13.2019"_s))
        << qPrintable(noteTexts(TRecordingNotifier::Kind::Notification).last());
    EXPECT_TRUE(handed.isEmpty());
    window->KORSFAKT_DT->setDate(QDate(2019, 7, 18));
    Shot(*window, u"korsfakt-edit.png"_s);
    window->btn_DocCreateClick();
    // One document in all: the two refused attempts before this must have handed over nothing.
    ASSERT_EQ(handed.size(), 1) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    EXPECT_EQ(handed.first().PrimeDocType, DocKind::FromStored(26));
    EXPECT_EQ(handed.first().ParentGUID, SellerGuid());
    EXPECT_TRUE(handed.first().FileAddress.startsWith(program->TempDir()));
    // Handed over: the window closes (and frees itself).
    ASSERT_TRUE(WaitFor([&] {
        // The closed window goes by a deferred deletion, so those events are sent on every poll
        // until the pointer turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

// A 2020 УПД of the user with a row at each rate the correction's schema lists, its amounts as the УПД window
// works them; one row's count changed in the window and "Обновить суммы" pressed: the handed-over file corrects
// that row alone, writes the untouched rows as the source has them, and each total line adds up.
TEST_F(KorsfaktWindow, OneRowChangedOfAUpdAtEveryRate)
{
    const struct
    {
        // Plain rates add tax on top: 2 × 1.17 = 2.34, tax 0.468 rounds to 0.47, together 2.81.
        // Fractional rates take it out of the price: at 20/120 the same 2.34 already holds 0.39 of
        // tax, leaving 1.95. The price 33.335 forces rounding of the sum itself: 3 × 33.335 =
        // 100.005 becomes 100.01.
        QString rate, count, price, without, tax, with;
    } source[] = {
        {u"20%"_s, u"2"_s, u"1.17"_s, u"2.34"_s, u"0.47"_s, u"2.81"_s},
        {u"10%"_s, u"3"_s, u"33.335"_s, u"100.01"_s, u"10.00"_s, u"110.01"_s},
        {u"0%"_s, u"5"_s, u"10"_s, u"50.00"_s, u"0.00"_s, u"50.00"_s},
        {u"без НДС"_s, u"1"_s, u"500"_s, u"500.00"_s, u"без НДС"_s, u"500.00"_s},
        {u"20/120"_s, u"2"_s, u"1.17"_s, u"1.95"_s, u"0.39"_s, u"2.34"_s},
        {u"10/110"_s, u"3"_s, u"33.335"_s, u"90.92"_s, u"9.09"_s, u"100.01"_s},
        {u"18%"_s, u"3"_s, u"1.15"_s, u"3.45"_s, u"0.62"_s, u"4.07"_s},
        {u"18/118"_s, u"3"_s, u"33.335"_s, u"84.75"_s, u"15.26"_s, u"100.01"_s},
        // No tax of the seller's: the УПД window writes 0.00 and the amount with tax equal to the one without.
        {u"НДС исчисляется налоговым агентом"_s, u"4"_s, u"12.5"_s, u"50.00"_s, u"0.00"_s, u"50.00"_s},
    };
    constexpr int changed = 5; // the 10/110 row: 3 → 2
    QString rows;
    int number = 0;
    for (const auto& r : source) {
        // A row without tax carries its own element in place of an amount, so the text "без НДС"
        // must not be put inside the sum element.
        const QString tax
            = r.tax == u"без НДС"_s ? u"<БезНДС>без НДС</БезНДС>"_s : u"<СумНал>"_s + r.tax + u"</СумНал>"_s;
        rows += u"<СведТов НомСтр=\""_s + QString::number(++number) + u"\" НаимТов=\"Товар "_s + r.rate
            + u"\" ОКЕИ_Тов=\"796\" КолТов=\""_s + r.count + u"\" ЦенаТов=\""_s + r.price + u"\" СтТовБезНДС=\""_s
            + r.without + u"\" НалСт=\""_s + r.rate + u"\" СтТовУчНал=\""_s + r.with
            + u"\"><Акциз><БезАкциз>без акциза</БезАкциз></Акциз><СумНал>"_s + tax + u"</СумНал></СведТов>"_s;
    }
    const QString name = u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml"_s;
    const QString file = home.path(name);
    QString text = Get_Text(Data(name));
    // The dot has to match line breaks too, as the table may span many lines. Only the table is
    // exchanged; the parties and the signer remain those of the fixture, and later checks rely on
    // the signer.
    text.replace(QRegularExpression(u"<ТаблСчФакт>.*</ТаблСчФакт>"_s, QRegularExpression::DotMatchesEverythingOption),
        u"<ТаблСчФакт>"_s + rows + u"</ТаблСчФакт>"_s);
    QString error;
    ASSERT_TRUE(Save_Text(text, file, error)) << qPrintable(error);
    // Made today, the УКД carries 5.02: its schema is the published 5.01 one of 2018 that lists the 20% rates.
    ASSERT_FALSE(DeriveSchema502(
        home, u"ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"_s)
                     .isEmpty());

    TDocumentServices env = HandingOver(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    QPointer<TFrm_InvoiceKORSFAKT> window = new TFrm_InvoiceKORSFAKT(env);
    window->show();
    // The type is worked out from the file and kept, because the handed-over document must name
    // the same one as its parent's type.
    const DocKind type = Get_PrimeDocType(file, DocKinds::None);
    ASSERT_TRUE(window->ReadFileInvoice(file, type, error)) << qPrintable(error);
    ASSERT_EQ(window->DBGridEh1->rowCount(), int(std::size(source)));
    // The page shows the signer the file carries: the source's, not the profile's "Директор".
    EXPECT_EQ(window->findChild<QLineEdit*>(u"Signer_UserStatus"_s)->text(), u"Генеральный директор"_s);

    const auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); };
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport. An
    // ASSERT in a lambda leaves only the lambda, which is why calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto pickRow = [&](int row) {
        QTableWidget* grid = window->DBGridEh1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
        ASSERT_EQ(grid->currentRow(), row);
    };
    const auto typeInto = [&](const QString& field, const QString& typed) {
        auto* edit = window->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr);
        click(edit);
        // Selecting everything first makes the typed text replace the old value instead of being
        // added to it. Key clicks also emit textEdited, which setText would not.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    };
    auto* refresh = window->findChild<QPushButton*>(u"btnRefreshData"_s);
    ASSERT_NE(refresh, nullptr);

    // A count that is no number is refused naming its row, which becomes current with the count in focus.
    ASSERT_NO_FATAL_FAILURE(pickRow(2));
    ASSERT_NO_FATAL_FAILURE(typeInto(u"count2"_s, u"5 x"_s));
    // Moving away leaves the wrong count in a row that is not current, so the refresh has to check
    // all rows and come back to this one. Index 2 is named as row 3 in the message.
    ASSERT_NO_FATAL_FAILURE(pickRow(0));
    click(refresh);
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification),
        QStringList {u"Проверка корректности формы | Товары, строка 3, «Количество»: «5 x» — не число"_s});
    EXPECT_EQ(window->DBGridEh1->currentRow(), 2);
    EXPECT_EQ(window->focusWidget(), window->findChild<QLineEdit*>(u"count2"_s));
    // Puts back the count the source has. The row has now been typed into but holds its original
    // value, and must come out without any difference.
    ASSERT_NO_FATAL_FAILURE(typeInto(u"count2"_s, u"5"_s));

    ASSERT_NO_FATAL_FAILURE(pickRow(changed));
    ASSERT_NO_FATAL_FAILURE(typeInto(u"count2"_s, u"2"_s));
    click(refresh);
    // 2 × 33.335 at 10/110 is 66.67 with its tax 6.06 inside.
    EXPECT_EQ(window->findChild<QLineEdit*>(u"summa_product_with_nds2"_s)->text(), u"66.67"_s);
    // The decreases are taken from the rounded amounts: 100.01 - 66.67 = 33.34 with tax, 90.92 -
    // 60.61 = 30.31 without, 9.09 - 6.06 = 3.03 of tax. The parts add up: 30.31 + 3.03 = 33.34.
    EXPECT_EQ(window->findChild<QLineEdit*>(u"summa_product_with_nds_m"_s)->text(), u"33.34"_s);
    EXPECT_EQ(window->findChild<QLineEdit*>(u"summa_without_nds_m"_s)->text(), u"30.31"_s);
    EXPECT_EQ(window->findChild<QLineEdit*>(u"summa_nds_m"_s)->text(), u"3.03"_s);
    // The refresh was pressed for another row; this one must keep the source's 110.01 and get no
    // difference entered.
    ASSERT_NO_FATAL_FAILURE(pickRow(1));
    EXPECT_EQ(window->findChild<QLineEdit*>(u"summa_product_with_nds2"_s)->text(), u"110.01"_s);
    EXPECT_TRUE(window->findChild<QLineEdit*>(u"summa_product_with_nds_p"_s)->text().isEmpty());

    // The source names no address of the buyer, which the correction's schema asks for.
    ASSERT_NO_FATAL_FAILURE(typeInto(u"Customer_region_id"_s, u"50"_s));
    ASSERT_NO_FATAL_FAILURE(typeInto(u"KORSFAKT_Number"_s, u"20"_s));
    window->KORSFAKT_DT->setDate(QDate(2024, 5, 20));
    // Creation is refused without a basis, as the test above shows, so the basis page is opened
    // and its button pressed before sending.
    window->PagesLower->setCurrentIndex(1);
    click(window->findChild<QPushButton*>(u"sBitBtn3"_s));
    click(window->chk_SendDoc);
    click(window->btn_DocCreate);
    ASSERT_EQ(handed.size(), 1) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n')
        + noteTexts(TRecordingNotifier::Kind::Notification).join(u'\n'));
    EXPECT_EQ(handed.first().ParentType, type);

    TKORSCHFDOPPR written;
    // The file is read back into the schema's structure, so the checks below concern what was
    // written and not what the window shows.
    ASSERT_TRUE(KORSCHFDOPPR_Read(handed.first().FileAddress, written, error)) << qPrintable(error);
    EXPECT_EQ(written.ВерсФорм, u"5.02"_s);
    ASSERT_EQ(written.Подписант.size(), 1u);
    // The post comes from the source's signer; the profile's "Директор" must not replace it in the
    // file.
    EXPECT_EQ(written.Подписант[0].ЮЛ.Должн, u"Генеральный директор"_s);
    // Amounts are compared as exact numbers, so "50" and "50.00" count as equal. Counts and prices
    // are compared as text below, where the spelling itself must survive.
    const auto amount = [](const QString& t) { return ExactDecimal::ParseOrZero(t); };
    const std::vector<TKORSCHFDOPPR_Item>& items = written.ТаблКСчФ.СведТов;
    ASSERT_EQ(items.size(), std::size(source));
    for (int i = 0; i < int(items.size()); ++i) {
        const auto& s = source[i];
        const TKORSCHFDOPPR_Item& item = items[size_t(i)];
        SCOPED_TRACE(qPrintable(item.НалСт.После));
        // As the source wrote them: "3", not "3.00".
        EXPECT_EQ(item.КолТов.До, s.count);
        EXPECT_EQ(item.ЦенаТов.До, s.price);
        EXPECT_EQ(item.ЦенаТов.После, s.price);
        EXPECT_EQ(item.НалСт.После, s.rate);
        EXPECT_EQ(amount(item.СтТовБезНДС.До), amount(s.without));
        EXPECT_EQ(amount(item.СтТовУчНал.До), amount(s.with));
        if (i == changed) {
            EXPECT_EQ(item.КолТов.После, u"2"_s);
            // 66.67 × 10/110 gives 6.0609, rounded to 6.06, and 66.67 - 6.06 = 60.61. The loop
            // then skips the checks for untouched rows.
            EXPECT_EQ(amount(item.СтТовБезНДС.После), amount(u"60.61"_s));
            EXPECT_EQ(amount(item.СумНал.После), amount(u"6.06"_s));
            EXPECT_EQ(amount(item.СтТовУчНал.После), amount(u"66.67"_s));
            continue;
        }
        if (i == 2) {
            // 5 × 10 at 0% again, typed back after the refusal.
            EXPECT_EQ(item.КолТов.После, u"5"_s);
        } else {
            EXPECT_EQ(item.КолТов.После, s.count);
        }
        // Untouched: the after-values are the before-values and every difference is nought.
        for (const XString3* x : {&item.СтТовБезНДС, &item.СумНал, &item.СтТовУчНал}) {
            // Before and after are compared as text, so a mere change of spelling fails too; the
            // differences are compared as numbers, whatever way nought is written.
            EXPECT_EQ(x->После, x->До);
            EXPECT_EQ(amount(x->Ум), ExactDecimal());
            EXPECT_EQ(amount(x->Увел), ExactDecimal());
        }
    }
    for (const TSumDelta* total : {&written.ТаблКСчФ.ВсегоУвел, &written.ТаблКСчФ.ВсегоУм}) {
        // Holds for the increase and the decrease line separately: the amount without tax plus the
        // tax must equal the amount with tax, with no rounding remainder.
        EXPECT_EQ(amount(total->СтТовБезНДСВсего) + amount(total->СумНал), amount(total->СтТовУчНалВсего));
    }
    // Only one row changed, and downwards, so the total decrease equals that row's own figures and
    // the total increase is nought.
    EXPECT_EQ(amount(written.ТаблКСчФ.ВсегоУм.СтТовУчНалВсего), amount(u"33.34"_s));
    EXPECT_EQ(amount(written.ТаблКСчФ.ВсегоУм.СтТовБезНДСВсего), amount(u"30.31"_s));
    EXPECT_EQ(amount(written.ТаблКСчФ.ВсегоУм.СумНал), amount(u"3.03"_s));
    EXPECT_EQ(amount(written.ТаблКСчФ.ВсегоУвел.СтТовУчНалВсего), ExactDecimal());
}

} // namespace

// Choosing rows changes nothing: the window filled from the source closes at once. A value typed into a row that
// is no longer the current one is still typed work, which Escape asks about before it is lost.
TEST_F(KorsfaktWindow, AsksBeforeATypedRowIsLost)
{
    QString error;
    const QString source = home.path(SellerName());
    // Written once; each window opened below reads this same file, so the second starts from the
    // source's values again.
    ASSERT_TRUE(Save_Text(Get_Text(Data(SellerName())).replace(u"НалСт=\"20%\""_s, u"НалСт=\"18%\""_s), source, error));
    const QString question = TCloseQuestion::Question();
    const auto open = [&] {
        QPointer<TFrm_InvoiceKORSFAKT> window = new TFrm_InvoiceKORSFAKT(HandingOver(QDateTime::currentDateTime()));
        window->show();
        window->activateWindow();
        // The test depends on keyboard focus, so it waits until the window is active before
        // sending it keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(window->ReadFileInvoice(source, DocKind::FromStored(21), error)) << qPrintable(error);
        return window;
    };
    const auto pickRow = [](TFrm_InvoiceKORSFAKT* window, int row) {
        QTableWidget* grid = window->DBGridEh1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
        ASSERT_EQ(grid->currentRow(), row);
    };
    const auto gone = [](const QPointer<TFrm_InvoiceKORSFAKT>& window) {
        // Polls as the sending test does: deferred deletions are delivered each time, and null
        // means the window has really been freed, not just hidden.
        return WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        });
    };

    QPointer<TFrm_InvoiceKORSFAKT> window = open();
    ASSERT_NO_FATAL_FAILURE(pickRow(window, 2));
    // Each choice loads another row into the fields under the grid; that filling must not count as
    // the user's typing, or Escape would ask.
    ASSERT_NO_FATAL_FAILURE(pickRow(window, 1));
    QTest::keyClick(window->DBGridEh1, Qt::Key_Escape);
    EXPECT_TRUE(gone(window));
    EXPECT_FALSE(dialogs.Texts(Dialogs::Kind::Confirm).contains(question));

    window = open();
    ASSERT_NO_FATAL_FAILURE(pickRow(window, 1));
    // The unit code, which the goods grid does not show.
    auto* unit = window->findChild<QLineEdit*>(u"okei_id2"_s);
    QTest::mouseClick(unit, Qt::LeftButton);
    unit->selectAll();
    QTest::keyClicks(unit, u"778"_s);
    // Leaving the row puts other values into the fields, so the typed code survives only if it was
    // stored with its row.
    ASSERT_NO_FATAL_FAILURE(pickRow(window, 0));
    dialogs.Cancel();
    QTest::keyClick(window->DBGridEh1, Qt::Key_Escape);
    // Had the window been scheduled for deletion, this would carry it out; only then does the
    // check that it still exists mean something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm), QStringList {question});
    // Row 0 is current by now, yet the code typed into row 1 is held in the form's data.
    EXPECT_EQ(window->Form().rows[1].okei_id2, u"778"_s);
    dialogs.Accept();
    // Closing by close() asks the same question as Escape. With the first one refused and this one
    // accepted, the script has recorded it twice.
    window->close();
    EXPECT_TRUE(gone(window));
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm), QStringList(2, question));
}
