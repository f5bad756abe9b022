#include "TFrm_PRANNUL.h"

#include "ServiceNotices.h"
#include "TDateField.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_PRANNUL::TFrm_PRANNUL(TDM& dm, TDocumentServices env, QWidget* parent)
    : TNoticeWindow(dm, std::move(env), parent)
{
    FormCreate();
}

TFrm_PRANNUL::TFrm_PRANNUL(TDM& dm, QWidget* parent)
    : TFrm_PRANNUL(dm, DocumentServicesOf(dm), parent)
{
}

void TFrm_PRANNUL::FormCreate()
{
    setObjectName(u"Frm_PRANNUL"_s);
    setWindowTitle(u"Предложение об аннулировании"_s);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    layout->addLayout(left, 1);

    QFormLayout* form = nullptr;
    QGroupBox* document = Group(u"Документ"_s, form);
    edtDocFullAddress = Edit(form, u"edtDocFullAddress", u"Файл"_s);
    edtDocFullAddressSig = Edit(form, u"edtDocFullAddressSig", u"Подпись"_s);
    edtFileNameSource = Edit(form, u"edtFileNameSource", u"Имя аннулируемого файла"_s);
    edtDocFileGUID = Edit(form, u"edtDocFileGUID", u"GUID"_s);
    edtDocFILETYPE = TypeField(form, u"edtDocFILETYPE"_s);
    edtDocDate = DateField(form, u"edtDocDate"_s);
    left->addWidget(document);

    QGroupBox* recipient = Group(u"Получатель запроса на аннулирование"_s, form);
    sBitBtn2 = AddSenderFields(form, u"edtRecipientIz_"_s,
        {&edtRecipientIz_ID, &edtRecipientIz_Org, &edtRecipientIz_INN, &edtRecipientIz_KPP}, u"Запросить информацию"_s);
    // The opener fills the recipient from the participants directory; the search stays out of sight.
    sBitBtn2->hide();
    left->addWidget(recipient);
    left->addStretch(1);

    QGroupBox* signer = Group(u"Отправитель запроса на аннулирование"_s, form);
    btn_SelectSigner = AddSignerFields(form, u"edtSigner"_s, false,
        {&edtSignerID, &edtSignerOrg, &edtSignerINN, &edtSignerKPP, &edtSignerStatus, &edtSignerFamily, &edtSignerFName,
            &edtSignerSName});
    MsgText = new QPlainTextEdit(u"предлагаю аннулировать документ"_s, signer);
    MsgText->setObjectName(u"MsgText"_s);
    form->addRow(u"Текст"_s, MsgText);
    btn_Send = new QPushButton(u"Отправить запрос на аннулирование"_s, signer);
    btn_Send->setObjectName(u"btn_Send"_s);
    form->addRow(QString(), btn_Send);
    layout->addWidget(signer, 1);
    resize(900, 520);

    connect(btn_Send, &QPushButton::clicked, this, &TFrm_PRANNUL::btn_SendClick);
    connect(sBitBtn2, &QPushButton::clicked, this, &TFrm_PRANNUL::SearchSenderClick);
}

void TFrm_PRANNUL::Fill(const TNoticeFill& f)
{
    edtDocFullAddress->setText(f.file);
    edtDocFullAddressSig->setText(f.signature);
    edtFileNameSource->setText(f.sourceFileName);
    edtDocFileGUID->setText(f.guid);
    edtDocFILETYPE->setValue(f.type);
    if (f.date.isValid())
        edtDocDate->setDate(f.date);
    FillSender(f);
    FillSigner(f);
}

void TFrm_PRANNUL::btn_SendClick()
{
    TNoticeData d;
    d.receivedFile = edtFileNameSource->text();
    d.documentFile = edtDocFullAddress->text();
    d.signatureFile = edtDocFullAddressSig->text();
    d.text = MsgText->toPlainText();
    d.documentDate = edtDocDate->date();
    TakeSender(d);
    TakeSigner(d);
    d.parentType = edtDocFILETYPE->value();
    d.parentGuid = edtDocFileGUID->text();
    QString error;
    if (!Create_PRANNUL(m_env, d, m_written, error)) {
        Dialogs::Message(this, error);
        return;
    }
    Dialogs::Message(this, u"Запрос на аннулирование сформирован и направлен для отправки в Quillvane.АРМ"_s);
}
