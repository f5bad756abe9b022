#pragma once

#include "DocKind.h"
#include "StandinSigner.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ClientDataSet;

// A stand-in for the workstation program Quillvane.АРМ: it does to the exchange folders under one root
// what the real one does, so the client can be run and tested without it.
//
//   ROOT/CF1/       outgoing: ".CF1" hand-overs in, ".CF1.ok" results and signatures out; also the two
//                   configuration files and the "AWP_run" marker (the client's default configuration folder
//                   is its CF1 folder)
//   ROOT/CF2/       incoming: document files with their ".sig" and one ".CF2" packet per document
//   ROOT/Requests/  ".AWPR1" service requests, answered with ".work", the answer file and ".ok"
//   ROOT/standin/   the stand-in's own test key, certificate and journal of documents
//
// Every file it hands to the client is written under a temporary name and renamed into place, so the
// client never reads half a file. It writes only inside its root.
class AwpStandin
{
public:
    // One participant of the operator's directory; the own ones also make up the users file.
    struct Participant
    {
        QString number; // the participant number after the operator code "2VQ"
        QString family, firstName, secondName;
        QString status; // position or "Руководитель"
        QString organization;
        QString inn, kpp, ogrn;
        QString index, region, regionName, city, street, home;
        QString phone, email;
        QString bic, account, bank, correspondentAccount;
        bool active = true;
        QString id() const;
        QString fullName() const;
    };

    // What becomes of each ".CF1" hand-over.
    enum class HandOverMode {
        Sent, // signed and sent: resultcode 0
        Refused, // refused with the refusal message
        Duplicate, // refused as sent before (the message holds "дублирование")
        Silent, // left where it is, as when the workstation program hangs
    };

    struct RequestResult
    {
        int code = 0; // ResultCode of the ".ok" packet
        QString message; // ResultMsg
    };

    // How service requests are answered.
    enum class RequestMode {
        Answer, // at the next turn, by the request's handler
        Late, // the same, but only after the request has waited the given number of turns
        OkOnly, // a ".ok" with the given result and no answer file
        Silent, // not at all: the request stays where it is
    };
    struct Request
    {
        int code = 0;
        QString value;
        QString requestFile;
        QString answerFile; // SaveToFile, already checked to lie in the requests folder
    };
    // Answers one kind of service request; may write `answerFile`.
    using RequestHandler = std::function<RequestResult(AwpStandin&, const Request&)>;

    explicit AwpStandin(const QString& root);
    ~AwpStandin();

    QString Root() const { return m_root; }
    QString CF1Dir() const;
    QString CF2Dir() const;
    QString RequestsDir() const;

    // The own participants (the users file) and the other participants the operator's directory knows.
    std::vector<Participant>& OwnParticipants() { return m_own; }
    std::vector<Participant>& Directory() { return m_directory; }

    // Makes the folders, the key and both configuration files. False with `error` when it cannot.
    [[nodiscard]] bool Setup(QString& error);
    // The "AWP_run" marker: present while the stand-in serves.
    void SetRunning(bool running);

    void SetHandOverMode(HandOverMode mode, const QString& refusalMessage = {});
    // `lateTurns` for Late, the ".ok" result for OkOnly.
    void SetRequestMode(RequestMode mode, int lateTurns = 0, int okCode = 1, const QString& okMessage = {});
    // The clock of send times and answers (tests fix it).
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // One turn of the work: every waiting hand-over and service request. Returns the number of files handled.
    int ProcessOnce();
    int ProcessHandOvers();
    int ProcessRequests();

    // Hands these document files to the client as incoming: each is copied into the CF2 folder with a detached
    // signature made on the spot and gets a ".CF2" packet of its own. `from`/`to` name the participants when
    // the file name does not. The packet paths are appended to `packets`.
    // An answer (a buyer title, a notice) carries its parent's GUID and type, taken from its own reference to
    // the file it answers, so that the client files it under that document.
    [[nodiscard]] bool Deliver(
        const QStringList& files, const QString& from, const QString& to, QStringList* packets, QString& error);

    // Request codes the stand-in answers; a new code is one more entry.
    void RegisterRequest(int code, RequestHandler handler);
    bool Answers(int code) const { return m_handlers.count(code) > 0; }

    // Lines of what it did, for the program's output.
    std::function<void(const QString&)> OnLog;

    // A new ".CF2"/answer packet of the fields of an incoming document row.
    static void DefineDocumentFields(ClientDataSet& cds);
    // Writes bytes under a temporary name in the same folder, then renames into place.
    [[nodiscard]] static bool WriteInPlace(const QString& file, const QByteArray& bytes, QString& error);
    [[nodiscard]] static bool SavePacket(ClientDataSet& cds, const QString& file, QString& error);

    StandinSigner* Signer() const { return m_signer.get(); }
    QDateTime Now() const { return m_clock(); }
    // Documents delivered and sent, for the period list (request 61).
    struct JournalEntry
    {
        QString guid;
        QDate date;
        int kind = 3; // 1 invoices, 2 notices, 3 primary documents
        QString participant; // the own participant's number
    };
    const std::vector<JournalEntry>& Journal() const { return m_journal; }
    void AddToJournal(const JournalEntry& entry);

private:
    void log(const QString& line) const;
    bool handleHandOver(const QString& packet);
    void handleRequest(const QString& requestFile);
    bool insideRoot(const QString& path) const;
    bool insideFolder(const QString& path, const QString& folder) const;
    [[nodiscard]] bool signInto(const QString& file, const QString& signatureFile, QString& error);
    void loadJournal();
    // The GUID and type of the document that the answer `source` of type `type` answers; empty and 0 when
    // it answers nothing.
    void findParent(const QString& source, DocKind type, QString& guid, DocKind& parentType) const;
    void saveJournal();
    void registerStandardRequests();

    QString m_root;
    std::unique_ptr<StandinSigner> m_signer;
    std::vector<Participant> m_own;
    std::vector<Participant> m_directory;
    HandOverMode m_mode = HandOverMode::Sent;
    RequestMode m_requestMode = RequestMode::Answer;
    int m_lateTurns = 0;
    RequestResult m_okOnly;
    // Turns each held request has waited (Late).
    std::map<QString, int> m_held;
    QString m_refusal;
    std::function<QDateTime()> m_clock;
    std::map<int, RequestHandler> m_handlers;
    std::vector<JournalEntry> m_journal;
    int m_sequence = 0;
};

// The kind of a document type code in the period list: 1 invoices, 2 notices, 3 primary documents.
int JournalKind(DocKind typeCode);
