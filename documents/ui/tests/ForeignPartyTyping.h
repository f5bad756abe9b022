#pragma once

#include "TFrm_RegData.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

// Types over the party the dialog shows a foreign organisation with its address abroad, the way a user does,
// leaving the Russian address standing.
inline void TypeForeignOrganisation(TFrm_RegData& dialog)
{
    using namespace Qt::StringLiterals;
    dialog.PartyKind->setCurrentIndex(int(TPartyKind::Foreign));
    dialog.OrganizationName->selectAll();
    QTest::keyClicks(dialog.OrganizationName, u"Filiale GmbH"_s);
    dialog.Country->setText(u"Германия"_s);
    dialog.AddressPages->setCurrentIndex(2);
    QTest::keyClicks(dialog.INO_CodeCountry, u"276"_s);
    QTest::keyClicks(dialog.INO_Address, u"Berlin, Unter den Linden 1"_s);
}
