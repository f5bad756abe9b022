/*
 * Builds the field-to-title tables that a model such as FieldTitlesModel looks up when it draws a
 * header. That model lower-cases the field name before the lookup and shows the bare name when
 * there is no entry, so a key with a capital letter would never match. Each call returns a new
 * table. The three sources name similar fields differently, so their tables cannot be merged or
 * swapped.
 */
#pragma once

#include <QHash>
#include <QString>

// Russian column titles of the participant grids, keyed by the lower-cased field names the workstation
// program and the recipients directory use.

// The operator's search result (also the details answer).
inline QHash<QString, QString> OperatorSearchTitles()
{
    using namespace Qt::StringLiterals;
    // Here region is the region's name and region_id its code.
    return {{u"cs"_s, u"Активен"_s}, {u"id_user"_s, u"Идентификатор"_s}, {u"userfullname"_s, u"ФИО"_s},
        {u"organization"_s, u"Организация"_s}, {u"inn"_s, u"ИНН"_s}, {u"kpp"_s, u"КПП"_s}, {u"index"_s, u"Индекс"_s},
        {u"region"_s, u"Регион"_s}, {u"region_id"_s, u"Код региона"_s}, {u"area"_s, u"Район"_s},
        {u"street"_s, u"Улица"_s}, {u"home"_s, u"Дом"_s}, {u"home_litera"_s, u"Корпус"_s},
        {u"apartment"_s, u"Квартира"_s}, {u"city"_s, u"Город"_s}, {u"locality"_s, u"Населенный пункт"_s},
        {u"phone"_s, u"Телефон"_s}, {u"email"_s, u"E-mail"_s}, {u"okpo"_s, u"ОКПО"_s},
        {u"account_current"_s, u"Расчетный счет"_s}, {u"bank_info"_s, u"Банк"_s}, {u"bic"_s, u"БИК"_s},
        {u"account_correspondent"_s, u"Корр. счет"_s}, {u"codegar"_s, u"Код ГАР"_s}};
}

// The user's own recipients directory.
inline QHash<QString, QString> LocalRecipientsTitles()
{
    using namespace Qt::StringLiterals;
    // Here region holds the code and regionname the name, the reverse of the operator's result;
    // taking that table over would put the wrong title on the region column. Other keys differ by
    // spelling alone, such as homelitera against home_litera.
    return {{u"usersid"_s, u"Идентификатор"_s}, {u"family"_s, u"Фамилия"_s}, {u"fname"_s, u"Имя"_s},
        {u"patronymic"_s, u"Отчество"_s}, {u"userstatus"_s, u"Должность"_s}, {u"organization"_s, u"Организация"_s},
        {u"inn"_s, u"ИНН"_s}, {u"kpp"_s, u"КПП"_s}, {u"index"_s, u"Индекс"_s}, {u"region"_s, u"Код региона"_s},
        {u"regionname"_s, u"Регион"_s}, {u"city"_s, u"Город"_s}, {u"locality"_s, u"Населенный пункт"_s},
        {u"street"_s, u"Улица"_s}, {u"home"_s, u"Дом"_s}, {u"homelitera"_s, u"Корпус"_s}, {u"area"_s, u"Район"_s},
        {u"email"_s, u"E-mail"_s}, {u"phone"_s, u"Телефон"_s}, {u"dt_add"_s, u"Добавлен"_s},
        {u"dt_change"_s, u"Изменен"_s}, {u"comment"_s, u"Комментарий"_s}, {u"id_status"_s, u"Отметка"_s},
        {u"homeapartment"_s, u"Квартира"_s}, {u"bic"_s, u"БИК"_s}, {u"account_current"_s, u"Расчетный счет"_s},
        {u"bankname"_s, u"Банк"_s}, {u"account_correspondent"_s, u"Корр. счет"_s}, {u"okpo"_s, u"ОКПО"_s},
        {u"codegar"_s, u"Код ГАР"_s}};
}

// The workstation's own participants.
inline QHash<QString, QString> OwnUsersTitles()
{
    using namespace Qt::StringLiterals;
    // Two keys are easily confused: userfname is the first name, usersname the patronymic.
    return {{u"id_user"_s, u"Идентификатор"_s}, {u"userfamily"_s, u"Фамилия"_s}, {u"userfname"_s, u"Имя"_s},
        {u"usersname"_s, u"Отчество"_s}, {u"userfullname"_s, u"ФИО"_s}, {u"userstatus"_s, u"Должность"_s},
        {u"organization"_s, u"Организация"_s}, {u"inn"_s, u"ИНН"_s}, {u"kpp"_s, u"КПП"_s}};
}
