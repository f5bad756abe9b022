#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

// The in-memory table behind every exchange packet, the workstation's configuration and users, and the
// local directories: a field list and rows, loaded from and saved to the XML data-packet form.
//
// Failures raise DataSetError, as the callers are written against a table that raises: a packet that
// cannot be loaded, a field that is missing, a text that is no number read as an integer. Every routine
// that hands a result to another part of the system catches it and turns its message into its own error
// text; nothing lets it escape a thread or a slot.

class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class FieldType {
    String, // "string", "string.uni"
    Integer, // "i1", "i2", "i4", "ui1", "ui2", "ui4"
    LargeInt, // "i8", "ui8"
    Float, // "r8", "r4", "fixed", "fixedFMT"
    Boolean, // "boolean"
    Date, // "date"
    Time, // "time"
    DateTime, // "dateTime", "SQLdateTime"
    Memo, // "bin.hex" with subtype "Text" or "WideText"
    Blob, // "bin.hex" otherwise
    // "i4" with subtype "Autoinc": numbered by the table as rows are appended, never set by hand; a number
    // is never given twice, not even after its row was deleted.
    AutoInc,
    // "r8" with subtype "Money": held as its decimal text with at most four places, so a price goes in
    // and out exactly.
    Currency,
};

struct FieldDef
{
    QString name;
    // The attribute that carries the field in a row, when it differs from the name.
    QString attrName;
    FieldType type = FieldType::String;
    int size = 0; // width in characters of a text field
    // The type word as the packet wrote it, so a table that is loaded and saved again keeps its metadata.
    QString typeWord;
    QString subtype;
};

// Number texts as fields and packets hold them: surrounding blanks allowed, a decimal comma read as a point,
// nothing else around the digits (no thousands blanks, no units).
[[nodiscard]] bool TextToInteger(const QString& text, qint64& value);
[[nodiscard]] bool TextToFloat(const QString& text, double& value);
// A money value as a Currency field holds it: at most four decimals, halves upward, "." as separator,
// no trailing zeros ("12.5", "-0.0001", "100"); false for a text that is no decimal.
[[nodiscard]] bool TextToCurrency(const QString& text, QString& value);

class ClientDataSet;

// A field of a table the system defines itself: name, type and width.
struct FieldSpec
{
    const char16_t* name;
    FieldType type;
    int size = 0;
};
// Closes the table, gives it these fields and opens it empty.
void DefineFields(ClientDataSet& table, std::initializer_list<FieldSpec> fields);

// One field of the current row. A handle: it stays valid while the table keeps its field list.
class DataField
{
public:
    DataField() = default;
    explicit operator bool() const { return m_set != nullptr; }

    const QString& FieldName() const;
    // The name shown in column titles and looked up by the HTML export (the field name unless set).
    QString DisplayName() const;
    void SetDisplayLabel(const QString& label);
    FieldType DataType() const;
    int Size() const;
    int Index() const { return m_index; }

    bool IsNull() const;
    // Text of any type; an empty text for null. Dates as "dd.MM.yyyy", date-times as
    // "dd.MM.yyyy hh:mm:ss" (the date alone when the time is midnight).
    QString AsString() const;
    // Null gives 0; a text that is no integer raises.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    // Null gives 0; a text with "." or "," that is no number raises.
    double AsFloat() const;
    bool AsBoolean() const;
    // Null gives an invalid date-time (the system's 0); a text that is no date raises.
    QDateTime AsDateTime() const;
    // The stored value (QString, qint64, double, bool, QDateTime, QTime, QByteArray); invalid for null.
    QVariant Value() const;

    // Setters need the row in edit or insert mode; a value that the field's type cannot hold raises.
    void SetAsString(const QString& text);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime& value);
    void SetValue(const QVariant& value);
    void Clear();

private:
    friend class ClientDataSet;
    DataField(ClientDataSet* set, int index)
        : m_set(set)
        , m_index(index)
    {
    }
    ClientDataSet* m_set = nullptr;
    int m_index = -1;
};

class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Format { Xml, XmlUtf8 };
    using Bookmark = qint64; // 0 = none

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // ---- Structure -------------------------------------------------------------------------------
    // Field definitions are set while the table is closed; CreateDataSet opens it empty with them.
    void AddFieldDef(const QString& name, FieldType type, int size = 0);
    void ClearFieldDefs();
    void CreateDataSet();
    const std::vector<FieldDef>& FieldDefs() const { return m_defs; }
    int FieldCount() const { return int(m_defs.size()); }
    DataField Field(int index);
    // Raises when the table has no such field; names are compared without regard to case.
    DataField FieldByName(const QString& name);
    // A null handle when the table has no such field.
    DataField FindField(const QString& name);
    QStringList GetFieldNames() const;

    // ---- Files -----------------------------------------------------------------------------------
    // Replaces structure and rows by the packet and opens the table at its first row. Raises with a
    // message naming the file when it is not a readable XML data packet; the table is then left closed.
    void LoadFromFile(const QString& file);
    void LoadFromBytes(const QByteArray& bytes, const QString& sourceName = {});
    // Writes the table as an XML data packet, replacing the file only once the whole text is written.
    // Raises when it cannot be written.
    void SaveToFile(const QString& file, Format format = Format::XmlUtf8);
    QByteArray SaveToBytes(Format format = Format::XmlUtf8) const;
    // The table keeps no change log: every posted change is already part of the data.
    void MergeChangeLog() { }
    bool LogChanges() const { return m_logChanges; }
    void SetLogChanges(bool on) { m_logChanges = on; }

    // ---- State and navigation --------------------------------------------------------------------
    bool Active() const { return m_state != State::Inactive; }
    State DataSetState() const { return m_state; }
    void Close();
    // Rows that pass the filter.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // 1-based number of the current row among the visible ones; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // Moves to the first visible row whose field equals the value (texts compared as they are).
    [[nodiscard]] bool Locate(const QString& fieldName, const QVariant& value);

    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark bookmark) const;
    // False, staying where it is, when the row is gone or filtered out.
    bool GotoBookmark(Bookmark bookmark);

    // ---- Editing ---------------------------------------------------------------------------------
    void Append(); // a new row at the end, in insert mode
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();

    // ---- Filter ----------------------------------------------------------------------------------
    // Conditions "Field=Value" (the value optionally in single quotes) joined by " and "; values are
    // compared as texts, without regard to case when FilterIgnoreCase is set. Anything else raises when
    // the filter is switched on.
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    void SetFilterIgnoreCase(bool on);

    // ---- Views -----------------------------------------------------------------------------------
    // While controls are disabled, views get no notice of changes; the last EnableControls tells them
    // to read the table again.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }
    // Values of a visible row without moving the cursor (for views).
    QVariant ValueAt(int visibleRow, int field) const;
    QString TextAt(int visibleRow, int field) const;

signals:
    // For views: the whole table changed (structure, load, filter, bulk changes).
    void tableReset();
    void rowChanged(int visibleRow);
    void rowInserted(int visibleRow);
    void rowRemoved(int visibleRow);
    void currentRowChanged(int visibleRow);

private:
    friend class DataField;
    struct Row
    {
        Bookmark id = 0;
        std::vector<QVariant> values;
    };
    struct Condition
    {
        int field = -1;
        QString value;
    };

    void requireActive() const;
    void requireEditing() const;
    int fieldIndex(const QString& name) const;
    void rebuildIndex();
    void rebuildVisible();
    bool passesFilter(const Row& row) const;
    void setCursor(int visibleRow);
    const Row* currentRow() const;
    Row* currentRow();
    QVariant convertForField(int field, const QVariant& value) const;
    void notifyReset();
    void notifyRow(void (ClientDataSet::*signal)(int), int visibleRow);

    std::vector<FieldDef> m_defs;
    QHash<QString, int> m_byName;
    QHash<int, QString> m_displayLabels;
    std::vector<Row> m_rows;
    std::vector<int> m_visible; // indexes into m_rows of the rows that pass the filter
    Bookmark m_nextId = 1;
    // The last number an AutoInc field was given.
    qint64 m_autoIncLast = 0;
    void numberAutoInc(Row& row);
    State m_state = State::Inactive;
    int m_cursor = -1; // index into m_visible
    bool m_eof = true;
    bool m_bof = true;
    Row m_editBackup;
    bool m_logChanges = true;
    QString m_filterText;
    bool m_filtered = false;
    bool m_filterIgnoreCase = false;
    std::vector<Condition> m_conditions;
    int m_controlsDisabled = 0;
    bool m_resetPending = false;
};
