#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

// The desktop notification: a small frameless window at the bottom right of the screen that fades in, stays
// for the given time, fades out and frees itself. The user can drag it away or close it at once. Alerts shown
// while others are still up are stacked above them.
class TFrm_Alert : public QWidget
{
    Q_OBJECT
public:
    struct Timing
    {
        int fadeInSteps = 10;
        int fadeInStepMs = 25;
        int stayMs = 0;
        int fadeOutSteps = 10;
        int fadeOutStepMs = 50;
        int TotalMs() const { return fadeInSteps * fadeInStepMs + stayMs + fadeOutSteps * fadeOutStepMs; }
    };
    static Timing TimingFor(int seconds);

    enum class Phase { Hidden, FadingIn, Staying, FadingOut };

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;

    // `owner` (the main window) takes the alert with it when it goes.
    TFrm_Alert(
        const QString& header, const QString& caption, const QString& text, int seconds, QWidget* owner = nullptr);
    ~TFrm_Alert() override;

    // Places the alert and starts its fade-in; returns at once.
    void Start();

    QString HeaderText() const;
    QString MessageText() const;
    Phase CurrentPhase() const { return m_phase; }
    const Timing& Times() const { return m_timing; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    QPoint cornerPosition() const;

    QLabel* m_header = nullptr;
    QLabel* m_message = nullptr;
    QToolButton* m_close = nullptr;
    Timing m_timing;
    Phase m_phase = Phase::Hidden;
    int m_step = 0;
    QTimer m_timer;
    QPoint m_dragOffset;
};
