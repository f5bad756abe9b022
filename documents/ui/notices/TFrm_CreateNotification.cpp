/*
 * Lays out the window of the receipt notice in one column and sends it through Create_IZVPOL. The
 * opener's fill supplies the values, the user may correct them, and SendClick reads them back from
 * the fields, so what is sent is what the window shows. The window stays open after sending.
 */
#include "TFrm_CreateNotification.h"

#include "CloseQuestion.h"
#include "ProgramServices.h"
#include "ServiceNotices.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_CreateNotification::TFrm_CreateNotification(TProgramServices& program, TDocumentServices env, QWidget* parent)
    : TNoticeWindow(program, std::move(env), u"Frm_CreateNotification"_s, u"Извещение о получении"_s, parent)
{
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(SenderGroup(u"Отправитель документа"_s, u"RecipientIz_"_s, u"Запросить информацию"_s));

    QFormLayout* form = nullptr;
    QGroupBox* document = Group(u"Документ"_s, form);
    Document.file = Edit(form, u"DocFullAddress", u"Файл"_s);
    Document.signature = Edit(form, u"DocFullAddressSig", u"Подпись"_s);
    Document.guid = Edit(form, u"DocFileGUID", u"GUID"_s);
    Document.type = TypeField(form, u"DocFILETYPE"_s);
    Document.date = DateField(form, u"DocDate"_s);
    // With this field present TakeFields reports its text as the received file, while the stored
    // path still goes along as the document file.
    Document.sourceName = Edit(form, u"edtSourceFileName", u"Имя поступившего файла"_s);
    layout->addWidget(document);

    QGroupBox* signer = SignerGroup(u"Отправитель извещения"_s, u"Signer"_s, false);
    layout->addWidget(signer);

    sBitBtn1 = AddButtonsRight(layout, this, {{u"Отправить"_s, u"sBitBtn1"_s}}).front();
    // Taken after the last row is added, as the height hint depends on the whole layout.
    resize(700, sizeHint().height());

    connect(sBitBtn1, &QPushButton::clicked, this, &TFrm_CreateNotification::SendClick);
}

void TFrm_CreateNotification::SendClick()
{
    TNoticeData d = TakeFields();
    QString error;
    if (!Create_IZVPOL(m_env, d, m_written, error)) {
        Dialogs::Message(this, error);
        return;
    }
    // The window stays open, so this marks the sent state: a later close asks only about changes
    // made after it.
    m_closeQuestion->MarkKept();
    Dialogs::Message(this, u"Извещение сформировано и направлено для отправки в Quillvane.АРМ"_s);
}
