/*
 * Gathers what a notice of receipt needs from a stored document and hands it to the notice window.
 * The roles turn round: the document's recipient becomes the signer and its author the addressee.
 * The signer's profile is required, while the sender's details are looked up last and stay empty
 * if that fails.
 */
#include "ReceiptNoticeOpener.h"

#include "FileIdentity.h"
#include "NoticeWindows.h"
#include "TDocument.h"
#include "TDocumentStore.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "UserProfile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

void OpenReceiptNotice(TDM& dm, INoticeWindows& windows, const TDocument& document, QWidget* parent)
{
    TUserProfile profile;
    QString error;
    if (!Get_UserFromProfile(dm.Awp.CDS_Users(), document.ID_RECIPIENT, profile, error)) {
        Dialogs::Message(parent, error);
        return;
    }
    TNoticeFill fill;
    fill.family = profile.Family;
    fill.firstName = profile.FirstName;
    fill.patronymic = profile.Patronymic;
    fill.position = profile.Position;
    fill.signerOrganization = profile.Organization;
    fill.signerInn = profile.INN;
    fill.signerKpp = profile.KPP;
    fill.signerId = document.ID_RECIPIENT;
    fill.senderId = document.ID_AUTHOR;
    fill.date = QDate::currentDate();
    // The upper-case form names the stored file as well as filling the notice.
    const QString guid = document.FILEGUID.toUpper();
    fill.file = TDocumentStore::GetStorageDir() + guid + u".file"_s;
    // A ".sig" beside the file wins; otherwise the ".p7s" name is taken without checking that it
    // exists.
    fill.signature = QFileInfo::exists(fill.file + u".sig"_s) ? fill.file + u".sig"_s : fill.file + u".p7s"_s;
    fill.guid = guid;
    fill.type = document.FILETYPE;
    const QString ident = FileIdentity::Identifier(fill.file);
    // Without an identifier only the last suffix is dropped: "act.01.xml" gives "act.01".
    fill.sourceFileName = !ident.isEmpty() ? ident : QFileInfo(document.FILENAME).completeBaseName();
    QString inn;
    QString kpp;
    QString organization;
    if (dm.GetUserInfoBySID(document.ID_AUTHOR, inn, kpp, organization, error)) {
        fill.senderOrganization = organization;
        fill.senderInn = inn;
        fill.senderKpp = kpp;
    }
    windows.OpenNotification(fill);
}
