#pragma once

#include <QString>

// The service requests to the workstation program, as the service units (synchronization, invitation,
// participant search, signature check) ask them: a request written into the requests folder, a request
// given up on. TServiceRequests answers; a test can answer in its place.
class IServiceRequests
{
public:
    virtual ~IServiceRequests() = default;

    // Writes a ".AWPR1" request; `RequestFile` and `AnswerFile` name it and its answer.
    [[nodiscard]] virtual bool CreateRequest(int Code, const QString& Value, QString& RequestFile, QString& AnswerFile,
        QString& ErrorText, const QString& AnswerExtension = QStringLiteral(".answer"))
        = 0;
    [[nodiscard]] virtual bool CreateRequestPing(QString& RequestFile, QString& AnswerFile, QString& ErrorText,
        const QString& AnswerExtension = QStringLiteral(".answer"))
        = 0;
    // The asker no longer waits for the request's answer: what the workstation program still sends back for
    // it is removed unread when it comes. A request not taken yet is withdrawn, unless its work is still
    // wanted without anyone reading the answer (a day of the synchronisation).
    enum class Untaken { Withdraw, Leave };
    virtual void GiveUpRequest(
        const QString& RequestFile, const QString& AnswerFile, Untaken untaken = Untaken::Withdraw)
        = 0;
    // The requests folder, with a trailing '/'.
    virtual QString Get_AWP_Dir_Requests() const = 0;

protected:
    IServiceRequests() = default;
    IServiceRequests(const IServiceRequests&) = default;
    IServiceRequests& operator=(const IServiceRequests&) = default;
};
