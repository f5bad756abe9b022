// The act of works 5.01 page: the shipped templates filled from the executor title, with and without the
// customer's title; the work groups and their totals; the signer blocks; the dispatch of type 33.

#include "ActPrint.h"
#include "DocumentView.h"

#include "Cp1251.h"
#include "PrintTestUtil.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QFile>
#include <QRegularExpression>

#include <tuple>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PrintTest::kAct;
using PrintTest::Keys;
using PrintTest::ShippedTemplate;

namespace {

// The executor fixture changed by `change`, written under the temporary folder.
QString ExecutorWith(const TempHome& home, const std::function<void(TREZRUISP&)>& change)
{
    // `r` is a local record, so `change` may clear or replace whatever it likes in it. The next
    // call starts from the fixture's values again.
    TREZRUISP r = kAct.seller();
    change(r);
    return PrintTest::SaveTitle(home, r, REZRUISP_Save);
}

// Returns the page alone; the record that REZRUISPToHTML fills is dropped. A failed render is
// reported with the reader's error but does not stop the test, so the caller's own comparison then
// runs on an empty page.
QString Render(const QString& executorFile, const TREZRUZAK& customer, const QString& templ)
{
    TREZRUISP record;
    QString page, error;
    EXPECT_TRUE(REZRUISPToHTML(executorFile, templ, page, record, customer, error)) << error.toStdString();
    return page;
}

} // namespace

// The shipped templates, with every key the renderer knows added, leave no key on any page.
TEST(ActPrint, PagesLeaveNoKeyWithOrWithoutTheCustomersTitle)
{
    TempHome home;
    // The same fixture with the exchange rate, contract identifier, operation kind, thing handover
    // and correction emptied. These are the values whose keys could be left standing when there is
    // nothing to put in them.
    const QString sparse = ExecutorWith(home, [](TREZRUISP& r) {
        r.СвДокПРУ.ДенИзм.КурсВал.clear();
        r.СвДокПРУ.СодФХЖ1.ИдГосКон.clear();
        r.СвДокПРУ.СодФХЖ1.ВидОперации.clear();
        r.СодФХЖ2.СвПерВещи = {};
        r.СвДокПРУ.ИспрДокПРУ = {};
    });
    // Appended to each template so that these keys are on the page whether or not the shipped
    // template uses them. One that the renderer failed to fill or blank would remain and be listed
    // by the Keys check.
    const QString extra = u"#TextInfo##КодОКВ##НаимОКВ##КурсВал##ИдГосКон##ВидОперации#"_s;
    struct Case
    {
        const char* what;
        QString file;
        TREZRUZAK customer;
        bool customerSigner;
    };
    // Only the second case passes a customer's title, so `customerSigner` tells both what must
    // appear and what must not.
    const Case cases[] = {
        {"no_customer_title", kAct.sellerFile, {}, false},
        {"customer_title", kAct.sellerFile, kAct.buyer(), true},
        {"blocks_left_unset", sparse, {}, false},
    };
    for (const QString& name : {u"REZRUISP.cpl"_s, u"REZRUISP.simple.cpl"_s}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name.toStdString() + " " + c.what);
            const QString page = Render(c.file, c.customer, ShippedTemplate(name) + extra);
            EXPECT_EQ(Keys(page), QStringList());
            EXPECT_TRUE(page.contains(u"АКТ № А-17 от 01.03.2024"_s));
            EXPECT_TRUE(page.contains(u"Диагностика"_s));
            EXPECT_TRUE(page.contains(u"Выезд к заказчику"_s));
            EXPECT_TRUE(page.contains(u"Объект=Склад"_s));
            EXPECT_TRUE(page.contains(u"Иванов Иван Иванович"_s));
            EXPECT_TRUE(page.contains(u"560.5"_s)); // 360.00 + 200.50
            // Comparing with the flag checks both directions: the customer's signer and date must
            // be there with his title and must be absent without it. The caption about signing
            // invoices is the reverse, since it stands in only when there is no customer's title.
            EXPECT_EQ(page.contains(u"Сергеев Иван Иванович"_s), c.customerSigner);
            EXPECT_EQ(page.contains(u"03.03.2024"_s), c.customerSigner);
            EXPECT_TRUE(page.contains(u"лицо, ответственное за подписание счетов-фактур"_s) != c.customerSigner);
        }
    }
}

// Compares whole pages made from a tiny template, so a wrong repeat, order or separator shows as
// well as a wrong value.
TEST(ActPrint, GroupsTotalsAndSignerBlocks)
{
    // Braces mark one work group, square brackets one work and round brackets one signer, which
    // makes the nesting readable in the expected text. The group section is cut out and its
    // repeats go to `#Table#`; within it the works go to `#Работа#`. The two signer sections are
    // repeated where they stand.
    const QString templ = u"<TemplateHTMLTable>{#НачРаботСтр#|#КонРаботСтр#|<Works>[#НаимРабот#]</Works>#Работа#"
                          u"|#СтБезНДСИт#}</TemplateHTMLTable>#Table#=#Итого.СтБезНДСИт#/#Итого.СумНДСИт#/"
                          u"#Итого.СтУчНДСВс#|<Заказчик.Подписант>(#ОблПолн#;#Статус#;#Подписант.ФИО#;#ExtInfo#)"
                          u"</Заказчик.Подписант>|<Исполнитель.Подписант>(#Подписант.ФИО#;#Подписант.Должность#;"
                          u"#ExtInfo#)</Исполнитель.Подписант>"_s;
    const QString start = u"Начало периода выполнения работ (оказания услуг): <b>"_s;
    const QString end = u"Окончание периода выполнения работ (оказания услуг): <b>"_s;
    struct Case
    {
        const char* what;
        std::function<void(TREZRUISP&)> change;
        TREZRUZAK customer;
        QString page;
    };
    // Without a customer's title the section is still printed once: the default caption fills the
    // first of the four fields and the other three are empty, hence three semicolons in a row.
    const QString noCustomer = u"(лицо, ответственное за подписание счетов-фактур;;;)"_s;
    const QString executorSigner
        = u"(Иванов Иван Иванович;Директор;<b>ИНН ЮЛ:</b> 7701234567 <b>организация:</b> ООО &quot;Мастер&quot;)"_s;
    // Each total is the sum of its own group field and is not worked out from the others: 300.00 +
    // 300.00 gives 600.00, while 120.00 and 560.50 come from the tax and with-tax fields.
    const Case cases[] = {
        {"two_groups_of_three_works", [](TREZRUISP&) {}, {},
            u"{"_s + start + u"01.02.2024</b>|"_s + end + u"15.02.2024</b>|[Диагностика][Ремонт][Наладка]|300.00}{"_s
                + start + u"16.02.2024</b>|"_s + end
                + u"29.02.2024</b>|[Уборка][Вывоз][Отчёт]|300.00}=600.00/120.00/560.50|"_s + noCustomer + u"|"_s
                + executorSigner},
        {"comma_total_counts_zero_and_period_ends_alone",
            [](TREZRUISP& r) {
                // A reference, so the edits below reach the record that is saved.
                std::vector<TDescriptionWorkPerformed>& g = r.СвДокПРУ.СодФХЖ1.ОписРабот;
                g[0].СтБезНДСИт = u"100.50"_s;
                g[0].КонРабот.clear();
                // The decimal comma is not read as a number: the group still prints 200,25 as
                // written, but it adds zero, so the total is 100.50 + 0 = 100.50.
                g[1].СтБезНДСИт = u"200,25"_s;
                // An empty date drops its whole caption, not just the date. Group 0 loses its end
                // and group 1 its start, leaving nothing between the bars.
                g[1].НачРабот.clear();
                // Without works the group prints an empty list, yet the tax totals stay 120.00 and
                // 560.50, because the totals are taken from the group's fields and not from its
                // works.
                g[1].Работа.clear();
            },
            {},
            u"{"_s + start + u"01.02.2024</b>||[Диагностика][Ремонт][Наладка]|100.50}{|"_s + end
                + u"29.02.2024</b>||200,25}=100.50/120.00/560.50|"_s + noCustomer + u"|"_s + executorSigner},
        {"customer_signers_and_person_details",
            [](TREZRUISP& r) {
                // These two replace the fixture's signer, so the executor section repeats twice.
                // Neither has a position, and the empty third part of each name leaves the blank
                // after the second, as in "Петров Пётр ".
                TREZRUISP_Signers ip;
                ip.ИП = {u"500100732259"_s, u"ОГРНИП 304"_s, {}, {u"Петров"_s, u"Пётр"_s, {}}};
                TREZRUISP_Signers fl;
                fl.ФЛ = {u"50010073226"_s, u"паспорт"_s, {u"Белов"_s, u"Борис"_s, {}}};
                r.Подписант = {ip, fl};
                // With no groups nothing stands before the equals sign, and the totals are printed
                // as 0.00 rather than left empty.
                r.СвДокПРУ.СодФХЖ1.ОписРабот.clear();
            },
            kAct.buyer(),
            u"=0.00/0.00/0.00|(лицо, совершившее сделку, операцию;работник организации;Сергеев Иван Иванович;<b>ИНН "
            u"ЮЛ:</b> "
            u"5009876546 <b>организация:</b> АО &quot;Заказ и Ко&quot;)|(Петров Пётр ;;<b>ИНН ИП:</b> 500100732259 "
            u"<b>сведения о гос.регистрации:</b>: ОГРНИП 304)(Белов Борис ;; <b>иные сведения:</b> паспорт)"_s},
    };
    TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Render(ExecutorWith(home, c.change), c.customer, templ), c.page);
    }
}

// Every amount of the page has its kopecks, whether the file wrote them or not.
TEST(ActPrint, AmountsArePrintedWithTwoDecimals)
{
    TempHome home;
    const QString executor = ExecutorWith(home, [](TREZRUISP& r) {
        std::vector<TDescriptionWorkPerformed>& groups = r.СвДокПРУ.СодФХЖ1.ОписРабот;
        // One group is kept so that its totals are also the page's totals and both places can be
        // checked against the same numbers.
        groups.resize(1);
        groups[0].Работа.resize(2);
        TREZRUISP_Work& first = groups[0].Работа[0];
        // The values have one, two or no decimals: 93.3 must become 93.30, 18.66 must stay, and
        // 200 and 0 below must become 200.00 and 0.00.
        std::tie(first.СтоимБезНДС, first.СумНДС, first.СтоимУчНДС) = std::tuple(u"93.3"_s, u"18.66"_s, u"111.96"_s);
        TREZRUISP_Work& second = groups[0].Работа[1];
        std::tie(second.СтоимБезНДС, second.СумНДС, second.СтоимУчНДС) = std::tuple(u"200"_s, u"0"_s, u"200"_s);
        // Set to the sums of the two works, 93.3 + 200 = 293.3 and 111.96 + 200 = 311.96, because
        // the page takes group totals from the file.
        std::tie(groups[0].СтБезНДСИт, groups[0].СумНДСИт, groups[0].СтУчНДСИт)
            = std::tuple(u"293.3"_s, u"18.66"_s, u"311.96"_s);
    });
    const QString templ = u"<TemplateHTMLTable>{<Works>[#СтоимБезНДС#/#СумНДС#/#СтоимУчНДС#]</Works>#Работа#"
                          u"|#СтБезНДСИт#/#СумНДСИт#/#СтУчНДСИт#}</TemplateHTMLTable>#Table#=#Итого.СтБезНДСИт#/"
                          u"#Итого.СумНДСИт#/#Итого.СтУчНДСВс#"_s;
    EXPECT_EQ(Render(executor, {}, templ),
        u"{[93.30/18.66/111.96][200.00/0.00/200.00]|293.30/18.66/311.96}=293.30/18.66/311.96"_s);
}

// Puts markup and a key into values of the executor title and expects both shipped templates to
// show them as plain text.
TEST(ActPrint, DocumentValuesShowAsText)
{
    TempHome home;
    const QString executor = ExecutorWith(home, [](TREZRUISP& r) {
        r.СвДокПРУ.СодФХЖ1.Исполнитель.ИдСв.СвОрг.СвЮЛ.НаимОрг = u"<script>alert(1)</script>"_s;
        r.СвДокПРУ.СодФХЖ1.ОписРабот[0].Работа[0].НаимРабот = u"<img src=x onerror=alert(1)>"_s;
        // Ten characters long, like 01.02.2024, so its length alone does not tell it from a date.
        // The page prints the period's start inside its own bold tag, so an unescaped value would
        // show as two opening tags in a row, which is looked for below.
        r.СвДокПРУ.СодФХЖ1.ОписРабот[0].НачРабот = u"<b>0102024"_s;
        // A document number spelled like a template key. It must neither be filled in as one nor
        // remain on the page as one, which the empty Keys list checks.
        r.СвДокПРУ.ИдентДок.НомДокПРУ = u"#ИдФайл#"_s;
        r.Подписант[0].ЮЛ.НаимОрг = u"</td><iframe>"_s;
    });
    for (const QString& name : {u"REZRUISP.cpl"_s, u"REZRUISP.simple.cpl"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString page = Render(executor, kAct.buyer(), ShippedTemplate(name));
        PrintTest::ExpectInjectedValuesShownAsText(page);
        EXPECT_FALSE(page.contains(u"<b><b>"_s));
        EXPECT_EQ(Keys(page), QStringList());
    }
}

TEST(ActPrint, UnreadableExecutorTitleGivesNoPage)
{
    TempHome home;
    // Filled beforehand so that the last check can tell a page left alone from one that was
    // cleared.
    QString page = u"untouched"_s;
    TREZRUISP record;
    QString error;
    EXPECT_FALSE(
        REZRUISPToHTML(home.path(u"missing.xml"_s), ShippedTemplate(u"REZRUISP.cpl"_s), page, record, {}, error));
    EXPECT_EQ(error, u"Не найден файл: "_s + home.path(u"missing.xml"_s));
    EXPECT_EQ(page, u"untouched"_s);
}

namespace {

// Stands in for the real viewer: it keeps the last HTML and the button states for the test to read
// and displays nothing.
class RecordingViewer : public IDocViewer
{
public:
    void SetButtonVisible(Button button, bool visible) override { visible_[static_cast<int>(button)] = visible; }
    bool ButtonVisible(Button button) const override { return visible_[static_cast<int>(button)]; }
    void ShowHTML(const TDocument&, const QString& html) override { page = html; }
    void Show() override { }
    void btnCheckCMSClick() override { }

    // Indexed by the Button value. The mixed start lets the test notice a view that shows one of
    // the first three buttons or hides the fourth.
    bool visible_[4] = {false, false, false, true};
    QString page;
};

} // namespace

// The act's view: the customer's title as the answer fills the customer's part, a clarification notice gets
// its banner, no answer button is touched and the times are reported.
TEST(ActPrint, DispatchOfTheExecutorTitle)
{
    TempHome home;
    TTemplates templates;
    templates.REZRUISP = u"<body>АКТ #НомДокПРУ# #Заказчик.Дата# <Заказчик.Подписант>(#Подписант.ФИО#)"
                         u"</Заказчик.Подписант></body>"_s;
    // The counter and the viewer are captured by reference in the callbacks, so they are declared
    // before `views` and outlive it.
    int banners = 0;
    std::shared_ptr<RecordingViewer> viewer;
    TDocumentViews views {TViewEnvironment {&templates, [] { return QString(); },
        [&viewer] {
            // Each call makes a new viewer and shares it with the test, which reads the page from
            // it once the view has returned.
            viewer = std::make_shared<RecordingViewer>();
            return viewer;
        },
        [&banners](const TDocument&, QString& page) {
            // The count shows how often the banner was asked for, and the prefix shows that the
            // change made here reaches the viewer.
            ++banners;
            page.prepend(u"[banner]"_s);
        }}};
    const auto copy = [&home](const QString& from) {
        const QString to = home.path(QFileInfo(from).fileName());
        // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    };
    const QString executor = copy(kAct.sellerFile);
    const QString notice = home.path(u"DP_UVUTOCH_2VQ1_2VQ2_20240304_x.xml"_s);
    {
        // The inner block closes the file at its end, so the notice is fully written before a view
        // reads it.
        QFile f(notice);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header declares windows-1251, so the Cyrillic part has to be encoded to match; the
        // header itself is plain ASCII.
        f.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            + Cp1251::encode(u"<Файл ИдФайл=\"DP_UVUTOCH_2VQ1_2VQ2_20240304_x\" ВерсФорм=\"1.02\">"
                             u"<Документ КНД=\"1115113\"/></Файл>"_s));
    }
    struct Case
    {
        const char* what;
        QString answer;
        QString page;
        int banners;
    };
    // The two blanks after the number surround an empty customer's date, and the empty brackets
    // are the signer section without a name. A notice as the answer leaves the customer's part
    // like that too, and only adds the banner.
    const Case cases[] = {
        {"no_answer", {}, u"<body>АКТ А-17  ()</body>"_s, 0},
        {"customer_title", copy(kAct.buyerFile), u"<body>АКТ А-17 03.03.2024 (Сергеев Иван Иванович)</body>"_s, 0},
        {"clarification_notice", notice, u"[banner]<body>АКТ А-17  ()</body>"_s, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is shared by all cases, so it starts from zero for each.
        banners = 0;
        TDocument doc;
        doc.AnswerFilePath = c.answer;
        QString info;
        ASSERT_TRUE(views.DocumentView(executor, doc, info)) << qPrintable(info);
        EXPECT_EQ(doc.FILETYPE, DocKind::FromStored(33));
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->page, c.page);
        EXPECT_EQ(banners, c.banners);
        // The durations differ from run to run, so only the two captions, their order and the line
        // break between them are fixed.
        static const QRegularExpression timing(
            u"^Создание документа: \\d+ мсек\r\nОтображение документа: \\d+ мсек$"_s);
        EXPECT_TRUE(timing.match(info).hasMatch()) << qPrintable(info);
        // No button is set by this view: they stay as the viewer had them.
        EXPECT_FALSE(viewer->visible_[0]);
        EXPECT_FALSE(viewer->visible_[1]);
        EXPECT_FALSE(viewer->visible_[2]);
        EXPECT_TRUE(viewer->visible_[3]);
    }
    const TViewKind* kind = TDocumentViews::Find(DocKind::FromStored(33));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(QString::fromUtf16(kind->view), u"REZRUISPView"_s);
    EXPECT_EQ(QString::fromUtf16(kind->mainTemplate), u"REZRUISP"_s);
    EXPECT_TRUE(kind->timing);
    EXPECT_FALSE(kind->agree);
}

// The executor's text information (ИнфПолФХЖ1) is read from the file, and the customer's acceptance
// (operation, date, received thing, text information) reaches the customer's block.
TEST(ActPrint, ExecutorsTextInformationAndCustomersAcceptanceShow)
{
    TempHome home;
    // The block is added to the file's text instead of through the record and REZRUISP_Save, so
    // the reader is tested on markup that the writer did not produce.
    QString text = Get_Text(kAct.sellerFile);
    const QString close = u"</СодФХЖ1>"_s;
    // Without the closing tag the replacement would change nothing, and the test would fail later
    // for a less obvious reason.
    ASSERT_TRUE(text.contains(close));
    text.replace(close,
        u"<ИнфПолФХЖ1 ИдФайлИнфПол=\"1A2B3C4D-0000-4000-8000-0000000000AA\"><ТекстИнф Идентиф=\"Смета\" "
        "Значен=\"С-5\"/></ИнфПолФХЖ1>"_s
            + close);
    const QString path = home.path(u"DP_REZRUISP_info.xml"_s);
    QString error;
    ASSERT_TRUE(Save_Text(text, path, error)) << error.toStdString();

    TREZRUISP read;
    ASSERT_TRUE(REZRUISP_Read(path, read, error)) << error.toStdString();
    // The list is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(read.СвДокПРУ.СодФХЖ1.ИнфПолФХЖ1.Идентиф.has_value());
    EXPECT_EQ(*read.СвДокПРУ.СодФХЖ1.ИнфПолФХЖ1.Идентиф, QStringList {u"Смета"_s});

    const QString page = Render(path, kAct.buyer(), ShippedTemplate(u"REZRUISP.cpl"_s));
    EXPECT_TRUE(page.contains(u"Идентификатор файла с доп.сведениями: 1A2B3C4D-0000-4000-8000-0000000000AA"_s));
    EXPECT_TRUE(page.contains(u"Смета=С-5"_s)) << "the block is no longer blank";
    // The parts of the acceptance are joined by semicolons in this order. The expected text stops
    // after the last caption, so what follows it is not checked here.
    EXPECT_TRUE(page.contains(
        u"Работы приняты без претензий; дата приёмки: 02.03.2024; получение вещи: дата получения 02.03.2024 Отчёт "
        "получен; доп.сведения: "_s))
        << "the customer's acceptance";
    // The same executor file without the customer's title: the acceptance caption must disappear,
    // which shows that it comes from that title and not from the template.
    const QString without = Render(path, TREZRUZAK(), ShippedTemplate(u"REZRUISP.cpl"_s));
    EXPECT_FALSE(without.contains(u"дата приёмки"_s));
}
