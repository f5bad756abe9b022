/*
 * Sends a signature check to the workstation program as a service request and turns its answer
 * table into a protocol page. CMS_CheckFile writes the request and starts the wait; answerReady or
 * answerMissing ends it and emits finished. A loaded answer stays in CDSReport, from which GV
 * reads single fields and CMSProtocolHtml can make the page. The request and answer paths are kept
 * between these steps, because whichever one ends the wait needs them to clean up.
 */
#include "SignatureCheckRequest.h"

#include "IServiceRequests.h"
#include "PrintTemplate.h"
#include "Unit_Log.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// The name without folder of a path the workstation program wrote (either separator).
QString baseName(const QString& path)
{
    // Backslashes become slashes first, so one separator is enough for the cut: "out\a.xml" gives
    // "a.xml". A path without a separator comes back whole, an empty one stays empty.
    QString name = path;
    name.replace(u'\\', u'/');
    return name.section(u'/', -1);
}

} // namespace

QString Str2X(const QString& text)
{
    // mid stops at the end of the text, so an odd length leaves a single character in the last
    // group: "ABC" gives "AB C".
    QStringList pairs;
    for (qsizetype i = 0; i < text.size(); i += 2)
        pairs << text.mid(i, 2);
    return pairs.join(u' ');
}

TCMSCheck::TCMSCheck(IServiceRequests& requests, QObject* parent)
    : QObject(parent)
    , m_requests(requests)
{
    connect(&m_wait, &TRequestWait::ready, this, &TCMSCheck::answerReady);
    connect(&m_wait, &TRequestWait::timedOut, this, &TCMSCheck::answerMissing);
}

TCMSCheck::~TCMSCheck()
{
    if (m_wait.Waiting()) {
        // giveUp still reads the request path from m_wait after this, so Stop has to leave that
        // path in place. No finished is emitted from here.
        m_wait.Stop();
        giveUp();
    }
}

bool TCMSCheck::CMS_CheckFile(const QString& file, QString& error)
{
    QString requestFile, writerError;
    // The answer path comes back in m_answerFile and is kept there, since answerReady and giveUp
    // need it long after this call has returned.
    if (!m_requests.CreateRequest(16, file, requestFile, m_answerFile, writerError, u".answer"_s)) {
        error = u"Не удалось передать сервисный запрос к Quillvane.АРМ"_s + kCrLf + writerError;
        return false;
    }
    error.clear();
    m_wait.Start(requestFile);
    return true;
}

void TCMSCheck::answerReady()
{
    const QString okFile = m_wait.OkFile();
    bool ok = false;
    QString error;
    // The presence of the answer table decides the outcome. The ".ok" file is read only when there
    // is no table, to get the result code and message for the error text.
    if (QFileInfo::exists(m_answerFile)) {
        try {
            CDSReport.LoadFromFile(m_answerFile);
            ok = true;
        } catch (const DataSetError& e) {
            XLog(u"Ошибка при чтении файла с ответом на сервисный запрос: "_s + m_answerFile + kCrLf + e.message());
            error = u"Ошибка при чтении файла с ответом на сервисный запрос: "_s + kCrLf + e.message();
        }
        // Removed whether or not it could be read: after a good load the rows are in CDSReport,
        // after a bad one the error text is already made.
        QFile::remove(m_answerFile);
    } else {
        try {
            ClientDataSet answer;
            answer.LoadFromFile(okFile);
            answer.First();
            error = u"Код ошибки: "_s + FieldText(answer, u"ResultCode"_s) + u' ' + FieldText(answer, u"ResultMsg"_s);
        } catch (const DataSetError& e) {
            XLog(u"Ошибка при чтении файла с ответом в сервисном запросе: "_s + okFile + kCrLf + e.message());
            const QString text = u"Ошибка при чтении файла с ответом в сервисном запросе:"_s + kCrLf + e.message();
            if (Warn)
                Warn(text);
            else
                XLog(text);
        }
    }
    // Removed only now, because the branch without a table reads it. The signal comes last, when
    // both files are dealt with and nothing more of this object is used.
    QFile::remove(okFile);
    emit finished(ok, error);
}

void TCMSCheck::answerMissing()
{
    giveUp();
    emit finished(false, NoAnswerText());
}

void TCMSCheck::giveUp()
{
    // Whatever the workstation program sends after this is never read: it goes unread when it turns up.
    m_requests.GiveUpRequest(m_wait.RequestFile(), m_answerFile);
}

QString TCMSCheck::GV(const QString& fieldName, bool asDate)
{
    return ::GV(CDSReport, fieldName, asDate);
}

QString GV(ClientDataSet& report, const QString& fieldName, bool asDate)
{
    // A closed table, a missing field and an invalid date give the same empty text, so a caller
    // cannot tell them apart.
    if (!report.Active())
        return {};
    const DataField field = report.FindField(fieldName);
    if (!field)
        return {};
    if (!asDate)
        return field.AsString();
    const QDateTime moment = field.AsDateTime();
    return moment.isValid() ? moment.toString(u"dd.MM.yyyy hh:mm:ss"_s) : QString();
}

QString CMSProtocolHtml(
    ClientDataSet& report, const QString& templateText, const QDateTime& now, const QString& appVersion)
{
    const auto GV = [&report](const QString& name, bool asDate) { return ::GV(report, name, asDate); };
    using PrintTemplate::FillList;
    const QString open = u"<template_tr>"_s;
    const QString close = u"</template_tr>"_s;
    QString page = templateText;
    const QString rowTemplate = PrintTemplate::SectionContent(page, open, close);
    QList<FillList> rows;
    QString lastFile;
    if (report.Active()) {
        for (report.First(); !report.Eof(); report.Next()) {
            FillList row;
            for (const char16_t* date : {u"DT_Check", u"DT_Signature"})
                row.text(QString::fromUtf16(date), GV(QString::fromUtf16(date), true));
            for (const char16_t* name : {u"Signer", u"SignerFullInfo", u"SignerFullName", u"SignerPosition",
                     u"Organization", u"INN", u"SignatureStatus"})
                row.text(QString::fromUtf16(name), GV(QString::fromUtf16(name), false));
            // Overwritten by each row, so after the loop it holds the last row's file name, which
            // the page's own FileName key shows. It stays empty for a table without rows.
            lastFile = baseName(GV(u"FN"_s, false));
            row.text(u"FileName"_s, lastFile);
            row.text(u"FileNameCMS"_s, baseName(GV(u"FN_SIGNATURE"_s, false)));
            for (const char16_t* name : {u"ResultCheck", u"SignatureComment", u"SerialNumber", u"IssuerName"})
                row.text(QString::fromUtf16(name), GV(QString::fromUtf16(name), false));
            for (const char16_t* date : {u"NotBefore", u"NotAfter"})
                row.text(QString::fromUtf16(date), GV(QString::fromUtf16(date), true));
            row.text(u"EMail"_s, GV(u"EMail"_s, false));
            for (const char16_t* name : {u"MessageDigest", u"ENCRYPTED_DIGEST"})
                row.text(QString::fromUtf16(name), Str2X(GV(QString::fromUtf16(name), false)));
            rows << row;
        }
    }
    // The page's own keys first, so that nothing a row brings in is taken for one.
    FillList own;
    own.text(u"FileName"_s, lastFile);
    own.text(u"CurrentDate"_s, now.toString(u"dd.MM.yyyy"_s));
    own.text(u"CurrentDateTime"_s, now.toString(u"dd.MM.yyyy hh:mm:ss"_s));
    own.text(u"AppVersion"_s, appVersion);
    const qsizetype start = page.indexOf(open);
    const qsizetype end = start >= 0 ? page.indexOf(close, start) : -1;
    // Without a complete pair of markers there is no place for the rows: the page gets its own
    // keys and the rows are left out.
    if (start < 0 || end < 0) {
        own.applyTo(page);
        return page;
    }
    // The parts around the row block are filled separately and joined afterwards, so the own keys
    // are not applied to text that came from the answer.
    QString head = page.left(start);
    QString tail = page.mid(end + close.size());
    own.applyTo(head);
    own.applyTo(tail);
    return head + PrintTemplate::RepeatRows(rowTemplate, rows) + tail;
}
