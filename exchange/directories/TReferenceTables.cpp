/*
 * Builds the reference tables once, in the constructor, from CSV resources and a few fixed rows,
 * and answers lookups by code. Each classifier is kept twice: as a table for display and as a hash
 * from code to name for the Get_ methods. The hashes are not updated when a table changes, so rows
 * edited later would not show in the lookups. The integer overloads bring the code to its text
 * form with CodeText and pass it to the text overloads, which compare it exactly.
 */
#include "TReferenceTables.h"

#include "CsvText.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Resources of a static library are registered by hand, or the linker drops them. Outside every
// namespace, as the registration function is a global one.
static void initReferenceResources()
{
    // Must run before the first ":/refdata/" path is opened; otherwise resourceText finds no file
    // and gives an empty text.
    Q_INIT_RESOURCE(refdata);
}

namespace {

QString resourceText(const QString& name)
{
    QFile file(u":/refdata/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The rows of a resource's CSV table below its header line, each with at least `columns` values.
QList<QStringList> csvRows(const QString& name, qsizetype columns)
{
    // The header goes first, then the short rows, so callers can index r[0] to r[columns - 1]
    // without checking the size.
    QList<QStringList> rows = ::ParseCsv(resourceText(name));
    if (!rows.isEmpty())
        rows.removeFirst();
    rows.removeIf([columns](const QStringList& r) { return r.size() < columns; });
    return rows;
}

// Values are matched to fields by position, so they must follow the order given to DefineFields.
// The new row becomes the current one, which is why each filling ends with First().
void addRow(ClientDataSet& table, std::initializer_list<QVariant> values)
{
    table.Append();
    int i = 0;
    for (const QVariant& v : values)
        table.Field(i++).SetValue(v);
    table.Post();
}

void fillCurrencies(ClientDataSet& table)
{
    DefineFields(table, {{u"id", FieldType::Integer}, {u"name", FieldType::String, 100}});
    addRow(table, {643, u"Российский рубль"_s});
    addRow(table, {840, u"Доллар США"_s});
    addRow(table, {978, u"Евро"_s});
    table.First();
}

} // namespace

QList<QStringList> TReferenceTables::ParseCsv(const QString& text)
{
    return ::ParseCsv(text);
}

TReferenceTables::TReferenceTables()
{
    // A function-local static, so the registration runs once per process however many objects are
    // created, and before the csvRows calls below.
    static const bool registered = (initReferenceResources(), true);
    Q_UNUSED(registered);

    DefineFields(CDS_Countries, {{u"id", FieldType::String, 3}, {u"name", FieldType::String, 100}});
    for (const QStringList& r : csvRows(u"oksm.csv"_s, 2)) {
        const QString code = r[0].trimmed();
        addRow(CDS_Countries, {code, r[1]});
        // The same trimmed code is the key in both places. If a code occurs twice in the list, the
        // table shows both rows but the hash keeps the later name.
        m_countries.insert(code, r[1]);
    }
    CDS_Countries.First();

    DefineFields(CDS_Units_OKEI,
        {{u"ID", FieldType::String, 4}, {u"fullname", FieldType::String, 250}, {u"simplename", FieldType::String, 100},
            {u"name", FieldType::String, 100}});
    for (const QStringList& r : csvRows(u"okei.csv"_s, 4)) {
        const QString code = r[0].trimmed();
        addRow(CDS_Units_OKEI, {code, r[1], r[2], r[3]});
        // r[2] is the simplename column, so that is the text Get_OKEIByID returns, not the full
        // name.
        m_okei.insert(code, r[2]);
    }
    CDS_Units_OKEI.First();

    fillCurrencies(CDS_Currency);
    fillCurrencies(CDS_InvCurrency);

    DefineFields(dsCDS_UTD_TypeRecord, {{u"id", FieldType::Integer}, {u"name", FieldType::String, 50}});
    addRow(dsCDS_UTD_TypeRecord, {0, u"не указывать"_s});
    addRow(dsCDS_UTD_TypeRecord, {1, u"имущество"_s});
    addRow(dsCDS_UTD_TypeRecord, {2, u"работа"_s});
    addRow(dsCDS_UTD_TypeRecord, {3, u"услуга"_s});
    addRow(dsCDS_UTD_TypeRecord, {4, u"имущест.права"_s});
    addRow(dsCDS_UTD_TypeRecord, {5, u"иное"_s});
    dsCDS_UTD_TypeRecord.First();
}

QString TReferenceTables::CodeText(const QVariant& code)
{
    // For example, 55 and " 55 " both give "055", and "000" gives an empty text. Whatever is not
    // one to three digits, such as "0055" or a negative number, comes back trimmed but otherwise
    // unchanged.
    const QString text = code.toString().trimmed();
    static const QRegularExpression digits(u"^[0-9]{1,3}$"_s);
    if (!digits.match(text).hasMatch())
        return text;
    return text.toInt() == 0 ? QString() : text.rightJustified(3, u'0');
}

void TReferenceTables::Get_OKEIByID(const QString& code, const QString& defaultName, QString& name) const
{
    name = defaultName;
    if (!CDS_Units_OKEI.Active())
        return;
    // The code is not padded here: "55" misses the key "055" and leaves defaultName. A caller
    // unsure of the form should pass it through CodeText first.
    const auto it = m_okei.constFind(code);
    if (it != m_okei.cend())
        name = *it;
}

void TReferenceTables::Get_CountryByID(const QString& code, const QString& defaultName, QString& name) const
{
    name = defaultName;
    // Set before the table is consulted, so the unions are named even when it is closed; a row
    // with the same code would still override them.
    if (code == u"980"_s)
        name = u"Евросоюз"_s;
    else if (code == u"981"_s)
        name = u"ЕАЭС"_s;
    if (!CDS_Countries.Active())
        return;
    const auto it = m_countries.constFind(code);
    if (it != m_countries.cend())
        name = *it;
}

void TReferenceTables::Get_OKEIByID(int code, const QString& defaultName, QString& name) const
{
    Get_OKEIByID(CodeText(code), defaultName, name);
}

void TReferenceTables::Get_CountryByID(int code, const QString& defaultName, QString& name) const
{
    Get_CountryByID(CodeText(code), defaultName, name);
}
