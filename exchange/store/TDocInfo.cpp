#include "TDocInfo.h"
#include "Clock.h"
#include "Cp1251.h"
#include "DocKinds.h"
#include "ExactDecimal.h"
#include "FnsAct.h"
#include "RawXmlCut.h"
#include "TDocInfoX.h"
#include "UNIT_XML.h"
#include "Unit_Dates.h"
#include "Unit_FNSFormats.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QDate>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// An element by its name, with or without attributes: its attributes and content up to its end tag, with
// one blank after it.
QString element(const RawXmlBytes& text, const QString& name)
{
    return RawElement(text, name) + u' ';
}

// The attributes of an element's start tag, with one blank after them.
QString tag(const RawXmlBytes& text, const QString& name)
{
    return RawStartTag(text, name) + u' ';
}

// An attribute of a piece cut out, or the first one of that name anywhere in the document.
QString attribute(const QString& piece, const QString& name)
{
    return CopyStrBetween(piece, name + u"=\""_s, u"\""_s);
}

QString attribute(const RawXmlBytes& text, const QString& name)
{
    return RawBetween(text, name + u"=\""_s, u"\""_s);
}

// The number and the date a document's head element carries in two of its attributes.
void numberAndDate(const RawXmlBytes& text, const QString& name, const QString& numberName, const QString& dateName,
    QString& number, QString& date)
{
    const QString e = tag(text, name);
    number = attribute(e, numberName);
    date = attribute(e, dateName);
}

// The same of a legacy title, whose values its print form reads in either quote form.
void legacyNumberAndDate(const RawXmlBytes& text, const QString& name, const QString& numberName,
    const QString& dateName, QString& number, QString& date)
{
    const QString e = tag(text, name);
    number = RawAttribute(e, numberName);
    date = RawAttribute(e, dateName);
}

// A legacy TORG-12's total: that of its table, else the released sum, which its schema requires.
QString legacyTorg12Total(const RawXmlBytes& text)
{
    const QString total = RawAttribute(tag(text, u"ВсегоНакл"_s), u"СумУчНДСВс"_s);
    return total.isEmpty() ? RawAttribute(tag(text, u"ОтпускГруз"_s), u"СумОтпуск"_s) : total;
}

// An attribute of a piece cut from the text; nothing where the piece is not there.
QString attributeIfAny(const QString& piece, const QString& name)
{
    return piece.trimmed().isEmpty() ? QString() : attribute(piece, name);
}

// A document of up to this size is read whole for its card; a larger one only by its head and its tail.
constexpr qint64 kWholeCardText = 8 << 20;
constexpr qint64 kCardPart = 256 << 10;

// The bytes the card's markers are looked for in. The values sit in the head (number, date, parties) and
// after the goods table (totals); a large document is its table, so its middle is never read: memory
// stays the same whatever the document's size. `whole` says whether the bytes are the whole file. They are
// searched as they are and only the values are decoded, in the encoding identification reads the file in,
// so a UTF-8 document gets its number and names too.
RawXmlBytes cardText(const QString& file, bool& whole)
{
    whole = true;
    QFile in(file);
    if (!OpenForReading(in))
        return {};
    const qint64 size = in.size();
    if (size <= kWholeCardText) {
        QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError)
            return {};
        const bool utf8 = XmlDeclaresUtf8(bytes);
        return RawXmlBytes(std::move(bytes), utf8);
    }
    whole = false;
    QByteArray bytes = in.read(kCardPart);
    const bool utf8 = XmlDeclaresUtf8(bytes);
    if (in.seek(size - kCardPart))
        bytes += "\r\n" + in.read(kCardPart);
    return RawXmlBytes(std::move(bytes), utf8);
}

// "dd.MM.yyyy" as a date; invalid when the text is no such date.
QDateTime dateOf(const QString& text)
{
    QDateTime date;
    if (!TryISOStrToDate(ddMMyyyyToyyyyMMdd(text, QString()), date))
        return {};
    return date;
}

// The name a party block gives its party, whichever kind the file holds: an organisation's name (a foreign
// one too), an entrepreneur as "ИП " and his full name (СвИП, or the legacy forms' СвФЛ/ФИОИП), a private
// person by his full name (СвФЛ). Empty when the block names none: the directory names the party then.
QString partyName(const QString& block)
{
    if (block.trimmed().isEmpty())
        return {};
    const QString organisation = XML2Value(RawAttribute(block, u"НаимОрг"_s)).trimmed();
    if (!organisation.isEmpty())
        return organisation;
    return RawPersonPartyName(block, XML2Value);
}

// The total of a legacy act: its works stand in one or more blocks, each with its own total, and the act's
// is their sum (one block's as written). The blocks stand among the works, which the head and tail of a large
// act leave out, so the whole file is scanned, a piece at a time, for their start tags.
QString legacyActTotal(const QString& file, const RawXmlBytes& codec)
{
    QFile in(file);
    if (!OpenForReading(in))
        return {};
    const QByteArray open = codec.encode(u"<ОписРабот"_s);
    constexpr qint64 kPiece = 1 << 20;
    constexpr qsizetype kLongestTag = 64 << 10;
    QStringList totals;
    QByteArray carry;
    while (true) {
        const QByteArray piece = in.read(kPiece);
        if (piece.isEmpty())
            break;
        const QByteArray bytes = carry + piece;
        qsizetype keepFrom = qMax<qsizetype>(0, bytes.size() - open.size() + 1);
        for (qsizetype at = bytes.indexOf(open); at >= 0; at = bytes.indexOf(open, at + 1)) {
            const qsizetype after = at + open.size();
            if (after >= bytes.size()) {
                keepFrom = qMin(keepFrom, at);
                break;
            }
            const char next = bytes.at(after);
            if (next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '>' && next != '/')
                continue;
            const qsizetype close = bytes.indexOf('>', after);
            if (close < 0) {
                // The start tag goes on in the next piece; one longer than any real one is no start tag.
                if (bytes.size() - at <= kLongestTag)
                    keepFrom = at;
                break;
            }
            const QString tag = codec.decode(QByteArrayView(bytes).sliced(after, close - after));
            if (HasRawAttribute(tag, u"СумУчНДСИт"_s))
                totals << XML2Value(RawAttribute(tag, u"СумУчНДСИт"_s)).trimmed();
            keepFrom = qMax(keepFrom, close + 1);
        }
        carry = bytes.mid(keepFrom);
    }
    if (totals.size() < 2)
        return totals.value(0);
    for (QString& total : totals)
        total.replace(u',', u'.');
    return DecimalSum(totals);
}

// What a correction changes the amount with tax by: its increase less its decrease ("-1106.00" for a
// decrease alone), in kopecks as the file writes its amounts. Nothing when the file has neither total.
QString correctionTotal(const RawXmlBytes& text)
{
    const QString up = attributeIfAny(tag(text, u"ВсегоУвел"_s), u"СтТовУчНалВсего"_s);
    const QString down = attributeIfAny(tag(text, u"ВсегоУм"_s), u"СтТовУчНалВсего"_s);
    if (up.isEmpty() && down.isEmpty())
        return {};
    const ExactDecimal change = ExactDecimal::ParseOrZero(XML2Value(up)) - ExactDecimal::ParseOrZero(XML2Value(down));
    QString result;
    FormatX(change.Text(), 2, result);
    return result;
}

bool summaryFromText(DocKind type, const RawXmlBytes& text, bool wholeText, const QString& fileName, TDocInfo& info,
    const TDocInfoSources& sources)
{
    DocInfo_Clear(info);
    QString number, date, total;
    switch (DocKinds::SummaryOf(type)) {
    case DocKinds::Summary::Invoice:
        numberAndDate(text, u"СвСчФакт"_s, u"НомерСчФ"_s, u"ДатаСчФ"_s, number, date);
        total = attribute(text, u"СтТовУчНалВсего"_s);
        break;
    case DocKinds::Summary::UpdSeller:
        numberAndDate(text, u"СвСчФакт"_s, u"НомерСчФ"_s, u"ДатаСчФ"_s, number, date);
        total = attributeIfAny(element(text, u"ВсегоОпл"_s), u"СтТовУчНалВсего"_s);
        break;
    case DocKinds::Summary::UkdSeller:
        numberAndDate(text, u"СвКСчФ"_s, u"НомерКСчФ"_s, u"ДатаКСчФ"_s, number, date);
        total = correctionTotal(text);
        break;
    case DocKinds::Summary::LegacyAct:
        legacyNumberAndDate(text, u"СвАктИ"_s, u"НомАкт"_s, u"ДатаАкт"_s, number, date);
        total = legacyActTotal(fileName, text);
        break;
    case DocKinds::Summary::Act501: {
        numberAndDate(text, u"ИдентДок"_s, u"НомДокПРУ"_s, u"ДатаДокПРУ"_s, number, date);
        QString readNumber, readTotal;
        // The format reader loads the whole document: a large one keeps the values of its markers.
        if (wholeText && sources.actExecutorTitle && sources.actExecutorTitle(fileName, readNumber, readTotal)) {
            number = readNumber;
            total = readTotal;
        }
        break;
    }
    case DocKinds::Summary::LegacyTorg12:
        legacyNumberAndDate(text, u"ТН"_s, u"НомТН"_s, u"ДатаТН"_s, number, date);
        total = legacyTorg12Total(text);
        break;
    case DocKinds::Summary::Torg501:
        numberAndDate(text, u"ИдентДок"_s, u"НомДокПТ"_s, u"ДатаДокПТ"_s, number, date);
        total = attributeIfAny(tag(text, u"Всего"_s), u"СтУчНДСВс"_s);
        break;
    case DocKinds::Summary::None:
        return false;
    }
    // Cut from the raw text, the values still carry their XML escapes; the list shows them decoded.
    info.Number = XML2Value(number);
    info.Date = dateOf(XML2Value(date));
    info.Total = XML2Value(total);
    return !info.Number.isEmpty() && info.Date.isValid();
}

} // namespace

void DocInfo_Clear(TDocInfo& info)
{
    info = TDocInfo {};
}

bool GetDocNumSumInfo(
    DocKind typeCode, const QString& fileName, TDocInfo& info, QString& error, const TDocInfoSources& sources)
{
    error.clear();
    bool whole = true;
    const RawXmlBytes text = cardText(fileName, whole);
    return summaryFromText(typeCode, text, whole, fileName, info, sources);
}

QString DocDisplayName(const TDocument& doc)
{
    QString name = DocKinds::CardName(doc.FILETYPE);
    if (name.isEmpty())
        name = doc.FILENAME;
    if (!doc.DOCNUMBER.isEmpty())
        name += u" № "_s + doc.DOCNUMBER + u' ';
    if (!doc.DocDateText.isEmpty())
        name += u" от "_s + doc.DocDateText + u' ';
    while (name.contains(u"  "_s))
        name.replace(u"  "_s, u" "_s);
    return name.trimmed();
}

bool Get_DocInfo(TDocument& doc, QDateTime& statusTime, QString& error, const TDocInfoSources& sources)
{
    error.clear();
    const DocKind type = doc.FILETYPE;
    bool whole = true;
    const DocKinds::Card card = DocKinds::CardOf(type);
    // Informal files and signature containers are no FNS text.
    const RawXmlBytes text = (type == DocKinds::InformalFile || type == DocKinds::SignatureContainer)
        ? RawXmlBytes()
        : cardText(doc.FilePath, whole);

    const QString seller = XML2Value(attribute(element(text, u"СвПрод"_s), u" НаимОрг"_s));
    const QString buyer = XML2Value(attribute(element(text, u"СвПокуп"_s), u" НаимОрг"_s));
    auto summary = [&] {
        TDocInfo info;
        if (summaryFromText(type, text, whole, doc.FilePath, info, sources)) {
            doc.DOCNUMBER = info.Number;
            doc.DocDateText = info.Date.toString(u"dd.MM.yyyy"_s);
            doc.SUMMA = info.Total;
            return;
        }
        // A document its schema lets go without a number (a TORG-12 5.01) is still listed by what it holds.
        if (!info.Number.isEmpty())
            doc.DOCNUMBER = info.Number;
        if (info.Date.isValid())
            doc.DocDateText = info.Date.toString(u"dd.MM.yyyy"_s);
        if (!info.Total.isEmpty())
            doc.SUMMA = info.Total;
    };
    auto direct = [&](const QString& name, const QString& numberName, const QString& dateName) {
        QString number, date;
        numberAndDate(text, name, numberName, dateName, number, date);
        doc.DOCNUMBER = XML2Value(number);
        doc.DocDateText = XML2Value(date);
    };
    auto legacyDirect = [&](const QString& name, const QString& numberName, const QString& dateName) {
        QString number, date;
        legacyNumberAndDate(text, name, numberName, dateName, number, date);
        doc.DOCNUMBER = XML2Value(number);
        doc.DocDateText = XML2Value(date);
    };
    auto invoiceTotal = [&] { doc.SUMMA = attribute(element(text, u"ВсегоОпл"_s), u"СтТовУчНалВсего"_s); };

    if (card == DocKinds::Card::Invoice) {
        if (type == DocKinds::OriginalInvoice)
            direct(u"СвСчФакт"_s, u"НомерСчФ"_s, u"ДатаСчФ"_s);
        else
            direct(u"ИспрСчФ"_s, u"НомИспрСчФ"_s, u"ДатаИспрСчФ"_s);
        invoiceTotal();
        doc.AUTHORORGANIZATION = seller;
        doc.RECIPIENTORGANIZATION = buyer;
    } else if (card == DocKinds::Card::CorrectionInvoice) {
        if (type == DocKinds::OriginalCorrectionInvoice)
            direct(u"СвКСчФ"_s, u"НомерКСчФ"_s, u"ДатаКСчФ"_s);
        else
            direct(u"ИспрКСчФ"_s, u"НомИспрКСчФ"_s, u"ДатаИспрКСчФ"_s);
        doc.AUTHORORGANIZATION = seller;
        doc.RECIPIENTORGANIZATION = buyer;
    } else if (card == DocKinds::Card::SummaryAndParties) {
        summary();
        doc.AUTHORORGANIZATION = seller;
        doc.RECIPIENTORGANIZATION = buyer;
    } else if (card == DocKinds::Card::Act) {
        if (type == DocKinds::SellerTitleOf(DocKinds::Family::LegacyAct)) {
            legacyDirect(u"СвАктИ"_s, u"НомАкт"_s, u"ДатаАкт"_s);
            doc.SUMMA = legacyActTotal(doc.FilePath, text);
        } else {
            direct(u"ИдентДок"_s, u"НомДокПРУ"_s, u"ДатаДокПРУ"_s);
            doc.SUMMA = attribute(tag(text, u"ОписРабот"_s), u" СтУчНДСИт"_s);
            summary();
        }
        doc.AUTHORORGANIZATION = partyName(element(text, u"Исполнитель"_s));
        doc.RECIPIENTORGANIZATION = partyName(element(text, u"Заказчик"_s));
    } else if (card == DocKinds::Card::LegacyTorg12) {
        legacyDirect(u"ТН"_s, u"НомТН"_s, u"ДатаТН"_s);
        doc.SUMMA = XML2Value(legacyTorg12Total(text));
        doc.AUTHORORGANIZATION = partyName(element(text, u"Поставщик"_s));
        doc.RECIPIENTORGANIZATION = partyName(element(text, u"Плательщик"_s));
    } else if (card == DocKinds::Card::LegacyTorg12Buyer) {
        legacyDirect(u"СвТНП"_s, u"НомТН"_s, u"ДатаТН"_s);
        statusTime = TClock::Of(sources.clock).NowUtc();
        const QString e = tag(text, u"Документ"_s);
        const QString date = attribute(e, u"ДатаДок"_s).trimmed();
        const QString time = attribute(e, u"ВремДок"_s).trimmed().replace(u'.', u':');
        QDateTime signedAt;
        if (TryISOStrToDateTime(ddMMyyyyToyyyyMMdd(date, QString()) + u' ' + time, signedAt))
            statusTime = signedAt;
        else
            error = u"Ошибка при конвертировании даты и времени статуса"_s;
    } else if (card == DocKinds::Card::Torg501) {
        summary();
        doc.AUTHORORGANIZATION = partyName(element(text, u"Продавец"_s));
        doc.RECIPIENTORGANIZATION = partyName(element(text, u"Покупатель"_s));
    }

    if (sources.organization) {
        if (doc.AUTHORORGANIZATION.isEmpty())
            doc.AUTHORORGANIZATION = sources.organization(doc.ID_AUTHOR);
        if (doc.RECIPIENTORGANIZATION.isEmpty())
            doc.RECIPIENTORGANIZATION = sources.organization(doc.ID_RECIPIENT);
    }
    doc.DOCNAME = DocDisplayName(doc);
    return true;
}

bool ActExecutorTitleCard(const QString& file, QString& number, QString& total)
{
    TActWorks works;
    if (!REZRUISP_ReadWorks(file, works))
        return false;
    number = works.Number;
    total = DecimalSum(works.Totals);
    return true;
}
