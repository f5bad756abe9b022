/*
 * Works out the form version, date text and GUID used by the created titles.
 */
#include "CreationEnvironment.h"

using namespace Qt::StringLiterals;

QString CreatedFormVersion(const QDate& today)
{
    // 18 July 2019 itself still gives 5.01, and so does an invalid date, whose empty text converts
    // to 0.
    return today.toString(u"yyyyMMdd"_s).toInt() > 20190718 ? u"5.02"_s : u"5.01"_s;
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QString GuidOfFileId(const QString& fileId)
{
    return fileId.right(36);
}
