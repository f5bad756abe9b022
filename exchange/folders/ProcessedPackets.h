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

// Notes in the journal of the packet's day folder that the check moved `packet` there at `at`: the moment the
// restore reads, which nothing done to the file afterwards (a change of its mode or owner, a backup tool)
// moves. False with the error when the line could not be written; the packet is then dated by its file.
[[nodiscard]] bool NoteProcessed(const QString& packet, const QDateTime& at, QString& error);

// The packets of the processed folders of `exchangeFolders` stored after `after` (in a day folder of its
// day or later, moved there later than that moment), in the order they were stored in (by day, then by the
// time the workstation program wrote them, then by name). An invalid `after` takes them all.
QStringList Since(const QStringList& exchangeFolders, const QDateTime& after);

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
