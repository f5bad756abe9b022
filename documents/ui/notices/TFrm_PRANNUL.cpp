#include "TFrm_PRANNUL.h"

#include "ServiceNotices.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QDateEdit>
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
    CloseOnEscape(this);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    layout->addLayout(left, 1);

    QFormLayout* form = nullptr;
    QGroupBox* document = Group(u"Документ"_s, form);
    edtDocFullAddress = Edit(form, u"edtDocFullAddress", u"Файл"_s);
    edtDocFullAddressSig = Edit(form, u"edtDocFullAddressSig", u"Подпись"_s);
    edtFileNameSource = Edit(form, u"edtFileNameSource", u"Имя аннулируемого файла"_s);
    edtDocFileGUID = Edit(form, u"edtDocFileGUID", u"GUID"_s);
    edtDocFILETYPE = new QSpinBox(document);
    edtDocFILETYPE->setObjectName(u"edtDocFILETYPE"_s);
    edtDocFILETYPE->setRange(0, 999);
    edtDocFILETYPE->setValue(80);
    form->addRow(u"Тип документа"_s, edtDocFILETYPE);
    edtDocDate = new QDateEdit(QDate::currentDate(), document);
    edtDocDate->setObjectName(u"edtDocDate"_s);
    edtDocDate->setCalendarPopup(true);
    edtDocDate->setDisplayFormat(u"dd.MM.yyyy"_s);
    form->addRow(u"Дата документа"_s, edtDocDate);
    left->addWidget(document);

    QGroupBox* recipient = Group(u"Получатель запроса на аннулирование"_s, form);
    edtRecipientIz_ID = Edit(form, u"edtRecipientIz_ID", u"Идентификатор"_s);
    edtRecipientIz_Org = Edit(form, u"edtRecipientIz_Org", u"Организация"_s);
    edtRecipientIz_INN = Edit(form, u"edtRecipientIz_INN", u"ИНН"_s);
    edtRecipientIz_KPP = Edit(form, u"edtRecipientIz_KPP", u"КПП"_s);
    // The opener fills the recipient from the participants directory; the search stays out of sight.
    sBitBtn2 = new QPushButton(u"Запросить информацию"_s, recipient);
    sBitBtn2->setObjectName(u"sBitBtn2"_s);
    sBitBtn2->hide();
    SetSenderFields(edtRecipientIz_ID, edtRecipientIz_Org, edtRecipientIz_INN, edtRecipientIz_KPP);
    left->addWidget(recipient);
    left->addStretch(1);

    QGroupBox* signer = Group(u"Отправитель запроса на аннулирование"_s, form);
    edtSignerID = Edit(form, u"edtSignerID", u"Идентификатор"_s);
    edtSignerOrg = Edit(form, u"edtSignerOrg", u"Организация"_s);
    edtSignerINN = Edit(form, u"edtSignerINN", u"ИНН"_s);
    edtSignerKPP = Edit(form, u"edtSignerKPP", u"КПП"_s);
    edtSignerStatus = Edit(form, u"edtSignerStatus", u"Должность"_s);
    edtSignerFamily = Edit(form, u"edtSignerFamily", u"Фамилия"_s);
    edtSignerFName = Edit(form, u"edtSignerFName", u"Имя"_s);
    edtSignerSName = Edit(form, u"edtSignerSName", u"Отчество"_s);
    SetSignerFields({edtSignerID, edtSignerOrg, edtSignerINN, edtSignerKPP, edtSignerStatus, edtSignerFamily,
        edtSignerFName, edtSignerSName});
    // Nothing offers the choice of a signer from the users directory yet.
    btn_SelectSigner = new QPushButton(u"Выбрать"_s, signer);
    btn_SelectSigner->setObjectName(u"btn_SelectSigner"_s);
    btn_SelectSigner->setEnabled(false);
    form->addRow(QString(), btn_SelectSigner);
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
    edtRecipientIz_ID->setText(f.senderId);
    edtRecipientIz_Org->setText(f.senderOrganization);
    edtRecipientIz_INN->setText(f.senderInn);
    edtRecipientIz_KPP->setText(f.senderKpp);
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
    d.senderId = edtRecipientIz_ID->text();
    d.senderOrganization = edtRecipientIz_Org->text();
    d.senderInn = edtRecipientIz_INN->text();
    d.senderKpp = edtRecipientIz_KPP->text();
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
