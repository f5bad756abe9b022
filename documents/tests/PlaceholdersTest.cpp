/*
 * Checks that a prompt left in a field is recognised despite outer blanks or a small first letter,
 * and that CheckNoPlaceholders refuses a list of fields by naming the place of the first one.
 */
#include "Placeholders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Placeholders, PromptsLeftInPlaceAreRefusedWithTheirPlace)
{
    const struct
    {
        QString text;
        // The text must end with the prompt: once "болт М8" is added after it, the field counts as
        // filled in. An empty text is no prompt either.
        bool prompt;
    } cases[] = {
        {u"Введите описание товара"_s, true},
        {u"  введите описание товара "_s, true},
        {u"Услуги - введите наименование ..."_s, true},
        {u"Введите Ваш вариант..."_s, true},
        {u"введите ..."_s, true},
        {u"Введите описание товара: болт М8"_s, false},
        {u"Товары переданы"_s, false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlaceholder(c.text), c.prompt) << c.text.toStdString();

    QString error;
    EXPECT_TRUE(CheckNoPlaceholders({{u"Товары, строка 1: Наименование"_s, u"Болт"_s}}, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(CheckNoPlaceholders({{u"Товары, строка 1: Наименование"_s, u"Болт"_s},
                                         {u"Товары, строка 2: Наименование"_s, u"Введите описание товара"_s},
                                         {u"Отгрузка: Содержание операции"_s, u"Введите Ваш вариант..."_s}},
        error));
    // Two of the three fields hold a prompt. The error names the earlier one in list order and
    // leaves the later one out.
    EXPECT_NE(error.indexOf(u"Товары, строка 2: Наименование"_s), -1) << error.toStdString();
    EXPECT_EQ(error.indexOf(u"Отгрузка"_s), -1);
}
