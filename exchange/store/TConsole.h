#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;
class TDocumentStore;

// The statements of the console's box, in order: a ";" outside quotes ends one, and so does a line that
// begins, unindented, with a statement that changes data or the schema (the box's "delete from DOCS" and
// "delete from FILES" are two). Empty pieces are dropped.
QStringList ConsoleStatements(const QString& text);

// A statement's failure as the console shows it: what failed and what to do, in Russian, then the engine's
// own text.
QString ConsoleFailure(const QString& engineText);

// What the developer console runs on the database: the statements typed into it, and the rows of one.
class TConsole
{
public:
    TConsole(TDatabase& database, TDocumentStore& store);

    // Runs the statements of `text` one after another, each under the store lock, so no import writes at
    // the same time (the engine takes one statement at a time, and there are no values to bind). The first
    // that fails stops the rest; `error` says why (ConsoleFailure), after the statement when there were
    // several. "Не указан запрос" when the text holds none.
    [[nodiscard]] bool Execute(const QString& text, QString& error);

    struct Rows
    {
        QStringList titles;
        // Each value as the console shows it: a blob by its size.
        QList<QStringList> cells;
    };
    // At most `maxRows` rows of the statement on the read connection. On a failure `rows` keeps what came
    // before it and `error` says why (ConsoleFailure).
    [[nodiscard]] bool Fetch(const QString& sql, int maxRows, Rows& rows, QString& error);

private:
    TDatabase& m_database;
    TDocumentStore& m_store;
};
