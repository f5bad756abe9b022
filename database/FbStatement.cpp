/*
 * Runs one SQL statement against a Firebird attachment: text is prepared, parameters are bound,
 * the statement is executed or opened as a cursor, and rows are turned into QVariant values. The
 * order is prepare(), bind(), then execute(), or open() followed by next() until it returns false.
 * prepare() fixes the output layout that value(), isNull() and readBlob() later use to find fields
 * in one shared row buffer, which the next fetch overwrites. buildInput() describes the input
 * message by the types of the bound values and leaves conversion to the engine. Engine objects
 * belong to one attachment, so cleanup first asks whether that attachment still exists.
 */
#include "FbStatement.h"
#include "FbConnection.h"
#include "FbInternal.h"
#include "FbTransaction.h"

#include <QDateTime>
#include <QIODevice>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Firebird;

namespace {

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;
// Cap for text columns widened to UTF-8 in prepare(): 10 bytes of a non-UTF-8 charset become 40,
// while 10000 bytes would become 40000 and are held to 32765.
constexpr unsigned MaxVaryingLength = 32765;
// Piece size for blob traffic both ways, so a blob read from or written to a device is never held
// whole in memory by this code.
constexpr qint64 BlobChunk = 32768;

// Result of the placeholder scan: the text sent to the engine, and the names that let bindNamed()
// find positions.
struct Parsed
{
    QByteArray text;
    QStringList names; // one per placeholder in order; empty for "?"
};

// A digit cannot start a name, so a colon followed by a digit stays in the text as it is. Letters
// of any alphabet count.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Turns ":NAME" into "?" outside strings, quoted names and comments, remembering the order of names.
Parsed parseNamed(const QString& sql)
{
    Parsed parsed;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // A doubled quote needs no special case: 'it''s' is copied as two literals standing back
        // to back, so nothing inside is taken for a placeholder. A literal with no closing quote
        // runs to the end of the text and is left for the engine to report.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            // The loop adds one to i, so it is left on the last copied character. The other
            // branches that skip ahead do the same.
            i = stop - 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            // The line break itself is not part of the copied comment; the next pass copies it as
            // ordinary text, which keeps the comment closed.
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // Names are stored in upper case and repeated for repeated use: "A = :id OR B = :Id"
            // becomes "A = ? OR B = ?" with the names ID, ID, and one named bind fills both
            // positions.
            parsed.names << sql.mid(i + 1, j - i - 1).toUpper();
            out += u'?';
            i = j - 1;
        } else {
            // A plain "?" takes an empty name, so that index i in the names still matches
            // parameter i when both styles are mixed.
            if (c == u'?')
                parsed.names << QString();
            out += c;
        }
    }
    parsed.text = out.toUtf8();
    return parsed;
}

// Leaves colons alone, for text in which ":NAME" is not a parameter. prepare() fills the missing
// names with empty ones, so values are then bound by index.
Parsed parseRaw(const QString& sql)
{
    return {sql.toUtf8(), {}};
}

// Writes a scaled integer as exact decimal text, without passing through a double. A negative
// scale counts decimal places, a positive one appends zeros: 7 with scale 2 gives "700".
QString scaledText(qint64 value, int scale)
{
    if (scale >= 0) {
        QString text = QString::number(value);
        return scale == 0 ? text : text + QString(scale, u'0');
    }
    const bool negative = value < 0;
    // Work on the magnitude as text so that the smallest value survives.
    QString digits = QString::number(value);
    if (negative)
        digits.remove(0, 1);
    const int places = -scale;
    // Pads so that at least one digit stands before the point: 5 with scale -2 becomes "005" and
    // then "0.05". The sign is put back last, so -5 gives "-0.05".
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, u'0') + digits;
    QString text = digits.left(digits.size() - places) + u'.' + digits.right(places);
    return negative ? u'-' + text : text;
}

// Where and how one output field lies in the row buffer, copied from the metadata in prepare() so
// that reading a value needs no further metadata calls.
struct Column
{
    QString name;
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    // Set for columns declared as fixed-length CHAR, whose trailing spaces value() removes; those
    // of a VARCHAR are kept.
    bool trimPadding = false;
};

// One parameter's value, or a device to stream a blob from. The device is borrowed, not owned.
struct Binding
{
    QVariant value;
    QIODevice* device = nullptr;
    // Tells a parameter bound to NULL from one that was never bound; buildInput() accepts the
    // first and refuses the second.
    bool set = false;
};

// Decides what is sent as SQL NULL: an invalid variant, a null pointer, or an invalid date, time
// or timestamp. An empty string is not NULL and goes as empty text.
bool isNullValue(const QVariant& v)
{
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr)
        return true;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}

// The date and time are taken as they stand, with no time zone conversion; value() later returns
// the same digits marked as UTC. The engine counts time in ten-thousandths of a second, so 123 ms
// is passed as 1230.
ISC_TIMESTAMP encodeTimestamp(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    ISC_TIMESTAMP ts;
    ts.timestamp_date = FbInternal::util()->encodeDate(d.year(), d.month(), d.day());
    ts.timestamp_time = FbInternal::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    return ts;
}

} // namespace

// Holds the engine's interface pointers, which are owned here and must be released by hand,
// together with the bindings and row buffers. names, bindings and the input metadata share one
// index; columns follows the order of the output metadata.
struct FbStatement::Impl
{
    IStatement* statement = nullptr;
    IMessageMetadata* inputMeta = nullptr;
    IMessageMetadata* outputMeta = nullptr;
    IResultSet* cursor = nullptr;
    // Borrowed: the transaction that produced the current row. readBlob() needs it to open the
    // blob, so it must outlive the reading of that row.
    FbTransaction* cursorTransaction = nullptr;
    unsigned type = 0;
    bool hasCursor = false;
    bool rowValid = false;
    QStringList names;
    std::vector<Binding> bindings;
    std::vector<Column> columns;
    std::vector<unsigned char> inBuffer;
    std::vector<unsigned char> outBuffer;
    // Description of the current input message, made anew by buildInput() for each run. It stays
    // null when the statement has no parameters.
    IMessageMetadata* builtInput = nullptr;

    // Every placeholder of the name takes the binding; false when the statement has no such parameter.
    bool bindNamed(const QString& name, const Binding& binding)
    {
        const QString key = name.toUpper();
        bool found = false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i] != key)
                continue;
            // Guards against the text scan having found more placeholders than the engine reports
            // parameters.
            if (size_t(i) < bindings.size())
                bindings[size_t(i)] = binding;
            found = true;
        }
        return found;
    }

    void releaseInputMessage()
    {
        if (builtInput) {
            builtInput->release();
            builtInput = nullptr;
        }
    }

    void closeCursor()
    {
        // Cleared before the cursor is looked at, because execute() can leave a valid row and its
        // transaction behind without any cursor.
        rowValid = false;
        cursorTransaction = nullptr;
        if (!cursor)
            return;
        FbInternal::Status status;
        cursor->close(&status);
        // A successful close also gives up the interface, so it must be released by hand after a
        // failed close and not after a good one. The same rule applies to free() on a statement
        // and to close() and cancel() on a blob.
        if (status.failed())
            cursor->release();
        cursor = nullptr;
        cursorTransaction = nullptr;
    }

    // The attachment is gone: its objects are dropped with it, only our references remain.
    void abandon()
    {
        if (cursor)
            cursor->release();
        cursor = nullptr;
        cursorTransaction = nullptr;
        rowValid = false;
        if (statement)
            statement->release();
        // Must be null before reset() runs, or reset() would call free() on a statement whose
        // attachment no longer exists. reset() then drops just the metadata and the lists.
        statement = nullptr;
        reset();
    }

    void reset()
    {
        // The cursor goes before the statement it was opened from.
        closeCursor();
        releaseInputMessage();
        if (inputMeta)
            inputMeta->release();
        if (outputMeta)
            outputMeta->release();
        inputMeta = outputMeta = nullptr;
        if (statement) {
            FbInternal::Status status;
            statement->free(&status);
            if (status.failed())
                statement->release();
            statement = nullptr;
        }
        names.clear();
        bindings.clear();
        columns.clear();
        outBuffer.clear();
    }
};

FbStatement::FbStatement(FbConnection& connection)
    : m_connection(connection)
    , m_impl(std::make_unique<Impl>())
{
}

// Asks the connection whether it is still the same attachment, so the FbConnection object must
// outlive this statement.
FbStatement::~FbStatement()
{
    if (attachmentAlive())
        m_impl->reset();
    else
        m_impl->abandon();
}

// Being open is not enough: after a reconnect the connection is open again, but the statement
// belongs to the earlier attachment. The differing id reveals that.
bool FbStatement::attachmentAlive() const
{
    return m_connection.isOpen() && m_connection.attachId() == m_attachId;
}

bool FbStatement::prepare(FbTransaction& transaction, const QString& sql, QString& error, Syntax syntax)
{
    error.clear();
    // Whatever was prepared before is dropped first, so a failed prepare() leaves no older
    // statement that could be run by mistake.
    if (attachmentAlive())
        m_impl->reset();
    else
        m_impl->abandon();
    m_sql = sql;
    m_rowsAffected = 0;
    FbInternal::ConnectionHandle* connection = m_connection.handle();
    if (!connection || !transaction.handle()) {
        error = u"Нет подключения к базе данных или транзакция не начата"_s;
        return false;
    }
    const Parsed parsed = syntax == Syntax::NamedParameters ? parseNamed(sql) : parseRaw(sql);
    FbInternal::Status status;
    // The prefetch flag brings the metadata along with the prepare, sparing separate requests for
    // the type, flags and column descriptions read below.
    IStatement* statement = connection->attachment->prepare(&status, transaction.handle()->transaction,
        parsed.text.size(), parsed.text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    if (status.failed() || !statement) {
        error = status.text();
        m_connection.notify(TDbEvent::Error, error);
        return false;
    }
    Impl& d = *m_impl;
    // Recorded as soon as a statement exists, since attachmentAlive() compares against it when
    // choosing how to clean up.
    m_attachId = m_connection.attachId();
    d.statement = statement;
    d.type = statement->getType(&status);
    d.hasCursor = (statement->getFlags(&status) & IStatement::FLAG_HAS_CURSOR) != 0;
    d.inputMeta = statement->getInputMetadata(&status);
    IMessageMetadata* output = statement->getOutputMetadata(&status);
    if (status.failed()) {
        error = status.text();
        // The input metadata is already held by Impl and is released by reset(); the output
        // metadata is still a local pointer and has to be released here.
        if (output)
            output->release();
        m_impl->reset();
        return false;
    }
    const unsigned inputs = d.inputMeta->getCount(&status);
    d.bindings.resize(inputs);
    d.names = parsed.names;
    // Brings names up to the parameter count, so that buildInput() can index it for any parameter.
    while (d.names.size() < qsizetype(inputs))
        d.names << QString();

    // Text columns come back as UTF-8 varying text whatever their declared form.
    IMetadataBuilder* builder = output->getBuilder(&status);
    const unsigned count = output->getCount(&status);
    for (unsigned i = 0; i < count && !status.failed(); ++i) {
        // The lowest bit of a type code marks the field as nullable and is masked off before
        // comparing. Adding 1 when a type is set switches the mark on.
        const unsigned type = output->getType(&status, i) & ~1u;
        const unsigned charset = output->getCharSet(&status, i);
        // Binary text (OCTETS) keeps its declared form, because converting it to UTF-8 would alter
        // the bytes.
        if ((type == SQL_TEXT || type == SQL_VARYING) && charset != CharsetOctets) {
            const unsigned length = output->getLength(&status, i);
            builder->setType(&status, i, SQL_VARYING + 1);
            builder->setCharSet(&status, i, CharsetUtf8);
            // Lengths are in bytes and a UTF-8 character takes up to four of them, so text from
            // another charset gets four times the room.
            builder->setLength(&status, i, charset == CharsetUtf8 ? length : qMin(length * 4, MaxVaryingLength));
        }
    }
    if (!status.failed())
        d.outputMeta = builder->getMetadata(&status);
    builder->release();
    if (!status.failed() && d.outputMeta) {
        // Sized by the rebuilt metadata, not the original, since that is the layout the engine
        // will write.
        d.outBuffer.assign(d.outputMeta->getMessageLength(&status), 0);
        for (unsigned i = 0; i < count && !status.failed(); ++i) {
            Column column;
            // The alias is used, so "SELECT COUNT(*) AS N" is found as N. Upper case makes
            // columnIndex() independent of letter case.
            column.name = QString::fromUtf8(d.outputMeta->getAlias(&status, i)).toUpper();
            column.type = d.outputMeta->getType(&status, i) & ~1u;
            column.subType = d.outputMeta->getSubType(&status, i);
            column.length = d.outputMeta->getLength(&status, i);
            column.scale = d.outputMeta->getScale(&status, i);
            column.charset = d.outputMeta->getCharSet(&status, i);
            column.offset = d.outputMeta->getOffset(&status, i);
            column.nullOffset = d.outputMeta->getNullOffset(&status, i);
            // Read from the original metadata: the rebuilt one calls this column varying, and the
            // fact that it was fixed-length is gone there.
            column.trimPadding = (output->getType(&status, i) & ~1u) == SQL_TEXT;
            d.columns.push_back(column);
        }
    }
    output->release();
    if (status.failed()) {
        error = status.text();
        m_impl->reset();
        return false;
    }
    return true;
}

bool FbStatement::isPrepared() const
{
    return m_impl->statement != nullptr && attachmentAlive();
}

bool FbStatement::isSelect() const
{
    return m_impl->hasCursor;
}

QString FbStatement::plan() const
{
    if (!m_impl->statement || !attachmentAlive())
        return {};
    FbInternal::Status status;
    // The text belongs to the statement, so it is copied into a QString before returning.
    const char* text = m_impl->statement->getPlan(&status, false);
    if (status.failed() || !text)
        return {};
    return QString::fromUtf8(text).trimmed();
}

int FbStatement::parameterCount() const
{
    return int(m_impl->bindings.size());
}

bool FbStatement::hasParameter(const QString& name) const
{
    return m_impl->names.contains(name.toUpper());
}

// Indexes start at 0, and one out of range is ignored without notice. Bindings stay in place after
// a run, so a repeated statement needs just the changed values bound again.
void FbStatement::bind(int index, const QVariant& value)
{
    if (index < 0 || index >= parameterCount())
        return;
    m_impl->bindings[index] = Binding {value, nullptr, true};
}

bool FbStatement::bind(const QString& name, const QVariant& value)
{
    return m_impl->bindNamed(name, Binding {value, nullptr, true});
}

// The device is read later, in execute() or open(), from its current position to its end, so it
// must stay alive and open until then. Before a second run it has to be rewound or bound anew. A
// null source makes the parameter NULL.
void FbStatement::bindBlob(int index, QIODevice* source)
{
    if (index < 0 || index >= parameterCount())
        return;
    m_impl->bindings[index] = Binding {{}, source, true};
}

bool FbStatement::bindBlob(const QString& name, QIODevice* source)
{
    return m_impl->bindNamed(name, Binding {{}, source, true});
}

// Marks the parameters as not set, so the next run is refused until they are bound again.
void FbStatement::clearBindings()
{
    for (Binding& b : m_impl->bindings)
        b = Binding {};
}

namespace {

// Creates a blob in the given transaction, fills it from the device, or from bytes when there is
// no device, and returns its id. The blob must be closed successfully before a statement can use
// the id, so a failed close counts as a failed write.
bool writeBlob(IAttachment* attachment, ITransaction* transaction, ISC_QUAD* id, QIODevice* device,
    const QByteArray& bytes, QString& error)
{
    FbInternal::Status status;
    IBlob* blob = attachment->createBlob(&status, transaction, id, 0, nullptr);
    if (status.failed() || !blob) {
        error = status.text();
        return false;
    }
    if (device) {
        std::vector<char> chunk(BlobChunk);
        while (!status.failed()) {
            const qint64 got = device->read(chunk.data(), BlobChunk);
            if (got < 0) {
                error = device->errorString();
                // The cleanup has its own status, so that cancelling does not replace the error
                // already reported.
                FbInternal::Status ignore;
                blob->cancel(&ignore);
                if (ignore.failed())
                    blob->release();
                return false;
            }
            if (got == 0)
                break;
            blob->putSegment(&status, unsigned(got), chunk.data());
        }
    } else {
        for (qint64 pos = 0; pos < bytes.size() && !status.failed(); pos += BlobChunk) {
            const qint64 len = qMin(BlobChunk, bytes.size() - pos);
            blob->putSegment(&status, unsigned(len), bytes.constData() + pos);
        }
    }
    if (status.failed()) {
        error = status.text();
        FbInternal::Status ignore;
        blob->cancel(&ignore);
        if (ignore.failed())
            blob->release();
        return false;
    }
    blob->close(&status);
    if (status.failed()) {
        error = status.text();
        blob->release();
        return false;
    }
    return true;
}

} // namespace

// Works in two passes: the first describes the fields by the bound values and lets the builder
// compute the layout, the second writes the values at the offsets that resulted. Blobs are written
// during the second pass, so an error there can come after earlier blobs were created.
bool FbStatement::buildInput(FbTransaction& transaction, QString& error)
{
    Impl& d = *m_impl;
    d.releaseInputMessage();
    const unsigned count = unsigned(d.bindings.size());
    FbInternal::Status status;
    if (count == 0) {
        d.inBuffer.clear();
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        // Checked before anything is built or any blob written. An unnamed parameter is reported
        // by its position counted from 1.
        if (!d.bindings[i].set) {
            const QString& name = d.names[i];
            error = name.isEmpty() ? u"Не задано значение параметра %1"_s.arg(i + 1)
                                   : u"Не задано значение параметра %1"_s.arg(name);
            return false;
        }
    }
    // The message is described by what we hold; the engine converts to the declared types.
    IMetadataBuilder* builder = d.inputMeta->getBuilder(&status);
    // Keeps the converted bytes between the passes: their length shapes the message, and their
    // content is copied once the buffer exists.
    std::vector<QByteArray> texts(count);
    for (unsigned i = 0; i < count && !status.failed(); ++i) {
        const Binding& b = d.bindings[i];
        const unsigned declared = d.inputMeta->getType(&status, i) & ~1u;
        // The scale is zero because numbers are sent whole or as doubles: 5 bound to a
        // NUMERIC(9,2) goes as plain 5, and the engine makes it 5.00.
        auto setType = [&](unsigned type, unsigned length, int subType = 0, unsigned charset = 0) {
            builder->setType(&status, i, type + 1);
            builder->setSubType(&status, i, subType);
            builder->setScale(&status, i, 0);
            builder->setLength(&status, i, length);
            builder->setCharSet(&status, i, charset);
        };
        if (b.device) {
            setType(SQL_BLOB, sizeof(ISC_QUAD), declared == SQL_BLOB ? d.inputMeta->getSubType(&status, i) : 0);
            continue;
        }
        const QVariant& v = b.value;
        if (isNullValue(v)) {
            // A parameter as in "? IS NULL" has a type that carries no data, so an integer stands
            // in for it. Other NULLs keep the declared type.
            if (declared == SQL_NULL)
                setType(SQL_LONG, sizeof(ISC_LONG));
            else
                builder->setType(&status, i, declared + 1);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            // A column that is not BOOLEAN receives the flag as the integer 1 or 0.
            if (declared == SQL_BOOLEAN)
                setType(SQL_BOOLEAN, 1);
            else
                setType(SQL_INT64, sizeof(ISC_INT64));
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            setType(SQL_INT64, sizeof(ISC_INT64));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            setType(SQL_DOUBLE, sizeof(double));
            break;
        case QMetaType::QDateTime:
            setType(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
            break;
        case QMetaType::QDate:
            setType(SQL_TYPE_DATE, sizeof(ISC_DATE));
            break;
        case QMetaType::QTime:
            setType(SQL_TYPE_TIME, sizeof(ISC_TIME));
            break;
        case QMetaType::QByteArray:
            texts[i] = v.toByteArray();
            if (declared == SQL_BLOB)
                setType(SQL_BLOB, sizeof(ISC_QUAD), d.inputMeta->getSubType(&status, i));
            else
                setType(SQL_VARYING, qMax<unsigned>(1, texts[i].size()), 0, CharsetOctets);
            break;
        default:
            // Strings and all types not listed travel as UTF-8 text for the engine to parse, so
            // decimal text such as "12.50", the form value() returns for scaled numbers, can be
            // bound without loss.
            texts[i] = v.toString().toUtf8();
            if (declared == SQL_BLOB)
                setType(SQL_BLOB, sizeof(ISC_QUAD), d.inputMeta->getSubType(&status, i));
            else
                setType(SQL_VARYING, qMax<unsigned>(1, texts[i].size()), 0, CharsetUtf8);
            break;
        }
    }
    if (!status.failed())
        d.builtInput = builder->getMetadata(&status);
    builder->release();
    if (status.failed() || !d.builtInput) {
        error = status.text();
        return false;
    }
    IMessageMetadata* meta = d.builtInput;
    d.inBuffer.assign(meta->getMessageLength(&status), 0);
    unsigned char* buffer = d.inBuffer.data();
    IAttachment* attachment = m_connection.handle()->attachment;
    for (unsigned i = 0; i < count && !status.failed(); ++i) {
        const Binding& b = d.bindings[i];
        unsigned char* field = buffer + meta->getOffset(&status, i);
        auto* null = reinterpret_cast<ISC_SHORT*>(buffer + meta->getNullOffset(&status, i));
        const unsigned type = meta->getType(&status, i) & ~1u;
        // The device is tested first because a blob binding has an invalid variant as its value,
        // which would otherwise count as NULL.
        if (!b.device && isNullValue(b.value)) {
            *null = -1;
            continue;
        }
        *null = 0;
        const QVariant& v = b.value;
        switch (type) {
        case SQL_BOOLEAN:
            *field = v.toBool() ? 1 : 0;
            break;
        case SQL_INT64: {
            const ISC_INT64 x = v.toLongLong();
            // Fields are written with memcpy, and read that way in value(), so the code does not
            // depend on how the buffer aligns them.
            std::memcpy(field, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(field, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP x = encodeTimestamp(v.toDateTime());
            std::memcpy(field, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate date = v.toDate();
            const ISC_DATE x = FbInternal::util()->encodeDate(date.year(), date.month(), date.day());
            std::memcpy(field, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime time = v.toTime();
            const ISC_TIME x
                = FbInternal::util()->encodeTime(time.hour(), time.minute(), time.second(), time.msec() * 10);
            std::memcpy(field, &x, sizeof x);
            break;
        }
        case SQL_VARYING: {
            const QByteArray& text = texts[i];
            const ISC_USHORT len = ISC_USHORT(text.size());
            std::memcpy(field, &len, sizeof len);
            std::memcpy(field + sizeof len, text.constData(), text.size());
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            // The message holds just the id of the blob; its content goes to the engine here, in
            // the same transaction the statement will run in.
            if (!writeBlob(attachment, transaction.handle()->transaction, &id, b.device, texts[i], error))
                return false;
            std::memcpy(field, &id, sizeof id);
            break;
        }
        default:
            break;
        }
    }
    if (status.failed()) {
        error = status.text();
        return false;
    }
    return true;
}

bool FbStatement::execute(FbTransaction& transaction, QString& error)
{
    error.clear();
    m_rowsAffected = 0;
    Impl& d = *m_impl;
    if (!isPrepared() || !transaction.handle()) {
        error = u"Запрос не подготовлен или транзакция не начата"_s;
        return false;
    }
    // A statement with a cursor is opened and closed at once: this shows that it runs, but its
    // rows are not read. Use open() and next() for them.
    if (d.hasCursor) {
        if (!open(transaction, error))
            return false;
        closeCursor();
        return true;
    }
    // Also discards the row left by an earlier execute(), so old values cannot be read if this run
    // fails.
    d.closeCursor();
    if (!buildInput(transaction, error))
        return false;
    FbInternal::Status status;
    const bool hasOutput = !d.columns.empty();
    d.statement->execute(&status, transaction.handle()->transaction, d.builtInput,
        d.inBuffer.empty() ? nullptr : d.inBuffer.data(), hasOutput ? d.outputMeta : nullptr,
        hasOutput ? d.outBuffer.data() : nullptr);
    if (status.failed()) {
        error = status.text();
        m_connection.notify(TDbEvent::Error, error);
        return false;
    }
    // Output of a statement without a cursor, such as a procedure's results, is already in the row
    // buffer, so value() works without next(). The transaction is remembered for blobs in that
    // row.
    d.rowValid = hasOutput;
    d.cursorTransaction = hasOutput ? &transaction : nullptr;
    m_rowsAffected = qint64(d.statement->getAffectedRecords(&status));
    return true;
}

bool FbStatement::open(FbTransaction& transaction, QString& error)
{
    error.clear();
    Impl& d = *m_impl;
    d.closeCursor();
    if (!isPrepared() || !transaction.handle()) {
        error = u"Запрос не подготовлен или транзакция не начата"_s;
        return false;
    }
    if (!d.hasCursor) {
        error = u"Запрос не возвращает строк"_s;
        return false;
    }
    if (!buildInput(transaction, error))
        return false;
    FbInternal::Status status;
    d.cursor = d.statement->openCursor(&status, transaction.handle()->transaction, d.builtInput,
        d.inBuffer.empty() ? nullptr : d.inBuffer.data(), d.outputMeta, 0);
    if (status.failed() || !d.cursor) {
        error = status.text();
        d.cursor = nullptr;
        m_connection.notify(TDbEvent::Error, error);
        return false;
    }
    d.cursorTransaction = &transaction;
    return true;
}

// Returns false at the end of the rows, on failure and when no cursor is open; a non-empty error
// marks the failure.
bool FbStatement::next(QString& error)
{
    error.clear();
    Impl& d = *m_impl;
    // Cleared before the fetch, so after the end or an error isNull() reports true for every
    // column.
    d.rowValid = false;
    if (!d.cursor)
        return false;
    FbInternal::Status status;
    const int result = d.cursor->fetchNext(&status, d.outBuffer.data());
    if (status.failed()) {
        error = status.text();
        return false;
    }
    d.rowValid = result == IStatus::RESULT_OK;
    return d.rowValid;
}

void FbStatement::closeCursor()
{
    m_impl->closeCursor();
}

int FbStatement::columnCount() const
{
    return int(m_impl->columns.size());
}

QString FbStatement::columnName(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return m_impl->columns[column].name;
}

// Ignores letter case. When several columns share a name the first one wins; an unknown name gives
// -1.
int FbStatement::columnIndex(const QString& name) const
{
    const QString key = name.toUpper();
    for (int i = 0; i < columnCount(); ++i) {
        if (m_impl->columns[i].name == key)
            return i;
    }
    return -1;
}

// Also true when there is no current row or the index is out of range, which lets value() rely on
// this one check before touching the buffer.
bool FbStatement::isNull(int column) const
{
    const Impl& d = *m_impl;
    if (!d.rowValid || column < 0 || column >= columnCount())
        return true;
    ISC_SHORT null;
    std::memcpy(&null, d.outBuffer.data() + d.columns[column].nullOffset, sizeof null);
    return null != 0;
}

namespace {

// Lets value() reuse readBlob() by gathering what is written in a byte array. The array is
// borrowed and must outlive the sink.
class ByteSink : public QIODevice
{
public:
    explicit ByteSink(QByteArray& target)
        : m_target(target)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        m_target.append(data, len);
        return len;
    }

private:
    QByteArray& m_target;
};

} // namespace

// Appends to rows without clearing them first and reads from the cursor's current position.
// Success is judged by the error text, because next() returns false at the normal end too.
bool FbStatement::fetchAll(std::vector<std::vector<QVariant>>& rows, QString& error)
{
    const int columns = columnCount();
    while (next(error)) {
        std::vector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = value(c);
        rows.push_back(std::move(row));
    }
    return error.isEmpty();
}

// Gives a typed value, or an invalid variant for NULL. The result is a copy and stays usable after
// the next fetch.
QVariant FbStatement::value(int column) const
{
    if (isNull(column))
        return {};
    const Impl& d = *m_impl;
    const Column& c = d.columns[column];
    const unsigned char* field = d.outBuffer.data() + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        ISC_USHORT len;
        std::memcpy(&len, field, sizeof len);
        const char* bytes = reinterpret_cast<const char*>(field + sizeof len);
        if (c.charset == CharsetOctets)
            return QByteArray(bytes, len);
        QString text = QString::fromUtf8(bytes, len);
        // The engine pads CHAR values with spaces: "ab" in a CHAR(5) arrives as "ab" and three
        // spaces and is returned as "ab".
        if (c.trimPadding) {
            qsizetype end = text.size();
            while (end > 0 && text[end - 1] == u' ')
                --end;
            text.truncate(end);
        }
        return text;
    }
    // Just OCTETS columns still have this type, as prepare() turned other text into varying, so
    // the full fixed length is returned as raw bytes.
    case SQL_TEXT:
        return QByteArray(reinterpret_cast<const char*>(field), c.length);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 x = 0;
        if (c.type == SQL_SHORT) {
            ISC_SHORT v;
            std::memcpy(&v, field, sizeof v);
            x = v;
        } else if (c.type == SQL_LONG) {
            ISC_LONG v;
            std::memcpy(&v, field, sizeof v);
            x = v;
        } else {
            std::memcpy(&x, field, sizeof x);
        }
        // Unscaled integers come back as qint64, scaled ones as text to keep them exact: a stored
        // 1250 with scale -2 gives "12.50".
        if (c.scale == 0)
            return x;
        return scaledText(x, c.scale);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, field, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, field, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, field, sizeof ts);
        unsigned y, m, day, h, min, s, frac;
        FbInternal::util()->decodeDate(ts.timestamp_date, &y, &m, &day);
        FbInternal::util()->decodeTime(ts.timestamp_time, &h, &min, &s, &frac);
        // Ten-thousandths of a second are cut down to milliseconds: 1239 becomes 123.
        return QDateTime(QDate(int(y), int(m), int(day)), QTime(int(h), int(min), int(s), int(frac / 10)), Qt::UTC);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE date;
        std::memcpy(&date, field, sizeof date);
        unsigned y, m, day;
        FbInternal::util()->decodeDate(date, &y, &m, &day);
        return QDate(int(y), int(m), int(day));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME time;
        std::memcpy(&time, field, sizeof time);
        unsigned h, min, s, frac;
        FbInternal::util()->decodeTime(time, &h, &min, &s, &frac);
        return QTime(int(h), int(min), int(s), int(frac / 10));
    }
    case SQL_BOOLEAN:
        return *field != 0;
    case SQL_BLOB: {
        QByteArray bytes;
        ByteSink sink(bytes);
        QString error;
        // A blob that cannot be read gives an invalid variant, the same as NULL. Call readBlob()
        // directly when the reason matters.
        if (!readBlob(column, sink, error))
            return {};
        // Subtype 1 is text and is decoded as UTF-8; other subtypes are returned as bytes.
        if (c.subType == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    default:
        return {};
    }
}

QVariant FbStatement::value(const QString& name) const
{
    // An unknown name becomes column -1, which isNull() treats as NULL, so the result is an
    // invalid variant.
    return value(columnIndex(name));
}

bool FbStatement::readBlob(int column, QIODevice& target, QString& error) const
{
    error.clear();
    const Impl& d = *m_impl;
    if (column < 0 || column >= columnCount() || d.columns[column].type != SQL_BLOB) {
        error = u"Поле не является BLOB"_s;
        return false;
    }
    // NULL counts as success with nothing written to the target; use isNull() to tell it from an
    // empty blob.
    if (isNull(column))
        return true;
    FbTransaction* transaction = d.cursorTransaction;
    // The row holds just a blob id, which is opened in the transaction that produced the row, so
    // that transaction must still be active.
    if (!transaction || !transaction->handle()) {
        error = u"Транзакция не начата"_s;
        return false;
    }
    ISC_QUAD id;
    std::memcpy(&id, d.outBuffer.data() + d.columns[column].offset, sizeof id);
    FbInternal::Status status;
    IBlob* blob
        = m_connection.handle()->attachment->openBlob(&status, transaction->handle()->transaction, &id, 0, nullptr);
    if (status.failed() || !blob) {
        error = status.text();
        return false;
    }
    std::vector<char> buffer(BlobChunk);
    bool ok = true;
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(&status, unsigned(buffer.size()), buffer.data(), &got);
        if (status.failed()) {
            error = status.text();
            ok = false;
            break;
        }
        // Only this result ends the loop. A segment larger than the buffer arrives in several
        // pieces, and an empty segment is skipped without being taken for the end.
        if (result == IStatus::RESULT_NO_DATA)
            break;
        // A short write counts as a failure, so a full disk cannot pass for a complete copy.
        if (got > 0 && target.write(buffer.data(), got) != qint64(got)) {
            error = target.errorString();
            ok = false;
            break;
        }
    }
    // Closing uses a separate status, and its failure does not change the result: the data has
    // already been read, or the earlier error is kept.
    FbInternal::Status closing;
    blob->close(&closing);
    if (closing.failed())
        blob->release();
    return ok;
}
