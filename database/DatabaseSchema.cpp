#include "DatabaseSchema.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"

using namespace Qt::StringLiterals;

namespace DatabaseSchema {

namespace {

// Widths leave room for what the exchange packets carry (participant IDs 46, GUIDs 36, SHA-1 40,
// numbers 50, sums 20, result messages 1000, file names 255); the status text is a result message with
// the status time appended, a display name may carry its parent's name.
const std::vector<Step> kSteps = {
    {1,
        {
            u"CREATE TABLE DOCS ("
            "FILEGUID VARCHAR(36) NOT NULL, "
            "DT_SEND TIMESTAMP, "
            "DT_STATUS TIMESTAMP, "
            "ID_STATUS INTEGER DEFAULT 2 NOT NULL, "
            "ID_AUTHOR VARCHAR(46) DEFAULT '' NOT NULL, "
            "ID_RECIPIENT VARCHAR(46) DEFAULT '' NOT NULL, "
            "AUTHORORGANIZATION VARCHAR(1000) DEFAULT '' NOT NULL, "
            "RECIPIENTORGANIZATION VARCHAR(1000) DEFAULT '' NOT NULL, "
            "DOCNAME VARCHAR(2000) DEFAULT '' NOT NULL, "
            "DOCNUMBER VARCHAR(255) DEFAULT '' NOT NULL, "
            "FILENAME VARCHAR(255) DEFAULT '' NOT NULL, "
            "FILESIZE BIGINT DEFAULT 0 NOT NULL, "
            "FILETYPE INTEGER DEFAULT 0 NOT NULL, "
            "FILESHA1 VARCHAR(40) DEFAULT '' NOT NULL, "
            "PARENTFILEGUID VARCHAR(36) DEFAULT '' NOT NULL, "
            "PARENTFILETYPE INTEGER DEFAULT 0 NOT NULL, "
            "ID_FOLDER INTEGER DEFAULT 0 NOT NULL, "
            "SUMMA NUMERIC(18,2), "
            "STATUS VARCHAR(4000) DEFAULT '' NOT NULL, "
            "USERVIEWDOC VARCHAR(10) DEFAULT '' NOT NULL, "
            "CONSTRAINT PK_DOCS PRIMARY KEY (FILEGUID))"_s,
            u"CREATE TABLE FILES ("
            "FILEGUID VARCHAR(36) NOT NULL, "
            "DATA BLOB SUB_TYPE 0 SEGMENT SIZE 32768, "
            "CONSTRAINT PK_FILES PRIMARY KEY (FILEGUID))"_s,
            u"CREATE TABLE FOLDERS ("
            "ID INTEGER NOT NULL, "
            "ID_PARENT INTEGER DEFAULT 0 NOT NULL, "
            "FOLDERNAME VARCHAR(255) DEFAULT '' NOT NULL, "
            "CONSTRAINT PK_FOLDERS PRIMARY KEY (ID))"_s,
            u"CREATE TABLE USERS ("
            "ID_USER VARCHAR(46) NOT NULL, "
            "INN VARCHAR(20) DEFAULT '' NOT NULL, "
            "KPP VARCHAR(20) DEFAULT '' NOT NULL, "
            "ORGANIZATION VARCHAR(1000) DEFAULT '' NOT NULL, "
            "USERFULLNAME VARCHAR(1000) DEFAULT '' NOT NULL, "
            "USERSTATUS VARCHAR(255) DEFAULT '' NOT NULL, "
            "CONSTRAINT PK_USERS PRIMARY KEY (ID_USER))"_s,
            // The list shows the newest first.
            u"CREATE DESCENDING INDEX IDX_DOCS_DT_SEND ON DOCS (DT_SEND)"_s,
        }},
    // The order rows were stored in, which a restore keeps: the version and the place of a row that the
    // engine gives are made afresh, equal for every row, by a restore.
    {2,
        {
            u"ALTER TABLE DOCS ADD STORE_ORDER BIGINT"_s,
            u"CREATE SEQUENCE GEN_DOCS_STORE_ORDER"_s,
        }},
    // Rows stored before take the order they had: that of the transactions that stored them, then their place.
    {3,
        {
            u"UPDATE DOCS SET STORE_ORDER = NEXT VALUE FOR GEN_DOCS_STORE_ORDER "
            "ORDER BY RDB$RECORD_VERSION, RDB$DB_KEY"_s,
            u"CREATE TRIGGER DOCS_STORE_ORDER FOR DOCS ACTIVE BEFORE INSERT POSITION 0 AS "
            "BEGIN "
            "IF (NEW.STORE_ORDER IS NULL) THEN NEW.STORE_ORDER = NEXT VALUE FOR GEN_DOCS_STORE_ORDER; "
            "END"_s,
        }},
};

bool exec(FbConnection& db, FbTransaction& tr, const QString& sql, QString& error)
{
    FbStatement st(db);
    return st.prepare(tr, sql, error, FbStatement::Syntax::Raw) && st.execute(tr, error);
}

bool tableExists(FbConnection& db, FbTransaction& tr, const QString& name, bool& exists, QString& error)
{
    FbStatement st(db);
    if (!st.prepare(tr, u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"_s, error))
        return false;
    st.bind(u"NAME"_s, name);
    if (!st.open(tr, error))
        return false;
    exists = st.next(error);
    return error.isEmpty();
}

// Starts `tr` and looks for the version table (`hasVersion`). Where it is missing, the version the database
// holds without it: 1 where the documents table is there (made before versions were kept), 0 for an empty
// one. -1 with the error.
int startUnversioned(FbConnection& db, FbTransaction& tr, bool& hasVersion, QString& error)
{
    if (!tr.start(error) || !tableExists(db, tr, u"SCHEMA_VERSION"_s, hasVersion, error))
        return -1;
    if (hasVersion)
        return 0;
    bool hasDocs = false;
    if (!tableExists(db, tr, u"DOCS"_s, hasDocs, error))
        return -1;
    return hasDocs ? 1 : 0;
}

// Makes sure the version table exists and says what it holds.
int ensureVersionTable(FbConnection& db, QString& error)
{
    {
        FbTransaction tr(db);
        bool hasVersion = false;
        const int unversioned = startUnversioned(db, tr, hasVersion, error);
        if (unversioned < 0)
            return -1;
        if (!hasVersion) {
            if (!exec(db, tr, u"CREATE TABLE SCHEMA_VERSION (VERSION INTEGER NOT NULL)"_s, error) || !tr.commit(error))
                return -1;
            FbTransaction fill(db);
            if (!fill.start(error)
                || !exec(db, fill, u"INSERT INTO SCHEMA_VERSION (VERSION) VALUES (%1)"_s.arg(unversioned), error)
                || !fill.commit(error))
                return -1;
        }
    }
    return Version(db, error);
}

} // namespace

const std::vector<Step>& Steps()
{
    return kSteps;
}

int CurrentVersion()
{
    return kSteps.back().version;
}

int Version(FbConnection& db, QString& error)
{
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    bool hasVersion = false;
    const int unversioned = startUnversioned(db, tr, hasVersion, error);
    if (unversioned < 0 || !hasVersion)
        return unversioned;
    FbStatement st(db);
    if (!st.prepare(tr, u"SELECT MAX(VERSION) FROM SCHEMA_VERSION"_s, error) || !st.open(tr, error))
        return -1;
    if (!st.next(error))
        return error.isEmpty() ? 0 : -1;
    return int(st.value(0).toLongLong());
}

bool Upgrade(FbConnection& db, QString& error)
{
    return Upgrade(db, kSteps, error);
}

bool Upgrade(FbConnection& db, const std::vector<Step>& steps, QString& error)
{
    error.clear();
    int version = ensureVersionTable(db, error);
    if (version < 0)
        return false;
    for (const Step& step : steps) {
        if (step.version <= version)
            continue;
        FbTransaction tr(db);
        if (!tr.start(error))
            return false;
        for (const QString& sql : step.statements) {
            if (!exec(db, tr, sql, error)) {
                error = u"Ошибка обновления структуры базы данных до версии %1: %2"_s.arg(step.version).arg(error);
                return false;
            }
        }
        if (!exec(db, tr, u"UPDATE SCHEMA_VERSION SET VERSION = %1"_s.arg(step.version), error) || !tr.commit(error)) {
            error = u"Ошибка обновления структуры базы данных до версии %1: %2"_s.arg(step.version).arg(error);
            return false;
        }
        version = step.version;
    }
    return true;
}

} // namespace DatabaseSchema
