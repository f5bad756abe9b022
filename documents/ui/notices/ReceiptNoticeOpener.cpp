/*
 * Turns a listed document into the values of a notice window and opens that window with them. The
 * fill is built in a fixed order: signer, participant IDs, stored file, then the other side, since
 * that last step reads the sender's ID, the file path and the signer's INN set before it. A
 * receipt notice stops when the signer has no profile, while a cancellation proposal goes on with
 * what is known.
 */
#include "ReceiptNoticeOpener.h"

#include "AwpConfig.h"
#include "DocumentParties.h"
#include "FileIdentity.h"
#include "NoticeWindows.h"
#include "ProgramServices.h"
#include "TDocument.h"
#include "TDocumentStore.h"
#include "TFrm_PRANNUL.h"
#include "TLookups.h"
#include "Unit_Dialogs.h"
#include "UserProfile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The stored file and its signature: what the notice or the proposal names.
void FillDocument(TNoticeFill& fill, const TDocument& document, const TClock& clock)
{
    fill.date = clock.Today();
    // The upper-case form names the cached file and goes into the notice, so the two agree.
    const QString guid = document.FILEGUID.toUpper();
    fill.file = TDocumentStore::CacheFilePath(guid);
    // The .sig file wins when both exist; the .p7s path is the fallback and is not checked for
    // existence.
    fill.signature = QFileInfo::exists(fill.file + u".sig"_s) ? fill.file + u".sig"_s : fill.file + u".p7s"_s;
    fill.guid = guid;
    fill.type = document.FILETYPE;
    const QString ident = FileIdentity::Identifier(fill.file);
    // Without an identifier the document's own name serves, less its last extension: "act.v2.xml"
    // gives "act.v2".
    fill.sourceFileName = !ident.isEmpty() ? ident : QFileInfo(document.FILENAME).completeBaseName();
}

} // namespace

// Leaves signerId to the caller, who knows by which participant the profile was found.
void FillSigner(TNoticeFill& fill, const TUserProfile& profile)
{
    fill.family = profile.Family;
    fill.firstName = profile.FirstName;
    fill.patronymic = profile.Patronymic;
    fill.position = profile.Position;
    fill.signerOrganization = profile.Organization;
    fill.signerInn = profile.INN;
    fill.signerKpp = profile.KPP;
}

void FillNoticeOtherSide(TProgramServices& program, TNoticeFill& fill, bool otherIsAuthor)
{
    QString inn;
    QString kpp;
    QString organization;
    QString error;
    if (program.Users.GetUserInfoBySID(fill.senderId, inn, kpp, organization, error)) {
        fill.senderOrganization = organization;
        fill.senderInn = inn;
        fill.senderKpp = kpp;
    }
    // Organisation and INN together are enough; a missing KPP does not send the search on to the
    // file.
    if (!fill.senderOrganization.isEmpty() && !fill.senderInn.isEmpty())
        return;
    // The directory may not know a counterparty yet; the document itself names it.
    const TFileParty party = CounterpartyOfFile(fill.file, fill.signerInn, otherIsAuthor);
    // When the file names nobody, a partial answer from the directory stays in the fill.
    if (party.isEmpty())
        return;
    // All three are replaced together, so an organisation from one source is never paired with an
    // INN from the other.
    fill.senderOrganization = party.organization;
    fill.senderInn = party.inn;
    fill.senderKpp = party.kpp;
}

void OpenReceiptNotice(TProgramServices& program, INoticeWindows& windows, const TDocument& document, QWidget* parent)
{
    TUserProfile profile;
    QString error;
    if (!program.Awp.UserProfile(document.ID_RECIPIENT, profile, error)) {
        Dialogs::Message(parent, error);
        return;
    }
    TNoticeFill fill;
    FillSigner(fill, profile);
    fill.signerId = document.ID_RECIPIENT;
    fill.senderId = document.ID_AUTHOR;
    FillDocument(fill, document, program.Clock);
    FillNoticeOtherSide(program, fill, true);
    windows.OpenNotification(fill);
}

TNoticeFill CancellationProposalFill(TProgramServices& program, const TDocument& document, QWidget* parent)
{
    TNoticeFill fill;
    TUserProfile profile;
    QString error;
    // Either side of a document may propose its cancellation: the own side is the one with a profile.
    const bool author = program.Awp.UserProfile(document.ID_AUTHOR, profile, error);
    // Asked only when the author has no profile, so a profile already found is not overwritten.
    const bool recipient = !author && program.Awp.UserProfile(document.ID_RECIPIENT, profile, error);
    if (author || recipient)
        FillSigner(fill, profile);
    else
        Dialogs::Message(parent, error);
    // With no profile on either side `author` is false, so the recipient's ID still stands as the
    // signer's and the author's as the other side's.
    fill.signerId = author ? document.ID_AUTHOR : document.ID_RECIPIENT;
    fill.senderId = author ? document.ID_RECIPIENT : document.ID_AUTHOR;
    FillDocument(fill, document, program.Clock);
    FillNoticeOtherSide(program, fill, !author);
    return fill;
}

void OpenCancellationProposal(
    TProgramServices& program, TFrm_PRANNUL& window, const TDocument& document, QWidget* parent)
{
    // The fill is computed before the window is shown, so a message about a missing profile comes
    // up first.
    window.Fill(CancellationProposalFill(program, document, parent));
    window.show();
    window.raise();
    window.activateWindow();
}
