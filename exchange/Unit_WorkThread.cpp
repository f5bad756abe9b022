#include "Unit_WorkThread.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "DatabaseSchema.h"
#include "DbEventLog.h"
#include "DocKinds.h"
#include "FbServices.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "FileModes.h"
#include "FnsLegacyInvoice.h"
#include "FnsUpd501.h"
#include "InvoiceTorg12Report.h"
#include "ProcessedPackets.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "TLookups.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
const QString kRestart = u"Перезапустите программу!"_s;
const QString kErrorPrefix = u"Ошибка: "_s;
// How often a job that waits for the database looks again.
constexpr int kTurnPollMs = 100;

// Jobs started and not yet ended; touched on the main thread only.
QList<TThreadWork*>& activeJobs()
{
    static QList<TThreadWork*> jobs;
    return jobs;
}

// The maintenance job that holds the database or is next to take it; reading jobs wait while it is set.
TThreadWork* s_maintenance = nullptr;
// Reading jobs whose worker runs on connections of their own.
int s_readers = 0;

bool isReadingTask(int task)
{
    return task == WorkTask::Report || task == WorkTask::ExportDoc;
}

// The note beside an archive: the backup's start (UTC, to the millisecond), then the date its header got, which
// ties the note to that archive (one made again under the name, or put there by hand, has a header of its own).
const QString kHeaderDate = u"yyyy-MM-ddTHH:mm:ss"_s;

[[nodiscard]] bool writeBackupNote(const QString& archive, const QDateTime& start)
{
    const QDateTime header = FbServices::BackupDate(archive);
    if (!start.isValid() || !header.isValid())
        return false;
    QSaveFile note(TThreadWork::BackupNoteFile(archive));
    const QByteArray text
        = (start.toUTC().toString(Qt::ISODateWithMs) + u'\n' + header.toString(kHeaderDate) + u'\n').toUtf8();
    return note.open(QIODevice::WriteOnly) && note.write(text) == text.size() && note.commit();
}

// The backup's start the note beside `archive` tells; invalid when there is none, or it is not the note of this
// archive (dated `header`), or it tells a start after the header's second or long before it (the machine's clock
// was set in between).
QDateTime readBackupNote(const QString& archive, const QDateTime& header)
{
    const QString file = TThreadWork::BackupNoteFile(archive);
    QFile note(file);
    if (!header.isValid() || !IsRegularFile(file) || !note.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(note.read(256)).split(u'\n');
    if (lines.size() < 2 || lines[1] != header.toString(kHeaderDate))
        return {};
    const QDateTime start = QDateTime::fromString(lines[0], Qt::ISODateWithMs);
    if (!start.isValid() || start >= header.addSecs(1) || start < header.addSecs(-600))
        return {};
    return start;
}

void removeWithSignatures(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + u".sig"_s);
    QFile::remove(path + u".p7s"_s);
}

// The attribute's value inside one tag's text; the name must stand on its own (after a blank).
QString attributeIn(const QString& tag, const QString& name)
{
    const QString key = name + u"=\""_s;
    qsizetype from = 0;
    while ((from = tag.indexOf(key, from)) >= 0) {
        if (from > 0 && tag.at(from - 1).isSpace()) {
            const qsizetype start = from + key.size();
            const qsizetype end = tag.indexOf(u'"', start);
            return end < 0 ? QString() : tag.mid(start, end - start);
        }
        from += key.size();
    }
    return {};
}

// The waybill's dates: ДатаДок (the older waybill) and ДатаИнфПр (the 5.01 one) of its "Документ" tag.
QString waybillDate(const QString& file)
{
    const QString text = Get_Text(file);
    const qsizetype start = text.indexOf(u"<Документ"_s);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u'>', start);
    const QString tag = end < 0 ? text.mid(start) : text.mid(start, end - start);
    return attributeIn(tag, u"ДатаДок"_s) + attributeIn(tag, u"ДатаИнфПр"_s);
}

// The invoice's date and goods names, from a УПД seller title or an older invoice.
bool invoiceDetails(const QString& file, QString& date, QString& items)
{
    QStringList names;
    QString error;
    TSCHFDOPPR upd;
    if (ON_SCHFDOPPR_Read(file, upd, error)) {
        date = upd.СвСчФакт.ДатаСчФ;
        for (const TInvoice_Item& row : upd.ТаблСчФакт.СведТов)
            names << row.НаимТов;
        items = names.join(kCrLf);
        return true;
    }
    TInvoiceInfo invoice;
    if (ON_SFAKT_Read(file, invoice, error)) {
        date = invoice.ДатаСчФ;
        for (const TInvoice_Item& row : invoice.Rows)
            names << row.НаимТов;
        items = names.join(kCrLf);
        return true;
    }
    return false;
}

// The documents of a database as the list counts them (a signature row is none); -1 with `error` when
// they cannot be counted.
qint64 countDocuments(FbConnection& connection, QString& error)
{
    FbTransaction tr(connection, FbTransaction::Mode::ReadOnly);
    FbStatement st(connection);
    if (!tr.start(error)
        || !st.prepare(tr,
            u"SELECT COUNT(*) FROM DOCS WHERE FILETYPE IN ("_s + DocKinds::CodeList(DocKinds::IsListed) + u')', error)
        || !st.open(tr, error) || !st.next(error))
        return -1;
    return st.value(0).toLongLong();
}

qint64 countDocuments(const FbConnection::Params& params)
{
    FbConnection connection;
    QString error;
    if (!connection.open(params, error))
        return -1;
    return countDocuments(connection, error);
}

// A restore's failure to read the chosen file, said so that the user knows what to choose instead.
QString unreadableArchive(const QString& source, const QString& engineText)
{
    const QString name = QFileInfo(source).fileName();
    if (FbServices::IsDatabaseFile(source))
        return u"файл "_s + name
            + u" — это файл базы данных, а не архивная копия: восстановить базу из него нельзя. "
              u"Если это база, замененная при прошлом восстановлении, вернуться к ней можно так: закройте программу, "
              u"переименуйте файл EDO.FDB в папке программы и дайте этому файлу имя EDO.FDB. "
              u"Текст ошибки: "_s
            + engineText;
    return u"файл "_s + name
        + u" не является архивной копией базы данных или поврежден: восстановить базу из него "
          u"нельзя. Выберите архивную копию (файл .hvdb2), созданную командой «Создать архивную копию базы». "
          u"Текст ошибки: "_s
        + engineText;
}

// A report name, by the run's time, that no earlier report of this run has taken (two reports within a
// millisecond, or a clock that stands): the next millisecond's name is taken instead.
QString newReportFile(const QStringList& taken, const TClock& clock)
{
    const QString folder = AppPaths::ProgramSubdir(u"Отчеты"_s);
    QDateTime at = clock.Now();
    QString file;
    do {
        file = folder + u"Отчет "_s + at.toString(u"yyyyMMddhhmmsszzz"_s) + u".html"_s;
        at = at.addMSecs(1);
    } while (taken.contains(file) || QFileInfo::exists(file));
    return file;
}

void addDocumentFields(ClientDataSet& docs)
{
    DefineFields(docs,
        {{u"DT_SEND", FieldType::DateTime}, {u"DOCNAME", FieldType::String, 250}, {u"DOCNUMBER", FieldType::String, 50},
            {u"FILENAME", FieldType::String, 260}, {u"SUMMA", FieldType::String, 20}, {u"FILETYPE", FieldType::Integer},
            {u"PARENTFILETYPE", FieldType::Integer}, {u"FILEGUID", FieldType::String, 36},
            {u"PARENTFILEGUID", FieldType::String, 36}});
}

// Matches each document of the period with its partner: an invoice joins the pair of the waybill it
// names as its parent, a waybill the pair of its parent invoice; a document without one starts a pair.
void buildPairs(ClientDataSet& docs, ClientDataSet& pairs)
{
    docs.First();
    while (!docs.Eof()) {
        const DocKind type = DocKind::FromStored(docs.FieldByName(u"FILETYPE"_s).AsInteger());
        const QString parent = docs.FieldByName(u"PARENTFILEGUID"_s).AsString();
        const DocKinds::PairSide pairSide = DocKinds::PairSideOf(type);
        const bool invoice = pairSide == DocKinds::PairSide::Invoice;
        if (pairSide != DocKinds::PairSide::None) {
            const QString side = invoice ? u"INV_"_s : u"TORG12_"_s;
            const QString partnerKey = invoice ? u"TORG12_GUID"_s : u"INV_GUID"_s;
            if (parent.size() == 36 && pairs.Locate(partnerKey, parent))
                pairs.Edit();
            else
                pairs.Append();
            pairs.FieldByName(side + u"Date"_s).SetAsString(QString());
            pairs.FieldByName(side + u"Sum"_s).SetAsString(docs.FieldByName(u"SUMMA"_s).AsString());
            pairs.FieldByName(side + u"Number"_s).SetAsString(docs.FieldByName(u"DOCNUMBER"_s).AsString());
            pairs.FieldByName(side + u"GUID"_s).SetAsString(docs.FieldByName(u"FILEGUID"_s).AsString());
            pairs.FieldByName(side + u"DT_SEND"_s).SetAsDateTime(docs.FieldByName(u"DT_SEND"_s).AsDateTime());
            pairs.Post();
        }
        docs.Next();
    }
}

// The stored document exported with its signatures into the report's folder for `read` to take what the report
// shows of it, and removed again; one that cannot be exported is logged and not read.
template <typename Read> void readExported(TDocumentStore& store, const QString& folder, const QString& guid, Read read)
{
    TDocument doc;
    DocumentClear(doc);
    doc.FILEGUID = guid;
    doc.FilePath = TDocumentStore::ExportTargetPath(folder, guid);
    QString exportError;
    if (store.DB_ExportFile(doc, exportError, ExportFlag::Signatures))
        read(doc.FilePath);
    else
        XLog(u"Отчет: документ не выгружен: FILEGUID="_s + guid + u" "_s + exportError, u"Report"_s);
    removeWithSignatures(doc.FilePath);
}

} // namespace

// ---- free routines -------------------------------------------------------------------------------------

QString GetItemX(const QString& text, int index)
{
    if (!text.contains(u';') && !text.contains(u' '))
        return text;
    QString cut = text;
    cut.replace(u';', kCrLf).replace(u' ', kCrLf);
    const QStringList pieces = SplitTextLines(cut);
    if (index >= 1 && pieces.size() >= index)
        return pieces.at(index - 1);
    return text;
}

bool GetInformationFromXML(ClientDataSet& pairs, TDocumentStore& store, const QString& tempDir, QString& error)
{
    error.clear();
    QString folder = tempDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    try {
        pairs.First();
        while (!pairs.Eof()) {
            const QString torgGuid = pairs.FieldByName(u"TORG12_GUID"_s).AsString();
            const QString invGuid = pairs.FieldByName(u"INV_GUID"_s).AsString();
            QString torgDate, invDate, items;
            bool haveInvoice = false;
            if (!torgGuid.isEmpty())
                readExported(store, folder, torgGuid, [&](const QString& file) { torgDate = waybillDate(file); });
            if (!invGuid.isEmpty()) {
                readExported(store, folder, invGuid,
                    [&](const QString& file) { haveInvoice = invoiceDetails(file, invDate, items); });
            }
            pairs.Edit();
            if (!torgDate.isEmpty())
                pairs.FieldByName(u"TORG12_Date"_s).SetAsString(torgDate);
            if (haveInvoice) {
                pairs.FieldByName(u"INV_Date"_s).SetAsString(invDate);
                pairs.FieldByName(u"Items"_s).SetAsString(items);
            }
            pairs.Post();
            pairs.Next();
        }
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
    return true;
}

// ---- TThreadWork -------------------------------------------------------------------------------------

TThreadWork::TThreadWork(IThreadWorkHost& host)
    : m_host(&host)
    , m_worker(u"TThreadWork"_s)
{
    setObjectName(u"TThreadWork"_s);
    DocumentClear(ViewInfo.Document);
}

TThreadWork::~TThreadWork()
{
    activeJobs().removeAll(this);
    if (s_maintenance == this)
        s_maintenance = nullptr;
    m_worker.Stop();
}

int TThreadWork::ActiveCount()
{
    return int(activeJobs().size());
}

bool TThreadWork::WaitForAll(int ms)
{
    QDeadlineTimer deadline(ms);
    bool allEnded = true;
    for (TThreadWork* job : activeJobs()) {
        if (!job->m_worker.Wait(deadline))
            allEnded = false;
    }
    return allEnded;
}

void TThreadWork::HostGone(IThreadWorkHost& host)
{
    for (TThreadWork* job : activeJobs()) {
        if (job->m_host == &host)
            job->m_host = nullptr;
    }
}

bool TThreadWork::IsAnswerType(DocKind type)
{
    return DocKinds::IsAnswer(type);
}

void TThreadWork::Start()
{
    Q_ASSERT(!m_started);
    if (m_started)
        return;
    m_started = true;
    activeJobs() << this;
    if (m_host) {
        TProgramServices& program = m_host->Program();
        m_params = program.Database.Params();
        m_tempDir = program.TempDir();
        m_hooks = program.Own.StoreHooks();
        m_exchangeFolders = {program.Awp.Get_CF1Dir(), program.Awp.Get_CF2Dir()};
        // The check timer skips its turns from now on, also while this job waits for the database.
        if (IsMaintenanceTask(ThreadWorkTask))
            m_host->MaintenanceFlag() = true;
    }
    waitForTurn();
}

bool TThreadWork::databaseFree() const
{
    return m_host->DatabaseFree();
}

void TThreadWork::waitForTurn()
{
    if (!m_host) {
        // The data module is gone (the program ends): nothing may touch the database any more.
        ErrorText = kErrorPrefix + u"программа завершает работу"_s;
        QMetaObject::invokeMethod(this, &TThreadWork::finished_, Qt::QueuedConnection);
        return;
    }
    bool go = true;
    if (IsMaintenanceTask(ThreadWorkTask)) {
        if (!s_maintenance)
            s_maintenance = this;
        go = s_maintenance == this && s_readers == 0 && databaseFree();
        if (s_maintenance == this)
            m_host->MaintenanceFlag() = true;
    } else if (isReadingTask(ThreadWorkTask)) {
        go = s_maintenance == nullptr;
    }
    if (!go) {
        if (!m_turnTimer) {
            m_turnTimer = new QTimer(this);
            m_turnTimer->setInterval(kTurnPollMs);
            connect(m_turnTimer, &QTimer::timeout, this, &TThreadWork::waitForTurn);
            m_turnTimer->start();
        }
        return;
    }
    if (m_turnTimer)
        m_turnTimer->stop();
    if (IsMaintenanceTask(ThreadWorkTask)) {
        closeDatabase();
        // The machine's time, as the archive's header and the processed packets' moments.
        if (ThreadWorkTask == WorkTask::Backup)
            m_backupStart = TClock::Machine().NowUtc();
    } else if (isReadingTask(ThreadWorkTask)) {
        ++s_readers;
        m_countedReader = true;
        if (ThreadWorkTask == WorkTask::ExportDoc)
            m_viewingPair = m_host->TakeViewingPair();
    }
    // The turn is taken once (the timer that asks again has stopped), so the worker is idle here.
    const bool readsArchive = ThreadWorkTask == WorkTask::Restore && m_restoreStep == RestoreStep::Read;
    if (!m_worker.Start([this] { run(); },
            [this, readsArchive] {
                if (readsArchive)
                    restoreReadDone();
                else
                    finished_();
            }))
        XLog(u"TThreadWork: задание уже выполняется"_s, u"Errors"_s);
}

void TThreadWork::restoreReadDone()
{
    m_restoreStep = RestoreStep::Replace;
    bool go = ErrorText.isEmpty() && m_host;
    // The question may wait long: the database stays held, so nothing is stored in the one it replaces.
    if (go && ConfirmRestore) {
        go = ConfirmRestore(this);
        RestoreCancelled = !go;
    }
    // The program may have ended while the question waited.
    if (!m_host) {
        go = false;
        if (ErrorText.isEmpty() && !RestoreCancelled)
            ErrorText = kErrorPrefix + u"программа завершает работу"_s;
    }
    if (!go) {
        QFile::remove(RestoreWorkFile(m_params.database));
        finished_();
        return;
    }
    if (!m_worker.Start([this] { run(); }, [this] { finished_(); })) {
        ErrorText = kErrorPrefix + u"задание уже выполняется"_s;
        finished_();
    }
}

void TThreadWork::closeDatabase()
{
    m_host->CloseConnections();
    m_holdsDatabase = true;
}

void TThreadWork::endMaintenance(IThreadWorkHost& host)
{
    if (m_holdsDatabase)
        reopenDatabase(host);
    if (m_holdsDatabase)
        return;
    // Another maintenance job that waits keeps the check away.
    bool waiting = false;
    for (TThreadWork* job : activeJobs())
        waiting = waiting || (job != this && IsMaintenanceTask(job->ThreadWorkTask));
    host.MaintenanceFlag() = waiting;
    // No list load started while the job held the database, and a restore changed what the list shows; a
    // restore or validation that ended well is what the user was sent to after a damaged database.
    if (!waiting)
        host.MaintenanceEnded(ErrorText.isEmpty() && !RestoreCancelled);
}

QString TThreadWork::PreviousDatabaseFile(const QString& database, const QDateTime& at)
{
    return database + u'.' + at.toString(u"yyyyMMdd_hhmmss"_s) + u".old"_s;
}

void TThreadWork::reopenDatabase(IThreadWorkHost& host)
{
    TDatabase& db = host.Program().Database;
    const QString database = db.FileName();
    const QString previous = PreviousFile;
    // Opening would make an empty database in place of a missing file; the previous one comes back instead.
    if (!QFileInfo::exists(database) && !previous.isEmpty() && QFileInfo::exists(previous)) {
        // Best effort: a database still missing is reported by the connect below.
        QString moveError;
        (void)File_Move(previous, database, moveError);
    }
    QString error;
    bool ok = QFileInfo::exists(database) && db.Connect(error);
    if (!ok && error.isEmpty())
        error = u"Файл базы данных не найден: "_s + database;
    if (!ok && ThreadWorkTask == WorkTask::Restore && ErrorText.isEmpty() && !previous.isEmpty()
        && QFileInfo::exists(previous)) {
        // The restored file passed its check in the worker but does not open here: the previous database
        // goes back into place.
        XLog(u"Восстановленная база не открывается, возвращается прежняя: "_s + error, u"dbmanager"_s);
        const QString restored = RestoreWorkFile(database);
        QString moveError;
        QFile::remove(restored);
        if (File_Move(database, restored, moveError) == 0 && File_Move(previous, database, moveError) == 0) {
            ErrorText = kErrorPrefix + error;
            ResultText.clear();
            PreviousFile.clear();
            error.clear();
            ok = db.Connect(error);
        }
    }
    if (!ok) {
        // Nothing more can be done from here: the check stays away and the user is asked to restart.
        ErrorText = kRestart + kCrLf + kErrorPrefix + error;
        if (!previous.isEmpty() && QFileInfo::exists(previous))
            ErrorText += kCrLf + u"Прежняя база данных сохранена: "_s + previous;
        ResultText.clear();
        LogDbEvent(TDbEvent::Error, error);
        return;
    }
    host.DatabaseReopened();
    m_holdsDatabase = false;
}

void TThreadWork::finished_()
{
    if (m_turnTimer)
        m_turnTimer->stop();
    if (IsMaintenanceTask(ThreadWorkTask)) {
        if (s_maintenance == this)
            s_maintenance = nullptr;
        if (m_host)
            endMaintenance(*m_host);
    } else if (m_countedReader) {
        --s_readers;
        m_countedReader = false;
    }
    // A pair that met an error is not trusted with the next open.
    if (m_host && ErrorText.isEmpty())
        m_host->GiveBackViewingPair(std::move(m_viewingPair));
    m_viewingPair.reset();
    activeJobs().removeAll(this);
    if (OnTerminate) {
        try {
            OnTerminate(this);
        } catch (const std::exception& e) {
            ::Log(u"TThreadWork.OnTerminate"_s, e, u"Errors"_s);
        }
    }
    deleteLater();
}

bool TThreadWork::openOwnStore(TDatabase& db, QString& error) const
{
    return db.ConnectLike(m_params, error);
}

void TThreadWork::run()
{
    ErrorText.clear();
    if (DelaySeconds >= 1 && DelaySeconds <= 119)
        QThread::msleep(ulong(DelaySeconds) * 1000);
    try {
        switch (ThreadWorkTask) {
        case WorkTask::Report:
            if (ReportFlag == 1)
                Report_InvoiceTorg12Items();
            break;
        case WorkTask::Backup:
            DBBackUp();
            break;
        case WorkTask::Restore:
            if (m_restoreStep == RestoreStep::Read)
                DBRestoreCheck();
            else
                DBRestore();
            break;
        case WorkTask::ValidateAnalyse:
        case WorkTask::ValidateCheckOnly:
        case WorkTask::ValidateRepair:
        case WorkTask::ValidateSweep:
            DBValidate(ThreadWorkTask);
            break;
        case WorkTask::ExportDoc:
            ExportDoc();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        ::Log(u"TThreadWork.Execute"_s, e, u"Errors"_s);
        ErrorText = kErrorPrefix + ExceptionMessage(e);
    }
    // A lookup of the hooks may have opened a connection in this thread: it closes here, not later.
    m_hooks = {};
}

// ---- job 1 -----------------------------------------------------------------------------------------------

bool QueryInvoiceTorg12Pairs(TDocumentStore& store, const QDateTime& from, const QDateTime& to, const QString& tempDir,
    ClientDataSet& pairs, QString& error)
{
    error.clear();
    // The bounds are dates the program formats itself, never text from outside. The period ends before
    // the next day begins: sending times keep their milliseconds, so "<= 23:59:59" would drop a document
    // sent in the day's last second.
    const QString sql = u"select DT_SEND, DOCNAME, DOCNUMBER, FILENAME, FILETYPE, FILEGUID, PARENTFILEGUID, "
                        "PARENTFILETYPE, SUMMA from DOCS where DT_SEND >= '"_s
        + from.toString(u"yyyy-MM-dd 00:00:00"_s) + u"' and DT_SEND < '"_s
        + to.addDays(1).toString(u"yyyy-MM-dd 00:00:00"_s) + u"' and FILETYPE in ("_s
        + DocKinds::CodeList([](DocKind code) { return DocKinds::PairSideOf(code) != DocKinds::PairSide::None; })
        + u") order by DT_SEND"_s;
    XLog(u"Запрос: "_s + kCrLf + sql, u"SQL"_s);
    ClientDataSet docs;
    addDocumentFields(docs);
    XLog(u"QueryReport: запуск: "_s, u"Report"_s);
    if (!store.QueryToCDS(sql, docs, error)) {
        XLog(u"Запрос не выполнен: "_s + kCrLf + sql + kCrLf + u"Исключение: "_s + error, u"SQL"_s);
        return false;
    }
    XLog(u"Запрос выполнен: "_s + kCrLf + sql, u"SQL"_s);
    XLog(u"QueryReport: завершено, записей: "_s + QString::number(docs.RecordCount()), u"Report"_s);
    try {
        CreateInvoiceTorg12Pairs(pairs);
        buildPairs(docs, pairs);
    } catch (const DataSetError& e) {
        error = e.message();
        return false;
    }
    return GetInformationFromXML(pairs, store, tempDir, error);
}

void TThreadWork::Report_InvoiceTorg12Items()
{
    TDatabase db;
    QString error;
    if (!openOwnStore(db, error)) {
        ErrorText = error;
        return;
    }
    TDocumentStore store(db, m_hooks);
    ClientDataSet pairs;
    if (!QueryInvoiceTorg12Pairs(store, DateFrom, DateTo, m_tempDir, pairs, error)) {
        ErrorText = error;
        return;
    }
    // Each report is a file of its own, opened at once.
    const auto report = [&] {
        const QString file = newReportFile(ReportFiles, m_host->Program().Clock);
        if (!CreateHTML_InvoiceTorg12Items(pairs, file, error)) {
            ErrorText = error;
            return false;
        }
        ReportFiles << file;
        if (!OpenFile(file))
            UnopenedFiles << file;
        return true;
    };
    if (!report() || ExtractItemIndex <= 0)
        return;
    try {
        pairs.First();
        while (!pairs.Eof()) {
            DataField items = pairs.FieldByName(u"Items"_s);
            const QString piece = GetItemX(items.AsString(), ExtractItemIndex);
            pairs.Edit();
            items.SetAsString(piece);
            pairs.Post();
            pairs.Next();
        }
    } catch (const DataSetError& e) {
        ErrorText = e.message();
        return;
    }
    report();
}

// ---- jobs 2 to 7 ---------------------------------------------------------------------------------------

void TThreadWork::DBBackUp()
{
    const QString database = m_params.database;
    const QString target = TargetFileName;
    // The backup is written beside its final name and renamed only once complete, so a failed run
    // never leaves a truncated archive under the name the user chose (nor replaces an older one).
    const QString work = target + u".bak"_s;
    LogDbServiceEvent(TDbService::Backup, TDbServiceEvent::Start);
    QString error;
    bool ok = true;
    if (target.isEmpty()) {
        ok = false;
        error = u"не указан файл архивной копии"_s;
    } else if (QFileInfo(target).absoluteFilePath() == QFileInfo(database).absoluteFilePath()) {
        ok = false;
        error = u"архивная копия не может заменить файл базы данных"_s;
    }
    if (ok) {
        QFile::remove(work);
        FbServices services(u"sysdba"_s, m_params.password);
        ok = services.backup(database, work, error,
            [](const QString& line) { LogDbServiceEvent(TDbService::Backup, TDbServiceEvent::Message, line); });
        if (ok && File_Move(work, target, error) != 0)
            ok = false;
        if (ok && !writeBackupNote(target, m_backupStart)) {
            // The archive is sound without it: a restore dates it by its header.
            QFile::remove(BackupNoteFile(target));
            XLog(u"Не удалось записать время начала архивной копии: "_s + BackupNoteFile(target), u"dbmanager"_s);
        }
    }
    if (!ok) {
        QFile::remove(work);
        LogDbServiceEvent(TDbService::Backup, TDbServiceEvent::Error, error);
        ErrorText = kErrorPrefix + error;
        return;
    }
    LogDbServiceEvent(TDbService::Backup, TDbServiceEvent::Finish);
    ResultText
        = u"Архивная копия базы данных создана:\r\n"_s + target + u"\r\nРазмер: "_s + ReadableSize(FSizeX64(target));
}

bool TThreadWork::restoreArchive(const QString& source, const QString& work, qint64& documents, QString& error)
{
    documents = -1;
    if (!QFileInfo(source).isFile()) {
        error = u"Файл не найден: "_s + source;
        return false;
    }
    QFile::remove(work);
    FbServices services(u"sysdba"_s, m_params.password);
    bool ok = services.restore(source, work, false, error,
        [](const QString& line) { LogDbServiceEvent(TDbService::Restore, TDbServiceEvent::Message, line); });
    // The engine makes the file for its group too; it holds the user's documents, and the engine guards it
    // with no password.
    FileModes::SetPrivateMode(work);
    if (!ok)
        error = unreadableArchive(source, error);
    if (ok) {
        FbConnection check;
        FbConnection::Params params = m_params;
        params.database = work;
        ok = check.open(params, error);
        if (ok) {
            const int version = DatabaseSchema::Version(check, error);
            if (version < 0) {
                ok = false;
            } else if (version == 0) {
                ok = false;
                error = u"архивная копия не содержит базы документов"_s;
            } else {
                documents = countDocuments(check, error);
                ok = documents >= 0;
            }
            check.close();
        }
    }
    if (!ok)
        QFile::remove(work);
    return ok;
}

void TThreadWork::DBRestoreCheck()
{
    const QString work = RestoreWorkFile(m_params.database);
    const QString source = TargetFileName;
    LogDbServiceEvent(TDbService::Restore, TDbServiceEvent::Start);
    // The archive's moment, which decides what came after it. The note beside it tells when the backup
    // began, to the millisecond: what was processed up to then is in the archive. Without the note, the
    // header tells it to the second, and the header's second itself counts as after (a packet of that second
    // may have come just after the backup began); an archive without either is dated by its file, written when
    // the backup ended: no packet is stored while a backup of this program runs, so both bound the same
    // packets (unless the file has been copied since, which dates it later).
    BackupDate = FbServices::BackupDate(source);
    m_processedAfter = readBackupNote(source, BackupDate);
    if (!BackupDate.isValid())
        BackupDate = QFileInfo(source).lastModified();
    if (!m_processedAfter.isValid())
        m_processedAfter = BackupDate.addMSecs(-1);
    // Counted now that nothing writes into it any more: what the restore replaces.
    CurrentDocuments = countDocuments(m_params);
    QString error;
    if (!restoreArchive(source, work, BackupDocuments, error) || !bringBack(work, error)) {
        QFile::remove(work);
        LogDbServiceEvent(TDbService::Restore, TDbServiceEvent::Error, error);
        ErrorText = kErrorPrefix + error;
    }
}

bool TThreadWork::bringBack(const QString& work, QString& error)
{
    FbConnection::Params params = m_params;
    params.database = work;
    // Organisations are looked up in the restored database, on connections of this thread.
    TDocumentStore::Hooks hooks = m_hooks;
    auto users = std::make_shared<TUsersLookup>(params);
    hooks.card.organization = [users](const QString& id) { return users->Get_Organization(id); };
    TDatabase db;
    if (!db.ConnectLike(params, error))
        return false;
    TDocumentStore store(db, hooks);
    // Only what was stored after the archive's moment: what the user deleted or answered before the backup
    // stays as the archive keeps it; what the archive holds of a packet read again stays as it is.
    const QStringList packets = ProcessedPackets::Since(m_exchangeFolders, m_processedAfter);
    const ProcessedPackets::Outcome outcome
        = ProcessedPackets::BringBack(store, packets, m_exchangeFolders, [this] { return m_worker.Cancelled(); });
    if (outcome.stopped) {
        error = u"программа завершает работу"_s;
        return false;
    }
    BroughtBackPackets = outcome.packets;
    NotBroughtBack = outcome.failures;
    for (const QString& failure : outcome.failures)
        XLog(u"Восстановление: документ не загружен заново: "_s + failure, u"dbmanager"_s);
    RestoredDocuments = countDocuments(db.dbRead(), error);
    return RestoredDocuments >= 0;
}

void TThreadWork::DBRestore()
{
    const QString database = m_params.database;
    const QString work = RestoreWorkFile(database);
    const QString source = TargetFileName;
    auto fail = [&](const QString& error, bool withPrefix = true) {
        QFile::remove(work);
        LogDbServiceEvent(TDbService::Restore, TDbServiceEvent::Error, error);
        ErrorText = withPrefix ? kErrorPrefix + error : error;
    };
    // The working database stays where it is until its replacement has been restored and opened.
    QString error;
    if (!QFileInfo(work).isFile()) {
        fail(u"восстановленная база не найдена: "_s + work);
        return;
    }
    // An attachment still open on the database would keep working on the file under its old name, and
    // the engine would go on serving the old content under the database's name.
    const int others = OtherAttachments(m_params, error);
    if (others != 0) {
        fail(others < 0 ? error : u"база данных используется другим подключением"_s);
        return;
    }
    // The replaced database is kept beside it under a name of its own: the way back.
    QString previous;
    if (QFileInfo::exists(database)) {
        QDateTime at = m_host->Program().Clock.Now();
        previous = PreviousDatabaseFile(database, at);
        while (QFileInfo::exists(previous)) {
            at = at.addSecs(1);
            previous = PreviousDatabaseFile(database, at);
        }
        if (File_Move(database, previous, error) != 0) {
            fail(error, false);
            return;
        }
        PreviousFile = previous;
    }
    if (File_Move(work, database, error) != 0) {
        // Without the previous database back in place there is no database at all: that goes with the error.
        QString backError;
        if (!previous.isEmpty() && File_Move(previous, database, backError) != 0)
            error += u"\r\n"_s + backError + u"\r\nПрежняя база данных: "_s + previous;
        else
            PreviousFile.clear();
        fail(error);
        return;
    }
    LogDbServiceEvent(TDbService::Restore, TDbServiceEvent::Finish);
    ResultText = u"База данных восстановлена из архивной копии:\r\n"_s + source;
    if (RestoredDocuments >= 0)
        ResultText += u"\r\nДокументов в базе: "_s + QString::number(RestoredDocuments);
    if (RestoredDocuments >= 0 && BackupDocuments >= 0 && RestoredDocuments > BackupDocuments)
        ResultText += u"\r\nИз них загружено заново из пакетов, полученных после создания копии: "_s
            + QString::number(RestoredDocuments - BackupDocuments);
    if (!NotBroughtBack.isEmpty())
        ResultText += u"\r\nНе удалось загрузить заново (подробности в журнале dbmanager): "_s
            + QString::number(NotBroughtBack.size());
    if (!previous.isEmpty())
        ResultText += u"\r\n\r\nЗамененная база данных сохранена: "_s + previous
            + u"\r\nЧтобы вернуться к ней, закройте программу, переименуйте файл "_s + QFileInfo(database).fileName()
            + u" и дайте сохраненному файлу имя "_s + QFileInfo(database).fileName() + u'.';
}

QString TThreadWork::CleanUpCutRestore(const QString& database)
{
    const QString work = RestoreWorkFile(database);
    if (!QFileInfo::exists(work))
        return {};
    QString done;
    if (!QFileInfo::exists(database)) {
        // The dated names sort by time: the last is the database the cut restore replaced.
        const QFileInfo info(database);
        QStringList previous
            = QDir(info.absolutePath()).entryList({info.fileName() + u".*.old"_s}, QDir::Files, QDir::Name);
        if (!previous.isEmpty()) {
            const QString back = info.absolutePath() + u'/' + previous.last();
            QString error;
            if (File_Move(back, database, error) != 0)
                return u"Незавершенное восстановление: не удалось вернуть прежнюю базу "_s + back + u": "_s + error;
            done = u"прежняя база возвращена из "_s + back + u"; "_s;
        }
    }
    if (!QFile::remove(work))
        return u"Незавершенное восстановление: не удалось удалить "_s + work;
    return u"Незавершенное восстановление: "_s + done + u"удален "_s + work;
}

void TThreadWork::DBValidate(int task)
{
    FbServices::ValidateMode mode = FbServices::ValidateMode::Analyse;
    if (task == WorkTask::ValidateCheckOnly)
        mode = FbServices::ValidateMode::CheckOnly;
    else if (task == WorkTask::ValidateRepair)
        mode = FbServices::ValidateMode::Repair;
    else if (task == WorkTask::ValidateSweep)
        mode = FbServices::ValidateMode::Sweep;
    const QString database = TargetFileName.isEmpty() ? m_params.database : TargetFileName;
    LogDbServiceEvent(TDbService::Validate, TDbServiceEvent::Start);
    QString error;
    QStringList lines;
    FbServices services(u"sysdba"_s, m_params.password);
    if (!services.validate(database, mode, error, [&lines](const QString& line) {
            lines << line;
            LogDbServiceEvent(TDbService::Validate, TDbServiceEvent::Message, line);
        })) {
        // Damage found by the check arrives here too, as the engine's summary of what it found.
        LogDbServiceEvent(TDbService::Validate, TDbServiceEvent::Error, error);
        ErrorText = kErrorPrefix + error;
        return;
    }
    LogDbServiceEvent(TDbService::Validate, TDbServiceEvent::Finish);
    if (mode == FbServices::ValidateMode::Sweep)
        ResultText = u"Удаление мусора в базе данных завершено."_s;
    else if (mode == FbServices::ValidateMode::Repair)
        ResultText = u"Исправление ошибок базы данных завершено."_s;
    else
        ResultText = u"Проверка базы данных завершена: ошибок не найдено."_s;
    if (!lines.isEmpty())
        ResultText += kCrLf + lines.join(kCrLf);
}

// ---- job 8 -----------------------------------------------------------------------------------------------

void TThreadWork::ExportDoc()
{
    XLog(u"@ExportDoc..."_s);
    ErrorText.clear();
    auto finish = [this] { XLog(u"@ExportDoc. Finish "_s + ErrorText); };
    // The data module keeps only a pair that is open.
    if (!m_viewingPair) {
        m_viewingPair = std::make_unique<TDatabase>();
        if (!openOwnStore(*m_viewingPair, ViewInfo.ErrorText)) {
            m_viewingPair.reset();
            ErrorText = ViewInfo.ErrorText;
            finish();
            return;
        }
    }
    TDocumentStore store(*m_viewingPair, m_hooks);
    TDocument& doc = ViewInfo.Document;
    QString parentError;
    if (IsAnswerType(doc.FILETYPE)) {
        // An answer is shown on its parent's page: the parent is exported, the answer with it. Without its
        // parent the answer itself is exported, so that its card shows what it holds and can save or open it;
        // the error says why there is no page.
        const QString parent = doc.PARENTFILEGUID;
        TDocument parentDoc;
        if (store.DB_GetDocumentInfo(parent, parentDoc, parentError) && !parentDoc.FILEGUID.isEmpty())
            doc = parentDoc;
        else if (parentError.isEmpty())
            parentError = u"Документ, к которому относится этот ответ, не найден в базе данных: FILEGUID="_s + parent;
    }
    doc.FilePath = TDocumentStore::ExportTargetPath(m_tempDir, doc.FILENAME);
    ViewInfo.ExportSignatures = 1;
    ViewInfo.ExportAnswer = 1;
    ViewInfo.ExportAnswerSignature = 1;
    ViewInfo.FilePath = doc.FilePath;
    const int flags = (ViewInfo.ExportSignatures ? ExportFlag::Signatures : 0)
        | (ViewInfo.ExportAnswer ? ExportFlag::Answer : 0)
        | (ViewInfo.ExportAnswerSignature ? ExportFlag::AnswerSignature : 0);
    const bool exported = store.DB_ExportFile(doc, ViewInfo.ErrorText, flags);
    if (!parentError.isEmpty())
        ViewInfo.ErrorText = exported ? parentError : parentError + kCrLf + ViewInfo.ErrorText;
    ViewInfo.WithoutPage = exported && !parentError.isEmpty();
    ErrorText = exported && parentError.isEmpty() ? QString() : ViewInfo.ErrorText;
    finish();
}
