/*
 * Checks how print pages are filled: a fill puts a value in place of "#key#", and rows repeat the
 * text between two markers once per fill list. The table cases share one body that applies a fill
 * list and compares the whole page; the other tests call the key and section functions directly.
 * Fills run one after another on the same page, so an earlier one can use up a key or bring in a
 * new one.
 */
#include "PrintTemplate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PrintTemplate;

namespace {

// One row of the table below, initialised by position, so the order of the fields matters to every
// case there.
struct FillCase
{
    const char* what;
    QString page;
    FillList fills;
    QString expected;
};

// Must stay in the namespace of FillCase, where googletest finds it by argument-dependent lookup;
// without it a case would be printed as raw bytes.
void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.what;
}

class FillRules : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(FillRules, GivesThePage)
{
    const FillCase& c = GetParam();
    // The case is const and applyTo edits the page in place, so it gets a copy.
    QString page = c.page;
    c.fills.applyTo(page);
    EXPECT_EQ(page, c.expected) << c.what;
}

// Text values are escaped on the way in: the "#" of "x#" becomes a reference, so "#А#Б#" keeps no
// "#Б#" for the next fill, whereas html "#б" leaves "#бБ#", which the fill for "ББ" then matches.
// A run of 40 characters stays whole; a longer one gets a zero-width space after each full 20, so
// 50 splits into 20, 20 and 10, and 41 into 20, 20 and 1. Isolates stay balanced: a stray U+2069
// gets its own U+2068 before it, so the outer pair still closes last.
INSTANTIATE_TEST_SUITE_P(Engine, FillRules,
    ::testing::Values(FillCase {"every occurrence, letter case ignored", u"[#КНД#] [#кнд#] [#Кнд#]"_s,
                          FillList().text(u"КНД"_s, u"1115125"_s), u"[1115125] [1115125] [1115125]"_s},
        FillCase {
            "the first fill wins", u"#Table#"_s, FillList().html(u"table"_s, u"A"_s).html(u"Table"_s, u"B"_s), u"A"_s},
        FillCase {"an empty fill removes the key for good", u"<#НомИспрСчФ#>"_s,
            FillList().blank(u"НомИспрСчФ"_s).text(u"НомИспрСчФ"_s, u"2"_s), u"<>"_s},
        FillCase {"default first, then the value does nothing", u"#НомИспрСчФ#"_s,
            FillList().text(u"НомИспрСчФ"_s, u"---"_s).text(u"НомИспрСчФ"_s, u"1"_s), u"---"_s},
        FillCase {"markup of a document value shows as text", u"<td>#НаимТов#</td>"_s,
            FillList().text(u"НаимТов"_s, u"<script>alert(1)</script> & \"x\" 'y'"_s),
            u"<td>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot; &#39;y&#39;</td>"_s},
        FillCase {"a key inside a value is not filled later", u"#Покупатель# / #Ключ#"_s,
            FillList().text(u"Покупатель"_s, u"#Ключ#"_s).text(u"Ключ"_s, u"X"_s), u"&#35;Ключ&#35; / X"_s},
        FillCase {"a value that closes a key of the page does not form one", u"#А#Б#"_s,
            FillList().text(u"А"_s, u"x#"_s).text(u"Б"_s, u"Y"_s), u"x&#35;Б#"_s},
        FillCase {"characters outside windows-1251 become references", u"#ФИО#"_s,
            FillList().text(u"ФИО"_s, u"Ли 李 😀"_s), u"Ли &#26446; &#128512;"_s},
        FillCase {"keys no fill names stay as they are", u"#Неизвестный# #КНД#"_s, FillList().text(u"КНД"_s, u"1"_s),
            u"#Неизвестный# 1"_s},
        FillCase {"markup built by the renderer goes in unchanged", u"#Подписанты#"_s,
            FillList().html(u"Подписанты"_s, u"<TR><TD>&nbsp;</TD></TR>"_s), u"<TR><TD>&nbsp;</TD></TR>"_s},
        // U+202E in a value would turn the template's own text after it around: the value is isolated.
        FillCase {"a right-to-left override stays inside its value", u"<td>#НаимТов#</td> руб."_s,
            FillList().text(u"НаимТов"_s, u"Болт \u202Eабв"_s), u"<td>&#8296;Болт &#8238;абв&#8297;</td> руб."_s},
        FillCase {"right-to-left letters are isolated too", u"#ФИО#:"_s, FillList().text(u"ФИО"_s, u"שלום"_s),
            u"&#8296;&#1513;&#1500;&#1493;&#1501;&#8297;:"_s},
        FillCase {"a stray closing isolate cannot close ours", u"#А#!"_s, FillList().text(u"А"_s, u"\u2069\u202E"_s),
            u"&#8296;&#8296;&#8297;&#8238;&#8297;!"_s},
        FillCase {"an isolate the value opens is closed before ours", u"#А#!"_s, FillList().text(u"А"_s, u"\u2067x"_s),
            u"&#8296;&#8295;x&#8297;&#8297;!"_s},
        FillCase {"a run too long for its cell gets places to break", u"<td>#НаимТов#</td>"_s,
            FillList().text(u"НаимТов"_s, QString(50, u'Ж') + u" болт "_s + QString(40, u'x')),
            u"<td>"_s + QString(20, u'Ж') + u"&#8203;"_s + QString(20, u'Ж') + u"&#8203;"_s + QString(10, u'Ж')
                + u" болт "_s + QString(40, u'x') + u"</td>"_s},
        FillCase {"a run of 41 Latin letters and digits gets places to break", u"#А#"_s,
            FillList().text(u"А"_s, u"0123456789abcdefghijABCDEFGHIJ0123456789z"_s),
            u"0123456789abcdefghij&#8203;ABCDEFGHIJ0123456789&#8203;z"_s},
        FillCase {"a plain value stays as it is", u"#А#"_s, FillList().text(u"А"_s, u"ООО «Ромашка» 12,5"_s),
            u"ООО «Ромашка» 12,5"_s},
        // Each fill sees the page the fills before it left, in whatever case they wrote it.
        FillCase {"a key in the renderer's markup is filled by a later fill", u"<p>#Таблица#</p>"_s,
            FillList()
                .html(u"Таблица"_s, u"<td>#ёлка#</td><td>#Сумма#</td>"_s)
                .text(u"ЁЛКА"_s, u"1"_s)
                .text(u"сумма"_s, u"2"_s),
            u"<p><td>1</td><td>2</td></p>"_s},
        FillCase {"a key that markup and the page's text make together", u"#А#Б#"_s,
            FillList().html(u"А"_s, u"#б"_s).text(u"ББ"_s, u"X"_s), u"X"_s},
        FillCase {"a longer and a shorter fill before a key keep its place", u"#А# #Б# #В# [#Г#]"_s,
            FillList().text(u"А"_s, u"длинное значение"_s).blank(u"Б"_s).text(u"В"_s, u"ж"_s).text(u"г"_s, u"Я"_s),
            u"длинное значение  ж [Я]"_s},
        FillCase {"a key without letters", u"#1# #12# #1#"_s, FillList().text(u"1"_s, u"a"_s).text(u"12"_s, u"b"_s),
            u"a b a"_s}));

// The "##" in the page is what a key with an empty name would look like, and it has to survive.
TEST(Engine, EmptyNameChangesNothing)
{
    QString page = u"a##b"_s;
    FillKey(page, QString(), u"X"_s);
    EXPECT_EQ(page, u"a##b"_s);
}

TEST(Engine, ValueOfTellsTheFirstFill)
{
    FillList fills;
    fills.text(u"Статус"_s, u"2"_s).text(u"статус"_s, u"1"_s);
    bool filled = false;
    EXPECT_EQ(fills.valueOf(u"СТАТУС"_s, &filled), u"2"_s);
    EXPECT_TRUE(filled);
    // The flag is still true from the call before, so this one has to write false and not merely
    // leave it alone.
    fills.valueOf(u"КНД"_s, &filled);
    EXPECT_FALSE(filled);
}

FillList row(std::initializer_list<std::pair<QString, QString>> values)
{
    FillList fills;
    for (const auto& [name, value] : values)
        fills.text(name, value);
    return fills;
}

TEST(Sections, RowsRepeatInListOrderInPlace)
{
    QString page = u"<p><Signers><i>#ФИО#</i></Signers></p>"_s;
    // The row text is read while the markers are still in the page; the replacement below takes
    // them out together with the old content.
    const QString rows = RepeatRows(SectionContent(page, u"<Signers>"_s, u"</Signers>"_s),
        {row({{u"ФИО"_s, u"А"_s}}), row({{u"ФИО"_s, u"Б"_s}}), row({{u"ФИО"_s, u"В"_s}})});
    ReplaceSection(page, u"<Signers>"_s, u"</Signers>"_s, rows);
    EXPECT_EQ(page, u"<p><i>А</i><i>Б</i><i>В</i></p>"_s);
}

TEST(Sections, EmptyListRemovesSectionAndMarkers)
{
    QString page = u"x<TemplateHTMLTable><tr>#НомСтр#</tr></TemplateHTMLTable>y#Table#"_s;
    // The old content comes back as the row template while the page shrinks to "xy#Table#". No
    // rows then give an empty string, and filling the key with it leaves "xy".
    const QString content = ReplaceSection(page, u"<TemplateHTMLTable>"_s, u"</TemplateHTMLTable>"_s, QString());
    EXPECT_EQ(content, u"<tr>#НомСтр#</tr>"_s);
    FillKey(page, u"Table"_s, RepeatRows(content, {}));
    EXPECT_EQ(page, u"xy"_s);
}

TEST(Sections, MarkersMatchWithExactCase)
{
    const QString page = u"<signers>#ФИО#</signers>"_s;
    EXPECT_TRUE(SectionContent(page, u"<Signers>"_s, u"</Signers>"_s).isEmpty());
    QString copy = page;
    // Unlike key names, markers are case-sensitive, and without a match the replacement text is
    // not inserted anywhere.
    ReplaceSection(copy, u"<Signers>"_s, u"</Signers>"_s, u"X"_s);
    EXPECT_EQ(copy, page);
}

TEST(Sections, MissingOrMisplacedMarkerGivesEmptySection)
{
    EXPECT_TRUE(SectionContent(u"<Works>#Работа#"_s, u"<Works>"_s, u"</Works>"_s).isEmpty());
    EXPECT_TRUE(SectionContent(u"</Works>#Работа#<Works>"_s, u"<Works>"_s, u"</Works>"_s).isEmpty());
    // The well-formed section shows that the empty results above come from the markers, not from
    // the call itself.
    EXPECT_EQ(SectionContent(u"<Works>a</Works>"_s, u"<Works>"_s, u"</Works>"_s), u"a"_s);
}

// A key filled only by another row prints empty here, so the first row ends in "|]", whereas a key
// that no fill names stays on an ordinary page.
TEST(Sections, ARowKeepsNoValueOfAnotherRow)
{
    // The first signer's kind fills no position; the second one's does.
    const QString rows = RepeatRows(u"[#ФИО#|#Должность#]"_s,
        {row({{u"ФИО"_s, u"Петров"_s}}), row({{u"ФИО"_s, u"Иванов"_s}, {u"Должность"_s, u"директор"_s}})});
    EXPECT_EQ(rows, u"[Петров|][Иванов|директор]"_s);
}

} // namespace
