#include "ProcessedPackets.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "TDocumentStore.h"
#include "TPacketImport.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The journal of a day folder: a line for each packet moved into it, the moment (UTC, to the millisecond), a
// tab and the packet's name.
const QString kJournal = u"processed.txt"_s;

// The moments a day folder's journal notes, by packet name; a name noted twice has its last moment.
QHash<QString, QDateTime> journal(const QString& dayFolder)
{
    QHash<QString, QDateTime> moments;
    QFile f(dayFolder + kJournal);
    if (!IsRegularFile(f.fileName()) || !f.open(QIODevice::ReadOnly))
        return moments;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        if (!line.endsWith(u'\n'))
            break; // a line cut short by a crash
        const qsizetype tab = line.indexOf(u'\t');
        const QDateTime at = QDateTime::fromString(line.left(tab), Qt::ISODateWithMs);
        if (tab > 0 && at.isValid())
            moments.insert(line.mid(tab + 1).chopped(1), at);
    }
    return moments;
}

// When a processed packet was stored: the moment its day folder's journal notes. A packet moved before the
// journal was kept is dated by the file's status change time, which its move set (a rename, or onto another
// disk a new file), though a change of its mode or owner since sets it again; its modification time is the
// workstation program's, which may be long before (a packet that waited while a backup ran).
QDateTime processedAt(const QString& packet, const QHash<QString, QDateTime>& noted)
{
    const QFileInfo info(packet);
    const auto it = noted.constFind(info.fileName());
    return it != noted.constEnd() ? *it : info.metadataChangeTime();
}

} // namespace

namespace ProcessedPackets {

bool NoteProcessed(const QString& packet, const QDateTime& at, QString& error)
{
    const QFileInfo info(packet);
    const QString name = info.fileName();
    if (name.contains(u'\n') || name.contains(u'\r')) {
        error = u"имя пакета не помещается в строку журнала: "_s + packet;
        return false;
    }
    QFile f(info.absolutePath() + u'/' + kJournal);
    // One write of a whole line, appended, so that the checks of two clients on one exchange folder do not mix
    // their lines; a crash leaves at worst a last line without its end, which is not read.
    const QByteArray line = (at.toUTC().toString(Qt::ISODateWithMs) + u'\t' + name + u'\n').toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || f.write(line) != line.size()) {
        error = u"Ошибка при записи в журнал обработанных пакетов "_s + f.fileName() + u": "_s + f.errorString();
        return false;
    }
    return true;
}

QStringList Since(const QStringList& exchangeFolders, const QDateTime& after)
{
    struct Packet
    {
        QString day;
        QDateTime written;
        QString path;
    };
    static const QRegularExpression dayName(u"^\\d{8}$"_s);
    const QString first = after.toLocalTime().date().toString(u"yyyyMMdd"_s);
    QList<Packet> found;
    for (const QString& folder : exchangeFolders) {
        if (folder.isEmpty())
            continue;
        const QString processed = AppPaths::FindNoCase(WithTrailingSlash(folder), u"Обработанные"_s);
        const QStringList days = QDir(processed).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString& day : days) {
            if (!dayName.match(day).hasMatch() || day < first)
                continue;
            QStringList files;
            const QString dir = processed + u'/' + day + u'/';
            File_Search(dir, u"*.CF2"_s, files);
            File_Search(dir, u"*.CF1.ok"_s, files);
            const QHash<QString, QDateTime> noted = journal(dir);
            for (const QString& file : std::as_const(files)) {
                if (IsRegularFile(file) && (!after.isValid() || processedAt(file, noted) > after))
                    found.append({day, QFileInfo(file).lastModified(), file});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Packet& a, const Packet& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.written != b.written)
            return a.written < b.written;
        return a.path < b.path;
    });
    QStringList paths;
    for (const Packet& packet : std::as_const(found))
        paths << packet.path;
    return paths;
}

Outcome BringBack(TDocumentStore& store, const QStringList& packets, const QStringList& exchangeFolders,
    const std::function<bool()>& terminated)
{
    Outcome outcome;
    const auto stop = [&terminated] { return terminated && terminated(); };
    TPacketImport::Hooks hooks;
    hooks.exchangeFolders = [exchangeFolders] { return exchangeFolders; };
    hooks.terminated = stop;
    hooks.keepStored = [&store](const QString& guid) {
        TDocument stored;
        DocumentClear(stored);
        QString error;
        return store.DB_GetDocumentInfo(guid, stored, error) && !stored.FILEGUID.isEmpty();
    };
    TPacketImport importer(store, hooks);
    for (const QString& packet : packets) {
        if (stop()) {
            outcome.stopped = true;
            break;
        }
        const QString name = QFileInfo(packet).fileName();
        try {
            ClientDataSet rows;
            rows.LoadFromFile(packet);
            QString error, refusals;
            (void)importer.AnaliseCFRecords(rows, error, refusals);
            ++outcome.packets;
            for (const TPacketImport::StoreFailure& failure : importer.StoreFailures())
                outcome.failures << failure.fileName + u": "_s + failure.error;
            if (importer.Stopped()) {
                outcome.stopped = true;
                break;
            }
        } catch (const DataSetError& e) {
            outcome.failures << name + u": "_s + e.message();
        } catch (const std::exception& e) {
            outcome.failures << name + u": "_s + ExceptionMessage(e);
        }
    }
    return outcome;
}

} // namespace ProcessedPackets
