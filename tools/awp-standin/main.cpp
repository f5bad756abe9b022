// awp-standin: the stand-in workstation program.
//
//   awp-standin [--root DIR] serve [--interval MS] [--mode sent|refused|duplicate|silent] [--message TEXT]
//               [--requests answer|late|ok-only|silent] [--late-turns N]
//   awp-standin [--root DIR] deliver [--from ID] [--to ID] FILE...
//
// DIR defaults to ~/Monitoring, the client's default exchange root.

#include "AwpStandin.h"
#include "ConsoleLines.h"
#include "TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Errors go to stderr, apart from the log lines that main prints with PrintLine's default stream.
void fail(const QString& line)
{
    PrintLine(line, stderr);
}

} // namespace

// Exit codes: 2 for a wrong command line, 1 when setup or delivery fails, 0 after a delivery;
// serve returns the event loop's code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"awp-standin"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Stand-in for the workstation program Quillvane.АРМ"_s);
    parser.addHelpOption();
    const QCommandLineOption root(
        u"root"_s, u"Exchange root with CF1/, CF2/ and Requests/."_s, u"DIR"_s, QDir::homePath() + u"/Monitoring"_s);
    const QCommandLineOption interval(
        u"interval"_s, u"Milliseconds between two looks into the folders."_s, u"MS"_s, u"1000"_s);
    const QCommandLineOption mode(
        u"mode"_s, u"What becomes of hand-overs: sent, refused, duplicate or silent."_s, u"MODE"_s, u"sent"_s);
    const QCommandLineOption message(u"message"_s, u"Refusal message for --mode refused."_s, u"TEXT"_s);
    const QCommandLineOption from(u"from"_s, u"Sender ID of delivered files (else from the file name)."_s, u"ID"_s);
    const QCommandLineOption to(u"to"_s, u"Recipient ID of delivered files (else from the file name)."_s, u"ID"_s);
    const QCommandLineOption requests(u"requests"_s,
        u"How service requests are answered: answer, late, ok-only or silent."_s, u"MODE"_s, u"answer"_s);
    const QCommandLineOption lateTurns(
        u"late-turns"_s, u"Turns a request waits with --requests late."_s, u"N"_s, u"20"_s);
    parser.addOptions({root, interval, mode, message, from, to, requests, lateTurns});
    parser.addPositionalArgument(u"command"_s, u"serve or deliver"_s);
    parser.addPositionalArgument(u"files"_s, u"Document files for deliver."_s, u"[FILE...]"_s);
    // Handles --help and unknown options by itself and ends the process there, so the code below
    // sees parsed options only.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty() || (args.first() != u"serve"_s && args.first() != u"deliver"_s)) {
        fail(u"Укажите команду: serve или deliver"_s);
        return 2;
    }

    AwpStandin standin(parser.value(root));
    // Set before Setup so that lines logged during it can be printed as well.
    standin.OnLog = [](const QString& line) { PrintLine(line); };
    QString error;
    if (!standin.Setup(error)) {
        fail(error);
        return 1;
    }

    if (args.first() == u"deliver"_s) {
        // The command word is itself the first argument, so at least two are needed; mid(1) below
        // drops it and leaves the files.
        if (args.size() < 2) {
            fail(u"Укажите файлы документов"_s);
            return 2;
        }
        // --from and --to have no default value, so an empty ID is passed when they are not given.
        if (!standin.Deliver(args.mid(1), parser.value(from), parser.value(to), nullptr, error)) {
            fail(error);
            return 1;
        }
        return 0;
    }

    const QString modeText = parser.value(mode);
    if (modeText == u"refused"_s)
        standin.SetHandOverMode(AwpStandin::HandOverMode::Refused, parser.value(message));
    else if (modeText == u"duplicate"_s)
        standin.SetHandOverMode(AwpStandin::HandOverMode::Duplicate);
    else if (modeText == u"silent"_s)
        standin.SetHandOverMode(AwpStandin::HandOverMode::Silent);
    else if (modeText != u"sent"_s) {
        fail(u"Неизвестный режим: "_s + modeText);
        return 2;
    }

    const QString requestsText = parser.value(requests);
    if (requestsText == u"late"_s)
        standin.SetRequestMode(AwpStandin::RequestMode::Late, parser.value(lateTurns).toInt());
    else if (requestsText == u"ok-only"_s)
        standin.SetRequestMode(AwpStandin::RequestMode::OkOnly, 0, 4, u"Проверка не выполнена"_s);
    else if (requestsText == u"silent"_s)
        standin.SetRequestMode(AwpStandin::RequestMode::Silent);
    else if (requestsText != u"answer"_s) {
        fail(u"Неизвестный режим запросов: "_s + requestsText);
        return 2;
    }

    // A termination request quits the event loop instead of ending the process at once, so exec()
    // returns and the running mark is taken back below.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
    standin.SetRunning(true);
    PrintLine(u"Quillvane.АРМ (замена) обслуживает "_s + standin.Root()
        + (standin.Signer()->IsGost() ? u" (подпись ГОСТ Р 34.10-2012)"_s : u" (подпись ECDSA P-256)"_s));
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { standin.ProcessOnce(); });
    // At least 50 ms keeps the loop from spinning: 10 becomes 50, as does text that is not a
    // number, since toInt() turns it into 0.
    timer.start(std::max(50, parser.value(interval).toInt()));
    // The timer first fires after a full interval; this call handles what is already waiting
    // without that delay.
    standin.ProcessOnce();
    const int code = app.exec();
    standin.SetRunning(false);
    return code;
}
