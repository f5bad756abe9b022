/*
 * Finds exchange participants by passing requests to the workstation program through files and
 * waiting for its answer. A search picks one criterion, creates the request and starts
 * TRequestWait, whose timer looks for the ready file; then ReadServiceAnswer loads the answer into
 * the result table, or the request is given up after the last turn. TUsersSearch serves a search
 * window and then copies the current row into SelectedUser, while TSelectUser asks for the details
 * of one already chosen user. Both keep m_answerFile from CreateRequest until the wait ends, so
 * one object runs one request at a time.
 */
#include "TUsersSearch.h"

#include "ClientDataSet.h"
#include "IServiceRequests.h"
#include "IUserNotices.h"
#include "TServiceRequests.h"
#include "Unit_Log.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// A participant number: digits only, as the operator gives them.
bool isNumber(const QString& text, qint64* value = nullptr)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (value)
        *value = v;
    return ok;
}

// Without a callback the text goes to the log, so a warning is not lost when no window is
// attached.
void warnOrLog(const std::function<void(const QString&)>& warn, const QString& text)
{
    if (warn)
        warn(text);
    else
        XLog(text);
}

} // namespace

QStringList TSelectedUser::Texts() const
{
    // The texts carry no names, so their position is all that tells them apart; a new one in the
    // middle would shift those after it.
    return {ID, FullName, Organization, INN, KPP, Index, RegionName, RegionCode, Area, Street, House, Building,
        Apartment, City, Locality, Phone, Email, OKPO, Account, Bank, BIC, CorrespondentAccount, CodeGAR};
}

TSearchChoice ChooseSearchRequest(
    const QString& identifier, const QString& inn, const QString& organization, const QString& surname)
{
    TSearchChoice choice;
    qint64 number = 0;
    bool byNumber = false;
    // The prefix may be there or not: "2VQ123" and "123" both leave "123". "2VQ" alone leaves an
    // empty text, which is no number and ends in the warning. "2VQ0" is a number but not a
    // positive one, so the search falls through to the other criteria.
    if (!identifier.isEmpty()) {
        QString rest = identifier;
        rest.remove(u"2VQ"_s).remove(u"2vq"_s);
        if (!isNumber(rest, &number)) {
            choice.warning = u"Поиск по указанному идентификатору ["_s + identifier + u"] не будет выполнен"_s + kCrLf
                + u"укажите другие известные сведения (например, ИНН или название организации)"_s;
            choice.clearIdentifier = true;
            return choice;
        }
        byNumber = number > 0;
    }
    // Checked even when a number was given, so an INN of the wrong length stops that search too.
    // Only the length is tested, not the digits.
    if (!inn.isEmpty() && inn.size() != 10 && inn.size() != 12) {
        choice.warning = u"Некорректный ИНН указан для поиска: "_s + inn;
        return choice;
    }
    // The most specific criterion wins and the rest are ignored: number, then INN, then
    // organisation, then surname. Exactly one value goes into the request.
    if (byNumber) {
        choice.code = RequestCode::SearchByNumber;
        choice.value = identifier.toUpper().remove(u"2VQ"_s);
    } else if (!inn.isEmpty()) {
        choice.code = RequestCode::SearchByInn;
        choice.value = inn;
    } else if (!organization.isEmpty()) {
        choice.code = RequestCode::SearchByName;
        choice.value = organization;
    } else if (!surname.isEmpty()) {
        choice.code = RequestCode::SearchByPerson;
        choice.value = surname;
    } else {
        choice.warning = u"Проверьте корректность указанных данных для поиска"_s;
    }
    return choice;
}

QString ParticipantIdFromNumber(const QString& value)
{
    // An ID that already has its prefix is not a number and so does not get a second one.
    return isNumber(value) ? u"2VQ"_s + value : value;
}

QString TwoDigitRegionCode(const QString& code)
{
    // "5" becomes "05"; an empty code stays empty.
    return code.size() == 1 ? u'0' + code : code;
}

QString FieldText(ClientDataSet& dataset, const QString& name)
{
    // A field the dataset lacks reads as an empty text, so answers with fewer columns can still be
    // used.
    const DataField f = dataset.FindField(name);
    return f ? f.AsString() : QString();
}

QString NothingFoundText()
{
    return u"По указанным данным участники ЭДО не найдены"_s;
}

QString NothingToChooseText()
{
    return u"Участник не выбран: выполните поиск и выберите строку в его результатах"_s;
}

QString NoAnswerText()
{
    return u"Не поступил ответ от Quillvane.АРМ."_s + kCrLf + u"Проверьте корректность настроек программы и статус"_s
        + kCrLf + u"программы Quillvane.АРМ: должен быть включен мониторинг."_s;
}

// ---- TRequestWait ---------------------------------------------------------------------------------------

TRequestWait::TRequestWait(QObject* parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &TRequestWait::tick);
}

void TRequestWait::Start(const QString& requestFile)
{
    // The counter restarts with each request; one left over from an earlier wait would shorten
    // this one.
    m_request = requestFile;
    m_turn = 0;
    m_timer.start(IntervalMs);
}

void TRequestWait::Stop()
{
    m_timer.stop();
}

void TRequestWait::tick()
{
    ++m_turn;
    // The workstation program writes the ready signal last; a small one is still being written.
    if (QFileInfo(OkFile()).size() > 100) {
        // Stopped before the signal: a slot may show a message that runs its own event loop, and a
        // further tick during it would report the same answer again.
        m_timer.stop();
        emit ready();
        return;
    }
    emit progress(m_turn);
    // The longest wait is about Turns times IntervalMs.
    if (m_turn >= Turns) {
        m_timer.stop();
        emit timedOut();
    }
}

// ---- answers ----------------------------------------------------------------------------------------------

bool ReadServiceAnswer(const QString& requestFile, const QString& answerFile, ClientDataSet& target,
    const std::function<void(const QString&)>& warn)
{
    // The ready file is read only when there is no answer file, and is removed at the end in
    // either case.
    const QString okFile = requestFile + u".ok"_s;
    bool loaded = false;
    if (!answerFile.isEmpty() && QFileInfo::exists(answerFile)) {
        try {
            target.LoadFromFile(answerFile);
            loaded = true;
            // Removed only after a successful load; an answer that cannot be read stays on disk.
            QFile::remove(answerFile);
        } catch (const DataSetError& e) {
            XLog(u"Ошибка при чтении файла с ответом на сервисный запрос: "_s + answerFile + kCrLf + e.message());
            warnOrLog(warn, u"Ошибка при чтении файла с ответом на сервисный запрос: "_s + kCrLf + e.message());
        }
    } else {
        try {
            const TRequestResult ok(okFile);
            const DataField& code = ok.Code();
            const DataField& message = ok.Message();
            // The workstation program's reason for giving no answer is worth more than silence.
            if (!ok.IsEmpty() && code && message && code.AsInteger() != 0 && !message.AsString().isEmpty())
                warnOrLog(warn, message.AsString());
        } catch (const DataSetError& e) {
            XLog(u"Ошибка при чтении файла с ответом в сервисном запросе: "_s + okFile + kCrLf + e.message());
            warnOrLog(warn, u"Ошибка при чтении файла с ответом в сервисном запросе:"_s + kCrLf + e.message());
        }
    }
    QFile::remove(okFile);
    return loaded;
}

// ---- TUsersSearch ------------------------------------------------------------------------------------------

TUsersSearch::TUsersSearch(IServiceRequests& requests, IUserNotices& notices, ClientDataSet& result, QObject* parent)
    : QObject(parent)
    , m_requests(requests)
    , m_notices(notices)
    , m_result(result)
{
    connect(&m_wait, &TRequestWait::progress, this, &TUsersSearch::stateChanged);
    connect(&m_wait, &TRequestWait::ready, this, &TUsersSearch::answerReady);
    connect(&m_wait, &TRequestWait::timedOut, this, &TUsersSearch::answerMissing);
}

void TUsersSearch::btn_ClearClick()
{
    m_detailsVisible = false;
    ID_User.clear();
    OrganizationINN.clear();
    OrganizationName.clear();
    UFN.clear();
    ClientDataSet& result = m_result;
    if (result.Active())
        result.EmptyDataSet();
    emit stateChanged();
}

bool TUsersSearch::btn_SearchClick()
{
    // A second click during a wait is ignored; a new request would overwrite m_answerFile, which
    // the running one still needs.
    if (m_wait.Waiting())
        return false;
    m_resultVisible = false;
    m_detailsVisible = false;
    ID_User = ID_User.trimmed();
    OrganizationINN = OrganizationINN.trimmed();
    OrganizationName = OrganizationName.trimmed();
    UFN = UFN.trimmed();

    const TSearchChoice choice = ChooseSearchRequest(ID_User, OrganizationINN, OrganizationName, UFN);
    // An identifier that cannot be searched for is removed from the input, so the next click can
    // go by the other criteria.
    if (choice.clearIdentifier)
        ID_User.clear();
    emit stateChanged();
    // Code 0 means that no criterion was usable; the warning then says why.
    if (choice.code == 0) {
        warnOrLog(Warn, choice.warning);
        return false;
    }
    QString requestFile, error;
    if (!m_requests.CreateRequest(choice.code, choice.value, requestFile, m_answerFile, error, u".answer"_s)) {
        warnOrLog(Warn, u"Не удалось передать сервисный запрос к Quillvane.АРМ"_s + kCrLf + error);
        return false;
    }
    // True is returned only from here on, with the wait running; the outcome comes later through
    // searchFinished.
    m_wait.Start(requestFile);
    emit stateChanged();
    return true;
}

void TUsersSearch::answerReady()
{
    // Records whether the reading has already told the user something, so that a read error is not
    // followed by the message that nobody was found.
    bool warned = false;
    const auto warn = [this, &warned](const QString& text) {
        warned = true;
        warnOrLog(Warn, text);
    };
    ClientDataSet& result = m_result;
    if (ReadServiceAnswer(m_wait.RequestFile(), m_answerFile, result, warn)) {
        m_detailsVisible = true;
        m_resultVisible = true;
    }
    emit stateChanged();
    // An empty answer is an answer: the user learns that the search found no one, not a blank grid.
    if (!warned && (!result.Active() || result.IsEmpty()))
        warnOrLog(Warn, NothingFoundText());
    // True says that the program answered in time, even if the answer was empty or could not be
    // read.
    emit searchFinished(true);
}

void TUsersSearch::answerMissing()
{
    m_requests.GiveUpRequest(m_wait.RequestFile(), m_answerFile);
    emit stateChanged();
    warnOrLog(Warn, NoAnswerText());
    emit searchFinished(false);
}

void TUsersSearch::Cancel()
{
    // Without a running wait there is no request to give up. A cancelled search emits stateChanged
    // but not searchFinished.
    if (!m_wait.Waiting())
        return;
    m_wait.Stop();
    m_requests.GiveUpRequest(m_wait.RequestFile(), m_answerFile);
    emit stateChanged();
}

bool TUsersSearch::btn_selectClick()
{
    // Cleared first, so a refused choice does not leave the participant of an earlier one behind.
    SelectedUser.Clear();
    ClientDataSet& result = m_result;
    if (!result.Active() || result.IsEmpty()) {
        // Nothing found or not yet searched: the window stays, and says why nothing was chosen.
        warnOrLog(Warn, NothingToChooseText());
        return false;
    }
    const auto text = [&](const QString& name) { return FieldText(result, name); };
    // Anything but "1" is refused, including an answer without the CS field, which reads as an
    // empty text.
    if (text(u"CS"_s) != u"1"_s) {
        m_notices.Show_Inf_Form(QString(), u"Учетная запись пользователя в данный момент заблокирована"_s, 0, 10);
        return false;
    }
    TSelectedUser& u = SelectedUser;
    u.ID = ParticipantIdFromNumber(text(u"ID_User"_s));
    u.FullName = text(u"UserFullName"_s);
    u.Organization = text(u"Organization"_s);
    u.INN = text(u"INN"_s);
    u.KPP = text(u"KPP"_s);
    u.Index = text(u"Index"_s);
    // Here Region is the name and Region_ID the code, unlike the local directory, where Region
    // holds the code. The two mappings cannot be exchanged.
    u.RegionName = text(u"Region"_s);
    u.RegionCode = TwoDigitRegionCode(text(u"Region_ID"_s));
    u.Area = text(u"Area"_s);
    u.Street = text(u"Street"_s);
    u.House = text(u"Home"_s);
    u.Building = text(u"Home_Litera"_s);
    u.Apartment = text(u"Apartment"_s);
    u.City = text(u"City"_s);
    u.Locality = text(u"Locality"_s);
    u.Phone = text(u"Phone"_s);
    u.Email = text(u"Email"_s);
    u.OKPO = text(u"OKPO"_s);
    u.Account = text(u"Account_Current"_s);
    u.Bank = text(u"Bank_info"_s);
    u.BIC = text(u"BIC"_s);
    u.CorrespondentAccount = text(u"Account_Correspondent"_s);
    u.CodeGAR = text(u"CodeGAR"_s);
    return true;
}

// ---- TSelectUser -----------------------------------------------------------------------------------------

TSelectUser::TSelectUser(IServiceRequests& requests, ClientDataSet& result, QObject* parent)
    : QObject(parent)
    , m_requests(requests)
    , m_result(result)
{
    connect(&m_wait, &TRequestWait::ready, this, [this] {
        // What goes wrong in the reading is warned about there; the window closes either way.
        (void)ReadServiceAnswer(m_wait.RequestFile(), m_answerFile, m_result, Warn);
        emit finished();
    });
    connect(&m_wait, &TRequestWait::timedOut, this, [this] {
        m_requests.GiveUpRequest(m_wait.RequestFile(), m_answerFile);
        warnOrLog(Warn, NoAnswerText());
        emit finished();
    });
}

bool TSelectUser::btn_SelectClick(const std::optional<TOwnUser>& chosen)
{
    // The result tells the window whether it may close now: true closes it, false keeps it open
    // until finished() is emitted.
    if (m_wait.Waiting())
        return false;
    // Without a wish for details, or without a chosen user, there is nothing to ask for and the
    // choice is complete.
    if (!RequestDetails || !chosen)
        return true;
    qint64 number = 0;
    // The ID is upper-cased before the prefix is removed, so "2vq15" gives 15. An ID without a
    // positive number cannot be asked about, and the window closes without details.
    if (!isNumber(chosen->ID.toUpper().remove(u"2VQ"_s), &number) || number <= 0) {
        warnOrLog(Warn, NoAnswerText());
        return true;
    }
    QString requestFile, error;
    if (!m_requests.CreateRequest(RequestCode::SearchByNumber, chosen->ID.toUpper().remove(u"2VQ"_s), requestFile,
            m_answerFile, error, u".answer"_s)) {
        warnOrLog(Warn, u"Не удалось передать сервисный запрос к Quillvane.АРМ"_s + kCrLf + error);
        return true;
    }
    m_wait.Start(requestFile);
    return false;
}

void TSelectUser::Cancel()
{
    if (!m_wait.Waiting())
        return;
    // Stopping the timer first keeps a late tick from reading the answer of a request that is
    // being given up; finished() is not emitted.
    m_wait.Stop();
    m_requests.GiveUpRequest(m_wait.RequestFile(), m_answerFile);
}
