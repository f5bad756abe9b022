#include "TFrm_CreateNotification.h"

#include "ServiceNotices.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_CreateNotification::TFrm_CreateNotification(TDM& dm, TDocumentServices env, QWidget* parent)
    : TNoticeWindow(dm, std::move(env), parent)
{
    FormCreate();
}

TFrm_CreateNotification::TFrm_CreateNotification(TDM& dm, QWidget* parent)
    : TFrm_CreateNotification(dm, DocumentServicesOf(dm), parent)
{
}

void TFrm_CreateNotification::FormCreate()
{
    setObjectName(u"Frm_CreateNotification"_s);
    setWindowTitle(u"Извещение о получении"_s);
    CloseOnEscape(this);
    auto* layout = new QVBoxLayout(this);

    QFormLayout* form = nullptr;
    QGroupBox* sender = Group(u"Отправитель документа"_s, form);
    RecipientIz_ID = Edit(form, u"RecipientIz_ID", u"Идентификатор"_s);
    RecipientIz_Org = Edit(form, u"RecipientIz_Org", u"Организация"_s);
    RecipientIz_INN = Edit(form, u"RecipientIz_INN", u"ИНН"_s);
    RecipientIz_KPP = Edit(form, u"RecipientIz_KPP", u"КПП"_s);
    sBitBtn2 = new QPushButton(u"Запросить информацию"_s, sender);
    sBitBtn2->setObjectName(u"sBitBtn2"_s);
    form->addRow(QString(), sBitBtn2);
    SetSenderFields(RecipientIz_ID, RecipientIz_Org, RecipientIz_INN, RecipientIz_KPP);
    layout->addWidget(sender);

    QGroupBox* document = Group(u"Документ"_s, form);
    DocFullAddress = Edit(form, u"DocFullAddress", u"Файл"_s);
    DocFullAddressSig = Edit(form, u"DocFullAddressSig", u"Подпись"_s);
    DocFileGUID = Edit(form, u"DocFileGUID", u"GUID"_s);
    DocFILETYPE = new QSpinBox(document);
    DocFILETYPE->setObjectName(u"DocFILETYPE"_s);
    DocFILETYPE->setRange(0, 999);
    DocFILETYPE->setValue(80);
    form->addRow(u"Тип документа"_s, DocFILETYPE);
    DocDate = new QDateEdit(QDate::currentDate(), document);
    DocDate->setObjectName(u"DocDate"_s);
    DocDate->setCalendarPopup(true);
    DocDate->setDisplayFormat(u"dd.MM.yyyy"_s);
    form->addRow(u"Дата документа"_s, DocDate);
    edtSourceFileName = Edit(form, u"edtSourceFileName", u"Имя поступившего файла"_s);
    layout->addWidget(document);

    QGroupBox* signer = Group(u"Отправитель извещения"_s, form);
    SignerID = Edit(form, u"SignerID", u"Идентификатор"_s);
    SignerOrg = Edit(form, u"SignerOrg", u"Организация"_s);
    SignerINN = Edit(form, u"SignerINN", u"ИНН"_s);
    SignerKPP = Edit(form, u"SignerKPP", u"КПП"_s);
    SignerStatus = Edit(form, u"SignerStatus", u"Должность"_s);
    SignerFamily = Edit(form, u"SignerFamily", u"Фамилия"_s);
    SignerFName = Edit(form, u"SignerFName", u"Имя"_s);
    SignerSName = Edit(form, u"SignerSName", u"Отчество"_s);
    SetSignerFields({SignerID, SignerOrg, SignerINN, SignerKPP, SignerStatus, SignerFamily, SignerFName, SignerSName});
    // Nothing offers the choice of a signer from the users directory yet.
    btn_SelectSigner = new QPushButton(u"Выбрать"_s, signer);
    btn_SelectSigner->setObjectName(u"btn_SelectSigner"_s);
    btn_SelectSigner->setEnabled(false);
    form->addRow(QString(), btn_SelectSigner);
    layout->addWidget(signer);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    sBitBtn1 = new QPushButton(u"Отправить"_s, this);
    sBitBtn1->setObjectName(u"sBitBtn1"_s);
    buttons->addWidget(sBitBtn1);
    layout->addLayout(buttons);
    resize(700, sizeHint().height());

    connect(sBitBtn1, &QPushButton::clicked, this, &TFrm_CreateNotification::SendClick);
    connect(sBitBtn2, &QPushButton::clicked, this, &TFrm_CreateNotification::SearchSenderClick);
}

void TFrm_CreateNotification::Fill(const TNoticeFill& f)
{
    RecipientIz_ID->setText(f.senderId);
    RecipientIz_Org->setText(f.senderOrganization);
    RecipientIz_INN->setText(f.senderInn);
    RecipientIz_KPP->setText(f.senderKpp);
    DocFullAddress->setText(f.file);
    DocFullAddressSig->setText(f.signature);
    DocFileGUID->setText(f.guid);
    DocFILETYPE->setValue(f.type);
    if (f.date.isValid())
        DocDate->setDate(f.date);
    edtSourceFileName->setText(f.sourceFileName);
    FillSigner(f);
}

void TFrm_CreateNotification::SendClick()
{
    TNoticeData d;
    d.receivedFile = edtSourceFileName->text();
    d.documentFile = DocFullAddress->text();
    d.signatureFile = DocFullAddressSig->text();
    d.documentDate = DocDate->date();
    d.senderId = RecipientIz_ID->text();
    d.senderOrganization = RecipientIz_Org->text();
    d.senderInn = RecipientIz_INN->text();
    d.senderKpp = RecipientIz_KPP->text();
    TakeSigner(d);
    d.parentType = DocFILETYPE->value();
    d.parentGuid = DocFileGUID->text();
    QString error;
    if (!Create_IZVPOL(m_env, d, m_written, error)) {
        Dialogs::Message(this, error);
        return;
    }
    Dialogs::Message(this, u"Извещение сформировано и направлено для отправки в Quillvane.АРМ"_s);
}
