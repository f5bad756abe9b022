/*
 * Fills flat records from the exchange's service notices. A public reader empties its record, then
 * passes ServiceRead a lambda; ServiceFrame checks and loads the file, finds the Документ element
 * and runs the lambda on it. The small helpers accept a missing node by leaving their target as it
 * is, so optional parts need no tests in the lambdas, and alternatives can be tried one after
 * another on the same party. Only a failed load or a missing Документ makes a read fail.
 */
#include "FnsServiceDocs.h"

#include "FnsXml.h"
#include "Unit_FNSFormats.h"

using namespace Qt::StringLiterals;
using FnsXml::Node;

namespace {

// Carries the identification out of ServiceFrame, which is no template and so knows nothing of the
// record types.
struct THeader
{
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
};

// Load, identifier, the Документ element; `read` gets it.
bool ServiceFrame(const QString& fileName, const QString& prefix, THeader& header, QString& error,
    const std::function<void(const Node& doc)>& read)
{
    // Drops the text of an earlier call, so that what `error` holds afterwards belongs to this
    // read.
    error.clear();
    FnsXml::Document doc;
    if (!LoadReaderHead(fileName, prefix, doc, header.ИдФайл, header.ВерсПрог, header.ВерсФорм, error))
        return false;
    const Node document = RequiredNode(doc.root(), u"Документ"_s, error);
    if (!document)
        return false;
    // Runs while `doc` is still alive; the callback should copy what it needs and keep no Node.
    read(document);
    return true;
}

// The frame for a record: it takes the file's identification whatever the outcome.
template <typename Rec>
bool ServiceRead(const QString& fileName, const QString& prefix, Rec& rec, QString& error,
    const std::function<void(const Node& doc)>& read)
{
    // Starts with empty strings, so a file refused before its head was read leaves the three
    // fields empty, not stale.
    THeader h;
    const bool ok = ServiceFrame(fileName, prefix, h, error, read);
    rec.ИдФайл = h.ИдФайл;
    rec.ВерсПрог = h.ВерсПрог;
    rec.ВерсФорм = h.ВерсФорм;
    return ok;
}

// Overwrites all three fields when the node is there and touches nothing otherwise.
void Organization(const Node& ul, TInvoice_User& user)
{
    if (!ul)
        return;
    user.НаимОрг = ul.attr(u"НаимОрг"_s);
    user.ИНН = ul.attr(u"ИННЮЛ"_s);
    user.КПП = ul.attr(u"КПП"_s);
}

// The name of an entrepreneur or a private person (its ФИО child), as the signer's name is composed.
void PersonName(const Node& fio, TInvoice_User& user)
{
    if (!fio)
        return;
    GetPerson(fio, user);
    // simplified() also closes the gap inside: with an empty Имя, "A" and "C" first give "A  C"
    // and end as "A C".
    user.FullName = (user.Фамилия.trimmed() + u' ' + user.Имя.trimmed() + u' ' + user.Отчество.trimmed()).simplified();
}

// ИННФЛ goes to the same ИНН field that Organization fills from ИННЮЛ, so the later of the two
// calls decides it.
void Entrepreneur(const Node& ip, TInvoice_User& user)
{
    if (!ip)
        return;
    user.ИНН = ip.attr(u"ИННФЛ"_s);
    user.СвГосРегИП = ip.attr(u"СвГосРегИП"_s);
    PersonName(ip.find(u"ФИО"_s), user);
}

// The participants the newer notices add: a private person (ФЛ) and a foreign participant that is not
// registered with the tax service (СвИнУчастНеУч, its name in Наим).
void OtherParticipants(const Node& party, TInvoice_User& user)
{
    if (const Node fl = party.find(u"ФЛ"_s)) {
        user.ИНН = fl.attr(u"ИННФЛ"_s);
        PersonName(fl.find(u"ФИО"_s), user);
    }
    if (const Node foreign = party.find(u"СвИнУчастНеУч"_s))
        user.НаимОрг = foreign.attr(u"Наим"_s);
}

// Presence decides, not content: an empty element under `name` still wins over `fallback`. The
// result may be a missing node, which the party helpers accept.
Node FirstOf(const Node& parent, const QString& name, const QString& fallback)
{
    const Node found = parent.find(name);
    return found ? found : parent.find(fallback);
}

// A participant of the older names (ОтпрЮЛ, ОтпрИП) or the newer ones (ЮЛ, ИП).
void Participant(const Node& party, TInvoice_User& user)
{
    if (!party)
        return;
    // The identifier belongs to the party element itself; the name and tax numbers come from
    // whichever child is there.
    user.ID = party.attr(u"ИдУчастЭДО"_s);
    Organization(FirstOf(party, u"ОтпрЮЛ"_s, u"ЮЛ"_s), user);
    Entrepreneur(FirstOf(party, u"ОтпрИП"_s, u"ИП"_s), user);
    OtherParticipants(party, user);
}

// The file block: the older ИмяПостФайла, else the block's own name attribute; the older signature element,
// overridden by the newer one where both are there.
void FileBlock(const Node& block, const QString& nameAttribute, const QString& signatureElement, TServiceFileInfo& file)
{
    if (!block)
        return;
    file.ИмяФайла = block.attr(u"ИмяПостФайла"_s);
    // The name falls back when it is empty, whereas the signature below is replaced as soon as the
    // newer element exists, even an empty one.
    if (file.ИмяФайла.isEmpty())
        file.ИмяФайла = block.attr(nameAttribute);
    file.ЭП = block.find(u"ЭЦППолФайл"_s).text();
    if (const Node newer = block.find(signatureElement))
        file.ЭП = newer.text();
}

// Turns "10.15.30" into "10:15:30"; the parameter is a copy, so the caller's string is unchanged.
QString Time(QString text)
{
    return text.replace(u'.', u':');
}

// The position is taken before the name, so a signer without ФИО still keeps it.
// `positionFallback` lets the attribute Должн stand in when Должность is empty.
void Signer(const Node& doc, TInvoice_User& signer, bool positionFallback)
{
    const Node p = doc.find(u"Подписант"_s);
    if (!p)
        return;
    signer.Должн = p.attr(u"Должность"_s);
    if (positionFallback && signer.Должн.isEmpty())
        signer.Должн = p.attr(u"Должн"_s);
    const Node fio = p.find(u"ФИО"_s);
    if (!fio)
        return;
    GetPerson(fio, signer);
    signer.FullName
        = (signer.Фамилия.trimmed() + u' ' + signer.Имя.trimmed() + u' ' + signer.Отчество.trimmed()).trimmed();
}

void ReceivingParticipant(const Node& doc, TInvoice_User& user)
{
    const Node uch = doc.find(u"УчастЭДО"_s);
    if (!uch)
        return;
    user.ID = uch.attr(u"ИдУчастЭДО"_s);
    Organization(uch.find(u"ЮЛ"_s), user);
    Entrepreneur(uch.find(u"ИП"_s), user);
    OtherParticipants(uch, user);
}

// Date and time are attributes of the block itself, while the name and signature lie one level
// deeper, in СведПолФайл.
void ReceivedFile(const Node& block, TServiceFileInfo& file)
{
    if (!block)
        return;
    file.Дата = block.attr(u"ДатаПол"_s);
    file.Время = Time(block.attr(u"ВремяПол"_s));
    FileBlock(block.find(u"СведПолФайл"_s), u"ИмяПолФайла"_s, u"ЭППолФайл"_s, file);
}

void Operator(const Node& doc, TInvoice_User& user)
{
    const Node op = doc.find(u"ОперЭДО"_s);
    if (!op)
        return;
    user.ID = op.attr(u"ИдОперЭДО"_s);
    // The operator's details are attributes of ОперЭДО itself, with no ЮЛ between, hence the same
    // node goes in.
    Organization(op, user);
}

} // namespace

bool DP_IZVPOL_Read(const QString& fileName, TIZVPOLInfo& rec, QString& error)
{
    // Needed because the helpers skip missing nodes: without it a reused record would keep parties
    // of the file read before.
    rec = TIZVPOLInfo();
    return ServiceRead(fileName, u"DP_IZVPOL_"_s, rec, error, [&rec](const Node& doc) {
        rec.КНД = doc.attr(u"КНД"_s);
        ReceivingParticipant(doc, rec.УчастЭДО);
        ReceivedFile(doc.find(u"СвИзвПолуч"_s), rec.Файл);
        if (const Node sender = doc.find(u"ОтпрДок"_s)) {
            rec.ОтпрДок.ID = sender.attr(u"ИдУчастЭДО"_s);
            // The sender may be an operator; ОперЭДО is then taken and a ЮЛ beside it ignored.
            Organization(FirstOf(sender, u"ОперЭДО"_s, u"ЮЛ"_s), rec.ОтпрДок);
            Entrepreneur(sender.find(u"ИП"_s), rec.ОтпрДок);
            OtherParticipants(sender, rec.ОтпрДок);
        }
        Signer(doc, rec.Подписант, true);
    });
}

namespace {

// The two operator confirmations; `sent` for the confirmation of the sending date.
bool ReadConfirmation(const QString& fileName, const QString& prefix, bool sent, TPDPOLInfo& rec, QString& error)
{
    rec = TPDPOLInfo();
    // `rec` is captured by reference and filled before ServiceRead returns; the identification is
    // added after that.
    return ServiceRead(fileName, prefix, rec, error, [&rec, sent](const Node& doc) {
        rec.КНД = doc.attr(u"КНД"_s);
        Operator(doc, rec.ОперЭДО);
        if (const Node c = doc.find(u"СведПодтв"_s)) {
            if (sent) {
                rec.Файл.Дата = c.attr(u"ДатаОтпр"_s);
                rec.Файл.Время = Time(c.attr(u"ВремяОтпр"_s));
                FileBlock(c.find(u"СведОтпрФайл"_s), u"ИмяОтпрФайла"_s, u"ЭПОтпрФайл"_s, rec.Файл);
            } else {
                // One of the two is there: the older format confirms by the sending date.
                rec.Файл.Дата = c.attr(u"ДатаОтпр"_s) + c.attr(u"ДатаПол"_s);
                // With only ВремяПол = "09.30.00" there, the empty first half adds nothing and the
                // result is "09:30:00".
                rec.Файл.Время = Time(c.attr(u"ВремяОтпр"_s) + c.attr(u"ВремяПол"_s));
                // The block found also decides which attribute and signature names FileBlock is
                // given.
                if (const Node block = c.find(u"СведОтпрФайл"_s))
                    FileBlock(block, u"ИмяОтпрФайла"_s, u"ЭПОтпрФайл"_s, rec.Файл);
                else
                    FileBlock(c.find(u"СведПолФайл"_s), u"ИмяПолФайла"_s, u"ЭППолФайл"_s, rec.Файл);
            }
        }
        // The sending confirmation has one name for each party; the receipt has two, and the one
        // without "Св" is tried first.
        if (sent) {
            Participant(doc.find(u"СвОтпрДок"_s), rec.ОтпрДок);
            Participant(doc.find(u"СвПолДок"_s), rec.ПолДок);
        } else {
            Participant(FirstOf(doc, u"ОтпрДок"_s, u"СвОтпрДок"_s), rec.ОтпрДок);
            Participant(FirstOf(doc, u"ПолДок"_s, u"СвПолДок"_s), rec.ПолДок);
        }
        // Only the receipt confirmation accepts the attribute Должн for the position.
        Signer(doc, rec.Подписант, !sent);
    });
}

} // namespace

bool DP_PDPOL_Read(const QString& fileName, TPDPOLInfo& rec, QString& error)
{
    return ReadConfirmation(fileName, u"DP_PDPOL_"_s, false, rec, error);
}

// TPDOTPRInfo is an alias of TPDPOLInfo, which is why both confirmations can share one reader.
bool DP_PDOTPR_Read(const QString& fileName, TPDOTPRInfo& rec, QString& error)
{
    return ReadConfirmation(fileName, u"DP_PDOTPR_"_s, true, rec, error);
}

bool DP_UVUTOCH_Read(const QString& fileName, TUVUTOCHInfo& rec, QString& error)
{
    rec = TUVUTOCHInfo();
    return ServiceRead(fileName, u"DP_UVUTOCH_"_s, rec, error, [&rec](const Node& doc) {
        rec.КНД = doc.attr(u"КНД"_s);
        ReceivingParticipant(doc, rec.УчастЭДО);
        const Node block = doc.find(u"СвУведУточ"_s);
        // ReceivedFile tests the block itself, so a notice without СвУведУточ still goes on to its
        // sender and signer.
        ReceivedFile(block, rec.Файл);
        rec.ТекстУведУточ = block.find(u"ТекстУведУточ"_s).text();
        if (const Node sender = doc.find(u"ОтпрДок"_s)) {
            rec.ОтпрДок.ID = sender.attr(u"ИдУчастЭДО"_s);
            // Only ЮЛ is looked for here; the receipt notice above also accepts an ОперЭДО as the
            // sender.
            Organization(sender.find(u"ЮЛ"_s), rec.ОтпрДок);
            Entrepreneur(sender.find(u"ИП"_s), rec.ОтпрДок);
            OtherParticipants(sender, rec.ОтпрДок);
        }
        Signer(doc, rec.Подписант, true);
    });
}
