#pragma once

#include <QString>

// Display names of algorithm, role, usage and policy OIDs for the signature report.

// The name of an OID: the program's own tables, then the classifiers compiled into the program, then
// "SHA-1" for 1.3.14.3.2.26, then the OID name file, else the OID itself. With `withSuffix` a found name
// is followed by " (" + OID + ")". An empty OID gives an empty text.
QString GetOID(const QString& oid, bool withSuffix);

// The name the compiled-in OID classifiers (oid-common, oid-policies) give the OID, or `defaultName`.
// They stand where a Windows system's OID registry answers.
QString Get_OID_Name(const QString& oid, const QString& defaultName);

// Loads the lines "OID=name" of a windows-1251 file into the name list, replacing it; false when the file
// is missing or unreadable (the list is then left as it was).
[[nodiscard]] bool LoadOID_List(const QString& file);

// Loads the program's OID name file (the executable's path followed by ".oids.txt"); run once at start.
void Init_OIDS();

// The word of a signature-usage OID (1.2.643.6.3.1.0 to .5); any other text is returned unchanged.
QString SignatureUsageWord(const QString& usage);
