#pragma once

#include "ClientDataSet.h"
#include "Clock.h"
#include "DocKind.h"
#include "TUsersSearch.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class AwpConfig;
class IIncomingCheck;
class IServiceRequests;
class IUserNotices;
class TDocumentStore;

// The synchronisation of the local database with the operator's server for one own participant and a
// period: the workstation program lists what the server holds (request 61), the list is compared by GUID
// with the local documents, and every day with something missing is asked for again by kind (requests 50,
// 51, 52). The re-delivered documents arrive through the incoming folder. The window shows the state and
// forwards its commands here.
class TSynchronization : public QObject
{
    Q_OBJECT
public:
    // Kinds in the server's list.
    static constexpr int KindInvoices = 1;
    static constexpr int KindNotices = 2;
    static constexpr int KindPrimary = 3;

    struct Options
    {
        QString participant; // the participant's number (without "2VQ")
        QDate start;
        QDate end;
        bool invoices = true;
        bool primary = true;
        bool notices = false;
        bool deleteLocal = false;
    };

    // The requests go to the workstation program of `awp`, which is asked to be running; the local documents
    // are read and deleted through `store`; once days are asked for again, `check` is asked for an incoming
    // check shortly; `clock` times the day requests.
    TSynchronization(IServiceRequests& requests, IUserNotices& notices, const AwpConfig& awp, IIncomingCheck& check,
        TDocumentStore& store, const TClock& clock, QObject* parent = nullptr);
    ~TSynchronization() override;

    // The confirmation of the local deletion; a test answers in the user's place.
    std::function<bool(const QString&)> Confirm;

    // The day requests table CDS_AWPR.
    ClientDataSet CDS_AWPR;
    TRequestWait& Wait() { return m_wait; }
    QTimer TM_Wait;
    QTimer tmrPingAWP;

    QString Status() const { return m_status; }
    // From the list request until its answer has been dealt with.
    bool Running() const { return m_listPending; }
    // The days to load, "yyyyMMdd:kind|" each.
    QString DaysToLoad() const { return m_days; }

    // "Запросить": the whole run up to the day requests. False when it stopped before asking for the list.
    bool btnCheckDocsRunClick(const Options& options);
    // "Очистить": a running list wait ends at once, the day requests table is emptied.
    void btnClearClick();
    // One turn of the follow-up of the day requests.
    void TM_WaitTimer();
    void tmrPingAWPTimer();
    // The window closes, however it is closed: both timers stop, and neither the list, the unfinished days nor
    // the last ping is awaited any more.
    void FormClose();

    // Appends "yyyyMMdd:kind|" for the date when it is not in `days` yet.
    void AddToLoad(int kind, QString& days, const QDate& date);

    // The local documents of the participant whose send time lies in the period (the end day included):
    // GUID (upper case) and type code.
    struct LocalDoc
    {
        QString guid;
        DocKind type;
    };
    [[nodiscard]] bool LocalDocuments(QList<LocalDoc>& docs, QString& error) const;
    // Deletes the local documents of the period that the server's list names under a checked kind.
    void DeleteDocs(const QSet<QString>& listed);

signals:
    void statusChanged(const QString& status);
    void progress(int position, int maximum);
    // The list wait started or ended.
    void runningChanged(bool running);
    // The day requests table changed.
    void requestsChanged();

private:
    void setStatus(const QString& status);
    void notice(const QString& caption, const QString& text);
    void listAnswered();
    void afterList(bool answered);
    // The day requests of the checked kinds; `listedCount` documents of those kinds are on the server.
    void requestDays(int listedCount);
    // The day requests not seen finished are no longer followed.
    void giveUpDays();

    IServiceRequests& m_requests;
    IUserNotices& m_notices;
    const AwpConfig& m_awp;
    IIncomingCheck& m_check;
    TDocumentStore& m_store;
    const TClock& m_clock;
    TRequestWait m_wait;
    Options m_options;
    QString m_requestFile;
    QString m_answerFile;
    QString m_status;
    QString m_days;
    bool m_cancelled = false;
    bool m_listPending = false;
    QString m_pingRequest;
    QString m_pingAnswer;
    int m_nextId = 1;
};
