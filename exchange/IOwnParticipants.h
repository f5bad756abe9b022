#pragma once

#include "TDocumentStore.h"

#include <QString>
#include <QStringList>

// The own participants as the program knows them at this moment (they change when the workstation
// configuration or the settings are read again), and what a store on another thread's connections needs
// of them. The services' TOwnParticipants answers; a test answers in its place.
class IOwnParticipants
{
public:
    virtual ~IOwnParticipants() = default;

    // The own participant IDs as a quoted list, lower case: "'2vq7','2vq5'" (IDUsers).
    virtual QString OwnIds() const = 0;
    // The same upper case, one ID an item; "0" alone when there are none.
    virtual QStringList Get_IDUsers() const = 0;
    // The own IDs, the per-run folder and the card's lookups for a store on another thread; values are
    // copied now, so the hooks never call back from that thread.
    virtual TDocumentStore::Hooks StoreHooks() const = 0;

protected:
    IOwnParticipants() = default;
    IOwnParticipants(const IOwnParticipants&) = default;
    IOwnParticipants& operator=(const IOwnParticipants&) = default;
};
