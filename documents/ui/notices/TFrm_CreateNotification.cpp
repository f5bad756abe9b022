#include "TFrm_CreateNotification.h"

#include "ServiceNotices.h"
#include "TDateField.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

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
    auto* layout = new QVBoxLayout(this);

    QFormLayout* form = nullptr;
    QGroupBox* sender = Group(u"Отправитель документа"_s, form);
    sBitBtn2 = AddSenderFields(form, u"RecipientIz_"_s,
        {&RecipientIz_ID, &RecipientIz_Org, &RecipientIz_INN, &RecipientIz_KPP}, u"Запросить информацию"_s);
    layout->addWidget(sender);

    QGroupBox* document = Group(u"Документ"_s, form);
    DocFullAddress = Edit(form, u"DocFullAddress", u"Файл"_s);
    DocFullAddressSig = Edit(form, u"DocFullAddressSig", u"Подпись"_s);
    DocFileGUID = Edit(form, u"DocFileGUID", u"GUID"_s);
    DocFILETYPE = TypeField(form, u"DocFILETYPE"_s);
    DocDate = DateField(form, u"DocDate"_s);
    edtSourceFileName = Edit(form, u"edtSourceFileName", u"Имя поступившего файла"_s);
    layout->addWidget(document);

    QGroupBox* signer = Group(u"Отправитель извещения"_s, form);
    btn_SelectSigner = AddSignerFields(form, u"Signer"_s, false,
        {&SignerID, &SignerOrg, &SignerINN, &SignerKPP, &SignerStatus, &SignerFamily, &SignerFName, &SignerSName});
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
    FillSender(f);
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
    TakeSender(d);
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
