#pragma once

#include <QString>

class ClientDataSet;

// The signing person of an answer: the workstation's participants list (CDS_Users) row of an own participant.
struct TUserProfile
{
    QString Family;
    QString FirstName;
    QString Patronymic;
    QString Position;
    QString Organization;
    QString INN;
    QString KPP;
};

// Looks the participant ID up (upper-cased, the operator code "2VQ" removed) as ID_USER in `users`, without
// moving the table's current row. Errors: "Нет доступа к профилю пользователя ЭДО [ID]" when the table is
// not open, "Не найдена информация в профиле пользователя ЭДО [ID]" when no row matches.
[[nodiscard]] bool Get_UserFromProfile(
    const ClientDataSet& users, const QString& participantId, TUserProfile& profile, QString& errorText);
