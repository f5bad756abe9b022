/*
 * Checks that the first menu leads to the creation submenu and that its entries E2 and E3 call the
 * UTD hook when one is plugged in.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

TEST_F(MainWindowTest, MenuBarCreatesTheUtdThroughItsHook)
{
    const QList<QAction*> top = window->menuBar()->actions();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top[0]->text(), u"  Документы    "_s);
    ASSERT_EQ(window->MenuDocuments()->actions().value(0)->menu(), window->MenuCreate());
    EXPECT_EQ(window->MenuCreate()->title(), u"Создать и отправить"_s);
    const QList<QAction*> create = window->MenuCreate()->actions();
    ASSERT_GE(create.size(), 2);
    EXPECT_EQ(create[0], window->E2);
    EXPECT_EQ(create[1], window->E3);
    EXPECT_TRUE(window->E2->isVisible());
    EXPECT_FALSE(window->E3->isVisible());

    // Nothing plugged in: the entry is greyed out and does nothing.
    emit window->MenuCreate()->aboutToShow();
    EXPECT_FALSE(window->E2->isEnabled());
    window->E2->trigger();

    int shown = 0;
    documents.showUtdCreate = [&shown] { ++shown; };
    makeWindow(true);
    // The enabled state is refreshed when the menu is about to show, so the signal is emitted by
    // hand.
    emit window->MenuCreate()->aboutToShow();
    EXPECT_TRUE(window->E2->isEnabled());
    window->E2->trigger();
    // A hidden action can still be triggered; E3 shares the hook with E2, hence two calls.
    window->E3->trigger();
    EXPECT_EQ(shown, 2);
}
