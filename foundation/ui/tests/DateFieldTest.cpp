#include "Clock.h"
#include "TDateField.h"
#include "TestPrinters.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

enum class Leave { Tab, FocusOut, Enter };

// The cell's editor opened as a user opens it, `typed` typed into it key by key, and the cell left.
void typeIntoCell(QTableView& grid, const QModelIndex& cell, const QString& typed, Leave leave)
{
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    TDateField* editor = nullptr;
    for (TDateField* e : grid.viewport()->findChildren<TDateField*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, typed);
    switch (leave) {
    case Leave::Tab:
        QTest::keyClick(editor, Qt::Key_Tab);
        break;
    case Leave::FocusOut: {
        // A click elsewhere: the editor loses the focus to another widget.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(editor, &out);
        break;
    }
    case Leave::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    }
    QCoreApplication::sendPostedEvents();
}

} // namespace

// A date cell takes what the date field takes ("1.3.2026" typed as a user types it is 01.03.2026) and refuses
// what it refuses, with the column's name, however the cell is left; the cell keeps its value then. An emptied
// cell holds no date.
TEST(DateCell, TakesAndRefusesAsTheDateFieldDoes)
{
    const struct
    {
        const char* name;
        QString typed;
        QString cell; // what the cell shows afterwards
        QString refusal; // the message's first line, empty: none
    } cases[] = {
        {"one-digit day and month", u"1.3.2026"_s, u"01.03.2026"_s, {}},
        {"full date", u"17.12.2026"_s, u"17.12.2026"_s, {}},
        {"no such day", u"32.07.2019"_s, u"05.05.2024"_s, u"Неверная дата в поле \"Конец работ\": 32.07.2019"_s},
        {"unfinished", u"1.3.20"_s, u"05.05.2024"_s, u"Неверная дата в поле \"Конец работ\": 1 .3 .20"_s},
        {"emptied", QString(), QString(), {}},
    };
    for (const bool dateValues : {false, true}) {
        for (const Leave leave : {Leave::Tab, Leave::FocusOut, Leave::Enter}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (dateValues ? " (dates)" : " (texts)") + " leave "
                    + std::to_string(int(leave)));
                QStringList refusals;
                QStandardItemModel model(1, 2);
                const QModelIndex cell = model.index(0, 1);
                model.setData(cell, dateValues ? QVariant(QDate(2024, 5, 5)) : QVariant(u"05.05.2024"_s));
                QTableView grid;
                grid.setModel(&model);
                auto* delegate = new TDateDelegate(TClock::Machine(), u"Конец работ"_s, dateValues, &grid,
                    [&refusals](const QString& text) { refusals << text.section(u'\r', 0, 0); });
                grid.setItemDelegateForColumn(1, delegate);
                grid.show();
                typeIntoCell(grid, cell, c.typed, leave);
                EXPECT_EQ(delegate->displayText(model.data(cell), QLocale()), c.cell);
                if (dateValues && !c.cell.isEmpty()) {
                    EXPECT_EQ(model.data(cell).typeId(), QMetaType::QDate);
                }
                EXPECT_EQ(refusals, c.refusal.isEmpty() ? QStringList() : QStringList {c.refusal});
            }
        }
    }
}

// The field's own checks: an empty field that must hold a date, a date outside its range, a text that is no
// date; each named by the field's caption. The calendar opens inside the range and speaks Russian.
TEST(DateField, RequiredRangeAndTheCalendar)
{
    TClock today;
    TDateField field(today);
    field.setCaption(u"Дата принятия"_s);
    EXPECT_TRUE(field.isValidInput());
    field.setRequired(true);
    EXPECT_FALSE(field.isValidInput());
    EXPECT_EQ(field.InvalidMessage(), u"Не указана дата в поле \"Дата принятия\""_s);

    field.setDateRange(QDate(2026, 12, 3), QDate(2026, 12, 17));
    field.setText(u"18.12.2026"_s);
    EXPECT_FALSE(field.isValidInput());
    EXPECT_EQ(field.InvalidMessage(),
        u"Дата в поле \"Дата принятия\": 18.12.2026\r\nУкажите дату не ранее 03.12.2026 не позднее 17.12.2026"_s);
    field.setText(u"3.12.2026"_s);
    EXPECT_TRUE(field.isValidInput());
    field.setText(u"31.11.2026"_s);
    EXPECT_FALSE(field.isValidInput());
    EXPECT_TRUE(field.InvalidMessage().startsWith(u"Неверная дата в поле \"Дата принятия\": 31.11.2026"_s));

    field.clearDate();
    today.Set(QDateTime(QDate(2027, 1, 10), QTime(12, 0)));
    field.ShowCalendar();
    QCalendarWidget* calendar = field.Calendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 17));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 12, 17));
    EXPECT_EQ(calendar->minimumDate(), QDate(2026, 12, 3));
    EXPECT_EQ(calendar->locale().language(), QLocale::Russian);
    calendar->hide();

    // Typed with one-digit day and month, the field shows the date in full once left.
    TDateField typed(TClock::Machine());
    typed.show();
    typed.setCursorPosition(0);
    QTest::keyClicks(&typed, u"1.3.2026"_s);
    EXPECT_EQ(typed.date(), QDate(2026, 3, 1));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&typed, &out);
    EXPECT_EQ(typed.text(), u"01.03.2026"_s);
}

// Each field reads the clock it was given: two fields on two clocks, both empty, open their calendars each at
// its own clock's today, and a field's today follows its clock when that is set again.
TEST(DateField, EachFieldOnItsOwnClock)
{
    TClock spring {QDateTime(QDate(2021, 3, 15), QTime(12, 0))};
    TClock summer {QDateTime(QDate(2024, 7, 1), QTime(9, 0))};
    TDateField first(spring);
    TDateField second(summer);
    EXPECT_EQ(first.Today(), QDate(2021, 3, 15));
    EXPECT_EQ(second.Today(), QDate(2024, 7, 1));
    first.ShowCalendar();
    second.ShowCalendar();
    EXPECT_EQ(first.Calendar()->selectedDate(), QDate(2021, 3, 15));
    EXPECT_EQ(first.Calendar()->monthShown(), 3);
    EXPECT_EQ(first.Calendar()->yearShown(), 2021);
    EXPECT_EQ(second.Calendar()->selectedDate(), QDate(2024, 7, 1));
    EXPECT_EQ(second.Calendar()->monthShown(), 7);
    EXPECT_EQ(second.Calendar()->yearShown(), 2024);
    first.Calendar()->hide();
    second.Calendar()->hide();

    // A grid's editors take the clock of their delegate.
    QStandardItemModel model(1, 1);
    QTableView grid;
    grid.setModel(&model);
    grid.setItemDelegateForColumn(0, new TDateDelegate(summer, u"Дата"_s, false, &grid));
    grid.show();
    grid.edit(model.index(0, 0));
    TDateField* editor = grid.viewport()->findChild<TDateField*>();
    ASSERT_NE(editor, nullptr);
    editor->ShowCalendar();
    EXPECT_EQ(editor->Calendar()->selectedDate(), QDate(2024, 7, 1));
    editor->Calendar()->hide();

    spring.Set(QDateTime(QDate(2022, 11, 30), QTime(8, 0)));
    EXPECT_EQ(first.Today(), QDate(2022, 11, 30));
    EXPECT_EQ(second.Today(), QDate(2024, 7, 1));
}

// A date typed over the one the field holds, from Home as a person does: a point ends the day or the month
// typed so far, and a digit typed at the start of a part begins it anew, whatever stood after it in that part.
TEST(DateField, TypedOverTheDateItHolds)
{
    const struct
    {
        const char* name;
        int right; // presses of the Right key after Home
        QString typed;
        QDate date; // invalid: refused
        QDate held = QDate(2026, 12, 15);
    } cases[] = {
        {"a one-digit day", 0, u"5.12.2026"_s, QDate(2026, 12, 5)},
        {"one-digit day and month", 0, u"1.3.2027"_s, QDate(2027, 3, 1)},
        {"the whole date", 0, u"01.03.2026"_s, QDate(2026, 3, 1)},
        {"two digits of the day only", 0, u"25"_s, QDate(2026, 12, 25)},
        {"a one-digit month", 2, u"1."_s, QDate(2026, 1, 15)},
        {"no such day", 0, u"31.11"_s, QDate()},
        {"a one-digit month over a two-digit one", 0, u"15.1"_s, QDate(2027, 1, 15), QDate(2027, 3, 9)},
        {"the month begun without a point", 0, u"151"_s, QDate(2027, 1, 15), QDate(2027, 3, 9)},
        {"a one-digit day alone", 0, u"1"_s, QDate(2026, 12, 1)},
        {"the year typed short", 0, u"09.03.26"_s, QDate(), QDate(2027, 3, 9)},
        {"the month's second digit only", 3, u"1"_s, QDate(2026, 11, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDateField field(TClock::Machine());
        field.show();
        field.setDate(c.held);
        QTest::keyClick(&field, Qt::Key_Home);
        for (int i = 0; i < c.right; ++i)
            QTest::keyClick(&field, Qt::Key_Right);
        QTest::keyClicks(&field, c.typed);
        EXPECT_EQ(field.date(), c.date) << qPrintable(field.text());
        EXPECT_EQ(field.isValidInput(), c.date.isValid());
    }
}
