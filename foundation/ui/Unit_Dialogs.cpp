#include "Unit_Dialogs.h"

#include "Unit_Shell.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace Dialogs {

namespace {

Hook& hook()
{
    static Hook h;
    return h;
}

bool ask(Prompt prompt, Answer& answer)
{
    if (!hook())
        return false;
    answer = hook()(prompt);
    return true;
}

void box(QWidget* parent, QMessageBox::Icon icon, Kind kind, const QString& caption, const QString& text)
{
    Answer answer;
    if (ask({kind, caption, text, {}, {}, {}, nullptr}, answer))
        return;
    QMessageBox message(icon, caption, text, QMessageBox::Ok, parent);
    message.exec();
}

} // namespace

void SetHook(Hook h)
{
    hook() = std::move(h);
}

QString AppCaption()
{
    return u"Quillvane.ЭДО"_s;
}

void Warning(QWidget* parent, const QString& text)
{
    box(parent, QMessageBox::Warning, Kind::Warning, AppCaption(), text);
}

void OpenWarning(QWidget* parent, const QString& text)
{
    Answer answer;
    if (ask({Kind::Warning, AppCaption(), text, {}, {}, {}, nullptr}, answer))
        return;
    auto* message = new QMessageBox(QMessageBox::Warning, AppCaption(), text, QMessageBox::Ok, parent);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->open();
}

void OpenWritten(QWidget* parent, const QString& file)
{
    if (!OpenFile(file) && QFileInfo::exists(file))
        OpenWarning(parent, NotOpenedText(file));
}

void ShowWrittenInFolder(QWidget* parent, const QString& file)
{
    if (!OpenExplorerAndSelectFile(file) && QFileInfo::exists(file))
        OpenWarning(parent, NotOpenedText(file, true));
}

void Error(QWidget* parent, const QString& text)
{
    box(parent, QMessageBox::Critical, Kind::Error, AppCaption(), text);
}

void Information(QWidget* parent, const QString& text, const QString& caption)
{
    box(parent, QMessageBox::Information, Kind::Information, caption, text);
}

void Message(QWidget* parent, const QString& text, const QString& caption)
{
    box(parent, QMessageBox::NoIcon, Kind::Message, caption, text);
}

bool Confirm(QWidget* parent, const QString& text)
{
    Answer answer;
    if (ask({Kind::Confirm, AppCaption(), text, {}, {}, {}, nullptr}, answer))
        return answer.accepted;
    QMessageBox message(QMessageBox::Question, AppCaption(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    message.setDefaultButton(QMessageBox::Ok);
    return message.exec() == QMessageBox::Ok;
}

bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    Answer answer;
    if (ask({Kind::Input, caption, prompt, value, {}, {}, nullptr}, answer)) {
        if (answer.accepted)
            value = answer.value;
        return answer.accepted;
    }
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = typed;
    return ok;
}

bool SaveFile(QWidget* parent, const QString& filter, const QString& defaultExt, QString& fileName)
{
    Answer answer;
    QString chosen;
    if (ask({Kind::SaveFile, {}, {}, fileName, filter, defaultExt, nullptr}, answer)) {
        if (!answer.accepted)
            return false;
        chosen = answer.value;
    } else {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(FileDialogFilter(filter));
        QString ext = defaultExt;
        if (ext.startsWith(u'.'))
            ext.remove(0, 1);
        dialog.setDefaultSuffix(ext);
        const QFileInfo proposed(fileName);
        if (!fileName.isEmpty() && proposed.isAbsolute())
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    if (!defaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += defaultExt.startsWith(u'.') ? defaultExt : u'.' + defaultExt;
    fileName = chosen;
    return true;
}

bool SelectFile(QWidget* parent, const QString& filter, QString& fileName)
{
    const QString offered = filter.isEmpty() ? u"*.*|*.*"_s : filter;
    Answer answer;
    QString chosen = fileName;
    bool confirmed = false;
    if (ask({Kind::SelectFile, {}, {}, fileName, offered, {}, nullptr}, answer)) {
        confirmed = answer.accepted;
        chosen = answer.value;
    } else {
        QFileDialog dialog(parent, QString(), QFileInfo(fileName).absolutePath(), FileDialogFilter(offered));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (confirmed)
            chosen = dialog.selectedFiles().constFirst();
    }
    confirmed = confirmed && QFileInfo(chosen).isFile();
    if (confirmed)
        fileName = chosen;
    return confirmed;
}

bool SelectFiles(QWidget* parent, const QString& filter, QStringList& files)
{
    const QString offered = filter.isEmpty() ? u"*.*|*.*"_s : filter;
    Answer answer;
    QStringList chosen;
    if (ask({Kind::SelectFile, {}, {}, {}, offered, {}, nullptr}, answer)) {
        if (answer.accepted)
            chosen = answer.values.isEmpty() ? QStringList {answer.value} : answer.values;
    } else {
        QFileDialog dialog(parent, QString(), QString(), FileDialogFilter(offered));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles();
    }
    QStringList existing;
    for (const QString& file : chosen) {
        if (QFileInfo(file).isFile())
            existing << file;
    }
    if (existing.isEmpty())
        return false;
    files = existing;
    return true;
}

bool PrintSetup(QWidget* parent, QPrinter& printer)
{
    Answer answer;
    if (ask({Kind::PrintSetup, {}, {}, {}, {}, {}, &printer}, answer))
        return answer.accepted;
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool Print(QWidget* parent, QPrinter& printer)
{
    Answer answer;
    if (ask({Kind::Print, {}, {}, {}, {}, {}, &printer}, answer))
        return answer.accepted;
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

QPrinter& SharedPrinter()
{
    // Lives until the program ends; printers hold no window-system resources.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

namespace {
bool& setupConfirmed()
{
    static bool confirmed = false;
    return confirmed;
}
} // namespace

bool PrinterSetupConfirmed()
{
    return setupConfirmed();
}

void SetPrinterSetupConfirmed(bool confirmed)
{
    setupConfirmed() = confirmed;
}

namespace {
// "*.*" meant every file where it came from; here it would hide every name without a dot.
QString PlatformMasks(const QString& masks)
{
    QStringList list;
    for (const QString& m : masks.split(u';', Qt::SkipEmptyParts)) {
        const QString mask = m.trimmed();
        if (!mask.isEmpty())
            list << (mask == u"*.*"_s ? u"*"_s : mask);
    }
    return list.join(u' ');
}
} // namespace

QString FileDialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].trimmed() + u" ("_s + PlatformMasks(parts[i + 1]) + u')';
    // A filter of one part is a mask alone.
    if (filters.isEmpty() && !filter.trimmed().isEmpty())
        filters << PlatformMasks(filter);
    return filters.join(u";;"_s);
}

} // namespace Dialogs

TDialogScript::TDialogScript()
{
    Dialogs::SetHook([this](const Dialogs::Prompt& prompt) {
        Shown.append(prompt);
        // Boxes that only tell something need no answer.
        switch (prompt.kind) {
        case Dialogs::Kind::Warning:
        case Dialogs::Kind::Error:
        case Dialogs::Kind::Information:
        case Dialogs::Kind::Message:
            return Dialogs::Answer {true, {}};
        default:
            break;
        }
        if (m_queue.isEmpty()) {
            ++Unanswered;
            return Dialogs::Answer {};
        }
        Queued next = m_queue.takeFirst();
        if (next.setup && prompt.printer)
            next.setup(*prompt.printer);
        return next.answer;
    });
}

TDialogScript::~TDialogScript()
{
    Dialogs::SetHook({});
}

void TDialogScript::Accept(const QString& value)
{
    m_queue.append(Queued {{true, value}, {}});
}

void TDialogScript::AcceptFiles(const QStringList& files)
{
    m_queue.append(Queued {{true, {}, files}, {}});
}

void TDialogScript::Cancel()
{
    m_queue.append(Queued {{false, {}}, {}});
}

void TDialogScript::AcceptPrinter(std::function<void(QPrinter&)> setup)
{
    m_queue.append(Queued {{true, {}}, std::move(setup)});
}

QStringList TDialogScript::Texts(Dialogs::Kind kind) const
{
    QStringList texts;
    for (const Dialogs::Prompt& prompt : Shown) {
        if (prompt.kind == kind)
            texts << prompt.text;
    }
    return texts;
}
