#pragma once

#include "DocKind.h"

#include <QString>

// The type codes the main document list shows, as the list clause of its query: "and FILETYPE in (...)".
// Operator confirmations (10, 11), detached signatures (81) and receipt notices (82) never appear in it.
// Only fixed numbers (the listed kinds of the table of kinds, in its order), built once.
const QString& FileTypeFilter();

namespace Unit_Const {
// Appends a comma and the code to a list clause being built.
void AddFileType(QString& list, DocKind code);
// Builds the clause; FileTypeFilter() runs it once on first use.
QString INIT();
} // namespace Unit_Const
