/*
 * Hands a main file and its additional files over one at a time through TOutgoingFile, noting each
 * success so that a repeated call returns true without sending again. SendMain has to succeed
 * first: it records the GUID and type that SendFile then gives as the parent of an additional
 * file. Both begin with follow(), which drops this state when the parcel's key differs.
 */
#include "TInformalSend.h"

#include "DocKinds.h"
#include "FileIdentity.h"
#include "HandOverRecords.h"
#include "OutgoingFile.h"
#include "Unit_FS.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TInformalSend::TInformalSend(const TDocumentServices& services)
    : m_services(services)
{
}

bool TInformalSend::handOver(const TCF1Document& document, QString& error) const
{
    TOutgoingFile road(m_services, {});
    const bool ok = road.SendWritten(document, TSchemaCheck::None);
    error = road.Error();
    return ok;
}

DocKind TInformalSend::FileType(const QString& file)
{
    return FileIdentity::DocType(file, DocKinds::InformalFile);
}

void TInformalSend::follow(const TInformalParcel& parcel)
{
    // The line breaks keep the parts distinct: sender "A" with recipient "BC" gives another key
    // than "AB" with "C". The additional files and document fields are not in the key, so changing
    // them keeps what already went.
    const QString key = parcel.Sender + u'\n' + parcel.Recipient + u'\n' + parcel.MainFile;
    if (key != m_key) {
        Reset();
        m_key = key;
    }
}

void TInformalSend::Reset()
{
    m_mainSent = false;
    m_guid.clear();
    m_type = DocKinds::None;
    m_key.clear();
    m_sentFiles.clear();
}

bool TInformalSend::SendMain(const TInformalParcel& parcel, QString& error)
{
    follow(parcel);
    if (m_mainSent)
        return true;
    TCF1Document doc = HandOverRecords::AsIs(parcel.MainFile, NewGuid(m_services), FileType(parcel.MainFile),
        {parcel.Sender, parcel.Recipient, parcel.ParentDocType, parcel.ParentDocGUID, parcel.RequestSig ? 1 : 0});
    doc.DocNumber = parcel.DocNumber;
    doc.DocSum = parcel.DocSum;
    doc.DocDate = parcel.DocDate;
    if (!handOver(doc, error))
        return false;
    // Recorded after success alone, so a failed try leaves no GUID behind and the next one asks
    // for a new one.
    m_mainSent = true;
    m_guid = doc.FileGUID;
    m_type = doc.PrimeDocType;
    return true;
}

bool TInformalSend::SendFile(const TInformalParcel& parcel, int index, QString& error)
{
    follow(parcel);
    if (!m_mainSent || index < 0 || index >= parcel.Files.size()) {
        error = u"Основной документ не отправлен"_s;
        return false;
    }
    const QString file = parcel.Files[index];
    // Tracked by path, not by index: a reordered list is still recognised, and a path listed twice
    // goes once.
    if (m_sentFiles.contains(file))
        return true;
    const TCF1Document doc = HandOverRecords::AsIs(file, NewGuid(m_services), FileType(file),
        {parcel.Sender, parcel.Recipient, m_type, m_guid, parcel.RequestSig ? 1 : 0});
    if (!handOver(doc, error))
        return false;
    m_sentFiles.insert(file);
    return true;
}

bool TInformalSend::AllSent(const TInformalParcel& parcel) const
{
    if (!m_mainSent)
        return false;
    for (const QString& f : parcel.Files) {
        if (!m_sentFiles.contains(f))
            return false;
    }
    return true;
}
