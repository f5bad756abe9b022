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
        {"Информация о документе", [this] { return new TFrm_DocViewerUnknownType(*program, {}); }},
        {"Связанные документы", [this] { return new TFrm_LinkedDocs(*program, {}); }},
        {"Извещение о получении", [this] { return new TFrm_CreateNotification(*program, program->Documents); }},
        {"Уведомление об уточнении", [this] { return new TFrm_CreateCancel(*program, program->Documents); }},
        {"Предложение об аннулировании", [this] { return new TFrm_PRANNUL(*program, program->Documents); }},
        {"Просмотр документа", [this] { return new TFrm_DocViewer(*program); }},
        {"Корректировочный счет-фактура", [this] { return new TFrm_InvoiceKORSFAKT(program->Documents); }},
        {"Проверка электронной подписи", [this] { return new TFrm_CMSCheck(*program); }},
        {"Создание документа (УПД)", [this] { return new TFrm_UTD_Create(*program); }},
        {"Создание документа (ТОРГ-12, акт)", [this] { return new TFrm_UniversalTransferDocument_Create(*program); }},
        {"Выбор из справочника", [this] { return new TFrm_PrimeDocs_Catalog(program->References); }},
        {"Документ о передаче результатов работ", [] { return new TFrm_REZRUISPContentFactEconomicLife; }},
        {"Информация (реквизиты)", [this] { return new TFrm_RegData(program->Notices, TPartyVariant::Utd2020); }},
        {"Настройки", [this] { return new TFrm_Settings(*program); }},
        {"Работа с базой данных", [this] { return new TFrm_DBManager(*program); }},
        {"Консоль разработчика", [this] { return new TFrm_Dev(*program); }},
        {"Синхронизация документов", [this] { return new TFrm_synchronization(*program); }},
        {"Получение документов", [this] { return new TFrm_SynchronizationQuick(program->Notices); }},
        {"Отправка заявки в Роуминговый Центр", [this] { return new TFrm_SendInvite(*program); }},
        {"Отправка произвольных документов", [this] { return new TFrm_SendFile(*program); }},
        {"Поиск пользователей", [this] { return new TFrm_UsersSearch(*program); }},
        {"Выбор пользователя", [this] { return new TFrm_SelectUser(*program); }},
        {"Результаты поиска", [this] { return new TFrm_FullTextSearchResults(*program); }},
        {"Организации", [this] { return new TFrm_Organizations(*program); }},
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
    auto* window = new TFrm_synchronization(*program);
    // As after "Запросить": the ping every 30 s and the follow-up of the day requests run.
    window->Logic().tmrPingAWP.start();
    window->Logic().TM_Wait.start();
    EXPECT_TRUE(pressEscape(window));
    EXPECT_FALSE(window->Logic().tmrPingAWP.isActive());
    EXPECT_FALSE(window->Logic().TM_Wait.isActive());
    delete window;
}

} // namespace
