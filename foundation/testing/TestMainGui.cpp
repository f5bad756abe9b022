/*
 * Runs the linked GoogleTest tests on a plain QApplication.
 */
#include "GuiTestMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return RunGuiTests<QApplication>(argc, argv);
}
