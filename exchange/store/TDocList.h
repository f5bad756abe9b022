#pragma once

#include "FbParams.h"
#include "TDocument.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class FbConnection;
class FbTransaction;

// The document list: one SELECT on DOCS made of the data module's three pieces (columns and row limit,
// filter, order), run in the list task's worker and handed to the main thread through the ".docs" file.

// A filter condition beginning with "where" and the values of the named parameters it uses. Every value
// that is not a constant of the program is one of the parameters; nothing outside the program's own code
// ever becomes statement text.
struct TListCondition
{
    QString sql;
    QVariantMap params;
};

namespace DocList {

// The 18 columns of the list, in the order of the statement.
const QStringList& Columns();

// "first " + the limit when it is greater than 0, else empty.
QString Get_SelectTOPx(int recordsLimit);
// "SELECT ", the row limit and the columns "FROM DOCS a ".
QString SelectSQL(int recordsLimit);

// Own participant IDs (upper case) as parameters IDUSER1..n: ":IDUSER1, :IDUSER2".
QString OwnIdList(const QStringList& ids, QVariantMap& params);
// The condition of the data module's creation: addressed to one of the own participants.
TListCondition RecipientCondition(const QStringList& ids);
// The inbox of the start timer: the recipient condition with the type filter of the list.
TListCondition InboxCondition(const QStringList& ids);

// The filter tree's nodes (0 "Входящие" .. 10 "Удаленные"); `now` is local time, day bounds are the UTC
// midnights of its dates. An index outside 0-10 gives an empty condition (the caller keeps its filter).
TListCondition FilterCondition(int index, const QStringList& ids, const QDateTime& now);
// The documents of one folder.
TListCondition FolderCondition(int folderId);

// An order text is a comma-separated list of list columns, each optionally followed by DESC or ASC;
// nothing else may stand after "order by".
bool IsValidOrderText(const QString& order);
// The order text of the sort-marked columns: "FIELD DESC" or "FIELD", joined by ", "; false for a field
// that is not a list column.
struct SortColumn
{
    QString field;
    bool descending = false;
};
bool OrderText(const QList<SortColumn>& columns, QString& order);

// The indexes the grid's sorts read their first rows by, each column in both directions (the engine walks an
// index one way only; the author's ascending order has the filter index that begins with it): without them
// every click on a title sorts the whole filter's rows. Texts longer than an index key may be (the names and the
// organisations) are indexed by their first characters, `SortPrefix`, which the sort of such a column uses.
struct SortIndex
{
    QString name;
    QString statement;
};
const QList<SortIndex>& SortIndexes();
// Indexes an earlier version built for the list that another index now serves: a database that has them
// loses them at the next start's index building.
const QStringList& RetiredIndexes();
// The first characters of a long text column, as its index holds them; empty for another column.
QString SortPrefix(const QString& field);

} // namespace DocList

// A query result as the hand-over file carries it: named columns, typed values (invalid = null).
// Integers are qint64, scaled numbers their exact decimal text, timestamps QDateTime (UTC).
class TDocsTable
{
public:
    // The type a column's values have, as the first value that is not null shows it.
    enum class Type : quint8 { Text = 1, Integer = 2, Timestamp = 4, Double = 5, Date = 6, Bytes = 7 };
    struct Column
    {
        QString name;
        Type type = Type::Text;
    };

    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;

    int ColumnIndex(const QString& name) const;
    int RowCount() const { return int(rows.size()); }
    const QVariant& Value(int row, int column) const { return rows[row][column]; }
    void Clear();

    // Reads the binary form of the hand-over file; false with a reason for anything that is not a whole
    // such file (a cut one included), the table then untouched.
    [[nodiscard]] bool Read(QIODevice& in, QString& error);
    // The same from the bytes themselves (a mapped file): no device call for every value.
    [[nodiscard]] bool Read(QByteArrayView bytes, QString& error);
    // The whole table in that form (tests, copies).
    QByteArray Serialize() const;
    [[nodiscard]] bool Deserialize(const QByteArray& bytes, QString& error);
};

// Writes the hand-over file's binary form row by row, so a list is never held twice: a marker, the
// column names, each row as one tagged value per column, and an end mark with the row count, by which a
// reader tells a whole file from a cut one. The layout is QDataStream's, little-endian.
class TDocsFileWriter
{
public:
    explicit TDocsFileWriter(QIODevice& out);
    void Begin(const QStringList& columnNames);
    void Row(const std::vector<QVariant>& values);
    // False when the device refused a write.
    bool End();

private:
    template <typename T> void number(T x);
    void text(const QString& x);
    void bytes(const QByteArray& x);
    void value(const QVariant& v);
    void flush();

    QIODevice& m_device;
    QByteArray m_piece;
    quint32 m_rows = 0;
    bool m_failed = false;
};

// Copies one list row into a document record: GUIDs upper-cased, the fields the list does not carry
// (paths, date text, size, SHA-1, STATUS, the two flags) left as the caller set them. False for a row
// that does not exist; the record is then untouched.
bool Get_DocumentInfoFromRow(const TDocsTable& table, int row, TDocument& document);

// What the main thread hands to the list task: a copy of everything the query needs, so the worker never
// reads the data module.
struct TDocListRequest
{
    QString select;
    QString where;
    QVariantMap params;
    QString order;
    FbParams database;
    QString handOverFile;
};

// What the task hands back with its finish.
struct TDocListResult
{
    bool ok = false;
    // The hand-over file holds a list of this load (new, or the previous one run again).
    bool written = false;
    QString error;
    QString order;
};

Q_DECLARE_METATYPE(TDocListRequest)
Q_DECLARE_METATYPE(TDocListResult)

// The worker side of the list load: a read connection of the worker's own (the main thread's read
// connection serves its lookups at the same time) and the statement of the last load, run again when a
// new one fails. The connection stays open between loads; Close, from any thread, waits for a load that
// runs and lets the next one open it again.
class TDocListLoader
{
public:
    TDocListLoader();
    ~TDocListLoader();
    TDocListLoader(const TDocListLoader&) = delete;
    TDocListLoader& operator=(const TDocListLoader&) = delete;

    // Runs the request's statement and writes the whole result to the hand-over file. On a failure with
    // `restore`, the previous statement is run again and its result written, so the file keeps a valid
    // list. True when the new statement was written.
    [[nodiscard]] bool RequestData(const TDocListRequest& request, bool restore, QString& error);

    // The statement (and its values) that the file now holds.
    QString LastStatement() const { return m_lastSql; }
    // The last RequestData wrote the file (the new list or the previous one again).
    bool FileWritten() const { return m_written; }

    void Close();

private:
    // The totals read from the files of rows stored without one, by the file's GUID: a stored body never
    // changes, so each is read once a run and not again at every load of the list.
    QHash<QString, QString> m_fileTotals;
    void closeConnection();
    [[nodiscard]] bool ensureConnection(const FbParams& params, QString& error);
    // Runs the request (its statement text is `sql`) and writes the result to its hand-over file.
    [[nodiscard]] bool runAndSave(const TDocListRequest& request, const QString& sql, QString& error);
    // An ordered list: the keys sorted first, then the rows of the keys read in that order.
    [[nodiscard]] bool runOrdered(FbTransaction& tr, const TDocListRequest& request,
        std::vector<std::vector<QVariant>>& rows, QStringList& names, QString& error);
    // An order by one long text column alone.
    struct TextKey
    {
        QString field;
        bool descending = false;
    };
    static std::optional<TextKey> longTextKeyOf(const QString& order);
    // The keys of such an order, sorted by the text's first characters and put right where those leave
    // documents in doubt.
    [[nodiscard]] bool sortByPrefix(FbTransaction& tr, const TDocListRequest& request, const QString& head,
        const TextKey& key, QStringList& guids, QString& error);
    // The whole rows of such an order read off the index of the first characters, put right where those
    // leave documents in doubt; `used` false (nothing read) when the engine would sort them instead.
    [[nodiscard]] bool readByPrefix(FbTransaction& tr, const TDocListRequest& request, const TextKey& key,
        std::vector<std::vector<QVariant>>& rows, QStringList& names, bool& used, QString& error);
    struct PrefixKey
    {
        QString guid;
        QString prefix;
        // The text goes on past its first characters.
        bool cut = false;
    };
    // The key of a text as the index of its first characters holds it.
    static PrefixKey prefixKeyOf(const QString& guid, const QString& text);
    // Keys in the order of their first characters put in the order of their whole texts.
    [[nodiscard]] bool refineByPrefix(FbTransaction& tr, const TDocListRequest& request, const TextKey& key,
        std::vector<PrefixKey>& keys, QString& error);

    std::mutex m_lock;
    std::unique_ptr<FbConnection> m_read;
    QString m_lastSql;
    TDocListRequest m_lastRequest;
    bool m_written = false;
};

// The hand-over file: the executable's path with ".docs".
QString DocsHandOverFile();
