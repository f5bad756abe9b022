/*
 * Lets the user pick one existing file, through Qt's file dialog or through a hook set in its
 * place. Both ways get the same converted filter and end in the same check of the chosen file.
 */
#include "TOpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
OpenDialogHook& hook()
{
    static OpenDialogHook h;
    return h;
}
} // namespace

void SetOpenDialogHook(OpenDialogHook h)
{
    hook() = std::move(h);
}

// Parts are taken in pairs of description and masks: "Описание|*.xml;*.txt" becomes "Описание
// (*.xml *.txt)". A last part without a pair is dropped, unless it is the only one.
QString DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString masks = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        entries << parts[i].trimmed() + u" ("_s + masks.trimmed() + u')';
    }
    // A filter of one part is a mask alone.
    if (entries.isEmpty() && !filter.trimmed().isEmpty())
        entries << filter.split(u';', Qt::SkipEmptyParts).join(u' ');
    return entries.join(u";;"_s);
}

bool SelectFile(QWidget* parent, const QString& filter, QString& fileName)
{
    const QString platformFilter = DialogFilter(filter.isEmpty() ? u"*.*|*.*"_s : filter);
    // The work is done on a copy, so fileName stays as it was after a cancel or when the chosen
    // path is not a file.
    QString chosen = fileName;
    bool confirmed = false;
    if (hook()) {
        confirmed = hook()(platformFilter, chosen);
    } else {
        QFileDialog dialog(parent, QString(), QFileInfo(fileName).absolutePath(), platformFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (confirmed)
            chosen = dialog.selectedFiles().constFirst();
    }
    // Only an existing file counts as chosen.
    confirmed = confirmed && QFileInfo(chosen).isFile();
    if (confirmed)
        fileName = chosen;
    return confirmed;
}
