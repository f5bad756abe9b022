/*
 * Checks that what the data module announces during a check reaches the main window's status bar
 * and update panel. The signals are emitted by hand, so no check has to run, and the panels can be
 * read right after each one. The second test shows the window at a fixed width and measures the
 * labels, to make sure that long texts are not cut off.
 */
#include "DataModuleFixture.h"
#include "ProgramServices.h"
#include "RunLock.h"
#include "TFrm_Exchange.h"
#include "TempHome.h"

#include <QApplication>

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ExchangeCheckPanels, ProgressEndAndUpdateReachTheWindow)
{
    TempHome home;
    TProgramServices program;
    TDM dm(program);
    // Stopped before any events run, so that the work it would start cannot overwrite the texts
    // these tests set.
    dm.TM_OnStart.stop();
    TFrm_Exchange window(dm, program, TRunLock());
    // Progress goes to panel 3, the same one that shows the number of waiting documents when the
    // check ends.
    emit dm.checkProgress(12, 3, u"Обработка документов: 3 из 12"_s);
    EXPECT_EQ(window.StatusPanelText(3), u"Обработка документов: 3 из 12"_s);

    // The position of a text in the list is the number of its panel: the third text, the database
    // size, is read back from panel 2.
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
    // This window is never shown, so isVisible would be false for any child. isVisibleTo asks
    // whether the title would appear together with the window.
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
    // The choice is kept in the data module, not only in the panel that was just hidden.
    EXPECT_TRUE(dm.UpdateReminderDeferred);
}

// At 1600 pixels, with the long note that no own participant is known and a check's longest texts, every
// text of the status bar and the note is shown whole.
TEST(ExchangeCheckPanels, TheStatusBarShowsItsTextsWholeAt1600Pixels)
{
    TempHome home;
    TProgramServices program;
    TDM dm(program);
    dm.TM_OnStart.stop();
    // Without own participants the window shows its note. This is set up before the window is
    // built.
    program.Own.IDUsers.clear();
    program.Settings.SetAwpConfigDir(home.path(u"Рабочие папки бухгалтерии/Quillvane/Мониторинг обмена/CF1/"_s));
    TFrm_Exchange window(dm, program, TRunLock());
    window.resize(1600, 760);
    window.show();
    // The labels have real sizes only after the window has been laid out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(window.NoParticipantsText().isEmpty());
    // Measures the visible, non-empty labels that sit directly in the status bar, and the note.
    // The events are processed first, so that the layout has caught up with the texts just set.
    const auto whole = [&window](const char* what) {
        QApplication::processEvents();
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&window) || label->text().isEmpty()
                || (label->parentWidget() != window.statusBar() && label->objectName() != u"NoParticipants"_s))
                continue;
            SCOPED_TRACE(what);
            const QRect shown = label->contentsRect();
            // A label may have room for its text and still run past the window's right edge, so
            // its position is checked apart from its size.
            EXPECT_LE(label->mapTo(&window, shown.topRight()).x(), window.width()) << label->text().toStdString();
            // A wrapped label is cut off in height, a plain one in width. heightForWidth includes
            // the margins while contentsRect leaves them out, so they are subtracted before the
            // comparison.
            if (label->wordWrap())
                EXPECT_GE(shown.height(),
                    label->heightForWidth(label->width()) - label->contentsMargins().top()
                        - label->contentsMargins().bottom())
                    << label->text().toStdString();
            else
                EXPECT_GE(shown.width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->text().toStdString();
        }
    };
    emit dm.checkStatusChanged({u"Проверка новых документов выполнена"_s, u"18.12.2026 00:59:09"_s,
        u"Размер базы: 1234567 Кб"_s, u"Ожидает обработку: 1000"_s});
    whole("a check's end");
    // Measured again because this text replaces the one in panel 3, while the other panels keep
    // their long texts from the check's end.
    emit dm.checkProgress(1000, 999, u"Обработка документов: 999 из 1000"_s);
    whole("a check's progress");
    window.close();
}
