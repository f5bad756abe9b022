#pragma once

#include "AwpConfig.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "DocumentServices.h"
#include "IDocumentQueries.h"
#include "IOwnParticipants.h"
#include "IProgramSettings.h"
#include "IServiceRequests.h"
#include "IUserNotices.h"
#include "IWorkerJobs.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TLateAnswers.h"
#include "TLookups.h"
#include "TReferenceTables.h"
#include "TTemplates.h"

#include <QObject>
#include <QString>

#include <memory>

class TDM;

// What the windows take from the running program, each part by its name. The data module owns every part
// for the whole run; this is built once from it at the program's start, right after it (RunProgram), and
// each window is handed the parts it uses, never the data module itself. Tests build it from their data
// module.
struct TProgramServices
{
    explicit TProgramServices(TDM& dm);
    ~TProgramServices();
    TProgramServices(const TProgramServices&) = delete;
    TProgramServices& operator=(const TProgramServices&) = delete;

private:
    // The data module's settings behind IProgramSettings.
    std::unique_ptr<IProgramSettings> m_settings;
    // The data module's worker jobs behind IWorkerJobs.
    std::unique_ptr<IWorkerJobs> m_jobs;

public:
    // The program's one clock.
    TClock& Clock;
    // The main thread's connection pair (a job on a worker opens its own from its parameters) and the
    // document store on it.
    TDatabase& Database;
    TDocumentStore& Store;
    // The workstation program's configuration: its folders and own participants (CDS_Users).
    AwpConfig& Awp;
    const TTemplates& Templates;
    const TReferenceTables& References;
    // Participant lookups in USERS on the main thread's read connection.
    TUsersLookup& Users;
    TLateAnswers& LateAnswers;
    // The data module's shared tables: the documents linked to one (Q_LinkedDocs), the last participant
    // search (CDS_EDO_UsersSearch), the recipients kept by hand (CDS_LocalRecipients), the organisations of
    // the participants (ADQ_Organizations) and the full-text search's hits (CdsFTSearch).
    ClientDataSet& LinkedDocs;
    ClientDataSet& UsersSearch;
    ClientDataSet& LocalRecipients;
    ClientDataSet& Organizations;
    ClientDataSet& FullTextHits;
    IUserNotices& Notices;
    IServiceRequests& Requests;
    IOwnParticipants& Own;
    IDocumentQueries& Queries;
    IProgramSettings& Settings;
    IWorkerJobs& Jobs;
    // The per-run temporary folder, with a trailing '/'.
    QString TempDir;
    // The one bundle of the documents' roads out: profiles, hand-over, notices, clock, program version.
    TDocumentServices Documents;
    // Goes first when the services go: a window made once for the run on them goes with it.
    QObject Lifetime;
};
