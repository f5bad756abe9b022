#pragma once

#include <QString>

// A party as an FNS document file names it: an organisation, an entrepreneur ("ИП" and the full name)
// or a person.
struct TFileParty
{
    QString organization;
    QString inn;
    QString kpp;
    bool isEmpty() const { return organization.isEmpty() && inn.isEmpty() && kpp.isEmpty(); }
};

// The counterparty a notice about the file goes to, taken from the file's own parties: among the sides of
// the document's author (`author`: seller, executor, supplier, shipper) or of its recipient (buyer,
// customer, payer, consignee), the first whose INN is not the own one; the other side when that side has
// none. Empty for a file that is not XML or names no party.
TFileParty CounterpartyOfFile(const QString& file, const QString& ownInn, bool author);
