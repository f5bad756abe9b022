#pragma once

#include "FnsAct.h"
#include "PrintTemplate.h"

#include <QString>
#include <QStringList>

// The print form of the act of works 5.01.

// The act page: reads the executor title `fileName` into `executor` (left filled for the caller, who
// releases it) and fills `templateText` with it and with the customer's title `customer` (an empty record
// when there is none: the customer's signature block then shows one empty signer). False with the
// reader's error, and no page, when the executor title cannot be read.
[[nodiscard]] bool REZRUISPToHTML(const QString& fileName, const QString& templateText, QString& page,
    TREZRUISP& executor, TREZRUZAK customer, QString& error, QStringList* messages = nullptr);

namespace ActPrint {

// The overall totals over the work groups: exact decimal sums with "." as separator, in the shortest form;
// a group total that is no such number (one written with ",") counts 0.
struct Totals
{
    QString withoutTax; // Итого.СтБезНДСИт
    QString tax; // Итого.СумНДСИт
    QString withTax; // Итого.СтУчНДСВс
};
Totals TotalsOf(const std::vector<TDescriptionWorkPerformed>& groups);

// The rows of one party's signer section; `content` is the section between "<" + party + ".Подписант>" and
// its closing marker.
QString SignerRows(const std::vector<TREZRUISP_Signers>& signers, const QString& content);

// Fills the page (the template text) completely.
void ApplyTo(QString& page, const TREZRUISP& executor, const TREZRUZAK& customer);

} // namespace ActPrint
