// Opening a document in the viewer, from the open request (the double click on the list's row) to the
// finished page, against the floor of loading the same finished page into a bare page of the same web engine
// shown at the same size. One УПД 5.01, one 2020 УПД and one TORG-12 5.01, each of `rows` goods rows, stored
// with their signatures as the incoming road stores them, among `documents` other list rows:
//
//   bench-open [rows=100] [runs=5] [documents=0]
//
// Each kind prints two lines: its first open after the start (the viewer's web engine warmed as the program
// warms it, after the list's first rows), against the bare page's first load (its renderer started before,
// as the program starts its spare page's); and the median of the later opens, against the median of the bare
// page's later loads. Ours and the floor run in turns. A page that lacks the last goods row makes the exit
// status 1.

#include "BenchRun.h"
#include "Cp1251.h"
#include "DocsRows.h"
#include "DocumentWindows.h"
#include "ProgramServices.h"
#include "ProgramViews.h"
#include "RunLock.h"
#include "SafeWebPage.h"
#include "StandinSigner.h"
#include "TDatabase.h"
#include "TFrm_DocViewer.h"
#include "TFrm_Exchange.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Files.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lets the event loop run until `done` holds; false after `ms`.
bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture with its first goods row repeated `rows` times, numbered afresh, under a GUID of its own.
struct Made
{
    QString kind;
    DocKind type;
    QString file;
    QString guid;
};

Made make(const QString& folder, const QString& kind, DocKind type, const QString& fixture, const QString& item,
    const QString& number, int rows)
{
    QString text = Cp1251::decode(readFile(QStringLiteral(QV_SOURCE_DIR) + fixture));
    if (text.isEmpty())
        Bench::Fail(u"no fixture "_s + fixture);
    const qsizetype first = text.indexOf(u'<' + item + u' ');
    const QString close = u"</"_s + item + u'>';
    const qsizetype firstEnd = text.indexOf(close, first);
    const qsizetype lastEnd = text.lastIndexOf(close);
    if (first < 0 || firstEnd < 0)
        Bench::Fail(u"no goods row in "_s + fixture);
    const QString pattern = text.mid(first, firstEnd + close.size() - first);
    QString items;
    for (int i = 0; i < rows; ++i)
        items += QString(pattern).replace(
            QRegularExpression(number + u"=\"\\d+\""_s), number + u"=\""_s + QString::number(i + 1) + u'"');
    text = text.left(first) + items + text.mid(lastEnd + close.size());
    Made made;
    made.kind = kind;
    made.type = type;
    const QString name = QFileInfo(fixture).completeBaseName();
    // The fixture's own GUID ends its name; the name keeps its form with a new one.
    const qsizetype cut = name.lastIndexOf(u'_');
    made.guid = Get_Guid();
    const QString oldGuid = name.mid(cut + 1);
    text.replace(oldGuid, made.guid);
    made.file = folder + name.left(cut + 1) + made.guid + u".xml"_s;
    QString error;
    if (!Save_Bytes(Cp1251::encode(text), made.file, error))
        Bench::Fail(error);
    return made;
}

QByteArray signatureOf(const QString& file)
{
    static const std::unique_ptr<StandinSigner> signer = [] {
        StandinSigner::CertificateOptions options;
        options.subject = {{u"2.5.4.3"_s, u"ООО \"Вектор-Снаб\""_s}, {u"2.5.4.4"_s, u"Соколова"_s},
            {u"2.5.4.42"_s, u"Анна Петровна"_s}, {u"1.2.643.100.4"_s, u"7701234567"_s}};
        QString error;
        auto created = StandinSigner::Create(options, error);
        if (!created)
            Bench::Fail(error);
        return created;
    }();
    StandinSigner::SignOptions options;
    options.usage = u"1.2.643.6.3.1.4"_s;
    QString error;
    const QByteArray signature = signer->Sign(readFile(file), options, error);
    if (signature.isEmpty())
        Bench::Fail(error);
    return signature;
}

// Stores the document with a detached signature as the incoming road does.
void store(TProgramServices& program, const Made& made, const QDateTime& sent)
{
    TDocument d;
    DocumentClear(d);
    d.FilePath = made.file;
    d.FILENAME = QFileInfo(made.file).fileName();
    d.FILEGUID = made.guid;
    d.FILETYPE = made.type;
    d.FILESIZE = FSizeX64(made.file);
    d.FILESHA1 = File_SHA1_s(made.file);
    d.ID_AUTHOR = u"2VQ2002"_s;
    d.ID_RECIPIENT = u"2VQ1001"_s;
    d.ID_STATUS = 5;
    d.DT_SEND = sent;
    TDocument sig = DetachedSignatureRow(d);
    sig.FilePath = made.file + u".sig"_s;
    QString error;
    if (!Save_Bytes(signatureOf(made.file), sig.FilePath, error))
        Bench::Fail(error);
    sig.FILESIZE = FSizeX64(sig.FilePath);
    if (!program.Store.DB_ImportFile(d, sig, error))
        Bench::Fail(error);
}

TFrm_DocViewer* shownViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = qobject_cast<TFrm_DocViewer*>(w); v && v->isVisible())
            return v;
    }
    return nullptr;
}

int run()
{
    const QStringList args = QCoreApplication::arguments();
    const int rows = args.size() > 1 ? std::max(1, args[1].toInt()) : 100;
    const int runs = args.size() > 2 ? std::max(2, args[2].toInt()) : 5;
    const int documents = args.size() > 3 ? std::max(0, args[3].toInt()) : 0;

    QTemporaryDir home;
    qputenv("QUILLVANE_HOME", home.path().toUtf8());
    const QString folder = home.path() + u"/"_s;
    QDir().mkpath(folder + u"Templates"_s);
    QDir().mkpath(folder + u"in"_s);
    for (QDirIterator it(QStringLiteral(QV_SOURCE_DIR) + u"/Templates"_s, QDir::Files); it.hasNext();) {
        const QString from = it.next();
        if (!QFile::copy(from, folder + u"Templates/"_s + QFileInfo(from).fileName()))
            Bench::Fail(u"the templates cannot be copied"_s);
    }

    // As the program does: the services, the data module on them, and the main window with the viewing
    // dispatch and the document windows made on it.
    auto services = std::make_unique<TProgramServices>();
    auto dm = std::make_unique<TDM>(*services);
    dm->TM_OnStart.stop();
    services->Own.IDUsers = u"'2vq1001'"_s;
    QString error;
    if (!services->Database.Connect(error))
        Bench::Fail(error);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (documents > 0) {
        QList<DocsRow> filler;
        for (int i = 0; i < documents; ++i) {
            DocsRow r;
            r.sent = now.addSecs(-3600 - i);
            r.recipient = u"2VQ1001"_s;
            filler << r;
            if (filler.size() == 50000 || i == documents - 1) {
                if (!InsertDocsRows(services->Database.dbMain(), filler, error))
                    Bench::Fail(error);
                filler.clear();
            }
        }
    }
    const QList<Made> made = {
        make(folder + u"in/"_s, u"upd501"_s, DocKind::FromStored(21),
            u"/documents/tests/data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s,
            u"СведТов"_s, u"НомСтр"_s, rows),
        make(folder + u"in/"_s, u"upd2020"_s, DocKind::FromStored(161),
            u"/documents/tests/data/ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml"_s,
            u"СведТов"_s, u"НомСтр"_s, rows),
        make(folder + u"in/"_s, u"torg12"_s, DocKind::FromStored(58), u"/formats/tests/data/DP_TOVTORGPR_seller.xml"_s,
            u"СвТов"_s, u"НомТов"_s, rows),
    };
    for (int i = 0; i < made.size(); ++i)
        store(*services, made[i], now.addSecs(-i));
    // The indexes the program's first start builds: the open looks for the signatures and answers by parent.
    TDM::CreateIndexs(services->Store);

    auto window = std::make_unique<TFrm_Exchange>(
        *dm, *services, TRunLock(), TMainWindowParts {&MakeDocumentWindows, &WarmUpViewersSoon});
    window->resize(1400, 820);
    window->show();
    window->UpdateDocs(0);
    if (!waitFor([&] { return !dm->DocumentListRunning() && dm->qEDO_Docs.RecordCount() > 0; }))
        Bench::Fail(u"no list"_s);
    // The user's first double click comes a moment after the rows are shown, as the engine warms.
    waitFor([] { return false; }, 2000);

    QWebEngineView bare;
    bare.resize(1200, 765);
    bare.show();
    bool bareLoaded = false;
    QObject::connect(&bare, &QWebEngineView::loadFinished, &bare, [&bareLoaded](bool) { bareLoaded = true; });
    // The bare page gets its renderer started before the first measured load, as the program starts its
    // spare page's: the first lines compare the first document's load, not a process start on one side.
    bare.setHtml(u"<html><body></body></html>"_s);
    if (!waitFor([&bareLoaded] { return bareLoaded; }))
        Bench::Fail(u"the bare page did not start"_s);

    int status = 0;
    struct Times
    {
        std::vector<double> ours, floor;
        // Until the open's own work had ended: the export, the page built and handed to the engine, the
        // window shown, the viewed mark and the list's reload started.
        std::vector<double> exported;
    };
    std::vector<Times> times(made.size());
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < made.size(); ++k) {
            if (!dm->qEDO_Docs.LocateGuid(made[k].guid))
                Bench::Fail(u"the document is not listed: "_s + made[k].kind);
            QElapsedTimer clock;
            double exported = -1;
            // Found once the open has ended, so that the wait costs the main thread no more than the
            // floor's does (a look through every window each turn did).
            QPointer<TFrm_DocViewer> shown;
            const QMetaObject::Connection opened
                = QObject::connect(window.get(), &TFrm_Exchange::documentOpened, window.get(), [&] {
                      exported = clock.nsecsElapsed() / 1e6;
                      shown = shownViewer();
                  });
            clock.start();
            window->EDOGridDblClick();
            if (!waitFor([&shown] { return shown && shown->PageLoaded(); }))
                Bench::Fail(u"the viewer did not show "_s + made[k].kind);
            times[k].ours.push_back(clock.nsecsElapsed() / 1e6);
            QObject::disconnect(opened);
            times[k].exported.push_back(exported);
            TFrm_DocViewer* viewer = shown;
            const QString html = viewer->HTMLText;
            const QSize pageSize = viewer->View()->size();
            if (!html.contains(u">"_s + QString::number(rows) + u"<"_s)) {
                std::fprintf(stderr, "bench-open: the %s page lacks row %d\n", made[k].kind.toUtf8().constData(), rows);
                status = 1;
            }
            viewer->close();
            // The list reload that follows an open ends before the next one.
            waitFor([&] { return !dm->DocumentListRunning(); });

            // The bare page is laid out at the size the viewer's page had.
            if (bare.size() != pageSize) {
                bare.resize(pageSize);
                waitFor([] { return false; }, 100);
            }
            bareLoaded = false;
            clock.restart();
            // What the viewer's page was given: the page with the style every shown page gets.
            bare.setHtml(SafeWebPage::WithPageStyle(html));
            if (!waitFor([&bareLoaded] { return bareLoaded; }))
                Bench::Fail(u"the bare page did not load"_s);
            times[k].floor.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    for (int k = 0; k < made.size(); ++k) {
        const double o = times[k].ours.front(), f = times[k].floor.front();
        Bench::Line(QString::asprintf(
            "open-%s-%d-rows-first: %.2f vs %.2f ms = %.2fx", made[k].kind.toUtf8().constData(), rows, o, f, o / f));
        const std::vector<double> laterOurs(times[k].ours.begin() + 1, times[k].ours.end());
        const std::vector<double> laterFloor(times[k].floor.begin() + 1, times[k].floor.end());
        const double lo = median(laterOurs), lf = median(laterFloor);
        std::printf("open-%s: the open's own work done by %.2f ms at the first open, %.2f ms later\n",
            made[k].kind.toUtf8().constData(), times[k].exported.front(),
            median(std::vector<double>(times[k].exported.begin() + 1, times[k].exported.end())));
        Bench::Line(QString::asprintf(
            "open-%s-%d-rows: %.2f vs %.2f ms = %.2fx", made[k].kind.toUtf8().constData(), rows, lo, lf, lo / lf));
    }
    std::fflush(stdout);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    dm.reset();
    services.reset();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return Bench::Run("bench-open", run);
}
