/*
 * Builds the tool's tab-separated line for one document file. Line first collects the type code
 * and the name parts, then lets unreadableReason turn away a file that cannot be parsed, so that
 * neither the schema check nor a format reader is run on it. After that come the schema result
 * and, when the type code is in the reader table, a summary of the content. The table is the only
 * shared state: it is filled on first use and not changed afterwards. A refused schema does not
 * stop the summary, and a failed reader does not change the verdict.
 */
#include "EdoIdentify.h"

#include "DocKinds.h"
#include "FnsAct.h"
#include "FnsLegacyInvoice.h"
#include "FnsSchema.h"
#include "FnsTorg12.h"
#include "FnsUkd501.h"
#include "FnsUpd2020.h"
#include "FnsUpd501.h"
#include "UNIT_XML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace EdoInspect {

namespace {

// Keeps a value on its line and its field: line breaks and tabs become blanks.
QString flat(QString text)
{
    // The pair goes first: replaced one by one, a Windows line break would leave two blanks.
    // "a\r\nb" becomes "a b".
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'\t', u' ');
    return text;
}

// A reader may return false and leave the error empty; the fallback keeps the field from ending in
// a bare "error: ".
QString readFailure(const QString& error)
{
    return u"error: "_s + (error.isEmpty() ? u"нет элемента титула"_s : error);
}

// std::function hides the record type, so readers of unrelated structures can sit in one vector.
struct Reader
{
    // Codes as DocKind::code() returns them. Line stops at the first row holding the code, so a
    // code entered in two rows would reach only the earlier one.
    std::vector<int> types;
    std::function<QString(const QString& file)> summary;
};

// What `describe` says of the record `read` takes from the file, or why it took none.
template <typename Rec, typename Read, typename Describe>
std::function<QString(const QString& file)> summaryOf(Read read, Describe describe)
{
    // Both callables are captured by copy, because the parameters of summaryOf are gone by the
    // time the table is used. The record is created inside the call, so nothing carries over from
    // one file to the next.
    return [read, describe](const QString& file) {
        Rec r;
        QString error;
        bool taken = false;
        // Readers come with three parameters or with a fourth pointer. The choice has to be made
        // at compile time, as the call that does not fit would not compile; a default argument
        // would not help, since a function pointer loses it.
        if constexpr (std::is_invocable_v<Read, const QString&, Rec&, QString&>)
            taken = read(file, r, error);
        else
            taken = read(file, r, error, nullptr);
        return taken ? describe(r) : readFailure(error);
    };
}

// The УПД seller title of either generation.
template <typename Seller> QString updSummary(const Seller& r)
{
    // Works for both record types only while they share these member names. The total is the text
    // held in the record, not a sum over the lines.
    return u"УПД № "_s + r.СвСчФакт.НомерСчФ + u" от "_s + r.СвСчФакт.ДатаСчФ + u", строк "_s
        + QString::number(r.ТаблСчФакт.СведТов.size()) + u", всего "_s + r.ТаблСчФакт.СтТовУчНалВсего;
}

// An answer title: whose answer (покупателя, грузополучателя, заказчика) to which file, signed by how many.
QString answerSummary(const QString& who, const TIdentificationFile& answered, std::size_t signers)
{
    return u"ответ "_s + who + u" на "_s + answered.ИдФайлИнфПр + u", подписантов "_s + QString::number(signers);
}

// Here the answered file and the signers sit under ИнфПок; the other answer records hold them at
// the top level and call answerSummary directly.
template <typename Buyer> QString updBuyerSummary(const Buyer& r)
{
    return answerSummary(u"покупателя"_s, r.ИнфПок.ИдИнфПрод, r.ИнфПок.Подписант.size());
}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> table = {
        {{20, 21, 23}, summaryOf<TSCHFDOPPR>(ON_SCHFDOPPR_Read, updSummary<TSCHFDOPPR>)},
        {{22, 24}, summaryOf<TSCHFDOPPOK>(ON_SCHFDOPPOK_Read, updBuyerSummary<TSCHFDOPPOK>)},
        {{160, 161, 163, 170, 171, 173, 180, 181, 183},
            summaryOf<TNSCHFDOPPR>(ON_NSCHFDOPPR_Read, updSummary<TNSCHFDOPPR>)},
        {{162, 164, 172, 174, 182, 184}, summaryOf<TNSCHFDOPPOK>(ON_NSCHFDOPPOK_Read, updBuyerSummary<TNSCHFDOPPOK>)},
        {{58},
            summaryOf<TTOVTORGPR>(TOVTORG_Read,
                [](const TTOVTORGPR& r) {
                    const TDateAndNumberDocument& id = r.СвДокПТПрКроме.СвДокПТПр.ИдентДок;
                    return u"ТОРГ-12 № "_s + id.НомДокПТ + u" от "_s + id.ДатаДокПТ + u", строк "_s
                        + QString::number(r.СвДокПТПрКроме.СодФХЖ2.СвТов.size()) + u", всего "_s
                        + r.СвДокПТПрКроме.СодФХЖ2.Всего.СтУчНДСВс;
                })},
        {{59},
            summaryOf<TTOVTORGPOK>(TOVTORGPOK_Read,
                [](const TTOVTORGPOK& r) {
                    return answerSummary(u"грузополучателя"_s, r.ИдДокПТПр, r.Подписант.size());
                })},
        {{25, 26, 28, 165, 166, 168, 175, 176, 178, 185, 186, 188},
            summaryOf<TKORSCHFDOPPR>(KORSCHFDOPPR_Read,
                [](const TKORSCHFDOPPR& r) {
                    // Increase and decrease stay apart instead of being netted: 1200.00 up and
                    // 1080.00 down are both shown, not 120.00.
                    return u"УКД № "_s + r.СвКСчФ.НомерКСчФ + u" от "_s + r.СвКСчФ.ДатаКСчФ + u", строк "_s
                        + QString::number(r.ТаблКСчФ.СведТов.size()) + u", увеличение "_s
                        + r.ТаблКСчФ.ВсегоУвел.СтТовУчНалВсего + u", уменьшение "_s
                        + r.ТаблКСчФ.ВсегоУм.СтТовУчНалВсего;
                })},
        {{27, 29, 167, 169, 177, 179, 187, 189},
            summaryOf<TKORSCHFDOPPOK>(KORSCHFDOPPOK_Read,
                [](const TKORSCHFDOPPOK& r) {
                    return answerSummary(u"покупателя"_s, r.ИдИнфПрод, r.Подписант.size());
                })},
        {{33},
            summaryOf<TREZRUISP>(REZRUISP_Read,
                [](const TREZRUISP& r) {
                    const TREZRUISPDocument& d = r.СвДокПРУ;
                    qsizetype works = 0;
                    QStringList totals;
                    // Works are nested in groups, each with a subtotal of its own, so the count
                    // and the total are gathered across the groups.
                    for (const TDescriptionWorkPerformed& g : d.СодФХЖ1.ОписРабот) {
                        works += static_cast<qsizetype>(g.Работа.size());
                        totals.append(g.СтУчНДСИт);
                    }
                    return u"акт № "_s + d.ИдентДок.НомДокПРУ + u" от "_s + d.ИдентДок.ДатаДокПРУ + u", работ "_s
                        + QString::number(works) + u", всего "_s + DecimalSum(totals);
                })},
        {{34},
            summaryOf<TREZRUZAK>(REZRUZAK_Read,
                [](const TREZRUZAK& r) { return answerSummary(u"заказчика"_s, r.ИдДокПРУИсп, r.Подписант.size()); })},
        {{1, 3},
            summaryOf<TInvoiceInfo>(ON_SFAKT_Read,
                [](const TInvoiceInfo& r) {
                    return u"счёт-фактура № "_s + r.НомерСчФ + u" от "_s + r.ДатаСчФ + u", строк "_s
                        + QString::number(r.RowCount) + u", всего "_s + r.СтТовУчНалВсего;
                })},
        {{2, 4},
            summaryOf<TKorInvoiceInfo>(ON_KORSFAKT_Read,
                [](const TKorInvoiceInfo& r) {
                    return u"корректировочный счёт-фактура № "_s + r.Info.НомерСчФ + u" от "_s + r.Info.ДатаСчФ
                        + u", строк "_s + QString::number(r.Info.RowCount);
                })},
    };
    return table;
}

// The schema the creation forms would pass first for a title of this prefix.
QString formCandidate(const QString& ident)
{
    // The closing underscore makes the whole form word match. No prefix is the beginning of
    // another, so the order of the rows does not matter.
    static const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"ON_SCHFDOPPR_", XSD_ON_SCHFDOPPR},
        {u"ON_SCHFDOPPOK_", XSD_ON_SCHFDOPPOK},
        {u"ON_KORSCHFDOPPR_", XSD_ON_KORSCHFDOPPR},
        {u"ON_KORSCHFDOPPOK_", XSD_ON_KORSCHFDOPPOK},
        {u"DP_REZRUISP_", XSD_DP_REZRUISP},
        {u"DP_REZRUZAK_", XSD_DP_REZRUZAK},
        {u"DP_TOVTORGPR_", XSD_DP_TOVTORGPR},
        {u"DP_TOVTORGPOK_", XSD_DP_TOVTORGPOK},
        {u"DP_ZAKTPRM_", XSD_DP_ZAKTPRM},
        {u"DP_PTORG12_", XSD_DP_PTORG12},
    };
    for (const auto& [prefix, schema] : names) {
        if (ident.startsWith(QString::fromUtf16(prefix)))
            return XsdFile(QString::fromUtf16(schema));
    }
    // Other forms, ON_NSCHFDOPPR_ and ON_SFAKT_ among them, get an empty candidate, and
    // CheckReceivedXml is called without a suggestion.
    return {};
}

// A text in UTF-16 holds a zero byte beside every Latin letter; it is XML when it starts with markup, with or
// without its byte order mark.
bool isUtf16Xml(const QByteArray& head)
{
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const bool bom
            = encoding == QStringConverter::Utf16LE ? head.startsWith("\xFF\xFE") : head.startsWith("\xFE\xFF");
        // Without a mark the first two bytes give the order: '<' is 3C 00 in little endian and 00
        // 3C in big endian. The size test keeps a one-byte file from being indexed past its end.
        const bool bare = head.size() >= 2
            && (encoding == QStringConverter::Utf16LE ? head[0] != '\0' && head[1] == '\0'
                                                      : head[0] == '\0' && head[1] != '\0');
        if (!bom && !bare)
            continue;
        QStringDecoder decode(encoding);
        // Clearing the lowest bit drops an odd last byte, so 4095 bytes are decoded as 4094. The
        // decoder swallows the byte order mark, and trimming allows blanks before the markup.
        const QString text = QString(decode(head.left(head.size() & ~qsizetype(1)))).trimmed();
        if (text.startsWith(u'<'))
            return true;
    }
    return false;
}

// Why a file cannot be looked at as a document at all: unreadable, empty, or not text that starts as XML.
// Empty when it can.
QString unreadableReason(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return u"Нет доступа к файлу: "_s + file + u" ("_s + in.errorString() + u')';
    const QByteArray head = in.read(4096);
    // Asked before the emptiness test, since a failed read also returns no bytes and would be
    // reported as an empty file.
    if (in.error() != QFileDevice::NoError)
        return u"Ошибка чтения файла: "_s + file + u" ("_s + in.errorString() + u')';
    if (head.isEmpty())
        return u"Пустой файл: "_s + file;
    QByteArrayView text(head);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    // Has to come before the zero byte test below, which would call the same file no XML at all.
    if (isUtf16Xml(head))
        return u"XML-документ в кодировке UTF-16, а документы читаются только в кодировках windows-1251 и UTF-8: "_s
            + file;
    // The end test guards text[i]: in a file of blanks alone, i has run up to text.size().
    if (head.contains('\0') || i == text.size() || text[i] != '<')
        return u"Файл не является XML-документом: "_s + file;
    return {};
}

// `failed` becomes true only when a schema refused the file; both "missing" results leave it
// false, so Line counts them as passed.
QString schemaResult(const QString& file, bool& failed)
{
    failed = false;
    // Nothing could be checked, so nothing failed: the line says how to install the schemas.
    if (!AnySchemaInstalled())
        return u"missing: "_s + SchemasNotInstalledText(XsdFolders().first());
    QString ident;
    Get_IdentFileName(file, ident);
    const QString candidate = formCandidate(ident);
    QString xsd = candidate;
    QString error;
    switch (CheckReceivedXml(file, xsd, error)) {
    case ReceivedCheck::NoSchema:
        return u"missing: "_s + error;
    case ReceivedCheck::Passed: {
        // An older revision that accepted the file is named; the usual schema is not.
        QString usual = candidate;
        (void)FindXSD(file, usual);
        // The accepting schema is compared with what FindXSD makes of the same candidate. If they
        // differ, the result reads like "ok: DP_TOVTORGPR_1_992_01_05_01_04.xsd".
        return xsd == usual ? u"ok"_s : u"ok: "_s + QFileInfo(xsd).fileName();
    }
    case ReceivedCheck::Refused:
        break;
    }
    failed = true;
    return u"error: "_s + error;
}

} // namespace

QString Line(const QString& file, bool* passed)
{
    const bool exists = QFileInfo(file).isFile();
    // Set at once, so the early returns below already carry the right verdict.
    if (passed)
        *passed = false;
    const DocKind type = Get_PrimeDocType(file, DocKinds::InformalFile);
    QString sender, recipient, date, guid;
    if (!Get_USERS_FromFileName(file, sender, recipient, date, guid)) {
        // A name of another layout splits into pieces that are not IDs, a date and a GUID: show none.
        sender.clear();
        recipient.clear();
        date.clear();
        guid.clear();
    }
    // These six fields are present even when empty, which keeps schema at index 6 and read at
    // index 7.
    QStringList fields {flat(file), u"type="_s + QString::number(type.code()), u"sender="_s + flat(sender),
        u"recipient="_s + flat(recipient), u"date="_s + flat(date), u"guid="_s + flat(guid)};
    if (!exists) {
        fields.append(u"schema=error: Не найден файл: "_s + flat(file));
        return fields.join(u'\t');
    }
    const QString unreadable = unreadableReason(file);
    if (!unreadable.isEmpty()) {
        fields.append(u"schema=error: "_s + flat(unreadable));
        return fields.join(u'\t');
    }
    bool failed = false;
    fields.append(u"schema="_s + flat(schemaResult(file, failed)));
    // Settled before the summary is made, so "read=error: " can stand in a line that passed.
    if (passed)
        *passed = !failed;
    for (const Reader& r : readers()) {
        if (std::find(r.types.begin(), r.types.end(), type.code()) != r.types.end()) {
            fields.append(u"read="_s + flat(r.summary(file)));
            break;
        }
    }
    return fields.join(u'\t');
}

} // namespace EdoInspect
