#include "TFrm_Exchange.h"

#include "AppPaths.h"
#include "Unit_DataModule.h"
#include "Unit_ExceptLog.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;

TFrm_Exchange::TFrm_Exchange(TDM& dm, TRunLock runLock, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , RunLockHandle(std::move(runLock))
{
    FormCreate();
}

TFrm_Exchange::~TFrm_Exchange()
{
    FormDestroy();
}

QString TFrm_Exchange::VersionText() const
{
    return appVersion->text();
}

void TFrm_Exchange::FormCreate()
{
    // Exceptions are reported with their stacks from now on, and the log is switched on.
    StartExceptionTracking();
    StartLog();
    setWindowTitle(u"Quillvane.ЭДО"_s);
    resize(1100, 700);
    appVersion = new QLabel(u"Quillvane.ЭДО. Версия: "_s + FileVersion(), this);
    PB_Progress = new QProgressBar(this);
    PB_Progress->setValue(35);
    PB_Progress->setVisible(false);
    statusBar()->addWidget(PB_Progress);
    CreateCheckControls();
    statusBar()->addPermanentWidget(appVersion);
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
    // Old logs and old notices would otherwise pile up for ever.
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
    LogWriter().DeleteOldFiles(7);
    const QString cf2 = m_dm.Get_CF2Dir();
    if (!cf2.isEmpty())
        DeleteFiles(cf2, u"*.CF6"_s, 0, weekAgo);
}

void TFrm_Exchange::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TFrm_Exchange::FormClose()
{
    RunLockHandle.Release();
}

void TFrm_Exchange::FormDestroy()
{
    if (Tag != kUpdateAcceptedTag)
        return;
    // Started with an argument list and not waited for: the script replaces this program's files.
    const QString script = AppPaths::ProgramDir() + u"App_Upd.cmd"_s;
    const QFileInfo info(script);
    if (info.isExecutable())
        OpenProgram(script, {u"/SILENT"_s});
    else if (info.isFile())
        OpenProgram(u"/bin/sh"_s, {script, u"/SILENT"_s});
}
