#include "DocumentWindows.h"
#include "ProgramRun.h"
#include "ProgramServices.h"
#include "ProgramViews.h"
#include "TApplication.h"
#include "TFrm_Exchange.h"
#include "oids.h"

#include <memory>

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    ProgramRunOptions options;
    options.prepare = [](const TProgramServices& services, TFrm_Exchange& window) {
        // The document windows hold the one viewing dispatch and the roads its viewers take.
        auto documents = std::make_shared<TDocumentWindows>(services, &window);
        window.SetDocumentWindows(documents.get());
        window.WarmUpViewers = &WarmUpViewersSoon;
        return std::shared_ptr<void>(documents);
    };
    return RunProgram(app, options);
}
