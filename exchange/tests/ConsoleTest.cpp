/*
 * Table-driven checks of two text functions: ConsoleFailure turns an engine error into a Russian
 * sentence followed by the engine's own text, and ConsoleStatements cuts typed text into single
 * statements. The tables hold UTF-16 literals that become QStrings inside the loops, so a new case
 * needs just a new row.
 */
#include "TConsole.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ConsoleFailure, SaysWhatFailedAndWhatToDoBeforeTheEnginesText)
{
    // The first three rows open with the same words and differ in code and detail, so the opening
    // alone cannot pick the sentence; the last row pins the fallback.
    const struct
    {
        const char16_t* engine;
        const char16_t* first;
    } cases[] = {
        {u"Dynamic SQL Error -SQL error code = -104 -Token unknown - line 1, column 8 -frm",
            u"В тексте оператора ошибка: база данных не разобрала его."},
        {u"Dynamic SQL Error -SQL error code = -204 -Table unknown -NOWHERE -At line 1, column 8",
            u"В базе нет таблицы или представления с таким именем."},
        {u"Dynamic SQL Error -SQL error code = -206 -Column unknown -X", u"В таблице нет поля с таким именем."},
        {u"violation of PRIMARY or UNIQUE KEY constraint \"PK_DOCS\" on table \"DOCS\"",
            u"Запись с таким ключом уже есть в базе."},
        {u"lock conflict on no wait transaction", u"Записи заняты другой операцией программы."},
        {u"something the console does not know", u"База данных не выполнила оператор. Проверьте его текст."},
    };
    for (const auto& c : cases) {
        const QString engine = QString::fromUtf16(c.engine);
        const QString text = ConsoleFailure(engine);
        EXPECT_TRUE(text.startsWith(QString::fromUtf16(c.first))) << text.toStdString();
        // The engine's text must come last and unaltered, whichever sentence was chosen.
        EXPECT_TRUE(text.endsWith(u"\r\nТекст ошибки базы данных: "_s + engine)) << text.toStdString();
    }
}

TEST(ConsoleStatements, OneStatementAtATime)
{
    // A semicolon or a line break before an unindented line ends a statement, but neither does
    // inside quotes. Separators and outer blanks are dropped, so input of nothing else gives an
    // empty list.
    const struct
    {
        const char16_t* text;
        QStringList statements;
    } cases[] = {
        {u"delete from DOCS\ndelete from FILES", {u"delete from DOCS"_s, u"delete from FILES"_s}},
        {u"delete from DOCS;\r\ndelete from FILES;", {u"delete from DOCS"_s, u"delete from FILES"_s}},
        {u"update DOCS set DOCNAME = 'a;b' where ID_STATUS = 2; delete from FILES",
            {u"update DOCS set DOCNAME = 'a;b' where ID_STATUS = 2"_s, u"delete from FILES"_s}},
        // An indented line goes on with its statement; so does a subquery.
        {u"delete from DOCS\n  where FILEGUID in\n  (select FILEGUID from FILES)",
            {u"delete from DOCS\n  where FILEGUID in\n  (select FILEGUID from FILES)"_s}},
        {u" select DATA from FILES", {u"select DATA from FILES"_s}},
        {u"update DOCS set DOCNAME = 'x\ndelete from FILES'", {u"update DOCS set DOCNAME = 'x\ndelete from FILES'"_s}},
        {u" ; \n", {}},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ prints just the two lists; the trace adds the input they came from.
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(ConsoleStatements(QString::fromUtf16(c.text)), c.statements);
    }
}

} // namespace
