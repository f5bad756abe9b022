#include "TOwnParticipants.h"

#include "TDatabase.h"
#include "TDocInfo.h"
#include "TLookups.h"
#include "Unit_Log.h"

#include <memory>

using namespace Qt::StringLiterals;

TOwnParticipants::TOwnParticipants(const TDatabase& database, const QString& tempDir, const TClock* clock)
    : m_database(database)
    , m_tempDir(tempDir)
    , m_clock(clock)
{
}

QStringList TOwnParticipants::Get_IDUsers() const
{
    QStringList ids;
    for (const QString& item : IDUsers.split(u',', Qt::SkipEmptyParts)) {
        QString id = item.trimmed();
        if (id.size() >= 2 && id.startsWith(u'\'') && id.endsWith(u'\''))
            id = id.mid(1, id.size() - 2);
        if (!id.isEmpty())
            ids << id.toUpper();
    }
    if (ids.isEmpty())
        ids << u"0"_s;
    return ids;
}

TDocumentStore::Hooks TOwnParticipants::StoreHooks() const
{
    const QStringList ids = Get_IDUsers();
    const QString tempDir = m_tempDir;
    TDocInfoSources card;
    auto users = std::make_shared<TUsersLookup>(m_database.Params());
    card.organization = [users](const QString& id) { return users->Get_Organization(id); };
    card.actExecutorTitle = ActExecutorTitleCard;
    card.clock = m_clock;
    return {[ids] { return ids; }, [tempDir] { return tempDir; }, card};
}

void TOwnParticipants::AnnounceOwnParticipants(const QString& before)
{
    if (IDUsers == before)
        return;
    XLog(u"Собственные участники: "_s + IDUsers);
    emit ownParticipantsChanged();
}
