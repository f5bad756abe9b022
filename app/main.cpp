#include "DocumentWindows.h"
#include "ProgramRun.h"
#include "ProgramServices.h"
#include "ProgramViews.h"
#include "TApplication.h"
#include "TFrm_Exchange.h"
#include "oids.h"

#include <memory>

namespace {

// What the program builds on the services, in this order, and destroys in the reverse one: the one viewing
// dispatch, then the document windows that open documents through it.
struct TDocumentParts
{
    TDocumentParts(TProgramServices& services, TFrm_Exchange& window)
        : views(services)
        , documents(services, views, &window)
    {
    }

    TProgramViews views;
    TDocumentWindows documents;
};

} // namespace

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    ProgramRunOptions options;
    options.prepare = [](TProgramServices& services, TFrm_Exchange& window) {
        auto parts = std::make_shared<TDocumentParts>(services, window);
        window.SetDocumentWindows(&parts->documents);
        window.WarmUpViewers = &WarmUpViewersSoon;
        return std::shared_ptr<void>(parts);
    };
    return RunProgram(app, options);
}
