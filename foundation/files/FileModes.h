#pragma once

#include <QString>

// The program folder holds business data: documents, signatures, logs, the settings and the database,
// which the embedded engine guards with no password. What the program creates is for its user alone
// (files 0600, folders 0700); what it writes for others (an export the user chose, a packet for the
// workstation program) gets the mode it would have had without that.
namespace FileModes {

// From now on the process creates files 0600 and folders 0700. Once per process, before anything is
// written; the mask in force before is kept for SetUsualMode.
void UsePrivateModes();

// Gives a file or folder written for others the mode the mask in force before UsePrivateModes gives
// (0644 and 0755 under the common mask). Nothing changes when private modes are not in use.
void SetUsualMode(const QString& path);

// Creates a folder with its missing parents for others: each folder made gets the usual mode.
bool MakePathForOthers(const QString& dir);

// Makes the file or folder readable and writable by its owner only.
void SetPrivateMode(const QString& path);

} // namespace FileModes
