/*
 * Checks the dialog functions with no user present, and the filter conversion as a plain text
 * function. Where a dialog would open, a TDialogScript on the stack takes the prompt: answers are
 * queued first, the dialog function is called next, and then its result, the caller's string and
 * the recorded prompts are compared. The script answers only while it is in scope, so it has to
 * exist before the call it serves.
 */
#include "TempHome.h"
#include "Unit_Dialogs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Dialogs, FiltersInThePlatformsForm)
{
    // Each pair is the program's filter and the expected platform form. Blanks around a part and
    // an empty mask after a trailing ';' are dropped, so " Файлы XML | *.xml; " gives "Файлы XML
    // (*.xml)".
    const std::pair<QString, QString> cases[] = {
        {u"PDF|*.pdf"_s, u"PDF (*.pdf)"_s},
        {u"Zip-архив|*.zip|Все файлы|*.*"_s, u"Zip-архив (*.zip);;Все файлы (*)"_s},
        {u"XML|*.xml;*.XML"_s, u"XML (*.xml *.XML)"_s},
        {u"Документы|*.xml;*.txt|Все файлы|*.*"_s, u"Документы (*.xml *.txt);;Все файлы (*)"_s},
        // "*.*" means every file, also one without a dot.
        {u"*.*|*.*"_s, u"*.* (*)"_s},
        {u"*.*"_s, u"*"_s},
        {u"Все файлы|*.*;*.bak"_s, u"Все файлы (* *.bak)"_s},
        // A mask alone is offered as it stands.
        {u"*.pdf"_s, u"*.pdf"_s},
        {u"*.xml;*.txt"_s, u"*.xml *.txt"_s},
        {u" Файлы XML | *.xml; "_s, u"Файлы XML (*.xml)"_s},
        {QString(), QString()},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(Dialogs::FileDialogFilter(filter), expected) << filter.toStdString();
    // The dialog's name filter, as the platform applies it, shows a name without a dot.
    const QString shown = Dialogs::FileDialogFilter(u"*.*|*.*"_s);
    // Cuts out what stands between the brackets: "*.* (*)" leaves "*)" after the bracket, and
    // chopping one character leaves "*".
    const QString mask = shown.mid(shown.indexOf(u'(') + 1).chopped(1);
    EXPECT_TRUE(QDir::match(mask, u"README"_s));
    EXPECT_TRUE(QDir::match(mask, u"scan.pdf"_s));
}

TEST(Dialogs, ScriptAnswersOnlyWhatAsks)
{
    TDialogScript script;
    // Answers are taken in the order queued. The warning below takes none, so this one reaches the
    // save dialog and the next one the input box.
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
    // The second input box and the confirmation found the queue empty; the warning does not count,
    // as it asks nothing.
    EXPECT_EQ(script.Unanswered, 2);
    EXPECT_EQ(script.Texts(Dialogs::Kind::Warning), QStringList {u"Предупреждение"_s});
    // One warning, one save, two inputs and one confirmation: answered or not, each prompt is
    // recorded.
    EXPECT_EQ(script.Shown.size(), 5);
}

TEST(Dialogs, SelectFileTakesOnlyAnExistingFile)
{
    TempHome home;
    // Opening for writing creates the file; its content stays empty, since only its existence
    // matters here.
    QFile existing(home.path(u"doc.xml"_s));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct
    {
        bool confirm;
        QString answer;
        bool result;
        QString name;
    } answers[] = {
        {true, home.path(u"doc.xml"_s), true, home.path(u"doc.xml"_s)},
        {false, home.path(u"doc.xml"_s), false, u"proposed.xml"_s},
        {true, home.path(u"missing.xml"_s), false, u"proposed.xml"_s},
    };
    for (const auto& a : answers) {
        // A new script for each case starts with an empty queue and record, which the size check
        // below relies on.
        TDialogScript script;
        if (a.confirm)
            script.Accept(a.answer);
        else
            script.Cancel();
        QString name = u"proposed.xml"_s;
        EXPECT_EQ(Dialogs::SelectFile(nullptr, u"Файлы XML|*.xml"_s, name), a.result);
        // A cancelled choice and a confirmed but missing file both leave the proposed name in
        // place.
        EXPECT_EQ(name, a.name);
        ASSERT_EQ(script.Shown.size(), 1);
        EXPECT_EQ(script.Shown[0].kind, Dialogs::Kind::SelectFile);
        EXPECT_EQ(script.Shown[0].value, u"proposed.xml"_s);
        EXPECT_EQ(Dialogs::FileDialogFilter(script.Shown[0].filter), u"Файлы XML (*.xml)"_s);
    }
    // No filter offers every file.
    TDialogScript script;
    QString name;
    EXPECT_FALSE(Dialogs::SelectFile(nullptr, QString(), name));
    ASSERT_EQ(script.Shown.size(), 1);
    // The empty filter is replaced before the prompt is made, so the hook already sees the
    // replacement.
    EXPECT_EQ(script.Shown[0].filter, u"*.*|*.*"_s);
}

TEST(Dialogs, WarningWithoutWaitingIsAnsweredByTheScriptToo)
{
    TDialogScript script;
    Dialogs::OpenWarning(nullptr, u"Некорректный ИНН"_s);
    EXPECT_EQ(script.Texts(Dialogs::Kind::Warning), QStringList {u"Некорректный ИНН"_s});
    // Nothing was queued, yet nothing counts as unanswered.
    EXPECT_EQ(script.Unanswered, 0);
}
