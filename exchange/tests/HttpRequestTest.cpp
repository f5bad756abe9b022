/*
 * Runs the HTTP requests against a real server on the loopback address, with no outside network.
 * LocalServer answers from the event loop of the test's thread while runAside keeps the blocking
 * call on a worker. A test sets the answer first, runs the call, and reads the result, the error,
 * the log and the received requests after the worker has ended.
 */
#include "HttpRequest.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "Unit_FS.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A local HTTP server on the test's thread: each request's line is kept, the answer is made by `answer` from
// the path (a whole raw response; empty: no answer at all).
class LocalServer
{
public:
    // Has to be set before the first request arrives, since calling an empty std::function throws.
    // The path it gets still carries its query, as in "/d/e?x=1".
    std::function<QByteArray(const QByteArray& path)> answer;
    // Holds the whole head of each request, headers included but without the closing blank line,
    // so tests can look for a header as well as for the address.
    QList<QByteArray> requests;

    LocalServer()
    {
        // No port is given, so the system picks a free one and url() asks the server for it;
        // parallel runs do not collide.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // A request may arrive in several pieces, so each connection collects its bytes in
                // a buffer of its own, which lives until the socket disconnects.
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // The blank line ends the head. Until it has come, the handler returns and
                    // waits for the next readyRead; a request body is not waited for.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    requests << head;
                    const QByteArray line = head.left(head.indexOf("\r\n"));
                    // "GET /a/b HTTP/1.1" splits into three parts and the second is the path;
                    // value() yields an empty array if the line is too short.
                    const QByteArray response = answer(line.split(' ').value(1));
                    buffer->clear();
                    // With nothing to send, the socket stays open, so the client sees silence
                    // rather than a closed connection and has to run into its own time-out.
                    if (response.isEmpty())
                        return;
                    socket->write(response);
                    // Closes only after the pending bytes are written, so the response is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    // The socket is still emitting this signal, so it must not be deleted
                    // directly; deleteLater() waits for the event loop.
                    socket->deleteLater();
                });
            }
        });
    }
    QString url(const QString& path) const
    {
        return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()) + path;
    }

private:
    QTcpServer m_server;
};

// The length counts the bytes of the encoded body, not its characters. `extra` must consist of
// complete header lines, each with its own line break, such as "Location: c\r\n", because the next
// header follows it directly.
QByteArray response(const QByteArray& status, const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra
        + "Connection: close\r\n\r\n" + body;
}

// Runs `work` on a thread of its own while the server answers on this one.
void runAside(const std::function<void()>& work)
{
    bool done = false;
    QThread* thread = QThread::create([&] {
        work();
        done = true;
    });
    thread->start();
    // Calling thread->wait() straight away would block the very thread that has to serve the
    // request, and neither side would go on.
    ASSERT_TRUE(WaitFor([&] { return done; }, 60000));
    thread->wait();
    delete thread;
}

class Http : public ::testing::Test
{
protected:
    TempHome home;
    LocalServer server;
};

TEST_F(Http, ReportAnswers)
{
    const struct
    {
        const char* name;
        QByteArray answer;
        bool ok;
        QString error;
    } cases[] = {
        {"xml report", response("200 OK", "<?xml version=\"1.0\"?>\r\n<report/>"), true, {}},
        {"200 without xml", response("200 OK", "<html>Вход</html>"), false, u"Не получен отчет от сервера"_s},
        {"server error", response("500 Internal Server Error", "oops"), false,
            u"Получен отказ от сервера: 500 Internal Server Error"_s},
    };
    for (const auto& c : cases) {
        server.answer = [&c](const QByteArray&) { return c.answer; };
        const QString file = home.path(u"reports/report.xml"_s);
        // Removes what an earlier case saved, so that the content read back below comes from this
        // case.
        QFile::remove(file);
        bool ok = false;
        QString error, logText;
        runAside([&] { ok = DataSet_LoadFromServer(server.url(u"/primedocs/reports.aspx"_s), file, error, logText); });
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // The kept log is only for requests that failed on their way.
        EXPECT_TRUE(logText.isEmpty()) << c.name;
        if (c.ok) {
            QFile in(file);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(in.readAll(), QByteArray("<?xml version=\"1.0\"?>\r\n<report/>"));
        }
    }
}

TEST_F(Http, RedirectsResolvedAsHttpSaysAndBounded)
{
    // "/a/b" says "c", then "/d/e?x=1" by an absolute path, then the answer.
    server.answer = [this](const QByteArray& path) -> QByteArray {
        // "c" is resolved against "/a/b" and so leads to "/a/c", not to "/a/b/c".
        if (path == "/a/b")
            return response("302 Found", {}, "Location: c\r\n");
        if (path == "/a/c")
            return response("301 Moved Permanently", {}, "Location: /d/e?x=1\r\n");
        // "/hop/2" redirects to "1", which resolves to "/hop/1", then to "/hop/0", which answers.
        // The number in the path is thus the number of redirects needed.
        if (path.startsWith("/hop/")) {
            const int n = path.mid(5).toInt();
            return n == 0 ? response("200 OK", "end")
                          : response("302 Found", {}, "Location: " + QByteArray::number(n - 1) + "\r\n");
        }
        return response("200 OK", "here: " + path);
    };
    // The same client is passed to this request and to the ones in the loop below, so it also has
    // to work again after earlier redirects.
    std::unique_ptr<THttpClient> client;
    QStringList log;
    QString error;
    const QString file = home.path(u"out.txt"_s);
    bool ok = false;
    runAside([&] { ok = Load_DataEx(client, server.url(u"/a/b"_s), {}, {}, {}, u"GET"_s, 5, log, error, {}, file); });
    EXPECT_TRUE(ok) << error.toStdString();
    // The body has no line break at its end, but the text read back has one.
    EXPECT_EQ(Get_Text(file), u"here: /d/e?x=1\r\n"_s);
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_TRUE(server.requests[0].contains("Cache-Control: private, max-age=0, no-cache, must-revalidate"));

    struct Case
    {
        int hops;
        bool ok;
    };
    // Exactly the permitted number of redirects still succeeds and one more fails with an error.
    for (const Case c : {Case {kMaxHttpRedirects, true}, Case {kMaxHttpRedirects + 1, false}}) {
        log.clear();
        runAside([&] {
            ok = Load_DataEx(
                client, server.url(u"/hop/"_s + QString::number(c.hops)), {}, {}, {}, u"GET"_s, 5, log, error, {}, {});
        });
        EXPECT_EQ(ok, c.ok) << c.hops;
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
        // The closing entry must come last in the log after a failure too.
        EXPECT_EQ(log.last().endsWith(u" Load.DataEx: Завершено"_s), true);
    }
}

// The request itself has to carry the full token; only the log and MaskedUrl replace it with
// "***", leaving the other parameters readable.
TEST_F(Http, UrlIsEncodedAndTheTokenNeverLogged)
{
    server.answer = [](const QByteArray&) { return response("200 OK", "<?xml?>"); };
    const QString token = u"5D0E7A22-8B4F-4C61-A3D7-2F90C8E4B1A6QMZXTRVK"_s;
    std::unique_ptr<THttpClient> client;
    QStringList log;
    QString error;
    bool ok = false;
    // The address mixes an encoded blank with a plain one. Both must go out as "%20": the first
    // must not become "%2520".
    runAside([&] {
        ok = Load_DataEx(client, server.url(u"/a%20b c?GG="_s + token + u"&idr=102&"_s), {}, u"X-Test: 1"_s,
            u"Basic dXNlcg=="_s, u"GET"_s, 5, log, error, {}, {});
    });
    ASSERT_TRUE(ok) << error.toStdString();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith("GET /a%20b%20c?GG=" + token.toLatin1() + "&idr=102& HTTP/1.1"))
        << server.requests[0].toStdString();
    EXPECT_TRUE(server.requests[0].contains("Authorization: Basic dXNlcg=="));
    EXPECT_TRUE(server.requests[0].contains("X-Test: 1"));
    const QString text = log.join(u'\n');
    EXPECT_FALSE(text.contains(token)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"GG=***&idr=102"_s));
    EXPECT_TRUE(text.contains(u"Результат запроса: HTTP [200 : OK] "_s));
    EXPECT_EQ(MaskedUrl(u"https://x/r.aspx?GG="_s + token + u"&idr=102&"_s), u"https://x/r.aspx?GG=***&idr=102&"_s);

    // With the time-out of 99 the address goes as given.
    EXPECT_EQ(HttpRequestUrl(u"http://h/x%2Fy?q=%41"_s, 99), QByteArray("http://h/x%2Fy?q=%41"));
    // With another time-out the address is normalized: the encoded blank stays "%20", the plain
    // one becomes it, and Cyrillic letters turn into their UTF-8 bytes, "а" into "%D0%B0".
    EXPECT_EQ(HttpRequestUrl(u"http://h/а б%20в"_s, 30), QByteArray("http://h/%D0%B0%20%D0%B1%20%D0%B2"));
}

TEST_F(Http, TimeOutsAreClampedAndAnUnansweredRequestFails)
{
    // Values are held within 1 to 600 seconds: 0 and -5 become 1, and 1000 becomes 600.
    for (const auto& [given, used] : {std::pair {0, 1}, {-5, 1}, {1, 1}, {600, 600}, {1000, 600}})
        EXPECT_EQ(HttpTimeoutSeconds(given), used) << given;

    server.answer = [](const QByteArray&) { return QByteArray(); };
    std::unique_ptr<THttpClient> client;
    QStringList log;
    QString error;
    // Starts as true so that the expected failure can only come from the call.
    bool ok = true;
    QElapsedTimer timer;
    timer.start();
    // The time-out of 0 is raised to one second; the limit of 8000 ms below leaves a slow machine
    // some room while still catching a request that hangs.
    runAside([&] { ok = Load_DataEx(client, server.url(u"/slow"_s), {}, {}, {}, u"GET"_s, 0, log, error, {}, {}); });
    EXPECT_FALSE(ok);
    EXPECT_LT(timer.elapsed(), 8000);
    // The status is 0 and its text empty because no response line was ever received.
    EXPECT_TRUE(error.startsWith(u"Ошибка: HTTP [0 : ]  Sock ["_s)) << error.toStdString();

    // Nobody listens: a failure with the transport's reason, the log kept as one entry.
    QString logText;
    runAside([&] { ok = DataSet_LoadFromServer(u"http://127.0.0.1:1/r"_s, home.path(u"r.xml"_s), error, logText); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith(u"Ошибка: HTTP [0 : ]"_s));
    EXPECT_TRUE(logText.contains(u"Load.DataEx: Отправка запроса на сервер: http://127.0.0.1:1/r"_s));
}

} // namespace
