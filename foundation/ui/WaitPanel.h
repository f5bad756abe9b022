#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

// The panel a window shows over its area while it works: a caption, a bar with its percent and a cancel
// button, the bar and the button only when the work has them. It always takes the size its contents need,
// whatever is shown or hidden in it and however long the caption, and stays centred over the widget it
// covers (its parent).
class TWaitPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TWaitPanel(QWidget* over);

    // Shows the panel with the caption, above the other children of the covered widget.
    void Start(const QString& caption);
    // Hides the panel with its bar and button.
    void Stop();

    void SetCaption(const QString& caption);
    QString Caption() const;

    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_cancel; }

signals:
    void cancelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Centre();

    QLabel* m_caption = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};
