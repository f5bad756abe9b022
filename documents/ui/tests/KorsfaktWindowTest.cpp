#include "ServicesStub.h"
#include "TDateField.h"
#include "TFrm_DocViewer.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "ViewerFixture.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

using Control = TFrm_DocViewer::Control;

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
    void SetUp() override
    {
        ViewerTest::SetUp();
        QV_NEEDS_SHARED_DATA();
        home.copyShared(
            u"fns/xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s, u"xsd/ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd"_s);
        // The author of the fixture is an own participant: the invoice was authored here.
        dm->IDUsers = u"'2vq1001'"_s;
        ClientDataSet& users = dm->Awp.CDS_Users();
        users.Close();
        users.ClearFieldDefs();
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
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFrm_InvoiceKORSFAKT*>(w))
                delete w;
        }
        ViewerTest::TearDown();
    }
};

TEST_F(KorsfaktWindow, TheViewerOpensItWithTheSource)
{
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, QByteArray("sig"));
    TFrm_DocViewer viewer(*program, Views().ViewerServices());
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
    EXPECT_EQ(window->edtParentDoc_GUID->text(), SellerGuid());
    EXPECT_EQ(window->edtParentDocType->value(), 21);
    EXPECT_EQ(window->DBGridEh1->rowCount(), 3);
    EXPECT_EQ(window->findChild<QLineEdit*>(u"Signer_Family"_s)->text(), u"Иванов"_s);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    window->resize(1100, 820);
    Shot(*window, u"korsfakt.png"_s);
    if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR")) {
        for (int page = 1; page < window->PagesLower->count(); ++page) {
            window->PagesLower->setCurrentIndex(page);
            Shot(*window, u"korsfakt-page"_s + QString::number(page) + u".png"_s);
        }
    }
}

TEST_F(KorsfaktWindow, AFailedReadingIsShownByTheViewer)
{
    TFrm_DocViewer::Services services;
    services.createCorrection = [](const QString&, DocKind, QString& error) {
        error = u"Не удалось прочитать файл"_s;
        return false;
    };
    const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, QByteArray("sig"));
    TFrm_DocViewer viewer(*program, services);
    viewer.ShowHTML(card(stored), u"<html><body></body></html>"_s);
    viewer.btnCreateKORSFAKTClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), QStringList {u"Не удалось прочитать файл"_s});

    // Without the service the button never shows.
    TFrm_DocViewer bare(*program);
    bare.SetButtonVisible(IDocViewer::Button::btnCreateKORSFAKT, true);
    bare.show();
    EXPECT_FALSE(bare.ButtonShown(Control::btnCreateKORSFAKT));
}

TEST_F(KorsfaktWindow, EditRefreshAndSend)
{
    TDocumentServices env = program->Documents;
    QList<TCF1Document> handed;
    TServicesStub hooks;
    hooks.handOver = [&](const TCF1Document& d, QString&, QString&) {
        handed << d;
        return true;
    };
    env.handOver = &hooks;
    env.now = [] { return QDateTime(QDate(2019, 7, 18), QTime(10, 0)); };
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
    ASSERT_TRUE(Save_Text(Get_Text(Data(SellerName())).replace(u"НалСт=\"20%\""_s, u"НалСт=\"18%\""_s), source, error));
    ASSERT_TRUE(window->ReadFileInvoice(source, DocKind(21), error)) << qPrintable(error);

    // The after count of the first row, then "Обновить суммы".
    window->DBGridEh1->setCurrentCell(0, 1);
    auto* count2 = window->findChild<QLineEdit*>(u"count2"_s);
    ASSERT_NE(count2, nullptr);
    count2->setText(u"38"_s);
    emit count2->textEdited(u"38"_s);
    window->btnRefreshDataClick();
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
    emit window->BasisAdjustments->itemDelegateForColumn(1)->commitData(basisDate);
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
    ASSERT_EQ(handed.size(), 1) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    EXPECT_EQ(handed.first().PrimeDocType, DocKind(26));
    EXPECT_EQ(handed.first().ParentGUID, SellerGuid());
    EXPECT_TRUE(handed.first().FileAddress.startsWith(dm->TempDir));
    // Handed over: the window closes (and frees itself).
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

} // namespace
