#include "TDocInfoX.h"

#include "DocKinds.h"
#include "ExactDecimal.h"
#include "RawXmlCut.h"
#include "UNIT_XML.h"
#include "Unit_Dates.h"
#include "Unit_FS.h"
#include "eso.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Read as identification reads the file (the declaration or byte order mark names its encoding), so that a
// UTF-8 document that is identified is also described.
QString rawText(const QString& fileName)
{
    return XmlFileText(fileName);
}

// Every reader starts afresh: no error, an empty description, the file's text.
QString freshText(const QString& fileName, TDocInfoX& info, QString& error)
{
    error.clear();
    DocInfo_Clear(info);
    return rawText(fileName);
}

// The value of an attribute: from its name, "=" and a quote up to the next quote, in the fragment with a
// blank appended. Cut from the raw text it still carries its XML escapes ("&amp;", "&quot;"): they go.
QString attribute(const QString& fragment, const QString& name)
{
    return XML2Value(CopyStrBetween(fragment + u' ', name + u"=\""_s, u"\""_s));
}

// The attributes of an element's start tag, whether the element has attributes or not.
QString startTag(const QString& text, const QString& name)
{
    return RawStartTag(text, name);
}

bool isBlank(const QString& fragment)
{
    return fragment.trimmed().isEmpty();
}

// "dd.MM.yyyy" as a date; invalid when it does not read as one.
QDateTime dateOf(const QString& text)
{
    QDateTime dt;
    if (!TryISOStrToDate(ddMMyyyyToyyyyMMdd(text, u"."_s).remove(u'.'), dt))
        return {};
    return dt;
}

bool finish(TDocInfoX& info)
{
    return !info.DocNumber.isEmpty() && info.DocDate.isValid();
}

// Number and date of a recipe's start tag.
void numberAndDate(
    TDocInfoX& info, const QString& text, const QString& name, const QString& numberName, const QString& dateName)
{
    const QString tag = startTag(text, name);
    info.DocNumber = attribute(tag, numberName);
    info.DocDate = dateOf(attribute(tag, dateName));
}

// The sum, and the tax where `taxName` names it, from the start tag of `block` where there is one.
void totals(TDocInfoX& info, const QString& text, const QString& block, const QString& sumName,
    const QString& taxName = QString())
{
    const QString total = startTag(text, block);
    if (isBlank(total))
        return;
    info.DocSum = attribute(total, sumName);
    if (!taxName.isEmpty())
        info.DocNDS = attribute(total, taxName);
}

// One value of a sum: a decimal with "." as its separator and at most 36 digits, which leaves room for the
// sum of many values; anything else counts as 0.
std::optional<ExactDecimal> summand(const QString& text)
{
    if (text.contains(u','))
        return std::nullopt;
    const auto digits = std::count_if(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits > 36 ? std::nullopt : ExactDecimal::Parse(text);
}

} // namespace

void DocInfo_Clear(TDocInfoX& info)
{
    info = TDocInfoX {};
}

QString DecimalSum(const QStringList& values)
{
    ExactDecimal sum;
    for (const QString& value : values) {
        if (const std::optional<ExactDecimal> d = summand(value))
            sum += *d;
    }
    return sum.Text();
}

bool GetInvoiceInfo(DocKind, const QString& fileName, TDocInfoX& info, QString& error)
{
    const QString text = freshText(fileName, info, error);
    numberAndDate(info, text, u"СвСчФакт"_s, u"НомерСчФ"_s, u"ДатаСчФ"_s);
    info.DocSum = attribute(text, u"СтТовУчНалВсего"_s);
    return finish(info);
}

bool GetONSCHFDOPPRInfo(DocKind, const QString& fileName, TDocInfoX& info, QString& error)
{
    const QString text = freshText(fileName, info, error);
    numberAndDate(info, text, u"СвСчФакт"_s, u"НомерСчФ"_s, u"ДатаСчФ"_s);
    const QString total = RawElement(text, u"ВсегоОпл"_s);
    if (!isBlank(total)) {
        info.DocSum = attribute(total, u"СтТовУчНалВсего"_s);
        // Without tax the block holds БезНДС instead, and the tax stays empty.
        info.DocNDS = XML2Value(RawElementContent(total, u"СумНал"_s));
    }
    if (RawElementStart(text, u"ОснПер"_s) >= 0) {
        const QString basis = startTag(text, u"ОснПер"_s);
        info.BasisName = attribute(basis, u"НаимОсн"_s);
        info.BasisNumber = attribute(basis, u"НомОсн"_s);
        const QString date = attribute(basis, u"ДатаОсн"_s);
        if (!date.isEmpty())
            info.BasisDate = dateOf(date);
    } else {
        const QString extra = RawElementContent(text, u"ИнфПолФХЖ1"_s);
        if (!extra.isEmpty()) {
            // The pair is found only as its two attributes written side by side.
            auto pairValue = [&extra](const QString& id) {
                return XML2Value(CopyStrBetween(extra, u"Идентиф=\""_s + id + u"\" Значен=\""_s, u"\""_s));
            };
            info.BasisNumber = pairValue(u"НомерДог"_s);
            const QString date = pairValue(u"ДатаДог"_s);
            if (!date.isEmpty()) {
                info.BasisDate = dateOf(date);
                info.BasisName = u"Договор"_s;
            }
        }
    }
    return finish(info);
}

bool GetKORSCHFDOPPRInfo(DocKind, const QString& fileName, TDocInfoX& info, QString& error)
{
    numberAndDate(info, freshText(fileName, info, error), u"СвКСчФ"_s, u"НомерКСчФ"_s, u"ДатаКСчФ"_s);
    return finish(info);
}

bool GetACTInfo(DocKind, const QString& fileName, TDocInfoX& info, QString& error)
{
    const QString text = freshText(fileName, info, error);
    numberAndDate(info, text, u"СвАктИ"_s, u"НомАкт"_s, u"ДатаАкт"_s);
    totals(info, text, u"ОписРабот"_s, u"СумУчНДСИт"_s);
    return finish(info);
}

bool GetREZRUISP(DocKind, const QString& fileName, TDocInfoX& info, QString& error, const TActWorksReader& actReader)
{
    numberAndDate(info, freshText(fileName, info, error), u"ИдентДок"_s, u"НомДокПРУ"_s, u"ДатаДокПРУ"_s);
    // The act spreads its totals over the work blocks: only the full reader sees them all.
    TActWorks works;
    if (actReader && actReader(fileName, works)) {
        info.DocNumber = works.Number;
        info.DocSum = DecimalSum(works.Totals);
        info.DocNDS = DecimalSum(works.Taxes);
    }
    return finish(info);
}

bool GetTORG12Info(DocKind, const QString& fileName, TDocInfoX& info, QString& error)
{
    const QString text = freshText(fileName, info, error);
    numberAndDate(info, text, u"ТН"_s, u"НомТН"_s, u"ДатаТН"_s);
    totals(info, text, u"ВсегоНакл"_s, u"СумУчНДСВс"_s);
    if (info.DocSum.isEmpty())
        info.DocSum = attribute(startTag(text, u"ОтпускГруз"_s), u"СумОтпуск"_s);
    return finish(info);
}

bool GetTOVTORGPRInfo(DocKind, const QString& fileName, TDocInfoX& info, QString& error)
{
    const QString text = freshText(fileName, info, error);
    numberAndDate(info, text, u"ИдентДок"_s, u"НомДокПТ"_s, u"ДатаДокПТ"_s);
    totals(info, text, u"Всего"_s, u"СтУчНДСВс"_s, u"СумНДСВс"_s);
    return finish(info);
}

bool GetDocNumSumInfo(
    DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error, const TActWorksReader& actReader)
{
    error.clear();
    switch (DocKinds::SummaryOf(typeCode)) {
    case DocKinds::Summary::Invoice:
        return GetInvoiceInfo(typeCode, fileName, info, error);
    case DocKinds::Summary::UpdSeller:
        return GetONSCHFDOPPRInfo(typeCode, fileName, info, error);
    case DocKinds::Summary::UkdSeller:
        return GetKORSCHFDOPPRInfo(typeCode, fileName, info, error);
    case DocKinds::Summary::LegacyAct:
        return GetACTInfo(typeCode, fileName, info, error);
    case DocKinds::Summary::Act501:
        return GetREZRUISP(typeCode, fileName, info, error, actReader);
    case DocKinds::Summary::LegacyTorg12:
        return GetTORG12Info(typeCode, fileName, info, error);
    case DocKinds::Summary::Torg501:
        return GetTOVTORGPRInfo(typeCode, fileName, info, error);
    case DocKinds::Summary::None:
        break;
    }
    DocInfo_Clear(info);
    return false;
}
