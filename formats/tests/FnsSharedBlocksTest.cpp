// The blocks several titles share: parties with addresses, signers, text information, and the helpers.

#include "FnsTestUtil.h"
#include "Unit_FNSFormats.h"

using namespace Qt::StringLiterals;
using FnsXml::Node;

namespace {

// A scratch tree: a writer adds its block under the root, the test looks at it through the reader side.
struct Scratch
{
    // A test that calls out() and then root() works on this one tree. Each case makes a Scratch of
    // its own, so a search by name cannot find an element left by an earlier case.
    FnsXml::Document doc = FnsXml::Document::create(u"r"_s);
    FnsXml::Out out() const { return FnsXml::Out(doc.root().raw()); }
    Node root() const { return doc.root(); }
};

// The smallest party that is written: a registered organisation with a name, a ten-digit ИНН and a
// nine-digit КПП. The address, contacts and bank stay empty, so a test sees only the blocks it
// fills itself. CompareUsersTellsTheSameParty relies on all three values being filled.
TSCHFDOPPR_User organisation()
{
    TSCHFDOPPR_User u;
    u.ИдСв.СвЮЛУч = {u"ООО \"Ромашка\""_s, u"7701234560"_s, u"770101001"_s};
    return u;
}

} // namespace

TEST(FnsParty, IdentificationDecidesWhatIsWritten)
{
    {
        // Both INNs filled: the organisation wins, the entrepreneur block is not written.
        TSCHFDOPPR_User u = organisation();
        u.ИдСв.СвИП.ИННФЛ = u"500100732259"_s;
        u.ИдСв.СвИП.ФИО = {u"Иванов"_s, u"Иван"_s, {}};
        Scratch sc;
        AddUser(sc.out(), u"СвПрод"_s, u);
        // find() reaches below the party element, while child() looks only at direct children. The
        // checks on СвЮЛУч and СвИП use child() so that they speak of this ИдСв alone.
        const Node id = sc.root().find(u"ИдСв"_s);
        ASSERT_FALSE(id.isNull());
        EXPECT_FALSE(id.child(u"СвЮЛУч"_s).isNull());
        EXPECT_TRUE(id.child(u"СвИП"_s).isNull());
        // The two checks above name two forms; the count also rules out a third one beside the
        // organisation.
        EXPECT_EQ(id.elements().size(), 1u);
    }
    {
        // No identification at all: no party element, not even its address.
        TSCHFDOPPR_User u;
        // A name of spaces has to count as no name. The region and ОКПО below are valid values, so
        // the missing identification is what keeps the party out.
        u.ИдСв.СвЮлНеУч.НаимОрг = u"   "_s;
        u.Адрес.КодРегион = u"77"_s;
        u.ОКПО = u"12345678"_s;
        Scratch sc;
        AddUser(sc.out(), u"СвПокуп"_s, u);
        // Checked on the root rather than by the name СвПокуп, so a party written under another
        // name would fail here too.
        EXPECT_FALSE(sc.root().hasElementChildren());
    }
    {
        TSCHFDOPPR_User u;
        u.ИдСв.СвЮлНеУч = {u"Foreign Ltd"_s, u"Reg 42"_s};
        Scratch sc;
        AddUser(sc.out(), u"СвПокуп"_s, u);
        // The forms that write parties (УКД, 2020 УПД) name an unregistered one СвИнНеУч.
        EXPECT_EQ(sc.root().find(u"СвИнНеУч"_s).attr(u"НаимОрг"_s), u"Foreign Ltd"_s);
        EXPECT_TRUE(sc.root().find(u"СвЮлНеУч"_s).isNull());
    }
}

// A party's Адрес holds one form: a foreign party's address abroad before a Russian one it also holds (one
// left from the participant it replaced), any other party's Russian address first; the same in the УПД and
// УКД parties and in the TORG-12 ones.
TEST(FnsParty, AddressChoosesOneForm)
{
    struct Case
    {
        const char* name;
        TAddress_Info address;
        const char16_t* element; // the one child of Адрес, or nullptr for no Адрес / an empty one
        bool hasAddress;
        // Last and defaulted, so that only the rows of foreign parties spell it out. It changes
        // the party's identification, never the address.
        bool foreignParty = false;
    };
    const QString gar = u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s;
    TAddress_Info rf;
    // One digit is enough for the address to count as Russian; RegionCodeGetsItsLeadingZero covers
    // how it is written.
    rf.КодРегион = u"7"_s;
    TAddress_Info foreign;
    foreign.КодСтр = u"398"_s;
    foreign.АдрТекст = u"Алматы"_s;
    TAddress_Info garOnly;
    garOnly.КодГАР = gar;
    TAddress_Info badCountry;
    // One character short of a three-character country code. Its row expects Адрес to be there but
    // empty: the code is enough to open the element, not to fill it with АдрИнф.
    badCountry.КодСтр = u"39"_s;
    TAddress_Info shortGar;
    // 35 of the identifier's 36 characters. Unlike the short country code, this leaves no Адрес at
    // all.
    shortGar.КодГАР = gar.left(35);
    // Starts as a copy of the foreign address, so the country code and text stay beside the
    // Russian fields. The same value then gives АдрРФ for a Russian party and АдрИнф for a foreign
    // one.
    TAddress_Info both = foreign;
    both.КодРегион = u"77"_s;
    both.Город = u"Москва"_s;
    // No region here, so a Russian party has no АдрРФ to prefer. The row expects АдрИнф, which
    // places the address abroad before КодГАР.
    TAddress_Info garAndForeign = foreign;
    garAndForeign.КодГАР = gar;
    const Case cases[] = {
        {"russian", rf, u"АдрРФ", true},
        {"foreign", foreign, u"АдрИнф", true},
        {"gar", garOnly, u"КодГАР", true},
        {"country_code_of_wrong_length", badCountry, nullptr, true},
        {"gar_too_short", shortGar, nullptr, false},
        {"russian_party_with_both", both, u"АдрРФ", true},
        {"russian_party_with_gar_and_abroad", garAndForeign, u"АдрИнф", true},
        {"foreign_party_with_both", both, u"АдрИнф", true, true},
        {"foreign_party_russian_only", rf, u"АдрРФ", true, true},
        {"foreign_party_gar_only", garOnly, u"КодГАР", true, true},
        {"foreign_party_abroad_only", foreign, u"АдрИнф", true, true},
    };
    // ASSERT_EQ leaves only this lambda, so the remaining writers and cases still run. It also
    // guards front(), which must not be called on an empty list.
    const auto check = [](const Case& c, const Scratch& sc) {
        const Node adr = sc.root().find(u"Адрес"_s);
        EXPECT_EQ(!adr.isNull(), c.hasAddress);
        if (c.element) {
            ASSERT_EQ(adr.elements().size(), 1u);
            EXPECT_EQ(adr.elements().front().name(), QString::fromUtf16(c.element));
        } else {
            // Reached both with an empty Адрес and with a null node, as for gar_too_short; a null
            // node has to answer that it has no children.
            EXPECT_FALSE(adr.hasElementChildren());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("УПД");
            TSCHFDOPPR_User u = organisation();
            // organisation() has filled СвЮЛУч, so the whole identification is cleared before the
            // foreign name goes in; otherwise the party would hold two. The comma keeps both
            // assignments under the if.
            if (c.foreignParty)
                u.ИдСв = {}, u.ИдСв.СвЮлНеУч = {u"Kazakh Trade LLP"_s, {}};
            u.Адрес = c.address;
            Scratch sc;
            AddUser(sc.out(), u"СвПрод"_s, u);
            check(c, sc);
        }
        {
            SCOPED_TRACE("ТОРГ-12");
            // This record starts empty, so either identification can be set without clearing
            // another first.
            TTOVTORGPR_User u;
            if (c.foreignParty)
                u.ИдСв.СвОрг.ИнОрг = {u"Kazakh Trade LLP"_s, {}, u"Казахстан"_s};
            else
                u.ИдСв.СвОрг.СвЮЛ = organisation().ИдСв.СвЮЛУч;
            u.Адрес = c.address;
            Scratch sc;
            AddUser_TOVTORG(sc.out(), u"Продавец"_s, u);
            check(c, sc);
        }
    }
}

TEST(FnsParty, RegionCodeGetsItsLeadingZero)
{
    for (const auto& [given, written] : {std::pair {u"7"_s, u"07"_s}, std::pair {u"77"_s, u"77"_s}}) {
        TSCHFDOPPR_User u = organisation();
        u.Адрес.КодРегион = given;
        Scratch sc;
        AddUser(sc.out(), u"СвПрод"_s, u);
        EXPECT_EQ(sc.root().find(u"АдрРФ"_s).attr(u"КодРегион"_s), written);
    }
}

TEST(FnsParty, OptionalAttributesStayWithinTheirBounds)
{
    // Each optional attribute at its largest length is written; one character more, or the wrong fixed
    // length, and it is left out without a message.
    struct Case
    {
        const char* name;
        // Puts the tried value into the field of the row. Rows that need a surrounding block fill
        // that too.
        std::function<void(TSCHFDOPPR_User&, const QString&)> set;
        const char16_t* element;
        const char16_t* attribute;
        // Equal to max for values of fixed length, such as КПП with 9 and 9.
        int min;
        int max;
    };
    // The Индекс, Улица and Кварт rows also set КодРегион, so that the address is written as АдрРФ
    // and there is an element to look for the attribute on.
    const Case cases[] = {
        {"ОКПО", [](auto& u, auto& v) { u.ОКПО = v; }, u"СвПрод", u"ОКПО", 1, 10},
        {"СтруктПодр", [](auto& u, auto& v) { u.СтруктПодр = v; }, u"СвПрод", u"СтруктПодр", 1, 1000},
        {"ИнфДляУчаст", [](auto& u, auto& v) { u.ИнфДляУчаст = v; }, u"СвПрод", u"ИнфДляУчаст", 1, 255},
        {"КПП", [](auto& u, auto& v) { u.ИдСв.СвЮЛУч.КПП = v; }, u"СвЮЛУч", u"КПП", 9, 9},
        {"Индекс", [](auto& u, auto& v) { u.Адрес.КодРегион = u"77"_s, u.Адрес.Индекс = v; }, u"АдрРФ", u"Индекс", 6,
            6},
        {"Улица", [](auto& u, auto& v) { u.Адрес.КодРегион = u"77"_s, u.Адрес.Улица = v; }, u"АдрРФ", u"Улица", 1, 50},
        {"Кварт", [](auto& u, auto& v) { u.Адрес.КодРегион = u"77"_s, u.Адрес.Кварт = v; }, u"АдрРФ", u"Кварт", 1, 20},
        {"Тлф", [](auto& u, auto& v) { u.Контакт.Тлф = v; }, u"Контакт", u"Тлф", 1, 255},
        {"НомерСчета", [](auto& u, auto& v) { u.БанкРекв.НомерСчета = v; }, u"БанкРекв", u"НомерСчета", 1, 20},
        {"БИК", [](auto& u, auto& v) { u.БанкРекв.БИК = v; }, u"СвБанк", u"БИК", 9, 9},
        {"КорСчет", [](auto& u, auto& v) { u.БанкРекв.КорСчет = v; }, u"СвБанк", u"КорСчет", 1, 20},
        {"НаимБанк", [](auto& u, auto& v) { u.БанкРекв.НаимБанк = v; }, u"СвБанк", u"НаимБанк", 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For ОКПО these are 10, 11 and 0, for Индекс 6, 7 and 5. A length of 0 is an empty value,
        // which must leave the attribute out rather than write it empty.
        for (const int length : {c.max, c.max + 1, c.min - 1}) {
            TSCHFDOPPR_User u = organisation();
            u.Контакт.ЭлПочта = u"a@b.ru"_s; // keeps Контакт present whatever the case
            u.БанкРекв.НаимБанк = u"Банк"_s; // keeps СвБанк present
            // Set after the defaults above, so the НаимБанк row replaces "Банк". The letter takes
            // two bytes in UTF-8, so the bounds must be counted in characters. Nine of them are
            // also expected in КПП and БИК: the length alone decides, not whether the value is
            // made of digits.
            c.set(u, QString(length, u'Ж'));
            Scratch sc;
            AddUser(sc.out(), u"СвПрод"_s, u);
            // СвПрод is itself the root's child; the other owners lie deeper and are searched for.
            const Node owner = QString::fromUtf16(c.element) == u"СвПрод"_s
                ? sc.root().child(u"СвПрод"_s)
                : sc.root().find(QString::fromUtf16(c.element));
            const bool written = length >= c.min && length <= c.max;
            EXPECT_EQ(owner.hasAttr(QString::fromUtf16(c.attribute)), written) << "length " << length;
        }
    }
}

TEST(FnsParty, PatronymicOfSixtyOneCharactersIsLeftOut)
{
    TSCHFDOPPR_User u;
    u.ИдСв.СвИП.ИННФЛ = u"500100732259"_s;
    // The name that is too long costs only itself: the surname beside it is still written.
    u.ИдСв.СвИП.ФИО = {u"Петров"_s, u"Пётр"_s, QString(61, u'о')};
    Scratch sc;
    AddUser(sc.out(), u"СвПрод"_s, u);
    const Node fio = sc.root().find(u"ФИО"_s);
    EXPECT_EQ(fio.attr(u"Фамилия"_s), u"Петров"_s);
    EXPECT_FALSE(fio.hasAttr(u"Отчество"_s));
}

TEST(FnsParty, ReaderTakesBackWhatTheWriterWrote)
{
    // Equality at the end needs values the writer neither drops nor changes. The region is
    // therefore "77": a "7" would come back as "07" and differ.
    TSCHFDOPPR_User u = organisation();
    u.ОКПО = u"12345678"_s;
    u.СтруктПодр = u"Склад №2"_s;
    u.ИнфДляУчаст = u"для участника"_s;
    u.Адрес = {{}, u"Москва"_s, u"пос. Внуково"_s, u"123456"_s, u"77"_s, u"Западный"_s, u"Тверская"_s, u"1"_s, u"2"_s,
        u"3"_s, {}, {}};
    u.Контакт = {u"+7 495 000-00-00"_s, u"info@example.ru"_s};
    u.БанкРекв = {u"40702810000000000001"_s, u"ПАО Банк"_s, u"044525225"_s, u"30101810400000000225"_s};
    Scratch sc;
    AddUser(sc.out(), u"СвПрод"_s, u);
    TSCHFDOPPR_User back;
    // The reader takes the party element itself, not its parent.
    GetUserInfo_SCHFDOPPR(sc.root().child(u"СвПрод"_s), back);
    EXPECT_EQ(back, u);
}

TEST(FnsSigners, WhatEachBlockCarries)
{
    // ОснПолн and ОснПолнОрг stay unset here, as do the position and organisation name of the
    // second signer, to show which empty attributes are written and which are left out.
    TSCHF_Signers fl;
    fl.ОблПолн = 1;
    fl.Статус = 2;
    fl.ФЛ.ГосРегИПВыдДов = u"доверенность"_s;
    fl.ФЛ.ИННФЛ = u"500100732259"_s;
    fl.ФЛ.ФИО = {u"Сидоров"_s, u"Сидор"_s, {}};
    TSCHF_Signers ul;
    ul.ОблПолн = 3;
    ul.Статус = 1;
    ul.ЮЛ.ИННЮЛ = u"7701234560"_s;
    ul.ЮЛ.ФИО = {u"Иванова"_s, u"Анна"_s, u"Сергеевна"_s};
    // The flag decides only whether ГосРегИПВыдДов is written; all other expectations hold for
    // both values.
    for (const bool withIssuer : {false, true}) {
        SCOPED_TRACE(withIssuer);
        Scratch sc;
        AddSigners(sc.out(), {fl, ul}, withIssuer);
        const std::vector<Node> nodes = sc.root().children(u"Подписант"_s);
        ASSERT_EQ(nodes.size(), 2u);
        // An empty basis of authority is still written, as the schema requires the attribute.
        EXPECT_TRUE(nodes[0].hasAttr(u"ОснПолн"_s));
        // A null string equals an empty one in Qt, so this check needs hasAttr above it to tell an
        // empty attribute from an absent one.
        EXPECT_EQ(nodes[0].attr(u"ОснПолн"_s), QString());
        EXPECT_FALSE(nodes[0].hasAttr(u"ОснПолнОрг"_s));
        EXPECT_EQ(nodes[0].child(u"ФЛ"_s).hasAttr(u"ГосРегИПВыдДов"_s), withIssuer);
        EXPECT_TRUE(nodes[0].child(u"ЮЛ"_s).isNull());
        const Node ulNode = nodes[1].child(u"ЮЛ"_s);
        // An empty Должн is written, while an empty НаимОрг is left out.
        EXPECT_TRUE(ulNode.hasAttr(u"Должн"_s));
        EXPECT_FALSE(ulNode.hasAttr(u"НаимОрг"_s));

        std::vector<TSCHF_Signers> back;
        GetSignersArray(sc.root(), back);
        ASSERT_EQ(back.size(), 2u);
        // The second signer has no ГосРегИПВыдДов, so it reads back whole in both runs. The first
        // loses that value when the flag is false.
        EXPECT_EQ(back[1], ul);
        EXPECT_EQ(back[0].ФЛ.ГосРегИПВыдДов, withIssuer ? fl.ФЛ.ГосРегИПВыдДов : QString());
    }
}

TEST(FnsSigners, SmallNumbersThatAreNotNumbers)
{
    FnsXml::Document doc;
    QString error;
    // The text has no XML declaration, so it is read as UTF-8, which is what toUtf8() gives.
    ASSERT_EQ(doc.loadBytes((u"<r><Подписант ОблПолн=\"x\" Статус=\"\"/><Подписант ОблПолн=\"3\" "
                             u"Статус=\"300\"/></r>"_s)
                                .toUtf8(),
                  error),
        FnsXml::Document::LoadResult::Ok);
    // Three entries against two in the document, so both appending and overwriting in place would
    // show in the size.
    std::vector<TSCHF_Signers> signers {TSCHF_Signers {}, TSCHF_Signers {}, TSCHF_Signers {}};
    GetSignersArray(doc.root(), signers);
    ASSERT_EQ(signers.size(), 2u); // the earlier content is replaced, not added to
    EXPECT_EQ(signers[0].ОблПолн, 0);
    // An unreadable status becomes 1, while unreadable powers become 0. The 300 below also gives
    // 1, not the 44 that would remain if it were cut to eight bits.
    EXPECT_EQ(signers[0].Статус, 1);
    EXPECT_EQ(signers[1].ОблПолн, 3);
    EXPECT_EQ(signers[1].Статус, 1);
}

TEST(FnsTextInfo, WrittenWhenTheListExistsOrTheFileIdIsComplete)
{
    struct Case
    {
        const char* name;
        TInformationField field;
        bool written;
        int pairs;
    };
    const QString id36 = u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;
    // An empty pair of braces leaves a list unset, while QStringList() is a list that exists
    // without entries. Only the second is enough to have the element written.
    const Case cases[] = {
        {"nothing", {}, false, 0},
        {"empty_list", {QStringList(), QStringList(), {}}, true, 0},
        {"file_id_only", {{}, {}, id36}, true, 0},
        {"file_id_too_short", {{}, {}, id36.left(35)}, false, 0},
        {"pairs", {QStringList {u"a"_s, u"b"_s}, QStringList {u"1"_s, u"2"_s}, {}}, true, 2},
        {"uneven_pairs", {QStringList {u"a"_s, u"b"_s}, QStringList {u"1"_s}, {}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch sc;
        AddIField(sc.out(), c.field);
        const Node n = sc.root().child(u"ИнфПолФХЖ1"_s);
        EXPECT_EQ(!n.isNull(), c.written);
        // With two names and one value no ТекстИнф is written at all, not even for the pair that
        // matches. Where the element is missing, the null node counts as 0.
        EXPECT_EQ(int(n.children(u"ТекстИнф"_s).size()), c.pairs);
        if (c.written) {
            EXPECT_EQ(n.hasAttr(u"ИдФайлИнфПол"_s), c.field.ИдФайлИнфПол.size() == 36);
        }
    }
}

TEST(FnsHelpers, InfoFieldsText)
{
    // Filled beforehand, as the function must replace the text. The later calls likewise have to
    // clear the result of the one before.
    QString text = u"stale"_s;
    GetInfoFields(QStringList {u"a"_s, u"b"_s}, QStringList {u"1"_s, u"2"_s}, text);
    EXPECT_EQ(text, u"a=1 , b=2"_s);
    GetInfoFields(QStringList {u"a"_s, u"b"_s}, QStringList {u"1"_s}, text);
    EXPECT_EQ(text, QString());
    GetInfoFields(std::nullopt, std::nullopt, text);
    EXPECT_EQ(text, QString());
    // Two lists of equal length are not enough: they must also hold something.
    EXPECT_FALSE(HaveCountAndComplete(QStringList(), QStringList()));
    EXPECT_FALSE(HaveCount(QStringList()));
    EXPECT_TRUE(HaveCount(QStringList {u"x"_s}));
}

TEST(FnsHelpers, FormatXAndAddLeft)
{
    struct Case
    {
        QString text;
        int digits;
        QString expected;
    };
    // The fraction is filled with zeros up to the given digits and never cut: "12.5" with 2 gives
    // "12.50", but "1.2345" stays as it is. Empty text counts as zero.
    for (const Case& c : {Case {u"12.5"_s, 2, u"12.50"_s}, Case {QString(), 3, u"0.000"_s}, Case {u"7"_s, 2, u"7.00"_s},
             Case {u"1.2345"_s, 2, u"1.2345"_s}, Case {u"3."_s, 1, u"3.0"_s}}) {
        QString result;
        FormatX(c.text, c.digits, result);
        EXPECT_EQ(result, c.expected) << s(c.text);
    }
    QString padded;
    AddLeft(u"42"_s, 5, padded);
    EXPECT_EQ(padded, u"00042"_s);
    // Text already longer than the width is kept whole, and the earlier "00042" is replaced.
    AddLeft(u"123456"_s, 5, padded);
    EXPECT_EQ(padded, u"123456"_s);
}

TEST(FnsHelpers, CompareUsersTellsTheSameParty)
{
    const TSCHFDOPPR_User seller = organisation();
    struct Case
    {
        const char* name;
        std::function<void(TSCHFDOPPR_User&)> change;
        bool same;
    };
    // The name is compared without regard to case, and ИНН and КПП must both match, a КПП missing
    // on one side being a difference. The address does not count.
    const Case cases[] = {
        {"identical", [](TSCHFDOPPR_User&) {}, true},
        {"name_in_other_case", [](TSCHFDOPPR_User& u) { u.ИдСв.СвЮЛУч.НаимОрг = u"ооо \"РОМАШКА\""_s; }, true},
        {"other_address", [](TSCHFDOPPR_User& u) { u.Адрес.КодРегион = u"50"_s; }, true},
        {"other_inn", [](TSCHFDOPPR_User& u) { u.ИдСв.СвЮЛУч.ИННЮЛ = u"7701234561"_s; }, false},
        {"other_name", [](TSCHFDOPPR_User& u) { u.ИдСв.СвЮЛУч.НаимОрг = u"ООО \"Лютик\""_s; }, false},
        // A branch: same organisation and ИНН, a КПП of its own. Written as "он же" it would vanish.
        {"branch_with_own_kpp", [](TSCHFDOPPR_User& u) { u.ИдСв.СвЮЛУч.КПП = u"771801001"_s; }, false},
        {"kpp_missing", [](TSCHFDOPPR_User& u) { u.ИдСв.СвЮЛУч.КПП.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one change does not carry over into the next.
        TSCHFDOPPR_User shipper = seller;
        c.change(shipper);
        EXPECT_EQ(CompareUsers(shipper, seller), c.same);
    }
    // Entrepreneurs are compared by ИННФЛ, here without any name. The two differ only in the case
    // of the last letter, which must not matter.
    TSCHFDOPPR_User ip;
    ip.ИдСв.СвИП.ИННФЛ = u"50010073225X"_s;
    TSCHFDOPPR_User ip2 = ip;
    ip2.ИдСв.СвИП.ИННФЛ = u"50010073225x"_s;
    EXPECT_TRUE(CompareUsers(ip, ip2));
}
