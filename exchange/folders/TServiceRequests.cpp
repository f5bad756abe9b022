/*
 * Writes the questions for the workstation program as files in the requests folder and brings its
 * participant answers into the USERS table. TServiceRequests fills one XML template and saves it
 * under a fresh name, from which the names of the answer and the ".ok" confirmation derive.
 * Users_RequestChanges asks for directory changes this way and does not wait. A later
 * Users_ReadChanges picks up the ".SU100" files and passes each readable one to Users_RunUpdate,
 * which changes the table in one transaction. TRequestResult reads the confirmation of a finished
 * request.
 */
#include "TServiceRequests.h"
#include "FileModes.h"

#include "ClientDataSet.h"
#include "DataPacketXml.h"
#include "ExchangeFiles.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The three @ markers must match the names in RequestBytes, or they would go out literally.
// ResultMsg and ResultCode are declared but left out of the row; TRequestResult looks for the same
// two names in the ".ok" file.
const QString kRequestTemplate = u"<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
                                 "<DATAPACKET Version=\"2.0\">\r\n"
                                 "<METADATA>\r\n"
                                 "<FIELDS>\r\n"
                                 "<FIELD attrname=\"Report_ID\" fieldtype=\"i4\"/>\r\n"
                                 "<FIELD attrname=\"Value\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                                 "<FIELD attrname=\"SaveToFile\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                                 "<FIELD attrname=\"ResultMsg\" fieldtype=\"string\" WIDTH=\"1000\"/>\r\n"
                                 "<FIELD attrname=\"ResultCode\" fieldtype= \"i4\"/>\r\n"
                                 "</FIELDS>\r\n"
                                 "<PARAMS/>\r\n"
                                 "</METADATA>\r\n"
                                 "<ROWDATA>\r\n"
                                 "<ROW Report_ID=\"@Report_ID\" Value=\"@Value\" SaveToFile=\"@SaveToFile\" />\r\n"
                                 "</ROWDATA>\r\n"
                                 "</DATAPACKET>"_s;

} // namespace

TServiceRequests::TServiceRequests()
    : TServiceRequests(Hooks {})
{
}

TServiceRequests::TServiceRequests(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

QDateTime TServiceRequests::now() const
{
    return TClock::Of(m_hooks.clock).Now();
}

// Copies the template character by character and puts a replacement in wherever a marker starts.
// With code 8 and an empty value the row becomes Report_ID="8" Value="", followed by the answer's
// path.
QByteArray TServiceRequests::RequestBytes(int code, const QString& value, const QString& answerFile)
{
    struct Marker
    {
        QString name;
        QString replacement;
    };
    const std::array<Marker, 3> markers {{
        {u"@Report_ID"_s, QString::number(code)},
        {u"@Value"_s, XML_Value(value)},
        // The answer's path is ours, but a folder name may hold markup characters too.
        {u"@SaveToFile"_s, DataPacketXml::EscapeAttribute(answerFile)},
    }};
    // One pass over the template: what a replacement brings in is never searched again.
    QString text;
    // Twice the length leaves room for escaping, where one character such as & grows to several; a
    // longer text still fits, at the price of a reallocation.
    text.reserve(kRequestTemplate.size() + value.size() * 2 + answerFile.size() * 2);
    for (qsizetype i = 0; i < kRequestTemplate.size();) {
        bool replaced = false;
        if (kRequestTemplate[i] == u'@') {
            for (const Marker& m : markers) {
                // Marker names are compared without regard to case. An @ that starts none of them
                // is copied as ordinary text.
                if (QStringView(kRequestTemplate).mid(i, m.name.size()).compare(m.name, Qt::CaseInsensitive) == 0) {
                    text += m.replacement;
                    i += m.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            text += kRequestTemplate[i++];
    }
    return DataPacketXml::EncodeText(text, false);
}

// The name is built from the time to the millisecond and a number: 5 March 2024, 14:07:09.123 with
// number 42 gives "20240305 140709123_42.AWPR1", and by default the answer is that name plus
// ".answer". Both names are filled in even when saving fails, so only the result tells whether a
// request exists.
bool TServiceRequests::CreateRequest(int Code, const QString& Value, QString& RequestFile, QString& AnswerFile,
    QString& ErrorText, const QString& AnswerExtension)
{
    ErrorText.clear();
    const QString folder = WithTrailingSlash(Get_AWP_Dir_Requests());
    const QString stamp = now().toString(u"yyyyMMdd hhmmsszzz"_s);
    // Two requests of the same moment differ by their number; a taken name gets another one, so no
    // request's file replaces another's.
    for (int attempt = 0;; ++attempt) {
        // The hook supplies the number for the first attempt only: one returning a constant would
        // give the same taken name again on each retry.
        const int number
            = m_hooks.random && attempt == 0 ? m_hooks.random() : int(QRandomGenerator::global()->bounded(9999999));
        RequestFile = folder + stamp + u'_' + QString::number(number) + u".AWPR1"_s;
        if (!QFileInfo::exists(RequestFile) || attempt > 100)
            break;
    }
    // Has to be known before the packet is built, because the packet carries this path.
    AnswerFile = RequestFile + AnswerExtension;
    const bool ok = Save_Bytes(RequestBytes(Code, Value, AnswerFile), RequestFile, ErrorText);
    FileModes::SetUsualMode(RequestFile); // read by the workstation program
    // The stamp counts milliseconds, so this pause lets the next request of the same thread get a
    // later one.
    QThread::msleep(1);
    return ok;
}

bool TServiceRequests::CreateRequestPing(
    QString& RequestFile, QString& AnswerFile, QString& ErrorText, const QString& AnswerExtension)
{
    return CreateRequest(RequestCode::Ping, QString(), RequestFile, AnswerFile, ErrorText, AnswerExtension);
}

void TServiceRequests::GiveUpRequest(const QString& RequestFile, const QString& AnswerFile, Untaken untaken)
{
    // Withdraw goes on as true and Leave as false. The day requests of the synchronization use
    // Leave, since their documents are wanted even when nobody follows them.
    LateAnswers.GiveUp(RequestFile, AnswerFile, untaken == Untaken::Withdraw);
}

QString TServiceRequests::Get_AWP_Dir_Requests() const
{
    return m_hooks.requestsDir ? m_hooks.requestsDir() : QString();
}

// The value sent is the day remembered by the previous successful call, or empty when the ini
// holds none.
bool TServiceRequests::Users_RequestChanges(QString& ErrorText)
{
    const QString ini = m_hooks.iniFile ? m_hooks.iniFile() : QString();
    const QString value = INI_Read(kSyncSection, kSyncKey, QString(), ini);
    QString requestFile, answerFile;
    if (!CreateRequest(RequestCode::UsersDirectoryChanges, value, requestFile, answerFile, ErrorText, u".SU100"_s))
        return false;
    // Stored only after the request was written, so a failed one is repeated from the same day. A
    // request sent on 5 March 2024 stores 20240304, and that overlap of a day covers changes made
    // around the moment of asking.
    INI_Write(kSyncSection, kSyncKey, now().addDays(-1).toString(u"yyyyMMdd"_s), ini);
    return true;
}

// ---- users directory ---------------------------------------------------------------------------------

TUsersDirectory::TUsersDirectory(TDatabase& db, Hooks hooks)
    : m_db(db)
    , m_hooks(std::move(hooks))
{
}

// "12345" becomes "2VQ12345" and "007" becomes "2VQ007", as the text itself is prefixed and not
// the parsed number. "0", an empty value, a number too large for 64 bits, and anything with a
// sign, a space or a non-ASCII digit come back unchanged.
QString TUsersDirectory::ParticipantId(const QString& value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    bool digits = !value.isEmpty();
    for (QChar c : value)
        digits = digits && c.isDigit() && c.unicode() < 128;
    return ok && digits && number > 0 ? u"2VQ"_s + value : value;
}

// A null or closed dataset fails with the preset text; an open one without rows succeeds. A row
// that fails is logged and the loop goes on, so false means that the transaction could not be
// started or committed.
bool TUsersDirectory::Users_RunUpdate(ClientDataSet* ds, QString& ErrorText)
{
    ErrorText = u"Нет данных"_s;
    if (!ds || !ds->Active())
        return false;
    const bool hasSid = bool(ds->FindField(u"sid"_s));
    auto text = [ds](const QString& name) {
        const DataField f = ds->FindField(name);
        return f ? f.AsString() : QString();
    };

    // Taken before the transaction starts and held until the method returns, so code that takes
    // the same lock cannot use the main connection in the middle of the change.
    QMutexLocker lock(&TDocumentStore::StoreLock());
    FbConnection& db = m_db.dbMain();
    FbTransaction tr(db);
    QString error;
    if (!tr.start(error)) {
        ErrorText = error;
        return false;
    }
    ds->First();
    for (int row = 0, count = ds->RecordCount(); row < count; ++row, ds->Next()) {
        QString id = hasSid ? text(u"sid"_s) : QString();
        if (id.isEmpty())
            id = text(u"u"_s);
        // The prefix is added after trimming, since a surrounding space would make ParticipantId
        // treat a number as a ready identifier.
        id = ParticipantId(id.trimmed());
        if (id.isEmpty()) {
            XLog(u"Users RunUpdate: строка "_s + QString::number(row + 1) + u" без идентификатора участника"_s);
            continue;
        }
        const QVariantMap values {{u"ID_USER"_s, id}, {u"INN"_s, text(u"i"_s)}, {u"KPP"_s, text(u"k"_s)},
            {u"ORGANIZATION"_s, text(u"o"_s)}, {u"USERFULLNAME"_s, text(u"f"_s)}, {u"USERSTATUS"_s, text(u"s"_s)}};
        auto run = [&](const QString& sql, qint64& rows) {
            FbStatement st(db);
            if (!st.prepare(tr, sql, error))
                return false;
            for (auto it = values.begin(); it != values.end(); ++it)
                st.bind(it.key(), it.value());
            if (!st.execute(tr, error))
                return false;
            rows = st.rowsAffected();
            return true;
        };
        qint64 updated = 0;
        qint64 inserted = 0;
        // The insert runs only when the update succeeded and touched no row. A participant listed
        // twice in one answer is therefore inserted once and then updated, and the later row wins.
        const bool ok = run(u"UPDATE USERS SET INN = :INN, KPP = :KPP, ORGANIZATION = :ORGANIZATION, "
                            "USERFULLNAME = :USERFULLNAME, USERSTATUS = :USERSTATUS WHERE ID_USER = :ID_USER"_s,
                            updated)
            && (updated > 0
                || run(u"INSERT INTO USERS (ID_USER, INN, KPP, ORGANIZATION, USERFULLNAME, USERSTATUS) "
                       "VALUES (:ID_USER, :INN, :KPP, :ORGANIZATION, :USERFULLNAME, :USERSTATUS)"_s,
                    inserted));
        if (!ok)
            XLog(u"Users RunUpdate: ошибка для участника "_s + id + u": "_s + error);
    }
    if (!tr.commit(error)) {
        ErrorText = error;
        return false;
    }
    ErrorText.clear();
    return true;
}

// A missing folder name or an empty search is no error. The stop hook is asked between files, so
// an answer once begun is applied and removed as a whole.
bool TUsersDirectory::Users_ReadChanges(QString& ErrorText)
{
    ErrorText.clear();
    const QString folder = WithTrailingSlash(m_hooks.requestsDir ? m_hooks.requestsDir() : QString());
    QStringList answers;
    if (folder.isEmpty() || !File_Search(folder, u"*.SU100"_s, answers))
        return true;
    bool result = true;
    for (const QString& file : std::as_const(answers)) {
        if (m_hooks.terminated && m_hooks.terminated())
            break;
        ClientDataSet ds;
        try {
            ds.LoadFromFile(file);
        } catch (const DataSetError& e) {
            if (MayStillBeWritten(file, TClock::Of(m_hooks.clock).Now()))
                continue; // its writer may not be done: the next turn reads it
            XLog(u"Users ReadChanges: "_s + e.message());
            QString movedTo, moveError;
            if (MoveToFreeName(file, file + u".error"_s, u".error"_s, movedTo, moveError) != 0)
                XLog(moveError);
            continue;
        }
        // Applied first, removed after: a failed apply keeps the answer for the next turn.
        result = Users_RunUpdate(&ds, ErrorText);
        // Later answers wait too: applying them now would let this older one overwrite their newer
        // data on the next turn.
        if (!result)
            break;
        QFile::remove(file);
        // Only the last extension is cut: "X.AWPR1.SU100" leaves "X.AWPR1", so the file removed is
        // "X.AWPR1.ok", the confirmation of that request.
        const QFileInfo info(file);
        QFile::remove(info.path() + u'/' + info.completeBaseName() + u".ok"_s);
    }
    return result;
}

// A load error leaves the constructor as DataSetError, so the construction itself belongs inside
// the caller's try block.
TRequestResult::TRequestResult(const QString& okFile)
{
    m_set.LoadFromFile(okFile);
    m_set.First();
    m_code = m_set.FindField(u"ResultCode"_s);
    m_message = m_set.FindField(u"ResultMsg"_s);
}
