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
    // What a page built aside tells its window as it goes: the caption, and the part done of the whole (the
    // bar; a whole of 0 shows none). False once the window is closed: the build then stops.
    using AsideProgress = std::function<bool(const QString& caption, qint64 done, qint64 whole)>;
    // Fills the window once the build has ended; the text to tell, after which the window closes, when the
    // page could not be built.
    using AsideDone = std::function<QString()>;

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
    // For a page that takes long to build: the window shows itself now with the caption, runs `build` on a
    // worker of its own, shows its progress with a cancel that closes the window, and calls `done` on its
    // own thread once the build has ended (never once the window is closed). False from a viewer that
    // builds nothing aside: the page is then built in place.
    virtual bool BuildAside(
        const QString& caption, std::function<void(const AsideProgress& progress)> build, AsideDone done)
    {
        (void)caption;
        (void)build;
        (void)done;
        return false;
    }
};

// Makes a new viewer for each document. A window keeps itself alive until the user closes it (it holds
// its own reference); the dispatch drops its reference when it is done.
using TDocViewerFactory = std::function<std::shared_ptr<IDocViewer>()>;
