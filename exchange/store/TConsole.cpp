/*
 * Turns console text into single statements, runs them through the document store and words
 * failures for the user. Changes go from `ConsoleStatements` to the store's `ExecuteQuery` one by
 * one, while `Fetch` passes its text whole to a read-only transaction on the read connection. Both
 * send engine errors through `ConsoleFailure`. The splitter knows quotes, semicolons and
 * unindented opening verbs, not SQL grammar.
 */
#include "TConsole.h"

#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TQueryDataSet.h"

using namespace Qt::StringLiterals;

namespace {

// An unindented line starting with one of these words begins a statement of its own.
bool beginsStatement(const QString& line)
{
    // SELECT is not among them, so a query on a new line is split off only by a ";" before it.
    static const QStringList kVerbs = {u"delete"_s, u"insert"_s, u"update"_s, u"merge"_s, u"execute"_s, u"alter"_s,
        u"create"_s, u"recreate"_s, u"drop"_s, u"grant"_s, u"revoke"_s};
    // Indentation marks a continuation: an indented "update" inside a longer statement stays part
    // of it, while the same word at the line's start would cut the statement in two.
    if (line.isEmpty() || line.front().isSpace())
        return false;
    // The word ends at the first blank, so "DELETE from DOCS" gives "delete", but a verb followed
    // directly by a tab or a bracket is not recognised.
    const QString word = line.section(u' ', 0, 0).toLower();
    return kVerbs.contains(word);
}

} // namespace

QStringList ConsoleStatements(const QString& text)
{
    QStringList statements;
    QString current;
    const auto finish = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            statements << s;
        current.clear();
    };
    // Lives outside the line loop, so a literal may run over several lines; a ";" or a leading
    // verb inside it then splits nothing.
    QChar quote;
    for (const QString& line : text.split(u'\n')) {
        if (quote.isNull() && beginsStatement(line))
            finish();
        for (const QChar c : line) {
            if (!quote.isNull()) {
                // A doubled quote needs no case of its own: in 'it''s' the second quote closes the
                // literal and the third opens it again.
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u';') {
                finish();
                continue;
            }
            current += c;
        }
        // `split` removed the line break. Without it "from DOCS" and "where" on the next line
        // would join into "DOCSwhere", and the line numbers in the engine's messages would be
        // lost.
        current += u'\n';
    }
    finish();
    return statements;
}

// The first entry found in the text wins, so order matters: a failed schema change that also says
// "Table unknown" gets the table advice, as the general metadata entry stands last.
QString ConsoleFailure(const QString& engineText)
{
    // The engine's messages of Firebird 3, by what they mean for the one who typed the statement.
    static const struct
    {
        const char16_t* part;
        const char16_t* words;
    } known[] = {
        {u"Token unknown",
            u"В тексте оператора ошибка: база данных не разобрала его. Проверьте написание в месте, "
            u"которое указано ниже (строка и столбец)."},
        {u"Unexpected end of command", u"Оператор не закончен. Проверьте, что текст введен целиком."},
        {u"Table unknown", u"В базе нет таблицы или представления с таким именем. Проверьте имя."},
        {u"Column unknown", u"В таблице нет поля с таким именем. Проверьте имя поля."},
        {u"Procedure unknown", u"В базе нет процедуры или функции с таким именем. Проверьте имя."},
        {u"violation of PRIMARY or UNIQUE KEY",
            u"Запись с таким ключом уже есть в базе. Измените значение ключа "
            u"или измените существующую запись."},
        {u"violation of FOREIGN KEY", u"Оператор нарушил связь между таблицами. Проверьте связанные записи."},
        {u"validation error for column",
            u"Значение не подходит для поля (например, пустое значение в "
            u"обязательном поле). Проверьте значения."},
        {u"conversion error", u"Значение не удалось преобразовать к типу поля. Проверьте значения и их формат."},
        {u"arithmetic exception", u"Значение слишком длинное или велико для поля. Проверьте значения."},
        {u"lock conflict", u"Записи заняты другой операцией программы. Повторите оператор немного позже."},
        {u"deadlock", u"Записи заняты другой операцией программы. Повторите оператор немного позже."},
        {u"no permission", u"Нет прав на эту операцию."},
        {u"unsuccessful metadata update",
            u"Не удалось изменить структуру базы. Проверьте, что объект существует "
            u"и не используется."},
    };
    for (const auto& k : known) {
        if (engineText.contains(QString::fromUtf16(k.part), Qt::CaseInsensitive))
            return QString::fromUtf16(k.words) + u"\r\nТекст ошибки базы данных: "_s + engineText;
    }
    return u"База данных не выполнила оператор. Проверьте его текст.\r\nТекст ошибки базы данных: "_s + engineText;
}

TConsole::TConsole(TDatabase& database, TDocumentStore& store)
    : m_database(database)
    , m_store(store)
{
}

// Each statement is committed by its own ExecuteQuery call. If the third of five fails, the first
// two stay in the database and the last two are not run.
bool TConsole::Execute(const QString& text, QString& error)
{
    error.clear();
    const QStringList statements = ConsoleStatements(text);
    if (statements.isEmpty()) {
        error = u"Не указан запрос"_s;
        return false;
    }
    for (const QString& statement : statements) {
        if (!m_store.ExecuteQuery(statement, error)) {
            error = ConsoleFailure(error);
            if (statements.size() > 1)
                error = u"Оператор: "_s + statement + u"\r\n"_s + error;
            return false;
        }
    }
    return true;
}

// The text is not split here, so it must be a single statement, and one without parameters, as an
// empty set is passed.
bool TConsole::Fetch(const QString& sql, int maxRows, Rows& rows, QString& error)
{
    rows = {};
    error.clear();
    FbConnection& db = m_database.dbRead();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(db);
    if (!OpenQuery(tr, st, sql, {}, error)) {
        error = ConsoleFailure(error);
        return false;
    }
    // Titles come from the prepared statement, so a query without rows still shows its columns.
    for (int c = 0; c < st.columnCount(); ++c)
        rows.titles << st.columnName(c);
    // The size is tested before `next`, so no row beyond the limit is fetched; a `maxRows` of 0
    // gives titles only. Reaching the limit looks the same as reaching the end.
    while (rows.cells.size() < maxRows && st.next(error)) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c) {
            const QVariant value = st.value(c);
            // Raw bytes would be unreadable in a cell, so a value of 2048 bytes shows as "(BLOB,
            // байт: 2048)".
            cells << (value.typeId() == QMetaType::QByteArray
                    ? u"(BLOB, байт: "_s + QString::number(value.toByteArray().size()) + u')'
                    : value.toString());
        }
        rows.cells << cells;
    }
    if (!error.isEmpty()) {
        error = ConsoleFailure(error);
        return false;
    }
    return true;
}
