#include "TFrm_Exchange.h"

#include "AppPaths.h"
#include "ProgramServices.h"
#include "TFullTextSearch.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_ExceptLog.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

TFrm_Exchange::TFrm_Exchange(
    TDM& dm, TProgramServices& program, TRunLock runLock, TMainWindowParts parts, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_program(program)
    , RunLockHandle(std::move(runLock))
    , m_warmUpViewers(std::move(parts.warmUpViewers))
{
    FormCreate();
    if (parts.documentWindows)
        m_documents = parts.documentWindows(m_program, *this);
}

TFrm_Exchange::~TFrm_Exchange()
{
    // A search still running stops before the window's widgets go.
    delete m_search;
    // The documents' windows go before the window they were made on; the data module, which outlives this
    // window, warns no more through it.
    m_documents.reset();
    m_dm.ZipExportWarn = {};
}

QString TFrm_Exchange::VersionText() const
{
    return appVersion->text();
}

void TFrm_Exchange::FormCreate()
{
    // The log and the exception tracking are already on: the program's start-up switches them on before
    // the data module exists.
    setWindowTitle(u"Quillvane.ЭДО"_s);
    QFont windowFont(u"Segoe UI"_s, 10);
    windowFont.setFamilies({u"Segoe UI"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s});
    setFont(windowFont);
    resize(1280, 760);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter"_s);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 0, 4);
    CreateFilterTree(left);
    CreateFoldersPane(left);
    m_listArea = new QWidget(splitter);
    CreateGrid(m_listArea);
    CreateWaitPanel(m_listArea);
    CreateFoldersPanel(m_listArea);
    CreatePopups();
    CreateMenuBar();
    splitter->addWidget(left);
    splitter->addWidget(m_listArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 1050});
    // Below the panes a line of its own for the note that no own participant is known: too long for the
    // status bar beside its panels.
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(splitter, 1);
    setCentralWidget(central);
    m_listArea->installEventFilter(this);

    appVersion = new QLabel(u"Quillvane.ЭДО. Версия: "_s + FileVersion(), this);
    PB_Progress = new QProgressBar(this);
    PB_Progress->setValue(35);
    PB_Progress->setVisible(false);
    PB_Progress->setMaximumWidth(230);
    statusBar()->addWidget(PB_Progress);
    CreateCheckControls();
    statusBar()->addPermanentWidget(appVersion);
    for (int i = 0; i < 4; ++i)
        SetStatusPanel(i, QString());

    m_moveTimer = new QTimer(this);
    m_moveTimer->setInterval(0);
    connect(m_moveTimer, &QTimer::timeout, this, &TFrm_Exchange::FolderMoveNext);

    connect(&m_dm, &TDM::waitPanelRequested, this, [this](const QString& caption) { ShowWait(true, caption); });
    connect(&m_dm, &TDM::documentListLoaded, this, [this] {
        ShowWait(false);
        if (m_warmUpViewers)
            std::exchange(m_warmUpViewers, {})();
        emit documentListLoaded();
    });
    connect(&m_dm, &TDM::updateDocsRequested, this, [this] { UpdateDocs(-1); });
    // A packing that fails in the background is warned about in a box over this window.
    m_dm.ZipExportWarn = [this](const QString& text) { Dialogs::OpenWarning(this, text); };
    TDM::Log(u"Запуск программы: "_s + windowTitle());
}

void TFrm_Exchange::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_Exchange::FormShow()
{
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Old logs and old notices would otherwise pile up for ever.
    const QDateTime weekAgo = m_program.Clock.Now().addDays(-7);
    LogWriter().DeleteOldFiles(7);
    const QString cf2 = m_program.Awp.Get_CF2Dir();
    if (!cf2.isEmpty())
        DeleteFiles(cf2, u"*.CF6"_s, 0, weekAgo);
    PlaceOverlays();
}

void TFrm_Exchange::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TFrm_Exchange::FormClose()
{
    // The program ends with its main window: the document windows it opened go with it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && !w->inherits("QMenu"))
            w->close();
    }
    // The incoming check stops at its next row now, not when the data module goes after the window: it
    // must not go on writing once the single-instance lock is let go.
    m_dm.StopCheck();
    RunLockHandle.Release();
}

void TFrm_Exchange::StartUpdate()
{
    // Started with an argument list and not waited for: the script replaces this program's files.
    const QString script = AppPaths::ProgramDir() + u"App_Upd.cmd"_s;
    const QFileInfo info(script);
    bool started = true;
    if (info.isExecutable())
        started = OpenProgram(script, {u"/SILENT"_s});
    else if (info.isFile())
        started = OpenProgram(u"/bin/sh"_s, {script, u"/SILENT"_s});
    // The user accepted the update and sees the program close: an update that never starts is written down.
    if (!started)
        XLog(u"Не удалось запустить обновление программы: "_s + script, u"Errors"_s);
}

bool TFrm_Exchange::DocumentListRunning() const
{
    return m_dm.DocumentListRunning();
}

int TFrm_Exchange::ListedCount() const
{
    return m_dm.qEDO_Docs.RecordCount();
}

ClientDataSet& TFrm_Exchange::SearchHits() const
{
    return m_dm.CdsFTSearch;
}
