/*
 * Answers questions about document types from one constant table that holds a row per known code.
 * Find turns a code into its row through an index built on first use, and most of the other
 * functions read a field or a flag of that row, so a new kind mostly means a new row, not new
 * branches. Buyer's and seller's titles are tied by arithmetic instead: the buyer's code is the
 * seller's plus one. A code without a row is accepted everywhere and gets a neutral answer: no, an
 * empty text, an empty list or a "none" value. Nothing changes after the index is built, so calls
 * need no order.
 */
#include "DocKinds.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>

using namespace Qt::StringLiterals;

namespace DocKinds {

namespace {

// Keeps the rows of the table short. DocKind has no implicit conversion from int, so each code in
// a row has to be wrapped explicitly.
constexpr DocKind K(int code)
{
    return DocKind::FromStored(code);
}
using F = Family;
using R = Role;
namespace P = DocStatus;
using I = Icon;
using S = Summary;
using C = Card;
using V = View;
using Side = PairSide;
using G = SearchGroup;

// Set on the seller's titles whose next code is a buyer's title, such as 21 with 22. The
// invoice-only titles (20, 160) and the plain invoices (1 to 4) go without it. HasBuyerTitle works
// the same thing out from the roles and does not read this flag, so a new pair of rows needs both
// kept in step.
constexpr unsigned Awaits = Kind::AwaitsAnswerFlag;
// Carried by buyer's titles of the УПД, act and TORG-12 families; the buyer's titles of the УКД
// families (27, 29, 167 and the like) do not have it.
constexpr unsigned Reopens = Kind::RefusalReopensFlag;
// Also a buyer's title flag, but with a different spread: 167 has it without Reopens, 22 has
// Reopens without it, and 162 has both. Neither may be derived from the other.
constexpr unsigned Restored = Kind::RestoredAtStartFlag;
// Read by AnswerLookupFor alone in this code, and there only when it is asked on behalf of the
// list export. The seller's titles 166 and 168 await an answer and still lack it.
constexpr unsigned ListExport = Kind::ListExportAnswerFlag;
// Marks the answers that are not bound to the code before them: 70 and 71. IsAnswerTo accepts them
// for whatever parent it is given.
constexpr unsigned AnyTitle = Kind::AnswersAnyTitleFlag;
// Not the same set as the answers: 70 has it, while 71 and the buyer's titles 22 and 27 do not.
constexpr unsigned Parent = Kind::OpensParentFlag;

// The order of the rows is the order of the main list's clause.
// clang-format off
const Kind kKinds[] = {
//   code    family           role            answer sets    inv.only listed card name                             title                                          kind word                 icon         summary          card                    view                     pairs         search group           flags
    {K(1),   F::Invoice,      R::SellerTitle, P::None,       false, true,  u"Счет-фактура",                      u"Счёт-фактура",                               nullptr,                  I::Invoice,  S::Invoice,      C::Invoice,             V::Invoice,              Side::Invoice, G::Invoice,            ListExport},
    {K(2),   F::Invoice,      R::SellerTitle, P::None,       false, true,  u"Кор.счет-фактура",                  u"Корректировочный счёт-фактура",              nullptr,                  I::Invoice,  S::None,         C::CorrectionInvoice,   V::CorrectionInvoice,    Side::Invoice, G::Invoice,            ListExport},
    {K(3),   F::Invoice,      R::SellerTitle, P::None,       false, true,  u"Испр.Счет-фактура",                 u"Исправленный счёт-фактура",                  nullptr,                  I::Invoice,  S::Invoice,      C::Invoice,             V::Invoice,              Side::Invoice, G::Invoice,            ListExport},
    {K(4),   F::Invoice,      R::SellerTitle, P::None,       false, true,  u"ИКор.Счет-фактура",                 u"Исправленный Кор.Счёт-фактура",              nullptr,                  I::Invoice,  S::None,         C::CorrectionInvoice,   V::CorrectionInvoice,    Side::Invoice, G::Invoice,            ListExport},
    {K(10),  F::Operator,     R::Notice,      P::None,       false, false, nullptr,                              nullptr,                                       nullptr,                  I::Notice,   S::None,         C::None,                V::SendingConfirmation,  Side::None,    G::None,               0},
    {K(11),  F::Operator,     R::Notice,      P::None,       false, false, nullptr,                              nullptr,                                       nullptr,                  I::Notice,   S::None,         C::None,                V::ReceiptConfirmation,  Side::None,    G::None,               0},
    {K(20),  F::Upd501,       R::SellerTitle, P::None,       true,  true,  u"УПД (Счет-фактура)",                u"УПД.Счёт-фактура",                           u"Счёт-фактура",          I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd501,               Side::Invoice, G::Upd501,             ListExport},
    {K(21),  F::Upd501,       R::SellerTitle, P::None,       false, true,  u"УПД (Продавец)",                    u"УПД.Счёт-фактура и первичный документ",      u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd501,               Side::Invoice, G::Upd501,             Awaits | ListExport},
    {K(22),  F::Upd501,       R::BuyerTitle,  P::Answered,   false, true,  u"УПД (Покупатель)",                  nullptr,                                       u"УПД",                   I::Upd,      S::None,         C::None,                V::Upd501,               Side::None,    G::Upd501,             Reopens},
    {K(23),  F::Upd501,       R::SellerTitle, P::None,       false, true,  u"УПД (ДОП.Продавец)",                u"УПД.Первичный документ",                     u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd501,               Side::None,    G::Upd501,             Awaits | ListExport},
    {K(24),  F::Upd501,       R::BuyerTitle,  P::Answered,   false, true,  u"УПД (ДОП.Покупатель)",              nullptr,                                       u"УПД",                   I::Upd,      S::None,         C::None,                V::Upd501,               Side::None,    G::Upd501,             Reopens},
    {K(25),  F::Ukd501,       R::SellerTitle, P::None,       true,  true,  u"УКД(КСЧФ)",                         u"УКД.Кор.Счёт-фактура",                       u"Кор.счёт-фактура",      I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd501,               Side::Invoice, G::Ukd501,             ListExport},
    {K(26),  F::Ukd501,       R::SellerTitle, P::None,       false, true,  u"УКД(КСЧФДИС.Продавец)",             u"УКД.Кор.Счёт-фактура и первичный документ",  u"УКД",                   I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd501,               Side::Invoice, G::Ukd501,             Awaits | ListExport},
    {K(27),  F::Ukd501,       R::BuyerTitle,  P::Answered,   false, true,  u"УКД(КСЧФДИС.Покупатель)",           nullptr,                                       u"УКД",                   I::Ukd,      S::None,         C::None,                V::Ukd501,               Side::None,    G::Ukd501,             0},
    {K(28),  F::Ukd501,       R::SellerTitle, P::None,       false, true,  u"УКД(ДИС.Продавец)",                 u"УКД.Кор.Первичный документ",                 u"УКД",                   I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd501,               Side::None,    G::Ukd501,             Awaits | ListExport},
    {K(29),  F::Ukd501,       R::BuyerTitle,  P::Answered,   false, true,  u"УКД(ДИС.Покупатель)",               nullptr,                                       u"УКД",                   I::Ukd,      S::None,         C::None,                V::Ukd501,               Side::None,    G::Ukd501,             0},
    {K(30),  F::LegacyAct,    R::SellerTitle, P::None,       false, true,  u"АКТ",                               u"АКТ",                                        u"АКТ",                   I::Act,      S::LegacyAct,    C::Act,                 V::LegacyAct,            Side::None,    G::Act,                Awaits | ListExport},
    {K(31),  F::LegacyAct,    R::BuyerTitle,  P::Answered,   false, true,  u"АКТ (Заказчик)",                    nullptr,                                       u"АКТ",                   I::Act,      S::None,         C::None,                V::None,                 Side::None,    G::Act,                Reopens | Parent},
    {K(32),  F::LegacyAct,    R::Answer,      P::Refused,    false, true,  u"АКТ. Уведомление об уточнении",     nullptr,                                       u"АКТ",                   I::Act,      S::None,         C::None,                V::None,                 Side::None,    G::Act,                Parent},
    {K(33),  F::Act501,       R::SellerTitle, P::None,       false, true,  u"АКТ",                               u"АКТ",                                        u"АКТ",                   I::Act,      S::Act501,       C::Act,                 V::Act501,               Side::None,    G::Act,                Awaits | ListExport},
    {K(34),  F::Act501,       R::BuyerTitle,  P::Answered,   false, true,  u"АКТ (Заказчик)",                    nullptr,                                       u"АКТ",                   I::Act,      S::None,         C::None,                V::None,                 Side::None,    G::Act,                Reopens | Restored | Parent},
    {K(50),  F::LegacyTorg12, R::SellerTitle, P::None,       false, true,  u"ТОРГ-12",                           u"ТОРГ-12",                                    u"Товарная накладная",    I::Torg,     S::LegacyTorg12, C::LegacyTorg12,        V::LegacyTorg12,         Side::Waybill, G::Torg12,             Awaits | ListExport},
    {K(51),  F::LegacyTorg12, R::BuyerTitle,  P::Answered,   false, true,  u"ТОРГ-12 (Покупатель)",              nullptr,                                       u"Товарная накладная",    I::Torg,     S::None,         C::LegacyTorg12Buyer,   V::None,                 Side::None,    G::Torg12,             Reopens | Parent},
    {K(52),  F::LegacyTorg12, R::Answer,      P::Refused,    false, true,  u"ТОРГ-12. Уведомление об уточнении", nullptr,                                       u"Товарная накладная",    I::Torg,     S::None,         C::None,                V::None,                 Side::None,    G::Torg12,             Parent},
    {K(58),  F::Torg501,      R::SellerTitle, P::None,       false, true,  u"Тов.накладная (Продавец)",          u"Товарная накладная",                         u"Товарная накладная",    I::Torg,     S::Torg501,      C::Torg501,             V::Torg501,              Side::Waybill, G::Torg12,             Awaits | ListExport},
    {K(59),  F::Torg501,      R::BuyerTitle,  P::Answered,   false, true,  u"Тов.накладная (Покупатель)",        nullptr,                                       u"Товарная накладная",    I::Torg,     S::None,         C::None,                V::None,                 Side::None,    G::Torg12,             Reopens | Restored | Parent},
    {K(70),  F::Notice,       R::Answer,      P::Refused,    false, true,  u"Уведомление об уточнении",          nullptr,                                       nullptr,                  I::Notice,   S::None,         C::None,                V::ClarificationNotice,  Side::None,    G::ClarificationNotice, AnyTitle | Parent},
    {K(71),  F::Notice,       R::Answer,      P::CancellationProposed, false, true, u"Предложение об аннулировании", nullptr,                                nullptr,                  I::Notice,   S::None,         C::None,                V::None,                 Side::None,    G::CancellationProposal, AnyTitle},
    {K(80),  F::Informal,     R::Informal,    P::None,       false, true,  nullptr,                              nullptr,                                       nullptr,                  I::Informal, S::None,         C::None,                V::None,                 Side::None,    G::OtherDocs,          0},
    {K(81),  F::Signature,    R::Signature,   P::None,       false, false, nullptr,                              nullptr,                                       nullptr,                  I::Signature, S::None,        C::None,                V::None,                 Side::None,    G::None,               0},
    {K(82),  F::Notice,       R::Notice,      P::None,       false, false, nullptr,                              nullptr,                                       nullptr,                  I::Notice,   S::None,         C::None,                V::ReceiptNotice,        Side::None,    G::None,               0},
    {K(90),  F::Signature,    R::Signature,   P::None,       false, true,  nullptr,                              nullptr,                                       nullptr,                  I::Signature, S::None,        C::None,                V::None,                 Side::None,    G::OtherDocs,          0},
    {K(160), F::Upd,          R::SellerTitle, P::None,       true,  true,  u"УПД (Счет-фактура)",                nullptr,                                       u"Счёт-фактура",          I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::Invoice, G::Upd,                0},
    {K(161), F::Upd,          R::SellerTitle, P::None,       false, true,  u"УПД (Продавец)",                    nullptr,                                       u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::Invoice, G::Upd,                Awaits | ListExport},
    {K(162), F::Upd,          R::BuyerTitle,  P::Answered,   false, true,  u"УПД (Покупатель)",                  nullptr,                                       nullptr,                  I::Upd,      S::None,         C::None,                V::Upd,                  Side::None,    G::Upd,                Reopens | Restored | Parent},
    {K(163), F::Upd,          R::SellerTitle, P::None,       false, true,  u"УПД (ДОП.Продавец)",                nullptr,                                       u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::Upd,                Awaits | ListExport},
    {K(164), F::Upd,          R::BuyerTitle,  P::Answered,   false, true,  u"УПД (ДОП.Покупатель)",              nullptr,                                       nullptr,                  I::Upd,      S::None,         C::None,                V::Upd,                  Side::None,    G::Upd,                Reopens | Restored | Parent},
    {K(170), F::UpdTraced,    R::SellerTitle, P::None,       true,  true,  u"УПД (Счет-фактура)",                nullptr,                                       u"Счёт-фактура",          I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::UpdTraced,          0},
    {K(171), F::UpdTraced,    R::SellerTitle, P::None,       false, true,  u"УПД (Продавец)",                    nullptr,                                       u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::UpdTraced,          Awaits | ListExport},
    {K(172), F::UpdTraced,    R::BuyerTitle,  P::Answered,   false, true,  u"УПД (Покупатель)",                  nullptr,                                       nullptr,                  I::Upd,      S::None,         C::None,                V::Upd,                  Side::None,    G::UpdTraced,          Reopens | Restored | Parent},
    {K(173), F::UpdTraced,    R::SellerTitle, P::None,       false, true,  u"УПД (ДОП.Продавец)",                nullptr,                                       u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::UpdTraced,          Awaits | ListExport},
    {K(174), F::UpdTraced,    R::BuyerTitle,  P::Answered,   false, true,  u"УПД (ДОП.Покупатель)",              nullptr,                                       nullptr,                  I::Upd,      S::None,         C::None,                V::Upd,                  Side::None,    G::UpdTraced,          Reopens | Restored | Parent},
    {K(180), F::UpdMarked,    R::SellerTitle, P::None,       true,  true,  u"УПД (Счет-фактура)",                nullptr,                                       u"Счёт-фактура",          I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::UpdMarked,          0},
    {K(181), F::UpdMarked,    R::SellerTitle, P::None,       false, true,  u"УПД (Продавец)",                    nullptr,                                       u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::UpdMarked,          Awaits | ListExport},
    {K(182), F::UpdMarked,    R::BuyerTitle,  P::Answered,   false, true,  u"УПД (Покупатель)",                  nullptr,                                       nullptr,                  I::Upd,      S::None,         C::None,                V::Upd,                  Side::None,    G::UpdMarked,          Reopens | Restored | Parent},
    {K(183), F::UpdMarked,    R::SellerTitle, P::None,       false, true,  u"УПД (ДОП.Продавец)",                nullptr,                                       u"УПД",                   I::Upd,      S::UpdSeller,    C::SummaryAndParties,   V::Upd,                  Side::None,    G::UpdMarked,          Awaits | ListExport},
    {K(184), F::UpdMarked,    R::BuyerTitle,  P::Answered,   false, true,  u"УПД (ДОП.Покупатель)",              nullptr,                                       nullptr,                  I::Upd,      S::None,         C::None,                V::Upd,                  Side::None,    G::UpdMarked,          Reopens | Restored | Parent},
    {K(165), F::Ukd,          R::SellerTitle, P::None,       true,  true,  u"УКД(КСЧФ)",                         nullptr,                                       u"КСчФ",                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::Ukd,                0},
    {K(166), F::Ukd,          R::SellerTitle, P::None,       false, true,  u"УКД(КСЧФДИС.Продавец)",             nullptr,                                       nullptr,                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::Ukd,                Awaits},
    {K(167), F::Ukd,          R::BuyerTitle,  P::Answered,   false, true,  u"УКД(КСЧФДИС.Покупатель)",           nullptr,                                       nullptr,                  I::Ukd,      S::None,         C::None,                V::Ukd,                  Side::None,    G::Ukd,                Restored},
    {K(168), F::Ukd,          R::SellerTitle, P::None,       false, true,  u"УКД(ДИС.Продавец)",                 nullptr,                                       nullptr,                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::Ukd,                Awaits},
    {K(169), F::Ukd,          R::BuyerTitle,  P::Answered,   false, true,  u"УКД(ДИС.Покупатель)",               nullptr,                                       nullptr,                  I::Ukd,      S::None,         C::None,                V::Ukd,                  Side::None,    G::Ukd,                Restored},
    {K(175), F::UkdTraced,    R::SellerTitle, P::None,       true,  true,  u"УКД(КСЧФ)",                         nullptr,                                       u"КСчФ.Прослеживаемость", I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::UkdTraced,          0},
    {K(176), F::UkdTraced,    R::SellerTitle, P::None,       false, true,  u"УКД(КСЧФДИС.Продавец)",             nullptr,                                       nullptr,                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::UkdTraced,          Awaits},
    {K(177), F::UkdTraced,    R::BuyerTitle,  P::Answered,   false, true,  u"УКД(КСЧФДИС.Покупатель)",           nullptr,                                       nullptr,                  I::Ukd,      S::None,         C::None,                V::Ukd,                  Side::None,    G::UkdTraced,          Restored},
    {K(178), F::UkdTraced,    R::SellerTitle, P::None,       false, true,  u"УКД(ДИС.Продавец)",                 nullptr,                                       nullptr,                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::UkdTraced,          Awaits},
    {K(179), F::UkdTraced,    R::BuyerTitle,  P::Answered,   false, true,  u"УКД(ДИС.Покупатель)",               nullptr,                                       nullptr,                  I::Ukd,      S::None,         C::None,                V::Ukd,                  Side::None,    G::UkdTraced,          Restored},
    {K(185), F::UkdMarked,    R::SellerTitle, P::None,       true,  true,  u"УКД(КСЧФ)",                         nullptr,                                       u"КСчФ.Маркировка",       I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::UkdMarked,          0},
    {K(186), F::UkdMarked,    R::SellerTitle, P::None,       false, true,  u"УКД(КСЧФДИС.Продавец)",             nullptr,                                       nullptr,                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::UkdMarked,          Awaits},
    {K(187), F::UkdMarked,    R::BuyerTitle,  P::Answered,   false, true,  u"УКД(КСЧФДИС.Покупатель)",           nullptr,                                       nullptr,                  I::Ukd,      S::None,         C::None,                V::Ukd,                  Side::None,    G::UkdMarked,          Restored},
    {K(188), F::UkdMarked,    R::SellerTitle, P::None,       false, true,  u"УКД(ДИС.Продавец)",                 nullptr,                                       nullptr,                  I::Ukd,      S::UkdSeller,    C::SummaryAndParties,   V::Ukd,                  Side::None,    G::UkdMarked,          Awaits},
    {K(189), F::UkdMarked,    R::BuyerTitle,  P::Answered,   false, true,  u"УКД(ДИС.Покупатель)",               nullptr,                                       nullptr,                  I::Ukd,      S::None,         C::None,                V::Ukd,                  Side::None,    G::UkdMarked,          Restored},
};
// clang-format on

QString text(const char16_t* value)
{
    // Many rows leave a text out with nullptr. It becomes a null QString here, so callers test
    // isEmpty() and do not handle pointers.
    return value ? QString::fromUtf16(value) : QString();
}

// A column of the code's row; the column's "none" (its first value) for a code no kind has.
template <typename Value> Value column(DocKind code, Value Kind::*member)
{
    // The member pointer picks the field, so one template serves enums and the numeric parent
    // status alike: column(21, &Kind::card) gives Card::SummaryAndParties, and column(5,
    // &Kind::card) gives the value-initialised Card, as no row has code 5. A field whose neutral
    // value is not its zero value cannot be read this way.
    const Kind* kind = Find(code);
    return kind ? kind->*member : Value {};
}

// True when the row has the bit. With several bits joined in one argument, a single match would be
// enough, so the callers here pass one flag at a time.
bool has(DocKind code, unsigned flag)
{
    const Kind* kind = Find(code);
    return kind && (kind->flags & flag);
}

} // namespace

// A view over the static table itself: nothing is copied and the rows stay valid for the life of
// the program. They come in table order, not by code: 165 to 169 stand after 184. A caller that
// needs ascending codes has to sort or walk the codes as SearchCodes does.
std::span<const Kind> All()
{
    return kKinds;
}

// Gives the row of a code, or nullptr when the code has none, which includes 0, the code of a
// DocKind made without a number. The pointer leads into the static table and is not to be deleted.
// Callers must test it before use, as the functions below do.
const Kind* Find(DocKind code)
{
    // Built once, on the first call, and a function-local static is initialised safely even when
    // threads arrive together. Afterwards a lookup is one array access instead of a scan of the
    // rows.
    static const std::array<const Kind*, 256> byCode = [] {
        // The empty braces set each slot to nullptr, which is what marks the codes without a row,
        // such as 5 or 150.
        std::array<const Kind*, 256> index {};
        // The code is used as the index without a check, so each row's code has to lie between 0
        // and 255; a larger one needs a larger array and wider loops in SearchCodes and CodeList.
        // If two rows had the same code, the later would replace the earlier here, while All would
        // still show both.
        for (const Kind& kind : kKinds)
            index[kind.code.code()] = &kind;
        return index;
    }();
    // Codes arrive from outside as plain numbers and are kept as they came, so the value may be
    // anything an int can hold.
    const int n = code.code();
    // Both bounds matter. AnsweredTitleOf of code 0 gives -1, which must not reach the array, and
    // 256 is the first number past its end. Both yield nullptr.
    return n >= 0 && n < int(byCode.size()) ? byCode[n] : nullptr;
}

// A document that stands on its own and can have others attached: a seller's title or an informal
// document. So 21 and 80 are parents, while 22 (a buyer's title), 70 (an answer) and 90 (role
// Signature) are not.
bool IsParent(DocKind code)
{
    const Kind* kind = Find(code);
    return kind && (kind->role == Role::SellerTitle || kind->role == Role::Informal);
}

// The status an answer of this kind stands for on its parent: 22 gives Answered, 70 gives Refused
// and 71 gives CancellationProposed. A seller's title such as 21 has DocStatus::None in its row.
int ParentStatusFor(DocKind answerCode)
{
    return column(answerCode, &Kind::parentStatus);
}

bool IsAnswerTo(DocKind answerCode, DocKind parentCode)
{
    // Either the codes are neighbours, as 22 is to 21, or the answer fits any title. For 70 and 71
    // the parent is not looked at, so even a parent code without a row is accepted. The first test
    // is arithmetic alone and reads no roles; HasBuyerTitle is the function that checks those.
    return answerCode == BuyerTitleOf(parentCode) || has(answerCode, Kind::AnswersAnyTitleFlag);
}

// Told by the status and not by the role: buyer's titles and the refusing notices 32, 52 and 70
// are answers. The proposal 71 has Role::Answer in its row but puts its parent into
// CancellationProposed, so it does not count here.
bool IsAnswer(DocKind code)
{
    const int status = ParentStatusFor(code);
    return status == DocStatus::Answered || status == DocStatus::Refused;
}

bool HasBuyerTitle(DocKind code)
{
    // Both rows must exist and have the right roles, because the next code is often something
    // else: 21 is followed by the buyer's title 22, but 20 is followed by 21, another seller's
    // title, and 4 by 5, which has no row. Only the first of these has a buyer's title.
    const Kind* seller = Find(code);
    const Kind* buyer = Find(BuyerTitleOf(code));
    return seller && buyer && seller->role == Role::SellerTitle && buyer->role == Role::BuyerTitle;
}

// Relies on the numbering of the table, where each buyer's title directly follows its seller's
// title: 161 gives 162. The result is not checked: 1 gives 2, which is another invoice. Ask
// HasBuyerTitle first when the code may have no pair.
DocKind BuyerTitleOf(DocKind sellerCode)
{
    return DocKind::FromStored(sellerCode.code() + 1);
}

// The reverse step, 162 to 161, equally unchecked. It is meaningful for a buyer's title; the
// notices 32 and 52 stand two codes after their seller's titles, so this step would take them to
// the buyer's title instead.
DocKind AnsweredTitleOf(DocKind buyerCode)
{
    return DocKind::FromStored(buyerCode.code() - 1);
}

bool AwaitsAnswer(DocKind code)
{
    return has(code, Kind::AwaitsAnswerFlag);
}

// Wider than AwaitsAnswer by the informal documents: 80 has no flags at all, yet it is included
// through its role.
bool AwaitsUser(DocKind code)
{
    const Kind* kind = Find(code);
    return kind && ((kind->flags & Kind::AwaitsAnswerFlag) || kind->role == Role::Informal);
}

bool RefusalReopensParent(DocKind code)
{
    return has(code, Kind::RefusalReopensFlag);
}

bool RestoredAtStart(DocKind code)
{
    return has(code, Kind::RestoredAtStartFlag);
}

// Seller's titles except those of three УКД families, Ukd, UkdTraced and UkdMarked. The older
// Ukd501 is not excluded, so 26 is refusable and 166 is not. Plain invoices (1 to 4) pass as well,
// since the test is on the role and not on whether an answer is awaited.
bool Refusable(DocKind code)
{
    const Kind* kind = Find(code);
    return kind && kind->role == Role::SellerTitle && kind->family != Family::Ukd && kind->family != Family::UkdTraced
        && kind->family != Family::UkdMarked;
}

// Marks the first title of each УПД and УКД family: 20, 25, 160, 165, 170, 175, 180 and 185. The
// plain invoices 1 to 4 answer false, although their family is Invoice; use FamilyOf for those.
bool InvoiceOnly(DocKind code)
{
    const Kind* kind = Find(code);
    return kind && kind->invoiceOnly;
}

// False for the service kinds 10, 11, 81 and 82 and for a code without a row. The signature kind
// 90 is listed while 81 is not, so the family does not decide this.
bool IsListed(DocKind code)
{
    const Kind* kind = Find(code);
    return kind && kind->listed;
}

// Tells which answers are worth looking for under a document. For 21 it is its own buyer's title
// or a clarification notice; for 1, which has no buyer's title, a clarification alone; for 22 or
// 80, nothing.
AnswerLookup AnswerLookupFor(DocKind code, bool listExport)
{
    const Kind* kind = Find(code);
    // The export flag narrows the result and does not widen it: 166 gives OwnOrClarification in
    // general and None for the list export, as its row lacks ListExport. The null test has to come
    // first, since the other two read the row.
    if (!kind || kind->role != Role::SellerTitle || (listExport && !(kind->flags & Kind::ListExportAnswerFlag)))
        return AnswerLookup::None;
    // By now the code is known to be a seller's title, so this asks whether the next code is its
    // buyer's title.
    return HasBuyerTitle(code) ? AnswerLookup::OwnOrClarification : AnswerLookup::Clarification;
}

bool OpensParent(DocKind code)
{
    return has(code, Kind::OpensParentFlag);
}

// Collects the codes a search group stands for, in ascending order: Torg12 gives 50, 51, 52, 58
// and 59. The group mixes both formats of the waybill, so it is not a list of one family.
QList<DocKind> SearchCodes(SearchGroup group)
{
    QList<DocKind> codes;
    // None is a real value in the table, held by 10, 11, 81 and 82. Without this exit, asking for
    // no group would return those service kinds.
    if (group == SearchGroup::None)
        return codes;
    // Walks the codes and not the rows, so the result is sorted whatever the order of the table.
    // The range is that of the index in Find and has to grow with it.
    for (int code = 0; code <= 255; ++code) {
        const Kind* kind = Find(DocKind::FromStored(code));
        if (kind && kind->searchGroup == group)
            codes << kind->code;
    }
    // These four codes have no row, so the loop cannot find them and they are added by hand. The
    // whole group is then 80, 90, 150, 151, 152, 153. Find, CardName and the rest still treat the
    // four as unknown.
    if (group == SearchGroup::OtherDocs)
        codes << DocKind::FromStored(150) << DocKind::FromStored(151) << DocKind::FromStored(152)
              << DocKind::FromStored(153);
    return codes;
}

// The lowest seller's title of a family, found by its first matching row: Act501 gives 33, and
// Upd501 gives 20, the invoice-only title, not 21. Moving rows within a family would change the
// answer.
DocKind SellerTitleOf(Family family)
{
    // The rows of a family stand in the order of their codes.
    const auto first = std::find_if(std::begin(kKinds), std::end(kKinds),
        [family](const Kind& kind) { return kind.family == family && kind.role == Role::SellerTitle; });
    // Operator, Notice, Informal and Signature have rows but no seller's title, so they end up
    // here with None too, which Find maps to no row.
    return first != std::end(kKinds) ? first->code : None;
}

Family FamilyOf(DocKind code)
{
    return column(code, &Kind::family);
}

Role RoleOf(DocKind code)
{
    return column(code, &Kind::role);
}

// Both conditions are tested on one row, so 22 is (Upd501, BuyerTitle) and not (Upd501,
// SellerTitle). A code without a row is false for every pair, unlike FamilyOf and RoleOf, which
// hand back a default value that could match a comparison.
bool IsKind(DocKind code, Family family, Role role)
{
    const Kind* kind = Find(code);
    return kind && kind->family == family && kind->role == role;
}

Summary SummaryOf(DocKind code)
{
    return column(code, &Kind::summary);
}

Card CardOf(DocKind code)
{
    return column(code, &Kind::card);
}

// Among the УПД and УКД, the invoice side is given to some of the titles: 161 has it, but its
// counterparts 171 and 181 have PairSide::None. Do not infer the side from the kind's name.
PairSide PairSideOf(DocKind code)
{
    return column(code, &Kind::pairSide);
}

Icon IconOf(DocKind code)
{
    return column(code, &Kind::icon);
}

View ViewOf(DocKind code)
{
    return column(code, &Kind::view);
}

// Derives the set of buttons from the viewer and not from the code, so a kind with an existing
// viewer needs no change here. A code without a row has no viewer and so gets no buttons.
ViewButtons ViewButtonsOf(DocKind code)
{
    // There is no default label on purpose of use: the values are all spelled out, so a compiler
    // that warns about unhandled enum values can point here when a viewer is added.
    switch (ViewOf(code)) {
    case View::None:
        return ViewButtons::None;
    case View::Invoice:
    case View::CorrectionInvoice:
        return ViewButtons::AfterShow;
    case View::SendingConfirmation:
    case View::ReceiptConfirmation:
    case View::ClarificationNotice:
    case View::ReceiptNotice:
        return ViewButtons::Service;
    case View::LegacyAct:
    case View::Act501:
    case View::LegacyTorg12:
        return ViewButtons::ViewerRules;
    case View::Upd501:
    case View::Ukd501:
    case View::Torg501:
    case View::Upd:
    case View::Ukd:
        break;
    }
    // Reached by the structured titles listed last. A View value not named in the switch would
    // also land here and be treated as BeforeFill.
    return ViewButtons::BeforeFill;
}

// Needs both an awaited answer and a viewer of the BeforeFill sort. So 58 qualifies, while 50, the
// older form of the same waybill, does not, since its viewer is under ViewerRules; 20 has the
// right viewer but awaits nothing.
bool OffersSigningBeforeFill(DocKind code)
{
    return AwaitsAnswer(code) && ViewButtonsOf(code) == ViewButtons::BeforeFill;
}

// Empty both for a code without a row and for a row without a card name, such as 80, so an empty
// result does not prove the code unknown; Find does.
QString CardName(DocKind code)
{
    const Kind* kind = Find(code);
    return kind ? text(kind->cardName) : QString();
}

// Filled in for fewer kinds than the card name: 21 has a title, but 161 has a card name and no
// title. Callers have to be ready for an empty text on known kinds.
QString Title(DocKind code)
{
    const Kind* kind = Find(code);
    return kind ? text(kind->title) : QString();
}

// Kinds may share a word or differ within one family: 20 is "Счёт-фактура" and 21 is "УПД". For
// 166 it is empty, although 26, the similar title of the older family, has "УКД".
QString KindWord(DocKind code)
{
    const Kind* kind = Find(code);
    return kind ? text(kind->kindWord) : QString();
}

// The format versions that can be read for a kind, decided by family, so a seller's title and its
// buyer's title share one list. An empty list means that no version is prescribed, not that none
// can be read; ReadsVersion depends on that meaning.
QStringList ReadVersions(DocKind code)
{
    const Kind* kind = Find(code);
    if (!kind)
        return {};
    // The revisions each reader was written for: those of the published schemas of its format, and 5.02 of
    // the УКД, TORG-12 and act titles, which differs from their 5.01 in its number alone (this program
    // writes it). The 5.02 and 5.03 of the 2020 УПД and УКД are other structures.
    switch (kind->family) {
    case Family::Invoice:
        return {u"5.01"_s, u"5.02"_s};
    case Family::Operator:
    case Family::Notice:
        return {u"1.01"_s, u"1.02"_s, u"1.03"_s};
    case Family::Ukd501:
    case Family::Act501:
    case Family::Torg501:
        return {u"5.01"_s, u"5.02"_s};
    case Family::Upd501:
    case Family::LegacyAct:
    case Family::LegacyTorg12:
    case Family::Upd:
    case Family::UpdTraced:
    case Family::UpdMarked:
    case Family::Ukd:
    case Family::UkdTraced:
    case Family::UkdMarked:
        return {u"5.01"_s};
    case Family::None:
    case Family::Informal:
    case Family::Signature:
        break;
    }
    return {};
}

// Compares texts, not numbers: for code 1, " 5.02 " is read after trimming, but "5.2" is not. For
// 161 the list is 5.01 alone, so "5.02" is turned down.
bool ReadsVersion(DocKind code, const QString& version)
{
    const QString v = version.trimmed();
    // A document that states no version is let through, whatever its kind.
    if (v.isEmpty())
        return true;
    const QStringList known = ReadVersions(code);
    // The empty list covers informal documents, signatures and codes without a row, and these pass
    // with any version. Without the first half they would all be rejected as soon as they stated
    // one.
    return known.isEmpty() || known.contains(v);
}

// Turns a yes-or-no question about a code into text, so a list of codes follows the table and is
// not typed out a second time: CodeList(InvoiceOnly) gives "20, 25, 160, 165, 170, 175, 180, 185".
// The parameter is a plain function pointer, so a lambda that captures something does not fit.
QString CodeList(bool (*is)(DocKind code))
{
    QStringList codes;
    // Asks about each number in the range, with or without a row, so the predicate must cope with
    // unknown codes. The numbers come out ascending, and a code outside 0 to 255 cannot appear.
    for (int code = 0; code <= 255; ++code) {
        if (is(DocKind::FromStored(code)))
            codes << QString::number(code);
    }
    // When no code matches, the result is an empty string, which a caller that puts it between
    // brackets has to allow for.
    return codes.join(u", "_s);
}

} // namespace DocKinds

// Stands outside the namespace because DocKind is a global class: argument-dependent lookup
// searches the global namespace for it and would not find an operator placed in DocKinds.
std::ostream& operator<<(std::ostream& out, DocKind kind)
{
    return out << kind.code();
}
