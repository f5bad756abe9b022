#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// Everything that waits for the user (message boxes, confirmations, input boxes, file and print dialogs)
// goes through here, so that a test can answer in the user's place: with a hook set, no dialog is shown
// and the hook's answer is taken instead.
namespace Dialogs {

enum class Kind { Warning, Error, Information, Message, Confirm, Input, SaveFile, SelectFile, PrintSetup, Print };

struct Prompt
{
    Kind kind = Kind::Message;
    QString caption;
    // The message, or the prompt of an input box.
    QString text;
    // Input: the prefilled text. Save and select: the proposed file name.
    QString value;
    // Save and select: the filter in the program's own form ("PDF|*.pdf", several pairs joined by "|").
    QString filter;
    QString defaultExt;
    // Print and printer set-up: the printer the dialog sets up.
    QPrinter* printer = nullptr;
};

struct Answer
{
    bool accepted = false;
    // Input: the text typed. Save and select: the chosen file name.
    QString value;
    // Select of several files: the chosen files (`value` alone when empty).
    QStringList values = {};
};

using Hook = std::function<Answer(const Prompt&)>;
// An empty hook brings the real dialogs back.
void SetHook(Hook hook);

// The program's caption of every box.
QString AppCaption();

void Warning(QWidget* parent, const QString& text);
// The same warning box without waiting for it: the caller goes on (the window stays live and its timers
// run) and the box frees itself when closed.
void OpenWarning(QWidget* parent, const QString& text);
void Error(QWidget* parent, const QString& text);
void Information(QWidget* parent, const QString& text, const QString& caption = AppCaption());
// A plain box with the text and "OK".
void Message(QWidget* parent, const QString& text, const QString& caption = AppCaption());
// OK / Cancel; true for OK.
[[nodiscard]] bool Confirm(QWidget* parent, const QString& text);
// Opens a file (or folder) the program has just written, an export or a report, with the desktop's program
// for it; when the desktop has none, a box that does not wait says where it is, so that it is not lost to
// the user. ShowWrittenInFolder does the same for the file's folder in the file manager.
void OpenWritten(QWidget* parent, const QString& file);
void ShowWrittenInFolder(QWidget* parent, const QString& file);
// An input box with the caption and prompt, prefilled with `value`; true and the typed text on OK.
bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
// The save dialog: `fileName` proposes the name (and folder) and gets the chosen one; the default
// extension is added to a name typed without one.
[[nodiscard]] bool SaveFile(QWidget* parent, const QString& filter, const QString& defaultExt, QString& fileName);
// The open dialog: the user picks an existing file. `fileName` proposes the name and gets the chosen one,
// unchanged when the user cancels; only a file that exists counts as chosen. An empty filter offers every
// file.
[[nodiscard]] bool SelectFile(QWidget* parent, const QString& filter, QString& fileName);
// The open dialog for several existing files at once; true with every chosen file that exists.
[[nodiscard]] bool SelectFiles(QWidget* parent, const QString& filter, QStringList& files);
// Printer set-up and print dialogs on the given printer; true when the user confirmed.
[[nodiscard]] bool PrintSetup(QWidget* parent, QPrinter& printer);
[[nodiscard]] bool Print(QWidget* parent, QPrinter& printer);

// The one printer of the program run, with the user's set-up, and whether the user has confirmed the
// set-up once (the first print asks for it until then).
QPrinter& SharedPrinter();
bool PrinterSetupConfirmed();
void SetPrinterSetupConfirmed(bool confirmed);

// "PDF|*.pdf|Все|*.*" in the form of the platform's file dialogs: "PDF (*.pdf);;Все (*.*)"; masks joined
// by ';' are joined by blanks, and a filter of one part is a mask alone ("*.xml" stays "*.xml").
QString FileDialogFilter(const QString& filter);

} // namespace Dialogs

// Answers the dialogs in a test: every prompt is recorded; each one that asks (confirmation, input,
// file, print) takes the next queued answer, Cancel when none is queued. Installed for the lifetime of the object.
class TDialogScript
{
public:
    TDialogScript();
    ~TDialogScript();
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;

    // The next prompt is confirmed (OK), with `value` as its typed text or chosen file.
    void Accept(const QString& value = {});
    // The next file selection is confirmed with these files.
    void AcceptFiles(const QStringList& files);
    void Cancel();
    // The next print or set-up dialog is confirmed after `setup` has set up its printer.
    void AcceptPrinter(std::function<void(QPrinter&)> setup);

    QList<Dialogs::Prompt> Shown;
    // Prompts that found no queued answer.
    int Unanswered = 0;

    // The texts of the prompts of one kind, in order.
    QStringList Texts(Dialogs::Kind kind) const;

private:
    struct Queued
    {
        Dialogs::Answer answer;
        std::function<void(QPrinter&)> setup;
    };
    QList<Queued> m_queue;
};
