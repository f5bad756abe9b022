#include "DocumentServices.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Services a test leaves unset fail with their reason rather than crash, and the clock is one: the titles
// dated in UTC see the local clock converted.
TEST(DocumentServices, UnsetServicesFailWithTheirReason)
{
    const TDocumentServices none;
    TUserProfile profile;
    QString error;
    EXPECT_FALSE(AnswerProfile(none, u"2VQ1001"_s, profile, error));
    EXPECT_EQ(error, u"Нет доступа к профилю пользователя ЭДО [2VQ1001]"_s);
    EXPECT_FALSE(AnswerHandOver(none, {}, error));
    EXPECT_EQ(error, u"Передача документа недоступна"_s);
    EXPECT_EQ(NewGuid(none).size(), 36);
    LogLine(none, u"никуда"_s);
    Notify(none, u"никому"_s, {}, 5);
    MessageWindow(none, u"никому"_s);

    TDocumentServices clocked;
    const TClock east(QDateTime(QDate(2024, 3, 25), QTime(1, 30), QTimeZone(3 * 3600)));
    clocked.clock = &east;
    EXPECT_EQ(NowLocal(clocked).time(), QTime(1, 30));
    EXPECT_EQ(NowUtc(clocked), QDateTime(QDate(2024, 3, 24), QTime(22, 30), QTimeZone::utc()));
}

TEST(DocumentServices, TheFirstIdThatIsNoParticipantIdIsNamed)
{
    QString error;
    EXPECT_TRUE(CheckParticipantIds({u"2VQ1001"_s, u"2vq-7f3a"_s}, error));
    EXPECT_FALSE(CheckParticipantIds({u"2VQ1001"_s, u"../x"_s, u" "_s}, error));
    EXPECT_EQ(error, u"Некорректный идентификатор участника ЭДО [../x]"_s);
}

} // namespace
