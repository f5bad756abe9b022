#pragma once

#include <QString>
#include <QStringList>

// Where the program lives. Every folder and file of the system derives from ProgramDir(), so that a
// test or a demo can run the whole program in a folder of its own by setting QUILLVANE_HOME.
namespace AppPaths {

// The executable's base name; the ini, ".run" and ".docs" files are named after it.
inline constexpr char16_t ExeBaseName[] = u"quillvane-edo";

// The program folder with a trailing '/': QUILLVANE_HOME when set, else the executable's folder.
QString ProgramDir();

// Puts the executable's folder elsewhere (empty: where the executable is), for tests whose binaries do not
// lie in the program folder the build lays out. Set before any thread asks for a path.
void SetExecutableDir(const QString& dir);

// The executable's path as the system names its sibling files: ProgramDir() + "quillvane-edo".
QString ExePath();

// ExePath() followed by a suffix such as ".ini", ".run", ".docs" or ".oids.txt".
QString ExeSibling(const QString& suffix);

// The ini file all settings are read from and written to: ExeSibling(".ini").
QString IniFile();

// A subfolder of the program folder with a trailing '/', such as "Templates", "xsd" or "LOG".
// An existing folder whose name differs only in letter case is used as it is (the program first ran on
// a case-blind file system, so "templates" and "Templates" are one folder).
QString ProgramSubdir(const QString& name);

// The folders where a read-only resource shipped with the program ("Templates", "xsd") is looked for, in
// order: the program folder's, then the one beside the executable (QUILLVANE_HOME may name a folder that
// holds only the user's data). Each with a trailing '/'; one entry when the two are the same folder.
QStringList ResourceDirs(const QString& name);

// A resource file: the first of ResourceDirs(subdir) that holds `fileName` (case ignored); the program
// folder's path when none does.
QString ResourceFile(const QString& subdir, const QString& fileName);

// The entry of folder `dir` whose name equals `name` without regard to case; `dir` + `name` when none.
QString FindNoCase(const QString& dir, const QString& name);

// A Windows default such as "C:\Monitoring\CF1\" as the same folders under the user's home
// ("~/Monitoring/CF1/"); a path that is not a drive path comes back with '/' separators only.
QString FromWindowsDefault(const QString& windowsPath);

} // namespace AppPaths
