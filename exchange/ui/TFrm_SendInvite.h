#pragma once

#include "TSendInvite.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct TProgramServices;
class TFrm_SelectUser;
class TFrm_UsersSearch;

// "Отправка заявки в Роуминговый Центр": an invitation to exchange through roaming, or its refusal, with an
// optional document. One shared instance; closing hides it with its contents.
class TFrm_SendInvite : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SendInvite(TProgramServices& program, QWidget* parent = nullptr);

    TSendInvite& Logic() { return m_invite; }
    TFrm_SelectUser* SenderChoice() const { return m_selectUser; }
    TFrm_UsersSearch* RecipientSearch() const { return m_search; }

    void btnSelectSenderClick();
    void btnSelectRecipientClick();
    void btnSelectSenderFileClick();
    void btnClearClick();
    void btnSendInviteClick() { send(false); }
    void SendCancelClick() { send(true); }

    QLineEdit* SenderID = nullptr;
    QLineEdit* SenderOrganization = nullptr;
    QLineEdit* SenderINN = nullptr;
    QLineEdit* SenderKPP = nullptr;
    QLineEdit* RecipientID = nullptr;
    QLineEdit* RecipientOrganization = nullptr;
    QLineEdit* RecipientINN = nullptr;
    QLineEdit* RecipientKPP = nullptr;
    QPlainTextEdit* Comment = nullptr;
    QLineEdit* SenderFile = nullptr;
    QCheckBox* chkSignFile = nullptr;
    QCheckBox* chkCryptFile = nullptr;
    QCheckBox* chkRequestSignature = nullptr;
    QPushButton* btnSendInvite = nullptr;
    QPushButton* btnSendCancel = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnClose = nullptr;
    QProgressBar* PB = nullptr;

signals:
    // A sending has ended (told to the user either way).
    void sendFinished(bool ok);

private:
    void send(bool refusal);
    void finished(bool ok, const QString& error);
    void setWaiting(bool waiting);

    TProgramServices& m_program;
    TSendInvite m_invite;
    TFrm_SelectUser* m_selectUser = nullptr;
    TFrm_UsersSearch* m_search = nullptr;
    bool m_refusal = false;
};
