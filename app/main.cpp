#include "DocumentWindows.h"
#include "ProgramRun.h"
#include "TApplication.h"
#include "TFrm_DocViewer.h"
#include "TFrm_Exchange.h"
#include "oids.h"

#include <memory>

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    // The document windows outlive the main window that holds them and go before the application object.
    std::unique_ptr<TDocumentWindows> documents;
    ProgramRunOptions options;
    options.prepare = [&documents](TDM& dm, TFrm_Exchange& window) {
        documents = std::make_unique<TDocumentWindows>(dm, &window);
        window.SetDocumentWindows(documents.get());
        WarmUpViewersAfterFirstRows(dm);
    };
    return RunProgram(app, options);
}
