// The TORG-12 5.01 page: the shipped template filled from the seller title, with and without the buyer's
// answer, with answers that are not a buyer title or cannot be read.

#include "Unit_FNSFormatsConverters.h"

#include "Cp1251.h"
#include "PrintTestUtil.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PrintTest::Keys;
using PrintTest::kTorg;
using PrintTest::ShippedTemplate;

namespace {

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves this function alone, and
// the calling test goes on.
void WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The declaration is plain ASCII, so it can be joined as bytes to the encoded text and still
    // agree with the encoding it names.
    f.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + Cp1251::encode(text));
}

// The shipped template with the keys it leaves to other layouts: every key the renderer knows or blanks.
QString Probe()
{
    return ShippedTemplate(u"TOVTORG.cpl"_s)
        + u"#Продавец.ДатаПер##Продавец.ИнфПолФХЖ1##СвЛицПер.Должность##СвЛицПер.ИныеСвед##СвЛицПер.ФИО#"
          u"#Покупатель.ДатаПер##Покупатель.ИнфПолФХЖ1##TextInfo##Подписанты#"_s;
}

// The result of one rendering. A filled error does not mean that ok is false: an unreadable buyer
// title leaves its text here beside a finished page.
struct Rendered
{
    bool ok = false;
    QString page;
    QString error;
};

// Calls the converter with a record of its own and frees it before returning, so a test gets the
// page, the result and the error and has nothing to release.
Rendered Render(const QString& seller, const QString& answer, const QString& templ = Probe())
{
    Rendered r;
    TTOVTORGPR record;
    r.ok = TOVTORGToHTML(seller, templ, r.page, record, answer, r.error);
    TOVTORGPR_Free(record);
    return r;
}

// The seller fixture changed by `change`, written under the temporary folder.
QString SellerWith(const TempHome& home, const std::function<void(TTOVTORGPR&)>& change)
{
    // The change is made on a local copy and saved as a file, so the converter meets it through
    // its reader, as it would a received title.
    TTOVTORGPR r = kTorg.seller();
    change(r);
    return PrintTest::SaveTitle(home, r, TOVTORGPR_Save);
}

} // namespace

TEST(Torg12Print, AnswersOfEveryKindLeaveNoKey)
{
    TempHome home;
    const QString notice = home.path(u"DP_UVUTOCH_2VQ1_2VQ2_20240203_x.xml"_s);
    // A clarification notice carries a Документ too; read as a buyer title it would show as goods received.
    WriteFile(notice,
        u"<Файл ИдФайл=\"DP_UVUTOCH_2VQ1_2VQ2_20240203_x\" ВерсФорм=\"1.02\"><Документ КНД=\"1115113\" "
        u"ДатаИнфПок=\"09.09.2024\"><СодФХЖ4 НаимДокОпрПр=\"Уточнение\"><ГрузПолучил СодОпер=\"Уточнить\" "
        u"ДатаПолуч=\"09.09.2024\"/></СодФХЖ4></Документ></Файл>"_s);
    const QString broken = home.path(u"DP_TOVTORGPOK_broken.xml"_s);
    // The text stops after the opening tag of Документ, which makes it malformed XML and not
    // merely an incomplete title.
    WriteFile(broken, u"<Файл ИдФайл=\"DP_TOVTORGPOK_broken\" ВерсФорм=\"5.01\">\n<Документ КНД=\"1175011\">"_s);

    struct Case
    {
        const char* what;
        QString answer;
        bool buyerShown;
        bool errorKept;
    };
    // The page is expected in all five cases. The buyer's part shows for the real buyer title
    // alone, and an error text stays for the unreadable one alone; a missing answer file counts as
    // no answer.
    const Case cases[] = {
        {"no answer", {}, false, false},
        {"answer file missing", home.path(u"DP_TOVTORGPOK_none.xml"_s), false, false},
        {"buyer title", kTorg.buyerFile, true, false},
        {"clarification notice", notice, false, false},
        {"unreadable buyer title", broken, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rendered r = Render(kTorg.sellerFile, c.answer);
        // The result follows the seller's title, so it is true even for the broken answer.
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(Keys(r.page), QStringList());
        EXPECT_EQ(r.page.contains(u"Зайцев Захар Ильич"_s), c.buyerShown);
        EXPECT_EQ(r.page.contains(u"DP_TOVTORGPOK_2VQ1"_s), c.buyerShown);
        // Both texts occur in the notice, so either of them on the page would mean that the notice
        // was read as a buyer title.
        EXPECT_FALSE(r.page.contains(u"Уточнить"_s));
        EXPECT_FALSE(r.page.contains(u"09.09.2024"_s));
        EXPECT_EQ(!r.error.isEmpty(), c.errorKept) << r.error.toStdString();
        // The seller's part is there whatever the answer.
        EXPECT_TRUE(r.page.contains(u"Бумага А4"_s));
        EXPECT_TRUE(r.page.contains(u"Орлова Ольга Олеговна"_s));
        EXPECT_TRUE(r.page.contains(u"№ ТрН-2 от 02.02.2024"_s));
    }
    // The date of receipt stands for the buyer's date: the answer's own is 03.02.2024.
    const Rendered answered = Render(kTorg.sellerFile, kTorg.buyerFile);
    // The matched text includes the end of a tag, so it depends on the markup around the date in
    // the shipped template.
    EXPECT_TRUE(answered.page.contains(u"Дата получения: \">02.02.2024"_s));
    EXPECT_FALSE(answered.page.contains(u"03.02.2024"_s));
    EXPECT_TRUE(Render(kTorg.sellerFile, broken).error.startsWith(u"Чтение документа: "_s));
}

TEST(Torg12Print, SellerTitleBlocks)
{
    TempHome home;
    using Torg12Print::Fills;
    // The four section texts have different brackets, so an expected value shows which section
    // made it: <1><2> are goods rows, {...} is a signer.
    const Torg12Print::Sections sections {u"[#НаимОсн#]"_s, u"(#НомТранНакл#)"_s, u"<#НомТов#>"_s, u"{#ExtInfo#}"_s};
    TTOVTORGPR seller = kTorg.seller();
    PrintTemplate::FillList fills = Fills(seller, nullptr, sections);
    EXPECT_EQ(fills.valueOf(u"Basis"_s), u"  № Д-1 от 10.01.2024 Договор поставка,  Заказ"_s);
    EXPECT_EQ(fills.valueOf(u"ДенИзм.КодОКВ"_s), u" Код валюты: 643 (Российский рубль)"_s);
    EXPECT_EQ(fills.valueOf(u"СодФХЖ3.КолПрил"_s), u"2"_s);
    EXPECT_EQ(fills.valueOf(u"Table"_s), u"<1><2>"_s);
    // A twelve-digit INN stands alone, with no separator and no КПП after it.
    EXPECT_EQ(fills.valueOf(u"ГрузПолуч.ИННКПП"_s), u"500100732259"_s);
    EXPECT_EQ(fills.valueOf(u"Покупатель.ИдСв"_s), u"Filiale GmbH Иные сведения: без регистрации"_s);
    EXPECT_EQ(fills.valueOf(u"Перевозчик.ИдСв"_s), u"Сидоров Семён  Иные сведения: водитель"_s);
    EXPECT_EQ(fills.valueOf(u"Продавец.ИнфПолФХЖ1.ТекстИнф"_s), u"Склад=№ 3 "_s);
    EXPECT_EQ(fills.valueOf(u"Покупатель.ДатаИнфПок"_s), QString());
    // An organisation signer always names the position, even an empty one.
    EXPECT_EQ(fills.valueOf(u"Подписанты"_s),
        u"{ИННЮЛ: 7701234567 организация: ООО &quot;Ромашка&quot; должность: Директор}"_s);
    // With the position cleared the caption still comes out, followed directly by the closing
    // bracket of the section.
    seller.Подписант[0].ЮЛ.Должн.clear();
    EXPECT_TRUE(Fills(seller, nullptr, sections).valueOf(u"Подписанты"_s).endsWith(u" должность: }"_s));

    // Two bases give two copies of the basis section; none removes it. Only complete waybill pairs show.
    const QString page = u"a<BasisHTMLTemplate>[#НаимОсн#]</BasisHTMLTemplate>b<WaybillHTMLTemplate>(#НомТранНакл#)"
                         u"</WaybillHTMLTemplate>c<TemplateHTMLTable><#НомТов#></TemplateHTMLTable>#Table#"_s;
    // TakeSections cuts the section texts out of the page and has to run before ApplyTo, which
    // puts the filled copies back. Basis and waybill copies return to their own places, the goods
    // rows go to #Table#.
    QString two = page;
    const Torg12Print::Sections cut = Torg12Print::TakeSections(two);
    // The second waybill number now has no date, so the pair is incomplete and ТрН-2 drops out of
    // the expected page.
    seller.СодФХЖ3.ДатаТранНакл->removeLast();
    Torg12Print::ApplyTo(two, seller, nullptr, cut);
    EXPECT_EQ(two, u"a[Договор][Заказ]b(ТрН-1)c<1><2>"_s);
    // SellerWith starts from the fixture again, so both waybills are back here although one date
    // was removed above.
    const QString noBasis = SellerWith(home, [](TTOVTORGPR& r) {
        r.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.Основание.clear();
        r.СодФХЖ3.КолПрил.clear();
    });
    const TTOVTORGPR bare = PrintTest::ReadFixture(TOVTORG_Read, noBasis);
    QString none = page;
    // TakeSections is evaluated as an argument, hence before the body of ApplyTo runs, and the
    // page is already cut when it is filled.
    Torg12Print::ApplyTo(none, bare, nullptr, Torg12Print::TakeSections(none));
    EXPECT_EQ(none, u"ab(ТрН-1)(ТрН-2)c<1><2>"_s);
    // A missing count of attachments is shown as 0 and not as a blank.
    EXPECT_EQ(Fills(bare, nullptr, sections).valueOf(u"СодФХЖ3.КолПрил"_s), u"0"_s);
}

TEST(Torg12Print, DocumentValuesShowAsText)
{
    TempHome home;
    const QString seller = SellerWith(home, [](TTOVTORGPR& r) {
        r.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.ГрузОтпр.ИдСв.СвОрг.СвЮЛ.НаимОрг = u"<script>alert(1)</script>"_s;
        r.СвДокПТПрКроме.СодФХЖ2.СвТов[0].НаимТов = u"<img src=x onerror=alert(1)>"_s;
        // The number is spelled like a key. It must not be replaced by the file's identifier, nor
        // be found by Keys as a key left over.
        r.СвДокПТПрКроме.СвДокПТПр.ИдентДок.НомДокПТ = u"#ИдФайл#"_s;
        r.Подписант[0].ЮЛ.НаимОрг = u"</td><iframe>"_s;
        r.СодФХЖ3.ИнфПолФХЖ3.Значен = QStringList {u"<b>жирно</b>"_s};
    });
    for (const QString& name : {u"TOVTORG.cpl"_s, u"TOVTORG.simple.cpl"_s}) {
        SCOPED_TRACE(name.toStdString());
        const Rendered r = Render(seller, kTorg.buyerFile, ShippedTemplate(name));
        ASSERT_TRUE(r.ok);
        PrintTest::ExpectInjectedValuesShownAsText(r.page);
        EXPECT_FALSE(r.page.contains(u"<b>жирно"_s));
        EXPECT_EQ(Keys(r.page), QStringList());
    }
}

TEST(Torg12Print, UnreadableSellerTitleGivesNoPage)
{
    TempHome home;
    // The text marks the page, so the last check can tell a page left alone from one that was
    // emptied.
    QString page = u"untouched"_s;
    TTOVTORGPR record;
    QString error;
    EXPECT_FALSE(TOVTORGToHTML(home.path(u"missing.xml"_s), Probe(), page, record, {}, error));
    EXPECT_EQ(error, u"Не найден файл: "_s + home.path(u"missing.xml"_s));
    EXPECT_EQ(page, u"untouched"_s);
}
