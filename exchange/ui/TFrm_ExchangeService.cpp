#include "TFrm_Exchange.h"

#include "TFrm_SendInvite.h"
#include "TFrm_Settings.h"
#include "TFrm_SynchronizationQuick.h"
#include "TFrm_synchronization.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "ZipExportCommand.h"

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

void TFrm_Exchange::ShowSettings()
{
    showOnce<TFrm_Settings>(this, m_dm);
}

void TFrm_Exchange::ShowSynchronization()
{
    showOnce<TFrm_synchronization>(this, m_dm);
}

void TFrm_Exchange::ShowSynchronizationQuick()
{
    showOnce<TFrm_SynchronizationQuick>(this, m_dm);
}

void TFrm_Exchange::ShowSendInvite()
{
    if (!m_dm.CheckAWP_Run())
        return;
    showOnce<TFrm_SendInvite>(this, m_dm);
}

void TFrm_Exchange::SaveDocumentsWithoutPdfClick()
{
    if (!m_dm.ZipExportWarn)
        m_dm.ZipExportWarn = [this](const QString& text) { Dialogs::OpenWarning(this, text); };
    SaveDocumentsWithoutPdf(m_dm, this);
}
