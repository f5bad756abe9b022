#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QTableView;

// The footer row under a grid: texts drawn under given columns, following their widths, order and the
// horizontal scrolling.
class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFooter(QTableView* grid, QWidget* parent = nullptr);

    void SetText(int column, const QString& text);
    QString Text(int column) const { return m_texts.value(column); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QTableView> m_grid;
    QHash<int, QString> m_texts;
};
