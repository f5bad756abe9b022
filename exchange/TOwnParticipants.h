#pragma once

#include "IOwnParticipants.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TClock;
class TDatabase;

// The own participants of the run as the workstation configuration last named them (they change when it is
// read again, at a turn of the incoming check or from the settings), and what a store on another thread's
// connections needs of them.
class TOwnParticipants : public QObject, public IOwnParticipants
{
    Q_OBJECT
public:
    // The store's hooks are made on `database`'s parameters; `tempDir` is the per-run folder; `clock` the
    // run's (the machine's when null), which outlives the object.
    TOwnParticipants(const TDatabase& database, const QString& tempDir, const TClock* clock = nullptr);

    // The own participant IDs as a quoted list, lower case: "'2vq7','2vq5'"; set from the workstation
    // configuration whenever it is read.
    QString IDUsers;

    QString OwnIds() const override { return IDUsers; }
    QStringList Get_IDUsers() const override;
    TDocumentStore::Hooks StoreHooks() const override;

    // When the own participant IDs are no longer `before`: logged, and ownParticipantsChanged.
    void AnnounceOwnParticipants(const QString& before);

signals:
    // The own participant IDs changed after the workstation configuration was read again: the main window
    // builds its banner and the filters of its tree anew.
    void ownParticipantsChanged();

private:
    const TDatabase& m_database;
    const QString m_tempDir;
    const TClock* m_clock;
};
