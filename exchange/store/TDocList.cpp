#include "TDocList.h"

#include "AppPaths.h"
#include "DocKinds.h"
#include "ExactDecimal.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDocInfo.h"
#include "TDocumentStore.h"
#include "Unit_Const.h"
#include "Unit_Log.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// Whatever the list shows comes from these columns and nowhere else.
const QStringList kColumns = {u"DT_SEND"_s, u"DT_STATUS"_s, u"ID_STATUS"_s, u"ID_AUTHOR"_s, u"ID_RECIPIENT"_s,
    u"AUTHORORGANIZATION"_s, u"RECIPIENTORGANIZATION"_s, u"DOCNAME"_s, u"DOCNUMBER"_s, u"FILENAME"_s, u"FILETYPE"_s,
    u"FILEGUID"_s, u"PARENTFILEGUID"_s, u"PARENTFILETYPE"_s, u"ID_FOLDER"_s, u"SUMMA"_s, u"USERVIEWDOC"_s, u"STATUS"_s};

// The UTC midnight of the moment's date, as the list compares send times.
QDateTime dayBound(const QDateTime& localMoment)
{
    return QDateTime(localMoment.toUTC().date(), QTime(0, 0), Qt::UTC);
}

} // namespace

namespace DocList {

const QStringList& Columns()
{
    return kColumns;
}

QString Get_SelectTOPx(int recordsLimit)
{
    return recordsLimit > 0 ? u"first "_s + QString::number(recordsLimit) : QString();
}

QString SelectSQL(int recordsLimit)
{
    return u"SELECT "_s + Get_SelectTOPx(recordsLimit)
        + u" a.DT_SEND, a.DT_STATUS, a.ID_STATUS, a.ID_AUTHOR, a.ID_RECIPIENT, "_s
        + u"a.AUTHORORGANIZATION, a.RECIPIENTORGANIZATION, a.DOCNAME, a.DOCNUMBER, a.FILENAME, "_s
        + u"a.FILETYPE, a.FILEGUID, a.PARENTFILEGUID, a.PARENTFILETYPE, a.ID_FOLDER, a.SUMMA, a.UserViewDoc, "_s
        + u"a.STATUS FROM DOCS a "_s;
}

QString OwnIdList(const QStringList& ids, QVariantMap& params)
{
    QStringList placeholders;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString name = u"IDUSER"_s + QString::number(i + 1);
        placeholders << u':' + name;
        params.insert(name, ids[i].toUpper());
    }
    return placeholders.join(u", "_s);
}

TListCondition RecipientCondition(const QStringList& ids)
{
    TListCondition c;
    c.sql = u"where (a.ID_RECIPIENT in ("_s + OwnIdList(ids, c.params) + u")) "_s;
    return c;
}

TListCondition InboxCondition(const QStringList& ids)
{
    TListCondition c = RecipientCondition(ids);
    c.sql += FileTypeFilter();
    return c;
}

TListCondition FilterCondition(int index, const QStringList& ids, const QDateTime& now)
{
    TListCondition c;
    if (index < 0 || index > 10)
        return c;
    const QString own = OwnIdList(ids, c.params);
    const QString notDeleted = u"(a.ID_FOLDER > -1)"_s;
    const QString recipient = u"(a.ID_RECIPIENT in ("_s + own + u"))"_s;
    const QString author = u"(a.ID_AUTHOR in ("_s + own + u"))"_s;
    const QString types = u" "_s + FileTypeFilter();
    const QString today = u"(a.DT_SEND >= :DT1)"_s;
    const QString yesterday = u"(a.DT_SEND between :DT1 and :DT2)"_s;
    const QDateTime todayBound = dayBound(now);
    const QDateTime yesterdayBound = dayBound(now.addDays(-1));
    const QDateTime weekBound = dayBound(now.addDays(-7));

    // The inbox's nodes (0-3) and the outbox's (5-8) are the same four: every document, today's, yesterday's
    // and the last week's, of the own participants as recipients or as authors.
    const auto ownNode = [&](int node, const QString& party) {
        const QString since[] = {QString(), today, yesterday, today};
        c.sql = u"where "_s + notDeleted + u" and "_s + party + (node ? u" and "_s + since[node] : QString()) + types;
        if (node == 1)
            c.params.insert(u"DT1"_s, todayBound);
        if (node == 2) {
            c.params.insert(u"DT1"_s, yesterdayBound);
            c.params.insert(u"DT2"_s, todayBound);
        }
        if (node == 3)
            c.params.insert(u"DT1"_s, weekBound);
    };
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        ownNode(index, recipient);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        ownNode(index - 5, author);
        break;
    case 4:
        // Seller titles waiting for the user's answer and the informal files that ask for a signature.
        c.sql = u"where "_s + notDeleted + u" and "_s + recipient + u" and (a.ID_STATUS = 5) and (a.FILETYPE in ("_s
            + DocKinds::CodeList(DocKinds::AwaitsUser) + u"))"_s;
        break;
    case 9:
        c.sql = u"where (a.DT_SEND is null) and "_s + author + types;
        break;
    case 10:
        c.params.clear();
        c.sql = u"where (a.ID_FOLDER = -1)"_s + types;
        break;
    }
    return c;
}

TListCondition FolderCondition(int folderId)
{
    TListCondition c;
    c.sql = u"where (a.ID_FOLDER = :ID_FOLDER)"_s;
    c.params.insert(u"ID_FOLDER"_s, folderId);
    return c;
}

bool IsValidOrderText(const QString& order)
{
    if (order.trimmed().isEmpty())
        return true;
    static const QRegularExpression item(
        u"^\\s*(?:a\\.)?([A-Za-z_]+)(?:\\s+(asc|desc))?\\s*$"_s, QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : order.split(u',')) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch() || !kColumns.contains(m.captured(1), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool OrderText(const QList<SortColumn>& columns, QString& order)
{
    QStringList items;
    for (const SortColumn& column : columns) {
        if (!kColumns.contains(column.field, Qt::CaseInsensitive))
            return false;
        items << (column.descending ? column.field + u" DESC"_s : column.field);
    }
    order = items.join(u", "_s);
    return true;
}

// The engine sorts a text by its whole declared length (up to 8000 bytes a row for "DOCNAME"), and no index key
// may be that long (a quarter of the 8 KB page): these columns are sorted by their first characters, by an
// index on them, and only where those leave documents in doubt by the whole text.
constexpr int kPrefixChars = 120;
const QStringList kPrefixColumns = {u"DOCNAME"_s, u"AUTHORORGANIZATION"_s, u"RECIPIENTORGANIZATION"_s};

QString SortPrefix(const QString& field)
{
    const QString upper = field.toUpper();
    if (!kPrefixColumns.contains(upper))
        return QString();
    return u"CAST(SUBSTRING(a."_s + upper + u" FROM 1 FOR "_s + QString::number(kPrefixChars) + u") AS VARCHAR("_s
        + QString::number(kPrefixChars) + u"))"_s;
}

const QList<SortIndex>& SortIndexes()
{
    static const QList<SortIndex> indexes = [] {
        QList<SortIndex> list;
        for (const QString& field : kColumns) {
            // The list never sorts by these; the newest first has its index in the schema.
            if (field == u"FILETYPE"_s || field == u"FILEGUID"_s || field == u"PARENTFILEGUID"_s
                || field == u"PARENTFILETYPE"_s || field == u"ID_FOLDER"_s || field == u"STATUS"_s)
                continue;
            QString key = u"("_s + field + u")"_s;
            if (kPrefixColumns.contains(field))
                key = u"COMPUTED BY ("_s + SortPrefix(field).replace(u"a."_s, QString()) + u")"_s;
            // Names have at most 31 characters.
            const QString base = u"IDX_DOCS_"_s + QString(field).replace(u"ORGANIZATION"_s, u"ORG"_s);
            const QString ascending = base + (field == u"DT_SEND"_s ? u"_ASC"_s : QString());
            // The author's ascending order is read off IDX_USERS_FILETYPE, which begins with it: every index
            // costs each stored document one more page written before its commit returns.
            if (field != u"ID_AUTHOR"_s)
                list.append({ascending, u"CREATE INDEX "_s + ascending + u" ON DOCS "_s + key});
            if (field != u"DT_SEND"_s) {
                const QString descending = base + u"_DESC"_s;
                list.append({descending, u"CREATE DESCENDING INDEX "_s + descending + u" ON DOCS "_s + key});
            }
        }
        return list;
    }();
    return indexes;
}

const QStringList& RetiredIndexes()
{
    static const QStringList names = {u"IDX_DOCS_ID_AUTHOR"_s};
    return names;
}

} // namespace DocList

// ---- TDocsTable ------------------------------------------------------------------------------------------

namespace {

constexpr quint32 kMagic = 0x51564443; // "QVDC"
constexpr quint16 kVersion = 2;
constexpr quint8 kRowMark = 1;
constexpr quint8 kEndMark = 0;
// The length a null text or byte string is written with, as QDataStream writes it.
constexpr quint32 kNullSize = 0xffffffff;

// The form TDocsFileWriter writes, read straight from its bytes (QDataStream's little-endian layout of the
// few types the file carries). A list of 5,000 rows is 90,000 values, and a device call for each of them
// cost more than the query that found the rows.
class BytesReader
{
public:
    explicit BytesReader(QByteArrayView bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    bool ok() const { return m_ok; }

    template <typename T> T number()
    {
        if (!has(sizeof(T)))
            return T {};
        const T x = qFromLittleEndian<T>(m_at);
        m_at += sizeof(T);
        return x;
    }

    QString text()
    {
        const quint32 size = number<quint32>();
        if (size == kNullSize || !m_ok)
            return QString();
        if (size % 2 != 0 || !has(size)) {
            m_ok = false;
            return QString();
        }
        QString x(qsizetype(size / 2), Qt::Uninitialized);
        qFromLittleEndian<quint16>(m_at, size / 2, x.data());
        m_at += size;
        return x;
    }

    QByteArray bytes()
    {
        const quint32 size = number<quint32>();
        if (size == kNullSize || !m_ok || !has(size))
            return QByteArray();
        QByteArray x(m_at, qsizetype(size));
        m_at += size;
        return x;
    }

private:
    bool has(size_t count)
    {
        if (m_ok && size_t(m_end - m_at) >= count)
            return true;
        m_ok = false;
        return false;
    }

    const char* m_at;
    const char* m_end;
    bool m_ok = true;
};

// False for a tag that names no type.
bool readValue(BytesReader& in, quint8 tag, QVariant& value)
{
    using Type = TDocsTable::Type;
    switch (Type(tag)) {
    case Type::Integer:
        value = in.number<qint64>();
        return true;
    case Type::Timestamp:
        value = QDateTime::fromMSecsSinceEpoch(in.number<qint64>(), Qt::UTC);
        return true;
    case Type::Double:
        value = std::bit_cast<double>(in.number<quint64>());
        return true;
    case Type::Date:
        value = QDate::fromJulianDay(in.number<qint64>());
        return true;
    case Type::Bytes:
        value = in.bytes();
        return true;
    case Type::Text:
        value = in.text();
        return true;
    }
    return false;
}

} // namespace

// The file goes to its device in pieces of this size: a large list is never held twice, and the device is
// not called for every value.
constexpr qsizetype kWritePiece = 64 * 1024;

TDocsFileWriter::TDocsFileWriter(QIODevice& out)
    : m_device(out)
{
    m_piece.reserve(kWritePiece + 4096);
}

template <typename T> void TDocsFileWriter::number(T x)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(x, bytes);
    m_piece.append(bytes, sizeof(T));
}

void TDocsFileWriter::text(const QString& x)
{
    if (x.isNull()) {
        number<quint32>(kNullSize);
        return;
    }
    number<quint32>(quint32(x.size() * 2));
    const qsizetype at = m_piece.size();
    m_piece.resize(at + x.size() * 2);
    qToLittleEndian<quint16>(x.constData(), x.size(), m_piece.data() + at);
}

void TDocsFileWriter::bytes(const QByteArray& x)
{
    if (x.isNull()) {
        number<quint32>(kNullSize);
        return;
    }
    number<quint32>(quint32(x.size()));
    m_piece.append(x);
}

void TDocsFileWriter::value(const QVariant& v)
{
    using Type = TDocsTable::Type;
    if (!v.isValid()) {
        number<quint8>(0);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        number<quint8>(quint8(Type::Integer));
        number<qint64>(v.toLongLong());
        break;
    case QMetaType::QDateTime:
        number<quint8>(quint8(Type::Timestamp));
        number<qint64>(v.toDateTime().toMSecsSinceEpoch());
        break;
    case QMetaType::Double:
        number<quint8>(quint8(Type::Double));
        number<quint64>(std::bit_cast<quint64>(v.toDouble()));
        break;
    case QMetaType::QDate:
        number<quint8>(quint8(Type::Date));
        number<qint64>(v.toDate().toJulianDay());
        break;
    case QMetaType::QByteArray:
        number<quint8>(quint8(Type::Bytes));
        bytes(v.toByteArray());
        break;
    default:
        number<quint8>(quint8(Type::Text));
        text(v.toString());
        break;
    }
}

void TDocsFileWriter::flush()
{
    if (!m_failed && !m_piece.isEmpty() && m_device.write(m_piece) != m_piece.size())
        m_failed = true;
    m_piece.clear();
}

void TDocsFileWriter::Begin(const QStringList& columnNames)
{
    number<quint32>(kMagic);
    number<quint16>(kVersion);
    number<quint32>(quint32(columnNames.size()));
    for (const QString& name : columnNames)
        text(name);
}

void TDocsFileWriter::Row(const std::vector<QVariant>& values)
{
    number<quint8>(kRowMark);
    for (const QVariant& v : values)
        value(v);
    ++m_rows;
    if (m_piece.size() >= kWritePiece)
        flush();
}

bool TDocsFileWriter::End()
{
    number<quint8>(kEndMark);
    number<quint32>(m_rows);
    flush();
    return !m_failed;
}

int TDocsTable::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TDocsTable::Clear()
{
    columns.clear();
    rows.clear();
}

bool TDocsTable::Read(QIODevice& device, QString& error)
{
    return Read(QByteArrayView(device.readAll()), error);
}

bool TDocsTable::Read(QByteArrayView bytes, QString& error)
{
    const QString damaged = u"Список документов поврежден"_s;
    BytesReader in(bytes);
    const quint32 magic = in.number<quint32>();
    const quint16 version = in.number<quint16>();
    const quint32 columnCount = in.number<quint32>();
    if (!in.ok() || magic != kMagic || version != kVersion || columnCount > 1000) {
        error = u"Файл не является списком документов этой программы"_s;
        return false;
    }
    std::vector<Column> cols(columnCount);
    std::vector<bool> typed(columnCount, false);
    for (Column& c : cols)
        c.name = in.text();
    std::vector<std::vector<QVariant>> data;
    for (;;) {
        const quint8 mark = in.number<quint8>();
        if (!in.ok() || (mark != kRowMark && mark != kEndMark)) {
            error = damaged;
            return false;
        }
        if (mark == kEndMark)
            break;
        std::vector<QVariant> row(columnCount);
        for (quint32 i = 0; i < columnCount; ++i) {
            const quint8 tag = in.number<quint8>();
            if (tag == 0)
                continue;
            if (!readValue(in, tag, row[i])) {
                error = damaged;
                return false;
            }
            if (!typed[i]) {
                cols[i].type = Type(tag);
                typed[i] = true;
            }
        }
        if (!in.ok()) {
            error = damaged;
            return false;
        }
        data.push_back(std::move(row));
    }
    const quint32 count = in.number<quint32>();
    if (!in.ok() || count != data.size()) {
        error = damaged;
        return false;
    }
    columns = std::move(cols);
    rows = std::move(data);
    return true;
}

QByteArray TDocsTable::Serialize() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDocsFileWriter writer(buffer);
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    writer.Begin(names);
    for (const auto& row : rows)
        writer.Row(row);
    writer.End();
    return bytes;
}

bool TDocsTable::Deserialize(const QByteArray& bytes, QString& error)
{
    return Read(QByteArrayView(bytes), error);
}

bool Get_DocumentInfoFromRow(const TDocsTable& table, int row, TDocument& document)
{
    if (row < 0 || row >= table.RowCount())
        return false;
    const auto text = [&](const char16_t* name) {
        const int c = table.ColumnIndex(QString::fromUtf16(name));
        return c < 0 ? QString() : table.Value(row, c).toString();
    };
    const auto number = [&](const char16_t* name) {
        const int c = table.ColumnIndex(QString::fromUtf16(name));
        return c < 0 ? 0 : int(table.Value(row, c).toLongLong());
    };
    const auto moment = [&](const char16_t* name) {
        const int c = table.ColumnIndex(QString::fromUtf16(name));
        return c < 0 ? QDateTime() : table.Value(row, c).toDateTime();
    };
    document.FILEGUID = text(u"FILEGUID").toUpper();
    document.FILENAME = text(u"FILENAME");
    document.DOCNAME = text(u"DOCNAME");
    document.DOCNUMBER = text(u"DOCNUMBER");
    document.FILETYPE = DocKind::FromStored(number(u"FILETYPE"));
    document.PARENTFILETYPE = DocKind::FromStored(number(u"PARENTFILETYPE"));
    document.PARENTFILEGUID = text(u"PARENTFILEGUID").toUpper();
    document.ID_STATUS = number(u"ID_STATUS");
    document.ID_FOLDER = number(u"ID_FOLDER");
    document.AUTHORORGANIZATION = text(u"AUTHORORGANIZATION");
    document.ID_AUTHOR = text(u"ID_AUTHOR");
    document.ID_RECIPIENT = text(u"ID_RECIPIENT");
    document.RECIPIENTORGANIZATION = text(u"RECIPIENTORGANIZATION");
    document.SUMMA = text(u"SUMMA");
    document.DT_SEND = moment(u"DT_SEND");
    document.DT_STATUS = moment(u"DT_STATUS");
    document.USERVIEWDOC = text(u"USERVIEWDOC");
    return true;
}

// ---- TDocListLoader ----------------------------------------------------------------------------------------

QString DocsHandOverFile()
{
    return AppPaths::ExeSibling(u".docs"_s);
}

TDocListLoader::TDocListLoader() = default;

TDocListLoader::~TDocListLoader()
{
    Close();
}

void TDocListLoader::Close()
{
    std::lock_guard lock(m_lock);
    closeConnection();
}

void TDocListLoader::closeConnection()
{
    if (m_read)
        m_read->close();
    m_read.reset();
}

bool TDocListLoader::ensureConnection(const FbConnection::Params& params, QString& error)
{
    if (m_read && m_read->isOpen() && m_read->params().database == params.database)
        return true;
    closeConnection();
    auto connection = std::make_unique<FbConnection>();
    if (!connection->open(params, error))
        return false;
    m_read = std::move(connection);
    return true;
}

namespace {

void bindAll(FbStatement& st, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st.bind(it.key(), it.value());
}

// Texts the engine holds equal: it pads the shorter with blanks.
QStringView unpadded(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return QStringView(text).left(end);
}

bool fetchRows(FbStatement& st, std::vector<std::vector<QVariant>>& rows, QString& error)
{
    const int count = st.columnCount();
    while (st.next(error)) {
        std::vector<QVariant> row(count);
        for (int c = 0; c < count; ++c)
            row[c] = st.value(c);
        rows.push_back(std::move(row));
    }
    return error.isEmpty();
}

} // namespace

TDocListLoader::PrefixKey TDocListLoader::prefixKeyOf(const QString& guid, const QString& text)
{
    // The engine counts characters, not UTF-16 units: a character outside the first plane is one of them.
    qsizetype units = 0;
    for (int chars = 0; units < text.size() && chars < DocList::kPrefixChars; ++chars)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate() ? 2
                                                                                                                    : 1;
    return {guid, text.left(units), units < text.size()};
}

std::optional<TDocListLoader::TextKey> TDocListLoader::longTextKeyOf(const QString& order)
{
    static const QRegularExpression item(
        u"^\\s*(?:a\\.)?([A-Za-z_]+)(?:\\s+(asc|desc))?\\s*$"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = item.match(order);
    if (!m.hasMatch())
        return std::nullopt;
    const QString field = m.captured(1).toUpper();
    if (DocList::SortPrefix(field).isEmpty())
        return std::nullopt;
    return TextKey {field, m.captured(2).compare(u"desc"_s, Qt::CaseInsensitive) == 0};
}

bool TDocListLoader::sortByPrefix(FbTransaction& tr, const TDocListRequest& request, const QString& head,
    const TextKey& key, QStringList& guids, QString& error)
{
    const QString direction = key.descending ? u" DESC"_s : QString();
    std::vector<PrefixKey> keys;
    {
        FbStatement st(*m_read);
        const QString prefix = DocList::SortPrefix(key.field);
        const QString sql = head + u" a.FILEGUID, "_s + prefix + u", CHAR_LENGTH(a."_s + key.field + u") FROM DOCS a "_s
            + request.where + u" order by "_s + prefix + direction;
        if (!st.prepare(tr, sql, error))
            return false;
        bindAll(st, request.params);
        if (!st.open(tr, error))
            return false;
        while (st.next(error))
            keys.push_back(
                {st.value(0).toString(), st.value(1).toString(), st.value(2).toInt() > DocList::kPrefixChars});
        if (!error.isEmpty())
            return false;
    }
    if (!refineByPrefix(tr, request, key, keys, error))
        return false;
    for (const PrefixKey& k : keys)
        guids << k.guid;
    return true;
}

bool TDocListLoader::refineByPrefix(
    FbTransaction& tr, const TDocListRequest& request, const TextKey& key, std::vector<PrefixKey>& keys, QString& error)
{
    const QString direction = key.descending ? u" DESC"_s : QString();
    // Documents whose first characters agree stand together. Where one of them is longer than those
    // characters, the group is put in the order of the whole texts: every member of a group before the
    // last is among the keys read, and the last group, which the row limit may have cut, takes the first
    // ones of all the documents that agree with it.
    FbStatement refine(*m_read);
    bool prepared = false;
    for (size_t i = 0; i < keys.size();) {
        size_t j = i;
        bool cut = false;
        while (j < keys.size() && unpadded(keys[j].prefix) == unpadded(keys[i].prefix)) {
            cut = cut || keys[j].cut;
            ++j;
        }
        if (cut && (j - i > 1 || j == keys.size())) {
            if (!prepared) {
                QString where = request.where.trimmed();
                where = where.startsWith(u"where"_s, Qt::CaseInsensitive) ? u"where ("_s + where.mid(5) + u") and "_s
                                                                          : u"where "_s;
                const QString sql = u"SELECT FIRST (:QV_COUNT) a.FILEGUID FROM DOCS a "_s + where
                    + DocList::SortPrefix(key.field) + u" = :QV_PREFIX order by a."_s + key.field + direction;
                if (!refine.prepare(tr, sql, error))
                    return false;
                prepared = true;
            }
            bindAll(refine, request.params);
            refine.bind(u"QV_COUNT"_s, int(j - i));
            refine.bind(u"QV_PREFIX"_s, keys[i].prefix);
            if (!refine.open(tr, error))
                return false;
            size_t at = i;
            while (at < j && refine.next(error))
                keys[at++].guid = refine.value(0).toString();
            refine.closeCursor();
            if (!error.isEmpty())
                return false;
        }
        i = j;
    }
    return true;
}

bool TDocListLoader::readByPrefix(FbTransaction& tr, const TDocListRequest& request, const TextKey& key,
    std::vector<std::vector<QVariant>>& rows, QStringList& names, bool& used, QString& error)
{
    used = false;
    const QString direction = key.descending ? u" DESC"_s : QString();
    const QString prefix = DocList::SortPrefix(key.field);
    // The list's own statement: the text itself is among the list's columns, so its first characters and
    // whether it goes on past them are taken from the rows read.
    const QString sql = request.select + request.where + u" order by "_s + prefix + direction;
    FbStatement st(*m_read);
    if (!st.prepare(tr, sql, error))
        return false;
    static const QRegularExpression sorts(u"\\bSORT\\b"_s);
    const int textColumn = st.columnIndex(key.field);
    const int guidColumn = st.columnIndex(u"FILEGUID"_s);
    if (textColumn < 0 || guidColumn < 0 || st.plan().contains(sorts))
        return true;
    used = true;
    bindAll(st, request.params);
    if (!st.open(tr, error))
        return false;
    for (int c = 0; c < st.columnCount(); ++c)
        names << st.columnName(c);
    std::vector<std::vector<QVariant>> read;
    if (!fetchRows(st, read, error))
        return false;
    std::vector<PrefixKey> keys;
    keys.reserve(read.size());
    QHash<QString, size_t> byGuid;
    for (size_t r = 0; r < read.size(); ++r) {
        const QString guid = read[r][guidColumn].toString();
        keys.push_back(prefixKeyOf(guid, read[r][textColumn].toString()));
        byGuid.insert(guid, r);
    }
    if (!refineByPrefix(tr, request, key, keys, error))
        return false;
    // Mostly nothing moved; a document the refinement brought in from past the row limit is read by its key.
    FbStatement wide(*m_read);
    bool prepared = false;
    for (const PrefixKey& k : keys) {
        const auto it = byGuid.constFind(k.guid);
        if (it != byGuid.cend()) {
            rows.push_back(std::move(read[*it]));
            continue;
        }
        if (!prepared) {
            const int columns = request.select.indexOf(u" a.DT_SEND,"_s);
            if (!wide.prepare(tr, u"SELECT"_s + request.select.mid(columns) + u"where a.FILEGUID = :G"_s, error))
                return false;
            prepared = true;
        }
        wide.bind(u"G"_s, k.guid);
        if (!wide.open(tr, error) || !fetchRows(wide, rows, error))
            return false;
        wide.closeCursor();
    }
    return true;
}

bool TDocListLoader::runOrdered(FbTransaction& tr, const TDocListRequest& request,
    std::vector<std::vector<QVariant>>& rows, QStringList& names, QString& error)
{
    // The sort works on the order's values and the key alone: sorting whole rows moves every row's long
    // texts (the status, the names) through the sort, which takes seconds on a large table. The rows
    // shown are then read by their keys, in the order the sort gave.
    QStringList guids;
    const int from = request.select.indexOf(u" a.DT_SEND,"_s);
    const QString head = from < 0 ? u"SELECT "_s : request.select.left(from);
    if (const std::optional<TextKey> text = longTextKeyOf(request.order)) {
        // With the index of the first characters, the rows come as the index gives them.
        bool used = false;
        const bool ok = readByPrefix(tr, request, *text, rows, names, used, error);
        if (!ok || used)
            return ok;
        if (!sortByPrefix(tr, request, head, *text, guids, error))
            return false;
    } else {
        FbStatement keys(*m_read);
        const QString sql = head + u" a.FILEGUID FROM DOCS a "_s + request.where + u" order by "_s + request.order;
        if (!keys.prepare(tr, sql, error))
            return false;
        bindAll(keys, request.params);
        if (!keys.open(tr, error))
            return false;
        while (keys.next(error))
            guids << keys.value(0).toString();
        if (!error.isEmpty())
            return false;
    }
    // One prepared statement, run once for each key in the sort's order.
    const QString columns = request.select.mid(request.select.indexOf(u" a.DT_SEND,"_s));
    FbStatement wide(*m_read);
    if (!wide.prepare(tr, u"SELECT"_s + columns + u"where a.FILEGUID = :G"_s, error))
        return false;
    for (int c = 0; c < wide.columnCount(); ++c)
        names << wide.columnName(c);
    for (const QString& guid : std::as_const(guids)) {
        wide.bind(u"G"_s, guid);
        if (!wide.open(tr, error))
            return false;
        // A row deleted between the two reads is left out.
        if (!fetchRows(wide, rows, error))
            return false;
        wide.closeCursor();
    }
    return true;
}

namespace {

bool statesTotal(DocKind kind)
{
    switch (DocKinds::SummaryOf(kind)) {
    case DocKinds::Summary::Invoice:
    case DocKinds::Summary::UpdSeller:
    case DocKinds::Summary::LegacyAct:
    case DocKinds::Summary::LegacyTorg12:
    case DocKinds::Summary::Torg501:
        return true;
    default:
        return false;
    }
}

// The list's columns a row's total is completed by.
struct TotalColumns
{
    int summa = -1, type = -1, guid = -1, parent = -1, parentType = -1;
    bool complete() const { return summa >= 0 && type >= 0 && guid >= 0 && parent >= 0 && parentType >= 0; }
};

// A total of more whole digits than the column holds is stored as none: the list shows the total the document's
// cached file carries instead, and an answer, which shows its parent's total, the one of its parent's file. Only
// the kinds whose file states a total are read, and only for a row without one.
void totalFromFile(
    std::vector<QVariant>& row, const TotalColumns& at, const QString& cache, QHash<QString, QString>& known)
{
    if (!row[size_t(at.summa)].isNull())
        return;
    DocKind kind = DocKind::FromStored(row[size_t(at.type)].toInt());
    QString id = row[size_t(at.guid)].toString().trimmed().toUpper();
    const DocKind parentKind = DocKind::FromStored(row[size_t(at.parentType)].toInt());
    if (!statesTotal(kind) && DocKinds::IsParent(parentKind) && DocKinds::IsAnswerTo(kind, parentKind)) {
        kind = parentKind;
        id = row[size_t(at.parent)].toString().trimmed().toUpper();
    }
    if (!statesTotal(kind) || !IsValidGuid(id))
        return;
    QHash<QString, QString>::const_iterator found = known.constFind(id);
    if (found == known.constEnd()) {
        const QString file = cache + id + u".file"_s;
        // A file not in the cache (yet) is looked for again at the next load.
        if (!QFileInfo::exists(file))
            return;
        TDocInfo info;
        QString error;
        (void)GetDocNumSumInfo(kind, file, info, error);
        found = known.insert(id, ExactDecimal::Parse(info.Total) ? info.Total.trimmed() : QString());
    }
    if (!found->isEmpty())
        row[size_t(at.summa)] = *found;
}

} // namespace

bool TDocListLoader::runAndSave(const TDocListRequest& request, const QString& sql, QString& error)
{
    FbTransaction tr(*m_read, FbTransaction::Mode::ReadOnly);
    if (!tr.start(error))
        return false;
    XLog(u"Запрос к базе ... "_s + sql);
    std::vector<std::vector<QVariant>> ordered;
    QStringList names;
    FbStatement st(*m_read);
    // Only an order the engine sorts for goes the narrow way: one an index gives (the newest first) reads
    // the rows as they come and stops at the row limit, which the narrow way would only repeat. A long
    // text, which no index holds whole, always goes there.
    const bool listColumns = request.select.contains(u" a.DT_SEND,"_s);
    bool narrow = listColumns && longTextKeyOf(request.order).has_value();
    if (!narrow) {
        if (!st.prepare(tr, sql, error))
            return false;
        static const QRegularExpression sorts(u"\\bSORT\\b"_s);
        narrow = !request.order.trimmed().isEmpty() && listColumns && st.plan().contains(sorts);
    }
    if (narrow) {
        if (!runOrdered(tr, request, ordered, names, error))
            return false;
    } else {
        bindAll(st, request.params);
        if (!st.open(tr, error))
            return false;
        for (int c = 0; c < st.columnCount(); ++c)
            names << st.columnName(c);
    }
    XLog(u"Запрос к базе выполнен.."_s);

    // Rows go to the file under a temporary name renamed into place at the end, so the main thread never
    // reads half a list and a failed write keeps the previous file; an unordered list goes as it comes, so
    // it is never held twice. The file is rewritten at every load: it need not survive a power cut, and is
    // not forced to the disk.
    const QString file = request.handOverFile;
    const QString part = file + u".part"_s;
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = u"Нет доступа на запись в файл: "_s + part;
        return false;
    }
    TDocsFileWriter writer(out);
    writer.Begin(names);
    const TotalColumns totals {int(names.indexOf(u"SUMMA"_s)), int(names.indexOf(u"FILETYPE"_s)),
        int(names.indexOf(u"FILEGUID"_s)), int(names.indexOf(u"PARENTFILEGUID"_s)),
        int(names.indexOf(u"PARENTFILETYPE"_s))};
    const QString cache = totals.complete() ? TDocumentStore::GetStorageDir() : QString();
    auto complete = [&](std::vector<QVariant>& row) {
        if (!cache.isEmpty())
            totalFromFile(row, totals, cache, m_fileTotals);
    };
    if (narrow) {
        for (auto& row : ordered) {
            complete(row);
            writer.Row(row);
        }
    } else {
        const int count = st.columnCount();
        std::vector<QVariant> row(count);
        while (st.next(error)) {
            for (int c = 0; c < count; ++c)
                row[c] = st.value(c);
            complete(row);
            writer.Row(row);
        }
    }
    const bool written = error.isEmpty() && writer.End() && out.flush();
    out.close();
    // The old list goes first: a rename onto an existing file makes the file system (ext4) write the new
    // one's data out at once, which costs more than the whole load. A failure in between leaves no file,
    // and the list shown stays.
    if (written)
        QFile::remove(file);
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        if (error.isEmpty())
            error = u"Ошибка при записи информации в файл: "_s + file + u" "_s + out.errorString();
        QFile::remove(part);
        return false;
    }
    XLog(u"Запрос к базе - экспорт ответа выполнен"_s);
    return true;
}

bool TDocListLoader::RequestData(const TDocListRequest& request, bool restore, QString& error)
{
    std::lock_guard lock(m_lock);
    error.clear();
    m_written = false;
    const QString previousSql = m_lastSql;
    TDocListRequest previous = m_lastRequest;
    previous.handOverFile = request.handOverFile;

    QString sql = request.select + request.where;
    if (!request.order.isEmpty())
        sql += u" order by "_s + request.order;
    XLog(u"Запрос: \r\n"_s + sql, u"SQL"_s);

    bool ok = false;
    if (!DocList::IsValidOrderText(request.order))
        error = u"Недопустимый порядок сортировки списка документов: "_s + request.order;
    else if (ensureConnection(request.database, error))
        ok = runAndSave(request, sql, error);

    if (ok) {
        m_written = true;
        m_lastSql = sql;
        m_lastRequest = request;
        XLog(u"Запрос к базе - успешно"_s);
    } else {
        XLog(u"Ошибка в запросе: \r\n"_s + error, u"SQL"_s);
        if (restore && !previousSql.isEmpty()) {
            QString second;
            if (!ensureConnection(request.database, second) || !runAndSave(previous, previousSql, second))
                error += u" Возобновление работы с базой после ошибки: "_s + second;
            else
                m_written = true;
        }
    }
    XLog(u"Запрос к базе завершён. "_s + error);
    return ok;
}
