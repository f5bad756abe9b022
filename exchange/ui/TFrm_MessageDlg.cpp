/*
 * Builds a message window of fixed size around a read-only text, with buttons to copy all of it or
 * close. The constructor centres the window as its last step, because the position is worked out
 * from the final size.
 */
#include "TFrm_MessageDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A hidden parent is passed over for the primary screen, and without a valid area the window stays
// where it is. For a window of 860 by 355 on a free area of 1920 by 1080 at 0,0 the centres are
// 959,539 and 429,177, which puts its corner at 530,362.
void CenterWindow(QWidget* window)
{
    QRect area;
    if (QWidget* parent = window->parentWidget(); parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

TFrm_MessageDlg::TFrm_MessageDlg(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    // The window frees itself on closing, so it must be made with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Сообщение"_s);
    setModal(false);

    MsgText = new QPlainTextEdit(this);
    MsgText->setObjectName(u"MsgText"_s);
    MsgText->setReadOnly(true);
    // Lines wrap at the window's edge: the cause of a failure at the end of a long line must not sit
    // outside the window where nobody scrolls to it.
    MsgText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MsgText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MsgText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MsgText->setPlainText(text);

    btnCopy = new QPushButton(u"Скопировать в буфер"_s, this);
    btnClose = new QPushButton(u"Закрыть"_s, this);
    btnClose->setDefault(true);
    connect(btnCopy, &QPushButton::clicked, this,
        [this] { QGuiApplication::clipboard()->setText(MsgText->toPlainText()); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MsgText, 1);
    layout->addLayout(buttons);

    setFixedSize(860, 355);
    CenterWindow(this);
}
