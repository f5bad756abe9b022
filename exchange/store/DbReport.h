#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QString>

#include <atomic>

class IUserNotices;
class TDocumentStore;

// The report on the database's content: the statement of the template "DBR.cpl" (columns INFO and COUNT)
// run on the read connection and written as an HTML page. An empty `reportFile` means "DB.Report.html" in
// the program folder (and is set to it). The incoming check keeps away while the statement runs. Failures
// are also shown as a notification "Ошибка". `maintenanceActive` is the mark the incoming check keeps
// away by.
[[nodiscard]] bool GetReportDB(TDocumentStore& store, std::atomic<bool>& maintenanceActive, IUserNotices& notices,
    QString& reportFile, QString& errorText, const TClock& clock);
