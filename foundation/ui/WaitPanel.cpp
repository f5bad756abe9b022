#include "WaitPanel.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Wide enough for the longest caption of one line and a bar a percent can be read on.
constexpr int kContentWidth = 340;
} // namespace

TWaitPanel::TWaitPanel(QWidget* over)
    : QFrame(over)
{
    setObjectName(u"Panel_Wait"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    // The panel is a child, not a window: only a fixed size constraint makes its layout size it, so a bar
    // or a button shown later is never squeezed into what the caption alone needed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setMinimumWidth(kContentWidth);
    QFont font = m_caption->font();
    font.setPointSize(font.pointSize() + 2);
    m_caption->setFont(font);
    layout->addWidget(m_caption);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"PB"_s);
    m_bar->setFormat(u"%p %"_s);
    m_bar->setTextVisible(true);
    m_bar->setMinimumWidth(kContentWidth);
    m_bar->setVisible(false);
    layout->addWidget(m_bar);
    m_cancel = new QPushButton(u"Отменить"_s, this);
    m_cancel->setObjectName(u"btnProccessCancel"_s);
    m_cancel->setAutoDefault(false);
    m_cancel->setVisible(false);
    connect(m_cancel, &QPushButton::clicked, this, &TWaitPanel::cancelClicked);
    layout->addWidget(m_cancel, 0, Qt::AlignCenter);
    if (over)
        over->installEventFilter(this);
    hide();
}

void TWaitPanel::Start(const QString& caption)
{
    SetCaption(caption);
    show();
    raise();
    Centre();
}

void TWaitPanel::Stop()
{
    hide();
    m_bar->setVisible(false);
    m_cancel->setVisible(false);
}

void TWaitPanel::SetCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString TWaitPanel::Caption() const
{
    return m_caption->text();
}

bool TWaitPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Centre();
    return QFrame::eventFilter(watched, event);
}

void TWaitPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Centre();
}

void TWaitPanel::Centre()
{
    const auto* over = parentWidget();
    if (!over)
        return;
    move((over->width() - width()) / 2, (over->height() - height()) / 2);
}
