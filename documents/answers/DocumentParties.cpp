/*
 * Finds the other party of a document in the document's own XML. CounterpartyOfFile looks at the
 * first bytes, loads the file and has firstOther search the preferred side, then the opposite one.
 * firstOther turns each named block into a TFileParty through partyOf and takes the first that
 * fits. A failure on the way gives an empty party and no message.
 */
#include "DocumentParties.h"

#include "FnsXml.h"

#include <QFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The party blocks of the FNS forms, each side in the order the forms name them.
const QStringList kAuthorSide {u"СвПрод"_s, u"Исполнитель"_s, u"Продавец"_s, u"Поставщик"_s, u"ГрузОтпр"_s};
const QStringList kRecipientSide {u"СвПокуп"_s, u"Заказчик"_s, u"Покупатель"_s, u"Плательщик"_s, u"ГрузПолуч"_s};

// Absent parts are skipped before joining, so a missing patronymic leaves no stray blank.
QString fullName(const FnsXml::Node& holder)
{
    const FnsXml::Node name = holder.find(u"ФИО"_s);
    QStringList parts;
    for (const QString& attribute : {u"Фамилия"_s, u"Имя"_s, u"Отчество"_s}) {
        const QString part = name.attr(attribute).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u' ');
}

// The first kind of element found decides, even when its attributes are empty; a block with none
// of them gives an empty party, which firstOther passes over.
TFileParty partyOf(const FnsXml::Node& block)
{
    TFileParty party;
    for (const QString& organisation : {u"СвЮЛУч"_s, u"СвЮЛ"_s, u"ЮЛ"_s}) {
        if (const FnsXml::Node org = block.find(organisation)) {
            party.organization = org.attr(u"НаимОрг"_s).trimmed();
            party.inn = org.attr(u"ИННЮЛ"_s).trimmed();
            party.kpp = org.attr(u"КПП"_s).trimmed();
            return party;
        }
    }
    for (const QString& entrepreneur : {u"СвИП"_s, u"ИП"_s}) {
        if (const FnsXml::Node ip = block.find(entrepreneur)) {
            party.inn = ip.attr(u"ИННФЛ"_s).trimmed();
            const QString name = fullName(ip);
            // The bare prefix means that an entrepreneur's block never counts as empty, even
            // without a name or INN.
            party.organization = name.isEmpty() ? u"ИП"_s : u"ИП "_s + name;
            return party;
        }
    }
    for (const QString& person : {u"СвФЛУчастФХЖ"_s, u"СвФЛ"_s, u"ФЛ"_s}) {
        if (const FnsXml::Node fl = block.find(person)) {
            party.inn = fl.attr(u"ИННФЛ"_s).trimmed();
            party.organization = fullName(fl);
            return party;
        }
    }
    if (const FnsXml::Node foreign = block.find(u"СвИнНеУч"_s))
        party.organization = foreign.attr(u"НаимОрг"_s).trimmed();
    return party;
}

TFileParty firstOther(const FnsXml::Node& root, const QStringList& side, const QString& ownInn)
{
    for (const QString& name : side) {
        const TFileParty party = partyOf(root.find(name));
        // Without an own INN the first filled party is taken; a party with no INN counts as
        // different from the own one.
        if (!party.isEmpty() && (ownInn.isEmpty() || party.inn != ownInn))
            return party;
    }
    return {};
}

} // namespace

TFileParty CounterpartyOfFile(const QString& file, const QString& ownInn, bool author)
{
    // Informal files (a PDF, an archive) are not read whole only to learn they are no XML.
    QFile head(file);
    if (!head.open(QIODevice::ReadOnly))
        return {};
    QByteArray start = head.read(256);
    head.close();
    // The byte order mark is not white space, so trimming alone would leave it in front of the
    // bracket tested next.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    if (!start.trimmed().startsWith('<'))
        return {};
    FnsXml::Document doc;
    QString error;
    if (doc.loadFile(file, error) != FnsXml::Document::LoadResult::Ok)
        return {};
    const FnsXml::Node root = doc.root();
    // partyOf trims the INNs it reads, so the own one must be trimmed too for the comparison to
    // match.
    const QString own = ownInn.trimmed();
    const TFileParty party = firstOther(root, author ? kAuthorSide : kRecipientSide, own);
    return party.isEmpty() ? firstOther(root, author ? kRecipientSide : kAuthorSide, own) : party;
}
