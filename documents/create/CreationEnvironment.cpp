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

TVatAmounts VatAmounts(const ExactDecimal& amount, const QString& rateText)
{
    TVatAmounts v;
    v.withoutTax = amount.Rounded().Text();
    for (const int percent : {0, 10, 18, 20}) {
        if (rateText != QString::number(percent) + u'%')
            continue;
        v.rate = rateText;
        v.withTax = amount.MulRatioRounded(100 + percent, 100).Text();
        v.tax = amount.MulRatioRounded(percent, 100).Text();
        return v;
    }
    v.rate = u"без НДС"_s;
    v.withTax = v.withoutTax;
    v.tax = u"0"_s;
    return v;
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QString GuidOfFileId(const QString& fileId)
{
    return fileId.right(36);
}
