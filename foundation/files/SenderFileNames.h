#pragma once

#include <QString>

// File names that come from outside (a sender's name of a document) on their way to a disk or an archive.
// The name a sender gives is shown and kept as it came; only what is written under it is made safe.
namespace SenderFileNames {

// The file name alone: no folder part, control characters and line breaks as blanks, no format characters
// (a direction mark would show "exe.pdf" turned round), no blanks or dots at the ends (a disk of the other
// system drops them, and "x.exe." would open as "x.exe"). Empty when nothing is left.
QString Clean(const QString& name);

// Extensions under which a desktop runs a file instead of opening it.
bool IsRunnableSuffix(const QString& suffix);
// True for a file that would run rather than open, told by its content alone: a program, a script, a
// desktop entry.
bool IsRunnableContent(const QString& file);
// By its name or its content.
bool IsRunnableFile(const QString& file);

// The name a file with the content of `contentFile` is written under: Clean(name), and when the name ends
// in a runnable extension that is not the content's own (a PDF named "x.pdf.desktop"), the content's own
// extension follows it ("x.pdf.desktop.pdf"; ".dat" when the content has none). A program sent as a program
// keeps its name: the extension is its own.
QString ForContent(const QString& name, const QString& contentFile);

} // namespace SenderFileNames
