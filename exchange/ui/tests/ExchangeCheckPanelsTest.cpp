#include "DataModuleFixture.h"
#include "RunLock.h"
#include "TFrm_Exchange.h"
#include "TempHome.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ExchangeCheckPanels, ProgressEndAndUpdateReachTheWindow)
{
    TempHome home;
    TDM dm;
    dm.TM_OnStart.stop();
    TFrm_Exchange window(dm, TRunLock());
    emit dm.checkProgress(12, 3, u"Обработка документов: 3 из 12"_s);
    EXPECT_EQ(window.StatusPanelText(3), u"Обработка документов: 3 из 12"_s);

    emit dm.checkStatusChanged({u"Проверка новых документов выполнена"_s, u"06.05.2024 07:08:09"_s,
        u"Размер базы: 1024 Кб"_s, u"Ожидает обработку: 0"_s});
    EXPECT_EQ(window.StatusPanelText(0), u"Проверка новых документов выполнена"_s);
    EXPECT_EQ(window.StatusPanelText(2), u"Размер базы: 1024 Кб"_s);
    EXPECT_EQ(window.StatusPanelText(3), u"Ожидает обработку: 0"_s);

    EXPECT_FALSE(window.UpdatePanelShown());
    emit dm.newVersionFound(u"Новая версия: 1.0.0.9"_s);
    EXPECT_TRUE(window.UpdatePanelShown());
    EXPECT_EQ(window.UpdatePanelText(), u"Новая версия: 1.0.0.9"_s);
    // The panel says what it is about before the version.
    const auto* title = window.findChild<QLabel*>(u"UpdateTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Доступно важное обновление для программы"_s);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->isVisibleTo(&window));
    // "Напомнить позже" hides it for the rest of the run.
    QPushButton* later = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == u"Напомнить позже"_s)
            later = b;
    }
    ASSERT_NE(later, nullptr);
    later->click();
    EXPECT_FALSE(window.UpdatePanelShown());
    EXPECT_TRUE(dm.UpdateReminderDeferred);
}
