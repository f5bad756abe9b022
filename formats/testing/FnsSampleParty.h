#pragma once

#include "Unit_FNSFormats.h"

#include <QString>

// An organisation with a Moscow address, as the tests of the primary-document creation (the form and its
// window alike) fill the seller, buyer, shipper and consignee.
inline TSCHFDOPPR_User SampleMoscowParty(const QString& name, const QString& inn, const QString& kpp)
{
    using namespace Qt::StringLiterals;
    TSCHFDOPPR_User u;
    u.ИдСв.СвЮЛУч = {name, inn, kpp};
    u.Адрес.КодРегион = u"77"_s;
    u.Адрес.Город = u"Москва"_s;
    return u;
}
