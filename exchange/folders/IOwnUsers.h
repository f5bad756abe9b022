#pragma once

#include <QList>
#include <QString>

#include <optional>

class QAbstractItemModel;
class QObject;

// One row of the workstation program's participants list, as a value: what a window chose stays what it
// chose whatever the list's current row does afterwards.
struct TOwnUser
{
    // ID_User as the list holds it, without the operator code.
    QString ID;
    QString Family;
    QString FirstName;
    QString Patronymic;
    QString FullName;
    QString Position;
    QString Organization;
    QString INN;
    QString KPP;
};

// The own participants as the windows read them: the rows, one row by its ID, and a read-only grid model
// whose rows are those of OwnUsers() in the same order. AwpConfig answers; a test can answer in its place.
class IOwnUsers
{
public:
    virtual ~IOwnUsers() = default;

    // Every row, in the list's order; empty when the list is not open.
    virtual QList<TOwnUser> OwnUsers() const = 0;
    // The row whose ID_User is the participant ID (upper-cased, the operator code "2VQ" removed).
    virtual std::optional<TOwnUser> OwnUser(const QString& participantId) const = 0;
    // A model over the list for a grid, owned by `parent`; it follows the list when it is read again.
    virtual QAbstractItemModel* OwnUsersModel(QObject* parent) = 0;
    // Removes the row at `row` (of OwnUsers()) and saves the list's local copy, so that the next reading
    // does not bring the row back from it; false with the message when the copy could not be written (the
    // row is gone all the same).
    [[nodiscard]] virtual bool RemoveOwnUser(int row, QString& error) = 0;

protected:
    IOwnUsers() = default;
    IOwnUsers(const IOwnUsers&) = default;
    IOwnUsers& operator=(const IOwnUsers&) = default;
};
