#include "TCheckNewDocs.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "DocKinds.h"
#include "ExchangeFiles.h"
#include "FnsAct.h"
#include "ProcessedPackets.h"
#include "RunLock.h"
#include "TDocInfoX.h"
#include "TPacketImport.h"
#include "TServiceRequests.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

#include <dirent.h>
#include <sys/stat.h>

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
    static const QRegularExpression waiting = MaskExpression(u"*.work.wait"_s);
    static const QRegularExpression finished = MaskExpression(u"*.finish"_s);
    return waiting.match(name).hasMatch() || finished.match(name).hasMatch();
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

// The names of a folder's entries as their bytes, whatever the entries are: a name that is no UTF-8 could
// not be found again from its decoded text.
QList<QByteArray> rawEntries(const QString& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

bool endsWithNoCase(const QByteArray& name, const QString& extension)
{
    return name.toLower().endsWith(extension.toLatin1().toLower());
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

TCheckNewDocs::TCheckNewDocs()
    : TCheckNewDocs(Hooks {})
{
}

TCheckNewDocs::TCheckNewDocs(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

QDateTime TCheckNewDocs::now() const
{
    return TClock::Of(m_hooks.clock).Now();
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
    return u"qv-"_s + Sha1Stream::Of(key).left(8);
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

// ---- entries that are never read ------------------------------------------------------------------------

QString TCheckNewDocs::NeverReadable(const QString& folder, const QByteArray& rawName)
{
    // The work name and the processed name grow the name, and a name has 255 bytes at most.
    if (rawName.size() > 250)
        return u"имя файла длиннее 250 байт ("_s + QString::number(rawName.size()) + u')';
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder reads only when its result is taken.
    const QString decoded = utf8.decode(rawName);
    if (utf8.hasError())
        return u"имя файла не в кодировке UTF-8"_s;
    // stat() looks at the entry (and what a link leads to) without opening it: a FIFO's open may never end.
    const QByteArray path = QFile::encodeName(WithTrailingSlash(folder)) + rawName;
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0)
        return ::lstat(path.constData(), &st) == 0 ? u"ссылка, которая никуда не ведёт"_s : QString();
    if (S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return u"это папка"_s;
    if (S_ISFIFO(st.st_mode))
        return u"это именованный канал"_s;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return u"это устройство"_s;
    if (S_ISSOCK(st.st_mode))
        return u"это сокет"_s;
    return u"это не обычный файл"_s;
}

QSet<QByteArray> TCheckNewDocs::passOver(const QString& folder, const QString& extension)
{
    const QByteArray folderBytes = QFile::encodeName(WithTrailingSlash(folder));
    QSet<QByteArray> found;
    for (const QByteArray& name : rawEntries(folder)) {
        if (!endsWithNoCase(name, extension))
            continue;
        const QString reason = NeverReadable(folder, name);
        if (reason.isEmpty())
            continue;
        found.insert(name);
        const QByteArray key = folderBytes + name;
        if (m_passedOver.value(key) == reason)
            continue;
        m_passedOver.insert(key, reason);
        XLog(u"Пакет не может быть прочитан и пропущен ("_s + reason + u"): "_s + QString::fromUtf8(key), u"Errors"_s);
    }
    // One that has gone is told again should it come back.
    for (auto it = m_passedOver.begin(); it != m_passedOver.end();) {
        const QByteArray name = it.key().mid(folderBytes.size());
        if (it.key().startsWith(folderBytes) && !name.contains('/') && !found.contains(name))
            it = m_passedOver.erase(it);
        else
            ++it;
    }
    return found;
}

QString TCheckNewDocs::packetKey(const QString& folder, const QString& name, const QString& extension)
{
    return QFileInfo(folder).absoluteFilePath() + u'/' + DoneName(WorkName(name), extension);
}

TCheckNewDocs::Waiting TCheckNewDocs::WaitingIn(const QString& folder, const QString& extension) const
{
    Waiting waiting;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return waiting;
    for (const QByteArray& name : rawEntries(folder)) {
        // A packet kept under its work name (its store failed) waits as much as one under its own name; the
        // next turn puts it back and reads it, so it brings no turn closer.
        if (endsWithNoCase(name, u".work.wait"_s)) {
            ++waiting.count;
            continue;
        }
        if (!endsWithNoCase(name, extension) && !endsWithNoCase(name, u".finish"_s))
            continue;
        ++waiting.count;
        if (NeverReadable(folder, name).isEmpty()
            && !m_settled.contains(packetKey(folder, QFile::decodeName(name), extension)))
            ++waiting.untried;
    }
    return waiting;
}

// ---- description of a refused document ------------------------------------------------------------------

QString TCheckNewDocs::KindWord(DocKind type)
{
    return DocKinds::KindWord(type);
}

QString TCheckNewDocs::DescribeDocument(const QString& file)
{
    if (!IsRegularFile(file))
        return {};
    const DocKind type = Get_PrimeDocType(file, DocKinds::None);
    TDocInfoX info;
    QString error;
    if (!GetDocNumSumInfo(type, file, info, error, REZRUISP_ReadWorks))
        return {};
    // A kind without a word of its own (a legacy invoice) goes by its name in the list, never by a number alone.
    QString word = KindWord(type);
    if (word.isEmpty())
        word = DocKinds::CardName(type);
    QString text = word + u' ';
    if (!info.DocNumber.isEmpty())
        text += u"№ "_s + info.DocNumber;
    if (info.DocDate.isValid())
        text += u" от "_s + info.DocDate.toString(u"dd.MM.yyyy"_s);
    return text;
}

// ---- one packet ---------------------------------------------------------------------------------------

bool TCheckNewDocs::ReadCF(const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText)
{
    QStringList logLines;
    const bool imported = readPacket(fileName, packetName, ErrorText, UserText, logLines) == Outcome::Imported;
    TLogHold::Write(logLines, u"Errors"_s);
    if (!m_gathering)
        flushUserMessages();
    return imported;
}

TCheckNewDocs::Outcome TCheckNewDocs::readPacket(
    const QString& fileName, const QString& packetName, QString& ErrorText, QString& UserText, QStringList& logLines)
{
    ErrorText.clear();
    UserText.clear();
    logLines.clear();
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
    // What the store writes to "Errors" while the rows are imported is the caller's to write: once for a
    // packet that fails the same way at every turn.
    TLogHold hold(u"Errors"_s);
    try {
        ClientDataSet ds;
        ds.LoadFromFile(fileName);
        TPacketImport importer(
            *m_store, {m_hooks.clock, [this] { return m_exchangeFolders; }, [this] { return terminated(); }, {}});
        imported = importer.AnaliseCFRecords(ds, ErrorText, UserText);
        describedFile = importer.DescribedFile();
        failures = importer.StoreFailures();
        stopped = importer.Stopped();
        logLines = hold.Take();
    } catch (const DataSetError& e) {
        logLines = hold.Take();
        if (MayStillBeWritten(fileName, now()))
            return Outcome::Waiting;
        ErrorText = u"Ошибка при чтении файла ("_s + fileName + u"): "_s + e.message();
        return Outcome::Unreadable;
    } catch (const std::exception& e) {
        logLines = hold.Take();
        ErrorText = u"Ошибка при чтении файла ("_s + fileName + u"): "_s + ExceptionMessage(e);
        return Outcome::Failed;
    }
    // The rows stored before the stop stay; the next start reads the packet again and passes them over.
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
    const QSet<QByteArray> passedOver = passOver(folder, extension);

    // Packets not tried before go first: a heap of broken ones never keeps a good one waiting.
    QStringList listed;
    File_Search(folder, u"*"_s + extension, listed);
    const QString folderKey = QFileInfo(folder).absoluteFilePath() + u'/';
    auto keyOf = [&](const QString& name) { return packetKey(folder, name, extension); };
    QStringList files, retried;
    QSet<QString> present;
    for (const QString& packet : std::as_const(listed)) {
        if (passedOver.contains(QFile::encodeName(QFileInfo(packet).fileName())))
            continue;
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
        QStringList logLines;
        const Outcome outcome = readPacket(work, own, error, userText, logLines);
        if (!userText.isEmpty())
            UserText += userText + kCrLf;
        if (outcome != Outcome::Failed && outcome != Outcome::Unreadable)
            TLogHold::Write(logLines, u"Errors"_s);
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
                    TLogHold::Write(logLines, u"Errors"_s);
                    XLog(text, u"Errors"_s);
                    continue;
                }
                // A rename that fails fails again at every turn: told once, not with a new count each time.
                if (!failure.setAsideFailed) {
                    failure.setAsideFailed = true;
                    XLog(text, u"Errors"_s);
                }
            }
            // A packet that fails the same way at every turn is written down once, with the store's lines.
            if (failure.logged != error || failure.loggedLines != logLines) {
                failure.logged = error;
                failure.loggedLines = logLines;
                TLogHold::Write(logLines, u"Errors"_s);
                XLog(error, u"Errors"_s);
            }
            // Read in this turn: it waits for the next one.
            m_settled.insert(key);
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
            m_settled.insert(key);
        } else if (QString noteError;
                   // The machine's time, as the archive's header and the files' times: a restore compares them.
                   !ProcessedPackets::NoteProcessed(movedTo, TClock::Machine().NowUtc(), noteError)) {
            XLog(noteError, u"Errors"_s);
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
    m_settled.clear();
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
