#pragma once

#include "DocumentView.h"
#include "TFrm_DocViewer.h"

#include <QString>

struct TDocument;
struct TProgramServices;

// The program's one viewing dispatch: one view environment on the services' templates and own participant
// IDs, whose viewers are wired to the rest of the program (the answers' road, the refusal, the status, the
// correction document, the attachments). Built once for the run after the services, before the document
// windows that open documents through it.
class TProgramViews
{
public:
    explicit TProgramViews(TProgramServices& program);
    TProgramViews(const TProgramViews&) = delete;
    TProgramViews& operator=(const TProgramViews&) = delete;

    const TViewEnvironment& Environment() const { return m_environment; }
    // Opens the file in a new viewer through the viewing dispatch; Info as the dispatch gives it.
    [[nodiscard]] bool DocumentView(const QString& fileName, TDocument& document, QString& info) const;
    // What each of the program's viewers gets; tests change a part and open a viewer of their own on it.
    TFrm_DocViewer::Services ViewerServices() const;

private:
    TProgramServices& m_program;
    TViewEnvironment m_environment;
};

// Starts the viewers' page engine a moment from now: called once the list's first rows are in the main
// window, so that neither the first rows nor the user's first open wait for the engine's start.
void WarmUpViewersSoon();
