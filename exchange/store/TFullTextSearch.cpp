#include "TFullTextSearch.h"

#include "ClientDataSet.h"
#include "TDatabase.h"
#include "Unit_FS.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

bool FoundText(const QString& file, const QString& text)
{
    if (!QFileInfo(file).isFile() || FSize_Kb(file) > 40)
        return false;
    QString line;
    return Search_Str(file, text.toUpper(), true, line);
}

void DefineFullTextSearchFields(ClientDataSet& table)
{
    table.Close();
    table.ClearFieldDefs();
    table.AddFieldDef(u"FileAddress"_s, FieldType::String, 1024);
    table.AddFieldDef(u"FILEGUID"_s, FieldType::String, 36);
    table.AddFieldDef(u"FILENAME"_s, FieldType::String, 260);
    table.AddFieldDef(u"DOCNAME"_s, FieldType::String, 250);
    table.AddFieldDef(u"DOCNUMBER"_s, FieldType::String, 50);
    table.AddFieldDef(u"FILETYPE"_s, FieldType::Integer);
    table.AddFieldDef(u"PARENTFILETYPE"_s, FieldType::Integer);
    table.AddFieldDef(u"PARENTFILEGUID"_s, FieldType::String, 36);
    table.AddFieldDef(u"AUTHORORGANIZATION"_s, FieldType::String, 250);
    table.AddFieldDef(u"ID_AUTHOR"_s, FieldType::String, 50);
    table.AddFieldDef(u"ID_RECIPIENT"_s, FieldType::String, 50);
    table.AddFieldDef(u"RECIPIENTORGANIZATION"_s, FieldType::String, 250);
    table.AddFieldDef(u"SUMMA"_s, FieldType::String, 20);
    table.AddFieldDef(u"DT_SEND"_s, FieldType::DateTime);
    table.CreateDataSet();
}

void AppendFullTextHit(ClientDataSet& table, const TDocument& d, const QString& exportedFile)
{
    table.Append();
    table.FieldByName(u"FileAddress"_s).SetAsString(exportedFile);
    table.FieldByName(u"FILEGUID"_s).SetAsString(d.FILEGUID);
    table.FieldByName(u"FILENAME"_s).SetAsString(d.FILENAME);
    table.FieldByName(u"DOCNAME"_s).SetAsString(d.DOCNAME);
    table.FieldByName(u"DOCNUMBER"_s).SetAsString(d.DOCNUMBER);
    table.FieldByName(u"FILETYPE"_s).SetAsInteger(d.FILETYPE);
    table.FieldByName(u"PARENTFILETYPE"_s).SetAsInteger(d.PARENTFILETYPE);
    table.FieldByName(u"PARENTFILEGUID"_s).SetAsString(d.PARENTFILEGUID);
    table.FieldByName(u"AUTHORORGANIZATION"_s).SetAsString(d.AUTHORORGANIZATION);
    table.FieldByName(u"ID_AUTHOR"_s).SetAsString(d.ID_AUTHOR);
    table.FieldByName(u"ID_RECIPIENT"_s).SetAsString(d.ID_RECIPIENT);
    table.FieldByName(u"RECIPIENTORGANIZATION"_s).SetAsString(d.RECIPIENTORGANIZATION);
    table.FieldByName(u"SUMMA"_s).SetAsString(d.SUMMA);
    if (d.DT_SEND.isValid())
        table.FieldByName(u"DT_SEND"_s).SetAsDateTime(d.DT_SEND);
    table.Post();
}

TFullTextSearchJob::TFullTextSearchJob(std::vector<TDocument> rows, QString text, QString stagingFolder,
    FbConnection::Params database, TDocumentStore::Hooks hooks, QObject* parent)
    : QThread(parent)
    , m_rows(std::move(rows))
    , m_text(std::move(text))
    , m_folder(std::move(stagingFolder))
    , m_database(std::move(database))
    , m_hooks(std::move(hooks))
{
    setObjectName(u"FullTextSearch"_s);
}

TFullTextSearchJob::~TFullTextSearchJob()
{
    m_cancel = true;
    wait();
}

void TFullTextSearchJob::run()
{
    TDatabase source;
    source.SetFileName(m_database.database);
    source.SetAdminPassword(m_database.password);
    TDatabase db;
    QString error;
    if (!db.ConnectLike(source, error)) {
        emit failed(error);
        emit done(false);
        return;
    }
    TDocumentStore store(db, m_hooks);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_cancel) {
            emit done(false);
            return;
        }
        TDocument d = m_rows[size_t(i)];
        // A name from the list never leads out of the staging folder.
        d.FilePath = TDocumentStore::ExportTargetPath(m_folder, d.FILENAME);
        if (!store.DB_ExportFile(d, error, 0)) {
            emit failed(error);
            emit done(false);
            return;
        }
        if (FoundText(d.FilePath, m_text))
            emit found(i, d.FilePath);
        emit progress(i + 1);
    }
    emit done(true);
}
