#pragma once

#include "DocKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

// Status codes of DOCS.ID_STATUS: the store's statuses and the ones an answer gives its parent. Plain
// numbers in a namespace, as the column and the SQL take them.
namespace DocStatus {
enum : int {
    None = 0, // an answer that sets no status on its parent
    Stored = 2,
    Answered = 3,
    Refused = 4,
    AwaitingAnswer = 5,
    ExchangeError = 6,
    AnswerHandedOver = 7,
    RefusalHandedOver = 8,
    CancellationProposed = 10,
};
} // namespace DocStatus

// What the program knows about each document type code (FILETYPE): one row per code, and the questions
// the store, the exchange, the card and the viewer ask about a code. A new kind of document is a row
// here plus its reader, its writer and its view; no other file keeps a list of codes.
namespace DocKinds {

// The format a code belongs to; a title and its answer share it.
enum class Family {
    None,
    Invoice, // invoices and correction invoices before the УПД
    Operator, // the operator's confirmations of sending and receipt
    Upd501,
    Ukd501,
    LegacyAct,
    Act501,
    LegacyTorg12,
    Torg501,
    Notice, // clarification notice, cancellation proposal, notice of receipt
    Informal,
    Signature,
    Upd,
    UpdTraced,
    UpdMarked,
    Ukd,
    UkdTraced,
    UkdMarked,
};

enum class Role {
    None,
    SellerTitle,
    BuyerTitle,
    Answer, // answers a title without being its buyer title: clarification notices, cancellation proposal
    Notice, // the operator's confirmations and the notice of receipt
    Signature,
    Informal,
};

// The box of the document search dialog that selects a code.
enum class SearchGroup {
    None,
    Invoice, // invoices and correction invoices before the УПД
    Act,
    Torg12,
    OtherDocs, // informal files and signature containers
    ClarificationNotice,
    CancellationProposal,
    Upd501,
    Ukd501,
    Ukd,
    UkdTraced,
    UkdMarked,
    Upd,
    UpdTraced,
    UpdMarked,
};

// The letter of a kind at a glance (the linked-documents list).
enum class Icon {
    None,
    Invoice,
    Upd,
    Ukd,
    Act,
    Torg,
    Notice,
    Signature,
    Informal,
};

// Which reader cuts the number, date and total out of a file of the code.
enum class Summary {
    None,
    Invoice,
    UpdSeller,
    UkdSeller,
    LegacyAct,
    Act501,
    LegacyTorg12,
    Torg501,
};

// How the card of a stored document is completed from its file.
enum class Card {
    None,
    Invoice, // number, date and total of the invoice (or its correction), the parties
    CorrectionInvoice, // number and date of the correction invoice (or its correction), the parties
    SummaryAndParties, // the summary reader, then the seller and the buyer
    Torg501, // the summary reader, then the seller and the buyer of the waybill's own blocks
    Act, // the act's own number, date and total, the executor
    LegacyTorg12, // the waybill's number, date and total, supplier and payer
    LegacyTorg12Buyer, // the buyer title's number and date; its signing time is the status time
};

// Which side of the invoice / waybill pairs report a code stands on.
enum class PairSide {
    None,
    Invoice,
    Waybill,
};

// The print form that shows a code in the viewer; the viewer has no page for a code of none.
enum class View {
    None,
    Invoice, // the legacy invoice and its correction
    CorrectionInvoice, // the legacy correction invoice and its correction
    SendingConfirmation, // the operator's confirmation of sending
    ReceiptConfirmation, // the operator's confirmation of receipt
    Upd501,
    Ukd501,
    LegacyAct,
    Act501,
    LegacyTorg12,
    Torg501,
    ClarificationNotice,
    ReceiptNotice,
    Upd, // the 2020 УПД of the three families
    Ukd, // the newer УКД of the three families
};

// When the view of a code sets the viewer's answer buttons ("Подписать", "Отклонить", "Создать УКД").
enum class ViewButtons {
    None, // no view
    // Before the viewer is filled: "Отклонить", and "Подписать" for a title that awaits its answer.
    BeforeFill,
    // Once the window shows: the legacy invoices, which take only the correction and the refusal here.
    AfterShow,
    // Never: the viewer's own rules alone (its recipient and status) offer the answer. The forms of the
    // acts and of the legacy waybill leave the buttons to them.
    ViewerRules,
    // The service documents: the viewer opens even when the reader failed, with the answer buttons hidden.
    Service,
};

// How the answer of a document is found among the rows under it.
enum class AnswerLookup {
    None, // no answer is looked for
    Clarification, // a clarification notice (70) only
    OwnOrClarification, // its buyer title (the code plus one) or a clarification notice
};

// One document type code and what it stands for.
struct Kind
{
    // Facts of single kinds that no column says: what a rule of the store or the import names by code.
    enum : unsigned {
        AwaitsAnswerFlag = 1, // a seller title the import marks as waiting for the user's answer
        RefusalReopensFlag = 2, // an answer title whose refusal puts its parent back to waiting
        RestoredAtStartFlag = 4, // a buyer title whose answer is set again on its parent at start
        ListExportAnswerFlag = 8, // the export of the main list also writes this seller title's answer
        AnswersAnyTitleFlag = 16, // answers a title of any kind (the clarification notice and the cancellation)
        OpensParentFlag = 32, // a hit of the search results opens its parent instead
    };

    DocKind code;
    Family family;
    Role role;
    int parentStatus; // the DocStatus the answer gives its parent
    bool invoiceOnly; // takes no answer title; its recipient may only refuse
    bool listed; // shown in the main document list
    const char16_t* cardName; // null: none
    const char16_t* title;
    const char16_t* kindWord;
    Icon icon;
    Summary summary;
    Card card;
    View view;
    PairSide pairSide;
    SearchGroup searchGroup;
    unsigned flags;
};

// Every kind, in the order of the main list's clause.
std::span<const Kind> All();
// The kind of a code; null for a code no kind has.
const Kind* Find(DocKind code);

// No type: a file of no known kind, a document without a parent.
inline constexpr DocKind None {};
// Codes a few rules name directly.
inline constexpr DocKind ClarificationNotice = DocKind::FromStored(70);
inline constexpr DocKind CancellationProposal = DocKind::FromStored(71);
inline constexpr DocKind InformalFile = DocKind::FromStored(80);
inline constexpr DocKind DetachedSignature = DocKind::FromStored(81);
inline constexpr DocKind ReceiptNotice = DocKind::FromStored(82);
inline constexpr DocKind SignatureContainer = DocKind::FromStored(90);
// The invoice and the correction invoice themselves, not their corrections (3, 4).
inline constexpr DocKind OriginalInvoice = DocKind::FromStored(1);
inline constexpr DocKind OriginalCorrectionInvoice = DocKind::FromStored(2);

// True for a seller title or an informal file: the answers under it act on its row.
bool IsParent(DocKind code);
// The DocStatus an answer of this code gives its parent; DocStatus::None for every other code.
int ParentStatusFor(DocKind answerCode);
// True when `answerCode` answers a document of `parentCode`: its buyer title (the parent's code plus one)
// or a notice that answers any title (70, 71).
bool IsAnswerTo(DocKind answerCode, DocKind parentCode);
// True for a seller title whose buyer title is the next code.
bool HasBuyerTitle(DocKind code);
// The code a buyer title of `sellerCode` has: the next one, whether or not a kind has it (HasBuyerTitle).
DocKind BuyerTitleOf(DocKind sellerCode);
// The code of the seller title that a buyer title of `buyerCode` answers: the one below it.
DocKind AnsweredTitleOf(DocKind buyerCode);
// Buyer titles and refusals (clarification notices): a document shown on its parent's page.
bool IsAnswer(DocKind code);
// Seller titles that wait for the user's answer when they arrive: every seller title that takes a buyer
// title, of the 5.01, older and 2020 formats.
bool AwaitsAnswer(DocKind code);
// Seller titles waiting for an answer and informal files waiting for a signature: the list of documents
// the user has to act on.
bool AwaitsUser(DocKind code);
// Answer titles whose refusal puts their parent back to waiting.
bool RefusalReopensParent(DocKind code);
// Buyer titles whose answer the store sets again on its seller title at start when the status was lost.
bool RestoredAtStart(DocKind code);
// Invoice-only kinds: no answer title; the recipient may only refuse.
bool InvoiceOnly(DocKind code);
// Seller titles the user may refuse from the viewer with a clarification notice: all but those of the
// newer correction documents, whose refusal the viewer does not offer.
bool Refusable(DocKind code);
// Codes the main document list shows.
bool IsListed(DocKind code);
// The answer lookup of the export; `listExport`: the export of many documents from the main list,
// which looks for fewer kinds.
AnswerLookup AnswerLookupFor(DocKind code, bool listExport);

// Answers whose hit in the search results opens the document they answer: the buyer titles of the acts,
// the waybills and the 2020 УПД, the refusals of the legacy kinds and the clarification notice.
bool OpensParent(DocKind code);
// The codes the search dialog's box selects, ascending; the informal files' box also selects 150..153,
// codes of no kind that older workstations stored.
QList<DocKind> SearchCodes(SearchGroup group);
// The first seller title of a family: the code a document of the family is created under.
DocKind SellerTitleOf(Family family);

Family FamilyOf(DocKind code);
Role RoleOf(DocKind code);
// True when the code is of that family and role: the customer's title of an act is (Act501, BuyerTitle).
bool IsKind(DocKind code, Family family, Role role);
Summary SummaryOf(DocKind code);
Card CardOf(DocKind code);
PairSide PairSideOf(DocKind code);
Icon IconOf(DocKind code);

View ViewOf(DocKind code);
// When the code's view sets the answer buttons; ViewButtons::None for a code without a view.
ViewButtons ViewButtonsOf(DocKind code);
// The titles whose view shows "Подписать" before the viewer is filled: those that await an answer, but for
// the views that leave the buttons to the viewer (ViewButtons::ViewerRules).
bool OffersSigningBeforeFill(DocKind code);

// The kind in the DOCNAME of the card ("УПД (Продавец)"); empty when the code has none.
QString CardName(DocKind code);
// The title of the viewer window ("УПД.Счёт-фактура и первичный документ"); empty when the code has none.
QString Title(DocKind code);
// The word that describes a refused document ("УПД"); empty when the code has none.
QString KindWord(DocKind code);

// The revisions of the format (ВерсФорм) that the reader of a code reads, oldest first; empty for a code
// whose files carry none (informal files, signatures).
QStringList ReadVersions(DocKind code);
// False when the reader of the code does not read files of this ВерсФорм: the page then says so. A code
// without revisions, or a file that states none, is read as it is.
bool ReadsVersion(DocKind code, const QString& version);

// The codes for which `is` holds, ascending, as the text of an SQL list: "21, 23, 26".
QString CodeList(bool (*is)(DocKind code));

} // namespace DocKinds
