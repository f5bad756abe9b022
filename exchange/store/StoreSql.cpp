/*
 * Carries the store's parameterised statements through prepare, bind and execute. `prepareBound`
 * is the base: `run` adds execution inside the caller's transaction, and `runOnMain` wraps `run`
 * in the store lock, a transaction and a commit. `readDocument` also builds on it, but opens a
 * cursor and copies one row into a record. Each helper stops at the first failing step and leaves
 * the reason in `error`.
 */
#include "StoreSql.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocument.h"
#include "TDocumentStore.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace StoreSql {

const QString kCrLf = u"\r\n"_s;
const QString kQueryError = u"При запросе информации выявлена ошибка: "_s;
const QString kUpdateError = u"При обновлении информации выявлена ошибка: "_s;

namespace {

// readDocument fetches these columns by name, so a field added there must be added here as well.
const QString kDocColumns = u"FILENAME, FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, "
                            "AUTHORORGANIZATION, RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILESIZE, FILETYPE, "
                            "FILESHA1, PARENTFILEGUID, PARENTFILETYPE, ID_FOLDER, SUMMA"_s;

} // namespace

// Binding comes after prepare because the parameter names belong to the prepared text. `params`
// only refers to the caller's temporary list, so it must not be kept beyond the call.
bool prepareBound(FbStatement& st, FbTransaction& tr, const QString& sql, Params params, QString& error)
{
    if (!st.prepare(tr, sql, error))
        return false;
    for (const auto& [name, value] : params)
        st.bind(name, value);
    return true;
}

// Neither starts nor commits: `tr` must already be started, and several calls can share it to
// succeed or fail together. `rows` is written only after a successful execute.
bool run(FbConnection& db, FbTransaction& tr, const QString& sql, Params params, QString& error, qint64* rows)
{
    FbStatement st(db);
    if (!prepareBound(st, tr, sql, params, error) || !st.execute(tr, error))
        return false;
    if (rows)
        *rows = st.rowsAffected();
    return true;
}

// The lock comes first, so waiting for another writer happens before the transaction starts.
// `rows` is filled before the commit, so its value counts only when this returns true.
bool runOnMain(TDatabase& db, const QString& sql, Params params, QString& error, qint64* rows)
{
    QMutexLocker lock(&TDocumentStore::StoreLock());
    FbTransaction tr(db.dbMain());
    if (!tr.start(error) || !run(db.dbMain(), tr, sql, params, error, rows))
        return false;
    return tr.commit(error);
}

// True does not mean the document was found: a caller has to check the record, for instance for an
// empty FILEGUID.
bool readDocument(FbConnection& db, FbTransaction& tr, const QString& guid, TDocument& doc, QString& error)
{
    DocumentClear(doc);
    FbStatement st(db);
    if (!prepareBound(st, tr, u"SELECT "_s + kDocColumns + u" FROM DOCS WHERE FILEGUID = :FILEGUID"_s,
            {{u"FILEGUID"_s, guid.toUpper()}}, error)
        || !st.open(tr, error))
        return false;
    // No row and a failed fetch both end here; an empty `error` means the GUID is simply not in
    // DOCS.
    if (!st.next(error))
        return error.isEmpty();
    doc.FILENAME = st.value(u"FILENAME"_s).toString();
    // Upper case here and for PARENTFILEGUID keeps GUIDs comparable as plain text, whatever case
    // the row holds.
    doc.FILEGUID = st.value(u"FILEGUID"_s).toString().toUpper();
    doc.DT_SEND = st.value(u"DT_SEND"_s).toDateTime();
    doc.DT_STATUS = st.value(u"DT_STATUS"_s).toDateTime();
    doc.ID_STATUS = st.value(u"ID_STATUS"_s).toInt();
    doc.ID_AUTHOR = st.value(u"ID_AUTHOR"_s).toString();
    doc.ID_RECIPIENT = st.value(u"ID_RECIPIENT"_s).toString();
    doc.AUTHORORGANIZATION = st.value(u"AUTHORORGANIZATION"_s).toString();
    doc.RECIPIENTORGANIZATION = st.value(u"RECIPIENTORGANIZATION"_s).toString();
    doc.DOCNAME = st.value(u"DOCNAME"_s).toString();
    doc.DOCNUMBER = st.value(u"DOCNUMBER"_s).toString();
    doc.FILESIZE = st.value(u"FILESIZE"_s).toLongLong();
    doc.FILETYPE = DocKind::FromStored(st.value(u"FILETYPE"_s).toInt());
    doc.FILESHA1 = st.value(u"FILESHA1"_s).toString();
    doc.PARENTFILEGUID = st.value(u"PARENTFILEGUID"_s).toString().toUpper();
    doc.PARENTFILETYPE = DocKind::FromStored(st.value(u"PARENTFILETYPE"_s).toInt());
    doc.ID_FOLDER = st.value(u"ID_FOLDER"_s).toInt();
    doc.SUMMA = st.value(u"SUMMA"_s).toString();
    return true;
}

} // namespace StoreSql
