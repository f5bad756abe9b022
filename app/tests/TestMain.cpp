#include "GuiTestMain.h"
#include "TApplication.h"

#include <cstdlib>

// The program's tests run on the application object the program builds at start, as main builds it, on a
// desktop that speaks another language than Russian whatever the machine's.
int main(int argc, char** argv)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    return RunGuiTests<TApplication>(argc, argv);
}
