#pragma once

#include <QString>

// What the service units (synchronization, invitation, participant search, reports) ask of the program
// around them: the service requests to the workstation program and the notices to the user. The data
// module answers; a test can answer in its place without the rest of the hub.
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
    // The requests folder and the folder of the packets waiting for the incoming check, with a trailing '/'.
    virtual QString Get_AWP_Dir_Requests() const = 0;
    virtual QString Get_CF2Dir() const = 0;
    // True while the workstation program's exchange monitoring is on; otherwise tells the user so.
    virtual bool CheckAWP_Run() = 0;
    // A desktop notification for `seconds` seconds, also written to the general log.
    virtual void Show_Inf_Form(const QString& caption, const QString& text, int kind, int seconds) = 0;
    // Asks for an incoming check in `Delay` seconds.
    virtual void Docs_CheckNew(int Delay) = 0;

protected:
    IServiceRequests() = default;
    IServiceRequests(const IServiceRequests&) = default;
    IServiceRequests& operator=(const IServiceRequests&) = default;
};
