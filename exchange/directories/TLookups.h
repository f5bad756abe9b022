#pragma once

#include "FbParams.h"

#include <QHash>
#include <QMutex>
#include <QString>

class FbConnection;

// Names for codes that the print forms and creation windows show.
namespace Lookups {

// The month's name in the genitive ("Июля") for its number as text; lower-cased on request. An empty
// text gives an empty name, a text that is no number counts as 1, a number outside 1-12 gives an empty
// name.
QString MonthNameFromID(const QString& number, bool lowerCase);

// The region's name for an address region code; codes outside the table give "Регион № " + code.
QString RegionName(int code);

// The organisation of a participant of another exchange operator (compared exactly); empty when the
// participant is not one of them.
QString RoamingOrganization(const QString& participantId);

} // namespace Lookups

// Participant lookups in the participants table USERS. Rows are remembered once read; a participant that
// is not found is looked for again in the table, so rows written since (a directory answer, an import)
// are seen. Safe to call from one thread at a time per object. The connection is borrowed, or, given
// parameters, opened for each read in the thread that reads and closed again, so no attachment is left
// behind on a database that maintenance is about to take.
class TUsersLookup
{
public:
    explicit TUsersLookup(FbConnection& connection);
    explicit TUsersLookup(const FbParams& params);
    ~TUsersLookup();
    TUsersLookup(const TUsersLookup&) = delete;
    TUsersLookup& operator=(const TUsersLookup&) = delete;

    // The organisation of a participant: "Оператор ЭДО" for the operator's own code, the roaming table,
    // else USERS; "-" when nobody knows it.
    void Get_Organization(const QString& participantId, QString& name);
    QString Get_Organization(const QString& participantId)
    {
        QString name;
        Get_Organization(participantId, name);
        return name;
    }

    // INN, KPP and organisation of a participant from USERS; true when found with an INN. The error text
    // stays empty: a failing read counts as not found and is logged.
    [[nodiscard]] bool GetUserInfoBySID(
        const QString& participantId, QString& inn, QString& kpp, QString& organization, QString& error);

    // Forgets what was read (after the table was rewritten).
    void Reset();

private:
    struct User
    {
        QString inn;
        QString kpp;
        QString organization;
    };
    bool find(const QString& id, User& user);
    bool load(const QString& id, User* user);
    bool read(FbConnection& db, const QString& id, User* user);

    FbConnection* m_borrowed = nullptr;
    FbParams m_params;
    bool m_loaded = false;
    QHash<QString, User> m_users;
};
