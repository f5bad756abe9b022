/*
 * Collects the parties, the main file and the additional files of a parcel and hands them over
 * without blocking the event loop. btnSendClick checks the inputs, sends the main file at once and
 * keeps a copy of the parcel; a single-shot timer then calls SendNext for one additional file per
 * tick, and EndSending finishes the run. The state of the run is m_next: -1 when idle, otherwise
 * the index of the next additional file. Parent document fields set by OpenForDocument go into
 * each parcel until Reset clears them.
 */
#include "TFrm_SendFile.h"

#include "AwpConfig.h"
#include "IOwnParticipants.h"
#include "ProgramServices.h"
#include "TDateField.h"
#include "TFrm_SelectUser.h"
#include "TFrm_UsersSearch.h"
#include "Unit_Dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The pause between two hand-overs: their packet names carry the time.
constexpr int kStepMs = 100;

// The QPointer turns null by itself when the window is destroyed, so Instance can tell a dead
// window from a living one.
QPointer<TFrm_SendFile>& instance()
{
    static QPointer<TFrm_SendFile> window;
    return window;
}

QString participantText(const QString& id, const QString& fullName, const QString& organization)
{
    return id + u" ("_s + fullName + u" из "_s + organization + u")"_s;
}

} // namespace

TFrm_SendFile::TFrm_SendFile(TProgramServices& program, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_send(program.Documents)
{
    setWindowTitle(u"Отправка произвольных документов"_s);
    setObjectName(u"TFrm_SendFile"_s);
    resize(640, 480);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Adds one row and moves on to the next. The pointer is taken by reference because the new
    // edit has to end up in the class member; the handler is a member function pointer.
    const auto field = [&](const QString& caption, QLineEdit*& edit, const QString& name, auto handler) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        edit = new QLineEdit(this);
        // Read-only because the participant's ID sits in the tool tip: typed text would no longer
        // match the ID that is sent.
        edit->setReadOnly(true);
        edit->setObjectName(name);
        grid->addWidget(edit, row, 1, 1, 3);
        auto* button = new QPushButton(u"Выбрать"_s, this);
        connect(button, &QPushButton::clicked, this, handler);
        grid->addWidget(button, row, 4);
        ++row;
    };
    field(u"Отправитель"_s, Doc_Sender, u"Doc_Sender"_s, &TFrm_SendFile::SenderSelectClick);
    field(u"Получатель"_s, Doc_Recipient, u"Doc_Recipient"_s, &TFrm_SendFile::RecipientSelectClick);
    field(u"Основной документ"_s, MainFile, u"MainFile"_s, &TFrm_SendFile::MainFileSelectClick);
    grid->addWidget(new QLabel(u"Дополнительные документы"_s, this), row, 0, Qt::AlignTop);
    Files = new QListWidget(this);
    Files->setObjectName(u"Files"_s);
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(Files, row, 1, 1, 3);
    auto* fileButtons = new QVBoxLayout();
    auto* add = new QPushButton(u"Добавить"_s, this);
    auto* remove = new QPushButton(u"Удалить"_s, this);
    connect(add, &QPushButton::clicked, this, &TFrm_SendFile::FilesAddClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_SendFile::FilesDeleteClick);
    fileButtons->addWidget(add);
    fileButtons->addWidget(remove);
    fileButtons->addStretch();
    grid->addLayout(fileButtons, row, 4);
    ++row;
    ParentDocInfo = new QLabel(this);
    ParentDocInfo->setObjectName(u"ParentDocInfo"_s);
    grid->addWidget(ParentDocInfo, row++, 0, 1, 5);
    auto* info = new QHBoxLayout();
    info->addWidget(new QLabel(u"№ документа"_s, this));
    edtDocNumber = new QLineEdit(this);
    info->addWidget(edtDocNumber);
    info->addWidget(new QLabel(u"сумма"_s, this));
    edtDocSum = new QLineEdit(this);
    info->addWidget(edtDocSum);
    info->addWidget(new QLabel(u"дата документа"_s, this));
    // Empty: the parcel carries no date.
    edtDocDate = new TDateField(m_program.Clock, this);
    edtDocDate->setObjectName(u"edtDocDate"_s);
    edtDocDate->setCaption(u"дата документа"_s);
    info->addWidget(edtDocDate);
    auto* clear = new QPushButton(u"x"_s, this);
    clear->setObjectName(u"btnClearDocInfo"_s);
    clear->setMaximumWidth(28);
    connect(clear, &QPushButton::clicked, this, &TFrm_SendFile::ClearDocInfoClick);
    info->addWidget(clear);
    grid->addLayout(info, row++, 0, 1, 5);
    chk_request_sig = new QCheckBox(u"Запросить ответную подпись"_s, this);
    chk_request_sig->setChecked(true);
    grid->addWidget(chk_request_sig, row++, 0, 1, 5);
    PB = new QProgressBar(this);
    PB->setVisible(false);
    grid->addWidget(PB, row++, 0, 1, 5);
    btnSend = new QPushButton(u"Отправить"_s, this);
    btnSend->setObjectName(u"btnSend"_s);
    connect(btnSend, &QPushButton::clicked, this, &TFrm_SendFile::btnSendClick);
    grid->addWidget(btnSend, row, 4);
    grid->setColumnStretch(1, 1);

    // Single-shot, so the next step is armed only when SendNext has finished the previous one. A
    // repeating timer could start another file while a message about the last one is still open.
    m_step = new QTimer(this);
    m_step->setSingleShot(true);
    m_step->setInterval(kStepMs);
    connect(m_step, &QTimer::timeout, this, &TFrm_SendFile::SendNext);
}

TFrm_SendFile::~TFrm_SendFile() = default;

TFrm_SendFile& TFrm_SendFile::Instance(TProgramServices& program)
{
    QPointer<TFrm_SendFile>& window = instance();
    if (!window) {
        window = new TFrm_SendFile(program);
        TFrm_SendFile* created = window;
        // The window is also the context of the connection. If it is destroyed first, the
        // connection goes with it and the lambda cannot delete it a second time.
        QObject::connect(&program.Lifetime, &QObject::destroyed, created, [created] { delete created; });
    }
    return *window;
}

TFrm_SendFile& TFrm_SendFile::OpenForDocument(TProgramServices& program, const TDocument& document)
{
    TFrm_SendFile& w = Instance(program);
    w.ParentDocType = document.FILETYPE;
    w.ParentDocGUID = document.FILEGUID;
    w.ParentDocInfo->setText(u"к документу: "_s + document.DOCNAME);
    const QString own = program.Own.OwnIds().toLower();
    // The ID is looked up together with its single quotes, so OwnIds() has to be a quoted list. In
    // 'a12','b3' the ID A1 is not found, though a bare search would hit a12. If neither party is
    // an own one, the sender and recipient already in the window stay.
    const auto isOwn
        = [&own](const QString& id) { return !id.isEmpty() && own.contains(u'\'' + id.toLower() + u'\''); };
    // The recipient's side wins when the document went between two own participants.
    if (isOwn(document.ID_AUTHOR)) {
        w.SetSender(document.ID_AUTHOR, document.ID_AUTHOR + u" ("_s + document.AUTHORORGANIZATION + u")"_s);
        w.SetRecipient(
            document.ID_RECIPIENT, document.ID_RECIPIENT + u" ("_s + document.RECIPIENTORGANIZATION + u")"_s);
    }
    if (isOwn(document.ID_RECIPIENT)) {
        w.SetSender(document.ID_RECIPIENT, document.ID_RECIPIENT + u" ("_s + document.RECIPIENTORGANIZATION + u")"_s);
        w.SetRecipient(document.ID_AUTHOR, document.ID_AUTHOR + u" ("_s + document.AUTHORORGANIZATION + u")"_s);
    }
    w.show();
    w.raise();
    return w;
}

// A set ExecDialog replaces the modal loop, and its return value is read as the dialog's result:
// only QDialog::Accepted lets the choice through.
int TFrm_SendFile::exec(QDialog& dialog)
{
    return ExecDialog ? ExecDialog(dialog) : dialog.exec();
}

// The ID and the text have to change together: Parcel() reads only the tool tip, and an empty one
// means that no sender is chosen.
void TFrm_SendFile::SetSender(const QString& id, const QString& text)
{
    Doc_Sender->setToolTip(id);
    Doc_Sender->setText(text);
}

void TFrm_SendFile::SetRecipient(const QString& id, const QString& text)
{
    Doc_Recipient->setToolTip(id);
    Doc_Recipient->setText(text);
}

void TFrm_SendFile::SenderSelectClick()
{
    if (!m_selectUser)
        m_selectUser = new TFrm_SelectUser(m_program.Awp, m_program.Requests, this);
    m_selectUser->RequestDetails() = false;
    if (exec(*m_selectUser) != QDialog::Accepted)
        return;
    const std::optional<TOwnUser> user = m_selectUser->Chosen();
    if (!user)
        return;
    // The list's ID gets the prefix here, so " 0012 " becomes "2VQ0012". The recipient's ID from
    // the search window is used as it comes.
    const QString id = u"2VQ"_s + user->ID.trimmed();
    SetSender(id, participantText(id, user->FullName, user->Organization));
}

void TFrm_SendFile::RecipientSelectClick()
{
    if (!m_usersSearch)
        m_usersSearch = new TFrm_UsersSearch(m_program, this);
    m_usersSearch->btn_ClearClick();
    m_usersSearch->btn_select->setVisible(true);
    if (exec(*m_usersSearch) != QDialog::Accepted)
        return;
    const TSelectedUser& user = m_usersSearch->SelectedUser();
    // An accepted search without an ID leaves the earlier recipient in place.
    if (user.ID.isEmpty())
        return;
    SetRecipient(user.ID, participantText(user.ID, user.FullName, user.Organization));
}

void TFrm_SendFile::MainFileSelectClick()
{
    QString file;
    if (Dialogs::SelectFile(this, u"Все файлы|*.*"_s, file))
        MainFile->setText(file);
}

void TFrm_SendFile::FilesAddClick()
{
    QString file;
    if (Dialogs::SelectFile(this, u"Все файлы|*.*"_s, file))
        Files->addItem(file);
}

void TFrm_SendFile::FilesDeleteClick()
{
    // Deleting an item takes it out of its list widget. selectedItems() returns a separate list,
    // so the loop is not disturbed by the removals.
    qDeleteAll(Files->selectedItems());
}

void TFrm_SendFile::ClearDocInfoClick()
{
    edtDocNumber->clear();
    edtDocSum->clear();
    edtDocDate->clearDate();
}

TInformalParcel TFrm_SendFile::Parcel() const
{
    TInformalParcel p;
    p.Sender = Doc_Sender->toolTip();
    p.Recipient = Doc_Recipient->toolTip();
    p.MainFile = MainFile->text();
    for (int i = 0; i < Files->count(); ++i)
        p.Files << Files->item(i)->text();
    p.RequestSig = chk_request_sig->isChecked();
    p.ParentDocType = ParentDocType;
    p.ParentDocGUID = ParentDocGUID;
    p.DocNumber = edtDocNumber->text();
    p.DocSum = edtDocSum->text();
    p.DocDate = edtDocDate->date();
    return p;
}

bool TFrm_SendFile::Sending() const
{
    return m_next >= 0;
}

void TFrm_SendFile::btnSendClick()
{
    if (Sending())
        return;
    const TInformalParcel parcel = Parcel();
    if (parcel.Sender.isEmpty()) {
        Dialogs::Warning(this, u"Вы не выбрали отправителя."_s);
        return;
    }
    if (parcel.Recipient.isEmpty()) {
        Dialogs::Warning(this, u"Вы не выбрали получателя."_s);
        return;
    }
    if (parcel.MainFile.isEmpty()) {
        Dialogs::Warning(this, u"Вы не выбрали основной документ."_s);
        return;
    }
    QString error;
    // The date is checked before the first hand-over, so a bad one stops the parcel while nothing
    // has gone yet.
    if (!edtDocDate->isValidInput()) {
        Dialogs::Warning(this, edtDocDate->InvalidMessage());
        return;
    }
    // On failure m_next is still -1 and the timer was not started, so the button can be pressed
    // again straight away. Unlike the refusals above, this ends the press with sendFinished.
    if (!m_send.SendMain(parcel, error)) {
        Dialogs::Warning(this,
            u"При отправке файла: \r\n"_s + parcel.MainFile + u"\r\n"_s + u"произошла ошибка: "_s + u"\r\n"_s + error);
        emit sendFinished();
        return;
    }
    // The run works on this copy, so edits made in the window between two ticks do not change what
    // is being sent.
    m_parcel = parcel;
    m_next = 0;
    m_lastFailed = false;
    PB->setRange(0, int(parcel.Files.size()));
    PB->setValue(0);
    PB->setVisible(true);
    btnSend->setEnabled(false);
    // The first additional file waits for the pause too. With no additional files the only tick
    // goes straight to EndSending.
    m_step->start();
}

// With two files the ticks find m_next at 0 and 1 and send; the third finds 2, which equals the
// size, and ends the run.
void TFrm_SendFile::SendNext()
{
    if (m_next < 0)
        return;
    if (m_next >= m_parcel.Files.size()) {
        EndSending();
        return;
    }
    // Advanced before the attempt, so a failed file is passed over in this run and m_next already
    // equals the number of files handled, which the bar shows.
    const int index = m_next++;
    QString error;
    if (!m_send.SendFile(m_parcel, index, error)) {
        Dialogs::Warning(this,
            u"При отправке файла: \r\n"_s + m_parcel.Files[index] + u"\r\n"_s + u"произошла ошибка: "_s + u"\r\n"_s
                + error);
        // The question makes sense only while files remain. Of three files, a failure at index 0
        // asks (1 < 3), but at index 2 it does not (3 < 3), and the next tick ends the run.
        if (m_next < m_parcel.Files.size() && Dialogs::Confirm(this, u"Прервать отправку документов?"_s)) {
            EndSending();
            return;
        }
    }
    PB->setValue(m_next);
    m_step->start();
}

void TFrm_SendFile::EndSending()
{
    m_step->stop();
    // The window is idle again before the signal goes out, so a receiver of sendFinished sees
    // Sending() as false.
    m_next = -1;
    PB->setVisible(false);
    btnSend->setEnabled(true);
    // Only a parcel that went whole is done with; otherwise the inputs stay for another try, which hands
    // over only what is missing.
    if (m_send.AllSent(m_parcel)) {
        Reset();
        close();
    }
    emit sendFinished();
}

// The document number, sum and date are not touched here; ClearDocInfoClick empties those. The
// sending state in m_send goes too, so AllSent has to be asked before this.
void TFrm_SendFile::Reset()
{
    SetSender({}, {});
    SetRecipient({}, {});
    MainFile->clear();
    Files->clear();
    ParentDocType = DocKinds::None;
    ParentDocGUID.clear();
    ParentDocInfo->clear();
    m_send.Reset();
}
