#include "ProcessedPackets.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "TDocumentStore.h"
#include "TPacketImport.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// When a processed packet was stored: the moment the check moved it into its day folder. The move is a
// rename (or, onto another disk, a new file), and either sets the file's status change time, which
// nothing the program does to the packet afterwards changes again; its modification time is the
// workstation program's, which may be long before (a packet that waited while a backup ran).
QDateTime processedAt(const QString& packet)
{
    return QFileInfo(packet).metadataChangeTime();
}

} // namespace

namespace ProcessedPackets {

QStringList Since(const QStringList& exchangeFolders, const QDateTime& since)
{
    struct Packet
    {
        QString day;
        QDateTime written;
        QString path;
    };
    static const QRegularExpression dayName(u"^\\d{8}$"_s);
    const QString first = since.date().toString(u"yyyyMMdd"_s);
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
            for (const QString& file : std::as_const(files)) {
                if (IsRegularFile(file) && processedAt(file) >= since)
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
