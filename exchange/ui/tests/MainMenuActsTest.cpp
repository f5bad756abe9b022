/*
 * Checks that the acts entry N37 is enabled once the document windows are plugged in, yet reaches
 * its hook only while the marker file lies in the CF1 folder.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

TEST_F(MainWindowTest, ActsAndWaybillsOnlyWhileTheWorkstationRuns)
{
    makeWindow(true);
    EXPECT_EQ(window->N37->text(), u"Создание АКТ-ов и Товарных накладных"_s);
    EXPECT_TRUE(window->MenuCreate()->actions().contains(window->N37));
    int shown = 0;
    // Set after the window was made: the window borrows the stub, so it sees hooks assigned later.
    documents.showPrimeDocsCreate = [&shown] { ++shown; };
    emit window->MenuCreate()->aboutToShow();
    EXPECT_TRUE(window->N37->isEnabled());

    // No marker of the workstation program in its CF1 folder: only the notification.
    window->N37->trigger();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(),
        u"В Quillvane.АРМ - не включен мониторинг. Запустите АРМ и включите обмен"_s);

    QDir().mkpath(program->Awp.Get_CF1Dir());
    QFile marker(program->Awp.Get_CF1Dir() + u"awp_RUN"_s);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The marker is looked for at each trigger, so the same window notices it.
    window->N37->trigger();
    EXPECT_EQ(shown, 1);
}
