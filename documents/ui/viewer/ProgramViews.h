#pragma once

#include "DocumentView.h"

#include <QString>

class IViewerRoads;
struct TDocument;
struct TProgramServices;

// The program's one viewing dispatch: one view environment on the services' templates and own participant
// IDs, whose viewers take the program's roads (the answers' road, the refusal, the status, the correction
// document, the attachments). Built once for the run by the document windows, which answer those roads.
class TProgramViews
{
public:
    TProgramViews(TProgramServices& program, IViewerRoads& roads);
    TProgramViews(const TProgramViews&) = delete;
    TProgramViews& operator=(const TProgramViews&) = delete;

    const TViewEnvironment& Environment() const { return m_environment; }
    // Opens the file in a new viewer through the viewing dispatch; Info as the dispatch gives it.
    [[nodiscard]] bool DocumentView(const QString& fileName, TDocument& document, QString& info) const;

private:
    TProgramServices& m_program;
    IViewerRoads& m_roads;
    TViewEnvironment m_environment;
};

// Starts the viewers' page engine a moment from now: called once the list's first rows are in the main
// window, so that neither the first rows nor the user's first open wait for the engine's start.
void WarmUpViewersSoon();
