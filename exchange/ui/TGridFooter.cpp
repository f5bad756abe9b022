/*
 * Paints a row of bold texts lined up with the columns of a grid. No positions are stored: the
 * header's and scroll bar's signals only ask for a repaint, and paintEvent reads the current
 * geometry from the header each time. Texts are kept by logical column, so they follow a column
 * the user moves.
 */
#include "TGridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

TGridFooter::TGridFooter(QTableView* grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TGridFooter::SetText(int column, const QString& text)
{
    m_texts.insert(column, text);
    update();
}

QSize TGridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawLine(rect().topLeft(), rect().topRight());
    // The pointer clears itself when the grid is destroyed; the footer then draws only its
    // background and top line.
    if (!m_grid)
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    // The grid's viewport starts after its frame (and a vertical header, which the list has not).
    const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().windowText().color());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (header->isSectionHidden(it.key()))
            continue;
        const int x = offset + header->sectionViewportPosition(it.key());
        // With offset 1, a section at 100 and a width of 80, the text starts at 105 and gets 72
        // pixels. Sections under 8 pixels wide would give a negative width, hence the limit at 0.
        const QRect cell(x + 4, 0, qMax(header->sectionSize(it.key()) - 8, 0), height());
        p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, it.value());
    }
}
