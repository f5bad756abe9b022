#include "FnsSchema.h"

#include "AppPaths.h"
#include "Cp1251.h"
#include "DocKinds.h"
#include "FnsXml.h"
#include "UNIT_XML.h"
#include "Unit_FNSFormats.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// ---- first lines of a document, read as text --------------------------------------------------------------

// The first `maxLines` lines of a file as windows-1251 text, line breaks removed.
QStringList firstLines(const QString& fileName, int maxLines, bool* ok = nullptr)
{
    QStringList lines;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return lines;
    }
    // Read in the encoding the declaration names: windows-1251, what FNS files are written in, unless it
    // says UTF-8 (or the file starts with a UTF-8 byte order mark).
    bool utf8 = false;
    while (lines.size() < maxLines && !file.atEnd()) {
        QByteArray line = file.readLine(1 << 20);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (lines.isEmpty()) {
            if (line.startsWith("\xEF\xBB\xBF")) {
                utf8 = true;
                line.remove(0, 3);
            } else if (line.startsWith("<?xml")) {
                const QByteArray lower = line.toLower();
                utf8 = lower.contains("encoding=\"utf-8\"") || lower.contains("encoding='utf-8'");
            }
        }
        lines.append(utf8 ? QString::fromUtf8(line) : Cp1251::decode(line));
    }
    if (ok)
        *ok = file.error() == QFileDevice::NoError;
    return lines;
}

QString tagValue(const QString& fileName, const QString& name, int maxLines)
{
    QString value;
    Get_XMLTagValue(fileName, name, maxLines, value);
    return value;
}

QString identFileName(const QString& fileName)
{
    QString ident;
    Get_IdentFileName(fileName, ident);
    return ident;
}

// A path whose folders or file name may differ in letter case from what is on disk (the schemas and
// the callers' paths come from a case-blind system): the existing spelling, or the path as given.
QString resolveNoCase(const QString& path)
{
    QString p = QDir::fromNativeSeparators(QString(path).replace(u'\\', u'/'));
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? u"/"_s : QString();
    for (const QString& part : parts) {
        const QString base = current.isEmpty() ? u"./"_s : (current.endsWith(u'/') ? current : current + u'/');
        QString next = AppPaths::FindNoCase(base, part);
        if (current.isEmpty() && next.startsWith(u"./"_s))
            next = next.mid(2);
        current = next;
    }
    return QFileInfo::exists(current) ? current : p;
}

// ---- the schema folders ------------------------------------------------------------------------------

bool sameFolder(const QString& a, const QString& b)
{
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(x.absoluteFilePath()).compare(QDir::cleanPath(y.absoluteFilePath()), Qt::CaseInsensitive)
        == 0;
}

bool isXsdFolder(const QString& folder)
{
    const QStringList folders = XsdFolders();
    return std::any_of(folders.begin(), folders.end(), [&folder](const QString& f) { return sameFolder(f, folder); });
}

// A schema path as the callers build it (a schema folder and a name): the file where the path names it, else
// the schema of that name in the schema folders when the path names one of them.
QString locateSchema(const QString& path)
{
    const QString resolved = resolveNoCase(path);
    if (resolved.isEmpty() || QFileInfo(resolved).isFile())
        return resolved;
    const QFileInfo fi(resolved);
    if (!isXsdFolder(fi.absolutePath()))
        return resolved;
    const QString found = XsdFile(fi.fileName());
    return QFileInfo(found).isFile() ? found : resolved;
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(locateSchema(path)).isFile();
}

// Every installed schema once, by name, the program folder's before the one beside the executable.
QStringList installedSchemas()
{
    QStringList paths;
    QSet<QString> names;
    for (const QString& folder : XsdFolders()) {
        for (const QString& name : QDir(folder).entryList({u"*.xsd"_s}, QDir::Files)) {
            if (!names.contains(name.toLower())) {
                names.insert(name.toLower());
                paths.append(folder + name);
            }
        }
    }
    return paths;
}

bool validKnd(const QString& knd)
{
    static const QRegularExpression re(u"^[0-9]{7}$"_s);
    return re.match(knd).hasMatch();
}

bool validVersion(const QString& version)
{
    static const QRegularExpression re(u"^[0-9]+(\\.[0-9]+)*$"_s);
    return re.match(version).hasMatch();
}

// ---- what a schema says about the documents it accepts ----------------------------------------------------

// The values a published schema fixes for a document's КНД and ВерсФорм (its enumerations or its "fixed"
// value); empty when the schema does not fix them, and then it cannot tell a form or version apart.
struct SchemaFacts
{
    QStringList knd;
    QStringList versions;
};

QString schemaText(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(200).toLower();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (head.contains("encoding=\"utf-8\"") || head.contains("encoding='utf-8'"))
        return QString::fromUtf8(bytes);
    return Cp1251::decode(bytes);
}

QStringList fixedValues(const QString& text, const QString& attribute)
{
    QStringList values;
    const QRegularExpression declaration(u"<(?:[A-Za-z_][\\w.-]*:)?attribute\\b[^>]*\\bname\\s*=\\s*\""_s
        + QRegularExpression::escape(attribute) + u"\"[^>]*>"_s);
    static const QRegularExpression fixed(u"\\bfixed\\s*=\\s*\"([^\"]*)\""_s);
    static const QRegularExpression enumeration(u"<(?:[A-Za-z_][\\w.-]*:)?enumeration\\s+value\\s*=\\s*\"([^\"]*)\""_s);
    static const QRegularExpression end(u"</(?:[A-Za-z_][\\w.-]*:)?attribute\\s*>"_s);
    for (QRegularExpressionMatchIterator it = declaration.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString head = m.captured(0);
        if (const QRegularExpressionMatch f = fixed.match(head); f.hasMatch()) {
            values.append(f.captured(1));
            continue;
        }
        if (head.endsWith(u"/>"_s))
            continue;
        const QRegularExpressionMatch close = end.match(text, m.capturedEnd());
        const qsizetype stop = close.hasMatch() ? close.capturedStart() : text.size();
        const QString body = text.mid(m.capturedEnd(), stop - m.capturedEnd());
        for (QRegularExpressionMatchIterator e = enumeration.globalMatch(body); e.hasNext();)
            values.append(e.next().captured(1));
    }
    values.removeDuplicates();
    return values;
}

std::mutex g_factsMutex;
std::map<QString, SchemaFacts> g_facts;

SchemaFacts schemaFacts(const QString& path)
{
    const QFileInfo fi(path);
    const QString key = fi.absoluteFilePath() + u'|' + QString::number(fi.size()) + u'|'
        + QString::number(fi.lastModified().toMSecsSinceEpoch());
    {
        std::lock_guard lock(g_factsMutex);
        if (auto it = g_facts.find(key); it != g_facts.end())
            return it->second;
    }
    SchemaFacts facts;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = schemaText(file.readAll());
        facts.knd = fixedValues(text, u"КНД"_s);
        facts.versions = fixedValues(text, u"ВерсФорм"_s);
    }
    std::lock_guard lock(g_factsMutex);
    g_facts[key] = facts;
    return facts;
}

// What the lookup and the check know of a document: its ИдФайл, КНД and ВерсФорм as the first lines give them.
struct DocumentForm
{
    QString ident;
    QString knd;
    QString version;
};

DocumentForm documentForm(const QString& fileName)
{
    return {identFileName(fileName), tagValue(fileName, u"КНД"_s, 30), tagValue(fileName, u"ВерсФорм"_s, 10)};
}

bool kndFits(const SchemaFacts& facts, const DocumentForm& form)
{
    return facts.knd.isEmpty() || form.knd.isEmpty() || facts.knd.contains(form.knd);
}

bool versionFits(const SchemaFacts& facts, const DocumentForm& form)
{
    return facts.versions.isEmpty() || form.version.isEmpty() || facts.versions.contains(form.version);
}

// Whether a schema can stand for the document: it does not fix another КНД or another version.
bool accepts(const SchemaFacts& facts, const DocumentForm& form)
{
    return kndFits(facts, form) && versionFits(facts, form);
}

// The form part of a published schema name: "DP_PRANNUL" of "DP_PRANNUL_1_985_00_01_01_02.xsd".
QString publishedForm(const QString& name)
{
    static const QRegularExpression re(u"^([A-Za-z][A-Za-z0-9]*(?:_[A-Za-z][A-Za-z0-9]*)*)_[0-9]+(?:_[0-9]+)*\\.xsd$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

struct XsdEntry
{
    const char16_t* key;
    const char16_t* file;
};

constexpr XsdEntry kXsdList[] = {
    {u"ON_NSCHFDOPPR", u"ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"},
    {u"ON_NSCHFDOPPOK", u"ON_NSCHFDOPPOK_1_997_02_05_01_02.xsd"},
    {u"ON_SCHFDOPPR_", u"ON_SCHFDOPPR_1_995_01_05_02_01.xsd"},
    {u"ON_SCHFDOPPOK_", u"ON_SCHFDOPPOK_1_995_02_05_02_01.xsd"},
    {u"DP_REZRUZAK_", u"DP_REZRUZAK_1_990_02_05_02_01.xsd"},
    {u"DP_REZRUISP_", u"DP_REZRUISP_1_990_01_05_02_01.xsd"},
    {u"DP_TOVTORGPOK_", u"DP_TOVTORGPOK_1_992_02_05_02_01.xsd"},
    {u"DP_TOVTORGPR_", u"DP_TOVTORGPR_1_992_01_05_02_1.xsd"},
    {u"ON_KORSCHFDOPPOK_", u"ON_KORSCHFDOPPOK_1_996_02_05_02_01.xsd"},
    {u"ON_KORSCHFDOPPR_", u"ON_KORSCHFDOPPR_1_996_01_05_02_01.xsd"},
    {u"DP_IZVPOL", u"DP_IZVPOL_1_982_00_01_01_02.xsd"},
    {u"DP_PDIZVPOL", u"DP_PDIZVPOL_1_982_02_05_01_01.xsd"},
    {u"DP_PDPOL", u"DP_PDPOL_1_984_00_01_03_01.xsd"},
    {u"DP_PDPOL", u"DP_PDPOL_1_984_00_01_01_02.xsd"},
    {u"DP_PDOTPR", u"DP_PDOTPR_1_983_00_01_03_01.xsd"},
    {u"DP_PDOTPR", u"DP_PDOTPR_1_983_00_01_01_02.xsd"},
    {u"DP_UVUTOCH", u"DP_UVUTOCH_1_985_00_01_01_02.xsd"},
    {u"DP_PRANNUL_", u"DP_PRANNUL.xsd"},
    {u"TR_TRESF_", u"TR_TRESF_2_700_18_09_01_01.xsd"},
    {u"TK_KV_", u"TK_KV_1_892_02_05_01_01.xsd"},
    {u"TK_SP_", u"TK_SP_1_896_00_05_01_01.xsd"},
    {u"TK_UO_", u"TK_UO_1_894_02_05_01_01.xsd"},
};

// A published schema name: the form (prefix, КНД part and title number) and the three numbers of its
// revision, "ON_KORSCHFDOPPR_1_996_01_" and 5, 1, 3.
struct SchemaRevision
{
    QString form;
    std::array<int, 3> revision {};
};

std::optional<SchemaRevision> revisionOf(const QString& fileName)
{
    static const QRegularExpression re(
        u"^(.+_)([0-9]+)_([0-9]+)_([0-9]+)\\.xsd$"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return SchemaRevision {m.captured(1), {m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()}};
}

bool sameForm(const QString& a, const QString& b)
{
    const std::optional<SchemaRevision> x = revisionOf(a);
    const std::optional<SchemaRevision> y = revisionOf(b);
    return x && y && x->form.compare(y->form, Qt::CaseInsensitive) == 0;
}

// The newest installed revision of the form that `listedName` is a revision of; empty when none.
QString newestRevision(const QString& listedName, const DocumentForm& form)
{
    const std::optional<SchemaRevision> listed = revisionOf(listedName);
    if (!listed)
        return {};
    QString best;
    std::array<int, 3> bestRevision {-1, -1, -1};
    for (const QString& path : installedSchemas()) {
        const std::optional<SchemaRevision> r = revisionOf(QFileInfo(path).fileName());
        if (r && r->form.compare(listed->form, Qt::CaseInsensitive) == 0 && r->revision > bestRevision
            && accepts(schemaFacts(path), form)) {
            best = path;
            bestRevision = r->revision;
        }
    }
    return best;
}

// The installed schemas under their published names that fix the document's version (and its КНД, or else
// bear its ИдФайл's form), newest revision first: the revisions a received document may have been made by.
QStringList installedRevisions(const DocumentForm& form)
{
    if (form.version.isEmpty())
        return {};
    std::vector<std::pair<std::array<int, 3>, QString>> found;
    for (const QString& path : installedSchemas()) {
        const QString name = QFileInfo(path).fileName();
        const QString published = publishedForm(name);
        const std::optional<SchemaRevision> r = revisionOf(name);
        if (published.isEmpty() || !r)
            continue;
        const SchemaFacts facts = schemaFacts(path);
        if (!facts.versions.contains(form.version))
            continue;
        const bool sameForm = !facts.knd.isEmpty() && !form.knd.isEmpty()
            ? facts.knd.contains(form.knd)
            : form.ident.startsWith(published + u'_', Qt::CaseInsensitive);
        if (sameForm)
            found.emplace_back(r->revision, path);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList paths;
    for (const auto& [revision, path] : found)
        paths.append(path);
    return paths;
}

// The format version a published schema name is of: "5.02" of "ON_SCHFDOPPOK_1_995_02_05_02_01.xsd" (the two
// numbers before the revision's last); empty for a name that carries none.
QString publishedVersion(const QString& name)
{
    const std::optional<SchemaRevision> r = revisionOf(name);
    if (!r || publishedForm(name).isEmpty())
        return {};
    return QString::number(r->revision[0]) + u'.' + QString::number(r->revision[1]).rightJustified(2, u'0');
}

// Whether a published schema name is one of the document's form and version, as far as the name tells.
bool namedForDocument(const QString& name, const DocumentForm& form)
{
    const QString published = publishedForm(name);
    if (published.isEmpty() || !form.ident.startsWith(published + u'_', Qt::CaseInsensitive))
        return false;
    const QString version = publishedVersion(name);
    return version.isEmpty() || form.version.isEmpty() || version == form.version;
}

// The published schema names the lookup tries for the document, of its form and version: the caller's first
// candidate, then the list's files. (The names the install step lays out by КНД are no published files.)
QStringList namesLookedFor(const DocumentForm& form, const QString& firstCandidate)
{
    QStringList names;
    if (!firstCandidate.isEmpty())
        names.append(QFileInfo(firstCandidate).fileName());
    for (const XsdEntry& entry : kXsdList) {
        if (form.ident.contains(QString::fromUtf16(entry.key)))
            names.append(QString::fromUtf16(entry.file));
    }
    names.removeIf([&form](const QString& name) { return !namedForDocument(name, form); });
    names.removeDuplicates();
    return names;
}

// ---- compiled schemas --------------------------------------------------------------------------------------

struct CompiledSchema
{
    xmlDocPtr doc = nullptr; // the schema parser keeps pointing into it
    xmlSchemaPtr schema = nullptr;
    ~CompiledSchema()
    {
        if (schema)
            xmlSchemaFree(schema);
        if (doc)
            xmlFreeDoc(doc);
    }
};

std::mutex g_cacheMutex;
std::map<QString, std::shared_ptr<CompiledSchema>> g_cache;

QString cacheKey(const QStringList& paths)
{
    QString key;
    for (const QString& p : paths) {
        const QFileInfo fi(p);
        key += fi.absoluteFilePath() + u'|' + QString::number(fi.size()) + u'|'
            + QString::number(fi.lastModified().toMSecsSinceEpoch()) + u'\n';
    }
    return key;
}

void collectFirstError(void* data, xmlErrorPtr error)
{
    auto* target = static_cast<std::pair<QString, int>*>(data);
    if (!error || !target->first.isEmpty())
        return;
    target->first = QString::fromUtf8(error->message ? error->message : "").trimmed();
    target->second = error->line;
    if (target->second <= 0 && error->node)
        target->second = int(xmlGetLineNo(static_cast<xmlNodePtr>(error->node)));
}

QString schemaTargetNamespace(const QString& path)
{
    FnsXml::Document doc;
    QString error;
    if (doc.loadFile(path, error) != FnsXml::Document::LoadResult::Ok)
        return {};
    return doc.root().attr(u"targetNamespace"_s);
}

// The schema document that stands for several: the main one and the further ones, each included (or
// imported, when it has a namespace of its own).
QByteArray wrapperSchema(const QStringList& paths)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (const QString& p : paths) {
        const QByteArray url = QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toEncoded();
        const QString ns = schemaTargetNamespace(p);
        if (ns.isEmpty()) {
            text += "<xs:include schemaLocation=\"" + url + "\"/>\n";
        } else {
            QString escaped = ns.toHtmlEscaped();
            text += "<xs:import namespace=\"" + escaped.toUtf8() + "\" schemaLocation=\"" + url + "\"/>\n";
        }
    }
    text += "</xs:schema>\n";
    return text;
}

// The compiled schema for these files, compiled at first use; null with the reason in `error`.
std::shared_ptr<CompiledSchema> compiledSchema(const QStringList& paths, QString& error)
{
    const QString key = cacheKey(paths);
    {
        std::lock_guard lock(g_cacheMutex);
        if (auto it = g_cache.find(key); it != g_cache.end())
            return it->second;
    }
    QByteArray bytes;
    if (paths.size() == 1) {
        QFile file(paths.first());
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return {};
        }
        bytes = file.readAll();
    } else {
        bytes = wrapperSchema(paths);
    }
    auto compiled = std::make_shared<CompiledSchema>();
    int line = 0;
    bool empty = false;
    QString parseError;
    compiled->doc = FnsXml::ParseSafe(bytes, parseError, line, empty);
    if (!compiled->doc) {
        error = empty ? u"пустой файл схемы"_s : FnsXml::MessageRu(parseError);
        if (line > 0)
            error += u" (строка "_s + QString::number(line) + u')';
        return {};
    }
    if (paths.size() == 1) {
        // Relative references inside the schema resolve against its own folder.
        const QByteArray url = QUrl::fromLocalFile(QFileInfo(paths.first()).absoluteFilePath()).toEncoded();
        xmlNodeSetBase(reinterpret_cast<xmlNodePtr>(compiled->doc), reinterpret_cast<const xmlChar*>(url.constData()));
    }
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewDocParserCtxt(compiled->doc);
    std::pair<QString, int> first;
    xmlSchemaSetParserStructuredErrors(pctxt, collectFirstError, &first);
    compiled->schema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (!compiled->schema) {
        error = first.first.isEmpty() ? u"схема не разобрана"_s : FnsXml::MessageRu(first.first);
        return {};
    }
    std::lock_guard lock(g_cacheMutex);
    g_cache[key] = compiled;
    return compiled;
}

// ---- the error text --------------------------------------------------------------------------------------

QString decodeLine(const QByteArray& line, const QString& encoding)
{
    const QString enc = encoding.toLower();
    if (enc.isEmpty() || enc == u"utf-8"_s || enc == u"utf8"_s) {
        // A file that is not what it declares shows its line in the code page FNS files are written in.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(line);
        return utf8.hasError() ? Cp1251::decode(line) : text;
    }
    if (enc == u"windows-1251"_s || enc == u"cp1251"_s)
        return Cp1251::decode(line);
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(line);
    return Cp1251::decode(line);
}

// The source text of line `number` (1-based) of the file's bytes.
QString sourceLine(const QByteArray& bytes, int number, const QString& encoding)
{
    if (number < 1)
        return {};
    qsizetype start = 0;
    for (int n = 1; n < number; ++n) {
        start = bytes.indexOf('\n', start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0)
        end = bytes.size();
    QByteArray line = bytes.mid(start, end - start);
    if (line.endsWith('\r'))
        line.chop(1);
    // Files written on one line would put the whole document into a message window.
    constexpr int kMaxShown = 1000;
    QString text = decodeLine(line, encoding).trimmed();
    if (text.size() > kMaxShown)
        text = text.left(kMaxShown) + u"…"_s;
    return text;
}

QString errorText(const QString& reason, int line, const QByteArray& bytes, const QString& encoding)
{
    QString ru;
    TranslateRu(FnsXml::MessageRu(reason), ru);
    return u"Ошибка в XML: "_s + ru + u"\r\n"_s + u"Строка ["_s + QString::number(line) + u']' + u"\r\n"_s
        + u"Текст: "_s + sourceLine(bytes, line, encoding);
}

QString libraryLabel()
{
    return u"Ошибка: libxml2 {"_s + QString::fromLatin1(LIBXML_DOTTED_VERSION) + u"} ["_s;
}

} // namespace

QStringList XsdFolders()
{
    return AppPaths::ResourceDirs(u"xsd"_s);
}

QString XsdFile(const QString& name)
{
    return AppPaths::ResourceFile(u"xsd"_s, name);
}

bool SchemasInstalled(const QString& folder)
{
    return !QDir(folder).entryList({u"*.xsd"_s}, QDir::Files).isEmpty();
}

bool AnySchemaInstalled()
{
    const QStringList folders = XsdFolders();
    return std::any_of(folders.begin(), folders.end(), SchemasInstalled);
}

QString SchemasNotInstalledText(const QString& folder)
{
    return u"Схемы ФНС не установлены: "_s + folder
        + u" пуста. Установите опубликованные схемы командой scripts/install-schemas.sh ПАПКА|ZIP"_s;
}

bool FindXSD(const QString& fileName, QString& xsdPath)
{
    const DocumentForm form = documentForm(fileName);
    const QString& ident = form.ident;
    if (ident.isEmpty()) {
        if (tagValue(fileName, u"ИмяТК"_s, 10).startsWith(u"ESF_"_s))
            xsdPath = XsdFile(u"TR_TRESF_2_700_18_09_01_01.xsd"_s);
        if (fileExists(xsdPath)) {
            xsdPath = locateSchema(xsdPath);
            return true;
        }
        return false;
    }
    const QString& version = form.version;
    const QString& knd = form.knd;

    // 2020 УПД files that carry the 5.01 КНД are not validated.
    if ((knd == u"1115125"_s || knd == u"1115126"_s) && ident.startsWith(u"ON_NSCHFD"_s)) {
        xsdPath.clear();
        return false;
    }

    // A schema that fixes another version (or КНД) than the document's is no schema for it: checked against
    // it, a 5.02 file would be refused for its version alone.
    const auto usable
        = [&form](const QString& path) { return fileExists(path) && accepts(schemaFacts(locateSchema(path)), form); };

    // A КНД or version from the file becomes part of a path only in its expected form.
    if (!knd.isEmpty() && !version.isEmpty() && validKnd(knd) && validVersion(version)) {
        for (const QString& name : {knd + u'_' + version + u".xsd"_s, knd + u".xsd"_s}) {
            const QString candidate = XsdFile(name);
            if (QFileInfo(candidate).isFile() && usable(candidate)) {
                xsdPath = candidate;
                return true;
            }
        }
    }

    // The list names one revision per form. When none of the listed files of this ИдФайл is there, the
    // newest revision present of the same form stands for it, also in place of an older revision that
    // the caller passes: an older one refuses what the newer ones allow (the 20 % rate of a УКД).
    QString listed;
    bool listedPresent = false;
    for (const XsdEntry& entry : kXsdList) {
        if (!ident.contains(QString::fromUtf16(entry.key)))
            continue;
        if (listed.isEmpty())
            listed = QString::fromUtf16(entry.file);
        listedPresent = listedPresent || usable(XsdFile(QString::fromUtf16(entry.file)));
    }
    if (!listed.isEmpty() && !listedPresent) {
        const QString newest = newestRevision(listed, form);
        const bool callerOwn = usable(xsdPath) && !sameForm(QFileInfo(xsdPath).fileName(), listed);
        if (!newest.isEmpty() && !callerOwn) {
            xsdPath = newest;
            return true;
        }
    }

    QString candidate = xsdPath;
    for (const XsdEntry& entry : kXsdList) {
        if (ident.contains(QString::fromUtf16(entry.key)))
            candidate = XsdFile(QString::fromUtf16(entry.file));
        if (usable(candidate)) {
            xsdPath = locateSchema(candidate);
            return true;
        }
    }
    // Schemas put into the folder under their published names only (not by the install script) still serve.
    if (const QStringList revisions = installedRevisions(form); !revisions.isEmpty()) {
        xsdPath = revisions.first();
        return true;
    }
    xsdPath = candidate;
    return false;
}

bool HasFnsForm(const QString& fileName)
{
    const DocKind type = Get_PrimeDocType(fileName, DocKinds::None);
    return type != DocKinds::None && type != DocKinds::InformalFile;
}

QString SchemaMissingText(const QString& fileName, const QString& firstCandidate)
{
    const QStringList folders = XsdFolders();
    if (!AnySchemaInstalled())
        return SchemasNotInstalledText(folders.first());
    const DocumentForm form = documentForm(fileName);
    QString what = u"Не установлена схема ФНС для этого документа"_s;
    if (!form.knd.isEmpty())
        what += u" (КНД "_s + form.knd;
    if (!form.version.isEmpty())
        what += (form.knd.isEmpty() ? u" (версия формата "_s : u", версия формата "_s) + form.version;
    if (!form.knd.isEmpty() || !form.version.isEmpty())
        what += u')';
    // The names looked for that are not there; a listed schema that is there fixes another version.
    QStringList names;
    for (const QString& name : namesLookedFor(form, firstCandidate)) {
        if (!fileExists(XsdFile(name)))
            names.append(name);
    }
    if (!names.isEmpty()) {
        QStringList looked;
        for (const QString& folder : folders) {
            if (QFileInfo(folder).isDir())
                looked.append(folder);
        }
        what += (looked.size() > 1 ? u": в папках "_s + looked.join(u" и "_s) : u": в папке "_s + looked.value(0))
            + u" нет "_s + (names.size() == 1 ? u"файла "_s : u"файлов "_s) + names.join(u", "_s);
    }
    return what + u". Документ не проверен. Установите опубликованные схемы этой версии формата командой "_s
        + u"scripts/install-schemas.sh ПАПКА|ZIP"_s;
}

bool CheckOutgoingXml(const QString& fileName, QString& xsd, QString& error, QStringList* log)
{
    const QString firstCandidate = xsd;
    if (!FindXSD(fileName, xsd)) {
        // Without a КНД and ИдФайл the caller's own schema is all there is; the check names it.
        if (!identFileName(fileName).isEmpty()) {
            error = SchemaMissingText(fileName, firstCandidate);
            if (log)
                log->append(FnsLogLine(u" CheckXML: "_s, error));
            return false;
        }
    }
    return Check_XML(fileName, xsd, error, nullptr, log);
}

ReceivedCheck CheckReceivedXml(const QString& fileName, QString& xsdPath, QString& error)
{
    error.clear();
    const QString firstCandidate = xsdPath;
    if (!FindXSD(fileName, xsdPath)) {
        error = identFileName(fileName).isEmpty() ? u"Не найден XSD-файл: "_s + xsdPath
                                                  : SchemaMissingText(fileName, firstCandidate);
        return ReceivedCheck::NoSchema;
    }
    if (Check_XML(fileName, xsdPath, error))
        return ReceivedCheck::Passed;
    // A sender's program may still write an older revision of the same form and version: the revision that
    // accepts the file is its schema. The newest one's refusal stands when none does.
    const QString refusal = error;
    const QString tried = QFileInfo(xsdPath).canonicalFilePath();
    for (const QString& older : installedRevisions(documentForm(fileName))) {
        if (QFileInfo(older).canonicalFilePath() == tried)
            continue;
        QString olderError;
        if (Check_XML(fileName, older, olderError)) {
            xsdPath = older;
            error.clear();
            return ReceivedCheck::Passed;
        }
    }
    error = refusal;
    return ReceivedCheck::Refused;
}

bool Check_XML(
    const QString& fileName, const QString& xsdName, QString& error, const QStringList* furtherXsd, QStringList* log)
{
    auto note = [log](const QString& text) {
        if (log)
            log->append(FnsLogLine(u" CheckXML: "_s, text));
    };
    error.clear();
    note(u"Запуск проверки файла: "_s + fileName);
    note(u"Использовать XSD: "_s + xsdName);
    QStringList further;
    if (furtherXsd) {
        for (const QString& x : *furtherXsd) {
            if (!x.trimmed().isEmpty())
                further.append(x);
        }
        if (!furtherXsd->isEmpty())
            note(u"Использовать XSD-список: \r\n"_s + furtherXsd->join(u"\r\n"_s) + u"\r\n"_s);
    }
    error = u"Проверка формата..."_s;

    auto finish = [&](bool ok) {
        note(u"Завершено. "_s + error);
        return ok;
    };

    if (!QFileInfo(fileName).isFile()) {
        error = u"Не найден файл: "_s + fileName;
        note(error);
        return finish(false);
    }
    const QString schemaPath = locateSchema(xsdName);
    if (!QFileInfo(schemaPath).isFile()) {
        // Without any schema the one file is not the news: the user has to install them all.
        const QString folder = QFileInfo(schemaPath).absolutePath() + u'/';
        const bool installed = SchemasInstalled(folder) || (isXsdFolder(folder) && AnySchemaInstalled());
        error = installed ? u"Не найден XSD-файл: "_s + xsdName : SchemasNotInstalledText(folder);
        note(error);
        return finish(false);
    }
    // Validated against its form's schema of another version, a 5.02 file would be refused for its version
    // alone. (A schema of another form is the caller's choice: its refusal says what differs.)
    if (const DocumentForm form = documentForm(fileName); !form.ident.isEmpty()) {
        const SchemaFacts facts = schemaFacts(schemaPath);
        if (kndFits(facts, form) && !versionFits(facts, form)) {
            error = SchemaMissingText(fileName, xsdName);
            note(error);
            return finish(false);
        }
    }
    QStringList paths {schemaPath};
    for (const QString& x : further) {
        const QString p = resolveNoCase(x);
        if (!QFileInfo(p).isFile()) {
            error = u"Не найден XSD-файл: "_s + x;
            note(error);
            return finish(false);
        }
        paths.append(p);
    }

    note(u"Инициализация libxml2 "_s + QString::fromLatin1(LIBXML_DOTTED_VERSION) + u" ..."_s);
    QString ns;
    if (!GetNamespaceURI(schemaPath, ns) && !GetNamespaceURI(fileName, ns))
        note(u"Не удалось определить NameSpaceURI"_s);
    note(u"namespaceURI: ["_s + ns + u"] для файла: "_s + xsdName);
    for (const QString& x : further)
        note(u"XMLDOMSchema.Add("_s + x + u')');

    QString schemaError;
    const std::shared_ptr<CompiledSchema> compiled = compiledSchema(paths, schemaError);
    if (!compiled) {
        error = libraryLabel() + u"XMLDOMSchema.Add] XmlSchemaParserError : "_s + schemaError;
        return finish(false);
    }
    note(u"FXMLDOMSchema.length = "_s + QString::number(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        note(u"FXMLDOMSchema.namespaceURI["_s + QString::number(i + 1) + u"]=["_s + (i == 0 ? ns : QString()) + u']');

    note(u"XML.Load"_s + u": "_s + fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = libraryLabel() + u"XML.Load] QFile : "_s + file.errorString();
        return finish(false);
    }
    const QByteArray bytes = file.readAll();
    file.close();

    int line = 0;
    bool empty = false;
    QString parseError;
    xmlDocPtr doc = FnsXml::ParseSafe(bytes, parseError, line, empty);
    if (!doc) {
        if (empty)
            parseError = u"Document is empty"_s;
        error = errorText(parseError, line, bytes, FnsXml::DeclaredEncoding(bytes));
        return finish(false);
    }
    const QString encoding = doc->encoding ? QString::fromUtf8(reinterpret_cast<const char*>(doc->encoding))
                                           : FnsXml::DeclaredEncoding(bytes);

    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(compiled->schema);
    std::pair<QString, int> first;
    xmlSchemaSetValidStructuredErrors(vctxt, collectFirstError, &first);
    const int rc = xmlSchemaValidateDoc(vctxt, doc);
    xmlSchemaFreeValidCtxt(vctxt);
    xmlFreeDoc(doc);

    if (rc == 0) {
        error.clear();
        return finish(true);
    }
    if (first.first.isEmpty())
        first.first = rc < 0 ? u"внутренняя ошибка проверки"_s : u"документ не соответствует схеме"_s;
    error = errorText(first.first, first.second, bytes, encoding);
    return finish(false);
}

bool Check_MSXML(QString& text)
{
    FnsXml::EnsureLibxml();
    if (!xmlHasFeature(XML_WITH_SCHEMAS)) {
        text = u"libxml2 собран без поддержки XSD-схем"_s;
        return false;
    }
    text.clear();
    return true;
}

bool GetNamespaceURI(const QString& fileName, QString& ns)
{
    ns.clear();
    bool ok = true;
    const QStringList lines = firstLines(fileName, 10, &ok);
    if (!ok)
        return false;
    static const QString spellings[] = {u" xmlns=\""_s, u" xmlns =\""_s, u" xmlns = \""_s, u" xmlns= \""_s};
    for (const QString& line : lines) {
        QString found;
        for (const QString& key : spellings) {
            qsizetype from = 0;
            while (true) {
                const qsizetype at = line.indexOf(key, from);
                if (at < 0)
                    break;
                const qsizetype start = at + key.size();
                const qsizetype end = line.indexOf(u'"', start);
                if (end < 0) {
                    ns.clear();
                    return false;
                }
                found += line.mid(start, end - start);
                from = end + 1;
            }
        }
        if (!found.isEmpty()) {
            ns = found;
            return true;
        }
    }
    return false;
}

void TranslateRu(const QString& text, QString& result)
{
    static const std::pair<QString, QString> table[] = {
        {u"violates length constraint of"_s, u"значение нарушает ограничение длины"_s},
        {u"enumeration constraint failed"_s, u"поиск среди ограничений завершился с ошибкой"_s},
        {u"Element cannot be empty according to the DTD/Schema"_s,
            u"Элемент не может быть пустым в соответствии с DTD / Schema"_s},
        {u"Required attribute"_s, u"Обязательный атрибут"_s},
        {u"is missing"_s, u"отсутствует"_s},
        {u"pattern constraint failed "_s, u"проверка по шаблону не удалась"_s},
        {u"minLength constraint failed"_s, u"недопустимая длина (меньше минимального значения)"_s},
        {u"minLength"_s, u"\"минимальная длина\""_s},
        {u"length constraint failed"_s, u"недопустимая длина"_s},
        {u"The attribute"_s, u"Атрибут"_s},
        {u"has an invalid value according to its data type"_s,
            u"имеет недопустимое значение в соответствии с его типом"_s},
    };
    result = text;
    for (const auto& [english, russian] : table)
        result.replace(english, russian, Qt::CaseInsensitive);
}

QString SchemaMessageRu(const QString& libxml2Message)
{
    QString result;
    TranslateRu(FnsXml::MessageRu(libxml2Message), result);
    return result;
}
