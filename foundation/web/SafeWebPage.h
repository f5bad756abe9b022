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
// WebEngine objects belong to the main thread; every page must be destroyed before the application object.
class SafeWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit SafeWebPage(QObject* parent = nullptr);
    ~SafeWebPage() override;

    // Loads the HTML text; loadFinished() follows. The text is handed over in UTF-8, which the page's
    // own charset declaration (the templates say windows-1251) does not override.
    void setDocumentHtml(const QString& html);

    // The scheme the pages are served under.
    static QString scheme();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl m_url;
};

// The one profile of the safe pages: off the record, no persistent cookies or cache, the request filter
// and the page scheme installed. Created at first use, owned by the application object.
QWebEngineProfile* SafeWebProfile();
