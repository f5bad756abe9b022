// The main window's full-text search through the listed documents.

#include "TFrm_Exchange.h"

#include "ArchiveEntries.h"
#include "ProgramServices.h"
#include "TDocList.h"
#include "TFullTextSearch.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Every refusal calls done at once, before this function returns, and leaves the results window
// untouched: with an empty error for a closed or empty list or a search already running, with the
// cause when no staging folder could be made. After a start, done comes later from the job's own
// done signal, so results has to live until then.
void TFrm_Exchange::SearchInDocuments(const QString& text, IFullTextSearchResults& results, SearchDone done)
{
    const TDocListModel& list = m_dm.qEDO_Docs;
    if (!list.Active() || list.RecordCount() == 0 || m_search) {
        if (done)
            done(false, 0, QString());
        return;
    }
    // A folder of its own, even for a search started within the second of an export.
    QString stagingError;
    const QString staging = MakeStagingFolder(m_program.TempDir(), m_program.Clock.Now(), stagingError);
    if (staging.isEmpty()) {
        if (done)
            done(false, 0, stagingError);
        return;
    }
    // The rows as they stand now: the list may be reloaded while the search runs.
    std::vector<TDocument> rows;
    rows.reserve(size_t(list.RecordCount()));
    for (int r = 0; r < list.RecordCount(); ++r) {
        TDocument d;
        Get_DocumentInfoFromRow(list.Table(), r, d);
        rows.push_back(std::move(d));
    }
    // Counted before the vector is moved into the job, since its size can't be relied on
    // afterwards.
    const int count = int(rows.size());
    ShowWait(true);
    PB->setRange(0, count);
    PB->setValue(0);
    PB->setVisible(true);
    btnProccessCancel->setVisible(true);
    DefineFullTextSearchFields(m_dm.CdsFTSearch);
    results.BeginSearch(u"Результаты поиска: "_s + text, count);

    auto* job = new TFullTextSearchJob(
        std::move(rows), text, staging, m_program.DatabaseParams(), m_program.Own.StoreHooks(), this);
    // A set m_search is what marks a search as running: it refuses a second one above and gives
    // CancelSearch its target.
    m_search = job;
    struct Outcome
    {
        int found = 0;
        QString error;
    };
    // Shared by the handlers below, which run after this function's locals are gone.
    auto outcome = std::make_shared<Outcome>();
    IFullTextSearchResults* sink = &results;
    connect(job, &TFullTextSearchJob::progress, this, [this, sink](int position) {
        PB->setValue(position);
        sink->Progress(position);
    });
    // The index counts from 0 in the job's own copy of the rows, so index 3 is the fourth row
    // taken, whatever the list shows by now.
    connect(job, &TFullTextSearchJob::found, this, [this, job, sink, outcome](int index, const QString& file) {
        ++outcome->found;
        AppendFullTextHit(m_dm.CdsFTSearch, job->Rows()[size_t(index)], file);
        sink->HitAdded();
    });
    connect(job, &TFullTextSearchJob::failed, this, [outcome](const QString& error) { outcome->error = error; });
    // The signal's flag is ignored; a text left by failed decides between failure and success.
    // Clearing m_search first lets done start another search, and deleteLater is used because the
    // job is still emitting.
    connect(job, &TFullTextSearchJob::done, this, [this, job, sink, outcome, done](bool) {
        m_search = nullptr;
        job->deleteLater();
        ShowWait(false);
        if (!outcome->error.isEmpty()) {
            m_dm.Log(u"Обнаружена ошибка при сохранении документов: "_s + outcome->error);
            Dialogs::Warning(this, u"Обнаружена ошибка при сохранении документов: \r\n"_s + outcome->error);
            // The results window does not stay waiting for a search that has ended.
            sink->EndSearch();
            if (done)
                done(false, outcome->found, outcome->error);
            return;
        }
        sink->EndSearch();
        if (done)
            done(true, outcome->found, QString());
    });
    job->Start();
}

void TFrm_Exchange::CancelSearch()
{
    if (m_search)
        m_search->Cancel();
}

bool TFrm_Exchange::SearchRunning() const
{
    return m_search != nullptr;
}
