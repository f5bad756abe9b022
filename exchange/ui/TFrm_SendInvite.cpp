/*
 * Gathers the fields of a roaming request and sends it either as an invitation or as a refusal.
 * Both buttons lead to send(), which hands a copy of the fields to m_invite and locks the buttons
 * while the answer is awaited. The outcome comes back through the signal of m_invite into
 * finished(); a request that fails at once is passed there directly, so both ways end with the
 * same unlocking, message and sendFinished. The two selection windows are opened without blocking
 * and fill the fields from handlers connected to their closing.
 */
#include "TFrm_SendInvite.h"

#include "AwpConfig.h"
#include "ClientDataSet.h"
#include "IOwnParticipants.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "TFrm_SelectUser.h"
#include "TFrm_UsersSearch.h"
#include "Unit_Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_SendInvite::TFrm_SendInvite(TProgramServices& program, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_invite(program.Requests, program.Clock)
{
    setWindowTitle(u"Отправка заявки в Роуминговый Центр"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_invite.Warn = [this](const QString& text) { Dialogs::OpenWarning(this, text); };
    // The class's own finished(bool, QString) hides the QDialog signal of the same name, so this
    // is the outcome of a request and not the closing of the window.
    connect(&m_invite, &TSendInvite::finished, this, &TFrm_SendInvite::finished);
    // The turn goes onto the bar as it is, within the range of 0 to 600 set below; QProgressBar
    // ignores a value outside its range.
    connect(&m_invite.Wait(), &TRequestWait::progress, this, [this](int turn) { PB->setValue(turn); });

    auto* layout = new QVBoxLayout(this);
    // Builds one party's group. The edits are passed as references to pointers, so each call fills
    // four members of the class. They are read-only: their values come only from the selection
    // windows.
    const auto party = [this, layout](const QString& title, QLineEdit*& id, QLineEdit*& org, QLineEdit*& inn,
                           QLineEdit*& kpp, const QString& button, auto handler) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        id = new QLineEdit(box);
        org = new QLineEdit(box);
        inn = new QLineEdit(box);
        kpp = new QLineEdit(box);
        for (QLineEdit* e : {id, org, inn, kpp})
            e->setReadOnly(true);
        auto* choose = new QPushButton(button, box);
        connect(choose, &QPushButton::clicked, this, handler);
        auto* line = new QHBoxLayout;
        line->addWidget(id);
        line->addWidget(choose);
        form->addRow(title, line);
        form->addRow(u"Организация"_s, org);
        form->addRow(u"ИНН"_s, inn);
        form->addRow(u"КПП"_s, kpp);
        layout->addWidget(box);
    };
    party(u"Отправитель"_s, SenderID, SenderOrganization, SenderINN, SenderKPP, u"Выбрать"_s,
        &TFrm_SendInvite::btnSelectSenderClick);
    party(u"Получатель"_s, RecipientID, RecipientOrganization, RecipientINN, RecipientKPP, u"Найти"_s,
        &TFrm_SendInvite::btnSelectRecipientClick);
    layout->addWidget(new QLabel(u"Комментарий"_s, this));
    Comment = new QPlainTextEdit(this);
    Comment->setFixedHeight(70);
    layout->addWidget(Comment);
    layout->addWidget(new QLabel(u"Отправить вместе с запросом документ"_s, this));
    auto* file = new QHBoxLayout;
    SenderFile = new QLineEdit(this);
    auto* chooseFile = new QPushButton(u"Выбрать"_s, this);
    connect(chooseFile, &QPushButton::clicked, this, &TFrm_SendInvite::btnSelectSenderFileClick);
    file->addWidget(SenderFile);
    file->addWidget(chooseFile);
    layout->addLayout(file);
    chkSignFile = new QCheckBox(u"Подписать документ"_s, this);
    chkCryptFile = new QCheckBox(u"Зашифровать документ"_s, this);
    chkRequestSignature = new QCheckBox(u"Запросить ответную подпись"_s, this);
    auto* flags = new QHBoxLayout;
    for (QCheckBox* c : {chkSignFile, chkCryptFile, chkRequestSignature})
        flags->addWidget(c);
    layout->addLayout(flags);
    PB = new QProgressBar(this);
    PB->setRange(0, 600);
    PB->hide();
    layout->addWidget(PB);
    auto* buttons = new QHBoxLayout;
    btnSendInvite = new QPushButton(u"Отправить приглашение к ЭДО"_s, this);
    btnSendCancel = new QPushButton(u"Отправить отказ в ЭДО"_s, this);
    btnClear = new QPushButton(u"Очистить всё"_s, this);
    btnClose = new QPushButton(u"Закрыть окно"_s, this);
    for (QPushButton* b : {btnSendInvite, btnSendCancel, btnClear, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnSendInvite, &QPushButton::clicked, this, &TFrm_SendInvite::btnSendInviteClick);
    connect(btnSendCancel, &QPushButton::clicked, this, &TFrm_SendInvite::SendCancelClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrm_SendInvite::btnClearClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TFrm_SendInvite::btnSelectSenderClick()
{
    // The window is made once and its handler connected once with it. A connection made on each
    // press would run the handler several times for one closing.
    if (!m_selectUser) {
        m_selectUser = new TFrm_SelectUser(m_program.Awp, m_program.Requests, this);
        connect(m_selectUser, &QDialog::finished, this, [this](int result) {
            const std::optional<TOwnUser> user = m_selectUser->Chosen();
            // A cancelled choice, or an empty list, leaves the sender's fields as they were.
            if (result != QDialog::Accepted || !user)
                return;
            // The ID gets its prefix here: "0012" from the list is shown and sent as "2VQ0012".
            SenderID->setText(u"2VQ"_s + user->ID);
            SenderOrganization->setText(user->Organization);
            SenderINN->setText(user->INN);
            SenderKPP->setText(user->KPP);
        });
    }
    m_selectUser->RequestDetails() = false;
    // open() returns at once, so the flag has to be set before it and the result can be read only
    // in the handler above.
    m_selectUser->open();
}

void TFrm_SendInvite::btnSelectRecipientClick()
{
    if (!m_search) {
        m_search = new TFrm_UsersSearch(m_program, this);
        connect(m_search, &QDialog::finished, this, [this](int result) {
            if (result != QDialog::Accepted)
                return;
            const TSelectedUser& u = m_search->SelectedUser();
            RecipientID->setText(u.ID);
            RecipientOrganization->setText(u.Organization);
            RecipientINN->setText(u.INN);
            RecipientKPP->setText(u.KPP);
        });
    }
    // The same window serves every search, so it is prepared again on each opening, before it is
    // shown.
    m_search->btn_ClearClick();
    m_search->SelectedUserClear();
    m_search->btn_select->show();
    m_search->open();
}

void TFrm_SendInvite::btnSelectSenderFileClick()
{
    QString file;
    if (Dialogs::SelectFile(this, u"*.*|*.*"_s, file))
        SenderFile->setText(file);
}

// Also called after a successful sending. Of the three check boxes only the signing one is reset;
// the other two keep their state for the next request.
void TFrm_SendInvite::btnClearClick()
{
    for (QLineEdit* e : {SenderID, SenderOrganization, SenderINN, SenderKPP, SenderFile, RecipientID,
             RecipientOrganization, RecipientINN, RecipientKPP})
        e->clear();
    Comment->clear();
    chkSignFile->setChecked(false);
}

void TFrm_SendInvite::setWaiting(bool waiting)
{
    PB->setVisible(waiting);
    // Set back to zero in both directions, so the next wait starts with an empty bar.
    PB->setValue(0);
    // One request at a time: a second press while the first waits would send it twice.
    btnSendInvite->setEnabled(!waiting);
    btnSendCancel->setEnabled(!waiting);
}

void TFrm_SendInvite::send(bool refusal)
{
    // The buttons are disabled during a wait, but send() can also be reached through the public
    // click methods, so it checks for itself.
    if (m_invite.Waiting())
        return;
    TSendInvite::Fields f;
    f.SenderID = SenderID->text();
    f.SenderOrganization = SenderOrganization->text();
    f.SenderINN = SenderINN->text();
    f.SenderKPP = SenderKPP->text();
    f.SenderComments = Comment->toPlainText();
    f.RecipientID = RecipientID->text();
    f.RecipientOrganization = RecipientOrganization->text();
    f.RecipientINN = RecipientINN->text();
    f.RecipientKPP = RecipientKPP->text();
    // This is the one single-line field the user can type into, so spaces around the path are cut;
    // a path of spaces alone becomes empty.
    f.FilePath = SenderFile->text().trimmed();
    f.SignFile = chkSignFile->isChecked();
    f.CryptFile = chkCryptFile->isChecked();
    f.RequestSignature = chkRequestSignature->isChecked();
    // Stored before the request is made, because an immediate failure calls finished(), which
    // picks its wording by it.
    m_refusal = refusal;
    QString error;
    if (!m_invite.SendInviteReq(f, refusal, error)) {
        finished(false, error);
        return;
    }
    // Locked only after the request was accepted. The answer therefore has to come later than this
    // call: a finished signal sent from inside SendInviteReq would unlock first and leave the
    // buttons disabled.
    setWaiting(true);
}

void TFrm_SendInvite::finished(bool ok, const QString& error)
{
    setWaiting(false);
    if (ok) {
        m_program.Notices.Show_Inf_Form(u"Информация"_s,
            m_refusal ? u"Запрос \"Отказать в ЭДО\" - успешно направлено Оператору ЭДО"_s
                      : u"Запрос на Приглашение к ЭДО - успешно направлено Оператору ЭДО"_s,
            0, 10);
        // The inputs are cleared only on success; after a failure they stay, so the user can
        // correct them and press again.
        btnClearClick();
        close();
    } else {
        Dialogs::Message(this,
            (m_refusal ? u"Не удалось отправить \"Отказ в ЭДО\".\r\n"_s
                       : u"Не удалось отправить приглашение к ЭДО.\r\n"_s)
                + error);
    }
    emit sendFinished(ok);
}
