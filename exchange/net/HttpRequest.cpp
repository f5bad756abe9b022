/*
 * Runs HTTP requests on a separate network thread while the caller blocks, and builds logged,
 * redirect-following downloads on top of that. Load_DataEx prepares the address and headers, calls
 * Send once per hop and may save the final answer to files; DataSet_LoadFromServer adds a check
 * that the result is XML. The two threads meet in a shared Pending record: the network thread
 * fills the response, then releases the semaphore the caller waits on. An HTTP error status still
 * counts as an answer in Load_DataEx, so callers read the status from Last().
 */
#include "HttpRequest.h"

#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSslError>
#include <QThread>
#include <QUrl>

#include <exception>

using namespace Qt::StringLiterals;

// ---- THttpClient ---------------------------------------------------------------------------------------

struct THttpClient::Worker
{
    QThread thread;
    // Lives on `thread`, so calls invoked on it run there; it also owns the manager as its parent.
    QObject* context = nullptr;
    QNetworkAccessManager* manager = nullptr;

    Worker()
    {
        thread.setObjectName(u"http"_s);
        // The thread has to run before the blocking call below, which would otherwise wait forever
        // for an event loop.
        thread.start();
        context = new QObject;
        context->moveToThread(&thread);
        // The manager must be created on the thread that uses it. Blocking here means `manager` is
        // set before a Send can read it.
        QMetaObject::invokeMethod(
            context, [this] { manager = new QNetworkAccessManager(context); }, Qt::BlockingQueuedConnection);
    }
    ~Worker()
    {
        // The context is deleted on its own thread and takes the manager with it. This has to
        // precede quit(), because the blocking call needs the event loop still running.
        QMetaObject::invokeMethod(
            context, [this] { delete context; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

namespace {

// State of one request, held by shared_ptr in both the caller and the queued lambdas, so it
// outlives a Send that has stopped waiting.
struct Pending
{
    QSemaphore done;
    // Becomes null once the reply is deleted, so a late abort finds nothing to act on.
    QPointer<QNetworkReply> reply;
    THttpClient::Response response;
};

} // namespace

THttpClient::THttpClient()
    : m_worker(std::make_unique<Worker>())
{
}

// Defined here because unique_ptr needs the complete Worker type to destroy it.
THttpClient::~THttpClient() = default;

QString THttpClient::Response::HeadersText() const
{
    QString text;
    for (const auto& [name, value] : headers)
        text += QString::fromLatin1(name) + u": "_s + QString::fromLatin1(value) + u"\r\n"_s;
    return text;
}

// Blocks until the reply finishes or the waits run out. It must not be called on the network
// thread, which would then be waiting for itself.
THttpClient::Response THttpClient::Send(const QByteArray& method, const QByteArray& encodedUrl,
    const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs)
{
    auto pending = std::make_shared<Pending>();
    QNetworkAccessManager* manager = m_worker->manager;
    // Everything is captured by value, because the lambda runs later on the other thread and must
    // not refer to the caller's arguments.
    QMetaObject::invokeMethod(m_worker->context, [pending, manager, method, encodedUrl, headers, timeoutMs] {
        QNetworkRequest request(QUrl::fromEncoded(encodedUrl, QUrl::TolerantMode));
        // Qt would otherwise follow redirects itself, and Load_DataEx could not apply its own
        // limit and its https rule.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(timeoutMs);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = manager->sendCustomRequest(request, method);
        pending->reply = reply;
        // TLS errors are recorded and never ignored: the peer must prove who it is.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [pending](const QList<QSslError>& errors) {
            // Only the first error is kept; later ones do not overwrite it.
            if (!errors.isEmpty() && pending->response.tlsError == 0) {
                pending->response.tlsError = int(errors.first().error());
                pending->response.tlsErrorText = errors.first().errorString();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [pending, reply] {
            Response& r = pending->response;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A status code exists only if the server replied: a 404 is answered although
            // socketError is set, while a refused connection is not answered and has status 0.
            r.answered = status.isValid();
            r.status = status.toInt();
            r.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            r.socketError = int(reply->error());
            r.socketErrorText = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
            r.headers = reply->rawHeaderPairs();
            r.body = reply->readAll();
            // Deletion is deferred because this handler runs inside the reply's own signal.
            reply->deleteLater();
            // Released last, so the response is complete when the caller wakes.
            pending->done.release();
        });
    });
    // The transfer time-out ends the reply; the margin only guards against a reply that never finishes.
    if (!pending->done.tryAcquire(1, timeoutMs + 10000)) {
        // abort() must run on the reply's thread. It makes the reply emit finished, so the handler
        // above still fills the response and releases the semaphore.
        QMetaObject::invokeMethod(m_worker->context, [pending] {
            if (pending->reply)
                pending->reply->abort();
        });
        // This wait is bounded too: with a 30 s time-out the caller is held for at most 40 s and
        // then 10 s more.
        pending->done.tryAcquire(1, 10000);
    }
    m_last = pending->response;
    return m_last;
}

// ---- helpers ---------------------------------------------------------------------------------------------

int HttpTimeoutSeconds(int seconds)
{
    return qBound(1, seconds, 600);
}

QByteArray HttpRequestUrl(const QString& url, int timeoutSeconds)
{
    // 99 is a switch and a real value at once: the URL is left unencoded and the request still
    // gets 99 seconds.
    if (timeoutSeconds == 99)
        return url.toUtf8();
    // For example "/a%20b?q=ж" is sent as "/a%20b?q=%D0%B6". As "%" is among the kept characters,
    // an existing "%2F" does not turn into "%252F".
    QString text = url;
    text.replace(u"%20"_s, u" "_s);
    // The URL's own syntax and escapes already made stay as they are.
    return QUrl::toPercentEncoding(text, "!#$&'()*+,/:;=?@[]~%");
}

QString MaskedUrl(const QString& url)
{
    // The name is matched in either case and the value ends at the next "&": "?a=1&gg=abc&b=2"
    // becomes "?a=1&gg=***&b=2".
    static const QRegularExpression token(u"([?&]GG=)[^&]*"_s, QRegularExpression::CaseInsensitiveOption);
    QString masked = url;
    masked.replace(token, u"\\1***"_s);
    return masked;
}

// ---- Load_DataEx ----------------------------------------------------------------------------------------

namespace {

// The order matters, because setRawHeader replaces an earlier header of the same name: a "Cookie"
// line in `headers` overrides `cookies`, and the Cache-Control added last wins over one given by
// the caller.
QList<QPair<QByteArray, QByteArray>> requestHeaders(
    const QString& cookies, const QString& headers, const QString& authorization)
{
    QList<QPair<QByteArray, QByteArray>> list;
    if (!cookies.isEmpty())
        list.emplaceBack("Cookie", cookies.toUtf8());
    for (const QString& line : headers.split(QRegularExpression(u"\r\n|\n|\r"_s), Qt::SkipEmptyParts)) {
        // Splits at the first colon only, so "X-Time: 10:30" keeps the value "10:30". Lines with
        // no colon or no name before it are skipped.
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            list.emplaceBack(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
    }
    if (!authorization.isEmpty())
        list.emplaceBack("Authorization", authorization.toUtf8());
    list.emplaceBack("Cache-Control", "private, max-age=0, no-cache, must-revalidate");
    return list;
}

bool saveBytes(const QByteArray& bytes, const QString& file, QString& error)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    return Save_Bytes(bytes, file, error);
}

} // namespace

// True means that a final answer came and the requested files were written, whatever its status: a
// 404 or 500 also returns true. Standard exceptions are turned into an error text and false.
bool Load_DataEx(std::unique_ptr<THttpClient>& client, const QString& url, const QString& cookies,
    const QString& headers, const QString& authorization, const QString& method, int timeoutSeconds, QStringList& log,
    QString& errorText, const QString& headersFile, const QString& responseFile)
{
    errorText.clear();
    const auto addLog = [&log](const QString& text) {
        log << LogWriter().Now().toString(u"yyyy.MM.dd hh:mm:ss.zzz"_s) + u" Load.DataEx: "_s + text;
    };
    bool result = false;
    try {
        // A client passed in again keeps its thread and manager, so open connections can be
        // reused.
        if (!client)
            client = std::make_unique<THttpClient>();
        const int timeoutMs = HttpTimeoutSeconds(timeoutSeconds) * 1000;
        const QList<QPair<QByteArray, QByteArray>> sentHeaders = requestHeaders(cookies, headers, authorization);
        QByteArray address = HttpRequestUrl(url, timeoutSeconds);
        THttpClient::Response response;
        // `redirects` counts the hops already followed. With the limit of 10 up to 11 requests go
        // out, and a redirect in the eleventh answer is the failure.
        for (int redirects = 0;; ++redirects) {
            // Only the masked form is logged; `address` itself stays intact for sending.
            const QString shown = MaskedUrl(QString::fromUtf8(address));
            addLog(u"Отправка запроса на сервер: "_s + shown);
            response = client->Send(method.toLatin1(), address, sentHeaders, timeoutMs);
            const QString http = u"HTTP ["_s + QString::number(response.status) + u" : "_s + response.statusText
                + u"] "_s + u" Sock ["_s + QString::number(response.socketError) + u" : "_s + response.socketErrorText
                + u"]"_s;
            addLog(u"Результат запроса: "_s + http);
            const bool secure = address.toLower().startsWith("https");
            const QString tls = response.tlsError == 0
                ? QString()
                : u" TLS ["_s + QString::number(response.tlsError) + u" : "_s + response.tlsErrorText + u"]"_s;
            if (secure)
                addLog(tls.isEmpty() ? u"SSLType=LT_all"_s : u"Детализация статусов: SSLType=LT_all"_s + tls);
            addLog(u"Заголовки в ответе:\r\n"_s + response.HeadersText());
            // A failed TLS check ends here as well, since no status line arrives; for https its
            // details are added to the error.
            if (!response.answered) {
                errorText = u"Ошибка: "_s + http + (secure ? tls : QString());
                addLog(errorText);
                addLog(u"Завершено"_s);
                return false;
            }
            // Other 3xx codes are not followed and are handed back as the final answer, as is a
            // 301 or 302 without a Location.
            if (response.status != 301 && response.status != 302)
                break;
            QString location;
            for (const auto& [name, value] : response.headers) {
                if (name.compare("Location", Qt::CaseInsensitive) == 0) {
                    location = QString::fromUtf8(value).trimmed();
                    break;
                }
            }
            if (location.isEmpty())
                break;
            if (redirects >= kMaxHttpRedirects) {
                errorText = u"Превышено число перенаправлений запроса: "_s + QString::number(kMaxHttpRedirects);
                addLog(errorText);
                addLog(u"Завершено"_s);
                return false;
            }
            // A relative address is resolved against the current one, as HTTP has it.
            const QUrl next = QUrl::fromEncoded(address, QUrl::TolerantMode).resolved(QUrl(location));
            // Only the step from https down to another scheme is refused; http to https is
            // allowed. `secure` is taken anew for each hop, so an upgraded chain cannot drop back.
            if (secure && next.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0) {
                errorText = u"Перенаправление с защищенного соединения не выполнено: "_s + MaskedUrl(next.toString());
                addLog(errorText);
                addLog(u"Завершено"_s);
                return false;
            }
            address = next.toEncoded();
            client->Reset();
        }
        result = true;
        QString saveError;
        bool saved = true;
        // The body is saved for any status, so the file may hold a server's error page.
        if (!responseFile.isEmpty())
            saved = saveBytes(
                method.compare(u"HEAD"_s, Qt::CaseInsensitive) == 0 ? response.HeadersText().toUtf8() : response.body,
                responseFile, saveError);
        if (saved && !headersFile.isEmpty())
            saved = saveBytes(response.HeadersText().toUtf8(), headersFile, saveError);
        // A failed save returns false although the server answered; Last() still holds that
        // answer.
        if (!saved) {
            result = false;
            errorText = u"Не удалось сохранить ответ сервера. "_s + saveError;
            addLog(errorText);
        }
    } catch (const std::exception& e) {
        errorText = u"HTTP.API. Внутренняя ошибка. "_s + QString::fromLocal8Bit(e.what());
        addLog(errorText);
        result = false;
    }
    addLog(u"Завершено"_s);
    return result;
}

// Succeeds only for status 200 with an XML declaration in the first line. When the answer is
// rejected for its status or content, the saved file stays on disk.
bool DataSet_LoadFromServer(const QString& url, const QString& file, QString& errorText, QString& logText)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    errorText.clear();
    logText.clear();
    std::unique_ptr<THttpClient> client;
    QStringList log;
    if (!Load_DataEx(client, url, {}, {}, {}, u"GET"_s, 30, log, errorText, {}, file)) {
        const QString entry = LogWriter().Now().toString(u"yyyy.MM.dd hh:mm:ss.zzz"_s) + u' ' + log.join(u"\r\n"_s);
        logText = logText.isEmpty() ? entry : logText + u"\r\n"_s + entry;
        return false;
    }
    // `client` is certain to be set here, because Load_DataEx returned true.
    const THttpClient::Response& last = client->Last();
    if (last.status == 200) {
        QFile in(file);
        // Only the first line is read, and a file that cannot be opened counts as empty. Using
        // contains() lets a byte order mark precede the declaration.
        const QByteArray first = in.open(QIODevice::ReadOnly) ? in.readLine() : QByteArray();
        if (first.contains("<?xml"))
            return true;
        errorText = u"Не получен отчет от сервера"_s;
        return false;
    }
    errorText = u"Получен отказ от сервера: "_s + QString::number(last.status) + u" "_s + last.statusText;
    return false;
}
