#include "TNoticeWindow.h"

#include "NoticeWindows.h"
#include "ServiceNotices.h"
#include "TDateField.h"
#include "TFrm_CreateCancel.h"
#include "TFrm_CreateNotification.h"
#include "TFrm_PRANNUL.h"
#include "TFrm_UsersSearch.h"
#include "Unit_DataModule.h"
#include "WindowParts.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

TNoticeWindow::TNoticeWindow(TDM& dm, TDocumentServices env, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dm(dm)
    , m_env(std::move(env))
{
    CloseOnEscape(this);
}

TNoticeWindow::~TNoticeWindow() = default;

QGroupBox* TNoticeWindow::Group(const QString& caption, QFormLayout*& form)
{
    auto* group = new QGroupBox(caption, this);
    form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return group;
}

QLineEdit* TNoticeWindow::Edit(QFormLayout* form, const char16_t* name, const QString& label, bool readOnly)
{
    return AddEdit(form, QString::fromUtf16(name), label, readOnly);
}

QLineEdit* TNoticeWindow::AddEdit(QFormLayout* form, const QString& name, const QString& label, bool readOnly)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    form->addRow(label, edit);
    return edit;
}

QPushButton* TNoticeWindow::AddSenderFields(
    QFormLayout* form, const QString& prefix, const TSenderSlots& into, const QString& searchCaption)
{
    m_senderId = *into.id = AddEdit(form, prefix + u"ID"_s, u"Идентификатор"_s, false);
    m_senderOrg = *into.organization = AddEdit(form, prefix + u"Org"_s, u"Организация"_s, false);
    m_senderInn = *into.inn = AddEdit(form, prefix + u"INN"_s, u"ИНН"_s, false);
    m_senderKpp = *into.kpp = AddEdit(form, prefix + u"KPP"_s, u"КПП"_s, false);
    auto* search = new QPushButton(searchCaption, form->parentWidget());
    search->setObjectName(u"sBitBtn2"_s);
    form->addRow(QString(), search);
    return search;
}

void TNoticeWindow::FillSender(const TNoticeFill& f) const
{
    m_senderId->setText(f.senderId);
    m_senderOrg->setText(f.senderOrganization);
    m_senderInn->setText(f.senderInn);
    m_senderKpp->setText(f.senderKpp);
}

void TNoticeWindow::TakeSender(TNoticeData& d) const
{
    d.senderId = m_senderId->text();
    d.senderOrganization = m_senderOrg->text();
    d.senderInn = m_senderInn->text();
    d.senderKpp = m_senderKpp->text();
}

QPushButton* TNoticeWindow::AddSignerFields(
    QFormLayout* form, const QString& prefix, bool readOnly, const TSignerSlots& into)
{
    m_signer.id = *into.id = AddEdit(form, prefix + u"ID"_s, u"Идентификатор"_s, false);
    m_signer.organization = *into.organization = AddEdit(form, prefix + u"Org"_s, u"Организация"_s, readOnly);
    m_signer.inn = *into.inn = AddEdit(form, prefix + u"INN"_s, u"ИНН"_s, readOnly);
    m_signer.kpp = *into.kpp = AddEdit(form, prefix + u"KPP"_s, u"КПП"_s, readOnly);
    m_signer.position = *into.position = AddEdit(form, prefix + u"Status"_s, u"Должность"_s, readOnly);
    m_signer.family = *into.family = AddEdit(form, prefix + u"Family"_s, u"Фамилия"_s, readOnly);
    m_signer.firstName = *into.firstName = AddEdit(form, prefix + u"FName"_s, u"Имя"_s, readOnly);
    m_signer.patronymic = *into.patronymic = AddEdit(form, prefix + u"SName"_s, u"Отчество"_s, readOnly);
    // Nothing offers the choice of a signer from the users directory yet.
    auto* select = new QPushButton(u"Выбрать"_s, form->parentWidget());
    select->setObjectName(u"btn_SelectSigner"_s);
    select->setEnabled(false);
    form->addRow(QString(), select);
    return select;
}

QSpinBox* TNoticeWindow::TypeField(QFormLayout* form, const QString& name)
{
    auto* type = new QSpinBox(form->parentWidget());
    type->setObjectName(name);
    type->setRange(0, 999);
    type->setValue(DocKinds::InformalFile);
    form->addRow(u"Тип документа"_s, type);
    return type;
}

TDateField* TNoticeWindow::DateField(QFormLayout* form, const QString& name)
{
    auto* date = new TDateField(form->parentWidget());
    date->setObjectName(name);
    date->setCaption(u"Дата документа"_s);
    date->setDate(TDateField::Today());
    form->addRow(u"Дата документа"_s, date);
    return date;
}

void TNoticeWindow::FillSigner(const TNoticeFill& f) const
{
    m_signer.id->setText(f.signerId);
    m_signer.organization->setText(f.signerOrganization);
    m_signer.inn->setText(f.signerInn);
    m_signer.kpp->setText(f.signerKpp);
    m_signer.position->setText(f.position);
    m_signer.family->setText(f.family);
    m_signer.firstName->setText(f.firstName);
    m_signer.patronymic->setText(f.patronymic);
}

void TNoticeWindow::TakeSigner(TNoticeData& d) const
{
    d.ownId = m_signer.id->text();
    d.ownOrganization = m_signer.organization->text();
    d.ownInn = m_signer.inn->text();
    d.ownKpp = m_signer.kpp->text();
    d.position = m_signer.position->text();
    d.family = m_signer.family->text();
    d.firstName = m_signer.firstName->text();
    d.patronymic = m_signer.patronymic->text();
}

void TNoticeWindow::SearchSenderClick()
{
    if (!m_search)
        m_search = new TFrm_UsersSearch(m_dm, this);
    m_search->btn_ClearClick();
    m_search->SelectedUserClear();
    m_search->ID_User->setText(m_senderId->text());
    m_search->btn_select->show();
    if (m_search->exec() != QDialog::Accepted)
        return;
    const TSelectedUser& user = m_search->SelectedUser();
    m_senderOrg->setText(user.Organization);
    m_senderInn->setText(user.INN);
    m_senderKpp->setText(user.KPP);
}

// ---- the openers ------------------------------------------------------------------------------------

namespace {

template <typename Window> Window& Instance(QPointer<Window>& slot, TDM& dm)
{
    if (!slot) {
        slot = new Window(dm);
        // The window lives as long as the program; it goes with the application's end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
    }
    return *slot;
}

} // namespace

TNoticeWindows::TNoticeWindows(TDM& dm)
    : m_dm(dm)
{
}

TNoticeWindows::~TNoticeWindows()
{
    delete m_notification.data();
    delete m_cancel.data();
    delete m_proposal.data();
}

TFrm_CreateNotification& TNoticeWindows::Frm_CreateNotification()
{
    return Instance(m_notification, m_dm);
}

TFrm_CreateCancel& TNoticeWindows::Frm_CreateCancel()
{
    return Instance(m_cancel, m_dm);
}

TFrm_PRANNUL& TNoticeWindows::Frm_PRANNUL()
{
    return Instance(m_proposal, m_dm);
}

void TNoticeWindows::OpenNotification(const TNoticeFill& fill)
{
    TFrm_CreateNotification& window = Frm_CreateNotification();
    window.Fill(fill);
    window.show();
    window.raise();
    window.activateWindow();
}

void TNoticeWindows::OpenCancel(const TNoticeFill& fill)
{
    TFrm_CreateCancel& window = Frm_CreateCancel();
    window.Fill(fill);
    window.show();
    window.raise();
    window.activateWindow();
}
