#include "TCheckNewDocs.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "DocKinds.h"
#include "ExchangeFiles.h"
#include "FnsAct.h"
#include "RunLock.h"
#include "TDocInfoX.h"
#include "TPacketImport.h"
#include "TServiceRequests.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

void removeAll(QString& text, const QString& part)
{
    text.remove(part, Qt::CaseInsensitive);
}

// The leftover marks of the protocol: every "*.work.wait" and "*.finish".
bool isLeftover(const QString& name)
{
    return MatchesMask(name, u"*.work.wait"_s) || MatchesMask(name, u"*.finish"_s);
}

void collapseResultExtensions(QString& name)
{
    for (int i = 0; i < 100; ++i) {
        name.replace(u".CF1.CF1"_s, u".CF1"_s, Qt::CaseInsensitive);
        name.replace(u".CF1.ok.CF1.ok"_s, u".CF1.OK"_s, Qt::CaseInsensitive);
    }
}

// A client's mark inside a name: ".qv-" and eight hex digits before the next extension.
const QRegularExpression& markPattern()
{
    static const QRegularExpression pattern(u"\\.(qv-[0-9A-F]{8})(?=\\.)"_s, QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString withoutMarks(QString name)
{
    name.remove(markPattern());
    return name;
}

// The packet name with "_n" before its extension: a second work name for a packet whose first one is taken.
QString numbered(const QString& name, const QString& extension, int n)
{
    const qsizetype split = name.endsWith(extension, Qt::CaseInsensitive)
        ? name.size() - extension.size()
        : std::max<qsizetype>(0, name.lastIndexOf(u'.'));
    return name.left(split) + u'_' + QString::number(n) + name.mid(split);
}

} // namespace

TCheckNewDocs::TCheckNewDocs(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

QDateTime TCheckNewDocs::now() const
{
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

// ---- names ---------------------------------------------------------------------------------------------

QString TCheckNewDocs::ChangeLastExtension(const QString& name, const QString& extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 ? name.left(dot) : name) + extension;
}

QString TCheckNewDocs::WorkName(const QString& name, const QString& mark)
{
    QString work = withoutMarks(name);
    removeAll(work, u".work.wait"_s);
    removeAll(work, u".finish"_s);
    removeAll(work, u".work"_s);
    removeAll(work, u".wait"_s);
    // A result whose move failed comes back as "N.CF1.ok.work.CF1.ok": one packet extension is enough.
    collapseResultExtensions(work);
    return ChangeLastExtension(work, (mark.isEmpty() ? QString() : u'.' + mark) + u".work.wait"_s);
}

QString TCheckNewDocs::LeftoverName(const QString& name, const QString& extension)
{
    QString packet = ChangeLastExtension(withoutMarks(name), extension);
    removeAll(packet, u".work.wait"_s);
    removeAll(packet, u".finish"_s);
    packet.replace(u".CF1.work"_s, u".CF1.ok"_s, Qt::CaseInsensitive);
    removeAll(packet, u".wait"_s);
    collapseResultExtensions(packet);
    return packet;
}

QString TCheckNewDocs::DoneName(const QString& markedName, const QString& extension)
{
    const QString workName = withoutMarks(markedName);
    QString done;
    if (workName.endsWith(u".work.wait"_s, Qt::CaseInsensitive))
        done = workName.chopped(10) + extension;
    else if (workName.endsWith(extension, Qt::CaseInsensitive))
        done = workName; // the rename to the work name failed and the packet was read under its own name
    else
        done = workName + extension;
    // "N.CF1.work.wait" loses ".work.wait" and gets ".CF1.ok": the result keeps its own name "N.CF1.ok".
    collapseResultExtensions(done);
    return done;
}

QString TCheckNewDocs::MarkOf(const QString& name)
{
    const QRegularExpressionMatch match = markPattern().match(name);
    return match.hasMatch() ? u"qv-"_s + match.captured(1).mid(3).toUpper() : QString();
}

QString TCheckNewDocs::runMarker() const
{
    const QString marker = m_hooks.runMarker ? m_hooks.runMarker() : AppPaths::ExeSibling(u".run"_s);
    return QFileInfo(marker).absoluteFilePath();
}

QString TCheckNewDocs::Mark() const
{
    // The run marker's path tells program folders apart; the machine's name, folders of one path on two
    // machines that share exchange folders over the network.
    const QByteArray key = (QSysInfo::machineHostName() + u'\n' + runMarker()).toUtf8();
    return u"qv-"_s
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(8).toUpper());
}

QString TCheckNewDocs::OwnerFile(const QString& folder, const QString& mark)
{
    return WithTrailingSlash(folder) + u'.' + mark + u".owner"_s;
}

// ---- sharing the folders with another client -----------------------------------------------------------

namespace {

// The owner file's text: the machine, a line break, the run marker's path.
QByteArray ownerText(const QString& runMarker)
{
    return (QSysInfo::machineHostName() + u'\n' + runMarker).toUtf8();
}

} // namespace

bool TCheckNewDocs::ownerRuns(const QString& folder, const QString& mark) const
{
    QFile file(OwnerFile(folder, mark));
    // Nobody names the owner: nobody can be reading the packet, and a packet never waits forever.
    if (!OpenForReading(file))
        return false;
    const QStringList lines = QString::fromUtf8(file.read(8192)).split(u'\n');
    if (lines.size() < 2 || lines[1].trimmed().isEmpty())
        return false;
    // Another machine's lock cannot be tested from here: its packets wait for their owner to come back.
    if (lines[0] != QSysInfo::machineHostName())
        return true;
    return TRunLock::IsLocked(lines[1].trimmed());
}

void TCheckNewDocs::writeOwnerFile(const QString& folder) const
{
    const QString path = OwnerFile(folder, Mark());
    const QByteArray marker = ownerText(runMarker());
    QFile current(path);
    if (OpenForReading(current) && current.read(marker.size() + 1) == marker)
        return;
    current.close();
    QString error;
    if (!Save_Bytes(marker, path, error))
        XLog(error);
}

void TCheckNewDocs::putBackLeftovers(const QString& folder, const QString& extension) const
{
    const QString own = Mark();
    QHash<QString, bool> running;
    QStringList all;
    File_Search(folder, u"*"_s, all);
    for (const QString& file : std::as_const(all)) {
        const QString name = QFileInfo(file).fileName();
        if (!isLeftover(name))
            continue;
        // Another client's packet stays its own while that client runs: it may be reading it right now.
        const QString mark = MarkOf(name);
        if (!mark.isEmpty() && mark != own) {
            auto it = running.constFind(mark);
            if (it == running.constEnd())
                it = running.insert(mark, ownerRuns(folder, mark));
            if (*it)
                continue;
        }
        // A leftover that cannot be renamed is looked at again at the next turn.
        QString ignored;
        (void)RenameNoReplace(file, folder + LeftoverName(name, extension), ignored);
    }
}

TCheckNewDocs::Take TCheckNewDocs::take(
    const QString& folder, const QString& packet, const QString& extension, QString& work) const
{
    const QString mark = Mark();
    const QString name = QFileInfo(packet).fileName();
    work = folder + WorkName(name, mark);
    for (int n = 2; n < 100; ++n) {
        QString error;
        int code = 0;
        if (RenameNoReplace(packet, work, error, &code))
            return Take::Taken;
        // The exclusive rename lost: another client has it.
        if (code == ENOENT)
            return Take::Gone;
        if (code != EEXIST)
            break;
        // A leftover of ours that could not get its packet name back holds the work name.
        work = folder + WorkName(numbered(name, extension, n), mark);
    }
    work = packet;
    return Take::Failed;
}

bool TCheckNewDocs::setAside(const QString& work, const QString& own, QString& error) const
{
    const QString bad = QFileInfo(work).path() + u'/' + QFileInfo(own).fileName() + u'_'
        + now().toString(u"yyyyMMdd hhmmsszzz"_s) + u".bad"_s;
    QString renameError;
    if (RenameNoReplace(work, bad, renameError))
        return true;
    error += u". "_s + renameError;
    return false;
}

// ---- description of a refused document ------------------------------------------------------------------

QString TCheckNewDocs::KindWord(int type)
{
    return DocKinds::KindWord(type);
}

QString TCheckNewDocs::DescribeDocument(const QString& file)
{
    if (!IsRegularFile(file))
        return {};
    const int type = Get_PrimeDocType(file, 0);
    TDocInfoX info;
    QString error;
    if (!GetDocNumSumInfo(type, file, info, error, REZRUISP_ReadWorks))
        return {};
    QString text = KindWord(type) + u' ';
    if (!info.DocNumber.isEmpty())
        text += u"№ "_s + info.DocNumber;
    if (info.DocDate.isValid())
        text += u" от "_s + info.DocDate.toString(u"dd.MM.yyyy"_s);
    return text;
}

// ---- one packet ---------------------------------------------------------------------------------------

bool TCheckNewDocs::ReadCF(const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText)
{
    const bool imported = readPacket(fileName, packetName, ErrorText, UserText) == Outcome::Imported;
    if (!m_gathering)
        flushUserMessages();
    return imported;
}

TCheckNewDocs::Outcome TCheckNewDocs::readPacket(
    const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText)
{
    ErrorText.clear();
    UserText.clear();
    // A FIFO, socket or device under a packet's name is never opened: its open or read may never end.
    if (!IsRegularFile(fileName)) {
        ErrorText = u"Файл не найден: "_s + fileName;
        return Outcome::Unreadable;
    }
    const QFileInfo info(fileName);
    const qint64 size = info.size();
    if (size < 100) {
        // Caught while its writer is still at it: read it at the next turn, not never again.
        if (MayStillBeWritten(fileName, now()))
            return Outcome::Waiting;
        ErrorText = u"Файл с некорректным размером: "_s + QString::number(size) + u" FileName="_s + fileName;
        return setAside(fileName, packetName, ErrorText) ? Outcome::SetAside : Outcome::Unreadable;
    }
    if (info.fileName().size() > 250) {
        ErrorText = u"неправильное имя файла: "_s + info.fileName();
        return Outcome::Unreadable;
    }
    if (!m_store) {
        ErrorText = u"Ошибка при чтении файла ("_s + fileName + u"): нет подключения к базе данных"_s;
        return Outcome::Failed;
    }
    bool imported = false;
    bool stopped = false;
    QString describedFile;
    QList<TPacketImport::StoreFailure> failures;
    try {
        ClientDataSet ds;
        ds.LoadFromFile(fileName);
        TPacketImport importer(
            *m_store, {{}, [this] { return m_exchangeFolders; }, [this] { return terminated(); }, {}});
        imported = importer.AnaliseCFRecords(ds, ErrorText, UserText);
        describedFile = importer.DescribedFile();
        failures = importer.StoreFailures();
        stopped = importer.Stopped();
    } catch (const DataSetError& e) {
        if (MayStillBeWritten(fileName, now()))
            return Outcome::Waiting;
        ErrorText = u"Ошибка при чтении файла ("_s + fileName + u"): "_s + e.message();
        return Outcome::Unreadable;
    } catch (const std::exception& e) {
        ErrorText = u"Ошибка при чтении файла ("_s + fileName + u"): "_s + ExceptionMessage(e);
        return Outcome::Failed;
    }
    // The rows stored before the stop stay; storing them again at the next start replaces them.
    if (stopped)
        return Outcome::Stopped;
    if ((!UserText.isEmpty() || !failures.isEmpty()) && m_hooks.userMessage) {
        reportToUser(fileName, packetName, describedFile, failures, UserText);
    } else {
        for (const TPacketImport::StoreFailure& failure : std::as_const(failures))
            UserText += failure.error + kCrLf;
    }
    return imported ? Outcome::Imported : Outcome::Failed;
}

QString TCheckNewDocs::ReadableStoreCause(const QString& error)
{
    // The engine and the system speak English and in codes: the user is told first what it means.
    static const struct
    {
        const char16_t* part;
        const char16_t* words;
    } known[] = {
        {u"No space left on device", u"на диске нет свободного места"},
        {u"Disk quota exceeded", u"превышена квота на диске"},
        {u"Read-only file system", u"диск доступен только для чтения"},
        {u"database file appears corrupt", u"база данных повреждена"},
        {u"wrong page type", u"база данных повреждена"},
        {u"consistency check", u"база данных повреждена"},
        {u"is not a valid database", u"файл базы данных повреждён"},
        {u"I/O error", u"ошибка чтения или записи файла базы данных"},
        {u"Permission denied", u"нет доступа к файлу"},
    };
    for (const auto& k : known) {
        if (error.contains(QString::fromUtf16(k.part), Qt::CaseInsensitive))
            return QString::fromUtf16(k.words) + u". Подробности: "_s + error;
    }
    return error;
}

void TCheckNewDocs::flushUserMessages()
{
    if (m_pendingMessages.isEmpty())
        return;
    const QString text = m_pendingMessages.join(kCrLf + kCrLf);
    m_pendingMessages.clear();
    if (m_hooks.userMessage)
        m_hooks.userMessage(text);
}

void TCheckNewDocs::reportToUser(const QString& fileName, const QString& packetName, const QString& describedFile,
    const QList<TPacketImport::StoreFailure>& failures, QString& UserText)
{
    const QString key = QFileInfo(packetName).absoluteFilePath();
    const QString refusals = UserText;
    QString original = refusals;
    for (const TPacketImport::StoreFailure& failure : failures)
        original += failure.error + kCrLf;
    m_seenThisTurn.insert(key);
    const bool alreadyShown = m_reported.value(key) == original;
    QStringList parts;
    // Refused by the workstation program: the document did not go out.
    if (!refusals.isEmpty()) {
        parts << u"Документ "_s + DescribeDocument(describedFile) + u" не отправлен"_s
                + (refusals.contains(u"дублирование"_s)
                        ? u", т.к. этот документ уже был отправлен ранее, проверьте в Исходящих"_s
                        : QString())
                + u". "_s + kCrLf + kCrLf + refusals;
    }
    // Not stored here: the document came, this program could not keep it. The cause comes first.
    for (const TPacketImport::StoreFailure& failure : failures) {
        const QString description = DescribeDocument(failure.file);
        parts << u"Документ "_s + (description.isEmpty() ? failure.fileName : description.trimmed())
                + u" не сохранен: "_s + ReadableStoreCause(failure.error);
    }
    UserText = parts.join(kCrLf + kCrLf);
    // A packet that fails the same way at every turn is shown (and kept under "Errors/") once.
    if (alreadyShown)
        return;
    m_reported.insert(key, original);
    const QString copy = AppPaths::ProgramSubdir(u"Errors"_s) + now().toString(u"yyyy.MM.dd"_s) + u'/'
        + QFileInfo(packetName).fileName();
    QString copyError;
    if (File_Copy(fileName, copy, &copyError) != FileCopy_Done)
        XLog(u"Ошибка при копировании файла ["_s + fileName + u"] в ["_s + copy + u"]: "_s + copyError, u"Errors"_s);
    // One message for the turn, however many packets failed in it.
    m_pendingMessages << UserText;
}

// ---- one folder ----------------------------------------------------------------------------------------

bool TCheckNewDocs::Task_ReadDirCF(
    const QString& folderArg, const QString& extension, QString& ErrorText, QString& UserText)
{
    ErrorText.clear();
    UserText.clear();
    const QString folder = WithTrailingSlash(folderArg);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;

    // Marks left by an interrupted turn or a failed move: the packet gets its own name back.
    putBackLeftovers(folder, extension);

    // Packets not tried before go first: a heap of broken ones never keeps a good one waiting.
    QStringList listed;
    File_Search(folder, u"*"_s + extension, listed);
    const QString folderKey = QFileInfo(folder).absoluteFilePath() + u'/';
    auto keyOf = [&](const QString& name) { return folderKey + DoneName(WorkName(name), extension); };
    QStringList files, retried;
    QSet<QString> present;
    for (const QString& packet : std::as_const(listed)) {
        const QString key = keyOf(QFileInfo(packet).fileName());
        present.insert(key);
        (m_failures.contains(key) ? retried : files) << packet;
    }
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it.key().startsWith(folderKey) && !present.contains(it.key()))
            it = m_failures.erase(it);
        else
            ++it;
    }
    files += retried;
    if (files.size() > kMaxFilesPerTurn)
        files.resize(kMaxFilesPerTurn);
    if (!files.isEmpty())
        writeOwnerFile(folder);

    bool result = true;
    const QString done = AppPaths::FindNoCase(folder, u"Обработанные"_s) + u'/' + now().toString(u"yyyyMMdd"_s) + u'/';
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (terminated())
            break;
        const QString packet = files[i];
        if (m_hooks.progress)
            m_hooks.progress(int(files.size()), int(i + 1));
        QString work;
        if (take(folder, packet, extension, work) == Take::Gone)
            continue;
        // The packet under its own name, whatever marks an earlier turn left on it.
        const QString own = folder + DoneName(QFileInfo(work).fileName(), extension);
        const QString key = keyOf(QFileInfo(work).fileName());

        QString error, userText, renameError;
        const Outcome outcome = readPacket(work, own, error, userText);
        if (!userText.isEmpty())
            UserText += userText + kCrLf;
        switch (outcome) {
        case Outcome::Waiting:
            // Left under its work name, a waiting packet is taken up again as a leftover.
            if (work != packet)
                (void)RenameNoReplace(work, packet, renameError);
            continue;
        case Outcome::Stopped:
            // Closing: the packet gets its name back at once (else the next start puts it back as a
            // leftover) and is read whole again then; the turn ends here.
            if (work != packet)
                (void)RenameNoReplace(work, packet, renameError);
            result = false;
            ErrorText = u"Чтение пакета прервано: программа завершает работу: "_s + packet;
            break;
        case Outcome::SetAside:
            result = false;
            ErrorText = error;
            m_failures.remove(key);
            XLog(error, u"Errors"_s);
            continue;
        case Outcome::Failed:
        case Outcome::Unreadable: {
            result = false;
            ErrorText = error;
            Failure& failure = m_failures[key];
            if (!failure.first.isValid())
                failure.first = now();
            ++failure.attempts;
            if (outcome == Outcome::Unreadable
                && (failure.attempts >= kSetAsideAttempts || failure.first.secsTo(now()) >= kSetAsideSeconds)) {
                QString text = u"Пакет не читается ("_s + QString::number(failure.attempts) + u" попыток с "_s
                    + failure.first.toString(u"dd.MM.yyyy hh:mm:ss"_s) + u") и отложен с расширением .bad: "_s + error;
                if (setAside(work, own, text)) {
                    m_failures.remove(key);
                    XLog(text, u"Errors"_s);
                    continue;
                }
                error = text;
            }
            // A packet that fails the same way at every turn is written down once.
            if (failure.logged != error) {
                failure.logged = error;
                XLog(error, u"Errors"_s);
            }
            continue;
        }
        case Outcome::Imported:
            break;
        }
        if (outcome == Outcome::Stopped)
            break;
        m_failures.remove(key);
        m_reported.remove(QFileInfo(own).absoluteFilePath());
        QString movedTo, moveError;
        const int code = MoveToFreeName(
            work, done + DoneName(QFileInfo(work).fileName(), extension), extension, movedTo, moveError);
        if (code != 0) {
            // The move's error is the one reported; the rename only marks the packet when it can.
            (void)RenameNoReplace(work, ChangeLastExtension(work, u".work.finish"_s), renameError);
            result = false;
            ErrorText = moveError + u". Код ошибки: "_s + QString::number(code);
            XLog(ErrorText, u"Errors"_s);
        }
    }
    if (!m_gathering)
        flushUserMessages();
    return result;
}

// ---- the turn ----------------------------------------------------------------------------------------

bool TCheckNewDocs::Check_UpdateApp(const QString& updateFile) const
{
    auto build = [this](const QString& file) {
        const QString text = m_hooks.buildOf ? m_hooks.buildOf(file) : FileVersion_Build(file);
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? n : 0;
    };
    if (updateFile.isEmpty() || !QFileInfo(updateFile).isFile())
        return false;
    const qlonglong running = build(QString());
    const qlonglong offered = build(updateFile);
    if (running < offered)
        return true;
    const QString key = updateFile + u'\n' + QString::number(offered);
    if (m_ignoredUpdateLogged != key) {
        m_ignoredUpdateLogged = key;
        XLog(u"Обновление "_s + updateFile + u" (сборка "_s + QString::number(offered)
            + u") не новее работающей программы (сборка "_s + QString::number(running) + u") и пропущено"_s);
    }
    return false;
}

bool TCheckNewDocs::Execute(
    quint16 code, int delaySeconds, const Folders& folders, TDocumentStore& store, TUsersDirectory& users)
{
    if (code == kStartCode && delaySeconds > 0) {
        if (m_hooks.sleep) {
            m_hooks.sleep(delaySeconds * 1000);
        } else {
            for (int waited = 0; waited < delaySeconds * 1000 && !terminated(); waited += 50)
                QThread::msleep(50);
        }
    }
    if (terminated())
        return false;
    QString error;
    if (!users.Users_ReadChanges(error))
        XLog(u"Users ReadChanges: "_s + error);
    if (terminated())
        return false;

    m_store = &store;
    m_exchangeFolders = {folders.CF1Dir, folders.CF2Dir};
    m_seenThisTurn.clear();
    m_pendingMessages.clear();
    m_gathering = true;
    QString userText;
    // The same failure at every turn is written once, like its "Errors" line.
    auto scan = [&](const QString& folder, const QString& extension) {
        if (Task_ReadDirCF(folder, extension, error, userText)) {
            m_scanLogged.remove(extension);
            return;
        }
        const QString text = userText.isEmpty() ? error : userText;
        if (m_scanLogged.value(extension) != text) {
            m_scanLogged.insert(extension, text);
            XLog(u"Ошибка TaskReadDirCF("_s + extension + u"): "_s + text);
        }
    };
    scan(folders.CF1Dir, u".CF1.ok"_s);
    if (!terminated())
        scan(folders.CF2Dir, u".CF2"_s);
    m_store = nullptr;
    m_gathering = false;
    if (terminated()) {
        // Nobody is left to read a window; what failed is in the "Errors" log.
        m_pendingMessages.clear();
        return false;
    }
    flushUserMessages();
    // A failure that did not occur in a whole turn may be shown again should it come back.
    for (auto it = m_reported.begin(); it != m_reported.end();) {
        if (!m_seenThisTurn.contains(it.key()))
            it = m_reported.erase(it);
        else
            ++it;
    }
    return Check_UpdateApp(folders.UpdateFileName);
}
