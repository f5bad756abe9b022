#pragma once

#include "DocKind.h"
#include "DocumentServices.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

// What the informal sending window hands over: a main file and any number of additional files, which
// travel as its children.
struct TInformalParcel
{
    QString Sender;
    QString Recipient;
    QString MainFile;
    QStringList Files;
    bool RequestSig = true;
    DocKind ParentDocType;
    QString ParentDocGUID;
    QString DocNumber;
    QString DocSum;
    QDate DocDate;
};

// The hand-overs of one parcel, file by file, remembering what already went: a second try after a failure
// hands over only what did not go, the additional files still under the main file's first GUID and type,
// so nothing reaches the recipient twice. A parcel with another sender, recipient or main file starts
// afresh.
class TInformalSend
{
public:
    // Each file goes on the road out (HandOverRecords::AsIs), as it is.
    explicit TInformalSend(const TDocumentServices& services);

    // The main file (once per parcel); false with the error. Its type is the file's document type, 80 for
    // a file of no known format.
    [[nodiscard]] bool SendMain(const TInformalParcel& parcel, QString& error);
    // The additional file at `index` of the parcel, unless it went before; false with the error.
    [[nodiscard]] bool SendFile(const TInformalParcel& parcel, int index, QString& error);
    bool MainSent() const { return m_mainSent; }
    bool FileSent(const QString& file) const { return m_sentFiles.contains(file); }
    // Every file of the parcel has gone.
    bool AllSent(const TInformalParcel& parcel) const;
    void Reset();

    QString MainGuid() const { return m_guid; }
    DocKind MainType() const { return m_type; }

    // The document type a file is handed over with: its FNS type, else 80.
    static DocKind FileType(const QString& file);

private:
    void follow(const TInformalParcel& parcel);

    bool handOver(const TCF1Document& document, QString& error) const;

    const TDocumentServices& m_services;
    bool m_mainSent = false;
    QString m_guid;
    DocKind m_type;
    QString m_key;
    QSet<QString> m_sentFiles;
};
