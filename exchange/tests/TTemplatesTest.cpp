/*
 * Exercises the loading of document templates from cp1251 files in a temporary home, in a full and
 * a simplified variant. The loading tests create the home first, write the files, call LoadCPL and
 * compare the fields; the last test sets a field by hand and checks only the lookup by name.
 */
#include "TTemplates.h"

#include "Cp1251.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// ASSERT_TRUE needs a void function, and a failure leaves only this helper: the calling test runs
// on.
void writeTemplate(const QString& path, const QString& text)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Cp1251::encode(text));
}

TEST(TTemplates, LoadsEachTemplateOfItsVariant)
{
    TempHome home;
    // The folder as a case-blind system would have let it be named.
    const QString dir = home.path(u"templates/"_s);
    for (const QString& name : TTemplates::Names()) {
        writeTemplate(dir + name + u".cpl"_s, u"полный "_s + name);
        writeTemplate(dir + name + u".simple.cpl"_s, u"простой "_s + name);
    }

    TTemplates templates;
    templates.LoadCPL(false);
    // The files hold no line end, so the \r\n expected here is added by the load.
    EXPECT_EQ(templates.UTD, u"полный UTD\r\n"_s);
    EXPECT_EQ(templates.SCHFDOPPR_Table, u"полный SCHFDOPPR_Table\r\n"_s);
    EXPECT_EQ(templates.NKORSCHFDOPPR, u"полный NKORSCHFDOPPR\r\n"_s);

    // Switching the option reloads every field from the simplified files at once.
    templates.LoadCPL(true);
    for (const QString& name : TTemplates::Names())
        EXPECT_EQ(templates.byName(name), u"простой "_s + name + u"\r\n"_s) << qPrintable(name);
}

TEST(TTemplates, MissingFileGivesEmptyTextAndDropsTheOldOne)
{
    TempHome home;
    writeTemplate(home.path(u"Templates/UTD.cpl"_s), u"<html>#КНД#</html>"_s);
    TTemplates templates;
    templates.LoadCPL(false);
    EXPECT_EQ(templates.UTD, u"<html>#КНД#</html>\r\n"_s);
    EXPECT_TRUE(templates.UTD_Table.isEmpty());

    // No UTD.simple.cpl was written, so the full text loaded before has to be cleared, not kept.
    templates.LoadCPL(true);
    EXPECT_TRUE(templates.UTD.isEmpty());
}

TEST(TTemplates, ByNameIgnoresCaseAndKnowsOnlyTheFifteen)
{
    TTemplates templates;
    templates.TOVTORG = u"x"_s;
    EXPECT_EQ(templates.byName(u"tovtorg"_s), u"x"_s);
    EXPECT_TRUE(templates.byName(u"NSCHFDOPPR"_s).isEmpty());
    EXPECT_EQ(TTemplates::Names().size(), 15);
}

} // namespace
