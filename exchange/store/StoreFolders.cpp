// The user's own folders (FOLDERS) and a document's place in them.
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "StoreSql.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "Unit_Log.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;
using namespace StoreSql;

// Reads the folders in one read-only transaction. The SELECT has no ORDER BY, so callers can't
// count on any order. A failure part way returns false but leaves the rows read so far in
// `folders`.
bool TDocumentStore::DB_GetFolders(QList<TFolderRow>& folders, QString& error)
{
    error.clear();
    folders.clear();
    FbTransaction tr(m_db.dbMain(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbMain());
    if (!tr.start(error) || !st.prepare(tr, u"SELECT  r.ID, r.ID_PARENT, r.FOLDERNAME\nFROM FOLDERS r"_s, error)
        || !st.open(tr, error))
        return false;
    while (st.next(error))
        folders << TFolderRow {st.value(0).toInt(), st.value(1).toInt(), st.value(2).toString()};
    return error.isEmpty();
}

// Takes the highest ID plus one, so 7 gives 8. A failed read is only logged and yields 1. Nothing
// reserves the number, so the caller must hold the store lock from here until its insert is
// committed, as DB_FolderCreate does.
int TDocumentStore::Get_FolderNewID(const QString& folderName)
{
    int id = 1;
    QString error;
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (tr.start(error) && st.prepare(tr, u"SELECT MAX(ID) FROM FOLDERS"_s, error) && st.open(tr, error)
        && st.next(error)) {
        id = int(st.value(0).toLongLong()) + 1;
    }
    if (!error.isEmpty()) {
        XLog(kUpdateError + kCrLf + error);
        id = 1;
    }
    // 0 in DOCS.ID_FOLDER stands for no folder, so no folder may get it; a highest ID of -1 would
    // otherwise give exactly 0.
    if (id <= 0)
        id = 1;
    XLog(u"Создание папки: ID="_s + QString::number(id) + u" ["_s + folderName + u"]"_s);
    return id;
}

bool TDocumentStore::DB_FolderCreate(const QString& folderName, QString& error)
{
    error.clear();
    // Held from choosing the ID to the commit, so a second creation can't read the same maximum.
    // The insert goes through `run`, because `runOnMain` would take this lock again.
    QMutexLocker lock(&StoreLock());
    const int id = Get_FolderNewID(folderName);
    FbTransaction tr(m_db.dbMain());
    if (!tr.start(error)
        || !run(m_db.dbMain(), tr, u"INSERT INTO FOLDERS (ID, ID_PARENT, FOLDERNAME) VALUES (:ID, 0, :NAME)"_s,
            {{u"ID"_s, id}, {u"NAME"_s, folderName}}, error)
        || !tr.commit(error)) {
        error = kUpdateError + kCrLf + error;
        XLog(error);
        return false;
    }
    return true;
}

bool TDocumentStore::DB_FolderRename(int folderId, const QString& folderName, QString& error)
{
    error.clear();
    // The count of changed rows isn't asked for, so an ID that matches no folder also returns
    // true.
    if (!runOnMain(m_db, u"UPDATE FOLDERS SET FOLDERNAME = :NAME WHERE ID = :ID"_s,
            {{u"NAME"_s, folderName}, {u"ID"_s, folderId}}, error)) {
        error = kUpdateError + kCrLf + error;
        XLog(error);
        return false;
    }
    return true;
}

bool TDocumentStore::DB_FolderDelete(int folderId, QString& error)
{
    error.clear();
    // Documents move to folder 0 before the folder row goes, so they don't point at a deleted
    // folder. Each statement has its own transaction, and the result and `error` come from the
    // DELETE alone.
    QString ignored;
    (void)runOnMain(m_db, u"UPDATE DOCS SET ID_FOLDER = 0 WHERE ID_FOLDER = :ID"_s, {{u"ID"_s, folderId}}, ignored);
    return runOnMain(m_db, u"DELETE FROM FOLDERS WHERE ID = :ID"_s, {{u"ID"_s, folderId}}, error);
}

bool TDocumentStore::DB_DocumentSetFolder(const QString& fileGuid, int folderId, QString& error)
{
    error.clear();
    // readDocument looks a document up by the upper-case GUID too; the comparison is by exact
    // text, so a lower-case one would match no row. A GUID without a row is no error.
    return runOnMain(m_db, u"UPDATE DOCS SET ID_FOLDER = :ID WHERE FILEGUID = :FILEGUID"_s,
        {{u"ID"_s, folderId}, {u"FILEGUID"_s, fileGuid.toUpper()}}, error);
}
