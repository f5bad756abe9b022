#include "DocsRows.h"

#include "DocKinds.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDocument.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

bool InsertDocsRows(FbConnection& db, const QList<DocsRow>& rows, QString& error)
{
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
        st.bind(u"SHA1"_s,
            r.body.isEmpty()
                ? QString()
                : QString::fromLatin1(QCryptographicHash::hash(r.body, QCryptographicHash::Sha1).toHex().toUpper()));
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
    TDocument sig = d;
    sig.FILEGUID = Get_Guid();
    sig.FILETYPE = DocKinds::DetachedSignature;
    sig.PARENTFILEGUID = d.FILEGUID;
    sig.PARENTFILETYPE = d.FILETYPE;
    sig.FILENAME = d.FILENAME + u".sig"_s;
    return sig;
}
