// A 2020 УПД of many goods rows to its finished page, the way the viewer builds it (the type table, the
// templates read from the program folder, the seller title read and every key filled), against the floor
// of parsing the same file with libxml2 and visiting every element and every attribute value. Then the peak
// resident memory of a process of its own that builds the page of a document of `peak-rows` rows once (as
// edo-render does), against the size of that document's file. Last the peak of a process of its own that
// exports the cut page of a document of 6,000 rows to PDF as the viewer does, with the page engine's processes
// (their resident sizes summed every 50 ms, the largest sum), against the size of that document's file, and
// the same with that PDF then painted page by page onto a printer, as the viewer prints a long page.
//
//   bench-render2020 [rows=5000] [runs=7] [peak-rows=200000] [print-dpi=600]
//
// Each time line is the median of the runs; ours and the floor run in turns, so a busy machine weighs on both.
// The page must hold every row it shows (the first 5,000, and then the line that says so): a page that lacks
// one makes the exit status 1.

#include "BenchRun.h"
#include "Cp1251.h"
#include "DocumentView.h"
#include "FnsUpd2020.h"
#include "HeadlessPageEngine.h"
#include "PdfOnPrinter.h"
#include "TTemplates.h"
#include "Unit_PDF.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kSeller
    = u"/documents/tests/data/ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml"_s;

// The rows of the document whose cut page goes to PDF: more than a page shows.
constexpr int kPdfRows = 6000;

// The test document with its two goods rows repeated to `rows`, numbered afresh. The reader and the writer
// make the title once; its rows are then repeated as text, so that a document of 200,000 rows costs this
// benchmark no more memory than a piece of its file.
QString WriteDocument(const QString& folder, int rows)
{
    TNSCHFDOPPR rec;
    QString error;
    if (!ON_NSCHFDOPPR_Read(QStringLiteral(QV_SOURCE_DIR) + kSeller, rec, error))
        Bench::Fail(error);
    const QString path = folder + u'/' + rec.ИдФайл + u".xml"_s;
    if (!ON_NSCHFDOPPR_Save(path, rec, error))
        Bench::Fail(error);
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        Bench::Fail(u"cannot read "_s + path);
    const QByteArray text = written.readAll();
    written.close();
    const QByteArray open = Cp1251::encode(u"<СведТов "_s);
    const QByteArray close = Cp1251::encode(u"</СведТов>"_s);
    const QByteArray number = Cp1251::encode(u"НомСтр=\""_s);
    const qsizetype first = text.indexOf(open);
    const qsizetype last = text.lastIndexOf(close);
    if (first < 0 || last < first)
        Bench::Fail(u"the written title has no goods rows"_s);
    // Each pattern row from its start tag to the next one's, its number cut out.
    std::vector<std::pair<QByteArray, QByteArray>> pattern;
    for (qsizetype at = first; at >= 0 && at <= last;) {
        const qsizetype next = text.indexOf(open, at + 1);
        const qsizetype end = next >= 0 && next <= last ? next : last + close.size();
        const QByteArray row = text.mid(at, end - at);
        const qsizetype n = row.indexOf(number) + number.size();
        pattern.emplace_back(row.left(n), row.mid(row.indexOf('"', n)));
        at = next >= 0 && next <= last ? next : -1;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Bench::Fail(u"cannot write "_s + path);
    out.write(text.left(first));
    for (int i = 0; i < rows; ++i) {
        const auto& [head, rest] = pattern[std::size_t(i) % pattern.size()];
        out.write(head + QByteArray::number(i + 1) + rest);
    }
    out.write(text.mid(last + close.size()));
    if (!out.flush())
        Bench::Fail(u"cannot write "_s + path);
    return path;
}

// The floor: the file parsed as the readers parse it, every element and attribute value visited.
qint64 Visit(xmlNode* node)
{
    qint64 total = 0;
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttr* a = n->properties; a; a = a->next) {
            xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
            total += value ? xmlStrlen(value) : 0;
            xmlFree(value);
        }
        total += Visit(n->children);
    }
    return total;
}

qint64 Floor(const QByteArray& path)
{
    xmlDoc* doc = xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
    if (!doc)
        Bench::Fail(u"libxml2 cannot parse the document"_s);
    const qint64 total = Visit(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return total;
}

// The page of the file built once, as edo-render builds it; false with the error text.
bool BuildOnce(const QString& file, QString& page, QString& error)
{
    TTemplates templates;
    TDocumentViews views(TViewEnvironment {&templates, {}, {}, {}});
    TDocument document;
    return views.BuildPage(file, document, page, error);
}

// Whether the page of `rows` rows holds each row it shows: the last of them, and the line that says the rest
// are left out.
bool HoldsItsRows(const QString& page, qint64 rows)
{
    const qint64 shown = std::min(rows, TShownRows::kRows);
    return page.contains(u">"_s + QString::number(shown) + u"<"_s)
        && (rows == shown || page.contains(TDocumentViews::ShownRowsNotice(shown, rows)));
}

// This process's peak resident size, in kB.
qint64 PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

// The helper: the page of the file built once, its peak on stdout.
int PeakHelper(const QString& file)
{
    QString page, error;
    if (!BuildOnce(file, page, error))
        Bench::Fail(error);
    std::printf("%lld\n", static_cast<long long>(PeakKb()));
    return 0;
}

// The peak of a process that builds the page of the file, in MB.
double PeakMbOfBuilding(const QString& file)
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(), {u"--peak-of"_s, file});
    if (!helper.waitForFinished(-1) || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        Bench::Fail(u"the helper that builds the page ended with status %1"_s.arg(helper.exitCode()));
    bool number = false;
    const qint64 kb = QString::fromLatin1(helper.readAllStandardOutput()).trimmed().toLongLong(&number);
    if (!number || kb <= 0)
        Bench::Fail(u"the helper told no peak"_s);
    return double(kb) / 1024.0;
}

// The resident size, in kB, of all the processes below this one (the page engine's) now.
qint64 ChildrenKb()
{
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, qint64> parents;
    for (const QString& name : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(u"/proc/"_s + name + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent follows the command's closing parenthesis and the state.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields[1].toLongLong());
    }
    qint64 total = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 up = it.value();
        for (int depth = 0; depth < 16 && up > 1 && up != self; ++depth)
            up = parents.value(up, 0);
        if (up != self)
            continue;
        std::ifstream status("/proc/" + std::to_string(it.key()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                total += std::stoll(line.substr(6));
        }
    }
    return total;
}

// The helper: the page of the file exported to PDF as the viewer exports it, the peak of this process and of
// every one of the page engine on stdout, in kB.
// With a `printDpi`, that PDF is then painted onto a printer as the viewer prints a long page to one: a PDF
// printer at `printDpi` (600, a common printer's resolution, unless told) stands in for it.
int PdfPeakHelper(const QString& file, const QString& pdf, int printDpi = 0)
{
    QString page, error;
    if (!BuildOnce(file, page, error))
        Bench::Fail(error);
    if (!HoldsItsRows(page, kPdfRows))
        Bench::Fail(u"the page lacks a row it shows"_s);
    TPdfPageSettings sheet;
    sheet.orientation = 1;
    sheet.pageNumberText = u"УПД  стр. %d из %d "_s;
    // The engine's processes come and go: their sum is sampled while the export runs.
    qint64 children = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&children] { children = std::max(children, ChildrenKb()); });
    sampler.start(50);
    bool ok = false;
    {
        THtml2Pdf job;
        QEventLoop loop;
        QObject::connect(&job, &THtml2Pdf::finished, &loop, [&](bool written, const QString& why) {
            ok = written;
            error = why;
            loop.quit();
        });
        // The page stays, as the viewer keeps the page it shows.
        if (!job.start(page, pdf, sheet))
            Bench::Fail(u"the export did not start"_s);
        loop.exec();
    }
    if (!ok)
        Bench::Fail(error);
    if (printDpi > 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf + u".printed.pdf"_s);
        printer.setResolution(printDpi);
        printer.setPageOrientation(QPageLayout::Landscape);
        TPdfOnPrinter job(printer);
        QEventLoop loop;
        QObject::connect(&job, &TPdfOnPrinter::finished, &loop, [&](bool printed, const QString& why) {
            ok = printed;
            error = why;
            loop.quit();
        });
        job.start(pdf);
        loop.exec();
        if (!ok)
            Bench::Fail(error);
    }
    const qint64 total = PeakKb() + children;
    if (qEnvironmentVariableIsSet("QV_BENCH_DEBUG"))
        std::fprintf(stderr, "this process %lld kB, the engine's %lld kB\n", static_cast<long long>(PeakKb()),
            static_cast<long long>(children));
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}

double PeakMbOfPdf(const QString& file, const QString& pdf, int printDpi = 0)
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(),
        printDpi > 0 ? QStringList {u"--print-peak-of"_s, file, pdf, QString::number(printDpi)}
                     : QStringList {u"--pdf-peak-of"_s, file, pdf});
    if (!helper.waitForFinished(-1) || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        Bench::Fail(u"the helper that exports the PDF ended with status %1"_s.arg(helper.exitCode()));
    bool number = false;
    const qint64 kb = QString::fromLatin1(helper.readAllStandardOutput()).trimmed().toLongLong(&number);
    if (!number || kb <= 0 || !QFileInfo(pdf).isFile())
        Bench::Fail(u"the helper told no peak or wrote no PDF"_s);
    return double(kb) / 1024.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int run()
{
    const QStringList args = QCoreApplication::arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 5000;
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    const int peakRows = args.size() > 3 ? args[3].toInt() : 200000;
    const int printDpi = args.size() > 4 ? args[4].toInt() : 600;
    if (rows <= 0 || runs <= 0 || peakRows <= 0 || printDpi <= 0)
        Bench::Fail(u"usage: bench-render2020 [rows=5000] [runs=7] [peak-rows=200000] [print-dpi=600]"_s);

    // A private program folder with the shipped templates in it (the helper takes it over).
    QTemporaryDir home;
    qputenv("QUILLVANE_HOME", home.path().toLocal8Bit());
    QDir().mkpath(home.filePath(u"Templates"_s));
    for (const QString& name : {u"NSCHFDOPPR.cpl"_s, u"NSCHFDOPPR.table.cpl"_s}) {
        if (!QFile::copy(
                QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s + name, home.filePath(u"Templates/"_s + name)))
            Bench::Fail(u"no template "_s + name);
    }
    int status = 0;
    {
        const QString file = WriteDocument(home.path(), rows);
        std::vector<double> ours, floor;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            QString page, error;
            if (!BuildOnce(file, page, error))
                Bench::Fail(error);
            ours.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (!HoldsItsRows(page, rows)) {
                std::fprintf(stderr, "bench-render2020: the page of %d rows lacks a row it shows\n", rows);
                status = 1;
            }

            clock.restart();
            if (Floor(QFile::encodeName(file)) <= 0)
                Bench::Fail(u"the floor visited nothing"_s);
            floor.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        QFile::remove(file);
        const double o = Median(ours);
        const double f = Median(floor);
        Bench::Line(QString::asprintf("render2020-%d-rows: %.2f vs %.2f ms = %.2fx", rows, o, f, o / f));
    }
    {
        const QString folder = home.filePath(u"peak"_s);
        QDir().mkpath(folder);
        const QString file = WriteDocument(folder, peakRows);
        const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
        const double peak = PeakMbOfBuilding(file);
        Bench::Line(QString::asprintf(
            "render2020-peak-%d: %.1f vs %.1f MB = %.2fx", peakRows, peak, fileMb, peak / std::max(fileMb, 0.01)));
    }
    {
        const QString folder = home.filePath(u"pdf"_s);
        QDir().mkpath(folder);
        const QString file = WriteDocument(folder, kPdfRows);
        const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
        const double peak = PeakMbOfPdf(file, folder + u"/page.pdf"_s);
        Bench::Line(QString::asprintf("render2020-pdf-%lld-peak: %.1f vs %.1f MB = %.2fx",
            static_cast<long long>(TShownRows::kRows), peak, fileMb, peak / std::max(fileMb, 0.01)));
        const double printed = PeakMbOfPdf(file, folder + u"/printed.pdf"_s, printDpi);
        Bench::Line(QString::asprintf("render2020-print-%lld-peak: %.1f vs %.1f MB = %.2fx",
            static_cast<long long>(TShownRows::kRows), printed, fileMb, printed / std::max(fileMb, 0.01)));
    }
    return status;
}

// A peak helper runs alone under the application its page engine wants, made after the engine's settings.
template <class App, class Work> int RunPeakHelper(int& argc, char** argv, const char* title, Work work)
{
    PrepareHeadlessPageEngine();
    App app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    Bench::Options helper;
    helper.needsLines = false;
    return Bench::Run(
        title, [&args, &work] { return work(args); }, helper);
}

} // namespace

int main(int argc, char** argv)
{
    // The PDF helper runs the page engine, which wants a GUI application made after these settings.
    if (argc == 4 && std::string(argv[1]) == "--pdf-peak-of") {
        return RunPeakHelper<QGuiApplication>(argc, argv, "bench-render2020 --pdf-peak-of",
            [](const QStringList& args) { return PdfPeakHelper(args[2], args[3]); });
    }
    if (argc == 5 && std::string(argv[1]) == "--print-peak-of") {
        return RunPeakHelper<QApplication>(argc, argv, "bench-render2020 --print-peak-of",
            [](const QStringList& args) { return PdfPeakHelper(args[2], args[3], args[4].toInt()); });
    }
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == u"--peak-of"_s) {
        const QString file = args[2];
        Bench::Options helper;
        helper.needsLines = false;
        return Bench::Run(
            "bench-render2020 --peak-of", [&file] { return PeakHelper(file); }, helper);
    }
    return Bench::Run("bench-render2020", run);
}
