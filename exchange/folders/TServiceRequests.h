#pragma once

#include "ClientDataSet.h"
#include "Clock.h"
#include "IServiceRequests.h"
#include "TLateAnswers.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class TDatabase;

// Request codes of the ".AWPR1" service requests.
namespace RequestCode {
inline constexpr int SearchByInn = 1;
inline constexpr int SearchByName = 2;
inline constexpr int SearchByNumber = 3;
inline constexpr int SearchByPerson = 4;
inline constexpr int Ping = 8;
inline constexpr int SignatureCheck = 16;
inline constexpr int DayPrimaryDocuments = 50;
inline constexpr int DayInvoices = 51;
inline constexpr int DayNotices = 52;
inline constexpr int RoamingInvitation = 60;
inline constexpr int PeriodDocuments = 61;
inline constexpr int UsersDirectoryChanges = 99;
} // namespace RequestCode

// Questions only the workstation program can answer, asked by dropping a one-row ".AWPR1" packet into
// the requests folder; the answer comes back under the request's name followed by the answer extension,
// and the request's name followed by ".ok" says it is finished. The requests whose askers gave up on them
// are kept with their late answers, which are removed when they come.
class TServiceRequests final : public IServiceRequests
{
public:
    struct Hooks
    {
        // The requests folder.
        std::function<QString()> requestsDir;
        // The clock naming the request and dating the directory request; the machine's when not set.
        const TClock* clock = nullptr;
        // 0..9999998 for the request's name; random when not set.
        std::function<int()> random;
        // The ini file remembering the last directory request; the program's own when not set.
        std::function<QString()> iniFile;
    };

    TServiceRequests();
    explicit TServiceRequests(Hooks hooks);
    TServiceRequests(const TServiceRequests&) = delete;
    TServiceRequests& operator=(const TServiceRequests&) = delete;
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Writes the request. True when the file was saved; `RequestFile` and `AnswerFile` name it and its
    // answer. A request never replaces another one's file.
    [[nodiscard]] bool CreateRequest(int Code, const QString& Value, QString& RequestFile, QString& AnswerFile,
        QString& ErrorText, const QString& AnswerExtension = QStringLiteral(".answer")) override;
    [[nodiscard]] bool CreateRequestPing(QString& RequestFile, QString& AnswerFile, QString& ErrorText,
        const QString& AnswerExtension = QStringLiteral(".answer")) override;
    void GiveUpRequest(
        const QString& RequestFile, const QString& AnswerFile, Untaken untaken = Untaken::Withdraw) override;
    QString Get_AWP_Dir_Requests() const override;

    // Asks for the participants directory changes since the day before the last request that was sent.
    [[nodiscard]] bool Users_RequestChanges(QString& ErrorText);

    // The request packet's text in windows-1251. The markers are replaced in one pass, so nothing a value
    // holds can be taken for a marker, and every value is escaped.
    static QByteArray RequestBytes(int code, const QString& value, const QString& answerFile);

    // The ini place of the last directory request's day.
    static inline const QString kSyncSection = QStringLiteral("Global");
    static inline const QString kSyncKey = QStringLiteral("SynchronizationUsers_v3");

    // The requests whose askers gave up on them.
    TLateAnswers LateAnswers;

private:
    QDateTime now() const;
    Hooks m_hooks;
};

// The ".ok" file of a finished request, loaded and on its row, with the workstation program's result code and
// message: each a null field where the file carries none. Throws DataSetError where the file does not read.
class TRequestResult
{
public:
    explicit TRequestResult(const QString& okFile);
    TRequestResult(const TRequestResult&) = delete;
    TRequestResult& operator=(const TRequestResult&) = delete;

    bool IsEmpty() const { return m_set.IsEmpty(); }
    const DataField& Code() const { return m_code; }
    const DataField& Message() const { return m_message; }

private:
    ClientDataSet m_set;
    DataField m_code;
    DataField m_message;
};

// The local participants table USERS kept up to date from the workstation program's ".SU100" answers.
class TUsersDirectory
{
public:
    struct Hooks
    {
        std::function<QString()> requestsDir;
        // The worker is told to stop.
        std::function<bool()> terminated;
        // The clock that tells an answer written moments ago (it may still be growing); the machine's when
        // not set.
        const TClock* clock = nullptr;
    };

    TUsersDirectory(TDatabase& db, Hooks hooks);

    // Applies every waiting ".SU100" answer in the order of the folder listing. An answer is removed
    // (with its ".ok") only after it was applied; an unreadable one is renamed with ".error" appended,
    // unless it changed moments ago and may still be being written, in which case it waits for the next
    // turn. The result is that of the last applied answer (true when there was none).
    [[nodiscard]] bool Users_ReadChanges(QString& ErrorText);

    // Updates or inserts one USERS row per answer row, in one change on the main connection.
    [[nodiscard]] bool Users_RunUpdate(ClientDataSet* dataset, QString& ErrorText);

    // The participant ID of an answer row: a positive number is a participant number of the operator.
    static QString ParticipantId(const QString& value);

private:
    TDatabase& m_db;
    Hooks m_hooks;
};
