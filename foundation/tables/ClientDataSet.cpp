/*
 * Keeps a table in memory with a cursor, an optional filter and one-row-at-a-time editing. Records
 * live in m_rows, m_visible lists the indexes of those shown, and m_cursor is a position in
 * m_visible, so a read goes cursor to visible index to row. A DataField is only a set pointer and
 * a column number, and it reads whatever row is current at the time of the call. Writing needs
 * Edit or Append first and passes through convertForField, which brings a value to its column's
 * stored form; Post or Cancel ends the edit. Signals go out through helpers that hold them back
 * while controls are disabled.
 */
#include "ClientDataSet.h"

#include "Cp1251.h"
#include "DataPacketXml.h"
#include "Unit_FS.h"
#include "Unit_Functions.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

using namespace Qt::StringLiterals;

// Keeps the QString beside the UTF-8 text held by the base class, so Cyrillic messages can be
// shown without being converted back.
DataSetError::DataSetError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// ---- DataField ------------------------------------------------------------------------------------

namespace {

QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return u"строка"_s;
    case FieldType::Integer:
    case FieldType::LargeInt:
        return u"целое"_s;
    case FieldType::Float:
        return u"число"_s;
    case FieldType::Boolean:
        return u"логическое"_s;
    case FieldType::Date:
        return u"дата"_s;
    case FieldType::Time:
        return u"время"_s;
    case FieldType::DateTime:
        return u"дата и время"_s;
    case FieldType::Memo:
        return u"текст"_s;
    case FieldType::Blob:
        return u"двоичное"_s;
    case FieldType::AutoInc:
        return u"счётчик"_s;
    case FieldType::Currency:
        return u"деньги"_s;
    }
    return {};
}

// A field's value that does not read as the kind asked for.
DataSetError notA(const DataField& field, const QString& value, const QString& kind)
{
    // Callers cut long text values to 100 characters before passing them, so a big memo does not
    // end up whole in the message.
    return DataSetError(u"\""_s + value + u"\" не является "_s + kind + u" (поле "_s + field.FieldName() + u')');
}

// A field whose type does not read as the kind asked for.
DataSetError cannotReadAs(const DataField& field, const QString& kind)
{
    return DataSetError(
        u"Поле "_s + field.FieldName() + u" ("_s + typeName(field.DataType()) + u") нельзя прочитать как "_s + kind);
}

// A field's value as a number of type T: whole numbers as they are, a floating or currency value through
// `fromDouble`, a text through `parse`; `wanted` and `kind` name T in the errors.
template <typename T>
T numberOf(const DataField& field, const QVariant& value, T (*fromDouble)(double), bool (*parse)(const QString&, T&),
    const QString& wanted, const QString& kind)
{
    // The branch follows the declared column type, not the type inside the QVariant, because
    // stored values were already brought to the column's form. Dates, times and blobs have no
    // number reading and reach the default.
    switch (field.DataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return T(value.toLongLong());
    case FieldType::Float:
        return fromDouble(value.toDouble());
    case FieldType::Currency:
        // Currency is stored as decimal text with a point, so it is parsed in the C locale
        // whatever the user's locale is.
        return fromDouble(QLocale::c().toDouble(value.toString()));
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    case FieldType::String:
    case FieldType::Memo: {
        T result = 0;
        if (!parse(value.toString(), result))
            throw notA(field, value.toString().left(100), wanted);
        return result;
    }
    default:
        throw cannotReadAs(field, kind);
    }
}

qint64 rounded(double value)
{
    // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(value));
}

// Fills the fromDouble slot of numberOf when the wanted type is already double.
double asIs(double value)
{
    return value;
}

// Date-times as users and the old platform wrote them ("dd.MM.yyyy[ hh:mm[:ss]]"), and the packet forms.
bool textToDateTime(const QString& text, QDateTime& value)
{
    // Day, month and hour may have one digit, and the time is optional: "5.3.2024 9:07" gives 5
    // March 2024, 09:07:00, and "5.3.2024" gives midnight.
    static const QRegularExpression local(
        u"^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"_s);
    const QRegularExpressionMatch m = local.match(text.trimmed());
    if (m.hasMatch()) {
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime time = m.hasCaptured(4)
            ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0)
            : QTime(0, 0);
        value = QDateTime(date, time);
        // Text of the local shape is settled here. "31.02.2024" matches the pattern but is no
        // date, so it fails without being tried as a packet form. The output has been assigned by
        // then, so callers must look at the result first.
        return date.isValid() && time.isValid();
    }
    bool ok = false;
    value = DataPacketXml::ParseDateTime(text, &ok);
    return ok;
}

QString dateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // Midnight is written as a date alone. textToDateTime reads a missing time as 00:00, so the
    // text still gives the same moment when it is entered again.
    if (value.time() == QTime(0, 0))
        return value.toString(u"dd.MM.yyyy"_s);
    return value.toString(u"dd.MM.yyyy hh:mm:ss"_s);
}

QString floatText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3 rather than
    // 0.30000000000000004. Large values can come out with an exponent, which TextToFloat accepts.
    QString text = QString::number(value, 'g', 15);
    return text;
}

} // namespace

bool TextToInteger(const QString& text, qint64& value)
{
    // Only ASCII digits with an optional sign pass, so "1.5", "1e3" and empty text are refused
    // before conversion. Digits that pass can still overflow: 9223372036854775808 makes toLongLong
    // report failure.
    static const QRegularExpression form(u"^[+-]?[0-9]+$"_s);
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    value = trimmed.toLongLong(&ok, 10);
    return ok;
}

// Brings an amount to one text form with at most four decimals, so "1.50" and "1.5" are stored
// alike. The output is left untouched when the text is refused.
bool TextToCurrency(const QString& text, QString& value)
{
    static const QRegularExpression form(u"^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$"_s);
    if (!form.match(text.trimmed()).hasMatch())
        return false;
    QString rounded = RoundHalfUp(text.trimmed(), 4);
    if (rounded.isEmpty())
        return false;
    // The loop cuts zeros without looking for a point, so it relies on RoundHalfUp returning a
    // fraction: "100.0000" becomes "100." and then "100".
    while (rounded.endsWith(u'0'))
        rounded.chop(1);
    if (rounded.endsWith(u'.'))
        rounded.chop(1);
    // A tiny negative amount can round to "-0.0000", which the steps above shorten to "-0". Zero
    // must have a single spelling because amounts are kept as text.
    if (rounded == u"-0"_s)
        rounded = u"0"_s;
    value = rounded;
    return true;
}

bool TextToFloat(const QString& text, double& value)
{
    // The pattern keeps out words such as "inf" and "nan", and digit grouping. A comma or a point
    // may mark the fraction, and either side of it may be missing: "5," and ",5" both pass.
    static const QRegularExpression form(u"^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$"_s);
    QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return false;
    // In the C locale a comma is a group separator, so it has to become a point before the
    // conversion: "1,5" is read as 1.5.
    trimmed.replace(u',', u'.');
    bool ok = false;
    value = QLocale::c().toDouble(trimmed, &ok);
    return ok && std::isfinite(value);
}

const QString& DataField::FieldName() const
{
    // The reference points into m_defs and holds only until the field definitions are changed or
    // loaded anew.
    return m_set->m_defs.at(m_index).name;
}

QString DataField::DisplayName() const
{
    // Labels are keyed by column number, which is why clearing or loading field definitions also
    // drops them. Without a label the field name is shown.
    return m_set->m_displayLabels.value(m_index, FieldName());
}

void DataField::SetDisplayLabel(const QString& label)
{
    m_set->m_displayLabels.insert(m_index, label);
}

FieldType DataField::DataType() const
{
    return m_set->m_defs.at(m_index).type;
}

int DataField::Size() const
{
    return m_set->m_defs.at(m_index).size;
}

QVariant DataField::Value() const
{
    // A closed set throws, but an open set without a current row gives an invalid QVariant, the
    // same as a null value. IsNull is therefore true on an empty table too.
    m_set->requireActive();
    const ClientDataSet::Row* row = m_set->currentRow();
    return row ? row->values.at(m_index) : QVariant();
}

bool DataField::IsNull() const
{
    return !Value().isValid();
}

QString DataField::AsString() const
{
    m_set->requireActive();
    // A cursor of -1 is fine here: TextAt answers a position out of range with empty text.
    return m_set->TextAt(m_set->m_cursor, m_index);
}

qint64 DataField::AsLargeInt() const
{
    const QVariant value = Value();
    // Null reads as 0 in the numeric getters, so callers that must tell it from a real zero have
    // to ask IsNull.
    if (!value.isValid())
        return 0;
    return numberOf<qint64>(*this, value, rounded, TextToInteger, u"целым числом"_s, u"целое"_s);
}

int DataField::AsInteger() const
{
    const qint64 value = AsLargeInt();
    // A wider number throws instead of wrapping: 3000000000 fits AsLargeInt but is refused here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw notA(*this, QString::number(value), u"целым числом"_s);
    return int(value);
}

double DataField::AsFloat() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    return numberOf<double>(*this, value, asIs, TextToFloat, u"числом"_s, u"число"_s);
}

bool DataField::AsBoolean() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return false;
    switch (DataType()) {
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return value.toLongLong() != 0;
    case FieldType::String:
    case FieldType::Memo: {
        // Text is read with the packet's boolean rules, the same ones convertForField uses for
        // text put into a Boolean field.
        const QVariant parsed = DataPacketXml::ValueFromText(FieldType::Boolean, value.toString());
        if (!parsed.isValid())
            throw notA(*this, value.toString().left(100), u"логическим значением"_s);
        return parsed.toBool();
    }
    default:
        throw cannotReadAs(*this, u"логическое"_s);
    }
}

QDateTime DataField::AsDateTime() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return {};
    switch (DataType()) {
    case FieldType::Date:
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Time:
        // A time gets a fixed day so that the result is a complete date-time: 08:30 comes back as
        // 1899-12-30 08:30. Writing it back to a Time field drops the day again.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case FieldType::String:
    case FieldType::Memo: {
        QDateTime result;
        if (!textToDateTime(value.toString(), result))
            throw notA(*this, value.toString().left(100), u"датой"_s);
        return result;
    }
    default:
        throw cannotReadAs(*this, u"дату"_s);
    }
}

// The way in for the setters and Clear. Edit or Append must come first, and auto-increment columns
// are refused because numberAutoInc alone fills them.
void DataField::SetValue(const QVariant& value)
{
    m_set->requireEditing();
    if (DataType() == FieldType::AutoInc)
        throw DataSetError(u"Поле "_s + FieldName() + u" только для чтения"_s);
    // Conversion comes before the row is touched, so a refused value throws and leaves the old one
    // in place.
    const QVariant converted = m_set->convertForField(m_index, value);
    ClientDataSet::Row* row = m_set->currentRow();
    row->values.at(m_index) = converted;
    m_set->notifyRow(&ClientDataSet::rowChanged, m_set->m_cursor);
}

void DataField::SetAsString(const QString& text)
{
    SetValue(text);
}

void DataField::SetAsInteger(qint64 value)
{
    SetValue(value);
}

void DataField::SetAsFloat(double value)
{
    SetValue(value);
}

void DataField::SetAsBoolean(bool value)
{
    SetValue(value);
}

void DataField::SetAsDateTime(const QDateTime& value)
{
    // An invalid date-time is turned into no value, so it clears the field instead of being
    // refused.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

void DataField::Clear()
{
    SetValue(QVariant());
}

void DefineFields(ClientDataSet& table, std::initializer_list<FieldSpec> fields)
{
    // Close has to come first, since ClearFieldDefs and AddFieldDef throw on an open set. Existing
    // rows and labels are lost, and the table ends open and empty.
    table.Close();
    table.ClearFieldDefs();
    for (const FieldSpec& f : fields)
        table.AddFieldDef(QString::fromUtf16(f.name), f.type, f.size);
    table.CreateDataSet();
}

// ---- ClientDataSet --------------------------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent)
    : QObject(parent)
{
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw DataSetError(u"Набор данных закрыт"_s);
}

void ClientDataSet::requireEditing() const
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataSetError(u"Набор данных не в режиме редактирования"_s);
}

void ClientDataSet::AddFieldDef(const QString& name, FieldType type, int size)
{
    if (Active())
        throw DataSetError(u"Поля нельзя менять у открытого набора данных"_s);
    // Names are compared without regard to case, so "Code" and "CODE" count as the same field.
    if (fieldIndex(name) >= 0)
        throw DataSetError(u"Поле "_s + name + u" уже есть"_s);
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    m_defs.push_back(def);
    rebuildIndex();
}

void ClientDataSet::ClearFieldDefs()
{
    if (Active())
        throw DataSetError(u"Поля нельзя менять у открытого набора данных"_s);
    m_defs.clear();
    m_displayLabels.clear();
    rebuildIndex();
}

// Opens the set on the current definitions with no rows. Numbering restarts, so the first appended
// row gets 1 in its auto-increment columns. m_nextId goes on counting, so bookmarks from earlier
// rows do not match new ones.
void ClientDataSet::CreateDataSet()
{
    if (m_defs.empty())
        throw DataSetError(u"Набор данных без полей"_s);
    m_rows.clear();
    m_autoIncLast = 0;
    m_state = State::Browse;
    rebuildVisible();
    setCursor(-1);
    notifyReset();
}

// Must run after each change to m_defs, as lookups by name use only this map. Keys are lowercased
// by Cp1251::lower, and for names equal in that form the last column wins.
void ClientDataSet::rebuildIndex()
{
    m_byName.clear();
    for (int i = 0; i < int(m_defs.size()); ++i)
        m_byName.insert(Cp1251::lower(m_defs[i].name), i);
}

int ClientDataSet::fieldIndex(const QString& name) const
{
    return m_byName.value(Cp1251::lower(name), -1);
}

DataField ClientDataSet::Field(int index)
{
    if (index < 0 || index >= int(m_defs.size()))
        throw DataSetError(u"Нет поля с номером "_s + QString::number(index));
    return DataField(this, index);
}

DataField ClientDataSet::FieldByName(const QString& name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataSetError(u"Поле '"_s + name + u"' не найдено"_s);
    return DataField(this, index);
}

// Unlike FieldByName, an unknown name is not an error. The empty DataField has to be tested before
// use, as AppendFieldsOf does.
DataField ClientDataSet::FindField(const QString& name)
{
    const int index = fieldIndex(name);
    return index < 0 ? DataField() : DataField(this, index);
}

QStringList ClientDataSet::GetFieldNames() const
{
    QStringList names;
    for (const FieldDef& def : m_defs)
        names << def.name;
    return names;
}

void ClientDataSet::LoadFromFile(const QString& file)
{
    QFile in(file);
    QString reason;
    if (!OpenForReading(in, &reason))
        throw DataSetError(u"Не удалось открыть файл "_s + file + u": "_s + reason);
    const QByteArray bytes = in.readAll();
    // readAll has no error result of its own and may return only part of the data, so the device's
    // error state is checked before the bytes are used.
    if (in.error() != QFileDevice::NoError)
        throw DataSetError(u"Не удалось прочитать файл "_s + file + u": "_s + in.errorString());
    LoadFromBytes(bytes, file);
}

void ClientDataSet::LoadFromBytes(const QByteArray& bytes, const QString& sourceName)
{
    // The old table is closed before parsing. If Parse throws, the set stays closed and without
    // rows, but keeps its former field definitions.
    Close();
    DataPacketXml::Content content = DataPacketXml::Parse(bytes, sourceName);
    m_defs = std::move(content.fields);
    m_displayLabels.clear();
    rebuildIndex();
    m_rows.clear();
    m_rows.reserve(content.rows.size());
    m_autoIncLast = 0;
    for (auto& values : content.rows) {
        for (size_t i = 0; i < m_defs.size() && i < values.size(); ++i) {
            // The highest stored number becomes the base for numberAutoInc: with 3, 9 and 4 in the
            // file, the next appended row gets 10.
            if (m_defs[i].type == FieldType::AutoInc && values[i].isValid())
                m_autoIncLast = std::max(m_autoIncLast, values[i].toLongLong());
        }
        // Values are moved out of the parsed content, so the numbering scan above has to come
        // first. Row ids go on from earlier loads and are not reused.
        m_rows.push_back(Row {m_nextId++, std::move(values)});
    }
    m_state = State::Browse;
    rebuildVisible();
    setCursor(m_visible.empty() ? -1 : 0);
    notifyReset();
}

// Writes m_rows, not m_visible, so rows hidden by the filter are saved as well. Being const it
// cannot post, so values of a row still being edited are written as they stand.
QByteArray ClientDataSet::SaveToBytes(Format format) const
{
    requireActive();
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(m_rows.size());
    for (const Row& row : m_rows)
        rows.push_back(row.values);
    return DataPacketXml::Write(m_defs, rows, format == Format::XmlUtf8);
}

void ClientDataSet::SaveToFile(const QString& file, Format format)
{
    if (m_state == State::Edit || m_state == State::Insert)
        Post();
    const QByteArray bytes = SaveToBytes(format);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the previous file intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw DataSetError(u"Не удалось записать файл "_s + file + u": "_s + out.errorString());
}

// An edit in progress is dropped, not posted. Field definitions and filter settings stay, so
// CreateDataSet can open the same structure again. Closing a closed set sends no signal.
void ClientDataSet::Close()
{
    const bool wasActive = Active();
    m_state = State::Inactive;
    m_rows.clear();
    m_visible.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    if (wasActive)
        notifyReset();
}

int ClientDataSet::RecordCount() const
{
    // Counts only rows that pass the filter, plus a row still being inserted.
    return Active() ? int(m_visible.size()) : 0;
}

int ClientDataSet::RecNo() const
{
    return m_cursor < 0 ? 0 : m_cursor + 1;
}

void ClientDataSet::SetRecNo(int recNo)
{
    requireActive();
    // Record numbers start at 1. A number out of range is ignored, and in that case a pending edit
    // is not posted either.
    if (recNo < 1 || recNo > int(m_visible.size()))
        return;
    Post();
    setCursor(recNo - 1);
}

void ClientDataSet::setCursor(int visibleRow)
{
    m_cursor = visibleRow;
    // With no rows both ends are reached at once, so a loop on Eof does not start. With rows both
    // flags are cleared, which is why First and Last raise theirs only after this call.
    m_eof = m_bof = m_visible.empty();
    if (visibleRow >= 0 && m_controlsDisabled == 0)
        emit currentRowChanged(visibleRow);
}

void ClientDataSet::First()
{
    requireActive();
    if (m_state != State::Browse)
        Post();
    setCursor(m_visible.empty() ? -1 : 0);
    m_bof = true;
}

void ClientDataSet::Last()
{
    requireActive();
    if (m_state != State::Browse)
        Post();
    setCursor(int(m_visible.size()) - 1);
    m_eof = true;
}

void ClientDataSet::Next()
{
    requireActive();
    if (m_state != State::Browse)
        Post();
    // Eof is raised by a step past the last row, not by arriving on it. With three rows the third
    // Next leaves the cursor on the last row and sets the flag, so a First/Eof/Next loop visits it
    // too.
    if (m_cursor + 1 < int(m_visible.size())) {
        setCursor(m_cursor + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void ClientDataSet::Prior()
{
    requireActive();
    if (m_state != State::Browse)
        Post();
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
        m_eof = false;
    } else {
        m_bof = true;
    }
}

// Searches the visible rows from the top, not from the cursor. When nothing matches, the cursor
// stays and a pending edit is not posted.
bool ClientDataSet::Locate(const QString& fieldName, const QVariant& value)
{
    requireActive();
    const int field = fieldIndex(fieldName);
    if (field < 0)
        throw DataSetError(u"Поле '"_s + fieldName + u"' не найдено"_s);
    const FieldType type = m_defs[field].type;
    // The wanted value goes through the field's own conversion and is compared as packet text.
    // Looking for "1.50" in a Currency column therefore finds a stored 1.5, while a value that
    // cannot be converted throws.
    const QString wanted
        = value.isValid() ? DataPacketXml::TextFromValue(type, convertForField(field, value)) : QString();
    for (int i = 0; i < int(m_visible.size()); ++i) {
        const QVariant& v = m_rows[m_visible[i]].values[field];
        // Null matches only null: an invalid value finds the first row where the field is empty.
        if (v.isValid() != value.isValid())
            continue;
        if (!v.isValid() || DataPacketXml::TextFromValue(type, v) == wanted) {
            if (m_state != State::Browse)
                Post();
            setCursor(i);
            return true;
        }
    }
    return false;
}

ClientDataSet::Bookmark ClientDataSet::GetBookmark() const
{
    const Row* row = currentRow();
    // The bookmark is the row's id, not its position, so it still finds the row after filtering or
    // after other rows are deleted. 0 stands for no current row.
    return row ? row->id : 0;
}

bool ClientDataSet::BookmarkValid(Bookmark bookmark) const
{
    for (const int index : m_visible) {
        if (m_rows[index].id == bookmark)
            return true;
    }
    return false;
}

bool ClientDataSet::GotoBookmark(Bookmark bookmark)
{
    requireActive();
    for (int i = 0; i < int(m_visible.size()); ++i) {
        if (m_rows[m_visible[i]].id == bookmark) {
            setCursor(i);
            return true;
        }
    }
    return false;
}

const ClientDataSet::Row* ClientDataSet::currentRow() const
{
    if (m_cursor < 0 || m_cursor >= int(m_visible.size()))
        return nullptr;
    // The pointer goes into m_rows, so it must not be kept across Append, Delete, Cancel or a
    // load.
    return &m_rows[m_visible[m_cursor]];
}

ClientDataSet::Row* ClientDataSet::currentRow()
{
    // as_const picks the const overload, which keeps the bounds check in one place; without it
    // this function would call itself.
    return const_cast<Row*>(std::as_const(*this).currentRow());
}

// Adds a row of nulls at the end and leaves the set in Insert until Post or Cancel. An edit
// already open is posted first.
void ClientDataSet::Append()
{
    requireActive();
    if (m_state != State::Browse)
        Post();
    m_rows.push_back(Row {m_nextId++, std::vector<QVariant>(m_defs.size())});
    numberAutoInc(m_rows.back());
    // The new row stays visible while it is being filled, whatever the filter says.
    m_visible.push_back(int(m_rows.size()) - 1);
    // The state changes before the signals, so a listener that reads the set sees an insert in
    // progress.
    m_state = State::Insert;
    notifyRow(&ClientDataSet::rowInserted, int(m_visible.size()) - 1);
    setCursor(int(m_visible.size()) - 1);
    m_eof = m_bof = false;
}

void ClientDataSet::numberAutoInc(Row& row)
{
    bool numbered = false;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].type != FieldType::AutoInc)
            continue;
        // Several auto-increment columns in one row share one number. A cancelled row does not
        // give its number back, so gaps are possible.
        if (!numbered)
            ++m_autoIncLast;
        numbered = true;
        row.values[i] = m_autoIncLast;
    }
}

void ClientDataSet::Edit()
{
    requireActive();
    // Returning early protects the backup: copying again in mid-edit would overwrite the original
    // values that Cancel restores.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const Row* row = currentRow();
    if (!row)
        throw DataSetError(u"Нет текущей записи для редактирования"_s);
    m_editBackup = *row;
    m_state = State::Edit;
}

void ClientDataSet::Post()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    m_state = State::Browse;
    // Without active conditions there is nothing to recompute, as SetValue has already announced
    // the changes. With them, the edited row may no longer pass, so the visible list is rebuilt.
    if (m_filtered && !m_conditions.empty()) {
        // The id is taken before the rebuild because visible positions shift.
        const Bookmark id = GetBookmark();
        const int old = m_cursor;
        rebuildVisible();
        notifyReset();
        // If the row has dropped out of the filter, the cursor keeps its position or moves back to
        // the new last row: from position 4 of five rows it goes to 3.
        if (!GotoBookmark(id))
            setCursor(m_visible.empty() ? -1 : std::min(old, int(m_visible.size()) - 1));
    }
}

void ClientDataSet::Cancel()
{
    requireActive();
    if (m_state == State::Insert) {
        const int removed = m_cursor;
        m_rows.erase(m_rows.begin() + m_visible[m_cursor]);
        m_state = State::Browse;
        // Erasing shifts the indexes of the rows behind it, so the old visible list can no longer
        // be used.
        rebuildVisible();
        notifyRow(&ClientDataSet::rowRemoved, removed);
        setCursor(m_visible.empty() ? -1 : std::min(removed, int(m_visible.size()) - 1));
    } else if (m_state == State::Edit) {
        // The whole saved row is put back, including its id, so bookmarks to it stay good.
        if (Row* row = currentRow())
            *row = m_editBackup;
        m_state = State::Browse;
        notifyRow(&ClientDataSet::rowChanged, m_cursor);
    }
}

void ClientDataSet::Delete()
{
    requireActive();
    // A row still being inserted is simply withdrawn through Cancel. For a row in Edit, the
    // changes are dropped along with it.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    m_state = State::Browse;
    if (m_cursor < 0)
        throw DataSetError(u"Нет текущей записи для удаления"_s);
    const int removed = m_cursor;
    m_rows.erase(m_rows.begin() + m_visible[m_cursor]);
    rebuildVisible();
    notifyRow(&ClientDataSet::rowRemoved, removed);
    // The row that followed takes over the cursor position: after deleting position 2 of five, the
    // former 3 is current. Deleting the last row moves back one.
    setCursor(m_visible.empty() ? -1 : std::min(removed, int(m_visible.size()) - 1));
}

// Removes the hidden rows too and drops a pending edit. The auto-increment counter is kept, so
// numbering goes on, unlike after CreateDataSet.
void ClientDataSet::EmptyDataSet()
{
    requireActive();
    m_state = State::Browse;
    m_rows.clear();
    rebuildVisible();
    setCursor(-1);
    notifyReset();
}

void ClientDataSet::SetFilter(const QString& text)
{
    m_filterText = text;
    // The text is parsed only while filtering is on; otherwise a mistake in it shows up when
    // SetFiltered(true) is called.
    if (m_filtered)
        SetFiltered(true);
}

void ClientDataSet::SetFilterIgnoreCase(bool on)
{
    m_filterIgnoreCase = on;
    if (m_filtered)
        SetFiltered(true);
}

// Parses the filter text into field = value conditions joined by "and". They are collected in a
// local list, so text that cannot be parsed throws before the active conditions and the rows shown
// are changed.
void ClientDataSet::SetFiltered(bool on)
{
    std::vector<Condition> conditions;
    if (on && !m_filterText.trimmed().isEmpty()) {
        static const QRegularExpression andWord(u"\\s+and\\s+"_s, QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression form(u"^\\s*([^=\\s]+)\\s*=\\s*(?:'((?:[^']|'')*)'|([^'\\s]*))\\s*$"_s);
        for (const QString& part : m_filterText.split(andWord)) {
            const QRegularExpressionMatch m = form.match(part);
            if (!m.hasMatch())
                throw DataSetError(u"Неподдерживаемое условие фильтра: "_s + part);
            Condition c;
            c.field = fieldIndex(m.captured(1));
            if (c.field < 0)
                throw DataSetError(u"Поле '"_s + m.captured(1) + u"' не найдено"_s);
            // A quoted value may hold spaces, and a doubled quote stands for one: Name='O''Neil'
            // gives O'Neil. Testing group 2 for presence rather than content keeps '' as an
            // explicit empty value.
            c.value = m.hasCaptured(2) ? m.captured(2).replace(u"''"_s, u"'"_s) : m.captured(3);
            conditions.push_back(c);
        }
    }
    // A pending edit is posted under the old conditions before they are replaced.
    if (Active() && m_state != State::Browse)
        Post();
    m_conditions = std::move(conditions);
    m_filtered = on;
    if (!Active())
        return;
    // The same record stays current if it still passes; otherwise the cursor goes to the first
    // visible row.
    const Bookmark id = GetBookmark();
    rebuildVisible();
    notifyReset();
    if (!GotoBookmark(id))
        setCursor(m_visible.empty() ? -1 : 0);
}

bool ClientDataSet::passesFilter(const Row& row) const
{
    if (!m_filtered)
        return true;
    for (const Condition& c : m_conditions) {
        const QVariant& v = row.values[c.field];
        // A null compares as empty text, so Name='' selects rows without a value. The literal is
        // matched against the packet's text form exactly as written, without the conversion that
        // Locate does.
        const QString text = v.isValid() ? DataPacketXml::TextFromValue(m_defs[c.field].type, v) : QString();
        const bool equal = m_filterIgnoreCase ? Cp1251::upper(text) == Cp1251::upper(c.value) : text == c.value;
        if (!equal)
            return false;
    }
    return true;
}

// Keeps file order and must run after any change to the rows or conditions. It does not touch
// m_cursor, so callers place the cursor afterwards.
void ClientDataSet::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (passesFilter(m_rows[i]))
            m_visible.push_back(i);
    }
}

// Turns an incoming value into the one form its column stores, or throws. Readers such as numberOf
// and TextAt rely on that form. Null stays null for each type.
QVariant ClientDataSet::convertForField(int field, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    const FieldDef& def = m_defs.at(field);
    // Always throws; the return type is only formal, so code after a call to it is not reached.
    auto refuse = [&]() -> QVariant {
        throw DataSetError(u"Значение \""_s + value.toString().left(100) + u"\" не подходит для поля "_s + def.name
            + u" ("_s + typeName(def.type) + u')');
    };
    switch (def.type) {
    case FieldType::String:
    case FieldType::Memo: {
        // An empty text is stored as no value, so it reads back as 0 or an invalid date like any null.
        const QString text
            = value.typeId() == QMetaType::QDateTime ? dateTimeText(value.toDateTime()) : value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc: {
        // Text takes the strict parser instead of QVariant's own conversion, and blank text means
        // no value. The Float branch below does the same, which lets it accept a decimal comma.
        if (value.typeId() == QMetaType::QString) {
            qint64 v = 0;
            if (value.toString().trimmed().isEmpty())
                return {};
            if (!TextToInteger(value.toString(), v))
                refuse();
            return v;
        }
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            refuse();
        return v;
    }
    case FieldType::Float: {
        if (value.typeId() == QMetaType::QString) {
            double v = 0;
            if (value.toString().trimmed().isEmpty())
                return {};
            if (!TextToFloat(value.toString(), v))
                refuse();
            return v;
        }
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            refuse();
        return v;
    }
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::QString) {
            const QVariant parsed = DataPacketXml::ValueFromText(FieldType::Boolean, value.toString());
            if (!parsed.isValid())
                refuse();
            return parsed;
        }
        return value.toBool();
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime v;
        if (value.typeId() == QMetaType::QDateTime)
            v = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            v = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return {};
            if (!textToDateTime(value.toString(), v))
                refuse();
        } else {
            refuse();
        }
        if (!v.isValid())
            return {};
        // Date columns also hold a QDateTime, with the time cut to midnight. Date and DateTime can
        // then be read the same way, and equal days compare equal.
        if (def.type == FieldType::Date)
            v.setTime(QTime(0, 0));
        return v;
    }
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        const QVariant parsed = DataPacketXml::ValueFromText(FieldType::Time, value.toString());
        if (!parsed.isValid())
            refuse();
        return parsed;
    }
    case FieldType::Blob:
        return value.toByteArray();
    // Money is kept as decimal text, not as a double, so amounts do not pick up binary rounding in
    // storage. The four-decimal rule is applied once, by TextToCurrency.
    case FieldType::Currency: {
        QString text;
        if (value.typeId() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return {};
            text = value.toString();
        } else {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok || !std::isfinite(v))
                refuse();
            // The shortest text that reads back as the number, so 0.1 stays 0.1.
            text = QString::number(v, 'g', QLocale::FloatingPointShortest);
        }
        QString money;
        if (!TextToCurrency(text, money))
            refuse();
        return money;
    }
    }
    return {};
}

void ClientDataSet::DisableControls()
{
    // Calls nest: signals resume when EnableControls has been called as many times as this.
    ++m_controlsDisabled;
}

void ClientDataSet::EnableControls()
{
    // Extra calls are harmless, as the counter does not go below zero. However many changes were
    // held back, one reset is sent, followed by the current row so that listeners can restore
    // their position.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0 && m_resetPending) {
        m_resetPending = false;
        emit tableReset();
        if (m_cursor >= 0)
            emit currentRowChanged(m_cursor);
    }
}

// Copies the rows of another set, matching columns by name and passing values through the optional
// callback. The source's cursor ends on its last row, and its pending edit is posted by First.
void ClientDataSet::AppendFieldsOf(
    ClientDataSet& older, const std::function<QVariant(const DataField& to, const DataField& from)>& value)
{
    DisableControls();
    try {
        for (older.First(); !older.Eof(); older.Next()) {
            Append();
            for (int i = 0; i < older.FieldCount(); ++i) {
                const DataField from = older.Field(i);
                DataField to = FindField(from.FieldName());
                // Columns missing here are skipped, nulls need no copying since a new row starts
                // empty, and auto-increment columns keep the number Append gave them.
                if (!to || from.IsNull() || to.DataType() == FieldType::AutoInc)
                    continue;
                to.SetValue(value ? value(to, from) : from.Value());
            }
            Post();
        }
    } catch (...) {
        // Only the half-filled row is withdrawn; rows already posted stay. Controls must be
        // enabled on this path as well, or the set would remain silent.
        if (m_state == State::Insert)
            Cancel();
        EnableControls();
        throw;
    }
    EnableControls();
}

void ClientDataSet::notifyReset()
{
    if (m_controlsDisabled > 0) {
        m_resetPending = true;
        return;
    }
    emit tableReset();
}

void ClientDataSet::notifyRow(void (ClientDataSet::*signal)(int), int visibleRow)
{
    if (m_controlsDisabled > 0) {
        // Row positions may be out of date by the time controls are enabled, so held row signals
        // are replaced by one full reset.
        m_resetPending = true;
        return;
    }
    emit(this->*signal)(visibleRow);
}

QVariant ClientDataSet::ValueAt(int visibleRow, int field) const
{
    // Positions out of range give null instead of throwing. This also covers a closed set, whose
    // visible list is empty.
    if (visibleRow < 0 || visibleRow >= int(m_visible.size()) || field < 0 || field >= int(m_defs.size()))
        return {};
    return m_rows[m_visible[visibleRow]].values[field];
}

// Gives the text for display, which may differ from the packet text used by Locate and the filter.
// Null and a position out of range both come out empty.
QString ClientDataSet::TextAt(int visibleRow, int field) const
{
    const QVariant value = ValueAt(visibleRow, field);
    if (!value.isValid())
        return {};
    switch (m_defs[field].type) {
    case FieldType::Date:
        return value.toDateTime().toString(u"dd.MM.yyyy"_s);
    case FieldType::DateTime:
        return dateTimeText(value.toDateTime());
    case FieldType::Time:
        return value.toTime().toString(u"hh:mm:ss"_s);
    case FieldType::Float:
        return floatText(value.toDouble());
    case FieldType::Boolean:
        return value.toBool() ? u"True"_s : u"False"_s;
    case FieldType::Blob:
        // Latin-1 maps each byte to one character, so no byte is rejected as badly encoded.
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}
