#include "TInformalSend.h"

#include "DocKinds.h"
#include "FileIdentity.h"
#include "Unit_FS.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TInformalSend::TInformalSend(TCF1HandOver& handOver)
    : m_handOver(handOver)
{
}

int TInformalSend::FileType(const QString& file)
{
    return FileIdentity::DocType(file, DocKinds::InformalFile);
}

void TInformalSend::follow(const TInformalParcel& parcel)
{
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
    m_type = 0;
    m_key.clear();
    m_sentFiles.clear();
}

bool TInformalSend::SendMain(const TInformalParcel& parcel, QString& error)
{
    follow(parcel);
    if (m_mainSent)
        return true;
    TCF1Document doc;
    doc.FileAddress = parcel.MainFile;
    doc.FileGUID = Get_Guid();
    doc.FileName = QFileInfo(parcel.MainFile).fileName();
    doc.PrimeDocType = FileType(parcel.MainFile);
    doc.RequestSig = parcel.RequestSig ? 1 : 0;
    doc.IdAuthor = parcel.Sender;
    doc.IdRecipient = parcel.Recipient;
    doc.ParentType = parcel.ParentDocType;
    doc.ParentGUID = parcel.ParentDocGUID;
    doc.DocNumber = parcel.DocNumber;
    doc.DocSum = parcel.DocSum;
    doc.DocDate = parcel.DocDate;
    QString packet;
    if (!m_handOver.CreateCF1(doc, error, packet))
        return false;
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
    if (m_sentFiles.contains(file))
        return true;
    TCF1Document doc;
    doc.FileAddress = file;
    doc.FileGUID = Get_Guid();
    doc.FileName = QFileInfo(file).fileName();
    doc.PrimeDocType = FileType(file);
    doc.RequestSig = parcel.RequestSig ? 1 : 0;
    doc.IdAuthor = parcel.Sender;
    doc.IdRecipient = parcel.Recipient;
    doc.ParentType = m_type;
    doc.ParentGUID = m_guid;
    QString packet;
    if (!m_handOver.CreateCF1(doc, error, packet))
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
