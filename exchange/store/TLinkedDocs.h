#pragma once

#include <QString>

class ClientDataSet;
class FbConnection;

namespace LinkedDocs {

// The statement templates of the templates folder (found without regard to letter case).
inline constexpr char16_t GuidsTemplate[] = u"LinkedDocsGetGUIDs.cpl";
inline constexpr char16_t RowsTemplate[] = u"LinkedDocsExt.cpl";

// Fills `target` with the documents linked to the document `guid`: the first template (":FILEGUID" =
// the GUID) gives their GUIDs, the second ("#GUIDS#" = those GUIDs, one parameter each; ":FILEGUID"
// again the GUID) the rows the linked-documents window shows. Every value is bound; the templates are
// the only statement text.
bool Get_LinkedDocs(FbConnection& connection, const QString& guid, ClientDataSet& target, QString& error);

} // namespace LinkedDocs
