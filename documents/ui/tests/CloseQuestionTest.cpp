// A window of typed work asks before what was typed is lost: Escape pressed where the focus is, or the window
// closed as its close button closes it. Nothing typed: it closes at once.

#include "ViewerFixture.h"

#include "CloseQuestion.h"
#include "TFrm_CreateCancel.h"
#include "TFrm_CreateNotification.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "TFrm_PRANNUL.h"
#include "TFrm_UniversalTransferDocument_Create.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The two roads a user closes a window by.
const struct
{
    const char* road;
    std::function<void(QWidget*)> close;
} kRoads[] = {
    {"Escape",
        [](QWidget* window) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }},
    {"the close button", [](QWidget* window) { window->close(); }},
};

class CloseQuestion : public ViewerTest
{
protected:
    struct Case
    {
        const char* window;
        std::function<QWidget*()> make;
        // What the user types into it.
        std::function<void(QWidget*)> type;
    };

    // Typed key by key into the named edit, as the user types.
    static std::function<void(QWidget*)> typeInto(const QString& name)
    {
        return [name](QWidget* window) {
            QWidget* edit = window->findChild<QLineEdit*>(name);
            if (!edit)
                edit = window->findChild<QPlainTextEdit*>(name);
            ASSERT_NE(edit, nullptr) << qPrintable(name);
            edit->setFocus();
            QTest::keyClicks(edit, u"15"_s);
        };
    }

    std::vector<Case> windows()
    {
        return {
            {"Корректировочный счет-фактура", [this] { return new TFrm_InvoiceKORSFAKT(program->Documents); },
                typeInto(u"KORSFAKT_Number"_s)},
            {"Создание документа (ТОРГ-12, акт): a goods row",
                [this] { return new TFrm_UniversalTransferDocument_Create(*program); },
                [](QWidget* window) {
                    auto* grid = static_cast<TFrm_UniversalTransferDocument_Create*>(window)->DBGridEh_Invoice;
                    grid->setEnabled(true);
                    grid->setFocus();
                    QTest::keyClick(grid, Qt::Key_Down);
                    ASSERT_EQ(grid->rowCount(), 1);
                }},
            {"Создание документа (ТОРГ-12, акт): its number",
                [this] { return new TFrm_UniversalTransferDocument_Create(*program); }, typeInto(u"Doc_number"_s)},
            {"Извещение о получении", [this] { return new TFrm_CreateNotification(*program, program->Documents); },
                typeInto(u"SignerFamily"_s)},
            {"Уведомление об уточнении", [this] { return new TFrm_CreateCancel(*program, program->Documents); },
                typeInto(u"TextUVUTOCH"_s)},
            {"Предложение об аннулировании", [this] { return new TFrm_PRANNUL(*program, program->Documents); },
                typeInto(u"MsgText"_s)},
        };
    }

    static void showActive(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    int asked() const { return int(dialogs.Texts(Dialogs::Kind::Confirm).count(TCloseQuestion::Question())); }

    // Each window, made afresh for each road of closing it and shown, to `check`, which closes it by `close`.
    void forEachWindowAndRoad(
        const std::function<void(const Case& c, QWidget* window, const std::function<void(QWidget*)>& close)>& check)
    {
        for (const Case& c : windows()) {
            for (const auto& road : kRoads) {
                SCOPED_TRACE(std::string(c.window) + ", " + road.road);
                QPointer<QWidget> window = c.make();
                window->setAttribute(Qt::WA_DeleteOnClose, false);
                showActive(window);
                check(c, window, road.close);
                delete window.data();
            }
        }
    }
};

TEST_F(CloseQuestion, NothingTypedClosesAtOnce)
{
    forEachWindowAndRoad([this](const Case&, QWidget* window, const std::function<void(QWidget*)>& close) {
        close(window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(asked(), 0);
    });
}

// Told no, the window stays with what was typed; told yes, it closes.
TEST_F(CloseQuestion, TypedWorkIsClosedOnlyWhenTheUserSaysSo)
{
    forEachWindowAndRoad([this](const Case& c, QWidget* window, const std::function<void(QWidget*)>& close) {
        c.type(window);
        const int before = asked();

        dialogs.Cancel();
        close(window);
        EXPECT_EQ(asked(), before + 1);
        EXPECT_TRUE(window->isVisible()) << "closed against the user's answer";

        dialogs.Accept();
        close(window);
        EXPECT_EQ(asked(), before + 2);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(dialogs.Unanswered, 0);
    });
}

// What was kept (the window filled, the notice sent) is no change: only what is typed after it asks.
TEST_F(CloseQuestion, WhatWasKeptIsNoChange)
{
    TNoticeFill fill;
    fill.senderId = u"2VQ1001"_s;
    fill.family = u"Иванов"_s;
    fill.date = QDate(2024, 3, 15);
    TFrm_CreateNotification window(*program, program->Documents);
    window.Fill(fill);
    showActive(&window);
    window.close();
    EXPECT_FALSE(window.isVisible()) << "the opener's values are no typed work";
    EXPECT_EQ(asked(), 0);

    window.Fill(fill);
    showActive(&window);
    typeInto(u"SignerFamily"_s)(&window);
    dialogs.Cancel();
    window.close();
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(window.isVisible());
    // Filled again for another document, the window holds what the opener put in.
    window.Fill(fill);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked(), 1);
}

} // namespace
