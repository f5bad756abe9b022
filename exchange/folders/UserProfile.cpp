/*
 * Copies one participant's personal and company fields from a users table into a profile. The ID
 * is reduced to its bare number, the rows are scanned in order, and the first one whose ID_USER
 * equals that number fills the profile. On every failure the profile keeps what it held and only
 * the error text is set.
 */
#include "UserProfile.h"

#include "ClientDataSet.h"

using namespace Qt::StringLiterals;

bool Get_UserFromProfile(
    const ClientDataSet& users, const QString& participantId, TUserProfile& profile, QString& errorText)
{
    errorText.clear();
    // Upper-casing comes first so that a lower-case prefix is removed too: " 2vq123 " becomes "
    // 2VQ123 ", then " 123 ", then "123".
    QString number = participantId.toUpper();
    number.remove(u"2VQ"_s);
    number = number.trimmed();
    if (!users.Active()) {
        errorText = u"Нет доступа к профилю пользователя ЭДО ["_s + participantId + u']';
        return false;
    }
    // Field positions by name; the list's field set is whatever the workstation program wrote.
    const auto column = [&users](const QString& name) {
        const QStringList names = users.GetFieldNames();
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        // A missing column gives -1, which `text` turns into an empty string, so an absent field
        // is left blank and does not fail the lookup.
        return -1;
    };
    const int id = column(u"ID_USER"_s);
    const auto text = [&](int row, const QString& name) {
        const int c = column(name);
        return c < 0 ? QString() : users.TextAt(row, c);
    };
    // An empty number is not searched for, since it would match a row whose ID_USER is blank.
    if (id >= 0 && !number.isEmpty()) {
        for (int row = 0; row < users.RecordCount(); ++row) {
            if (users.TextAt(row, id).trimmed().compare(number, Qt::CaseInsensitive) != 0)
                continue;
            profile.Family = text(row, u"UserFamily"_s);
            profile.FirstName = text(row, u"UserFName"_s);
            profile.Patronymic = text(row, u"UserSName"_s);
            profile.Position = text(row, u"UserStatus"_s);
            profile.Organization = text(row, u"Organization"_s);
            profile.INN = text(row, u"INN"_s);
            profile.KPP = text(row, u"KPP"_s);
            return true;
        }
    }
    errorText = u"Не найдена информация в профиле пользователя ЭДО ["_s + participantId + u']';
    return false;
}
