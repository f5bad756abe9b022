#pragma once

#include "Clock.h"
#include "TUsersSearch.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class IServiceRequests;

// The invitation of a participant of another operator to exchange through roaming, or the refusal of such
// exchange: a one-row ".invite" packet in the requests folder handed over with service request 60, answered
// by the workstation program with a result code.
class TSendInvite : public QObject
{
    Q_OBJECT
public:
    struct Fields
    {
        QString SenderID, SenderOrganization, SenderINN, SenderKPP;
        QString SenderComments;
        QString RecipientID, RecipientOrganization, RecipientINN, RecipientKPP;
        QString FilePath; // the document sent with it; empty for none
        bool SignFile = false;
        bool CryptFile = false;
        bool RequestSignature = false;
    };

    // `clock` names the packet.
    TSendInvite(IServiceRequests& requests, const TClock& clock, QObject* parent = nullptr);

    // Injectable for tests: the number in the file name (below 9999999) and the file's GUID.
    std::function<int()> Random;
    std::function<QString()> NewGuid;
    // Warning boxes of the wait.
    std::function<void(const QString&)> Warn;

    TRequestWait& Wait() { return m_wait; }
    bool Waiting() const { return m_wait.Waiting(); }
    QString PacketFile() const { return m_packetFile; }

    // The packet's bytes (UTF-8 XML) for the fields; `fileGuid` names the document when there is one.
    static QByteArray InvitePacket(const Fields& fields, bool refusal, const QString& fileGuid);

    // Writes the packet and the request and starts waiting for the answer, which `finished` reports. False
    // with the error, and nothing waited for, when the packet or the request could not be written.
    [[nodiscard]] bool SendInviteReq(const Fields& fields, bool refusal, QString& errorText);

signals:
    // The wait ended: true when the workstation program answered with code 0; the error text is its message
    // (or why there is none).
    void finished(bool ok, const QString& errorText);

private:
    void answerReady();

    IServiceRequests& m_requests;
    const TClock& m_clock;
    TRequestWait m_wait;
    QString m_packetFile;
    QString m_answerFile;
};
