/*
 * Turns an invitation or a refusal into a one-row packet, files it as a service request and waits
 * for the answer. SendInviteReq saves the packet, has the request created and starts m_wait;
 * failures up to that point come back as false, without a signal. Afterwards the wait ends in
 * answerReady or in the time-out handler, and either one reports through finished. m_answerFile,
 * set when the request is created, is what both use to deal with the answer.
 */
#include "TSendInvite.h"

#include "ClientDataSet.h"
#include "IServiceRequests.h"
#include "TServiceRequests.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

TSendInvite::TSendInvite(IServiceRequests& requests, const TClock& clock, QObject* parent)
    : QObject(parent)
    , m_requests(requests)
    , m_clock(clock)
{
    m_wait.Turns = 600;
    // bounded() excludes its limit, so this gives 0 to 9999998.
    Random = [] { return int(QRandomGenerator::global()->bounded(9999999)); };
    NewGuid = [] { return Get_Guid(); };
    connect(&m_wait, &TRequestWait::ready, this, &TSendInvite::answerReady);
    connect(&m_wait, &TRequestWait::timedOut, this, [this] {
        m_requests.GiveUpRequest(m_wait.RequestFile(), m_answerFile);
        if (Warn)
            Warn(NoAnswerText());
        // The text is empty here because the explanation has gone through Warn, if one is set.
        emit finished(false, QString());
    });
}

QByteArray TSendInvite::InvitePacket(const Fields& f, bool refusal, const QString& fileGuid)
{
    ClientDataSet cds;
    DefineFields(cds,
        {{u"SenderID", FieldType::String, 46}, {u"SenderOrganization", FieldType::String, 64},
            {u"SenderINN", FieldType::String, 12}, {u"SenderKPP", FieldType::String, 9},
            {u"SenderComments", FieldType::String, 500}, {u"RecipientID", FieldType::String, 46},
            {u"RecipientOrganization", FieldType::String, 64}, {u"RecipientINN", FieldType::String, 12},
            {u"RecipientKPP", FieldType::String, 9}, {u"SignFile", FieldType::Boolean},
            {u"SendDisconnect", FieldType::Boolean}, {u"SenderFileAddress", FieldType::String, 260},
            {u"SenderFileName", FieldType::String, 260}, {u"SenderFileGUID", FieldType::String, 36},
            {u"RequestSignature", FieldType::Boolean}, {u"CryptFile", FieldType::Boolean}});
    cds.Append();
    const auto text = [&cds](const QString& name, const QString& value) {
        // An empty value leaves its field unassigned instead of storing an empty string.
        if (!value.isEmpty())
            cds.FieldByName(name).SetAsString(value);
    };
    text(u"SenderID"_s, f.SenderID);
    text(u"SenderOrganization"_s, f.SenderOrganization);
    text(u"SenderINN"_s, f.SenderINN);
    text(u"SenderKPP"_s, f.SenderKPP);
    // Without a file the three file fields and the three flags about it stay unassigned, while
    // SendDisconnect below is written either way.
    if (!f.FilePath.isEmpty()) {
        text(u"SenderFileAddress"_s, f.FilePath);
        text(u"SenderFileName"_s, QFileInfo(f.FilePath).fileName());
        text(u"SenderFileGUID"_s, fileGuid);
        cds.FieldByName(u"SignFile"_s).SetAsBoolean(f.SignFile);
        cds.FieldByName(u"RequestSignature"_s).SetAsBoolean(f.RequestSignature);
        cds.FieldByName(u"CryptFile"_s).SetAsBoolean(f.CryptFile);
    }
    text(u"SenderComments"_s, f.SenderComments);
    cds.FieldByName(u"SendDisconnect"_s).SetAsBoolean(refusal);
    text(u"RecipientID"_s, f.RecipientID);
    text(u"RecipientOrganization"_s, f.RecipientOrganization);
    text(u"RecipientINN"_s, f.RecipientINN);
    text(u"RecipientKPP"_s, f.RecipientKPP);
    cds.Post();
    // The row has to be posted before the merge, which settles it as plain data so that it is not
    // saved as a pending insertion.
    cds.MergeChangeLog();
    return cds.SaveToBytes(ClientDataSet::Format::XmlUtf8);
}

bool TSendInvite::SendInviteReq(const Fields& fields, bool refusal, QString& errorText)
{
    errorText.clear();
    // One request at a time: a second call returns false with an empty errorText and leaves the
    // paths of the running request as they are.
    if (m_wait.Waiting())
        return false;
    // The random part separates packets made in the same millisecond: 14:07:09.123 with 42 ends
    // the name in "140709123_42.invite".
    m_packetFile = WithTrailingSlash(m_requests.Get_AWP_Dir_Requests())
        + m_clock.Now().toString(u"yyyyMMdd hhmmsszzz"_s) + u'_' + QString::number(Random()) + u".invite"_s;
    // A folder fails this test as well as a missing path; an invitation without a file skips it.
    if (!fields.FilePath.isEmpty() && !QFileInfo(fields.FilePath).isFile()) {
        errorText = u"Указанный файл не найден:\r\n"_s + fields.FilePath;
        return false;
    }
    QByteArray bytes;
    try {
        bytes = InvitePacket(fields, refusal, fields.FilePath.isEmpty() ? QString() : NewGuid());
    } catch (const DataSetError& e) {
        errorText = e.message();
        return false;
    }
    if (!Save_Bytes(bytes, m_packetFile, errorText))
        return false;
    QString requestFile;
    if (!m_requests.CreateRequest(RequestCode::RoamingInvitation, m_packetFile, requestFile, m_answerFile, errorText))
        return false;
    m_wait.Start(requestFile);
    return true;
}

void TSendInvite::answerReady()
{
    const QString okFile = m_wait.OkFile();
    bool ok = false;
    QString message;
    try {
        const TRequestResult answer(okFile);
        message = answer.Message() ? answer.Message().AsString() : QString();
        // Success needs a code that is present and equal to 0; a code of 5, or none at all, gives
        // false. If reading raises, ok keeps its initial false and the exception's text becomes
        // the message.
        ok = answer.Code() && answer.Code().AsInteger() == 0;
    } catch (const DataSetError& e) {
        XLog(u"Ошибка при чтении файла с ответом в сервисном запросе: "_s + okFile + u"\r\n"_s + e.message());
        if (Warn)
            Warn(u"Ошибка при чтении файла с ответом в сервисном запросе:\r\n"_s + e.message());
        message = e.message();
    }
    // Reached after an unreadable answer too, so both files are removed whatever the outcome, and
    // before the listeners of finished run.
    QFile::remove(okFile);
    QFile::remove(m_answerFile);
    emit finished(ok, message);
}
