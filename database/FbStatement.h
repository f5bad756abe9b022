#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class FbConnection;
class FbTransaction;
class QIODevice;

// A prepared statement with bound parameters and, for a SELECT, a cursor over its rows.
//
// Parameters: ":NAME" placeholders are bound by name (a name may occur several times), "?" ones by
// position; values are QVariant: null, integers, double, QString, QDateTime, QDate, QTime, bool,
// QByteArray (a blob), or a QIODevice streamed into a blob. A date-time is stored as the wall-clock
// value it shows, without time-zone conversion, and read back as such (with Qt::UTC).
//
// Columns: integers as qint64, scaled numerics as their exact decimal text ("12.50"), floating point
// as double, text as QString, timestamps as QDateTime, blobs as QByteArray (text blobs as QString) or
// streamed with readBlob().
class FbStatement
{
public:
    enum class Syntax {
        NamedParameters,
        // The text goes to the engine unchanged: procedural blocks use ':' for their own variables.
        Raw,
    };

    explicit FbStatement(FbConnection& connection);
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    [[nodiscard]] bool prepare(
        FbTransaction& transaction, const QString& sql, QString& error, Syntax syntax = Syntax::NamedParameters);
    // False also once the attachment it was prepared on has been closed.
    bool isPrepared() const;
    QString sql() const { return m_sql; }
    bool isSelect() const;
    // The engine's plan of the prepared statement ("PLAN SORT (A NATURAL)"); empty when there is none.
    QString plan() const;

    int parameterCount() const;
    bool hasParameter(const QString& name) const;
    void bind(int index, const QVariant& value);
    // False when the statement has no such parameter.
    bool bind(const QString& name, const QVariant& value);
    // The device is read when the statement runs and must stay open until then.
    void bindBlob(int index, QIODevice* source);
    bool bindBlob(const QString& name, QIODevice* source);
    void clearBindings();

    // Runs a statement without a cursor (insert, update, delete, DDL, EXECUTE BLOCK).
    [[nodiscard]] bool execute(FbTransaction& transaction, QString& error);
    // Rows inserted, updated or deleted by the last execute().
    qint64 rowsAffected() const { return m_rowsAffected; }

    [[nodiscard]] bool open(FbTransaction& transaction, QString& error);
    // Moves to the next row: false at the end, or on a failure (then `error` is set).
    [[nodiscard]] bool next(QString& error);
    // Every row the open cursor has left, each its values in column order; false with `error` when a fetch fails.
    [[nodiscard]] bool fetchAll(std::vector<std::vector<QVariant>>& rows, QString& error);
    void closeCursor();

    int columnCount() const;
    // The column's alias in upper case, as the engine reports it.
    QString columnName(int column) const;
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    // Streams a blob column of the current row into `target`; a NULL blob writes nothing and succeeds.
    [[nodiscard]] bool readBlob(int column, QIODevice& target, QString& error) const;

    struct Impl;

private:
    [[nodiscard]] bool buildInput(FbTransaction& transaction, QString& error);

    FbConnection& m_connection;
    std::unique_ptr<Impl> m_impl;
    bool attachmentAlive() const;

    QString m_sql;
    qint64 m_rowsAffected = 0;
    quint64 m_attachId = 0;
};
