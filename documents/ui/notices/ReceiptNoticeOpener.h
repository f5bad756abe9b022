#pragma once

#include "NoticeWindows.h"

class QWidget;
struct TProgramServices;
class TFrm_PRANNUL;
struct TDocument;
struct TUserProfile;

// The main window's "Отправить извещение о получении" for a listed document: the own participant's
// profile signs, the document's sender receives; the stored file and its signature are what the notice
// confirms. Without a profile for the document's recipient the user is told why and nothing opens.
void OpenReceiptNotice(TProgramServices& program, INoticeWindows& windows, const TDocument& document, QWidget* parent);

// The signer of a notice: the own participant's profile, the person and the organisation.
void FillSigner(TNoticeFill& fill, const TUserProfile& profile);

// The counterparty of a notice (`fill.senderId`): its organisation, INN and KPP from the participants
// directory, else from the parties named in the document file itself (`otherIsAuthor`: the counterparty is
// the document's author). Fields neither knows stay empty, and sending then names them.
void FillNoticeOtherSide(TProgramServices& program, TNoticeFill& fill, bool otherIsAuthor);

// The main window's cancellation proposal for a listed document: the side with a profile (the author
// first) signs, the other side receives. Without a profile the user is told why and the window opens with
// the signer left empty.
TNoticeFill CancellationProposalFill(TProgramServices& program, const TDocument& document, QWidget* parent);
void OpenCancellationProposal(
    TProgramServices& program, TFrm_PRANNUL& window, const TDocument& document, QWidget* parent);
