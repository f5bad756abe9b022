#pragma once

#include "AwpConfig.h"
#include "Clock.h"
#include "DocumentServices.h"
#include "TCF1HandOver.h"
#include "TConsole.h"
#include "TDocumentQueries.h"
#include "TDocumentStore.h"
#include "TLookups.h"
#include "TOwnParticipants.h"
#include "TProgramSettings.h"
#include "TReferenceTables.h"
#include "TRunFolder.h"
#include "TServiceRequests.h"
#include "TTemplates.h"
#include "TUserNotices.h"
#include "Unit_Log.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class TDatabase;

// The program's services for its run, each an object of its own held here and built in the order of the
// members below, so that each is there before the ones that use it and is destroyed after them. The program's
// spine (app/) builds them first; the data module is built on them, and the windows are handed the parts they
// use. Tests build them as the program does.
struct TProgramServices
{
    // `startMoment` names the per-run temporary folder; the run's clock's now when it is not valid.
    explicit TProgramServices(const QDateTime& startMoment = {});
    ~TProgramServices();
    TProgramServices(TProgramServices&) = delete;
    TProgramServices& operator=(TProgramServices&) = delete;

    // The program's one clock: every part that asks the time reads it, and a test sets it.
    TClock Clock;
    // The log of the run, on its clock: the process's writer while the services live, so that the lines of
    // the parts below are dated by the run's clock.
    TLogWriter Log {Clock};
    TLogInUse LogInUse {Log};
    // The per-run temporary folder: made first and removed last.
    TRunFolder RunFolder;
    // The ini file's settings of the run.
    TProgramSettings Settings {Clock};
    // The main thread's connection pair, opened by the start timer (a job on a worker opens its own from its
    // parameters). Only declared here, so a window given the services does not see the database layer: it
    // asks the functions below.
    const std::unique_ptr<TDatabase> DatabasePair;
    TDatabase& Database {*DatabasePair};
    // The workstation program's configuration: its folders and own participants (CDS_Users).
    AwpConfig Awp;
    // The print templates, and the built-in reference lists.
    TTemplates Templates;
    TReferenceTables References;
    // Participant lookups in USERS on the main thread's read connection.
    TUsersLookup Users;
    // The hand-over of outgoing files into the CF1 folder (CreateCF1).
    TCF1HandOver HandOver;
    // The service requests to the workstation program, with the late answers of those given up on.
    TServiceRequests Requests;
    // What the program tells its user.
    TUserNotices Notices {Clock};
    // The own participants as the workstation configuration names them.
    TOwnParticipants Own {Database, RunFolder.Path(), &Clock};
    // The document store on the connection pair: built after the parts its hooks read (the own participants,
    // the lookups, the temporary folder), so it goes before them.
    TDocumentStore Store {Database};
    // The queries of the windows that show documents, each into a table of the window's own.
    TDocumentQueries Queries {Database, Store};
    // The developer console's statements.
    TConsole Console {Database, Store};
    // The one bundle of the documents' roads out: profiles, hand-over, notices, clock, program version.
    TDocumentServices Documents;
    // Goes first when the services go: a window made once for the run on them goes with it.
    QObject Lifetime;

    // With a trailing '/'.
    QString TempDir() const { return RunFolder.Path(); }

    // The database file, where a job on the database is to open its own attachment, and the password the
    // engine is given from now on.
    static QString DatabaseFile();
    FbParams DatabaseParams() const;
    void SetAdminPassword(const QString& password);

    // Loads the workstation configuration from its local copy and the configured folder (the default CF1
    // folder when none is configured, which becomes the configured one); the own participants become its
    // and the list limit is read again. False when the folder held no complete configuration; an unreadable
    // file is logged.
    bool Load_Config();
    // Reads the workstation configuration again when its files in the configured folder have appeared or
    // changed since the last reading (asked at each turn of the incoming check); true when it read them. A
    // change of the own participants is announced.
    bool ReReadAwpConfig();
};
