#include "DocKinds.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace Qt::StringLiterals;
using namespace DocKinds;

// A kind is no number: comparing one with a number, an unnamed enum's constant included, or counting with
// it does not compile, and a number becomes a kind only through DocKind::FromStored.
namespace {

enum { UnnamedInformalFile = 80 };

// True when one of the operations takes `A` and `B`, in either order.
template <typename A, typename B, typename... Operation>
constexpr bool kTakes = (... || (std::is_invocable_v<Operation, A, B> || std::is_invocable_v<Operation, B, A>));
template <typename A, typename B>
constexpr bool kCompared = kTakes<A, B, std::equal_to<>, std::not_equal_to<>, std::less<>, std::greater<>,
    std::less_equal<>, std::greater_equal<>>;
template <typename A, typename B>
constexpr bool kCounted = kTakes<A, B, std::plus<>, std::minus<>, std::multiplies<>, std::modulus<>>;

static_assert(kCompared<DocKind, DocKind>);
static_assert(!kCompared<DocKind, int>);
static_assert(!kCompared<DocKind, decltype(UnnamedInformalFile)>);
static_assert(!kCounted<DocKind, int>);
// Not even written out (DocKind(80), DocKind{80}, static_cast<DocKind>(80)): a number becomes a kind by the
// one named road, so every place that makes one is found by its name.
static_assert(!std::is_constructible_v<DocKind, int>);
static_assert(!std::is_constructible_v<DocKind, decltype(UnnamedInformalFile)>);
static_assert(DocKind::FromStored(80) == InformalFile && DocKind::FromStored(80).code() == 80);
static_assert(!std::is_convertible_v<int, DocKind>);
static_assert(!std::is_convertible_v<decltype(UnnamedInformalFile), DocKind>);
// Nor is it a number where one is taken: a switch, an index, QString::number.
static_assert(!std::is_convertible_v<DocKind, int>);

} // namespace

// The answers the program gave for every code 0..255 while its lists of codes were spread over the store,
// the exchange, the card and the viewer, recorded one question at a time. The table of kinds has to give
// the same answers for every code, including the codes no kind has. One answer changed with the table:
// the kind word of the waybills was given to the whole range 50..59, and 53..57 are codes of no kind
// (the type code reader never gives them); they now have no word, like every other code without a kind.
namespace {

using Codes = QSet<int>;

Codes span(int first, int last)
{
    Codes codes;
    for (int code = first; code <= last; ++code)
        codes.insert(code);
    return codes;
}

const Codes kSellerWithBuyer
    = Codes {21, 23, 26, 28, 30, 33, 50, 58, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188};
const Codes kSellerInvoiceOnly = Codes {1, 2, 3, 4, 20, 25, 160, 165, 170, 175, 180, 185};
const Codes kBuyerTitles
    = Codes {22, 24, 27, 29, 31, 34, 51, 59, 162, 164, 167, 169, 172, 174, 177, 179, 182, 184, 187, 189};

struct Flag
{
    const char* question;
    bool (*ask)(DocKind code);
    Codes yes;
};

const Flag kFlags[] = {
    {"IsParent", IsParent, kSellerWithBuyer + kSellerInvoiceOnly + Codes {80}},
    {"IsAnswer", IsAnswer, kBuyerTitles + Codes {32, 52, 70}},
    // The status repair at start expects every seller title with a buyer title at 5 until it is answered.
    {"AwaitsAnswer", AwaitsAnswer,
        Codes {21, 23, 26, 28, 30, 33, 50, 58, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188}},
    {"AwaitsUser", AwaitsUser,
        Codes {21, 23, 26, 28, 30, 33, 50, 58, 80, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188}},
    {"RefusalReopensParent", RefusalReopensParent, Codes {22, 24, 31, 34, 51, 59, 162, 164, 172, 174, 182, 184}},
    {"RestoredAtStart", RestoredAtStart, Codes {34, 59, 162, 164, 167, 169, 172, 174, 177, 179, 182, 184, 187, 189}},
    {"InvoiceOnly", InvoiceOnly, Codes {20, 25, 160, 165, 170, 175, 180, 185}},
    {"Refusable", Refusable,
        Codes {1, 2, 3, 4, 20, 21, 23, 25, 26, 28, 30, 33, 50, 58, 160, 161, 163, 170, 171, 173, 180, 181, 183}},
    // "Подписать" before the viewer is filled.
    {"OffersSigningBeforeFill", OffersSigningBeforeFill,
        Codes {21, 23, 26, 28, 58, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188}},
    // The search results open these answers with their parent.
    {"OpensParent", OpensParent, Codes {31, 32, 34, 51, 52, 59, 70, 162, 164, 172, 174, 182, 184}},
    {"IsListed", IsListed, span(1, 4) + span(20, 34) + Codes {50, 51, 52, 58, 59, 70, 71, 80, 90} + span(160, 189)},
};

template <typename Value> struct Choice
{
    const char* question;
    Value (*ask)(DocKind code);
    QMap<Value, Codes> codes; // every other code gives Value {}
};

const Choice<int> kParentStatus = {"ParentStatusFor", ParentStatusFor,
    {{DocStatus::Answered, kBuyerTitles}, {DocStatus::Refused, {32, 52, 70}}, {DocStatus::CancellationProposed, {71}}}};

const Choice<Family> kFamily = {"FamilyOf", FamilyOf,
    {{Family::Invoice, span(1, 4)}, {Family::Operator, {10, 11}}, {Family::Upd501, span(20, 24)},
        {Family::Ukd501, span(25, 29)}, {Family::LegacyAct, span(30, 32)}, {Family::Act501, {33, 34}},
        {Family::LegacyTorg12, {50, 51, 52}}, {Family::Torg501, {58, 59}}, {Family::Notice, {70, 71, 82}},
        {Family::Informal, {80}}, {Family::Signature, {81, 90}}, {Family::Upd, span(160, 164)},
        {Family::UpdTraced, span(170, 174)}, {Family::UpdMarked, span(180, 184)}, {Family::Ukd, span(165, 169)},
        {Family::UkdTraced, span(175, 179)}, {Family::UkdMarked, span(185, 189)}}};

const Choice<Summary> kSummary = {"SummaryOf", SummaryOf,
    {{Summary::Invoice, {1, 3}}, {Summary::UpdSeller, {20, 21, 23, 160, 161, 163, 170, 171, 173, 180, 181, 183}},
        {Summary::UkdSeller, {25, 26, 28, 165, 166, 168, 175, 176, 178, 185, 186, 188}}, {Summary::LegacyAct, {30}},
        {Summary::Act501, {33}}, {Summary::LegacyTorg12, {50}}, {Summary::Torg501, {58}}}};

const Choice<Card> kCard = {"CardOf", CardOf,
    {{Card::Invoice, {1, 3}}, {Card::CorrectionInvoice, {2, 4}},
        {Card::SummaryAndParties,
            {20, 21, 23, 25, 26, 28, 160, 161, 163, 170, 171, 173, 180, 181, 183, 165, 166, 168, 175, 176, 178, 185,
                186, 188}},
        {Card::Act, {30, 33}}, {Card::LegacyTorg12, {50}}, {Card::LegacyTorg12Buyer, {51}}, {Card::Torg501, {58}}}};

const Choice<PairSide> kPairSide = {"PairSideOf", PairSideOf,
    {{PairSide::Invoice, {1, 2, 3, 4, 20, 21, 25, 26, 160, 161}}, {PairSide::Waybill, {50, 58}}}};

const Choice<Icon> kIcon = {"IconOf", IconOf,
    {{Icon::Invoice, span(1, 4)}, {Icon::Upd, span(20, 24) + span(160, 164) + span(170, 174) + span(180, 184)},
        {Icon::Ukd, span(25, 29) + span(165, 169) + span(175, 179) + span(185, 189)}, {Icon::Act, span(30, 34)},
        {Icon::Torg, {50, 51, 52, 58, 59}}, {Icon::Notice, {10, 11, 70, 71, 82}}, {Icon::Signature, {81, 90}},
        {Icon::Informal, {80}}}};

const Choice<View> kView = {"ViewOf", ViewOf,
    {{View::Invoice, {1, 3}}, {View::CorrectionInvoice, {2, 4}}, {View::SendingConfirmation, {10}},
        {View::ReceiptConfirmation, {11}}, {View::Upd501, span(20, 24)}, {View::Ukd501, span(25, 29)},
        {View::LegacyAct, {30}}, {View::Act501, {33}}, {View::LegacyTorg12, {50}}, {View::Torg501, {58}},
        {View::ClarificationNotice, {70}}, {View::ReceiptNotice, {82}},
        {View::Upd, span(160, 164) + span(170, 174) + span(180, 184)},
        {View::Ukd, span(165, 169) + span(175, 179) + span(185, 189)}}};

const Choice<ViewButtons> kViewButtons = {"ViewButtonsOf", ViewButtonsOf,
    {{ViewButtons::BeforeFill, span(20, 29) + Codes {58} + span(160, 189)}, {ViewButtons::AfterShow, span(1, 4)},
        {ViewButtons::ViewerRules, {30, 33, 50}}, {ViewButtons::Service, {10, 11, 70, 82}}}};

AnswerLookup fullExport(DocKind code)
{
    return AnswerLookupFor(code, false);
}

AnswerLookup listExport(DocKind code)
{
    return AnswerLookupFor(code, true);
}

const Choice<AnswerLookup> kFullExport = {"AnswerLookupFor(full export)", fullExport,
    {{AnswerLookup::Clarification, kSellerInvoiceOnly}, {AnswerLookup::OwnOrClarification, kSellerWithBuyer}}};

const Choice<AnswerLookup> kListExport = {"AnswerLookupFor(list export)", listExport,
    {{AnswerLookup::Clarification, {1, 2, 3, 4, 20, 25}},
        {AnswerLookup::OwnOrClarification, {21, 23, 26, 28, 30, 33, 50, 58, 161, 163, 171, 173, 181, 183}}}};

template <typename Value> void expectChoice(const Choice<Value>& choice)
{
    for (int code = 0; code <= 255; ++code) {
        Value expected {};
        for (auto it = choice.codes.cbegin(); it != choice.codes.cend(); ++it) {
            if (it.value().contains(code))
                expected = it.key();
        }
        EXPECT_EQ(choice.ask(DocKind::FromStored(code)), expected) << choice.question << " of " << code;
    }
}

struct Name
{
    const char* question;
    QString (*ask)(DocKind code);
    QMap<int, QString> names; // every other code gives no name
};

QMap<int, QString> sameName(std::initializer_list<std::pair<Codes, QString>> groups)
{
    QMap<int, QString> names;
    for (const auto& [codes, name] : groups) {
        for (int code : codes)
            names.insert(code, name);
    }
    return names;
}

const Name kNames[] = {
    {"CardName", CardName,
        sameName({{{1}, u"Счет-фактура"_s}, {{2}, u"Кор.счет-фактура"_s}, {{3}, u"Испр.Счет-фактура"_s},
            {{4}, u"ИКор.Счет-фактура"_s}, {{20, 160, 170, 180}, u"УПД (Счет-фактура)"_s},
            {{21, 161, 171, 181}, u"УПД (Продавец)"_s}, {{22, 162, 172, 182}, u"УПД (Покупатель)"_s},
            {{23, 163, 173, 183}, u"УПД (ДОП.Продавец)"_s}, {{24, 164, 174, 184}, u"УПД (ДОП.Покупатель)"_s},
            {{25, 165, 175, 185}, u"УКД(КСЧФ)"_s}, {{26, 166, 176, 186}, u"УКД(КСЧФДИС.Продавец)"_s},
            {{27, 167, 177, 187}, u"УКД(КСЧФДИС.Покупатель)"_s}, {{28, 168, 178, 188}, u"УКД(ДИС.Продавец)"_s},
            {{29, 169, 179, 189}, u"УКД(ДИС.Покупатель)"_s}, {{30, 33}, u"АКТ"_s}, {{31, 34}, u"АКТ (Заказчик)"_s},
            {{32}, u"АКТ. Уведомление об уточнении"_s}, {{50}, u"ТОРГ-12"_s}, {{51}, u"ТОРГ-12 (Покупатель)"_s},
            {{52}, u"ТОРГ-12. Уведомление об уточнении"_s}, {{58}, u"Тов.накладная (Продавец)"_s},
            {{59}, u"Тов.накладная (Покупатель)"_s}, {{70}, u"Уведомление об уточнении"_s},
            {{71}, u"Предложение об аннулировании"_s}})},
    {"Title", Title,
        sameName({{{1}, u"Счёт-фактура"_s}, {{2}, u"Корректировочный счёт-фактура"_s},
            {{3}, u"Исправленный счёт-фактура"_s}, {{4}, u"Исправленный Кор.Счёт-фактура"_s},
            {{20}, u"УПД.Счёт-фактура"_s}, {{21}, u"УПД.Счёт-фактура и первичный документ"_s},
            {{23}, u"УПД.Первичный документ"_s}, {{25}, u"УКД.Кор.Счёт-фактура"_s},
            {{26}, u"УКД.Кор.Счёт-фактура и первичный документ"_s}, {{28}, u"УКД.Кор.Первичный документ"_s},
            {{30, 33}, u"АКТ"_s}, {{50}, u"ТОРГ-12"_s}, {{58}, u"Товарная накладная"_s}})},
    {"KindWord", KindWord,
        sameName({{{20, 160, 170, 180}, u"Счёт-фактура"_s},
            {span(21, 24) + Codes {161, 163, 171, 173, 181, 183}, u"УПД"_s}, {{25}, u"Кор.счёт-фактура"_s},
            {span(26, 29), u"УКД"_s}, {span(30, 34), u"АКТ"_s}, {{50, 51, 52, 58, 59}, u"Товарная накладная"_s},
            {{165}, u"КСчФ"_s}, {{175}, u"КСчФ.Прослеживаемость"_s}, {{185}, u"КСчФ.Маркировка"_s}})},
};

} // namespace

TEST(DocKinds, FlagsOfEveryCode)
{
    for (const Flag& flag : kFlags) {
        for (int code = 0; code <= 255; ++code)
            EXPECT_EQ(flag.ask(DocKind::FromStored(code)), flag.yes.contains(code)) << flag.question << " of " << code;
    }
}

TEST(DocKinds, ChoicesOfEveryCode)
{
    expectChoice(kParentStatus);
    expectChoice(kFamily);
    expectChoice(kSummary);
    expectChoice(kCard);
    expectChoice(kPairSide);
    expectChoice(kIcon);
    expectChoice(kView);
    expectChoice(kViewButtons);
    expectChoice(kFullExport);
    expectChoice(kListExport);
}

TEST(DocKinds, NamesOfEveryCode)
{
    for (const Name& name : kNames) {
        for (int code = 0; code <= 255; ++code)
            EXPECT_EQ(name.ask(DocKind::FromStored(code)), name.names.value(code)) << name.question << " of " << code;
    }
}

// The viewer offers "Подписать" at once for the titles that await an answer, and for no other code. The
// titles it does not offer it for are those whose view leaves the buttons to the viewer's own rules: that
// is their reason, and there are three.
TEST(DocKinds, SigningOfferedBeforeFillWhereAnAnswerIsAwaited)
{
    Codes awaitedElsewhere;
    for (int code = 0; code <= 255; ++code) {
        const DocKind kind = DocKind::FromStored(code);
        if (OffersSigningBeforeFill(kind)) {
            EXPECT_TRUE(AwaitsAnswer(kind)) << code;
            EXPECT_EQ(ViewButtonsOf(kind), ViewButtons::BeforeFill) << code;
        } else if (AwaitsAnswer(kind)) {
            awaitedElsewhere.insert(code);
            EXPECT_EQ(ViewButtonsOf(kind), ViewButtons::ViewerRules) << code;
        }
    }
    EXPECT_EQ(awaitedElsewhere, (Codes {30, 33, 50}));
}

TEST(DocKinds, AnswerToItsParent)
{
    // A buyer title answers the title one below it; the clarification notice and the cancellation proposal
    // answer any title.
    for (int parent = 0; parent <= 255; ++parent) {
        for (int answer = 0; answer <= 255; ++answer) {
            const bool expected = answer == parent + 1 || answer == 70 || answer == 71;
            ASSERT_EQ(IsAnswerTo(DocKind::FromStored(answer), DocKind::FromStored(parent)), expected)
                << answer << " to " << parent;
        }
    }
}

TEST(DocKinds, CodeListIsAscendingSqlText)
{
    EXPECT_EQ(CodeList(AwaitsUser),
        u"21, 23, 26, 28, 30, 33, 50, 58, 80, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188"_s);
    EXPECT_EQ(CodeList([](DocKind code) { return PairSideOf(code) != PairSide::None; }),
        u"1, 2, 3, 4, 20, 21, 25, 26, 50, 58, 160, 161"_s);
    EXPECT_EQ(CodeList(RestoredAtStart), u"34, 59, 162, 164, 167, 169, 172, 174, 177, 179, 182, 184, 187, 189"_s);
}

TEST(DocKinds, RowsAgreeWithEachOther)
{
    QSet<int> seen;
    for (const Kind& kind : All()) {
        EXPECT_FALSE(seen.contains(kind.code.code())) << "two rows of " << kind.code;
        seen.insert(kind.code.code());
        EXPECT_EQ(Find(kind.code), &kind) << kind.code;
        // A buyer title carries its seller title's code plus one, in the same family.
        if (kind.role == Role::BuyerTitle) {
            const Kind* seller = Find(DocKind::FromStored(kind.code.code() - 1));
            ASSERT_NE(seller, nullptr) << kind.code;
            EXPECT_EQ(seller->role, Role::SellerTitle) << kind.code;
            EXPECT_EQ(seller->family, kind.family) << kind.code;
            EXPECT_EQ(kind.parentStatus, DocStatus::Answered) << kind.code;
            // The status repair at start looks for its seller title at status 5: the import must put it there.
            if (RestoredAtStart(kind.code)) {
                EXPECT_TRUE(AwaitsAnswer(seller->code)) << kind.code;
            }
        }
        // An invoice-only kind is a seller title that no buyer title answers.
        if (kind.invoiceOnly) {
            EXPECT_EQ(kind.role, Role::SellerTitle) << kind.code;
            EXPECT_FALSE(HasBuyerTitle(kind.code)) << kind.code;
        }
        // Only answers set a status on their parent.
        if (kind.parentStatus != DocStatus::None) {
            EXPECT_TRUE(kind.role == Role::BuyerTitle || kind.role == Role::Answer) << kind.code;
        }
    }
    EXPECT_EQ(Find(DocKind::FromStored(-1)), nullptr);
    EXPECT_EQ(Find(DocKind::FromStored(256)), nullptr);
}

TEST(DocKinds, RevisionsTheReadersRead)
{
    const struct
    {
        int code;
        const char* version;
        bool read;
    } cases[] = {
        {161, "5.01", true},
        {161, "5.02", false},
        {161, "5.03", false},
        {162, "5.02", false},
        {166, "5.03", false},
        {21, "5.01", true},
        {21, "5.02", false},
        // The УКД, TORG-12 and act titles of 5.02 are this program's own.
        {26, "5.02", true},
        {33, "5.02", true},
        {58, "5.02", true},
        {59, "5.02", true},
        {1, "5.02", true},
        {2, "5.01", true},
        {70, "1.03", true},
        {82, "1.01", true},
        {82, "2.00", false},
        // A file that states none, and the kinds without revisions, are read as they are.
        {161, "", true},
        {161, " 5.01 ", true},
        {80, "9.99", true},
        {81, "1.0", true},
        {999, "5.03", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadsVersion(DocKind::FromStored(c.code), QString::fromUtf8(c.version)), c.read)
            << c.code << " " << c.version;
    // Every kind of an FNS format knows at least one revision.
    for (const Kind& kind : All()) {
        if (kind.family != Family::Informal && kind.family != Family::Signature) {
            EXPECT_FALSE(ReadVersions(kind.code).isEmpty()) << kind.code;
        }
    }
}

TEST(DocKinds, SearchBoxesSelectTheirCodes)
{
    // The codes each box of the search dialog puts into the list condition, ascending.
    const std::pair<SearchGroup, QList<int>> cases[] = {
        {SearchGroup::None, {}},
        {SearchGroup::Invoice, {1, 2, 3, 4}},
        {SearchGroup::Act, {30, 31, 32, 33, 34}},
        {SearchGroup::Torg12, {50, 51, 52, 58, 59}},
        {SearchGroup::OtherDocs, {80, 90, 150, 151, 152, 153}},
        {SearchGroup::ClarificationNotice, {70}},
        {SearchGroup::CancellationProposal, {71}},
        {SearchGroup::Upd501, {20, 21, 22, 23, 24}},
        {SearchGroup::Ukd501, {25, 26, 27, 28, 29}},
        {SearchGroup::Ukd, {165, 166, 167, 168, 169}},
        {SearchGroup::UkdTraced, {175, 176, 177, 178, 179}},
        {SearchGroup::UkdMarked, {185, 186, 187, 188, 189}},
        {SearchGroup::Upd, {160, 161, 162, 163, 164}},
        {SearchGroup::UpdTraced, {170, 171, 172, 173, 174}},
        {SearchGroup::UpdMarked, {180, 181, 182, 183, 184}},
    };
    for (const auto& [group, codes] : cases) {
        QList<int> numbers;
        for (DocKind kind : SearchCodes(group))
            numbers << kind.code();
        EXPECT_EQ(numbers, codes) << int(group);
    }
}

TEST(DocKinds, CreatedUnderTheFirstSellerTitle)
{
    EXPECT_EQ(SellerTitleOf(Family::Act501), DocKind::FromStored(33));
    EXPECT_EQ(SellerTitleOf(Family::LegacyAct), DocKind::FromStored(30));
    EXPECT_EQ(SellerTitleOf(Family::Upd), DocKind::FromStored(160));
    EXPECT_EQ(SellerTitleOf(Family::Signature), DocKind::FromStored(0));
    EXPECT_TRUE(IsKind(DocKind::FromStored(34), Family::Act501, Role::BuyerTitle));
    EXPECT_FALSE(IsKind(DocKind::FromStored(33), Family::Act501, Role::BuyerTitle));
    EXPECT_FALSE(IsKind(DocKind::FromStored(31), Family::Act501, Role::BuyerTitle));
}
