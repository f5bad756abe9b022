#pragma once

#include <QString>

#include <functional>

class ClientDataSet;
class FbConnection;
class TDatabase;

namespace LinkedDocs {

// The statement templates of the templates folder (found without regard to letter case).
inline constexpr char16_t GuidsTemplate[] = u"LinkedDocsGetGUIDs.cpl";
inline constexpr char16_t RowsTemplate[] = u"LinkedDocsExt.cpl";

// Fills `target` with the documents linked to the document `guid`: the first template (":FILEGUID" =
// the GUID) gives their GUIDs, the second ("#GUIDS#" = those GUIDs, one parameter each; ":FILEGUID"
// again the GUID) the rows the linked-documents window shows. Every value is bound; the templates are
// the only statement text.
[[nodiscard]] bool Get_LinkedDocs(FbConnection& connection, const QString& guid, ClientDataSet& target, QString& error);

// The same on a connection of its own, so that a worker thread may call it: made on the thread that owns
// the database (it copies what a connection needs), called on any. A text of other than 36 characters is
// no GUID: nothing is loaded and nothing is told (false, empty error).
using Loader = std::function<bool(const QString& guid, ClientDataSet& target, QString& error)>;
Loader OwnConnectionLoader(const TDatabase& database);

} // namespace LinkedDocs
