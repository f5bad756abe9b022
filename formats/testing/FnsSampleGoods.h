#pragma once

#include <QString>

// The first goods row of the sample УПД titles, the 5.01 and the 2020 one alike: 40 packs of A4 paper at
// 350.00 with 20% VAT. Each test adds the fields of its own version.
template <typename Item> Item SamplePaperRow()
{
    using namespace Qt::StringLiterals;
    Item paper;
    paper.НомСтр = u"1"_s;
    paper.НаимТов = u"Бумага А4"_s;
    paper.ОКЕИ_Тов = u"778"_s;
    paper.КолТов = u"40"_s;
    paper.ЦенаТов = u"350.00"_s;
    paper.СтТовБезНДС = u"14000.00"_s;
    paper.НалСт = u"20%"_s;
    paper.СтТовУчНал = u"16800.00"_s;
    paper.СумНал = u"2800.00"_s;
    paper.Акциз = u"без акциза"_s;
    return paper;
}
