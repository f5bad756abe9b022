#pragma once

#include "LegacyText.h"

#include <QString>

// What the party blocks of the legacy act and waybill say alike: the organisation, or the entrepreneur or
// person who is the party, under the name the line shows (the INN of an organisation or of a person), its Russian
// address, phone, fax and bank. `Party` is the act's TACT_UserInfo or the waybill's TTORG12_Member; each reads the rest
// of its block itself.
template <class Party> void LegacyPartyLoad(const QString& block, Party& p)
{
    using namespace Qt::StringLiterals;
    using LegacyText::Attr;
    p.Organisation.Name = Attr(block, u"НаимОрг"_s);
    if (p.Organisation.Name.trimmed().isEmpty())
        p.Organisation.Name = LegacyText::PersonPartyName(block);
    p.Organisation.INN = Attr(block, u"ИННЮЛ"_s) + Attr(block, u"ИННФЛ"_s);
    p.Organisation.KPP = Attr(block, u"КПП"_s);
    p.Address.Index = Attr(block, u"Индекс"_s);
    p.Address.Region = Attr(block, u"КодРегион"_s);
    p.Address.District = Attr(block, u"Район"_s);
    p.Address.City = Attr(block, u"Город"_s);
    p.Address.Settlement = Attr(block, u"НаселПункт"_s);
    p.Address.Street = Attr(block, u"Улица"_s);
    p.Address.House = Attr(block, u"Дом"_s);
    p.Address.Building = Attr(block, u"Корпус"_s);
    p.Address.Flat = Attr(block, u"Кварт"_s);
    p.Phone = Attr(block, u"Тлф"_s);
    p.Fax = Attr(block, u"Факс"_s);
    p.Bank.Name = Attr(block, u"НаимБанк"_s);
    p.Bank.Account = Attr(block, u"НомерСчета"_s);
    p.Bank.BIC = Attr(block, u"БИК"_s);
}
