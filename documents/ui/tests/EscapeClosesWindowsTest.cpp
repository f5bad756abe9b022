// Escape closes every window a user opens, pressed as the user presses it: on the widget that has the focus.

#include "ViewerFixture.h"

#include "Clock.h"
#include "TFrm_CMSCheck.h"
#include "TFrm_CreateCancel.h"
#include "TFrm_CreateNotification.h"
#include "TFrm_DBManager.h"
#include "TFrm_Dev.h"
#include "TFrm_DocFilter.h"
#include "TFrm_DocViewer.h"
#include "TFrm_DocViewerUnknownType.h"
#include "TFrm_FullTextSearchResults.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "TFrm_LinkedDocs.h"
#include "TFrm_MessageDlg.h"
#include "TFrm_PRANNUL.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TFrm_REZRUISPContentFactEconomicLife.h"
#include "TFrm_RegData.h"
#include "TFrm_Reports.h"
#include "TFrm_SelectUser.h"
#include "TFrm_SendFile.h"
#include "TFrm_SendInvite.h"
#include "TFrm_Settings.h"
#include "TFrm_ShowInfo.h"
#include "TFrm_SynchronizationQuick.h"
#include "TFrm_UTD_Create.h"
#include "TFrm_UniversalTransferDocument_Create.h"
#include "TFrm_UsersSearch.h"
#include "TFrm_synchronization.h"

#include "CloseQuestion.h"
#include "GoodsCatalog.h"
#include "TDateField.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class EscapeClosesWindows : public ViewerTest
{
protected:
    // Shows the window, makes it the active one and presses Escape where its focus is. True when the window
    // is gone or hidden afterwards.
    static bool pressEscape(QWidget* window)
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return false;
        QWidget* focus = QApplication::focusWidget();
        QPointer<QWidget> guard(window);
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        return !guard || !guard->isVisible();
    }

    struct Case
    {
        const char* window;
        std::function<QWidget*()> make;
        // Rows put into the window's grids, so that the lists of their cells can be opened.
        std::function<void(QWidget*)> fill = {};
    };

    std::vector<Case> windows()
    {
        return {
            {"Информация о документе", [this] { return new TFrm_DocViewerUnknownType(*program, roads); }},
            {"Связанные документы", [this] { return new TFrm_LinkedDocs(*program, roads); }},
            {"Извещение о получении", [this] { return new TFrm_CreateNotification(*program, program->Documents); }},
            {"Уведомление об уточнении", [this] { return new TFrm_CreateCancel(*program, program->Documents); }},
            {"Предложение об аннулировании", [this] { return new TFrm_PRANNUL(*program, program->Documents); }},
            {"Просмотр документа", [this] { return new TFrm_DocViewer(*program, roads); }},
            {"Корректировочный счет-фактура", [this] { return new TFrm_InvoiceKORSFAKT(program->Documents); },
                [](QWidget* w) { static_cast<TFrm_InvoiceKORSFAKT*>(w)->AddBasisClick(); }},
            {"Проверка электронной подписи", [this] { return new TFrm_CMSCheck(*program); }},
            {"Создание документа (УПД)", [this] { return new TFrm_UTD_Create(*program); },
                [](QWidget* window) {
                    auto* w = static_cast<TFrm_UTD_Create*>(window);
                    ClientDataSet& goods = w->Tables.dsUTD;
                    goods.Append();
                    goods.FieldByName(u"name"_s).SetAsString(u"Болт М8"_s);
                    goods.FieldByName(u"okei_id"_s).SetAsInteger(796);
                    goods.FieldByName(u"nds"_s).SetAsString(u"20%"_s);
                    goods.Post();
                    w->dbgrdhUTD->setEnabled(true);
                    w->AddPaymentDocumentClick();
                    w->AddTransferBasisClick();
                    w->AddShipmentDocumentClick();
                    w->AddInformationClick();
                }},
            {"Создание документа (ТОРГ-12, акт)",
                [this] { return new TFrm_UniversalTransferDocument_Create(*program); },
                [](QWidget* window) {
                    TGoodsTarget* target = GoodsTarget(u"UTD"_s);
                    target->table->Append();
                    target->table->FieldByName(u"name"_s).SetAsString(u"Картридж"_s);
                    target->table->FieldByName(u"okei_id"_s).SetAsInteger(796);
                    target->table->Post();
                    target->enableGrid();
                    auto* w = static_cast<TFrm_UniversalTransferDocument_Create*>(window);
                    w->AddPaymentDocClick();
                    // The act shows the work dates of each row.
                    w->DocTypeName->setCurrentIndex(1);
                }},
            {"Выбор из справочника", [this] { return new TFrm_PrimeDocs_Catalog(program->References); },
                [](QWidget* w) { static_cast<TFrm_PrimeDocs_Catalog*>(w)->btn_AddRecordClick(); }},
            {"Документ о передаче результатов работ",
                [] { return new TFrm_REZRUISPContentFactEconomicLife(TClock::Machine()); },
                [](QWidget* w) { w->findChild<QPushButton*>(u"btn_AddBasis"_s)->click(); }},
            {"Информация (реквизиты)", [this] { return new TFrm_RegData(program->Notices, TPartyVariant::Utd2020); }},
            {"Настройки", [this] { return new TFrm_Settings(*program, *dm); }},
            {"Работа с базой данных", [this] { return new TFrm_DBManager(*program, *dm); }},
            {"Консоль разработчика", [this] { return new TFrm_Dev(*program); }},
            {"Синхронизация документов", [this] { return new TFrm_synchronization(*program, *dm); }},
            {"Получение документов",
                [this] { return new TFrm_SynchronizationQuick(program->Notices, program->Clock); }},
            {"Отправка заявки в Роуминговый Центр", [this] { return new TFrm_SendInvite(*program); }},
            {"Отправка произвольных документов", [this] { return new TFrm_SendFile(*program); }},
            {"Поиск пользователей", [this] { return new TFrm_UsersSearch(*program); }},
            {"Выбор пользователя", [this] { return new TFrm_SelectUser(program->Awp, program->Requests); }},
            {"Результаты поиска", [this] { return new TFrm_FullTextSearchResults(*program, dm->CdsFTSearch); }},
            {"Организации", [this] { return new TFrm_Organizations(*program); }},
            {"Отчеты", [this] { return new TFrm_Reports(program->Clock); }},
            {"Сообщение", [] { return new TFrm_MessageDlg(u"Текст"_s); }},
            {"Информация", [] { return new TFrm_ShowInfo(u"Информация"_s, u"Текст"_s); }},
        };
    }
};

// The tab pages above the widget are brought forward, as a user goes to the page to reach it.
void reveal(QWidget* widget, QWidget* window)
{
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

// Opens a list as `open` does, then presses Escape where the focus is, as the user does: true when the list
// is closed and the window still open.
testing::AssertionResult escapeClosesTheList(QWidget* window, const std::function<void()>& open)
{
    open();
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        return testing::AssertionFailure() << "the list does not open";
    // While a list is open the keyboard's keys go to it, as the platform delivers them.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    QCoreApplication::processEvents();
    if (!window->isVisible()) {
        // Open again, so the window's other lists are still tried.
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        return testing::AssertionFailure() << "Escape closed the window";
    }
    if (QApplication::activePopupWidget())
        return testing::AssertionFailure() << "the list stays open";
    return testing::AssertionSuccess();
}

// Every list of the window: its drop-downs, the calendars of its date fields, the completions of an editable
// drop-down, and the same in each cell editor of its grids.
QStringList everyListClosesAlone(QWidget* window)
{
    QStringList lists;
    const auto dropDown = [&](QComboBox* combo, const QString& where) {
        SCOPED_TRACE(qPrintable(where));
        lists << where;
        QPointer<QComboBox> alive(combo);
        EXPECT_TRUE(escapeClosesTheList(window, [combo] { combo->showPopup(); }));
        const bool completes = alive && combo->isEditable() && combo->completer() && combo->count() > 0
            && combo->completer()->completionMode() != QCompleter::InlineCompletion;
        if (completes) {
            EXPECT_TRUE(escapeClosesTheList(window, [combo] {
                combo->setFocus();
                combo->lineEdit()->clear();
                // Typed as a keyboard types it; the letters are not Latin, which QTest cannot spell.
                const QString letter = combo->itemText(combo->count() - 1).left(1);
                QTest::sendKeyEvent(QTest::Press, combo->lineEdit(), Qt::Key_unknown, letter, Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, combo->lineEdit(), Qt::Key_unknown, letter, Qt::NoModifier);
            }));
        }
    };
    const auto calendar = [&](TDateField* field, const QString& where) {
        SCOPED_TRACE(qPrintable(where));
        lists << where;
        EXPECT_TRUE(escapeClosesTheList(window, [field] { field->ShowCalendar(); }));
    };
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (qobject_cast<QAbstractItemView*>(combo->parentWidget() ? combo->parentWidget()->parentWidget() : nullptr))
            continue;
        reveal(combo, window);
        if (combo->isVisible() && combo->isEnabled())
            dropDown(combo, combo->objectName().isEmpty() ? combo->currentText() : combo->objectName());
    }
    for (TDateField* field : window->findChildren<TDateField*>()) {
        reveal(field, window);
        if (field->isVisible() && field->isEnabled())
            calendar(field, field->objectName());
    }
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QComboBox*>(grid->parentWidget()) || !grid->model() || grid->model()->rowCount() == 0)
            continue;
        reveal(grid, window);
        if (!grid->isVisible() || !grid->isEnabled())
            continue;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QModelIndex cell = grid->model()->index(0, column);
            if (!(cell.flags() & Qt::ItemIsEditable))
                continue;
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QWidget* editor = nullptr;
            for (QWidget* e : grid->viewport()->findChildren<QWidget*>()) {
                if (e->isVisible() && (qobject_cast<QComboBox*>(e) || qobject_cast<TDateField*>(e)))
                    editor = e;
            }
            if (!editor)
                continue;
            const QString where = (grid->objectName().isEmpty() ? u"таблица"_s : grid->objectName()) + u", колонка "_s
                + QString::number(column);
            QPointer<QWidget> open(editor);
            if (auto* combo = qobject_cast<QComboBox*>(editor))
                dropDown(combo, where);
            else
                calendar(static_cast<TDateField*>(editor), where);
            // An editor still open after its list takes the next Escape itself, and the window stays.
            SCOPED_TRACE(qPrintable(where));
            if (!open || !open->isVisible())
                continue;
            // The offscreen platform leaves the focus on the closed list's view, where a screen gives it back to
            // the editor; the key goes where the user's would.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : open.data(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible()) << "the second Escape closed the window, not the editor";
            EXPECT_TRUE(!open || !open->isVisible()) << "the second Escape left the editor open";
            if (!window->isVisible()) {
                window->show();
                window->activateWindow();
                (void)QTest::qWaitForWindowActive(window);
            }
        }
    }
    return lists;
}

TEST_F(EscapeClosesWindows, EveryWindow)
{
    for (const Case& c : windows()) {
        SCOPED_TRACE(c.window);
        QPointer<QWidget> window = c.make();
        EXPECT_TRUE(pressEscape(window));
        delete window.data();
    }
}

// Escape on an open list closes the list, not the window: every drop-down, calendar and cell list of every
// window, opened and answered with the key where the focus is.
TEST_F(EscapeClosesWindows, OnAnOpenListClosesTheListAndNotTheWindow)
{
    QStringList tried;
    for (const Case& c : windows()) {
        SCOPED_TRACE(c.window);
        QPointer<QWidget> window = c.make();
        // A list that closes the window leaves it to be opened again for the next list.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (c.fill)
            c.fill(window);
        for (const QString& list : everyListClosesAlone(window))
            tried << QString::fromUtf8(c.window) + u": "_s + list;
        // Reaching a window that holds the rows put in, Escape would have asked before closing it.
        EXPECT_FALSE(dialogs.Texts(Dialogs::Kind::Confirm).contains(TCloseQuestion::Question()));
        delete window.data();
    }
    // The lists the accountants met: the rate of a УПД row and the unit of the goods catalogue.
    EXPECT_TRUE(tried.contains(u"Создание документа (УПД): dbgrdhUTD, колонка 9"_s)) << tried.join(u'\n').toStdString();
    EXPECT_TRUE(tried.contains(u"Выбор из справочника: таблица, колонка 4"_s)) << tried.join(u'\n').toStdString();
}

TEST_F(EscapeClosesWindows, TheSynchronisationStopsItsTimers)
{
    auto* window = new TFrm_synchronization(*program, *dm);
    // As after "Запросить": the ping every 30 s and the follow-up of the day requests run.
    window->Logic().tmrPingAWP.start();
    window->Logic().TM_Wait.start();
    EXPECT_TRUE(pressEscape(window));
    EXPECT_FALSE(window->Logic().tmrPingAWP.isActive());
    EXPECT_FALSE(window->Logic().TM_Wait.isActive());
    delete window;
}

} // namespace
