#include "Unit_Const.h"

using namespace Qt::StringLiterals;

void Unit_Const::AddFileType(QString& list, int code)
{
    list += u',' + QString::number(code);
}

QString Unit_Const::INIT()
{
    QString list
        = u"and FILETYPE in (1,2,3,4, 20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,50,51,52,58,59,70,71,80,90"_s;
    // The 2020 УПД and the newer УКД families, seller and buyer titles of each.
    for (const int first : {160, 170, 180, 165, 175, 185}) {
        for (int code = first; code < first + 5; ++code)
            AddFileType(list, code);
    }
    list += u')';
    return list;
}

const QString& FileTypeFilter()
{
    static const QString filter = Unit_Const::INIT();
    return filter;
}
