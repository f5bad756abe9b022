#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

// Pages of documents come from outside, so they are shown with nothing that could act or reach out:
// JavaScript, plugins and local storage are off, every request that leaves the page itself is blocked
// (network, other files, other pages; only the page and the "data:" images inside it load), and the
// page never navigates anywhere else. The page is served through a scheme of our own instead of setHtml,
// which has no size limit and gives every page, small or large, the same path.
//
// A page keeps one address for its life and each document replaces the one before under it: the engine
// starts a new renderer process whenever a page moves to another address, and that start was most of what
// the user waited for when a document opened.
//
// WebEngine objects belong to the main thread; every page must be destroyed before the application object.
class SafeWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit SafeWebPage(QObject* parent = nullptr);
    ~SafeWebPage() override;

    // Loads the HTML text; documentLoaded() follows. The text is handed over in UTF-8, which the page's
    // own charset declaration (the templates say windows-1251) does not override.
    void setDocumentHtml(const QString& html);

    // The scheme the pages are served under.
    static QString scheme();

    // The HTML with the style every shown or printed page gets: a word too long for its table cell
    // breaks inside the cell instead of widening the table past the page.
    static QString WithPageStyle(const QString& html);

    // Pages for the windows that show documents. A page given back is kept as the spare, with its renderer
    // running and an empty document, and the next window takes it; without a spare a new page is made.
    // One spare at most: a page given back while there is one is deleted.
    static SafeWebPage* Take();
    static void GiveBack(SafeWebPage* page);
    // Starts the engine and the spare page's renderer now, so that the first document opened waits for
    // neither. The engine's start holds the main thread for a moment.
    static void WarmUp();
    // A page given back still shows its last document until the empty one has loaded: a window that takes it
    // keeps it out of sight until cleared() or its own documentLoaded().
    bool Clearing() const { return m_clearing; }

signals:
    void cleared();
    // The last text given to setDocumentHtml has loaded (or failed to). A load that an earlier text
    // started and a later one replaced does not count, so a window never takes the page before for its own.
    void documentLoaded(bool ok);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl m_url;
    quint64 m_version = 0;
    quint64 m_emptyVersion = 0;
    bool m_clearing = false;
};

// The one profile of the safe pages: off the record, no persistent cookies or cache, the request filter
// and the page scheme installed. Created at first use, owned by the application object.
QWebEngineProfile* SafeWebProfile();
