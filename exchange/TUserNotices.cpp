#include "TUserNotices.h"

#include "Unit_Files.h"
#include "Unit_Log.h"

#include <QDir>
#include <QTime>

using namespace Qt::StringLiterals;

TUserNotices::TUserNotices(const TClock& clock)
    : m_clock(clock)
{
    SetIniWriteFailureListener([this](const QString& file, const QString& reason) {
        QMetaObject::invokeMethod(
            this, [this, file, reason] { IniWriteFailed(file, reason); }, Qt::QueuedConnection);
    });
}

TUserNotices::~TUserNotices()
{
    SetIniWriteFailureListener({});
}

void TUserNotices::Show_Inf_Form(const QString& caption, const QString& text, int kind, int seconds)
{
    Q_UNUSED(kind);
    XLog(u"Сообщение из области уведомлений: "_s + caption + u" "_s + text);
    m_notifier->ShowNotification(NotificationHeader(m_clock.Now().time()), caption, text, seconds);
}

void TUserNotices::ShowMessageFrm(const QString& text)
{
    m_notifier->ShowMessage(text);
}

void TUserNotices::WriteLog(const QString& line)
{
    XLog(line);
}

void TUserNotices::SetNotifier(std::unique_ptr<TNotifier> notifier)
{
    m_notifier = notifier ? std::move(notifier) : std::make_unique<TRecordingNotifier>();
}

void TUserNotices::IniWriteFailed(const QString& file, const QString& reason)
{
    // Every later write fails the same way (the check writes at every turn): one line, one window.
    if (m_iniWriteFailureTold)
        return;
    m_iniWriteFailureTold = true;
    XLog(u"Не удалось записать файл настроек "_s + file + u": "_s + reason, u"Errors"_s);
    const QString shown = QDir::toNativeSeparators(file);
    ShowMessageFrm(u"Не удалось записать файл настроек "_s + shown + u": "_s + reason
        + u".\r\n\r\nИзмененные настройки и то, что программа запоминает в этом файле (созданные индексы базы "
          u"данных, дату обновления справочника участников, принявшего товары), действуют только до закрытия "
          u"программы и будут потеряны. Проверьте, что "_s
        + shown
        + u" — файл, а не папка, и что у пользователя есть право записи в него и в его папку; затем измените "
          u"настройку еще раз."_s);
}
