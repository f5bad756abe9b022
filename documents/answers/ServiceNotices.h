#pragma once

#include "DocKind.h"
#include "DocumentServices.h"

#include <QDateTime>
#include <QString>

// The two notices the user makes by hand: the notice of receipt (DP_IZVPOL, КНД 1115110) and the notice of
// clarification (DP_UVUTOCH, КНД 1115113), both of format 1.03. Each is written as text, checked against its
// schema, saved in the per-run folder under its identifier and handed to the workstation program, which
// signs and sends it.

// What a notice is made of, in the order the windows pass it.
struct TNoticeData
{
    // Receipt: the name of the received file the notice names. Clarification: the received file itself.
    QString receivedFile;
    QString documentFile; // receipt only; the notice does not use it
    QString signatureFile; // the received file's detached signature
    QString text; // clarification only
    QDate documentDate; // the notice does not use it
    // The participant who sent the document; the notice goes to him.
    QString senderId;
    QString senderOrganization;
    QString senderInn;
    QString senderKpp;
    // The own participant and the person who signs.
    QString ownId;
    QString ownOrganization;
    QString ownInn;
    QString ownKpp;
    QString position;
    QString family;
    QString firstName;
    QString patronymic;
    // The received document: the notice's parent.
    DocKind parentType;
    QString parentGuid;
};

// The cancellation proposal (DP_PRANNUL 1.02) is made of the same parts: `receivedFile` is the name of the
// file proposed for cancellation, `text` the proposal's text, the sender the participant it goes to.
enum class TNoticeKind { Receipt, Clarification, CancellationProposal };

// ИдФайл: the prefix, the sender's ID, the own ID, the UTC date, the GUID.
QString NoticeIdent(TNoticeKind kind, const TNoticeData& data, const QDateTime& nowUtc, const QString& guid);

// The whole text of a notice, as it is written: windows-1251 declared, CR LF between elements and none
// after the last, every value escaped, characters that windows-1251 lacks as character references.
QString NoticeText(TNoticeKind kind, const TNoticeData& data, const QString& ident, const QDateTime& nowUtc,
    const QString& signatureBase64, const QString& programVersion);

// The whole text of a cancellation proposal, written like the notices.
QString ProposalText(
    const TNoticeData& data, const QString& ident, const QString& signatureBase64, const QString& programVersion);

// The program as ВерсПрог names it: the executable's name and its version.
QString NoticeProgramVersion(const TDocumentServices& env);

// Writes, checks and hands over the notice; `written` gets the file's path once it is saved. True when
// it was handed over.
[[nodiscard]] bool Create_IZVPOL(
    const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText);
[[nodiscard]] bool Create_UVUTOCH(
    const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText);
// The proposal goes as type 71 under an upper-case GUID, the document proposed for cancellation its parent.
[[nodiscard]] bool Create_PRANNUL(
    const TDocumentServices& env, const TNoticeData& data, QString& written, QString& errorText);
