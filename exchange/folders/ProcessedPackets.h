#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentStore;

// The packets the incoming check has moved into "Обработанные/yyyyMMdd/" of the exchange folders: what
// came in (".CF2") and the results of what went out (".CF1.ok"), by the day they were stored. Their
// documents and signatures stay where the workstation program put them, so a packet can be read again:
// a restore from an archive brings back from them what came after the archive.
namespace ProcessedPackets {

// The packets of the processed folders of `exchangeFolders` stored at `since` or later (in a day folder
// of its day or later, moved there at that moment or later), in the order they were stored in (by day,
// then by the time the workstation program wrote them, then by name). An invalid `since` takes them all.
QStringList Since(const QStringList& exchangeFolders, const QDateTime& since);

// What reading the packets again into a store did.
struct Outcome
{
    int packets = 0; // packets read
    // The documents that could not be stored ("<file name>: <error>"), e.g. whose file is gone.
    QStringList failures;
    // Told to stop (the program is closing) before the last packet.
    bool stopped = false;
};

// Stores the documents of `packets` that `store` does not hold, with their signatures; a document the store
// holds stays as it is (its status and folder too), so none is stored twice. Rows the workstation program
// refused act as they did when they came (an answer's refusal puts its parent back to waiting). A packet
// that no longer loads counts among the failures. `terminated` is asked before every packet and row.
Outcome BringBack(TDocumentStore& store, const QStringList& packets, const QStringList& exchangeFolders,
    const std::function<bool()>& terminated = {});

} // namespace ProcessedPackets
