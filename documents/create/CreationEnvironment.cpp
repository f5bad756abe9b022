#include "CreationEnvironment.h"

using namespace Qt::StringLiterals;

QString CreatedFormVersion(const QDate& today)
{
    return today.toString(u"yyyyMMdd"_s).toInt() > 20190718 ? u"5.02"_s : u"5.01"_s;
}

TRateFraction RateFraction(const QString& rate)
{
    const QString text = QString(rate).remove(u'%').trimmed();
    if (text == u"10/110"_s)
        return {10, 110};
    if (text == u"18/118"_s)
        return {18, 118};
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok && whole > 0)
        return {whole, 100};
    return {};
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QString GuidOfFileId(const QString& fileId)
{
    return fileId.right(36);
}
