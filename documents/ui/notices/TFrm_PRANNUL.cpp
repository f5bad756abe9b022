/*
 * Lays out the window of the cancellation proposal, with the document and its recipient on the
 * left and the signer, text and send button on the right. The recipient is held in the shared
 * Sender fields, so Fill and TakeFields serve this window unchanged. SendClick's counterpart here
 * adds the message text and passes all to Create_PRANNUL.
 */
#include "TFrm_PRANNUL.h"

#include "CloseQuestion.h"
#include "ProgramServices.h"
#include "ServiceNotices.h"
#include "Unit_Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_PRANNUL::TFrm_PRANNUL(TProgramServices& program, TDocumentServices env, QWidget* parent)
    : TNoticeWindow(program, std::move(env), u"Frm_PRANNUL"_s, u"Предложение об аннулировании"_s, parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    layout->addLayout(left, 1);

    QFormLayout* form = nullptr;
    QGroupBox* document = Group(u"Документ"_s, form);
    Document.file = Edit(form, u"edtDocFullAddress", u"Файл"_s);
    Document.signature = Edit(form, u"edtDocFullAddressSig", u"Подпись"_s);
    Document.sourceName = Edit(form, u"edtFileNameSource", u"Имя аннулируемого файла"_s);
    Document.guid = Edit(form, u"edtDocFileGUID", u"GUID"_s);
    Document.type = TypeField(form, u"edtDocFILETYPE"_s);
    Document.date = DateField(form, u"edtDocDate"_s);
    left->addWidget(document);

    QGroupBox* recipient
        = SenderGroup(u"Получатель запроса на аннулирование"_s, u"edtRecipientIz_"_s, u"Запросить информацию"_s);
    // The opener fills the recipient from the participants directory; the search stays out of sight.
    Sender.search->hide();
    left->addWidget(recipient);
    left->addStretch(1);

    // `form` pointed at the document's group until now; from here it is the signer's layout, so
    // the text and button rows added below land in the signer's group.
    QGroupBox* signer = SignerGroup(u"Отправитель запроса на аннулирование"_s, u"edtSigner"_s, false, &form);
    // This wording is set once, at construction; Fill does not touch it, so the user's own text
    // survives the next opening.
    MsgText = new QPlainTextEdit(u"предлагаю аннулировать документ"_s, signer);
    MsgText->setObjectName(u"MsgText"_s);
    form->addRow(u"Текст"_s, MsgText);
    btn_Send = new QPushButton(u"Отправить запрос на аннулирование"_s, signer);
    btn_Send->setObjectName(u"btn_Send"_s);
    form->addRow(QString(), btn_Send);
    layout->addWidget(signer, 1);
    resize(900, 520);

    connect(btn_Send, &QPushButton::clicked, this, &TFrm_PRANNUL::btn_SendClick);
}

void TFrm_PRANNUL::btn_SendClick()
{
    TNoticeData d = TakeFields();
    d.text = MsgText->toPlainText();
    QString error;
    // A refusal is shown and the fields stay as typed, ready for another try.
    if (!Create_PRANNUL(m_env, d, m_written, error)) {
        Dialogs::Message(this, error);
        return;
    }
    // Reached only after success, so after a failed attempt the typed changes still count as
    // unsaved.
    m_closeQuestion->MarkKept();
    Dialogs::Message(this, u"Запрос на аннулирование сформирован и направлен для отправки в Quillvane.АРМ"_s);
}
