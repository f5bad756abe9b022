#include "Unit_Dialogs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Dialogs, FiltersInThePlatformsForm)
{
    const std::pair<QString, QString> cases[] = {
        {u"PDF|*.pdf"_s, u"PDF (*.pdf)"_s},
        {u"Zip-архив|*.zip|Все файлы|*.*"_s, u"Zip-архив (*.zip);;Все файлы (*.*)"_s},
        {u"XML|*.xml;*.XML"_s, u"XML (*.xml *.XML)"_s},
        {QString(), QString()},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(Dialogs::FileDialogFilter(filter), expected) << filter.toStdString();
}

TEST(Dialogs, ScriptAnswersOnlyWhatAsks)
{
    TDialogScript script;
    script.Accept(u"/tmp/out/report"_s);
    script.Accept(u"Новая папка"_s);
    Dialogs::Warning(nullptr, u"Предупреждение"_s);
    QString file = u"proposed.pdf"_s;
    // A name chosen without an extension gets the default one.
    ASSERT_TRUE(Dialogs::SaveFile(nullptr, u"PDF|*.pdf"_s, u".pdf"_s, file));
    EXPECT_EQ(file, u"/tmp/out/report.pdf"_s);
    QString name = u"Старая"_s;
    ASSERT_TRUE(Dialogs::InputQuery(nullptr, u"Папка"_s, u"Имя:"_s, name));
    EXPECT_EQ(name, u"Новая папка"_s);
    // Nothing queued: the user cancels, and the value stays.
    EXPECT_FALSE(Dialogs::InputQuery(nullptr, u"Папка"_s, u"Имя:"_s, name));
    EXPECT_EQ(name, u"Новая папка"_s);
    EXPECT_FALSE(Dialogs::Confirm(nullptr, u"Удалить?"_s));
    EXPECT_EQ(script.Unanswered, 2);
    EXPECT_EQ(script.Texts(Dialogs::Kind::Warning), QStringList {u"Предупреждение"_s});
    EXPECT_EQ(script.Shown.size(), 5);
}
