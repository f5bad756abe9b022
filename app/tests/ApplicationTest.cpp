#include <QCalendarWidget>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The program speaks Russian whatever the desktop's language: the application object it builds at start
// sets the locale that calendars, day names and number forms follow.
TEST(Application, ProgramLocaleIsRussian)
{
    ASSERT_NE(QLocale::system().language(), QLocale::Russian) << "the tests' desktop speaks another language";
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Russian);
    EXPECT_EQ(calendar.locale().dayName(1), u"понедельник"_s);
    EXPECT_EQ(QLocale().standaloneMonthName(12), u"декабрь"_s);
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), u"1\u00a0234,5"_s);
}
