#include "TFrm_ShowInfo.h"

#include "TFrm_MessageDlg.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrm_ShowInfo::TFrm_ShowInfo(const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption.isEmpty() ? u"Информация"_s : caption);
    setModal(false);

    Info = new QPlainTextEdit(this);
    Info->setObjectName(u"Info"_s);
    Info->setReadOnly(true);
    // As in the message window: the advice at the end of a long line (a restore's failure) must not sit
    // off to the right where nobody scrolls to it.
    Info->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Info->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Info->setPlainText(text);

    btnClose = new QPushButton(u"Закрыть"_s, this);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Info, 1);
    layout->addLayout(buttons);

    setFixedSize(860, 355);
    CenterWindow(this);
}
