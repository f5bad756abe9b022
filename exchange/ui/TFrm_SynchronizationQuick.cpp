/*
 * Runs the dialog that requests a document report for a period and downloads it into a temporary
 * file. A click on the search button checks the dates, builds the request address from the ini
 * settings and hands it to a worker task. The task's finish handler copies the outcome into the
 * public result fields, frees the button and emits searchFinished. A request refused while its
 * address is being built emits the same signal without starting the task.
 */
#include "TFrm_SynchronizationQuick.h"

#include "AppPaths.h"
#include "HttpRequest.h"
#include "IUserNotices.h"
#include "InstallSettings.h"
#include "TDateField.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

// The header declares m_tasks ahead of tskRelayPanelSearch, so the thread object already exists
// when the task takes its address; keep that order.
TFrm_SynchronizationQuick::TFrm_SynchronizationQuick(IUserNotices& notices, const TClock& clock, QWidget* parent)
    : QDialog(parent)
    , m_notices(notices)
    , m_tasks(u"SynchronizationQuick"_s)
    , tskRelayPanelSearch(&m_tasks, u"tskRelayPanelSearch"_s)
{
    setWindowTitle(u"Получение документов"_s);
    auto* layout = new QHBoxLayout(this);
    StartDT = new TDateField(clock, this);
    FinishDT = new TDateField(clock, this);
    StartDT->setCaption(u"Интервал с"_s);
    FinishDT->setCaption(u"по"_s);
    for (TDateField* d : {StartDT, FinishDT}) {
        d->setRequired(true);
        d->setDate(d->Today());
    }
    btnFind = new QPushButton(u"Найти"_s, this);
    layout->addWidget(new QLabel(u"Интервал с"_s, this));
    layout->addWidget(StartDT);
    layout->addWidget(new QLabel(u"по"_s, this));
    layout->addWidget(FinishDT);
    layout->addWidget(btnFind);
    connect(btnFind, &QPushButton::clicked, this, &TFrm_SynchronizationQuick::btnFindClick);

    // The worker touches only the request and its temporary file; the answer comes back with the finish.
    tskRelayPanelSearch.SetOnExecute([](TTask*, quint16, QVariant& param) {
        // The parameter carries data both ways: it arrives with url and is replaced by ok, file,
        // error and log, the keys the finish handler reads.
        QVariantMap map = param.toMap();
        const QString file = GetTmpFileName();
        QString error, log;
        const bool ok = DataSet_LoadFromServer(map.value(u"url"_s).toString(), file, error, log);
        map = {{u"ok"_s, ok}, {u"file"_s, file}, {u"error"_s, error}, {u"log"_s, log}};
        param = map;
    });
    tskRelayPanelSearch.SetOnFinish([this](TTask*, quint16, const QVariant& param) {
        const QVariantMap map = param.toMap();
        Result = map.value(u"ok"_s).toBool();
        ReportFile = map.value(u"file"_s).toString();
        ErrorText = map.value(u"error"_s).toString();
        LogText = map.value(u"log"_s).toString();
        // The flag and the button are reset before the signal, so a slot of searchFinished can
        // already start another search.
        m_searching = false;
        btnFind->setEnabled(true);
        emit searchFinished();
    });
}

TFrm_SynchronizationQuick::~TFrm_SynchronizationQuick()
{
    // Stopped here, while the task, the button and the result fields the handlers use still exist;
    // member destruction begins only after this body.
    m_tasks.StopWorker();
}

QString TFrm_SynchronizationQuick::ReportRequestUrl(
    const QString& service, const QString& token, const QDate& start, const QDate& end, QString& error)
{
    error.clear();
    if (service.isEmpty()) {
        error = u"Не указан адрес сервиса отчетов"_s;
        return {};
    }
    // The token travels in the query: over plain http anyone on the way would read it. Refused as a
    // redirect from https to http is.
    const QUrl address(service.trimmed());
    if (!address.isValid() || address.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0
        || address.host().isEmpty()) {
        error = u"Адрес сервиса отчетов должен быть защищенным (https://): "_s + service;
        return {};
    }
    if (!InstallSettings::IsValidReportToken(token)) {
        error = u"Некорректный ключ доступа к сервису отчетов"_s;
        return {};
    }
    // For a period from 5 to 31 January 2024, value is 20240131. That is 8 characters, so type is
    // 2, and the query ends with value=20240131, start=20240105 and finish=20240131.
    const QString value = end.toString(u"yyyyMMdd"_s);
    // The value is the end date, never a 36-character GUID: the type is always 2.
    const QString type = value.size() == 36 && value.contains(u'-') ? u"1"_s : u"2"_s;
    QString base = service.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/primedocs/reports.aspx"_s + u"?GG="_s + token + u"&idr="_s + QString::number(102) + u"&type="_s
        + type + u"&value="_s + value + u"&start="_s + start.toString(u"yyyyMMdd"_s) + u"&finish="_s + value + u"&"_s;
}

void TFrm_SynchronizationQuick::btnFindClick()
{
    // The disabled button stops clicks only; this check also covers direct calls of the method
    // during a search.
    if (m_searching)
        return;
    if (QString invalid; !TDateField::CheckDates(this, invalid)) {
        m_notices.Show_Inf_Form(u"Ошибка"_s, invalid, 0, 10);
        return;
    }
    const QString token = InstallSettings::ReportServiceToken(AppPaths::IniFile());
    LogWriter().AddSecret(token);
    QString error;
    const QString url = ReportRequestUrl(
        InstallSettings::ReportServiceURL(AppPaths::IniFile()), token, StartDT->date(), FinishDT->date(), error);
    // An empty address is the sign of refusal, and error then holds the text for the user.
    if (url.isEmpty()) {
        Result = false;
        ErrorText = error;
        m_notices.Show_Inf_Form(u"Ошибка"_s, error, 0, 10);
        emit searchFinished();
        return;
    }
    // If the task does not start, m_searching stays false and the button remains usable for
    // another try.
    m_searching = tskRelayPanelSearch.START(QVariantMap {{u"url"_s, url}});
    btnFind->setEnabled(!m_searching);
}
