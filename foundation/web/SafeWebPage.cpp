#include "SafeWebPage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

using namespace Qt::StringLiterals;

namespace {

constexpr char kScheme[] = "qvpage";

// The scheme must be known before the first WebEngine object is made; the application object's
// constructor is the last moment every program and test passes through.
void registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // An opaque origin: the page reaches no other page, file or storage, whatever it asks for.
    scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}
Q_COREAPP_STARTUP_FUNCTION(registerScheme)

bool isOwnScheme(const QUrl& url)
{
    return url.scheme() == QLatin1StringView(kScheme);
}

class PageStore : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QUrl publish(const QByteArray& html)
    {
        QUrl url;
        url.setScheme(QString::fromLatin1(kScheme));
        url.setPath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_pages.insert(url.path(), html);
        return url;
    }
    void withdraw(const QUrl& url) { m_pages.remove(url.path()); }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const auto it = m_pages.constFind(job->requestUrl().path());
        if (it == m_pages.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(*it);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

private:
    QHash<QString, QByteArray> m_pages;
};

class RequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl& url = info.requestUrl();
        info.block(!isOwnScheme(url) && url.scheme() != u"data"_s);
    }
};

struct SafeProfile
{
    QWebEngineProfile* profile = nullptr;
    PageStore* store = nullptr;
};

SafeProfile& safeProfile()
{
    static SafeProfile p;
    if (!p.profile) {
        p.profile = new QWebEngineProfile(QCoreApplication::instance());
        QObject::connect(p.profile, &QObject::destroyed, [] { p = {}; });
        p.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p.profile->setUrlRequestInterceptor(new RequestFilter(p.profile));
        p.store = new PageStore(p.profile);
        p.profile->installUrlSchemeHandler(QByteArray(kScheme), p.store);

        QWebEngineSettings* s = p.profile->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    }
    return p;
}

} // namespace

QWebEngineProfile* SafeWebProfile()
{
    return safeProfile().profile;
}

SafeWebPage::SafeWebPage(QObject* parent)
    : QWebEnginePage(SafeWebProfile(), parent)
{
}

SafeWebPage::~SafeWebPage()
{
    if (PageStore* store = safeProfile().store; store && m_url.isValid())
        store->withdraw(m_url);
}

void SafeWebPage::setDocumentHtml(const QString& html)
{
    PageStore* store = safeProfile().store;
    if (m_url.isValid())
        store->withdraw(m_url);
    m_url = store->publish(html.toUtf8());
    load(m_url);
}

QString SafeWebPage::scheme()
{
    return QString::fromLatin1(kScheme);
}

bool SafeWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // Links, forms and refresh headers would take the page elsewhere; only our own page may be shown.
    return !isMainFrame || url == m_url;
}
