/*
 * Searches the bodies of a list of documents for a text and opens a document picked from the hits.
 * Both jobs do their work in a worker thread that builds its own TDatabase and TDocumentStore from
 * copied parameters, so nothing is shared with the caller's connection. The search exports row by
 * row and signals as it goes; the opening does one export and signals once, after the worker has
 * ended. The jobs never touch the hits table: its user defines the fields first and then appends
 * hits.
 */
#include "TFullTextSearch.h"

#include "ClientDataSet.h"
#include "DocKinds.h"
#include "TDatabase.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

bool FoundText(const QString& file, const QString& text)
{
    // A missing path, a folder and a file that is too large all give the same false as a text that
    // was not found.
    if (!QFileInfo(file).isFile() || FSize_Kb(file) > 40)
        return false;
    QString line;
    return Search_Str(file, text.toUpper(), true, line);
}

void DefineFullTextSearchFields(ClientDataSet& table)
{
    // AppendFullTextHit looks the fields up by these names, so a renamed field has to change in
    // both places.
    DefineFields(table,
        {{u"FileAddress", FieldType::String, 1024}, {u"FILEGUID", FieldType::String, 36},
            {u"FILENAME", FieldType::String, 260}, {u"DOCNAME", FieldType::String, 250},
            {u"DOCNUMBER", FieldType::String, 50}, {u"FILETYPE", FieldType::Integer},
            {u"PARENTFILETYPE", FieldType::Integer}, {u"PARENTFILEGUID", FieldType::String, 36},
            {u"AUTHORORGANIZATION", FieldType::String, 250}, {u"ID_AUTHOR", FieldType::String, 50},
            {u"ID_RECIPIENT", FieldType::String, 50}, {u"RECIPIENTORGANIZATION", FieldType::String, 250},
            {u"SUMMA", FieldType::String, 20}, {u"DT_SEND", FieldType::DateTime}});
}

void AppendFullTextHit(ClientDataSet& table, const TDocument& d, const QString& exportedFile)
{
    table.Append();
    table.FieldByName(u"FileAddress"_s).SetAsString(exportedFile);
    table.FieldByName(u"FILEGUID"_s).SetAsString(d.FILEGUID);
    table.FieldByName(u"FILENAME"_s).SetAsString(d.FILENAME);
    table.FieldByName(u"DOCNAME"_s).SetAsString(d.DOCNAME);
    table.FieldByName(u"DOCNUMBER"_s).SetAsString(d.DOCNUMBER);
    table.FieldByName(u"FILETYPE"_s).SetAsInteger(d.FILETYPE.code());
    table.FieldByName(u"PARENTFILETYPE"_s).SetAsInteger(d.PARENTFILETYPE.code());
    table.FieldByName(u"PARENTFILEGUID"_s).SetAsString(d.PARENTFILEGUID);
    table.FieldByName(u"AUTHORORGANIZATION"_s).SetAsString(d.AUTHORORGANIZATION);
    table.FieldByName(u"ID_AUTHOR"_s).SetAsString(d.ID_AUTHOR);
    table.FieldByName(u"ID_RECIPIENT"_s).SetAsString(d.ID_RECIPIENT);
    table.FieldByName(u"RECIPIENTORGANIZATION"_s).SetAsString(d.RECIPIENTORGANIZATION);
    table.FieldByName(u"SUMMA"_s).SetAsString(d.SUMMA);
    // A document without a valid send time leaves the field unset.
    if (d.DT_SEND.isValid())
        table.FieldByName(u"DT_SEND"_s).SetAsDateTime(d.DT_SEND);
    table.Post();
}

// Nothing runs until Start. The hooks go to a store living in the worker thread, so whatever they
// capture must outlive the job and bear being used from there.
TFullTextSearchJob::TFullTextSearchJob(std::vector<TDocument> rows, QString text, QString stagingFolder,
    FbConnection::Params database, TDocumentStore::Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_rows(std::move(rows))
    , m_text(std::move(text))
    , m_folder(std::move(stagingFolder))
    , m_database(std::move(database))
    , m_hooks(std::move(hooks))
    , m_worker(u"FullTextSearch"_s)
{
}

TFullTextSearchJob::~TFullTextSearchJob()
{
    // The worker emits this object's signals: it ends before any of this object goes.
    m_worker.Stop();
}

bool TFullTextSearchJob::Start()
{
    return m_worker.Start([this] { run(); });
}

// Every way out emits `done` once, and after an error `failed` comes before it. With three rows
// and the text in the second, the signals are progress(1), found(1), progress(2), progress(3),
// done(true): `found` carries the zero-based row, `progress` the count searched so far. An empty
// list goes straight to done(true).
void TFullTextSearchJob::run()
{
    TDatabase db;
    QString error;
    if (!db.ConnectLike(m_database, error)) {
        emit failed(error);
        emit done(false);
        return;
    }
    TDocumentStore store(db, m_hooks);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Checked between rows only: an export under way is finished first, and a cancel during
        // the last row still ends with done(true).
        if (m_worker.Cancelled()) {
            emit done(false);
            return;
        }
        // The export works on a copy, because Rows() hands out m_rows to other code while this
        // thread runs.
        TDocument d = m_rows[size_t(i)];
        // A name from the list never leads out of the staging folder.
        d.FilePath = TDocumentStore::ExportTargetPath(m_folder, d.FILENAME);
        // One failed export ends the whole search; hits already signalled stand.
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

TFullTextHitOpenJob::TFullTextHitOpenJob(
    const TDatabase& database, TDocumentStore::Hooks hooks, QString tempDir, QObject* parent)
    : QObject(parent)
    , m_database(database.Params())
    , m_hooks(std::move(hooks))
    , m_tempDir(std::move(tempDir))
    , m_worker(u"FullTextHitOpen"_s)
{
}

// The worker is the last member and so is destroyed first, while the other members still exist.
TFullTextHitOpenJob::~TFullTextHitOpenJob() = default;

bool TFullTextHitOpenJob::Start(const TDocument& hit)
{
    if (m_worker.Running())
        return false;
    struct Outcome
    {
        TDocument document;
        QString error;
        bool exportFailed = false;
    };
    // Both lambdas share ownership of the outcome, so it lives until the later of them is gone.
    auto result = std::make_shared<Outcome>();
    result->document = hit;
    // The worker fills the outcome only; it is read on this thread once the worker has ended.
    return m_worker.Start(
        [params = m_database, hooks = m_hooks, tempDir = m_tempDir, result] {
            TDocument& d = result->document;
            QString& error = result->error;
            TDatabase db;
            if (!db.ConnectLike(params, error))
                return;
            TDocumentStore store(db, hooks);
            if (DocKinds::OpensParent(d.FILETYPE)) {
                // The GUID is copied because the lookup writes the parent's row into `d`, the very
                // document it came from.
                const QString parent = d.PARENTFILEGUID;
                // A lookup can succeed and still leave FILEGUID empty when there is no such row;
                // the text is then made here, since `error` is empty too.
                if (!store.DB_GetDocumentInfo(parent, d, error) || d.FILEGUID.isEmpty()) {
                    if (error.isEmpty())
                        error = u"Документ не найден в базе данных: FILEGUID="_s + parent;
                    d.FilePath.clear();
                    return;
                }
            }
            d.FilePath = TDocumentStore::ExportTargetPath(tempDir, d.FILENAME);
            QElapsedTimer clock;
            clock.start();
            // exportFailed is set here alone, which lets the receiver tell a failed export from a
            // failed connection or lookup.
            if (!store.DB_ExportFile(d, error, ExportFlag::All)) {
                result->exportFailed = true;
                return;
            }
            XLog(u"Экспорт документа ["_s + d.FILEGUID + u"] из базы: "_s + QString::number(clock.elapsed())
                + u" мсек"_s);
        },
        [this, result] { emit opened(result->document, result->error, result->exportFailed); });
}
