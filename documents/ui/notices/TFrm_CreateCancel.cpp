#include "TFrm_CreateCancel.h"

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

TFrm_CreateCancel::TFrm_CreateCancel(TDM& dm, TDocumentServices env, QWidget* parent)
    : TNoticeWindow(dm, std::move(env), parent)
{
    FormCreate();
}

TFrm_CreateCancel::TFrm_CreateCancel(TDM& dm, QWidget* parent)
    : TFrm_CreateCancel(dm, DocumentServicesOf(dm), parent)
{
}

void TFrm_CreateCancel::FormCreate()
{
    setObjectName(u"Frm_CreateCancel"_s);
    setWindowTitle(u"Создание уведомления об уточнении к документу"_s);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);

    QFormLayout* form = nullptr;
    QGroupBox* sender = Group(u"Отправитель документа"_s, form);
    sBitBtn2 = AddSenderFields(form, u"edtRecipientUVUTOCH_"_s,
        {&edtRecipientUVUTOCH_ID, &edtRecipientUVUTOCH_Org, &edtRecipientUVUTOCH_INN, &edtRecipientUVUTOCH_KPP},
        u"Найти"_s);
    left->addWidget(sender);

    QGroupBox* document = Group(u"Исходный документ"_s, form);
    edtDocFullAddress = Edit(form, u"edtDocFullAddress", u"Файл"_s);
    edtDocFullAddressSig = Edit(form, u"edtDocFullAddressSig", u"Подпись"_s);
    DocFILETYPE = TypeField(form, u"DocFILETYPE"_s);
    edtDocFileGUID = Edit(form, u"edtDocFileGUID", u"GUID"_s);
    DocDate = DateField(form, u"DocDate"_s);
    left->addWidget(document);

    QGroupBox* signer = Group(u"Отправитель уведомления об уточнении"_s, form);
    btn_SelectSigner = AddSignerFields(form, u"edtSigner"_s, true,
        {&edtSignerID, &edtSignerOrg, &edtSignerINN, &edtSignerKPP, &edtSignerStatus, &edtSignerFamily, &edtSignerFName,
            &edtSignerSName});
    right->addWidget(signer);

    auto* textGroup = new QGroupBox(u"Текст уведомления"_s, this);
    auto* textLayout = new QVBoxLayout(textGroup);
    TextUVUTOCH = new QPlainTextEdit(textGroup);
    TextUVUTOCH->setObjectName(u"TextUVUTOCH"_s);
    textLayout->addWidget(TextUVUTOCH);
    layout->addWidget(textGroup, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    sBitBtn1 = new QPushButton(u"Отправить"_s, this);
    sBitBtn1->setObjectName(u"sBitBtn1"_s);
    sBitBtn3 = new QPushButton(u"Отмена"_s, this);
    sBitBtn3->setObjectName(u"sBitBtn3"_s);
    buttons->addWidget(sBitBtn1);
    buttons->addWidget(sBitBtn3);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(sBitBtn1, &QPushButton::clicked, this, &TFrm_CreateCancel::SendClick);
    connect(sBitBtn2, &QPushButton::clicked, this, &TFrm_CreateCancel::SearchSenderClick);
    connect(sBitBtn3, &QPushButton::clicked, this, &TFrm_CreateCancel::CancelClick);
}

void TFrm_CreateCancel::Fill(const TNoticeFill& f)
{
    FillSender(f);
    edtDocFullAddress->setText(f.file);
    edtDocFullAddressSig->setText(f.signature);
    DocFILETYPE->setValue(f.type);
    edtDocFileGUID->setText(f.guid);
    if (f.date.isValid())
        DocDate->setDate(f.date);
    FillSigner(f);
}

void TFrm_CreateCancel::SendClick()
{
    TNoticeData d;
    d.receivedFile = edtDocFullAddress->text();
    d.signatureFile = edtDocFullAddressSig->text();
    d.text = TextUVUTOCH->toPlainText();
    d.documentDate = DocDate->date();
    TakeSender(d);
    TakeSigner(d);
    d.parentType = DocFILETYPE->value();
    d.parentGuid = edtDocFileGUID->text();
    QString error;
    if (!Create_UVUTOCH(m_env, d, m_written, error)) {
        m_dm.ShowMessageFrm(error);
        return;
    }
    Dialogs::Message(this, u"Уведомление сформировано и направлено для отправки в Quillvane.АРМ"_s);
    close();
}

void TFrm_CreateCancel::CancelClick()
{
    close();
}
