#pragma once

#include <QList>
#include <QString>
#include <QTime>

// How the program tells its user something: a timed desktop notification, the message window for long texts
// (with a copy button) and the information window. Logic talks to this interface only; the windows implement
// it in the user interface library, and tests and window-less runs use the recording stand-in.
class TNotifier
{
public:
    virtual ~TNotifier() = default;

    // A desktop notification at the bottom right: `header` above caption and text, shown `seconds` seconds
    // between its fade-in and fade-out. Returns at once.
    virtual void ShowNotification(const QString& header, const QString& caption, const QString& text, int seconds) = 0;
    // A new message window with the text; returns at once.
    virtual void ShowMessage(const QString& text) = 0;
    // A new information window with the given caption and text; returns at once.
    virtual void ShowInfo(const QString& caption, const QString& text) = 0;
};

// The heading of a notification shown at `time`.
QString NotificationHeader(const QTime& time);

// Keeps what would have been shown, in order.
class TRecordingNotifier : public TNotifier
{
public:
    enum class Kind { Notification, Message, Info };
    struct Entry
    {
        Kind kind;
        QString header;
        QString caption;
        QString text;
        int seconds = 0;
    };

    void ShowNotification(const QString& header, const QString& caption, const QString& text, int seconds) override
    {
        Entries.append({Kind::Notification, header, caption, text, seconds});
    }
    void ShowMessage(const QString& text) override { Entries.append({Kind::Message, {}, {}, text, 0}); }
    void ShowInfo(const QString& caption, const QString& text) override
    {
        Entries.append({Kind::Info, {}, caption, text, 0});
    }

    QList<Entry> Entries;
};
