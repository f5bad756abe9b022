// Escape closes every window a user opens, pressed as the user presses it: on the widget that has the focus.

#include "ViewerFixture.h"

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

#include <QPointer>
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
};

TEST_F(EscapeClosesWindows, EveryWindow)
{
    struct Case
    {
        const char* window;
        std::function<QWidget*()> make;
    } const cases[] = {
        {"Информация о документе", [this] { return new TFrm_DocViewerUnknownType(*dm, {}); }},
        {"Связанные документы", [this] { return new TFrm_LinkedDocs(*dm, {}); }},
        {"Извещение о получении", [this] { return new TFrm_CreateNotification(*dm); }},
        {"Уведомление об уточнении", [this] { return new TFrm_CreateCancel(*dm); }},
        {"Предложение об аннулировании", [this] { return new TFrm_PRANNUL(*dm); }},
        {"Просмотр документа", [this] { return new TFrm_DocViewer(*dm); }},
        {"Корректировочный счет-фактура", [this] { return new TFrm_InvoiceKORSFAKT(*dm); }},
        {"Проверка электронной подписи", [this] { return new TFrm_CMSCheck(*dm); }},
        {"Создание документа (УПД)", [this] { return new TFrm_UTD_Create(*dm); }},
        {"Создание документа (ТОРГ-12, акт)", [this] { return new TFrm_UniversalTransferDocument_Create(*dm); }},
        {"Выбор из справочника", [this] { return new TFrm_PrimeDocs_Catalog(*dm); }},
        {"Документ о передаче результатов работ", [] { return new TFrm_REZRUISPContentFactEconomicLife; }},
        {"Информация (реквизиты)", [this] { return new TFrm_RegData(*dm, TPartyVariant::Utd2020); }},
        {"Настройки", [this] { return new TFrm_Settings(*dm); }},
        {"Работа с базой данных", [this] { return new TFrm_DBManager(*dm); }},
        {"Консоль разработчика", [this] { return new TFrm_Dev(*dm); }},
        {"Синхронизация документов", [this] { return new TFrm_synchronization(*dm); }},
        {"Получение документов", [this] { return new TFrm_SynchronizationQuick(*dm); }},
        {"Отправка заявки в Роуминговый Центр", [this] { return new TFrm_SendInvite(*dm); }},
        {"Отправка произвольных документов", [this] { return new TFrm_SendFile(*dm); }},
        {"Поиск пользователей", [this] { return new TFrm_UsersSearch(*dm); }},
        {"Выбор пользователя", [this] { return new TFrm_SelectUser(*dm); }},
        {"Результаты поиска", [this] { return new TFrm_FullTextSearchResults(*dm); }},
        {"Организации", [this] { return new TFrm_Organizations(*dm); }},
        {"Отчеты", [] { return new TFrm_Reports(QDateTime(QDate(2024, 3, 15), QTime(9, 0))); }},
        {"Сообщение", [] { return new TFrm_MessageDlg(u"Текст"_s); }},
        {"Информация", [] { return new TFrm_ShowInfo(u"Информация"_s, u"Текст"_s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QPointer<QWidget> window = c.make();
        EXPECT_TRUE(pressEscape(window));
        delete window.data();
    }
}

TEST_F(EscapeClosesWindows, TheSynchronisationStopsItsTimers)
{
    auto* window = new TFrm_synchronization(*dm);
    // As after "Запросить": the ping every 30 s and the follow-up of the day requests run.
    window->Logic().tmrPingAWP.start();
    window->Logic().TM_Wait.start();
    EXPECT_TRUE(pressEscape(window));
    EXPECT_FALSE(window->Logic().tmrPingAWP.isActive());
    EXPECT_FALSE(window->Logic().TM_Wait.isActive());
    delete window;
}

} // namespace
