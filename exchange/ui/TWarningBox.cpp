/*
 * Shows a warning without waiting for the answer: open() returns at once, so the box lives on the
 * heap and deletes itself on closing. A set hook takes its place entirely.
 */
#include "TWarningBox.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {
WarningBoxHook& hook()
{
    static WarningBoxHook h;
    return h;
}
} // namespace

void SetWarningBoxHook(WarningBoxHook h)
{
    hook() = std::move(h);
}

void ShowWarningBox(QWidget* parent, const QString& text)
{
    if (hook()) {
        hook()(parent, text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, u"Quillvane.ЭДО"_s, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
