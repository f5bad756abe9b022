#include "TFrm_Exchange.h"

#include "ProgramServices.h"
#include "TDocList.h"
#include "TFrm_SendInvite.h"
#include "TFrm_Settings.h"
#include "TFrm_SynchronizationQuick.h"
#include "TFrm_synchronization.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

#include <QAction>

using namespace Qt::StringLiterals;

// The service windows opened from the main menu: each is made once, as a child of the main window, and shown
// without blocking.

namespace {

template <typename Window, typename... Parts> void showOnce(TFrm_Exchange* owner, Parts&... parts)
{
    auto* window = owner->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new Window(parts..., owner);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void TFrm_Exchange::OpenSettings()
{
    showOnce<TFrm_Settings>(this, m_program, static_cast<IWorkerJobs&>(m_dm));
}

void TFrm_Exchange::OpenSynchronization()
{
    showOnce<TFrm_synchronization>(this, m_program, static_cast<IIncomingCheck&>(m_dm));
}

void TFrm_Exchange::OpenSynchronizationQuick()
{
    showOnce<TFrm_SynchronizationQuick>(this, m_program.Notices, m_program.Clock);
}

void TFrm_Exchange::OpenSendInvite()
{
    showOnce<TFrm_SendInvite>(this, m_program);
}

void TFrm_Exchange::SaveDocumentsWithoutPdfClick()
{
    SaveDocumentsWithoutPdf(m_dm, m_program.Notices, m_program.Clock, this);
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

bool SaveDocumentsWithoutPdf(TDM& dm, IUserNotices& notices, const TClock& clock, QWidget* parent)
{
    const TDocListModel& list = dm.qEDO_Docs;
    if (!list.Active() || list.RecordCount() == 0)
        return false;
    notices.Show_Inf_Form(u"Сохранение документов"_s, u"Запуск ..."_s, 0, 5);
    // The worker packs the rows as they are now, whatever the list shows meanwhile.
    QList<TDocument> rows;
    for (int row = 0; row < list.RecordCount(); ++row) {
        TDocument doc;
        if (Get_DocumentInfoFromRow(list.Table(), row, doc))
            rows << doc;
    }
    QString archive = u"Документы и PDF "_s + clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u".zip"_s;
    if (!Dialogs::SaveFile(parent, u"Zip-архив|*.zip"_s, u"zip"_s, archive))
        return false;
    // This export makes no print forms, so the answer changes nothing; the question stays as users know it.
    (void)Dialogs::Confirm(parent, u"Выполнить проверку электронных подписей и добавить в PDF документ информацию?"_s);
    return dm.StartExportToZip(rows, archive);
}
