#pragma once

#include "IOwnUsers.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class ClientDataSet;
class ClientDataSet;
class IServiceRequests;
class IUserNotices;

// The participant chosen in the search window, as the calling forms read it after OK.
struct TSelectedUser
{
    QString ID;
    QString FullName;
    QString Organization;
    QString INN;
    QString KPP;
    QString Index;
    QString RegionName;
    QString RegionCode; // two digits
    QString Area;
    QString Street;
    QString House;
    QString Building;
    QString Apartment;
    QString City;
    QString Locality;
    QString Phone;
    QString Email;
    QString OKPO;
    QString Account;
    QString Bank;
    QString BIC;
    QString CorrespondentAccount;
    QString CodeGAR;

    void Clear() { *this = TSelectedUser(); }
    // The 23 texts in their order.
    QStringList Texts() const;
};

// Which participant search the typed values ask for (request codes 1 to 4), or why none is asked.
struct TSearchChoice
{
    int code = 0; // 0: nothing is sent
    QString value;
    QString warning;
    // The identifier is no participant number: its edit is emptied.
    bool clearIdentifier = false;
};
TSearchChoice ChooseSearchRequest(
    const QString& identifier, const QString& inn, const QString& organization, const QString& surname);

// A participant ID from a participant number of the operator ("15" gives "2VQ15"); anything that is not a
// number is an ID already and stays as it is.
QString ParticipantIdFromNumber(const QString& value);

// A region code as the address forms want it, two digits ("7" gives "07").
QString TwoDigitRegionCode(const QString& code);

// The text of a field, empty when the dataset has no such field: answers and directories of older
// workstation programs lack some of them.
QString FieldText(ClientDataSet& dataset, const QString& name);

// The wait for a service request's answer: every IntervalMs the request's ".ok" file is looked at, ready
// once larger than 100 bytes; after Turns looks without it the wait gives up. Driven by a timer, so the
// window stays live and nothing spins the event loop.
class TRequestWait : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 100;
    static constexpr int kTurns = 100;
    // Tests shorten the wait.
    int IntervalMs = kIntervalMs;
    int Turns = kTurns;

    explicit TRequestWait(QObject* parent = nullptr);

    void Start(const QString& requestFile);
    void Stop();
    bool Waiting() const { return m_timer.isActive(); }
    int Turn() const { return m_turn; }
    QString RequestFile() const { return m_request; }
    QString OkFile() const { return m_request + QStringLiteral(".ok"); }

signals:
    void progress(int turn);
    void ready();
    void timedOut();

private:
    void tick();
    QTimer m_timer;
    QString m_request;
    int m_turn = 0;
};

// What the workstation program sent back: the answer file loaded into `target` (and removed), or, without
// one, the ".ok" packet read; the ".ok" file is removed either way. A result code other than 0 with a
// message is shown. True when an answer was loaded.
[[nodiscard]] bool ReadServiceAnswer(const QString& requestFile, const QString& answerFile, ClientDataSet& target,
    const std::function<void(const QString&)>& warn);

// The texts of the waits that end without an answer.
QString NoAnswerText();
// The text of a search whose answer holds no participant, and of a choice with no result to choose from.
QString NothingFoundText();
QString NothingToChooseText();

// The logic of the participant search window: the search at the operator through the workstation
// program and the local recipients directory. The window shows its state and forwards its commands.
class TUsersSearch : public QObject
{
    Q_OBJECT
public:
    // `result` is the search result table CDS_EDO_UsersSearch; a blocked account is told through `notices`.
    TUsersSearch(IServiceRequests& requests, IUserNotices& notices, ClientDataSet& result, QObject* parent = nullptr);

    // The four edits of the operator tab.
    QString ID_User;
    QString OrganizationINN;
    QString OrganizationName;
    QString UFN;

    TSelectedUser SelectedUser;
    // A warning box; until the window sets it, warnings go to the log.
    std::function<void(const QString&)> Warn;

    TRequestWait& Wait() { return m_wait; }
    bool ResultVisible() const { return m_resultVisible; }
    bool DetailsVisible() const { return m_detailsVisible; }

    // Hides the details, empties the edits and the result.
    void btn_ClearClick();
    void SelectedUserClear() { SelectedUser.Clear(); }
    // Trims the edits, sends the request the values ask for and starts waiting for its answer. False when
    // nothing was sent (the warning says why).
    bool btn_SearchClick();
    // Takes the current result row: false, keeping the window open, for a blocked account.
    bool btn_selectClick();
    // The window closes while the search waits: its answer is no longer awaited.
    void Cancel();

signals:
    // Edits, result, details or the wait changed: the window shows them again.
    void stateChanged();
    // The wait ended, with or without an answer.
    void searchFinished(bool answered);

private:
    void answerReady();
    void answerMissing();

    IServiceRequests& m_requests;
    IUserNotices& m_notices;
    ClientDataSet& m_result;
    TRequestWait m_wait;
    QString m_answerFile;
    bool m_resultVisible = false;
    bool m_detailsVisible = false;
};

// The logic of the own-participant selection: on OK, with RequestDetails set, the chosen participant's
// details are asked for (request 3) and loaded into the search result table; the window closes with OK
// in every case once that is over.
class TSelectUser : public QObject
{
    Q_OBJECT
public:
    // `result` is the search result table the details go to.
    TSelectUser(IServiceRequests& requests, ClientDataSet& result, QObject* parent = nullptr);

    bool RequestDetails = false;
    std::function<void(const QString&)> Warn;
    TRequestWait& Wait() { return m_wait; }

    // True when the window may close now; otherwise `finished` follows once the answer is in or the wait
    // gave up. `chosen` is the row chosen, none when the list is empty.
    bool btn_SelectClick(const std::optional<TOwnUser>& chosen);
    // "Отмена" while the details are awaited: they are no longer awaited.
    void Cancel();

signals:
    void finished();

private:
    IServiceRequests& m_requests;
    ClientDataSet& m_result;
    TRequestWait m_wait;
    QString m_answerFile;
};
