/*
 * Holds what the notice windows have in common and the object that makes and opens them. A derived
 * constructor calls the group and field builders, which store their widgets in Sender, Document
 * and Signer; Fill then writes the opener's values into those widgets, and TakeFields reads them
 * back when the user sends. So the widgets themselves carry the data between opening and sending,
 * and all groups must exist before Fill is called. TNoticeWindows keeps one window of each kind
 * and reuses it.
 */
#include "TNoticeWindow.h"

#include "CloseQuestion.h"
#include "NoticeWindows.h"
#include "ProgramServices.h"
#include "ServiceNotices.h"
#include "TDateField.h"
#include "TFrm_CreateCancel.h"
#include "TFrm_CreateNotification.h"
#include "TFrm_PRANNUL.h"
#include "TFrm_UsersSearch.h"
#include "WindowParts.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

TNoticeWindow::TNoticeWindow(
    TProgramServices& program, TDocumentServices env, const QString& name, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_program(program)
    , m_env(std::move(env))
{
    setObjectName(name);
    setWindowTitle(title);
    CloseOnEscape(this);
    m_closeQuestion = new TCloseQuestion(this);
}

TNoticeWindow::~TNoticeWindow() = default;

// Returns the group and, through `form`, its empty layout. The layout belongs to the group, which
// is why the field builders can take form->parentWidget() as the parent of their widgets.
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

void TNoticeWindow::AddParticipant(QFormLayout* form, const QString& prefix, bool readOnly, QLineEdit*& id,
    QLineEdit*& organization, QLineEdit*& inn, QLineEdit*& kpp)
{
    // Passes false rather than `readOnly`: the ID stays editable even in a locked group.
    id = AddEdit(form, prefix + u"ID"_s, u"Идентификатор"_s, false);
    organization = AddEdit(form, prefix + u"Org"_s, u"Организация"_s, readOnly);
    inn = AddEdit(form, prefix + u"INN"_s, u"ИНН"_s, readOnly);
    kpp = AddEdit(form, prefix + u"KPP"_s, u"КПП"_s, readOnly);
}

// Stores its widgets in Sender, so a window calls it once; a second call would redirect those
// pointers to the new group.
QGroupBox* TNoticeWindow::SenderGroup(const QString& caption, const QString& prefix, const QString& searchCaption)
{
    QFormLayout* form = nullptr;
    QGroupBox* group = Group(caption, form);
    AddParticipant(form, prefix, false, Sender.ID, Sender.Org, Sender.INN, Sender.KPP);
    Sender.search = new QPushButton(searchCaption, form->parentWidget());
    Sender.search->setObjectName(u"sBitBtn2"_s);
    form->addRow(QString(), Sender.search);
    connect(Sender.search, &QPushButton::clicked, this, &TNoticeWindow::SearchSenderClick);
    return group;
}

QGroupBox* TNoticeWindow::SignerGroup(const QString& caption, const QString& prefix, bool readOnly, QFormLayout** into)
{
    QFormLayout* form = nullptr;
    QGroupBox* group = Group(caption, form);
    AddParticipant(form, prefix, readOnly, Signer.ID, Signer.Org, Signer.INN, Signer.KPP);
    Signer.Status = AddEdit(form, prefix + u"Status"_s, u"Должность"_s, readOnly);
    Signer.Family = AddEdit(form, prefix + u"Family"_s, u"Фамилия"_s, readOnly);
    Signer.FName = AddEdit(form, prefix + u"FName"_s, u"Имя"_s, readOnly);
    Signer.SName = AddEdit(form, prefix + u"SName"_s, u"Отчество"_s, readOnly);
    // Nothing offers the choice of a signer from the users directory yet.
    Signer.select = new QPushButton(u"Выбрать"_s, form->parentWidget());
    Signer.select->setObjectName(u"btn_SelectSigner"_s);
    Signer.select->setEnabled(false);
    form->addRow(QString(), Signer.select);
    // Lets a window append rows of its own below the signer's, as the cancellation proposal does
    // with its text and button.
    if (into)
        *into = form;
    return group;
}

QSpinBox* TNoticeWindow::TypeField(QFormLayout* form, const QString& name)
{
    auto* type = new QSpinBox(form->parentWidget());
    type->setObjectName(name);
    // The range goes before the value: a spin box starts at 0 to 99 and would cut a larger code
    // down. Likewise a code of 1000 from Fill would show as 999.
    type->setRange(0, 999);
    type->setValue(DocKinds::InformalFile.code());
    form->addRow(u"Тип документа"_s, type);
    return type;
}

TDateField* TNoticeWindow::DateField(QFormLayout* form, const QString& name)
{
    auto* date = new TDateField(m_program.Clock, form->parentWidget());
    date->setObjectName(name);
    date->setCaption(u"Дата документа"_s);
    // Today is only the starting value; Fill replaces it when the opener brings a valid date.
    date->setDate(date->Today());
    form->addRow(u"Дата документа"_s, date);
    return date;
}

// Overwrites the fields without asking, whatever was typed in them. Apart from the optional
// sourceName every pointer is used unchecked, so each window must have built all three groups.
void TNoticeWindow::Fill(const TNoticeFill& f)
{
    Sender.ID->setText(f.senderId);
    Sender.Org->setText(f.senderOrganization);
    Sender.INN->setText(f.senderInn);
    Sender.KPP->setText(f.senderKpp);
    Document.file->setText(f.file);
    Document.signature->setText(f.signature);
    Document.guid->setText(f.guid);
    Document.type->setValue(f.type.code());
    // An invalid date leaves the field alone; in a reused window that is the date of the previous
    // opening.
    if (f.date.isValid())
        Document.date->setDate(f.date);
    if (Document.sourceName)
        Document.sourceName->setText(f.sourceFileName);
    Signer.ID->setText(f.signerId);
    Signer.Org->setText(f.signerOrganization);
    Signer.INN->setText(f.signerInn);
    Signer.KPP->setText(f.signerKpp);
    Signer.Status->setText(f.position);
    Signer.Family->setText(f.family);
    Signer.FName->setText(f.firstName);
    Signer.SName->setText(f.patronymic);
    // Last, so that the values just set count as kept and only the user's later typing raises the
    // question on close.
    m_closeQuestion->MarkKept();
}

TNoticeData TNoticeWindow::TakeFields() const
{
    TNoticeData d;
    d.senderId = Sender.ID->text();
    d.senderOrganization = Sender.Org->text();
    d.senderInn = Sender.INN->text();
    d.senderKpp = Sender.KPP->text();
    // The presence of the field decides, not its content: a window with "act_12" in it reports
    // "act_12" here and the path in documentFile, a window without it reports the path in both. An
    // emptied field gives an empty name.
    d.receivedFile = Document.sourceName ? Document.sourceName->text() : Document.file->text();
    d.documentFile = Document.file->text();
    d.signatureFile = Document.signature->text();
    d.parentGuid = Document.guid->text();
    d.parentType = DocKind::FromStored(Document.type->value());
    d.documentDate = Document.date->date();
    TakeSigner(d);
    return d;
}

void TNoticeWindow::TakeSigner(TNoticeData& d) const
{
    d.ownId = Signer.ID->text();
    d.ownOrganization = Signer.Org->text();
    d.ownInn = Signer.INN->text();
    d.ownKpp = Signer.KPP->text();
    d.position = Signer.Status->text();
    d.family = Signer.Family->text();
    d.firstName = Signer.FName->text();
    d.patronymic = Signer.SName->text();
}

void TNoticeWindow::SearchSenderClick()
{
    // Made as a child of this window, so it is destroyed along with it, and each notice window has
    // its own.
    if (!m_search)
        m_search = new TFrm_UsersSearch(m_program, this);
    // The dialog is reused, so the earlier search and its chosen user are cleared before the
    // current sender's ID is put in.
    m_search->btn_ClearClick();
    m_search->SelectedUserClear();
    m_search->ID_User->setText(Sender.ID->text());
    m_search->btn_select->show();
    // Dismissing the search leaves the sender's fields as they were.
    if (m_search->exec() != QDialog::Accepted)
        return;
    const TSelectedUser& user = m_search->SelectedUser();
    Sender.Org->setText(user.Organization);
    Sender.INN->setText(user.INN);
    Sender.KPP->setText(user.KPP);
}

// ---- the openers ------------------------------------------------------------------------------------

namespace {

// Gives the window in the slot, making it if the slot is empty. A QPointer turns null when its
// window is destroyed, so a dead window is never returned, and a later call makes a new one.
template <typename Window> Window& Instance(QPointer<Window>& slot, TProgramServices& program)
{
    if (!slot) {
        // Made without a parent, so no other window's closing destroys it.
        slot = new Window(program, program.Documents);
        // The window lives as long as the program; it goes with the application's end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
    }
    return *slot;
}

// Fills before showing, so the user does not see the previous document's values. The window may
// already be open behind others, where show() alone changes nothing; raise() and activateWindow()
// bring it forward.
template <typename Window> void Open(Window& window, const TNoticeFill& fill)
{
    window.Fill(fill);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

TNoticeWindows::TNoticeWindows(TProgramServices& program)
    : m_program(program)
{
}

TNoticeWindows::~TNoticeWindows()
{
    // If the application's end has already destroyed a window its pointer is null and the delete
    // does nothing; otherwise the window goes here, so either order of shutdown works.
    delete m_notification.data();
    delete m_cancel.data();
    delete m_proposal.data();
}

TFrm_CreateNotification& TNoticeWindows::Frm_CreateNotification()
{
    return Instance(m_notification, m_program);
}

TFrm_CreateCancel& TNoticeWindows::Frm_CreateCancel()
{
    return Instance(m_cancel, m_program);
}

// Only makes or returns the window. There is no opener for the proposal in INoticeWindows: the
// caller fills and shows it, as OpenCancellationProposal does.
TFrm_PRANNUL& TNoticeWindows::Frm_PRANNUL()
{
    return Instance(m_proposal, m_program);
}

void TNoticeWindows::OpenNotification(const TNoticeFill& fill)
{
    Open(Frm_CreateNotification(), fill);
}

void TNoticeWindows::OpenCancel(const TNoticeFill& fill)
{
    Open(Frm_CreateCancel(), fill);
}
