#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Service requests whose asker stopped waiting: a wait that ran out, a window that was closed or cleared.
// Whatever the workstation program still sends back (the ".ok" and the answer beside it) is removed unread once
// it is complete, so nothing is left in the requests folder.
class TLateAnswers : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSweepMs = 1000;

    explicit TLateAnswers(QObject* parent = nullptr);

    // `withdraw`: a request the workstation program has not taken yet is removed, so it is never worked on.
    void GiveUp(const QString& requestFile, const QString& answerFile, bool withdraw = true);
    // Removes the late answers that are complete now; returns how many files went. A timer calls it every
    // kSweepMs while anything is given up.
    int Sweep();
    int Pending() const { return int(m_given.size()); }

private:
    struct Given
    {
        QString request;
        QString answer;
    };
    QList<Given> m_given;
    QTimer m_timer;
};
