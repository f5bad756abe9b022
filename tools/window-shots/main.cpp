// window-shots: pictures of the program's windows with documents in them, and the time the list takes.
//
//   window-shots shots OUTDIR SELLER.xml BUYER.xml
//       A program folder of its own (OUTDIR/home) with the templates beside the program, a database with a
//       few dozen УПД 5.01 made from the seller title (some answered with the buyer title), the main window
//       with the inbox and the viewer with one УПД and its linked documents: OUTDIR/main.png,
//       OUTDIR/viewer.png, OUTDIR/viewer-linked.png.
//   window-shots open OUTDIR SELLER.xml BUYER.xml [N=5]
//       The same program folder and database, then, two seconds after the list's rows (as a user's first
//       click comes), N documents of the inbox opened one after another as the double click opens them,
//       each timed from the click: "OPEN n: page <ms> ms (viewer asked for at
//       <ms> ms)", the first number until the viewer's page has loaded, the second until the export had
//       ended and the viewer was asked for.
//   window-shots measure COUNT [OUTDIR]
//       COUNT list rows in a fresh database, then the program's start as the program runs it: the time from
//       the data module's creation to the first rows painted in the list, printed as
//       "FIRST ROWS <ms> ms for <COUNT> documents".
//   window-shots damaged OUTDIR
//       A database of a few thousand rows cut to half (its header intact) and a document waiting in the
//       CF2 folder, then the program's start: the window that tells of the damaged database is taken as
//       OUTDIR/damaged.png and its text printed, the main window with its status bar as OUTDIR/damaged-main.png,
//       with how many packets still wait in CF2 after the turns.
//   window-shots orphan OUTDIR BUYER.xml
//       A buyer's title whose seller title is not stored, opened from the main window as the double click
//       opens it: the box that says why it has no page is taken as OUTDIR/orphan-box.png and its text
//       printed, then the card that follows as OUTDIR/orphan-card.png.
//
// Runs offscreen (QT_QPA_PLATFORM is set to "offscreen" when unset).

#include "AppPaths.h"
#include "AwpStandin.h"
#include "Cp1251.h"
#include "DocKinds.h"
#include "DocsRows.h"
#include "DocumentWindows.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "HeadlessPageEngine.h"
#include "ProgramServices.h"
#include "ProgramViews.h"
#include "RunLock.h"
#include "SampleDocuments.h"
#include "StandinSigner.h"
#include "TDatabase.h"
#include "TDocGridModel.h"
#include "TFrm_DocViewer.h"
#include "TFrm_Exchange.h"
#include "TFrm_MessageDlg.h"
#include "TWidgetNotifier.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void Say(const QString& text)
{
    std::fputs((text + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int Usage()
{
    Say(u"usage: window-shots shots|open OUTDIR SELLER.xml BUYER.xml [N] | window-shots measure COUNT [OUTDIR] | "
        u"window-shots damaged OUTDIR | window-shots orphan OUTDIR BUYER.xml"_s);
    return 2;
}

// Runs `then` once `done` holds, looking every 20 ms; gives up with `failed` after `ms`.
void When(std::function<bool()> done, std::function<void()> then, const QString& what, int ms = 60000)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        if (done()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            then();
        } else if (clock->elapsed() > ms) {
            timer->stop();
            Say(u"Не дождались: "_s + what);
            QCoreApplication::exit(1);
        }
    });
    timer->start(20);
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::remove(to + u'/' + name);
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    }
    return true;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture's seller title made into another document: its own GUID, number, date and parties.
struct Made
{
    QString file;
    QString guid;
};

const QString kFixtureSellerGuid = u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s;
const QString kFixtureBuyerGuid = u"6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s;

Made MakeDocument(const QString& folder, const QString& sellerText, const QString& kind, int n, const QDate& date,
    const QString& supplier, const QString& sender)
{
    Made made;
    made.guid = Get_Guid();
    QString text = sellerText;
    text.replace(kFixtureSellerGuid, made.guid);
    text.replace(u"20240315"_s, date.toString(u"yyyyMMdd"_s));
    text.replace(u"15.03.2024"_s, date.toString(u"dd.MM.yyyy"_s));
    text.replace(u"УТ-0157"_s, u"УТ-"_s + QString::number(1000 + n));
    text.replace(u"Функция=\"СЧФДОП\""_s, u"Функция=\""_s + kind + u'"');
    text.replace(u"ООО &quot;Северная Звезда&quot;"_s, supplier);
    text.replace(u"2VQ1001"_s, sender);
    const QString name
        = u"ON_SCHFDOPPR_2VQ2002_"_s + sender + u'_' + date.toString(u"yyyyMMdd"_s) + u'_' + made.guid + u".xml"_s;
    made.file = folder + name;
    QString error;
    if (!Save_Bytes(Cp1251::encode(text), made.file, error))
        Say(error);
    return made;
}

// A detached GOST signature of the file by one test signer of the stand-in, as the workstation delivers it.
QByteArray SignatureOf(const QString& file, QString& error)
{
    static const std::unique_ptr<StandinSigner> signer = [&error] {
        StandinSigner::CertificateOptions options;
        options.subject = {{u"2.5.4.3"_s, u"ООО \"Вектор-Снаб\""_s}, {u"2.5.4.4"_s, u"Соколова"_s},
            {u"2.5.4.42"_s, u"Анна Петровна"_s}, {u"2.5.4.12"_s, u"Генеральный директор"_s},
            {u"1.2.643.100.4"_s, u"7701234567"_s}};
        return StandinSigner::Create(options, error);
    }();
    QFile in(file);
    if (!signer || !in.open(QIODevice::ReadOnly))
        return {};
    StandinSigner::SignOptions options;
    options.usage = u"1.2.643.6.3.1.4"_s;
    return signer->Sign(in.readAll(), options, error);
}

// Stores a document with a detached signature as the incoming road does.
bool Import(TProgramServices& program, const QString& file, const QString& guid, DocKind type, const QDateTime& sent,
    const QString& sender, const QString& parentGuid = {}, DocKind parentType = {})
{
    TDocument d;
    DocumentClear(d);
    d.FilePath = file;
    d.FILENAME = QFileInfo(file).fileName();
    d.FILEGUID = guid;
    d.FILETYPE = type;
    d.FILESIZE = FSizeX64(file);
    d.FILESHA1 = File_SHA1_s(file);
    const bool answer = DocKinds::IsAnswer(type);
    d.ID_AUTHOR = answer ? u"2VQ2002"_s : sender;
    d.ID_RECIPIENT = answer ? sender : u"2VQ2002"_s;
    d.ID_STATUS = DocKinds::AwaitsAnswer(type) ? DocStatus::AwaitingAnswer : DocStatus::Stored;
    d.DT_SEND = sent;
    d.PARENTFILEGUID = parentGuid;
    d.PARENTFILETYPE = parentType;
    TDocument sig = DetachedSignatureRow(d);
    sig.FilePath = file + u".sig"_s;
    QString error;
    const QByteArray signature = SignatureOf(file, error);
    if (signature.isEmpty() || !Save_Bytes(signature, sig.FilePath, error)) {
        Say(error);
        return false;
    }
    sig.FILESIZE = FSizeX64(sig.FilePath);
    if (!program.Store.DB_ImportFile(d, sig, error)) {
        Say(error);
        return false;
    }
    return true;
}

bool Grab(QWidget* widget, const QString& file)
{
    const bool ok = widget->grab().save(file);
    Say((ok ? u""_s : u"Не удалось сохранить "_s) + file);
    return ok;
}

TFrm_DocViewer* ShownViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = qobject_cast<TFrm_DocViewer*>(w); v && v->isVisible())
            return v;
    }
    return nullptr;
}

// ---- shots ------------------------------------------------------------------------------------------

struct Shots
{
    QString out;
    std::unique_ptr<TProgramServices> services;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFrm_Exchange> window;
};

void OpenInTurn(std::shared_ptr<Shots> shots, int row, int count, QElapsedTimer* clock);

// Runs the event loop to its end, then lets the window (with the documents' windows) go before the data
// module and the services it shows, in the reverse of their making.
int RunAndRelease(QApplication& app, Shots& shots)
{
    const int rc = app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shots.window.reset();
    shots.dm.reset();
    shots.services.reset();
    return rc;
}

// A home of the program's own under the shots' folder, empty but for the incoming folder and the templates
// the program has beside it; false when there are none to copy.
bool MakeHome(const QString& home)
{
    QDir(home).removeRecursively();
    QDir().mkpath(home + u"in"_s);
    qputenv("QUILLVANE_HOME", home.toLocal8Bit());
    if (!CopyFolder(QCoreApplication::applicationDirPath() + u"/Templates"_s, home + u"Templates"_s)) {
        Say(u"Нет шаблонов рядом с программой"_s);
        return false;
    }
    return true;
}

// As the program does, in a home of its own made anew: the services, and the data module on them, with the
// database open; its start timer is stopped, the shots open what they show themselves. Null when the home
// cannot be made or the database cannot be opened.
std::shared_ptr<Shots> StartShots(const QString& out, const QString& home)
{
    if (!MakeHome(home))
        return nullptr;
    auto shots = std::make_shared<Shots>();
    shots->out = out;
    shots->services = std::make_unique<TProgramServices>();
    shots->dm = std::make_unique<TDM>(*shots->services);
    shots->dm->TM_OnStart.stop();
    shots->services->Own.IDUsers = u"'2vq2002'"_s;
    QString error;
    if (!shots->services->Database.Connect(error)) {
        Say(error);
        return nullptr;
    }
    return shots;
}

constexpr int kFirstClickMs = 2000;

// `opens` > 0: no pictures; that many documents of the list are opened one after another, each timed from
// the double click to the viewer's finished page, and the times printed.
int RunShots(QApplication& app, const QString& out, const QString& sellerFile, const QString& buyerFile, int opens = 0)
{
    const QString home = out + u"/home/"_s;
    const QString seller = Cp1251::decode(ReadFile(sellerFile));
    const QByteArray buyer = ReadFile(buyerFile);
    if (seller.isEmpty() || buyer.isEmpty()) {
        Say(u"Не найдены файлы документов"_s);
        return Usage();
    }

    const std::shared_ptr<Shots> shots = StartShots(out, home);
    if (!shots)
        return 1;
    TProgramServices& program = *shots->services;
    TDM& dm = *shots->dm;
    QString error;
    const QStringList suppliers = {u"ООО &quot;Северная Звезда&quot;"_s, u"АО &quot;Уральский завод&quot;"_s,
        u"ООО &quot;Поставщик &amp; Ко&quot;"_s, u"ИП Смирнов О. П."_s, u"ООО &quot;Торговый дом Восток&quot;"_s};
    const QStringList senders = {u"2VQ1001"_s, u"2VQ1002"_s, u"2VQ1003"_s, u"2VQ1004"_s, u"2VQ1005"_s};
    // The participants directory names the organisations, as the workstation program's directory does.
    const QStringList organisations = {u"ООО \"Северная Звезда\""_s, u"АО \"Уральский завод\""_s,
        u"ООО \"Поставщик & Ко\""_s, u"ИП Смирнов О. П."_s, u"ООО \"Торговый дом Восток\""_s};
    {
        FbTransaction tr(program.Database.dbMain());
        FbStatement st(program.Database.dbMain());
        if (!tr.start(error)
            || !st.prepare(tr, u"INSERT INTO USERS (ID_USER, ORGANIZATION) VALUES (:ID, :ORG)"_s, error))
            Say(error);
        for (int i = 0; i < senders.size(); ++i) {
            st.bind(u"ID"_s, senders[i]);
            st.bind(u"ORG"_s, organisations[i]);
            if (!st.execute(tr, error))
                Say(error);
        }
        st.bind(u"ID"_s, u"2VQ2002"_s);
        st.bind(u"ORG"_s, u"ООО \"Лесная Поляна\""_s);
        if (!st.execute(tr, error) || !tr.commit(error))
            Say(error);
    }
    for (const QString& folder : {u"Договоры 2024"_s, u"Акты сверки"_s, u"На оплату"_s})
        if (!program.Store.DB_FolderCreate(folder, error))
            Say(error);
    if (!program.Store.DB_GetFolders(dm.Folders, error))
        Say(error);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString shownGuid;
    for (int n = 0; n < 28; ++n) {
        const QString kind = n % 5 == 3 ? u"СЧФ"_s : (n % 7 == 5 ? u"ДОП"_s : u"СЧФДОП"_s);
        const DocKind type = DocKind::FromStored(kind == u"СЧФ"_s ? 20 : (kind == u"ДОП"_s ? 23 : 21));
        const QDateTime sent = now.addSecs(-n * 3 * 3600 - 600);
        const QString sender = senders[n % senders.size()];
        const Made made
            = MakeDocument(home + u"in/"_s, seller, kind, n, sent.date(), suppliers[n % suppliers.size()], sender);
        if (!Import(program, made.file, made.guid, type, sent, sender))
            return 1;
        // The older ones have been looked at.
        if (n > 6 && n % 3 != 0)
            if (!program.Store.DB_DocumentSetRead(made.guid, error))
                Say(error);
        // Every fourth УПД has the buyer's answer already.
        if (kind == u"СЧФДОП"_s && n % 4 == 2) {
            const QString answerGuid = Get_Guid();
            QString text = Cp1251::decode(buyer);
            text.replace(u"2VQ1001"_s, sender);
            text.replace(kFixtureSellerGuid, made.guid);
            text.replace(kFixtureBuyerGuid, answerGuid);
            const QString answer = home + u"in/ON_SCHFDOPPOK_"_s + sender + u"_2VQ2002_"_s
                + sent.date().toString(u"yyyyMMdd"_s) + u'_' + answerGuid + u".xml"_s;
            if (!Save_Bytes(Cp1251::encode(text), answer, error))
                Say(error);
            if (!Import(program, answer, answerGuid, DocKind::FromStored(22), sent.addSecs(1800), sender, made.guid,
                    DocKind::FromStored(21)))
                return 1;
            if (shownGuid.isEmpty())
                shownGuid = made.guid;
        }
    }

    shots->window = std::make_unique<TFrm_Exchange>(
        dm, program, TRunLock(), TMainWindowParts {&MakeDocumentWindows, &WarmUpViewersSoon});
    TFrm_Exchange& window = *shots->window;
    window.resize(1400, 820);
    window.show();
    window.UpdateDocs(0);
    if (opens > 0) {
        When([&dm] { return !dm.DocumentListRunning() && !dm.StatusRepairRunning() && dm.qEDO_Docs.RecordCount() > 0; },
            [shots, opens] {
                // The user's first double click comes a moment after the rows are shown.
                QTimer::singleShot(
                    kFirstClickMs, qApp, [shots, opens] { OpenInTurn(shots, 0, opens, new QElapsedTimer()); });
            },
            u"список документов"_s);
        return RunAndRelease(app, *shots);
    }
    When([&dm] { return !dm.DocumentListRunning() && dm.qEDO_Docs.RecordCount() > 0; },
        [shots, shownGuid] {
            TFrm_Exchange& window = *shots->window;
            TDM& dm = *shots->dm;
            // A row below the first one is current, as after the user's click.
            dm.qEDO_Docs.SetCurrentRow(1);
            Grab(&window, shots->out + u"/main.png"_s);
            dm.qEDO_Docs.LocateGuid(shownGuid);
            window.EDOGridDblClick();
            When([] { return ShownViewer() && ShownViewer()->PageLoaded(); },
                [shots] {
                    TFrm_DocViewer* viewer = ShownViewer();
                    viewer->resize(1400, 900);
                    // The page is painted a moment after it has loaded.
                    QTimer::singleShot(1500, qApp, [shots, viewer] {
                        Grab(viewer, shots->out + u"/viewer.png"_s);
                        viewer->btn_LinkedFilesClick();
                        When([viewer] { return !viewer->LinkedDocsLoading(); },
                            [shots, viewer] {
                                QTimer::singleShot(1000, qApp, [shots, viewer] {
                                    Grab(viewer, shots->out + u"/viewer-linked.png"_s);
                                    shots->window->close();
                                    QCoreApplication::exit(0);
                                });
                            },
                            u"связанные документы"_s);
                    });
                },
                u"окно просмотра"_s);
        },
        u"список документов"_s);
    return RunAndRelease(app, *shots);
}

// Opens the list's row `row` (of `count`), as the user's double click does, and prints how long the export
// took (until the viewer was asked for) and the page (until it had loaded); then the next one.
void OpenInTurn(std::shared_ptr<Shots> shots, int row, int count, QElapsedTimer* clock)
{
    if (row >= count || row >= shots->dm->qEDO_Docs.RecordCount()) {
        delete clock;
        shots->window->close();
        QCoreApplication::exit(0);
        return;
    }
    shots->dm->qEDO_Docs.SetCurrentRow(row);
    auto exported = std::make_shared<qint64>(-1);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = QObject::connect(shots->window.get(), &TFrm_Exchange::documentOpened, qApp, [clock, exported, connection] {
              *exported = clock->elapsed();
              QObject::disconnect(*connection);
          });
    clock->start();
    shots->window->EDOGridDblClick();
    When([] { return ShownViewer() && ShownViewer()->PageLoaded(); },
        [shots, row, count, clock, exported] {
            const qint64 page = clock->elapsed();
            Say(u"OPEN "_s + QString::number(row + 1) + u": page "_s + QString::number(page)
                + u" ms (viewer asked for at "_s + QString::number(*exported) + u" ms)"_s);
            ShownViewer()->close();
            // The list reload that follows an open is let finish first.
            When([shots] { return !shots->dm->DocumentListRunning(); },
                [shots, row, count, clock] { OpenInTurn(shots, row + 1, count, clock); }, u"список документов"_s);
        },
        u"окно просмотра"_s);
}

// ---- measure ----------------------------------------------------------------------------------------

bool SeedRows(const QString& home, int count)
{
    TDatabase db;
    db.SetFileName(home + u"EDO.FDB"_s);
    QString error;
    if (!db.Connect(error)) {
        Say(error);
        return false;
    }
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-qint64(count) * 60);
    QList<DocsRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        DocsRow r; // of DocsRow's default type, a 5.01 УПД seller title
        const bool incoming = i % 3 != 0;
        r.sent = first.addSecs(qint64(i) * 60);
        r.status = incoming ? 5 : 2;
        r.author = incoming ? u"2VQ1001"_s : u"2VQ2002"_s;
        r.recipient = incoming ? u"2VQ2002"_s : u"2VQ1001"_s;
        r.authorOrganization = u"ООО \"Северная Звезда\""_s;
        r.recipientOrganization = u"ООО \"Лесная Поляна\""_s;
        r.name = u"УПД (Продавец) № УТ-"_s + QString::number(i);
        r.number = u"УТ-"_s + QString::number(i);
        r.fileName = u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_"_s + r.guid + u".xml"_s;
        r.summa = u"12500.00"_s;
        r.viewed = i % 2 ? u"."_s : u" "_s;
        rows << r;
    }
    if (!InsertDocsRows(db.dbMain(), rows, error)) {
        Say(error);
        return false;
    }
    return true;
}

// Notes the first paint of the list's rows.
class FirstPaint : public QObject
{
public:
    std::function<void()> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted)
            painted();
        return QObject::eventFilter(watched, event);
    }
};

// One start of the program on the seeded database, timed from the data module's creation to the first
// painted rows of the list.
int StartOnce(QApplication& app, int count, const QString& run, bool measureSteps)
{
    QElapsedTimer clock;
    clock.start();
    auto program = std::make_unique<TProgramServices>();
    auto dm = std::make_unique<TDM>(*program);
    program->Own.IDUsers = u"'2vq2002'"_s;
    // The incoming check has no exchange folders here: once the start timer has armed it, it is stopped, and
    // only the list is measured.
    QObject::connect(&dm->TM_OnStart, &QTimer::timeout, dm.get(), [&dm] { dm->TM_DocsCheckNew.stop(); });
    auto window = std::make_unique<TFrm_Exchange>(*dm, *program, TRunLock());
    window->show();
    qint64 loaded = -1;
    qint64 shown = -1;
    FirstPaint watcher;
    window->Grid()->viewport()->installEventFilter(&watcher);
    // After the first rows: the filters of the tree and a sort by name, each timed from the click to the
    // list task's delivery, while the window goes on answering.
    struct Step
    {
        QString what;
        std::function<void()> click;
    };
    TFrm_Exchange* w = window.get();
    const QList<Step> steps = {
        {u"За неделю"_s, [w] { w->UpdateDocs(3); }},
        {u"На подпись"_s, [w] { w->UpdateDocs(4); }},
        {u"Исходящие"_s, [w] { w->UpdateDocs(5); }},
        {u"Удаленные"_s, [w] { w->UpdateDocs(10); }},
        {u"Входящие"_s, [w] { w->UpdateDocs(0); }},
        {u"Входящие по названию"_s, [w] { w->EDOGridTitleBtnClick(TDocGridModel::ColumnOf(u"DOCNAME"_s)); }},
    };
    int step = -1;
    QElapsedTimer stepClock;
    const auto nextStep = [&] {
        ++step;
        if (!measureSteps || step >= steps.size()) {
            QCoreApplication::exit(0);
            return;
        }
        stepClock.start();
        steps[step].click();
    };
    watcher.painted = [&] {
        if (shown < 0 && dm->qEDO_Docs.RecordCount() > 0) {
            shown = clock.elapsed();
            QTimer::singleShot(0, qApp, nextStep);
        }
    };
    QObject::connect(dm.get(), &TDM::documentListLoaded, window.get(), [&] {
        if (loaded < 0) {
            loaded = clock.elapsed();
            return;
        }
        if (step >= 0 && step < steps.size()) {
            Say(u"  "_s + steps[step].what + u": "_s + QString::number(stepClock.elapsed()) + u" ms"_s);
            QTimer::singleShot(0, qApp, nextStep);
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    limit.start(120000);
    const int rc = app.exec();
    Say(u"list task delivered at "_s + QString::number(loaded) + u" ms, "_s
        + QString::number(dm->qEDO_Docs.RecordCount()) + u" rows listed"_s);
    Say(u"FIRST ROWS "_s + QString::number(shown) + u" ms for "_s + QString::number(count) + u" documents ("_s + run
        + u')');
    window->close();
    window.reset();
    dm.reset();
    program.reset();
    return rc;
}

int RunMeasure(QApplication& app, int count, const QString& out)
{
    const QString home = (out.isEmpty() ? QDir::tempPath() + u"/window-shots-measure"_s : out) + u"/home/"_s;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("QUILLVANE_HOME", home.toLocal8Bit());
    // The workstation configuration names the own participant, as an installation's does.
    QElapsedTimer seeding;
    seeding.start();
    if (!SeedRows(home, count))
        return 1;
    Say(u"seeded "_s + QString::number(count) + u" rows in "_s + QString::number(seeding.elapsed()) + u" ms"_s);

    // The first start builds the two list indexes once; every later start finds them.
    int rc = 0;
    for (const QString& run : {u"first start"_s, u"next start"_s}) {
        rc = StartOnce(app, count, run, run == u"next start"_s);
        if (rc != 0)
            break;
    }
    return rc;
}

int RunDamaged(QApplication& app, const QString& out)
{
    const QString home = out + u"/damaged-home/"_s;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("QUILLVANE_HOME", home.toLocal8Bit());
    if (!SeedRows(home, 5000))
        return 1;
    QFile database(home + u"EDO.FDB"_s);
    const qint64 size = database.size();
    if (!database.resize(size / 2)) {
        Say(u"Не удалось укоротить базу"_s);
        return 1;
    }
    Say(u"EDO.FDB: "_s + QString::number(size) + u" -> "_s + QString::number(size / 2) + u" байт"_s);
    AwpStandin standin(home + u"exchange"_s);
    QString error;
    if (!standin.Setup(error) || !INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), AppPaths::IniFile())) {
        Say(error);
        return 1;
    }
    standin.SetRunning(true);
    QString guid;
    const QString document = WriteSampleDocument(home + u"source/"_s, 1, u"2VQ2002"_s, u"2VQ1001"_s, 6000, &guid);
    if (!standin.Deliver({document}, {}, {}, nullptr, error)) {
        Say(error);
        return 1;
    }
    const auto waiting = [&standin] {
        QStringList packets;
        File_Search(standin.CF2Dir(), u"*.CF2"_s, packets);
        return packets.size();
    };

    auto program = std::make_unique<TProgramServices>();
    auto dm = std::make_unique<TDM>(*program);
    auto window = std::make_unique<TFrm_Exchange>(*dm, *program, TRunLock());
    program->Notices.SetNotifier(std::make_unique<TWidgetNotifier>(window.get()));
    window->show();
    int rc = 1;
    const auto messageWindow = []() -> TFrm_MessageDlg* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TFrm_MessageDlg*>(w);
            if (dialog && dialog->isVisible() && dialog->MsgText->toPlainText().contains(u"повреждена"_s))
                return dialog;
        }
        return nullptr;
    };
    When([&] { return messageWindow() != nullptr; },
        [&] {
            TFrm_MessageDlg* dialog = messageWindow();
            // The turns of the next minute: no window more, and the packet stays where it is.
            QTimer::singleShot(65000, qApp, [&, dialog] {
                int windows = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    windows += qobject_cast<TFrm_MessageDlg*>(w) && w->isVisible() ? 1 : 0;
                const QString png = out + u"/damaged.png"_s;
                dialog->grab().save(png);
                Say(png);
                const QString mainPng = out + u"/damaged-main.png"_s;
                window->grab().save(mainPng);
                Say(mainPng);
                Say(u"Текст окна:\n"_s + dialog->MsgText->toPlainText());
                Say(u"Строка состояния: "_s + window->StatusPanelText(0) + u" | "_s + window->StatusPanelText(1)
                    + u" | "_s + window->StatusPanelText(2) + u" | "_s + window->StatusPanelText(3));
                Say(u"Окон сообщений: "_s + QString::number(windows) + u", пакетов в CF2: "_s
                    + QString::number(waiting()) + u", проверка идёт: "_s + (dm->CheckRunning() ? u"да"_s : u"нет"_s)
                    + u", таймер проверки: "_s + (dm->TM_DocsCheckNew.isActive() ? u"взведён"_s : u"остановлен"_s));
                rc = windows == 1 && waiting() == 1 ? 0 : 1;
                QCoreApplication::exit(rc);
            });
        },
        u"окно о повреждённой базе"_s, 120000);
    rc = app.exec();
    program->Notices.SetNotifier(nullptr);
    window.reset();
    dm.reset();
    program.reset();
    return rc;
}

int RunOrphan(QApplication& app, const QString& out, const QString& buyerFile)
{
    const QString home = out + u"/orphan-home/"_s;
    const QByteArray buyer = ReadFile(buyerFile);
    if (buyer.isEmpty())
        return Usage();
    const std::shared_ptr<Shots> shots = StartShots(out, home);
    if (!shots)
        return 1;
    TProgramServices& program = *shots->services;
    TDM& dm = *shots->dm;
    QString error;
    const QString guid = Get_Guid();
    const QString answer = home + u"in/"_s + QFileInfo(buyerFile).fileName();
    if (!Save_Bytes(buyer, answer, error)
        || !Import(program, answer, guid, DocKind::FromStored(22), QDateTime::currentDateTimeUtc(), u"2VQ1001"_s,
            Get_Guid(), DocKind::FromStored(21))) {
        Say(error);
        return 1;
    }
    shots->window = std::make_unique<TFrm_Exchange>(
        dm, program, TRunLock(), TMainWindowParts {&MakeDocumentWindows, &WarmUpViewersSoon});
    TFrm_Exchange& window = *shots->window;
    window.resize(1400, 820);
    window.show();
    window.UpdateDocs(-1, u"where (a.FILEGUID = :G)"_s, {{u"G"_s, guid.toUpper()}});
    const auto box = []() -> QMessageBox* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                return b;
        }
        return nullptr;
    };
    When([&dm] { return !dm.DocumentListRunning() && dm.qEDO_Docs.RecordCount() > 0; },
        [shots, box] {
            shots->window->EDOGridDblClick();
            When([box] { return box() != nullptr; },
                [shots, box] {
                    QTimer::singleShot(500, qApp, [shots, box] {
                        QMessageBox* b = box();
                        Grab(b, shots->out + u"/orphan-box.png"_s);
                        Say(u"Текст окна:\n"_s + b->text());
                        b->accept();
                        QTimer::singleShot(1500, qApp, [shots] {
                            for (QWidget* w : QApplication::topLevelWidgets()) {
                                if (w->isVisible() && w != shots->window.get())
                                    Grab(w, shots->out + u"/orphan-card.png"_s);
                            }
                            shots->window->close();
                            QCoreApplication::exit(0);
                        });
                    });
                },
                u"окно с ошибкой"_s);
        },
        u"список документов"_s);
    return RunAndRelease(app, *shots);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessPageEngine();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == u"shots"_s)
        return RunShots(app, QFileInfo(args[1]).absoluteFilePath(), args[2], args[3]);
    if ((args.size() == 4 || args.size() == 5) && args[0] == u"open"_s)
        return RunShots(app, QFileInfo(args[1]).absoluteFilePath(), args[2], args[3],
            args.size() == 5 ? qMax(1, args[4].toInt()) : 5);
    if (args.size() == 3 && args[0] == u"orphan"_s)
        return RunOrphan(app, QFileInfo(args[1]).absoluteFilePath(), args[2]);
    if (args.size() == 2 && args[0] == u"damaged"_s)
        return RunDamaged(app, QFileInfo(args[1]).absoluteFilePath());
    if ((args.size() == 2 || args.size() == 3) && args[0] == u"measure"_s) {
        bool ok = false;
        const int count = args[1].toInt(&ok);
        if (!ok || count <= 0)
            return Usage();
        return RunMeasure(app, count, args.size() == 3 ? QFileInfo(args[2]).absoluteFilePath() : QString());
    }
    return Usage();
}
