/*
 * Shows a desktop popup whose whole life runs on one timer: Start() places it and begins the
 * fade-in, and each timeout calls step(), which moves the phase on until the window closes itself.
 * Alerts on screen share one list, from which a new alert works out its place above the others.
 * Closing deletes the object, so an alert has to be created with new and not touched after it
 * closes.
 */
#include "TFrm_Alert.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Alerts on screen, oldest first; only the main thread shows alerts.
QList<QPointer<TFrm_Alert>>& liveAlerts()
{
    static QList<QPointer<TFrm_Alert>> alerts;
    return alerts;
}

constexpr int kMargin = 8;

} // namespace

TFrm_Alert::Timing TFrm_Alert::TimingFor(int seconds)
{
    // A negative time counts as 0. For 4 seconds stayMs is 4000, and with the default fades
    // TotalMs() gives 250 + 4000 + 500 = 4750.
    Timing timing;
    timing.stayMs = qMax(seconds, 0) * 1000;
    return timing;
}

TFrm_Alert::TFrm_Alert(const QString& header, const QString& caption, const QString& text, int seconds, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_timing(TimingFor(seconds))
{
    setObjectName(u"DesktopAlert"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);

    m_header = new QLabel(header, this);
    m_header->setTextFormat(Qt::PlainText);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setWordWrap(true);
    m_close = new QToolButton(this);
    m_close->setText(u"×"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    // Texts come from documents and packets: shown as they are, never as markup.
    m_message = new QLabel(caption + u"\n"_s + text, this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_message, 1);

    connect(&m_timer, &QTimer::timeout, this, &TFrm_Alert::step);
}

TFrm_Alert::~TFrm_Alert()
{
    // The QPointer to this alert still holds here, since QPointers are cleared only in the base
    // class destructors.
    liveAlerts().removeAll(this);
    liveAlerts().removeAll(nullptr);
}

QString TFrm_Alert::HeaderText() const
{
    return m_header->text();
}

QString TFrm_Alert::MessageText() const
{
    return m_message->text();
}

QPoint TFrm_Alert::cornerPosition() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // QRect::bottom() is the last row inside the area, hence the + 1 below. With 1040 rows from 0,
    // bottom is 1031 and the first alert gets y = 882; the next one gets bottom 874 and y = 725. A
    // full stack stops at the top edge, where further alerts overlap.
    int bottom = area.bottom() - kMargin;
    for (const QPointer<TFrm_Alert>& other : liveAlerts()) {
        if (other && other != this && other->isVisible())
            bottom = qMin(bottom, other->y() - kMargin);
    }
    return QPoint(area.right() - kMargin - kWidth + 1, qMax(area.top(), bottom - kHeight + 1));
}

void TFrm_Alert::Start()
{
    move(cornerPosition());
    liveAlerts().append(this);
    m_phase = Phase::FadingIn;
    m_step = 0;
    // Transparent before show(), so that the window does not flash at full opacity.
    setWindowOpacity(0.0);
    show();
    m_timer.start(m_timing.fadeInStepMs);
}

void TFrm_Alert::step()
{
    switch (m_phase) {
    case Phase::Hidden:
        m_timer.stop();
        break;
    case Phase::FadingIn:
        ++m_step;
        setWindowOpacity(qreal(m_step) / m_timing.fadeInSteps);
        if (m_step >= m_timing.fadeInSteps) {
            m_phase = Phase::Staying;
            // Restarting the timer replaces the fade interval with the stay time, so Staying lasts
            // exactly one tick.
            m_timer.start(qMax(m_timing.stayMs, 0));
        }
        break;
    case Phase::Staying:
        m_phase = Phase::FadingOut;
        m_step = m_timing.fadeOutSteps;
        m_timer.start(m_timing.fadeOutStepMs);
        break;
    case Phase::FadingOut:
        --m_step;
        setWindowOpacity(qreal(m_step) / m_timing.fadeOutSteps);
        if (m_step <= 0) {
            // Deletion after close() is deferred, so the timer is stopped first.
            m_timer.stop();
            m_phase = Phase::Hidden;
            close();
        }
        break;
    }
}

void TFrm_Alert::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TFrm_Alert::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report held buttons in buttons(); button() is empty for them.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void TFrm_Alert::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A frameless window needs an edge of its own to stand out from what lies behind it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced by 1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
