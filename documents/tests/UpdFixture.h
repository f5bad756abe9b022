#pragma once

#include "FnsUpd501.h"
#include "TestPrinters.h"

#include <QMap>
#include <QString>

// Records of a УПД 5.01 seller title and its buyer's title, as the readers would fill them, with a value in
// every block the print form shows. Tests change single fields to reach the other cases.
namespace UpdFixture {

TSCHFDOPPR Seller();
TSCHFDOPPOK Buyer();
// The buyer record the dispatch passes when there is no answer: one empty signer.
TSCHFDOPPOK NoBuyer();

// The fixture files beside the tests (a valid seller title and its buyer's title, windows-1251).
QString SellerFile();
QString BuyerFile();

// "KEY=[#KEY#]" lines, one per name.
QString Probe(const QStringList& names);
// The probe as filled, back as name -> value; names in the case the probe wrote them.
QMap<QString, QString> ReadProbe(const QString& page);

} // namespace UpdFixture
