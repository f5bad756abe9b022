#include "ProgramRun.h"
#include "TApplication.h"

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    return RunProgram(app);
}
