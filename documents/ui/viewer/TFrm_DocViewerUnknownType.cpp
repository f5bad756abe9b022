#include "TFrm_DocViewerUnknownType.h"

#include "AwpConfig.h"
#include "CardActions.h"
#include "DocKinds.h"
#include "HandOverRecords.h"
#include "IUserNotices.h"
#include "IViewerRoads.h"
#include "LinkedDocsGrid.h"
#include "NoticeWindows.h"
#include "OutgoingFile.h"
#include "ProgramServices.h"
#include "ReceiptNoticeOpener.h"
#include "SenderFileNames.h"
#include "TFrm_CMSCheck.h"
#include "TLinkedDocs.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Shell.h"
#include "UserProfile.h"
#include "WindowParts.h"
#include "wcthread.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kExportError = u"Экспорт дополнительных сведений из базы: \r\n"_s;

} // namespace

TFrm_DocViewerUnknownType::TFrm_DocViewerUnknownType(TProgramServices& program, IViewerRoads& roads, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_program(program)
    , m_roads(roads)
{
    SetUpWindow(this, u"Frm_DocViewerUnknownType"_s, u"Информация о документе"_s, 720, 330);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    const auto field = [&](const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        m_fields[name] = edit;
        return edit;
    };
    form->addRow(u"Дата и время отправки (UTC)"_s, field(u"D_DT_SEND"_s));
    form->addRow(u"Имя документа"_s, field(u"D_FILENAME"_s));
    for (const auto& [caption, id, org] : {std::tuple {u"Отправитель"_s, u"D_ID_AUTHOR"_s, u"D_AUTHORORGANIZATION"_s},
             std::tuple {u"Получатель"_s, u"D_ID_RECIPIENT"_s, u"D_RECIPIENTORGANIZATION"_s}}) {
        auto* pair = new QHBoxLayout();
        QLineEdit* idEdit = field(id);
        idEdit->setMaximumWidth(130);
        pair->addWidget(idEdit);
        pair->addWidget(field(org), 1);
        form->addRow(caption, pair);
    }
    form->addRow(u"GUID - глобальный идентификатор"_s, field(u"D_FILEGUID"_s));
    layout->addLayout(form);
    PanelWait = new QLabel(u"Подождите ..."_s, this);
    PanelWait->setObjectName(u"PanelWait"_s);
    PanelWait->hide();
    layout->addWidget(PanelWait, 0, Qt::AlignCenter);
    layout->addStretch(1);
    auto* buttons = new QGridLayout();
    const std::pair<const char16_t*, void (TFrm_DocViewerUnknownType::*)()> actions[] = {
        {u"Сохранить документ ...", &TFrm_DocViewerUnknownType::SaveDocumentClick},
        {u"Открыть документ ...", &TFrm_DocViewerUnknownType::OpenDocumentClick},
        {u"Связанные документы", &TFrm_DocViewerUnknownType::LinkedDocsClick},
        {u"Проверить подпись", &TFrm_DocViewerUnknownType::CheckSignatureClick},
        {u"Отправить извещение", &TFrm_DocViewerUnknownType::SendNotificationClick},
        {u"Отправить отказ", &TFrm_DocViewerUnknownType::SendRefusalClick},
        {u"Подписать документ", &TFrm_DocViewerUnknownType::SignDocumentClick},
        {u"Проверить ответ", &TFrm_DocViewerUnknownType::CheckAnswerClick},
    };
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(QString::fromUtf16(actions[i].first), this);
        button->setObjectName(u"sBitBtn"_s + QString::number(i + 1));
        connect(button, &QPushButton::clicked, this, actions[i].second);
        buttons->addWidget(button, i / 4, i % 4);
    }
    layout->addLayout(buttons);

    m_thread = std::make_unique<TWCThread>(u"TaskGetLinkedDocs"_s);
    TaskGetLinkedDocs = new TTask(m_thread.get(), u"TaskGetLinkedDocs"_s);
    const LinkedDocs::Loader load = LinkedDocs::OwnConnectionLoader(m_program.Database);
    TaskGetLinkedDocs->SetOnExecute([load](TTask*, quint16, QVariant& param) {
        // Worker thread: the card's Q_LinkedDocs is filled on the main thread when the task ends.
        LinkedDocsGrid::RunLoad(load, param);
    });
    TaskGetLinkedDocs->SetOnFinish(
        [this](TTask*, quint16, const QVariant& result) { TaskGetLinkedDocsFinish(result); });
}

TFrm_DocViewerUnknownType::~TFrm_DocViewerUnknownType() = default;

void TFrm_DocViewerUnknownType::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // First over the window that opens it; then wherever the user put it, but never past the screen's edge,
    // whatever that screen's size: every part of the card stays in reach.
    QWidget* over = parentWidget() && parentWidget()->isVisible() ? parentWidget() : nullptr;
    const QRect area = (over ? over->screen() : screen())->availableGeometry();
    resize(size().boundedTo(area.size()));
    QRect frame = frameGeometry();
    if (!m_placed && over)
        frame.moveCenter(over->frameGeometry().center());
    m_placed = true;
    frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

void TFrm_DocViewerUnknownType::UpdateInf()
{
    m_fields[u"D_DT_SEND"_s]->setText(Document.DT_SEND.toString(u"yyyy.MM.dd hh:mm:ss"_s));
    m_fields[u"D_ID_AUTHOR"_s]->setText(Document.ID_AUTHOR);
    m_fields[u"D_ID_RECIPIENT"_s]->setText(Document.ID_RECIPIENT);
    m_fields[u"D_AUTHORORGANIZATION"_s]->setText(Document.AUTHORORGANIZATION);
    m_fields[u"D_RECIPIENTORGANIZATION"_s]->setText(Document.RECIPIENTORGANIZATION);
    m_fields[u"D_FILENAME"_s]->setText(Document.FILENAME);
    m_fields[u"D_FILEGUID"_s]->setText(Document.FILEGUID);
}

QString TFrm_DocViewerUnknownType::FieldText(const QString& name) const
{
    const auto it = m_fields.find(name);
    return it == m_fields.end() ? QString() : it->second->text();
}

bool TFrm_DocViewerUnknownType::WaitShown() const
{
    return !PanelWait->isHidden();
}

bool TFrm_DocViewerUnknownType::LinkedDocsLoading() const
{
    return TaskGetLinkedDocs->GetIsRunning();
}

// ---- save and open ----------------------------------------------------------------------------------

void TFrm_DocViewerUnknownType::SaveDocumentClick()
{
    QString chosen = SenderFileNames::ForContent(Document.FILENAME, Document.FilePath);
    if (!Dialogs::SaveFile(this, u"*.*|*.*"_s, QString(), chosen) || chosen.isEmpty())
        return;
    // The store writes the body and every signature of the document first; the cached copies only stand
    // in for what it did not write, so a signature missing from the cache never stops the save.
    QString signature = chosen + u".sig"_s;
    QString second = chosen + u".p7s"_s;
    QString exportError;
    (void)m_program.Store.DB_ExportP7S_File(Document.FILEGUID, chosen, signature, second, exportError);
    const bool exported = exportError.isEmpty();
    for (const auto& [source, target] :
        {std::pair {Document.FilePath, chosen}, std::pair {Document.FilePath + u".sig"_s, chosen + u".sig"_s}}) {
        if ((exported && QFileInfo::exists(target)) || !QFileInfo::exists(source))
            continue;
        QString error;
        const int code = File_Copy(source, target, &error);
        if (code != FileCopy_Done)
            Dialogs::Warning(this,
                u"Не удалось скопировать файл"_s + u",\r\nпроизошла ошибка ["_s + QString::number(code) + u"] "_s
                    + error + u"\r\n"_s + source);
    }
    if (!exported)
        Dialogs::Message(this, kExportError + exportError);
    if (!QFileInfo::exists(chosen))
        return;
    CardActions::DropExecuteBits(chosen);
    Dialogs::ShowWrittenInFolder(this, chosen);
}

void TFrm_DocViewerUnknownType::OpenDocumentClick()
{
    const QString file = Document.FilePath;
    const QString name = QFileInfo(file).fileName();
    // Such a received file is never handed to the desktop.
    if (SenderFileNames::IsRunnableFile(file)) {
        Dialogs::Warning(this,
            u"Файл "_s + name
                + u" не будет открыт: это программа или сценарий, его запуск может повредить компьютер и данные."_s);
        return;
    }
    if (!Dialogs::Confirm(this, u"Открыть файл "_s + name + u" программой, назначенной для файлов этого типа?"_s))
        return;
    CardActions::DropExecuteBits(file);
    OpenFile(file);
}

// ---- linked documents --------------------------------------------------------------------------------

void TFrm_DocViewerUnknownType::LinkedDocsClick()
{
    PanelWait->show();
    if (TaskGetLinkedDocs->GetIsRunning())
        return;
    if (!TaskGetLinkedDocs->START(QVariant(Document.FILEGUID))) {
        m_program.Notices.WriteLog(u"Не удалось запустить загрузку связанных документов"_s);
        PanelWait->hide();
    }
}

void TFrm_DocViewerUnknownType::TaskGetLinkedDocsFinish(const QVariant& result)
{
    PanelWait->hide();
    // A failure is told here, on the main thread, once the worker is done with it.
    if (LinkedDocsGrid::TakeLoaded(m_program, this, result, m_linked))
        m_roads.ShowLinkedDocs(m_linked, Document.DOCNAME + u". Связанные документы"_s);
    emit linkedDocsLoaded();
}

// ---- signatures ---------------------------------------------------------------------------------------

void TFrm_DocViewerUnknownType::CheckSignature(const QString& file)
{
    QPointer<TFrm_DocViewerUnknownType> self(this);
    m_roads.CheckSignature(
        file,
        [self](bool ok, const QString& error) {
            if (!self)
                return;
            if (!ok && !error.isEmpty())
                Dialogs::Message(self, error);
            emit self->checkFinished();
        },
        this);
}

void TFrm_DocViewerUnknownType::CheckSignatureClick()
{
    CheckSignature(Document.FilePath);
}

void TFrm_DocViewerUnknownType::SignDocumentClick()
{
    if (!Dialogs::Confirm(this, u"Подписать документ?"_s))
        return;
    TOutgoingTexts texts;
    texts.handOverFailed = {{TToldTo::Warning, u"Ошибка: {error}"_s}};
    texts.handedOver
        = {{TToldTo::Notify, u"Документ будет подписан и направлен получателю: "_s + Document.ID_AUTHOR, {}, 5}};
    TOutgoingFile road(m_program.Documents, texts, [this](const QString& text) { Dialogs::Warning(this, text); });
    const TCF1Document record
        = HandOverRecords::SignBack(Document, NewGuid(m_program.Documents), m_program.Clock.Now());
    if (road.SendWritten(record, TSchemaCheck::None))
        close();
}

void TFrm_DocViewerUnknownType::CheckAnswerClick()
{
    QString signature = Document.FilePath + u".sig"_s;
    QString second = Document.FilePath + u".p7s"_s;
    QString error;
    (void)m_program.Store.DB_ExportP7S_File(Document.FILEGUID, Document.FilePath, signature, second, error);
    if (!error.isEmpty()) {
        Dialogs::Message(this, kExportError + error);
        return;
    }
    const QString p7s = Document.FilePath + u".p7s"_s;
    if (!QFileInfo::exists(p7s)) {
        Dialogs::Message(this, u"Не удалось найти ответный файл с электронной подписью\r\n"_s + p7s);
        return;
    }
    const QFileInfo info(Document.FilePath);
    const QString copy
        = info.path() + u'/' + Document.FILEGUID + (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    (void)File_Copy(Document.FilePath, copy);
    (void)File_Copy(p7s, copy + u".p7s"_s);
    CheckSignature(copy);
}

// ---- notices --------------------------------------------------------------------------------------------

void TFrm_DocViewerUnknownType::OpenNotice(bool clarification)
{
    const QString recipient = FieldText(u"D_ID_RECIPIENT"_s);
    TUserProfile profile;
    QString error;
    if (!m_program.Awp.UserProfile(recipient, profile, error)) {
        Dialogs::Message(this, error);
        return;
    }
    TNoticeFill fill;
    FillSigner(fill, profile);
    fill.signerId = recipient;
    fill.senderId = FieldText(u"D_ID_AUTHOR"_s);
    fill.date = m_program.Clock.Today();
    fill.file = Document.FilePath;
    fill.signature = QFileInfo::exists(Document.FilePath + u".sig"_s) ? Document.FilePath + u".sig"_s
                                                                      : Document.FilePath + u".p7s"_s;
    fill.guid = FieldText(u"D_FILEGUID"_s);
    fill.type = DocKinds::InformalFile;
    fill.sourceFileName = Document.FILENAME;
    FillNoticeOtherSide(m_program, fill, true);
    if (clarification)
        m_roads.NoticeWindows().OpenCancel(fill);
    else
        m_roads.NoticeWindows().OpenNotification(fill);
}

void TFrm_DocViewerUnknownType::SendNotificationClick()
{
    OpenNotice(false);
}

void TFrm_DocViewerUnknownType::SendRefusalClick()
{
    OpenNotice(true);
}
