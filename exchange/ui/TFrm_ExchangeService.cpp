#include "TFrm_Exchange.h"

#include "TFrm_SendInvite.h"
#include "TFrm_Settings.h"
#include "TFrm_SynchronizationQuick.h"
#include "TFrm_synchronization.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "ZipExportCommand.h"

#include <QAction>

using namespace Qt::StringLiterals;

// The service windows opened from the main menu: each is made once, as a child of the main window, and shown
// without blocking.

namespace {

template <typename Window> void showOnce(TFrm_Exchange* owner, TDM& dm)
{
    auto* window = owner->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new Window(dm, owner);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void TFrm_Exchange::OpenSettings()
{
    showOnce<TFrm_Settings>(this, m_dm);
}

void TFrm_Exchange::OpenSynchronization()
{
    showOnce<TFrm_synchronization>(this, m_dm);
}

void TFrm_Exchange::OpenSynchronizationQuick()
{
    showOnce<TFrm_SynchronizationQuick>(this, m_dm);
}

void TFrm_Exchange::OpenSendInvite()
{
    showOnce<TFrm_SendInvite>(this, m_dm);
}

void TFrm_Exchange::SaveDocumentsWithoutPdfClick()
{
    if (!m_dm.ZipExportWarn)
        m_dm.ZipExportWarn = [this](const QString& text) { Dialogs::OpenWarning(this, text); };
    SaveDocumentsWithoutPdf(m_dm, this);
}

void TFrm_Exchange::CreateServiceEntries()
{
    // The menu entries check the workstation program before the invitation and the synchronisation.
    if (!ShowSendInvite)
        ShowSendInvite = [this] { OpenSendInvite(); };
    if (!ShowSynchronization)
        ShowSynchronization = [this] { OpenSynchronization(); };
    if (QAction* settings = MenuAction(u"N1"_s)) {
        settings->setVisible(true);
        connect(settings, &QAction::triggered, this, &TFrm_Exchange::OpenSettings);
    }
    // Both stay hidden as the menu has them; they open their windows when shown.
    if (QAction* quick = MenuAction(u"N45"_s))
        connect(quick, &QAction::triggered, this, &TFrm_Exchange::OpenSynchronizationQuick);
    if (QAction* zip = MenuAction(u"N28"_s))
        connect(zip, &QAction::triggered, this, &TFrm_Exchange::SaveDocumentsWithoutPdfClick);
}
