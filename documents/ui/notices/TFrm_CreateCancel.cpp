/*
 * Lays out the window of the clarification notice from the field groups of TNoticeWindow and sends
 * what the user completed. On sending, the shared fields are read first, the text of this window
 * is added, and Create_UVUTOCH writes the notice with m_written as its output. Success closes the
 * window; failure leaves it open with its fields untouched.
 */
#include "TFrm_CreateCancel.h"

#include "CloseQuestion.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "ServiceNotices.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_CreateCancel::TFrm_CreateCancel(TProgramServices& program, TDocumentServices env, QWidget* parent)
    : TNoticeWindow(
        program, std::move(env), u"Frm_CreateCancel"_s, u"Создание уведомления об уточнении к документу"_s, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);

    left->addWidget(SenderGroup(u"Отправитель документа"_s, u"edtRecipientUVUTOCH_"_s, u"Найти"_s));

    QFormLayout* form = nullptr;
    QGroupBox* document = Group(u"Исходный документ"_s, form);
    // This window makes no sourceName field, so that pointer stays null: Fill passes over it and
    // TakeFields names the file by the path held here.
    Document.file = Edit(form, u"edtDocFullAddress", u"Файл"_s);
    Document.signature = Edit(form, u"edtDocFullAddressSig", u"Подпись"_s);
    Document.type = TypeField(form, u"DocFILETYPE"_s);
    Document.guid = Edit(form, u"edtDocFileGUID", u"GUID"_s);
    Document.date = DateField(form, u"DocDate"_s);
    left->addWidget(document);

    // The signer's details are locked here except the ID; they come from the opener's fill.
    QGroupBox* signer = SignerGroup(u"Отправитель уведомления об уточнении"_s, u"edtSigner"_s, true);
    right->addWidget(signer);

    auto* textGroup = new QGroupBox(u"Текст уведомления"_s, this);
    auto* textLayout = new QVBoxLayout(textGroup);
    TextUVUTOCH = new QPlainTextEdit(textGroup);
    TextUVUTOCH->setObjectName(u"TextUVUTOCH"_s);
    textLayout->addWidget(TextUVUTOCH);
    // The stretch of 1 gives the text the spare height when the window grows.
    layout->addWidget(textGroup, 1);

    const auto buttons = AddButtonsRight(layout, this, {{u"Отправить"_s, u"sBitBtn1"_s}, {u"Отмена"_s, u"sBitBtn3"_s}});
    // The indexes follow the order of the captions listed in the call above.
    sBitBtn1 = buttons[0];
    sBitBtn3 = buttons[1];
    resize(900, 560);

    connect(sBitBtn1, &QPushButton::clicked, this, &TFrm_CreateCancel::SendClick);
    connect(sBitBtn3, &QPushButton::clicked, this, &TFrm_CreateCancel::CancelClick);
}

void TFrm_CreateCancel::SendClick()
{
    TNoticeData d = TakeFields();
    d.text = TextUVUTOCH->toPlainText();
    QString error;
    if (!Create_UVUTOCH(m_env, d, m_written, error)) {
        m_program.Notices.ShowMessageFrm(error);
        return;
    }
    // Must come before close(): otherwise the fields and text just sent would still count as typed
    // and unsaved, and the window would ask about them.
    m_closeQuestion->MarkKept();
    Dialogs::Message(this, u"Уведомление сформировано и направлено для отправки в Quillvane.АРМ"_s);
    close();
}

void TFrm_CreateCancel::CancelClick()
{
    // Goes through the ordinary close, so the question about typed changes applies here too.
    close();
}
