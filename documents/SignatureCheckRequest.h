#pragma once

#include "ClientDataSet.h"
#include "TUsersSearch.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class IServiceRequests;

// The signature check that the workstation program does for the system: request 16 with the file's
// path, the wait for its answer table (one row per signature) and the check protocol made of that table.
class TCMSCheck : public QObject
{
    Q_OBJECT
public:
    explicit TCMSCheck(IServiceRequests& requests, QObject* parent = nullptr);
    // A check still waiting (its window closed) gives its request up like a wait that ran out.
    ~TCMSCheck() override;

    // The answer table as the workstation program wrote it.
    ClientDataSet CDSReport;
    // The warning box of a ".ok" that cannot be read; until set the text goes to the log.
    std::function<void(const QString&)> Warn;

    TRequestWait& Wait() { return m_wait; }

    // Writes the request and starts waiting; false with the error text when the request cannot be
    // written. Otherwise `finished` follows once the answer is read or the wait gave up.
    [[nodiscard]] bool CMS_CheckFile(const QString& file, QString& error);

    QString GV(const QString& fieldName, bool asDate);

signals:
    // The wait ended: the table was loaded (ok), or the error text says why not (empty when a warning
    // has told it already).
    void finished(bool ok, const QString& error);

private:
    void answerReady();
    void answerMissing();
    void giveUp();

    IServiceRequests& m_requests;
    TRequestWait m_wait;
    QString m_answerFile;
};

// The current row's field as text, as "dd.MM.yyyy hh:mm:ss" when `asDate`; empty when the table has no
// such field.
QString GV(ClientDataSet& report, const QString& fieldName, bool asDate);

// The check protocol: the row block of `templateText` (between "<template_tr>" and "</template_tr>",
// markers included) replaced by one filled copy per row of the table, then the page's own keys. Every
// value from the answer is escaped.
QString CMSProtocolHtml(
    ClientDataSet& report, const QString& templateText, const QDateTime& now, const QString& appVersion);

// The characters of `text` in pairs separated by one blank: "0A1B2C" gives "0A 1B 2C".
QString Str2X(const QString& text);
