/*
 * Checks the windows that tell the user something, the notifier that opens them, the guard that
 * catches exceptions escaping from event handlers, and the loading of Qt's Russian texts. The
 * windows are created on the heap and free themselves after closing, so the tests hold them in a
 * QPointer and wait for it to turn null. The notifier hands no window back, so its tests search
 * the application's top-level widgets or the owner's children. That makes leftovers matter: a
 * visible window from one test would be counted by the next.
 */
#include "TApplication.h"
#include "TFrm_Alert.h"
#include "TFrm_MessageDlg.h"
#include "TFrm_ShowInfo.h"
#include "TWidgetNotifier.h"
#include "TempHome.h"
#include "Unit_Log.h"
#include "WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Collects the top-level windows of one class that are visible now. A closed window that still
// waits for its deletion is skipped by the visibility check. The pointers are borrowed: the
// windows may free themselves later.
template <typename T> QList<T*> openWindows()
{
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(w); window && window->isVisible())
            found << window;
    }
    return found;
}

} // namespace

TEST(DesktopAlert, SitsBottomRightStacksAndShowsTextsAsTheyAre)
{
    // The tags in the text are there for the plain text check below: read as markup, they would
    // vanish and the word would turn bold.
    auto* first
        = new TFrm_Alert(u"Сообщение от Quillvane.ЭДО 10:00:00"_s, u"Документы"_s, u"<b>Проверка</b> завершена"_s, 5);
    first->Start();
    // Held in a QPointer because the click at the end of the test makes this alert delete itself.
    QPointer<TFrm_Alert> second = new TFrm_Alert(u"h"_s, u"Внимание"_s, u"второе"_s, 5);
    second->Start();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(first->size(), QSize(300, 150));
    // QRect::right() is x + width - 1. With an area 1920 wide starting at 0, area.right() is 1919,
    // so the alert's right edge has to lie in 1900..1919.
    EXPECT_LE(first->geometry().right(), area.right());
    EXPECT_GE(first->geometry().bottom(), area.bottom() - 20);
    EXPECT_GT(first->geometry().right(), area.right() - 20);
    // A later alert goes above the earlier one instead of covering it.
    EXPECT_LE(second->geometry().bottom(), first->geometry().top());
    EXPECT_EQ(second->x(), first->x());

    EXPECT_EQ(first->HeaderText(), u"Сообщение от Quillvane.ЭДО 10:00:00"_s);
    // Caption and text come back as one string joined by a line feed, with the tags still in it as
    // characters.
    EXPECT_EQ(first->MessageText(), u"Документы\n<b>Проверка</b> завершена"_s);
    for (QLabel* label : first->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "texts from packets must not be read as markup";

    // The user closes it at once.
    second->findChild<QToolButton*>()->click();
    // The QPointer turns null when the alert is destroyed, so this proves that closing frees it,
    // not just that it is hidden.
    ASSERT_TRUE(WaitFor([&] { return second.isNull(); }));
    first->close();
}

TEST(DesktopAlert, StaysItsSecondsBetweenFadesAndFreesItself)
{
    // The schedule can be computed without a window, so the 30 second case is checked without
    // waiting for it: 250 ms in, 30000 ms of stay and 500 ms out make 30750 ms.
    const TFrm_Alert::Timing thirty = TFrm_Alert::TimingFor(30);
    EXPECT_EQ(thirty.fadeInSteps * thirty.fadeInStepMs, 250);
    EXPECT_EQ(thirty.stayMs, 30000);
    EXPECT_EQ(thirty.fadeOutSteps * thirty.fadeOutStepMs, 500);
    EXPECT_EQ(thirty.TotalMs(), 30750);

    // Zero seconds of stay keeps the real run well within the 10 second limit of the wait below.
    QPointer<TFrm_Alert> alert = new TFrm_Alert(u"h"_s, u"c"_s, u"t"_s, 0);
    alert->Start();
    EXPECT_EQ(alert->CurrentPhase(), TFrm_Alert::Phase::FadingIn);
    QList<TFrm_Alert::Phase> seen;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Records the phase when it differs from the last one seen. The null check comes first
            // because the alert may already have freed itself. This is sampling: a phase shorter
            // than the gap between two polls can be missed.
            if (alert && (seen.isEmpty() || seen.last() != alert->CurrentPhase()))
                seen << alert->CurrentPhase();
            return alert.isNull();
        },
        10000));
    EXPECT_TRUE(seen.contains(TFrm_Alert::Phase::FadingOut));
}

TEST(MessageWindow, ShowsTheTextReadOnlyCopiesItAndGoesWhenClosed)
{
    const QString text = u"Документ УПД № 15 от 01.02.2024 не отправлен. \r\n\r\nдублирование"_s;
    QPointer<TFrm_MessageDlg> dlg = new TFrm_MessageDlg(text);
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), u"Сообщение"_s);
    EXPECT_EQ(dlg->size(), QSize(860, 355));
    EXPECT_FALSE(dlg->isModal());
    EXPECT_TRUE(dlg->MsgText->isReadOnly());
    EXPECT_EQ(dlg->MsgText->lineWrapMode(), QPlainTextEdit::WidgetWidth) << "no cause hidden off to the right";
    // The edit keeps lines as blocks, so each "\r\n" comes back as a single "\n", while the space
    // before the break stays.
    EXPECT_EQ(dlg->MsgText->toPlainText(), u"Документ УПД № 15 от 01.02.2024 не отправлен. \n\nдублирование"_s);
    EXPECT_EQ(dlg->btnCopy->text(), u"Скопировать в буфер"_s);
    EXPECT_EQ(dlg->btnClose->text(), u"Закрыть"_s);

    dlg->btnCopy->click();
    // Compared with the text in the window, not with the string passed in, because the line ends
    // differ between the two.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dlg->MsgText->toPlainText());

    dlg->btnClose->click();
    ASSERT_TRUE(WaitFor([&] { return dlg.isNull(); }));
}

TEST(InfoWindow, CarriesItsUsersCaptionAndGoesWhenClosed)
{
    QPointer<TFrm_ShowInfo> info = new TFrm_ShowInfo(u"Результат проверки базы"_s, u"Ошибок нет"_s);
    info->show();
    EXPECT_EQ(info->windowTitle(), u"Результат проверки базы"_s);
    EXPECT_TRUE(info->Info->isReadOnly());
    EXPECT_EQ(info->Info->toPlainText(), u"Ошибок нет"_s);
    EXPECT_EQ(info->btnClose->text(), u"Закрыть"_s);
    info->btnClose->click();
    ASSERT_TRUE(WaitFor([&] { return info.isNull(); }));
}

// A restore's failure is one long line: its advice at the end is read without scrolling to the right.
TEST(InfoWindow, WrapsALongLineSoItsEndIsSeen)
{
    const QString text = u"Выявлены ошибки при обработке информации:\r\nОшибка: файл База.hvdb2 не является архивной "_s
                         u"копией базы данных или поврежден: восстановить базу из него нельзя. Выберите архивную "_s
                         u"копию (файл .hvdb2), созданную командой «Создать архивную копию базы». Текст ошибки: "_s
                         u"expected backup description record"_s;
    QPointer<TFrm_ShowInfo> info = new TFrm_ShowInfo(u"Информация"_s, text);
    info->show();
    // Lets the shown window finish its layout, since the wrapping and the cursor position below
    // depend on the real width of the viewport.
    QApplication::processEvents();
    QTextCursor end(info->Info->document());
    end.movePosition(QTextCursor::End);
    // cursorRect is in viewport coordinates, so a right edge beyond the viewport's width would
    // mean that the last character is cut off.
    EXPECT_LE(info->Info->cursorRect(end).right(), info->Info->viewport()->width()) << "the end lies off to the right";
    // A maximum of 0 means there is nothing to scroll to sideways, for any line of the text.
    EXPECT_EQ(info->Info->horizontalScrollBar()->maximum(), 0);
    info->close();
}

TEST(WidgetNotifier, OpensANewWindowPerCallWithoutBlocking)
{
    QWidget owner;
    TWidgetNotifier notifier(&owner);
    notifier.ShowMessage(u"первое"_s);
    notifier.ShowMessage(u"второе"_s);
    notifier.ShowInfo(u"Информация"_s, u"текст"_s);
    notifier.ShowNotification(u"h"_s, u"Документы"_s, u"Проверка завершена"_s, 5);

    const QList<TFrm_MessageDlg*> messages = openWindows<TFrm_MessageDlg>();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(openWindows<TFrm_ShowInfo>().size(), 1);
    // The alert is looked up among the owner's children, which also shows that the notifier made
    // the owner its parent.
    const QList<TFrm_Alert*> alerts = owner.findChildren<TFrm_Alert*>();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->MessageText(), u"Документы\nПроверка завершена"_s);
    // The next test expects exactly one visible message window, so those opened here must not stay
    // on the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
}

// A message told right after a window was brought to the front (a preview of the file it is about) comes above
// it, not behind: it ends as the window in front, with the focus. The window system here plays one that keeps
// the front where it was: as the message is mapped it hands the focus back to the preview, so only the
// message's own raise and request for the focus, which come after, bring it forward.
TEST(WidgetNotifier, AMessageComesAboveTheWindowInFront)
{
    QWidget owner;
    owner.show();
    TWidgetNotifier notifier(&owner);
    QWidget preview;
    preview.show();
    preview.raise();
    preview.activateWindow();
    // The preview has to be the active window before the message is opened, otherwise the message
    // would have nothing to come in front of.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &preview; }));

    // Installed on the application, this filter sees events before their receivers do. It swallows
    // none of them: returning false lets the windows behave as usual.
    struct FrontKeeper : QObject
    {
        QWidget* preview = nullptr;
        bool mapped = false;
        bool raisedAfter = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (qobject_cast<TFrm_MessageDlg*>(watched)) {
                // QWidget sends this event at the end of its show, so a raise made after show()
                // arrives later than the focus handed back here.
                if (event->type() == QEvent::ShowToParent) {
                    mapped = true;
                    preview->activateWindow();
                } else if (event->type() == QEvent::ZOrderChange && mapped) {
                    // Counted only once the message has been shown: a raise before that would not
                    // bring it above the preview.
                    raisedAfter = true;
                }
            }
            return false;
        }
    } keeper;
    keeper.preview = &preview;
    qApp->installEventFilter(&keeper);
    notifier.ShowMessage(u"Проверка формата: схема не установлена"_s);
    // Taken off before events run on, so the preview is not activated again. It also means the
    // raise must happen inside ShowMessage itself to be noticed.
    qApp->removeEventFilter(&keeper);
    const QList<TFrm_MessageDlg*> messages = openWindows<TFrm_MessageDlg>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(keeper.raisedAfter) << "raised above the windows once it is shown";
    // Whatever the window system does first, the message is what stays in front.
    RunEventsFor(500);
    EXPECT_EQ(QApplication::activeWindow(), messages.first());
    messages.first()->close();
}

TEST(ApplicationExceptions, AnEscapingExceptionIsLoggedAndTheEventCountsAsUnhandled)
{
    TempHome home;
    StartLog();
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    EXPECT_FALSE(TApplication::Guarded([]() -> bool { throw std::runtime_error("сбой в обработчике"); }));
    // An int is no std::exception and carries neither a class name to report nor a text, hence the
    // "unknown" line expected in the log.
    EXPECT_FALSE(TApplication::Guarded([]() -> bool { throw 5; }));
    EXPECT_TRUE(TApplication::Guarded([] { return true; }));
    // The log is read while it is still running, so both lines must have reached the file by the
    // time Guarded returns.
    QFile log(home.path(u"LOG/"_s + TLogWriter::FileName({}, QDate::currentDate(), true)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(u"; std::runtime_error : сбой в обработчике\r\n"_s));
    EXPECT_TRUE(text.contains(u"; unknown : unknown exception\r\n"_s));
    LogWriter().Stop();
}

namespace {

// The platform's dialogs and the standard buttons are Qt's own: they speak Russian once its translations are
// loaded at start.
TEST(Application, QtsOwnTextsAreRussian)
{
    ASSERT_TRUE(TApplication::LoadQtTranslations(*qApp)) << "qtbase_ru.qm of qt6-translations-l10n";
    // Built after the translations are loaded, so the buttons take their texts with the Russian
    // ones in place.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), u"Отмена"_s);
    // Looks the text up by its context and source string, which checks the print dialog's
    // translation without opening one.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), u"Печать"_s);
}

} // namespace
