#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class FbConnection;

// The tables of the document database and the steps that brought them to their present form. A file
// records the step it has reached in SCHEMA_VERSION; each later step runs in one transaction with the
// new version number, so an interrupted upgrade leaves the file as it was.
namespace DatabaseSchema {

struct Step
{
    int version;
    // Statements of one transaction. The engine applies definitions when the transaction commits, so a
    // statement cannot use a column or table that an earlier statement of the same step creates.
    QStringList statements;
};

// Every step from an empty file to the present schema, in order.
const std::vector<Step>& Steps();
int CurrentVersion();

// The version the file records; 0 for a file without tables of ours; -1 with `error` on failure.
[[nodiscard]] int Version(FbConnection& db, QString& error);

// Brings an attached database up to the last of `steps`. A file made before versions were recorded
// (it already holds DOCS) counts as version 1.
[[nodiscard]] bool Upgrade(FbConnection& db, QString& error);
[[nodiscard]] bool Upgrade(FbConnection& db, const std::vector<Step>& steps, QString& error);

} // namespace DatabaseSchema
