#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Handing work to the desktop: opening a file with its associated program, starting a program, showing a
// file in the file manager. Programs are always started with an argument list, never through a shell
// command line, so no file name can turn into a command.

// One request as the shell routines make it. `program` empty means: open `file` with the desktop's
// associated program.
struct ShellRequest
{
    QString program;
    QStringList arguments;
    QString file;
    QString workingFolder;
};

// Carries out the request; false when nothing could be started. Replaceable for tests, which must never
// start a real program.
using ShellRunner = std::function<bool(const ShellRequest&)>;
void SetShellRunner(ShellRunner runner);
// Back to the real desktop.
void ResetShellRunner();

// "open" of `file`: an executable file is started with `parameters` in `folder`, any other file (or a
// folder) opens with the desktop's associated program. An empty file name is a programming error.
bool ShellExecute(
    const QString& operation, const QString& file, const QStringList& parameters = {}, const QString& folder = {});

// Opens an exported file or a folder with the desktop's program for it; never fails loudly. False when the
// desktop took nothing (no program for such files, no opener at all): a caller that wrote the file says
// where it is (NotOpenedText), or the user never finds it.
bool OpenFile(const QString& file);
// Starts a program with its arguments.
[[nodiscard]] bool OpenProgram(const QString& program, const QStringList& parameters = {});
// Shows the file's folder in the file manager; false when the file does not exist (nothing is started) or
// when the desktop took nothing.
[[nodiscard]] bool OpenExplorerAndSelectFile(const QString& file);
// What the user is told of a file the program wrote and the desktop would not open: where it is. With
// `itsFolder`, it was the file's folder that would not open.
QString NotOpenedText(const QString& file, bool itsFolder = false);
