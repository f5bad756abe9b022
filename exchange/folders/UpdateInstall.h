#pragma once

#include <QByteArray>
#include <QString>

// Installing a program update found in the requests folder: the file and its detached signature (the
// update's name followed by ".sig") are copied into the program folder under temporary names, the copy's
// signature is checked against the one certificate the build pins and its build number must be higher
// than the running program's. Only then does the copy become "App_Upd.exe" (replacing one left over, mode
// 0700), which the exit script runs; otherwise nothing is left behind.
namespace UpdateInstall {

// The update "App_Upd.exe" the exit script runs, in the program folder.
QString InstalledFile();
// The certificate update signatures are checked against, as the build pins it (empty when the build pins
// none: then no update is ever installed).
QByteArray PinnedCertificate();

// The copy's result code (File_Copy: -2 when the update file has gone) or 0.
inline constexpr int kCheckFailed = -100;

struct Outcome
{
    int code = 0; // 0, a copy code, or kCheckFailed
    QString error; // for kCheckFailed: why, in words for the user
};

// `currentBuild` is the running program's build number.
Outcome Install(const QString& updateFile, const QByteArray& pinnedCertificatePem, qlonglong currentBuild);

} // namespace UpdateInstall
