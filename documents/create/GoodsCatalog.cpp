/*
 * Keeps the user's goods entries in a table owned by the caller, stores them in one file, and
 * copies a chosen entry into a goods row of a creation window. Load comes first: it takes the
 * stored table over or rebuilds it in the current layout, and it sets the flag by which
 * Catalog_Save moves an unreadable file away before writing. AddRecord changes only the table,
 * while DeleteCurrent saves as well. The goods tables registered by mode sit in one map for the
 * whole program; Invoice_AddSelectedRecord does not consult it and writes to the table it is
 * given.
 */
#include "GoodsCatalog.h"

#include "AppPaths.h"
#include "GoodsAmounts.h"
#include "Placeholders.h"
#include "TReferenceTables.h"
#include "Unit_FS.h"

#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Load compares a stored file with this list by count, name and type, position by position. A
// field added, renamed, moved or retyped here therefore sends existing files through the
// field-by-field copy; a changed size alone does not.
const std::initializer_list<FieldSpec> kFields = {
    {u"f0", FieldType::Integer, 0},
    {u"id", FieldType::AutoInc, 0},
    {u"dt", FieldType::DateTime, 0},
    {u"id_type", FieldType::Integer, 0},
    {u"Name", FieldType::String, 500},
    {u"Price", FieldType::Currency, 0},
    {u"Count", FieldType::Float, 0},
    {u"OKEI_ID", FieldType::String, 4},
    {u"Country_ID", FieldType::String, 3},
    {u"characterization", FieldType::String, 1000},
    {u"grade", FieldType::String, 10},
    {u"Article", FieldType::String, 50},
    {u"Code_Product", FieldType::String, 100},
    {u"packing", FieldType::String, 1000},
    {u"NDS", FieldType::String, 35},
};

// Both the default of a new entry and the code whose goods rows get no country or customs
// declaration fields.
const QString kRussia = u"643"_s;

// The classifier codes of an entry: a catalogue written before they were kept as text holds them as
// numbers, 55 for "055".
bool isCodeField(const QString& field)
{
    return field.compare(u"OKEI_ID"_s, Qt::CaseInsensitive) == 0
        || field.compare(u"Country_ID"_s, Qt::CaseInsensitive) == 0;
}

QHash<QString, TGoodsTarget>& targets()
{
    // Built at the first call, so it is ready however early a registration comes.
    static QHash<QString, TGoodsTarget> registered;
    return registered;
}

// Reads a cell by its row, counted from 0, without moving the table's current record. A field the
// table lacks gives an empty text.
QString textAt(const ClientDataSet& table, int row, const QString& field)
{
    for (int i = 0; i < table.FieldCount(); ++i) {
        if (table.FieldDefs()[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return table.TextAt(row, i);
    }
    return {};
}

void set(ClientDataSet& table, const QString& field, const QVariant& value)
{
    if (DataField f = table.FindField(field))
        f.SetValue(value);
}

} // namespace

TGoodsCatalog::TGoodsCatalog(ClientDataSet& table)
    : m_table(table)
{
    m_table.SetFilterIgnoreCase(true);
}

QString TGoodsCatalog::FileName()
{
    // Joined without a separator, so the folder's path has to end with one.
    return AppPaths::ProgramDir() + u"DDB1211BFE32"_s;
}

void TGoodsCatalog::CreateTable(ClientDataSet& table)
{
    DefineFields(table, kFields);
}

QString TGoodsCatalog::TabCaption(int tab)
{
    static const QString captions[] = {u"   Все    "_s, u"Товары"_s, u"Работы"_s, u"Услуги"_s};
    return tab >= 0 && tab < 4 ? captions[tab] : QString();
}

bool TGoodsCatalog::Load(QString& error)
{
    error.clear();
    // Cleared first, so a file that has become readable since the last Load is not put aside by
    // the next save.
    m_unreadable = false;
    const QString file = FileName();
    if (QFileInfo::exists(file)) {
        try {
            // Read into a scratch table first: the layout can be examined, and a failed read
            // throws, before m_table is touched.
            ClientDataSet stored;
            stored.LoadFromFile(file);
            // The count is compared first, which keeps the index into kFields in range in the loop
            // below.
            bool sameLayout = stored.FieldCount() == int(kFields.size());
            for (int i = 0; sameLayout && i < stored.FieldCount(); ++i)
                sameLayout = stored.FieldDefs()[i].name == QString::fromUtf16(kFields.begin()[i].name)
                    && stored.FieldDefs()[i].type == kFields.begin()[i].type;
            if (sameLayout) {
                // The entries keep their numbers.
                m_table.LoadFromFile(file);
                return true;
            }
            CreateTable(m_table);
            // Field by field, so a file of an older layout keeps what it has and gains the rest.
            m_table.AppendFieldsOf(stored, [](const DataField& to, const DataField& from) {
                return isCodeField(to.FieldName()) ? QVariant(TReferenceTables::CodeText(from.Value())) : from.Value();
            });
            m_table.First();
            return true;
        } catch (const DataSetError& e) {
            m_unreadable = true;
            error = e.message();
        }
    }
    // Reached for a missing file and for a failed read alike. The table ends up empty but usable
    // even if the failure came while it was being filled; only the error text tells the two cases
    // apart.
    CreateTable(m_table);
    return error.isEmpty();
}

bool TGoodsCatalog::Catalog_Save(QString& error)
{
    error.clear();
    const QString file = FileName();
    // Nothing is written until the old file is out of the way. If it cannot be moved, the flag
    // stays set and the next save tries again.
    if (m_unreadable) {
        QString aside;
        if (!PutAside(file, aside)) {
            error = u"Не удалось отложить нечитаемый файл справочника "_s + file;
            return false;
        }
        if (!aside.isEmpty())
            m_setAside = aside;
    }
    m_unreadable = false;
    try {
        // An entry still being edited is posted first, otherwise its latest values would be
        // missing from the saved bytes.
        if (m_table.DataSetState() != ClientDataSet::State::Browse)
            m_table.Post();
        m_table.MergeChangeLog();
        // An entry still named by its prompt is the user's only once he has named it: until then it lives in
        // the window, not in the file.
        ClientDataSet kept;
        // The round trip through bytes makes a separate copy, so dropping the unnamed entries
        // below leaves the table on screen as it is.
        kept.LoadFromBytes(m_table.SaveToBytes(ClientDataSet::Format::XmlUtf8));
        // Deleting brings the following entry into the current place, so Next is called only when
        // nothing was deleted; calling it both times would skip an entry.
        for (kept.First(); !kept.Eof();) {
            if (IsPlaceholder(kept.FieldByName(u"Name"_s).AsString()))
                kept.Delete();
            else
                kept.Next();
        }
        return Save_Bytes(kept.SaveToBytes(ClientDataSet::Format::XmlUtf8), file, error);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
}

void TGoodsCatalog::TV_CatalogsChange(int tab)
{
    // Tab 2 gives the filter "id_type=2"; tab 0 or a number out of range clears the text and turns
    // filtering off.
    m_table.SetFilter(tab >= 1 && tab <= 3 ? u"id_type="_s + QString::number(tab) : QString());
    m_table.SetFiltered(tab >= 1 && tab <= 3);
}

void TGoodsCatalog::AddRecord(int tab)
{
    const int type = tab >= 1 && tab <= 3 ? tab : 1;
    m_table.Append();
    m_table.FieldByName(u"f0"_s).SetAsInteger(1);
    m_table.FieldByName(u"Price"_s).SetAsInteger(0);
    m_table.FieldByName(u"OKEI_ID"_s).SetAsString(u"796"_s);
    m_table.FieldByName(u"NDS"_s).SetAsString(u"20%"_s);
    m_table.FieldByName(u"Country_ID"_s).SetAsString(kRussia);
    // For goods this gives "Товары - введите наименование ...". IsPlaceholder has to recognise
    // this wording, because Catalog_Save relies on it to keep unnamed entries out of the file.
    m_table.FieldByName(u"Name"_s).SetAsString(TabCaption(type) + u" - введите наименование ..."_s);
    m_table.FieldByName(u"id_type"_s).SetAsInteger(type);
    m_table.FieldByName(u"Count"_s).SetAsInteger(1);
    m_table.Post();
}

bool TGoodsCatalog::DeleteCurrent(QString& error)
{
    error.clear();
    // Nothing to delete counts as success, and the file is not written.
    if (!m_table.Active() || m_table.IsEmpty())
        return true;
    m_table.Delete();
    // Saved at once: a deletion that waited for the next change would come back after a restart.
    return Catalog_Save(error);
}

void RegisterGoodsTarget(const QString& mode, QObject* owner, ClientDataSet* table, std::function<void()> enableGrid)
{
    // A second registration for the same mode replaces the first, so the window that registered
    // last receives the rows.
    targets().insert(mode, TGoodsTarget {owner, table, std::move(enableGrid)});
}

TGoodsTarget* GoodsTarget(const QString& mode)
{
    auto it = targets().find(mode);
    if (it == targets().end() || !it->owner || !it->table)
        return nullptr;
    // The pointer leads into the map itself, so use it at once and do not keep it across another
    // registration.
    return &*it;
}

QString CatalogOkeiName(const ClientDataSet& catalog, const TReferenceTables& references, int row)
{
    QString name;
    references.Get_OKEIByID(textAt(catalog, row, u"OKEI_ID"_s), QString(), name);
    return name;
}

QString CatalogCountryName(const ClientDataSet& catalog, const TReferenceTables& references, int row)
{
    QString name;
    references.Get_CountryByID(textAt(catalog, row, u"Country_ID"_s), QString(), name);
    return name;
}

void Invoice_AddSelectedRecord(
    ClientDataSet& catalog, const TReferenceTables& references, const QString& mode, ClientDataSet& goods)
{
    // RecNo counts from 1, the rows of textAt from 0.
    const int row = catalog.RecNo() - 1;
    const QString country = catalog.FieldByName(u"Country_ID"_s).AsString();
    goods.Append();
    set(goods, u"f0"_s, 1);
    // The entry's quantity and article go with it; an entry without a quantity gives one piece.
    const double count = catalog.FieldByName(u"Count"_s).AsFloat();
    set(goods, u"count"_s, count > 0 ? catalog.FieldByName(u"Count"_s).AsString() : u"1"_s);
    set(goods, u"Article"_s, catalog.FieldByName(u"Article"_s).AsString());
    // The price goes over as its text, so four places arrive as they were.
    set(goods, u"price"_s, catalog.FieldByName(u"Price"_s).AsString());
    set(goods, u"name"_s, catalog.FieldByName(u"Name"_s).AsString());
    set(goods, u"okei_name"_s, CatalogOkeiName(catalog, references, row));
    // A rate the entry holds as typed once ("20") arrives as the list names it.
    const QString rate = catalog.FieldByName(u"NDS"_s).AsString();
    set(goods, u"nds"_s, VatRateOf(rate).value_or(rate));
    set(goods, u"okei_id"_s, catalog.FieldByName(u"OKEI_ID"_s).AsString());
    set(goods, u"excise"_s, 0);
    if (country != kRussia) {
        set(goods, u"country_id"_s, country);
        set(goods, u"country_name"_s, CatalogCountryName(catalog, references, row));
        set(goods, u"number_customs_declaration"_s, u"введите ..."_s);
    }
    set(goods, u"TypeRecord"_s, 0);
    if (mode == u"UTD2020"_s)
        set(goods, u"fExtensions"_s, 2);
    goods.Post();
}
