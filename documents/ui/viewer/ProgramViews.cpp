#include "ProgramViews.h"

#include "ProgramServices.h"
#include "SafeWebPage.h"
#include "TFrm_DocViewer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

TProgramViews::TProgramViews(TProgramServices& program, IViewerRoads& roads)
    : m_program(program)
    , m_roads(roads)
    , m_environment(ViewEnvironmentOf(program.Templates, program.Own, {}, program.Clock))
{
    m_environment.createViewer = [this] {
        auto* window = new TFrm_DocViewer(m_program, m_roads);
        QPointer<TFrm_DocViewer> guard(window);
        // The window owns itself once shown; one the dispatch never showed is not left behind.
        return std::shared_ptr<IDocViewer>(window, [guard](IDocViewer*) {
            if (guard && !guard->isVisible())
                guard->deleteLater();
        });
    };
}

bool TProgramViews::DocumentView(const QString& fileName, TDocument& document, QString& info) const
{
    TDocumentViews views(m_environment);
    return views.DocumentView(fileName, document, info);
}

void WarmUpViewersSoon()
{
    // The rows are put in the list after the signal that calls this and painted on the next turns of the
    // event loop.
    constexpr int kAfterRowsMs = 300;
    QTimer::singleShot(kAfterRowsMs, QCoreApplication::instance(), &SafeWebPage::WarmUp);
}
