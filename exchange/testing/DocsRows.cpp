/*
 * Fills the DOCS and FILES tables with test rows, either as the caller gives them or as a
 * generated list. FillListDocuments derives each row from its index and the given time, so apart
 * from the GUIDs two runs with the same arguments write the same data. It hands the rows in
 * batches to InsertDocsRows, which prepares its statements once and binds them anew for each row.
 * Each batch is a transaction of its own, so batches committed before a failing one stay in the
 * database. DetachedSignatureRow touches no database and only derives one document record from
 * another.
 */
#include "DocsRows.h"

#include "DocKinds.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDocument.h"
#include "Unit_FS.h"

using namespace Qt::StringLiterals;

bool InsertDocsRows(FbConnection& db, const QList<DocsRow>& rows, QString& error)
{
    // Declared before the statements, so it is destroyed after them. Each early return below
    // leaves it without a commit.
    FbTransaction tr(db);
    FbStatement st(db);
    FbStatement file(db);
    if (!tr.start(error)
        || !st.prepare(tr,
            u"INSERT INTO DOCS (FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, AUTHORORGANIZATION, "
            u"RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILETYPE, PARENTFILEGUID, PARENTFILETYPE, "
            u"ID_FOLDER, SUMMA, USERVIEWDOC, STATUS, FILESIZE, FILESHA1) VALUES (:G, :S, :T, :ST, :A, :R, :AO, :RO, "
            u":N, :NUM, :F, :TY, :P, :PT, :FO, :SU, :V, :STT, :SIZE, :SHA1)"_s,
            error)
        || !file.prepare(tr, u"INSERT INTO FILES (FILEGUID, DATA) VALUES (:G, :DATA)"_s, error))
        return false;
    for (const DocsRow& r : rows) {
        st.bind(u"G"_s, r.guid);
        // A draft gets a null send time, but the next line still falls back to `sent`, so its
        // DT_STATUS is filled.
        st.bind(u"S"_s, r.unsent ? QVariant() : QVariant(r.sent));
        st.bind(u"T"_s, r.statusTime.isValid() ? r.statusTime : r.sent);
        st.bind(u"ST"_s, r.status);
        st.bind(u"A"_s, r.author);
        st.bind(u"R"_s, r.recipient);
        st.bind(u"AO"_s, r.authorOrganization);
        st.bind(u"RO"_s, r.recipientOrganization);
        st.bind(u"N"_s, r.name);
        st.bind(u"NUM"_s, r.number);
        st.bind(u"F"_s, r.fileName.isEmpty() ? u"ON_TEST_"_s + r.guid + u".xml"_s : r.fileName);
        st.bind(u"TY"_s, r.type);
        st.bind(u"P"_s, r.parent);
        st.bind(u"PT"_s, r.parentType);
        st.bind(u"FO"_s, r.folder);
        st.bind(u"SU"_s, r.summa.isEmpty() ? QVariant() : QVariant(r.summa));
        st.bind(u"V"_s, r.viewed);
        st.bind(u"STT"_s, r.statusText);
        st.bind(u"SIZE"_s, qint64(r.body.size()));
        // A row without a body has size 0 and an empty digest, and the `continue` below leaves it
        // without a FILES record.
        st.bind(u"SHA1"_s, r.body.isEmpty() ? QString() : Sha1Stream::Of(r.body));
        if (!st.execute(tr, error))
            return false;
        if (r.body.isEmpty())
            continue;
        file.bind(u"G"_s, r.guid);
        file.bind(u"DATA"_s, r.body);
        if (!file.execute(tr, error))
            return false;
    }
    return tr.commit(error);
}

TDocument DetachedSignatureRow(const TDocument& d)
{
    // Everything not set below stays the document's own, its path and size included. The parent
    // fields are read from `d` because the copy's GUID and type have already been replaced.
    TDocument sig = d;
    sig.FILEGUID = Get_Guid();
    sig.FILETYPE = DocKinds::DetachedSignature;
    sig.PARENTFILEGUID = d.FILEGUID;
    sig.PARENTFILETYPE = d.FILETYPE;
    sig.FILENAME = d.FILENAME + u".sig"_s;
    return sig;
}

bool FillListDocuments(FbConnection& db, int documents, const QDateTime& now, QString& error, int bodyBytes)
{
    const int types[] = {21, 21, 21, 22, 58, 1, 2, 80, 81, 81, 70, 23, 161, 162, 50};
    // The seller title of the УПД in the cycle above, its buyer title right after it.
    constexpr int kSellerSlot = 12;
    const QString own[] = {u"2VQ100"_s, u"2VQ101"_s, u"2VQ102"_s};
    const QString names[] = {u"Счет-фактура и документ об отгрузке товаров (выполнении работ) № "_s,
        u"Акт сверки взаимных расчетов № "_s, u"Товарная накладная № "_s, u"Универсальный передаточный документ № "_s};
    // 5,184,000 seconds, kept in 64 bits because it is multiplied by the row index before the
    // division: for a million rows the product passes 5 * 10^12.
    const qint64 span = 60LL * 24 * 3600;
    QString lastSeller;
    QList<DocsRow> rows;
    for (int i = 0; i < documents; ++i) {
        DocsRow r;
        // Row 0 is sent at `now` and later rows go back evenly: with 4 documents they are 0, 15,
        // 30 and 45 days old.
        const QDateTime sent = now.toUTC().addSecs(-(span * i) / documents);
        const bool inbound = i % 10 < 7;
        const int slot = i % 15;
        r.type = types[slot];
        // Only an outgoing row can be a draft: 5 and 102 match the remainder but are inbound, so
        // the first one is row 199.
        r.unsent = !inbound && i % 97 == 5;
        r.sent = sent;
        r.statusTime = sent.addSecs(i % 7 * 600);
        // Every fifth row and every seller slot gets 5, the rest 2 to 4. The answer in the slot
        // after the seller's always comes out as 3, since its index leaves 1 when divided by 3.
        r.status = i % 5 == 0 || slot == kSellerSlot ? 5 : 2 + i % 3;
        r.author = inbound ? u"2VQ"_s + QString::number(1000 + i % 300) : own[i % 3];
        r.recipient = inbound ? own[i % 3] : u"2VQ"_s + QString::number(1000 + i % 300);
        r.authorOrganization = u"ООО \"Поставщик № "_s + QString::number(i % 300) + u"\""_s;
        r.recipientOrganization = u"ООО \"Покупатель "_s + QString::number(i % 7) + u"\""_s;
        r.name = names[i % 4] + QString::number(i) + u" от 01.02.2024"_s;
        r.number = QString::number(i);
        r.fileName = u"ON_NSCHFDOPPR_2VQ100_2VQ1000_20240201_"_s + r.guid + u".xml"_s;
        // Every buyer's title answers the seller title before it.
        r.parent = slot == kSellerSlot + 1 ? lastSeller : QString();
        r.parentType = slot == kSellerSlot + 1 ? types[kSellerSlot] : 0;
        r.folder = i % 50 == 7 ? -1 : (i % 40 == 3 ? kListFolder : 0);
        r.summa = QString::number(100 + i % 9000) + u".50"_s;
        r.statusText = u"Документ получен"_s;
        r.viewed = i % 3 ? u"."_s : u" "_s;
        if (bodyBytes > 0)
            r.body = QByteArray(bodyBytes, 'x');
        // Set after the parent was read above, and kept outside the batch, so an answer finds its
        // seller title even when a batch boundary falls between them.
        if (slot == kSellerSlot)
            lastSeller = r.guid;
        rows << r;
        // The second condition writes the last, shorter batch. With 0 documents the loop body
        // never runs: nothing is divided by zero or written, and the result is true.
        if (rows.size() == 50000 || i == documents - 1) {
            if (!InsertDocsRows(db, rows, error))
                return false;
            rows.clear();
        }
    }
    return true;
}
