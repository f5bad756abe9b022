/*
 * Loads the documents linked to one document by running two SQL templates in turn. The first
 * yields the linked GUIDs, and the second, with one parameter per GUID put into its text, fills
 * the caller's table. Both steps use the connection passed in; the loader wraps them with a
 * connection opened for that single call, so it can run in another thread.
 */
#include "TLinkedDocs.h"

#include "ClientDataSet.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TQueryDataSet.h"
#include "TTemplates.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A file holding nothing but blanks counts as missing. The error names the file if it exists,
// otherwise the places searched.
bool readTemplate(const QString& name, QString& text, QString& error)
{
    const QString file = TTemplates::TemplateFile(name);
    text = QFileInfo(file).isFile() ? Get_Text(file) : QString();
    if (text.trimmed().isEmpty()) {
        error = u"Не найден шаблон запроса: "_s + (QFileInfo(file).isFile() ? file : TTemplates::SearchedPaths(name));
        return false;
    }
    return true;
}

// `error` must be empty on entry: next() returns false both at the end of the rows and on a
// failure, and the final check tells them apart by the text alone. A result without a FILEGUID
// column gives an empty list, not an error.
bool linkedGuids(FbConnection& connection, const QString& sql, const QString& guid, QStringList& guids, QString& error)
{
    FbTransaction tr(connection, FbTransaction::Mode::ReadOnly);
    FbStatement st(connection);
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        return false;
    st.bind(u"FILEGUID"_s, guid);
    if (!st.open(tr, error))
        return false;
    const int column = st.columnIndex(u"FILEGUID"_s);
    while (st.next(error)) {
        if (column >= 0)
            guids << st.value(column).toString();
    }
    return error.isEmpty();
}

} // namespace

namespace LinkedDocs {

bool Get_LinkedDocs(FbConnection& connection, const QString& guid, ClientDataSet& target, QString& error)
{
    error.clear();
    const QString upper = guid.toUpper();
    QString sql;
    QStringList guids;
    XLog(u"Запрос GetValuesFromSQLRequest для GUID: "_s + guid);
    if (!readTemplate(QString::fromUtf16(GuidsTemplate), sql, error)
        || !linkedGuids(connection, sql, upper, guids, error)) {
        XLog(u"Запрос GetValuesFromSQLRequest для GUID: ошибка: "_s + error);
        return false;
    }
    XLog(u"Запрос GetValuesFromSQLRequest для GUID: выполнен"_s);

    if (!readTemplate(QString::fromUtf16(RowsTemplate), sql, error))
        return false;
    // No linked document still makes a valid list: one empty GUID that matches nothing.
    if (guids.isEmpty())
        guids << QString();
    QVariantMap params;
    QStringList placeholders;
    for (qsizetype i = 0; i < guids.size(); ++i) {
        const QString name = u"GUID"_s + QString::number(i + 1);
        placeholders << u':' + name;
        params.insert(name, guids[i]);
    }
    // For two GUIDs the marker becomes ":GUID1, :GUID2", matching the names put into `params`
    // above. The values themselves never enter the statement text.
    sql.replace(u"#GUIDS#"_s, placeholders.join(u", "_s));
    if (sql.contains(u":FILEGUID"_s, Qt::CaseInsensitive))
        params.insert(u"FILEGUID"_s, upper);

    XLog(u"Запрос связанных документов для GUID: "_s + guid);
    if (!QueryToDataSet(connection, sql, params, target, error)) {
        // The list of another document must not stay on show as if it were this one's.
        target.Close();
        error = u"Ошибка при выполнении запроса: \r\n"_s + error;
        return false;
    }
    XLog(u"Запрос связанных документов для GUID: "_s + guid + u" выполнен: "_s + u"\r\n"_s + sql + u"\r\n"_s);
    return true;
}

Loader OwnConnectionLoader(const TDatabase& database)
{
    // The parameters are copied now, so the loader does not refer to `database` later; a later
    // change of them does not reach a loader already made.
    return [params = database.Params()](const QString& guid, ClientDataSet& target, QString& error) {
        error.clear();
        if (guid.size() != 36)
            return false;
        FbConnection own;
        // `own` closes over one call only, and a failed open leaves `target` untouched.
        return own.open(params, error) && Get_LinkedDocs(own, guid, target, error);
    };
}

} // namespace LinkedDocs
