#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// The main of a test program with windows, on the application object `App`: Qt's own, or the program's where
// the tests need what it sets at start.
template <class App> int RunGuiTests(int argc, char** argv)
{
    // Test discovery runs the binary without the test's environment; without a display Qt would abort.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
