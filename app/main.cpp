#include "ProgramRun.h"
#include "TApplication.h"
#include "TFrm_DocViewer.h"
#include "TFrm_Exchange.h"
#include "TFrm_UTD_Create.h"
#include "TFrm_UniversalTransferDocument_Create.h"
#include "oids.h"

int main(int argc, char** argv)
{
    // The document viewer's web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    Init_OIDS();
    ProgramRunOptions options;
    options.prepare = [](TDM& dm, TFrm_Exchange& window) {
        window.DocumentView = [&dm](const QString& file, TDocument& document, QString& info) {
            return OpenDocumentView(dm, file, document, info);
        };
        window.ShowUtdCreate = [&dm] { TFrm_UTD_Create::ShowWindow(dm); };
        window.ShowPrimeDocsCreate = [&dm] { TFrm_UniversalTransferDocument_Create::ShowInstance(dm); };
        WarmUpViewersAfterFirstRows(dm);
    };
    return RunProgram(app, options);
}
