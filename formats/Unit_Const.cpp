/*
 * Turns the table of kinds into the FILETYPE condition of the document list query, keeping the
 * listed kinds in table order. The text is built on first request and then shared by reference.
 */
#include "Unit_Const.h"

#include "DocKinds.h"

using namespace Qt::StringLiterals;

void Unit_Const::AddFileType(QString& list, DocKind code)
{
    list += u',' + QString::number(code.code());
}

QString Unit_Const::INIT()
{
    QString list = u"and FILETYPE in ("_s;
    bool first = true;
    DocKinds::Family previous = DocKinds::Family::None;
    for (const DocKinds::Kind& kind : DocKinds::All()) {
        if (!kind.listed)
            continue;
        // The separator depends on the previous listed kind: Invoice codes 1 and 2 followed by
        // code 5 of another family would give "1,2, 5".
        if (first)
            list += QString::number(kind.code.code());
        else if (previous == DocKinds::Family::Invoice && kind.family != DocKinds::Family::Invoice)
            list += u", "_s + QString::number(kind.code.code()); // the clause has always set the old invoices apart
        else
            AddFileType(list, kind.code);
        first = false;
        previous = kind.family;
    }
    list += u')';
    return list;
}

const QString& FileTypeFilter()
{
    static const QString filter = Unit_Const::INIT();
    return filter;
}
