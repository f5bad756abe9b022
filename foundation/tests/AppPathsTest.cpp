/*
 * Checks how AppPaths finds the program folder, its files and subfolders, and how it turns Windows
 * default paths into local ones.
 */
#include "AppPaths.h"
#include "TempHome.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AppPaths, HomeOverridesProgramFolderAndSiblingsFollow)
{
    TempHome home;
    EXPECT_EQ(AppPaths::ProgramDir(), home.dir());
    EXPECT_EQ(AppPaths::ExeSibling(u".ini"_s), home.dir() + u"quillvane-edo.ini"_s);
    EXPECT_EQ(AppPaths::IniFile(), home.dir() + u"quillvane-edo.ini"_s);
}

TEST(AppPaths, SubfolderFoundWithoutRegardToCase)
{
    TempHome home;
    QDir().mkpath(home.path(u"templates"_s));
    EXPECT_EQ(AppPaths::ProgramSubdir(u"Templates"_s), home.dir() + u"templates/"_s);
    // No such folder exists here, so the name comes back as it was asked for.
    EXPECT_EQ(AppPaths::ProgramSubdir(u"xsd"_s), home.dir() + u"xsd/"_s);
}

TEST(AppPaths, WindowsDefaultsMoveUnderHome)
{
    EXPECT_EQ(AppPaths::FromWindowsDefault(u"C:\\Monitoring\\CF1\\"_s), QDir::homePath() + u"/Monitoring/CF1/"_s);
    // A path not of the Windows form passes unchanged.
    EXPECT_EQ(AppPaths::FromWindowsDefault(u"/srv/x"_s), u"/srv/x"_s);
}
