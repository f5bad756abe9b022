#include "TLateAnswers.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TLateAnswers::TLateAnswers(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(kSweepMs);
    connect(&m_timer, &QTimer::timeout, this, &TLateAnswers::Sweep);
}

void TLateAnswers::GiveUp(const QString& requestFile, const QString& answerFile, bool withdraw)
{
    if (requestFile.isEmpty())
        return;
    // Not taken yet: the workstation program will never see it. Taken: its answer may still be coming.
    if (withdraw)
        QFile::remove(requestFile);
    for (const Given& g : std::as_const(m_given)) {
        if (g.request == requestFile)
            return;
    }
    m_given.append({requestFile, answerFile});
    Sweep();
}

int TLateAnswers::Sweep()
{
    int removed = 0;
    for (qsizetype i = m_given.size() - 1; i >= 0; --i) {
        const Given& g = m_given.at(i);
        const QString ok = g.request + u".ok"_s;
        // The ".ok" is written last, and a small one is still being written: once it is complete the answer
        // beside it is too, and both can go.
        if (QFileInfo(ok).size() <= 100)
            continue;
        if (!g.answer.isEmpty())
            removed += int(QFile::remove(g.answer));
        removed += int(QFile::remove(ok));
        m_given.removeAt(i);
    }
    if (m_given.isEmpty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    return removed;
}
