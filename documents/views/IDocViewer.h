#pragma once

#include "TDocument.h"

#include <QString>

#include <functional>
#include <memory>

// The document viewer window as the viewing dispatch sees it. The window itself lives with the windows
// (documents/ui); the dispatch only opens one, sets its first buttons and hands it the page.
class IDocViewer
{
public:
    // The buttons the dispatch sets; the window owns more. All start hidden except the linked documents.
    enum class Button { btn_agree, btn_cancel, btnCreateKORSFAKT, btn_LinkedFiles };

    virtual ~IDocViewer() = default;

    virtual void SetButtonVisible(Button button, bool visible) = 0;
    virtual bool ButtonVisible(Button button) const = 0;
    // Loads the page and lets the window set its buttons by recipient and status.
    virtual void ShowHTML(const TDocument& document, const QString& html) = 0;
    virtual void Show() = 0;
    // Adds the signature report to the page.
    virtual void btnCheckCMSClick() = 0;
};

// Makes a new viewer for each document. A window keeps itself alive until the user closes it (it holds
// its own reference); the dispatch drops its reference when it is done.
using TDocViewerFactory = std::function<std::shared_ptr<IDocViewer>()>;
