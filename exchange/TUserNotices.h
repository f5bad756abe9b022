#pragma once

#include "Clock.h"
#include "IUserNotices.h"
#include "TNotifier.h"

#include <QObject>
#include <QString>

#include <memory>

// The program's notices to its user: a notification is also written to the general log, and what is shown
// goes to the notifier, the windows of the running program once its main window is there and a recording
// stand-in until then (tests, window-less runs). An ini file that cannot be written (from any thread) is told
// once a run.
class TUserNotices : public QObject, public IUserNotices
{
    Q_OBJECT
public:
    // The notification's heading tells the time of `clock` (the run's).
    explicit TUserNotices(const TClock& clock = TClock::Machine());
    ~TUserNotices() override;

    // A desktop notification for `seconds` seconds, also written to the general log; `kind` is not used.
    void Show_Inf_Form(const QString& caption, const QString& text, int kind, int seconds) override;
    // A new message window with the text (long errors), with a copy button.
    void ShowMessageFrm(const QString& text) override;
    void WriteLog(const QString& line) override;

    TNotifier& Notifier() { return *m_notifier; }
    // Null puts the recording stand-in back.
    void SetNotifier(std::unique_ptr<TNotifier> notifier);

private:
    void IniWriteFailed(const QString& file, const QString& reason);

    std::unique_ptr<TNotifier> m_notifier = std::make_unique<TRecordingNotifier>();
    bool m_iniWriteFailureTold = false;
    const TClock& m_clock;
};
