#pragma once

#include <QString>
#include <QStringList>

// Finding the XML schema of a document in the program's "xsd/" folder and validating a file against it.
// Compiled schemas are kept for the whole run, keyed by file, size and modification time.

// The schema names the creation forms and answer titles pass to FindXSD as their first candidate.
inline constexpr char16_t XSD_ON_SCHFDOPPR[] = u"ON_SCHFDOPPR_1_995_01_05_01_05.xsd";
inline constexpr char16_t XSD_ON_SCHFDOPPOK[] = u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd";
inline constexpr char16_t XSD_ON_KORSCHFDOPPR[] = u"ON_KORSCHFDOPPR_1_996_01_05_01_01.xsd";
inline constexpr char16_t XSD_ON_KORSCHFDOPPOK[] = u"ON_KORSCHFDOPPOK_1_996_02_05_01_01.xsd";
inline constexpr char16_t XSD_DP_REZRUISP[] = u"DP_REZRUISP_1_990_01_05_01_02.xsd";
inline constexpr char16_t XSD_DP_REZRUZAK[] = u"DP_REZRUZAK_1_990_02_05_01_02.xsd";
inline constexpr char16_t XSD_DP_TOVTORGPR[] = u"DP_TOVTORGPR_1_992_01_05_01_04.xsd";
inline constexpr char16_t XSD_DP_TOVTORGPOK[] = u"DP_TOVTORGPOK_1_992_02_05_01_04.xsd";
inline constexpr char16_t XSD_DP_ZAKTPRM[] = u"DP_ZAKTPRM_1_990_00_05_01_02.xsd";
inline constexpr char16_t XSD_DP_PTORG12[] = u"DP_PTORG12_1_989_00_05_01_02.xsd";

// The schema folders ("xsd/", found without regard to letter case), each with a trailing '/', in the order a
// schema is looked up: the program folder's, then the one beside the executable. A schema is taken file by
// file, so a program folder holding only the schemas installed into it later leaves the others to the set
// beside the executable; a schema's includes are resolved beside the schema found.
QStringList XsdFolders();
// The schema of this file name: the first schema folder that holds it (case ignored), else the name in the
// program folder's.
QString XsdFile(const QString& name);

// The published FNS schemas are the tax service's own files and are not shipped: the user installs them.
// Whether the folder holds any, whether any schema folder does, and the text that says how to install them.
bool SchemasInstalled(const QString& folder);
bool AnySchemaInstalled();
QString SchemasNotInstalledText(const QString& folder);

// Finds the schema for a document. `xsdPath` may hold the caller's first candidate (or be empty); on return
// it names the schema found. True when that file exists.
[[nodiscard]] bool FindXSD(const QString& fileName, QString& xsdPath);

// A file of a recognised FNS kind, not an informal one: what is checked against its schema before it leaves.
bool HasFnsForm(const QString& fileName);

// What the user is told when no installed schema fits the document's form and version: the published schema
// files of that form and version looked for (the caller's first candidate among them) and the command that
// installs them.
QString SchemaMissingText(const QString& fileName, const QString& firstCandidate = {});

// The check every road out makes before a hand-over: the schema of the file's form and version, looked up
// by FindXSD, and the file validated against it. A recognised FNS file without a fitting schema is refused
// with SchemaMissingText. `xsdPath` holds the first candidate on the way in and names the schema used on the
// way out.
[[nodiscard]] bool CheckOutgoingXml(
    const QString& fileName, QString& xsdPath, QString& error, QStringList* log = nullptr);

// The check of a received file: like the outgoing one, but a file the newest revision refuses is tried
// against the older installed revisions of the same form and version. `xsdPath` holds the first candidate
// on the way in and names the schema that accepted the file (or the one that refused it) on the way out.
enum class ReceivedCheck { Passed, NoSchema, Refused };
[[nodiscard]] ReceivedCheck CheckReceivedXml(const QString& fileName, QString& xsdPath, QString& error);

// Validates the file against the schema (and the further schemas, when given). On failure `error` holds
// the Russian text with the line number and that line's source text. Steps go to `log` when given.
[[nodiscard]] bool Check_XML(const QString& fileName, const QString& xsdName, QString& error,
    const QStringList* furtherXsd = nullptr, QStringList* log = nullptr);

// Whether schema validation is available; on Linux it is libxml2's, present whenever the program runs.
[[nodiscard]] bool Check_MSXML(QString& text);

// The default namespace declared in the first lines of a file.
[[nodiscard]] bool GetNamespaceURI(const QString& fileName, QString& ns);

// Russian words in place of the English phrases of a validator's message.
void TranslateRu(const QString& text, QString& result);

// A libxml2 validation or parse message in the Russian of the error texts.
QString SchemaMessageRu(const QString& libxml2Message);
