#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// The one HTTP(S) client of the program. Requests run on a network thread of the client's own; the caller
// (a task's worker) waits for each answer, so the routine reads as the blocking call it is. TLS peers are
// verified; redirects are followed by hand.
class THttpClient
{
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    struct Response
    {
        bool answered = false; // an HTTP status line came back
        int status = 0;
        QString statusText;
        int socketError = 0; // the transport's error code, 0 for none
        QString socketErrorText;
        int tlsError = 0; // the first TLS verification error, 0 for none
        QString tlsErrorText;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QString HeadersText() const;
    };

    // One request, no redirect followed; `timeoutMs` bounds the whole transfer.
    Response Send(const QByteArray& method, const QByteArray& encodedUrl,
        const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs);

    // The last answer (status, headers, body), as the callers read it after Load_DataEx.
    const Response& Last() const { return m_last; }
    void Reset() { m_last = Response(); }

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
    Response m_last;
};

// At most this many redirects are followed; one more is a failure.
inline constexpr int kMaxHttpRedirects = 10;

// The time-out in seconds as the client uses it: below 1 is 1, above 600 is 600.
int HttpTimeoutSeconds(int seconds);

// The URL as it is sent: "%20" back to blanks, then every character outside the URL's own syntax
// percent-encoded; with a time-out of 99 seconds it goes as given.
QByteArray HttpRequestUrl(const QString& url, int timeoutSeconds);

// The URL for a log line: the value of the access-token parameter "GG" written as "***".
QString MaskedUrl(const QString& url);

// One HTTP request with its redirects. `client` is created when absent. Log lines go to `log` (the time
// "yyyy.MM.dd hh:mm:ss.zzz", " Load.DataEx: " and the text). With `responseFile` the body is saved there
// (the headers for "HEAD"), with `headersFile` the headers. True when the request was sent and answered.
[[nodiscard]] bool Load_DataEx(std::unique_ptr<THttpClient>& client, const QString& url, const QString& cookies,
    const QString& headers, const QString& authorization, const QString& method, int timeoutSeconds, QStringList& log,
    QString& errorText, const QString& headersFile, const QString& responseFile);

// Fetches an XML report with GET into `file`. False with the error (and, when the request failed, its log
// lines added to `logText` as one entry) for a failure, a status other than 200 or a body that is no XML.
[[nodiscard]] bool DataSet_LoadFromServer(
    const QString& url, const QString& file, QString& errorText, QString& logText);
