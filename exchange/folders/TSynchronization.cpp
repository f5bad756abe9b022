/*
 * Finds which documents of a period the operator has and the local database lacks, and asks for
 * them by day and kind. btnCheckDocsRunClick writes the list request and starts m_wait, whose end
 * leads to afterList; a good answer goes on to listAnswered, which collects the missing days in
 * m_days. requestDays turns these into requests, one CDS_AWPR row for each, and TM_WaitTimer
 * follows their files. m_listPending marks the list phase and keeps a second run or a late signal
 * out. Requests that are no longer followed are handed to GiveUpRequest, and a separate timer
 * pings the workstation program meanwhile.
 */
#include "TSynchronization.h"

#include "AwpConfig.h"
#include "IIncomingCheck.h"
#include "IServiceRequests.h"
#include "IUserNotices.h"
#include "TDocument.h"
#include "TDocumentStore.h"
#include "TServiceRequests.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the limit of the list wait and as the maximum reported with progress, so the bar
// and the wait end together.
constexpr int kListTurns = 600;
// States of a day request.
constexpr int kInWork = 1;
// A new row has status 0, which is neither of these. It can go from 0 straight to finished when no
// tick happened to see the ".work" mark.
constexpr int kDone = 2;
// Shared by the request values and the keys in m_days. AddToLoad and requestDays build these keys
// separately and must keep the same form, or missing days would not be found.
const QString kDayFormat = u"yyyyMMdd"_s;
const QString kLogDayFormat = u"yyyy.MM.dd"_s;

// The opening bracket is left unclosed on purpose: callers continue the text with "]" and their
// own count.
QString periodText(const QDate& start, const QDate& end)
{
    return u"Найдено файлов за указанный период ["_s + start.toString(kLogDayFormat) + u"-"_s
        + end.toString(kLogDayFormat);
}

} // namespace

TSynchronization::TSynchronization(IServiceRequests& requests, IUserNotices& notices, const AwpConfig& awp,
    IIncomingCheck& check, TDocumentStore& store, const TClock& clock, QObject* parent)
    : QObject(parent)
    , m_requests(requests)
    , m_notices(notices)
    , m_awp(awp)
    , m_check(check)
    , m_store(store)
    , m_clock(clock)
{
    m_wait.Turns = kListTurns;
    DefineFields(CDS_AWPR,
        {{u"id", FieldType::Integer}, {u"ID_Status", FieldType::Integer}, {u"ID_user", FieldType::String, 15},
            {u"Day", FieldType::Date}, {u"FN_Answer", FieldType::String, 255}, {u"FN_Request", FieldType::String, 255},
            {u"DT_Start", FieldType::DateTime}, {u"DT_End", FieldType::DateTime}, {u"FS", FieldType::Integer},
            {u"Info", FieldType::String, 150}});
    // Neither timer runs yet. The ping starts with btnCheckDocsRunClick, this one when requestDays
    // has written at least one request.
    TM_Wait.setInterval(1000);
    connect(&TM_Wait, &QTimer::timeout, this, &TSynchronization::TM_WaitTimer);
    tmrPingAWP.setInterval(30000);
    connect(&tmrPingAWP, &QTimer::timeout, this, &TSynchronization::tmrPingAWPTimer);
    connect(&m_wait, &TRequestWait::progress, this, [this](int turn) { emit progress(turn, kListTurns); });
    // The confirmation is written last; a moment more lets the answer beside it settle.
    connect(&m_wait, &TRequestWait::ready, this,
        [this] { QTimer::singleShot(m_wait.IntervalMs, this, [this] { afterList(true); }); });
    connect(&m_wait, &TRequestWait::timedOut, this, [this] { afterList(false); });
}

TSynchronization::~TSynchronization() = default;

void TSynchronization::setStatus(const QString& status)
{
    m_status = status;
    emit statusChanged(status);
}

void TSynchronization::notice(const QString& caption, const QString& text)
{
    m_notices.Show_Inf_Form(caption, text, 0, 10);
}

// Adds a day and kind once, however many documents of it are missing: kind 2 on 5 January 2024
// gives "20240105:2|". The fixed-width date and the closing bar keep the text search exact, so
// kind 1 is not found inside kind 12.
void TSynchronization::AddToLoad(int kind, QString& days, const QDate& date)
{
    const QString key = date.toString(kDayFormat) + u':' + QString::number(kind) + u'|';
    if (days.contains(key)) {
        XLog(u"найдено: "_s + key);
        return;
    }
    days += key;
    XLog(u"добавлено: "_s + key);
}

// Returns true only when the list request was written and is being awaited; the outcome comes
// later through the signals. False while a list is pending leaves that run untouched.
bool TSynchronization::btnCheckDocsRunClick(const Options& options)
{
    if (m_listPending)
        return false;
    tmrPingAWP.start();
    // The later steps read this copy and not the caller's options, so the choices stay fixed while
    // the answer is awaited. Its deleteLocal is then replaced by the user's confirmation, and
    // without a Confirm handler nothing is deleted.
    m_options = options;
    m_cancelled = false;
    // The local deletion is asked for now and done only once the server's list is in (see listAnswered):
    // a run that stops before that must not have lost the period's documents.
    m_options.deleteLocal
        = options.deleteLocal && Confirm && Confirm(u"Выполнить удаление документов из базы перед получением?"_s);
    if (!m_awp.CheckAWP_Run(m_notices))
        return false;
    TM_Wait.stop();
    if (options.start > options.end) {
        notice(QString(), u"Укажите правильный интервал"_s);
        return false;
    }
    if (options.start.daysTo(options.end) > 365) {
        notice(QString(), u"Укажите интервал меньше 365 дней"_s);
        return false;
    }
    setStatus(u"Запрос информации ..."_s);
    const auto flag = [](bool on) { return on ? u"1"_s : u"0"_s; };
    // The parts are joined by colons, the flags in the order invoices, notices, primary.
    // Participant 123 for January 2024 with invoices and primary documents gives
    // "123:20240101:20240131:1:0:1".
    const QString value = options.participant + u':' + options.start.toString(kDayFormat) + u':'
        + options.end.toString(kDayFormat) + u':' + flag(options.invoices) + u':' + flag(options.notices) + u':'
        + flag(options.primary);
    QString error;
    if (!m_requests.CreateRequest(RequestCode::PeriodDocuments, value, m_requestFile, m_answerFile, error)) {
        setStatus(QString());
        notice(u"Сервисный запрос: "_s, error);
        return false;
    }
    emit progress(0, kListTurns);
    // Set before the wait starts, because afterList ignores a call that finds it false.
    m_listPending = true;
    m_wait.Start(m_requestFile);
    emit runningChanged(true);
    return true;
}

void TSynchronization::btnClearClick()
{
    if (m_listPending) {
        m_cancelled = true;
        m_wait.Stop();
        afterList(false);
    }
    // Must come before the set is emptied: the rows hold the only record of the day requests' file
    // names.
    giveUpDays();
    CDS_AWPR.EmptyDataSet();
    emit requestsChanged();
}

// Judges the outcome by the files and not by the argument, so a confirmation that arrived right at
// the timeout still counts. In order: a request file still there was not taken, a short or missing
// ".ok" is no confirmation, a code other than 0 is a refusal, and code 0 also needs the answer
// file.
void TSynchronization::afterList(bool answered)
{
    Q_UNUSED(answered);
    // "Очистить" may have dealt with the list already while the answer's last moment was awaited.
    if (!m_listPending)
        return;
    // Cleared before the signal below, so a slot that looks at the state or calls back in finds
    // the list phase over.
    m_listPending = false;
    m_wait.Stop();
    emit runningChanged(false);
    if (QFileInfo::exists(m_requestFile)) {
        m_requests.GiveUpRequest(m_requestFile, m_answerFile);
        notice(QString(), u"Запрос списка документов не был обработан"_s);
        setStatus(QString());
        return;
    }
    const QString okFile = m_requestFile + u".ok"_s;
    // The size of a file that does not exist is 0, so a missing confirmation takes the same branch
    // as one that is too short.
    const qint64 okSize = QFileInfo(okFile).size();
    int code = 0;
    QString text;
    if (okSize <= 100) {
        text = u"Размер файла ["_s + QFileInfo(m_requestFile).fileName() + u".ok] не является корректным для чтения: "_s
            + QString::number(okSize);
        code = -1000;
        // The workstation program took the request: an answer may still come after the wait.
        m_requests.GiveUpRequest(m_requestFile, m_answerFile);
    } else {
        // The result object lives only inside this block, so it is gone before the file is
        // removed. A missing result code counts as -1000 and is refused like an unreadable file,
        // not taken for the success code 0.
        try {
            const TRequestResult ok(okFile);
            code = ok.Code() ? ok.Code().AsInteger() : -1000;
            text = ok.Message() ? ok.Message().AsString() : QString();
        } catch (const DataSetError& e) {
            code = -1000;
            text = e.message();
        }
        QFile::remove(okFile);
        if (text.isEmpty())
            text = u"Код выполнения: "_s + QString::number(code);
    }
    // An answer written in spite of the refusal is removed unread.
    if (code != 0) {
        QFile::remove(m_answerFile);
        notice(u"Отказано в обработке запроса"_s, text);
        setStatus(QString());
        return;
    }
    if (!QFileInfo::exists(m_answerFile)) {
        notice(QString(), u"Не поступил ответ от Quillvane.АРМ"_s);
        setStatus(QString());
        return;
    }
    listAnswered();
}

// The order matters. The answer is loaded before anything local is deleted, and the deletion comes
// before the local documents are read, so that deleted ones count as missing and their days are
// asked for again.
void TSynchronization::listAnswered()
{
    const Options& o = m_options;
    setStatus(u"Чтение информации от Оператора ЭДО ..."_s);
    ClientDataSet server;
    try {
        server.LoadFromFile(m_answerFile);
    } catch (const DataSetError& e) {
        QFile::remove(m_answerFile);
        notice(u"Ошибка в данных"_s, e.message());
        setStatus(QString());
        return;
    }
    // The rows are in memory by now, and removing the file here covers the early returns further
    // down.
    QFile::remove(m_answerFile);
    XLog(periodText(o.start, o.end) + u"] на сервере:"_s + QString::number(server.RecordCount()));
    notice(u"На сервере найдены файлы"_s, u"Количество: "_s + QString::number(server.RecordCount()));

    // The server's rows as they are compared: GUIDs upper-cased, anything that is not a GUID (or has no
    // kind or day) left out.
    struct ServerRow
    {
        QString guid;
        QDate day;
        int kind;
    };
    // Keeps rows of the unchecked kinds too, while the set beside it takes only the checked ones.
    // Days of unchecked kinds may thus get into m_days; requestDays filters them out.
    QList<ServerRow> rows;
    QSet<QString> listed;
    const DataField g = server.FindField(u"g"_s);
    const DataField d = server.FindField(u"d"_s);
    const DataField t = server.FindField(u"t"_s);
    const auto checked = [&o](int kind) {
        return (kind == KindInvoices && o.invoices) || (kind == KindNotices && o.notices)
            || (kind == KindPrimary && o.primary);
    };
    for (server.First(); g && d && t && !server.Eof(); server.Next()) {
        ServerRow row;
        // A value that does not convert costs only its own row, not the whole list.
        try {
            row = {g.AsString().trimmed().toUpper(), d.AsDateTime().date(), t.AsInteger()};
        } catch (const DataSetError& e) {
            XLog(u"Строка списка документов пропущена: "_s + e.message());
            continue;
        }
        if (!IsValidGuid(row.guid) || !row.day.isValid()) {
            XLog(u"Строка списка документов пропущена: ["_s + g.AsString() + u']');
            continue;
        }
        rows << row;
        if (checked(row.kind))
            listed.insert(row.guid);
    }
    if (o.deleteLocal)
        DeleteDocs(listed);

    setStatus(u"Запрос информации из локальной базы ..."_s);
    QList<LocalDoc> local;
    QString error;
    // Going on without the local documents would make the whole list look missing and ask for days
    // that are already here.
    if (!LocalDocuments(local, error)) {
        notice(u"Ошибка в данных"_s, error);
        setStatus(QString());
        return;
    }
    XLog(periodText(o.start, o.end) + u"] в базе: "_s + QString::number(local.size()));
    QSet<QString> localGuids;
    for (const LocalDoc& doc : local)
        localGuids.insert(doc.guid);

    setStatus(u"Сверка данных ..."_s);
    m_days.clear();
    for (int i = 0; i < rows.size(); ++i) {
        const ServerRow& row = rows[i];
        // The comparison is exact, which works because both sides were upper-cased when they were
        // read.
        if (!localGuids.contains(row.guid)) {
            XLog(u"Не найден GUID: "_s + row.guid + u", дата: "_s + row.day.toString(u"dd.MM.yyyy"_s));
            AddToLoad(row.kind, m_days, row.day);
        }
        if ((i + 1) % 300 == 0) {
            setStatus(u"Сверка данных ... "_s + QString::number(i + 1));
            emit progress(i + 1, int(rows.size()));
        }
    }
    XLog(u"Список дат для синхронизации:\r\n"_s + m_days + u"\r\n"_s);
    requestDays(int(listed.size()));
}

// Collects the requests first and writes them afterwards, so that an empty run can end before any
// file or row exists. The count passed in is used only for the message of that case.
void TSynchronization::requestDays(int listedCount)
{
    const Options& o = m_options;
    struct Ask
    {
        bool chosen;
        int kind;
        int code;
        QString info;
    };
    const Ask asks[] = {
        {o.primary, KindPrimary, RequestCode::DayPrimaryDocuments, u"Первичные и произвольные документы"_s},
        {o.invoices, KindInvoices, RequestCode::DayInvoices, u"Счета-фактуры"_s},
        {o.notices, KindNotices, RequestCode::DayNotices, u"Извещения и подтверждения"_s},
    };
    QList<std::pair<QDate, const Ask*>> toAsk;
    // Walks the days of the chosen period, both ends included, so a listed day outside it is not
    // asked for. The requests go out by day, and within a day as primary documents, invoices,
    // notices.
    for (QDate day = o.start; day <= o.end; day = day.addDays(1)) {
        for (const Ask& ask : asks) {
            const QString key = day.toString(kDayFormat) + u':' + QString::number(ask.kind) + u'|';
            if (ask.chosen && m_days.contains(key))
                toAsk.append({day, &ask});
        }
    }
    if (toAsk.isEmpty()) {
        // Nothing is asked for, so nothing is started, followed or awaited: the run ends here and says why.
        setStatus(u"Все документы выбранных видов есть в локальной базе: "_s + QString::number(listedCount));
        notice(u"Синхронизация"_s, u"Нет информации для синхронизации"_s);
        emit requestsChanged();
        return;
    }
    notice(QString(), u"Синхронизация запускается..."_s);
    notice(u"Синхронизация"_s, u"Запуск..."_s);
    setStatus(u"Запрос информации с сервера ..."_s);
    int written = 0;
    for (const auto& [day, ask] : toAsk) {
        QString request, answer, error;
        // Here the day comes first and the participant second, as in "20240105:123", unlike in the
        // list request.
        if (!m_requests.CreateRequest(
                ask->code, day.toString(kDayFormat) + u':' + o.participant, request, answer, error)) {
            XLog(u"Сервисный запрос: "_s + error);
            notice(u"Сервисный запрос: "_s, error);
            // The first failure ends the asking, but requests already written keep their rows and
            // are followed as usual.
            break;
        }
        CDS_AWPR.Append();
        CDS_AWPR.FieldByName(u"id"_s).SetAsInteger(m_nextId++);
        CDS_AWPR.FieldByName(u"ID_Status"_s).SetAsInteger(0);
        CDS_AWPR.FieldByName(u"ID_user"_s).SetAsString(o.participant);
        CDS_AWPR.FieldByName(u"Day"_s).SetAsDateTime(QDateTime(day, QTime(0, 0)));
        CDS_AWPR.FieldByName(u"FN_Answer"_s).SetAsString(answer);
        CDS_AWPR.FieldByName(u"FN_Request"_s).SetAsString(request);
        CDS_AWPR.FieldByName(u"DT_Start"_s).SetAsDateTime(m_clock.Now());
        CDS_AWPR.FieldByName(u"Info"_s).SetAsString(ask->info);
        CDS_AWPR.Post();
        ++written;
    }
    emit requestsChanged();
    if (written == 0) {
        setStatus(QString());
        return;
    }
    notice(u"Синхронизация"_s, u"Выполняется..."_s);
    TM_Wait.start();
    m_check.Docs_CheckNew(1);
}

// Makes one pass over the day requests and works out each status from the files beside the
// request. Existing files are enough here; the content of the confirmation is not read.
void TSynchronization::TM_WaitTimer()
{
    // Stopped for the length of the pass, so that no further tick can come in while the slots
    // called below are at work.
    TM_Wait.stop();
    const int current = CDS_AWPR.RecNo();
    int lastChanged = 0;
    int finished = 0;
    for (int row = 1; row <= CDS_AWPR.RecordCount(); ++row) {
        CDS_AWPR.SetRecNo(row);
        const QString request = CDS_AWPR.FieldByName(u"FN_Request"_s).AsString();
        const int before = CDS_AWPR.FieldByName(u"ID_Status"_s).AsInteger();
        int status = before;
        // A finished row stays finished: its confirmation is gone by now, and a ".work" mark the workstation
        // program left behind says nothing more.
        if (before != kDone) {
            // The confirmation is tested before the ".work" mark because both may exist at once,
            // and then the request is finished.
            if (QFileInfo::exists(request + u".ok"_s))
                status = kDone;
            else if (QFileInfo::exists(request + u".work"_s))
                status = kInWork;
        }
        if (status != before) {
            // "Завершено" is the moment this row was seen finished, written once.
            CDS_AWPR.Edit();
            CDS_AWPR.FieldByName(u"ID_Status"_s).SetAsInteger(status);
            if (status == kDone)
                CDS_AWPR.FieldByName(u"DT_End"_s).SetAsDateTime(m_clock.Now());
            CDS_AWPR.Post();
            lastChanged = row;
        }
        // Tests the file again and not just the status change, so a confirmation that could not be
        // removed is tried again on a later pass.
        if (status == kDone && QFileInfo::exists(request + u".ok"_s)) {
            QFile::remove(request + u".ok"_s);
            QFile::remove(CDS_AWPR.FieldByName(u"FN_Answer"_s).AsString());
            ++finished;
        }
    }
    // The loop has moved the current row. The last changed row is selected, or the earlier one
    // when nothing changed; the lower bound of 1 covers a set that had no current row.
    if (CDS_AWPR.RecordCount() > 0)
        CDS_AWPR.SetRecNo(lastChanged > 0 ? lastChanged : qMax(current, 1));
    const int waiting = int(QDir(m_awp.Get_CF2Dir()).entryList({u"*.CF2"_s}, QDir::Files).size());
    setStatus(u"Найдено файлов для обработки: "_s + QString::number(waiting));
    emit requestsChanged();
    if (CDS_AWPR.RecordCount() != finished)
        TM_Wait.start();
}

// Each tick replaces the remembered names with those of a new ping, so at most one ping is kept
// for giving up later.
void TSynchronization::tmrPingAWPTimer()
{
    // The previous ping is not awaited: its request goes when not taken, its ".ok" when it comes.
    m_requests.GiveUpRequest(m_pingRequest, m_pingAnswer);
    QString error;
    if (!m_requests.CreateRequestPing(m_pingRequest, m_pingAnswer, error)) {
        XLog(u"Сервисный запрос: "_s + error);
        // CreateRequest fills in the names even when saving fails. Cleared, they cannot be given
        // up later as if such a request existed.
        m_pingRequest.clear();
        m_pingAnswer.clear();
    }
}

// Ends the list phase directly and not through afterList, so closing shows no notice and starts no
// comparison. The day rows stay in CDS_AWPR, but their requests are given up.
void TSynchronization::FormClose()
{
    TM_Wait.stop();
    tmrPingAWP.stop();
    // Nothing of this run is followed any more: whatever the workstation program still answers goes unread.
    if (m_listPending) {
        m_listPending = false;
        m_wait.Stop();
        m_requests.GiveUpRequest(m_requestFile, m_answerFile);
        setStatus(QString());
        emit runningChanged(false);
    }
    giveUpDays();
    m_requests.GiveUpRequest(m_pingRequest, m_pingAnswer);
    m_pingRequest.clear();
    m_pingAnswer.clear();
}

// Moves the current row and leaves the statuses as they are; a caller that wants the rows gone
// empties the set afterwards.
void TSynchronization::giveUpDays()
{
    // The days asked for are loaded all the same: only nobody follows them any more.
    for (int row = 1; row <= CDS_AWPR.RecordCount(); ++row) {
        CDS_AWPR.SetRecNo(row);
        // A finished row's files went when it was seen finished.
        if (CDS_AWPR.FieldByName(u"ID_Status"_s).AsInteger() != kDone)
            m_requests.GiveUpRequest(CDS_AWPR.FieldByName(u"FN_Request"_s).AsString(),
                CDS_AWPR.FieldByName(u"FN_Answer"_s).AsString(), IServiceRequests::Untaken::Leave);
    }
}

// Fills the list with the participant's documents sent in the period, as author or recipient and
// of whatever kind. The end is exclusive on the next day: for 1 to 31 January it reads from 1
// January 00:00 up to but not including 1 February 00:00, so the whole last day counts. False
// leaves the list empty.
bool TSynchronization::LocalDocuments(QList<LocalDoc>& docs, QString& error) const
{
    docs.clear();
    QList<QVariantMap> rows;
    if (!m_store.QueryRows(u"select a.FILEGUID, a.FILETYPE from DOCS a where a.DT_SEND >= :DT1 and a.DT_SEND < :DT2 "
                           u"and (a.ID_AUTHOR = :ID or a.ID_RECIPIENT = :ID)"_s,
            {{u"DT1"_s, QDateTime(m_options.start, QTime(0, 0))},
                {u"DT2"_s, QDateTime(m_options.end.addDays(1), QTime(0, 0))},
                {u"ID"_s, (u"2VQ"_s + m_options.participant).toUpper()}},
            rows, error))
        return false;
    for (const QVariantMap& row : rows)
        docs.append(
            {row.value(u"FILEGUID"_s).toString().toUpper(), DocKind::FromStored(row.value(u"FILETYPE"_s).toInt())});
    return true;
}

// Deletes the local documents of the period whose GUID is in the server's list of checked kinds. A
// deletion that fails is logged and the others go on; a document that stays in the database then
// counts as present in the comparison that follows.
void TSynchronization::DeleteDocs(const QSet<QString>& listed)
{
    QList<LocalDoc> local;
    QString error;
    if (!LocalDocuments(local, error)) {
        notice(u"Ошибка в данных"_s, error);
        return;
    }
    setStatus(u"Удаление документов ..."_s);
    int position = 0;
    for (const LocalDoc& doc : local) {
        // Counts the skipped documents too, so the progress reaches its maximum whatever is
        // deleted.
        emit progress(++position, int(local.size()));
        // Only what the server will deliver again goes: a document of an unchecked kind, or one the server
        // does not know, would never come back.
        if (!listed.contains(doc.guid))
            continue;
        TDocument d;
        DocumentClear(d);
        d.FILEGUID = doc.guid;
        d.FILETYPE = doc.type;
        if (!m_store.DB_DeleteFile(d, error))
            XLog(u"Ошибка при удалении документа "_s + doc.guid + u": "_s + error);
    }
    setStatus(QString());
}
