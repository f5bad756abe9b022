// The main window's part in the incoming check: progress, status panels and the update panel.

#include "TFrm_Exchange.h"

#include "ProgramServices.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "UpdateInstall.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the window's widgets for the incoming check and ties them to the data module's signals.
// CreateCheckControls makes the four status labels, the no-participants notice and the hidden
// update toolbar; the remaining methods read or write these widgets, so it has to run before them.
// Progress and status signals then drive the progress bar and the labels, and a found version
// fills and shows the toolbar. The install button leads to btn_InstallRunClick, which warns and
// leaves the window open on failure, or hides the toolbar, sets Tag and closes the window.
void TFrm_Exchange::CreateCheckControls()
{
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(u"StatusPanel"_s + QString::number(i));
        statusBar()->addWidget(StatusPanels[i]);
    }
    m_noParticipants = new QLabel(this);
    m_noParticipants->setObjectName(u"NoParticipants"_s);
    m_noParticipants->setWordWrap(true);
    m_noParticipants->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_noParticipants->setContentsMargins(6, 2, 6, 2);
    // Without a vertical layout on the central widget the notice stays a plain child of the
    // window, still created, so the methods that use it need no null check.
    if (auto* below = qobject_cast<QVBoxLayout*>(centralWidget()->layout()))
        below->addWidget(m_noParticipants);
    ShowParticipantsState();
    // The workstation program wrote its configuration after the start: the tree's filters name the own
    // participants, so the one chosen is built again.
    connect(&m_program.Own, &TOwnParticipants::ownParticipantsChanged, this, [this] {
        ShowParticipantsState();
        TViewClick();
    });

    // Shown above the list once a newer build waits in the requests folder.
    auto* bar = new QToolBar(this);
    bar->setObjectName(u"Panel_UpdateApp"_s);
    bar->setMovable(false);
    Panel_UpdateApp = new QWidget(bar);
    auto* layout = new QHBoxLayout(Panel_UpdateApp);
    layout->setContentsMargins(8, 2, 8, 2);
    auto* title = new QLabel(u"Доступно важное обновление для программы"_s, Panel_UpdateApp);
    title->setObjectName(u"UpdateTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    InfoNewVersion = new QLabel(Panel_UpdateApp);
    btnIgnoredNewVersion = new QPushButton(u"Напомнить позже"_s, Panel_UpdateApp);
    btn_InstallRun = new QPushButton(u"Установить обновление"_s, Panel_UpdateApp);
    layout->addWidget(title);
    layout->addWidget(InfoNewVersion);
    layout->addStretch();
    layout->addWidget(btn_InstallRun);
    layout->addWidget(btnIgnoredNewVersion);
    connect(btn_InstallRun, &QPushButton::clicked, this, &TFrm_Exchange::btn_InstallRunClick);
    bar->addWidget(Panel_UpdateApp);
    addToolBar(Qt::TopToolBarArea, bar);
    bar->setVisible(false);

    // Deferring does not forget the version: the flag goes to the data module and the toolbar is
    // hidden, so a later newVersionFound signal shows it again.
    connect(btnIgnoredNewVersion, &QPushButton::clicked, this, [this, bar] {
        m_dm.UpdateReminderDeferred = true;
        bar->setVisible(false);
    });
    connect(&m_dm, &TDM::checkProgress, this, [this](int count, int index, const QString& text) {
        PB_Progress->setVisible(true);
        // The maximum goes first because QProgressBar ignores a value outside its range: with an
        // old maximum of 3, setting 5 of 20 would be dropped.
        PB_Progress->setMaximum(count);
        PB_Progress->setValue(index);
        SetStatusPanel(3, text);
    });
    connect(&m_dm, &TDM::checkStatusChanged, this, [this](const QStringList& panels) {
        PB_Progress->setVisible(false);
        // value(i) gives an empty string past the end of the list, so a list of two texts also
        // clears panels 2 and 3, and with panel 3 the last progress text.
        for (int i = 0; i < 4; ++i)
            SetStatusPanel(i, panels.value(i));
    });
    connect(&m_dm, &TDM::newVersionFound, this, [this, bar](const QString& text) {
        InfoNewVersion->setText(text);
        bar->setVisible(true);
    });
}

void TFrm_Exchange::ShowParticipantsState()
{
    // An identifier list of blanks alone counts as no participants.
    const bool none = m_program.Own.IDUsers.trimmed().isEmpty();
    m_noParticipants->setText(none ? u"Собственные участники не известны: нет конфигурации Quillvane.АРМ в "_s
                + QDir::toNativeSeparators(m_program.Settings.AwpConfigDir().isEmpty()
                        ? AwpConfig::DefaultCF1Dir()
                        : m_program.Settings.AwpConfigDir())
                                   : QString());
    m_noParticipants->setVisible(none);
}

void TFrm_Exchange::SetStatusPanel(int panel, const QString& text)
{
    // The least width of each panel; a longer text widens its panel instead of being cut.
    static constexpr int kWidths[4] = {230, 150, 200, 50};
    // The number indexes both arrays unchecked, so callers keep to 0 to 3, as the handlers above
    // do.
    QLabel* label = StatusPanels[panel];
    label->setText(text);
    // Worked out anew for each text: in panel 0 a text 300 wide gives 300, and the next short one
    // brings it back to 230.
    label->setMinimumWidth(qMax(kWidths[panel], label->sizeHint().width()));
}

QString TFrm_Exchange::NoParticipantsText() const
{
    // isVisibleTo ignores whether the window itself is on screen, so the answer holds before it is
    // first shown.
    return m_noParticipants->isVisibleTo(this) ? m_noParticipants->text() : QString();
}

QString TFrm_Exchange::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 4 ? StatusPanels[panel]->text() : QString();
}

bool TFrm_Exchange::UpdatePanelShown() const
{
    // The parent is the toolbar, and that is what gets shown and hidden; the panel's own flag does
    // not change.
    return Panel_UpdateApp->parentWidget()->isVisibleTo(this);
}

QString TFrm_Exchange::UpdatePanelText() const
{
    return InfoNewVersion->text();
}

void TFrm_Exchange::btn_InstallRunClick()
{
    const QString build = FileVersion_Build();
    const UpdateInstall::Outcome out
        = UpdateInstall::Install(m_dm.UpdateFileName, UpdateInstall::PinnedCertificate(), build.toLongLong());
    // Tested apart from the other codes because a failed check has a text to show and log, while
    // the rest are told by number.
    if (out.code == UpdateInstall::kCheckFailed) {
        XLog(u"Обновление не установлено: "_s + out.error, u"Errors"_s);
        Dialogs::Warning(this, u"Обновление не прошло проверку и не будет установлено: "_s + out.error);
        return;
    }
    if (out.code != 0) {
        Dialogs::Warning(this,
            u"Не удалось выполнить копирование файла с обновлением.\r\nКод ошибки:"_s + QString::number(out.code)
                + u"\r\n"_s);
        return;
    }
    Panel_UpdateApp->parentWidget()->setVisible(false);
    // Set before close(), which runs the close event at once, so code called from there already
    // sees the tag.
    Tag = kUpdateAcceptedTag;
    close();
}
