#pragma once

#include <QString>

// How a part of the program tells its user and the log something, the same for every window: a timed
// desktop notification (also logged), the message window for long texts, a line of the general log. The
// services' TUserNotices answers; a test answers in its place and keeps what was told.
class IUserNotices
{
public:
    virtual ~IUserNotices() = default;

    // A desktop notification for `seconds` seconds, also written to the general log; `kind` is not used.
    virtual void Show_Inf_Form(const QString& caption, const QString& text, int kind, int seconds) = 0;
    // A new message window with the text, with a copy button.
    virtual void ShowMessageFrm(const QString& text) = 0;
    // A line in the general log.
    virtual void WriteLog(const QString& line) = 0;

protected:
    IUserNotices() = default;
    IUserNotices(const IUserNotices&) = default;
    IUserNotices& operator=(const IUserNotices&) = default;
};
