#include "DocumentWindows.h"
#include "ProgramRun.h"
#include "ProgramViews.h"
#include "TApplication.h"
#include "oids.h"

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    ProgramRunOptions options;
    options.windowParts.documentWindows = &MakeDocumentWindows;
    options.windowParts.warmUpViewers = &WarmUpViewersSoon;
    return RunProgram(app, options);
}
