#include "SafeWebPage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

using namespace Qt::StringLiterals;

namespace {

constexpr char kScheme[] = "qvpage";
// What the spare page shows.
constexpr char kEmptyPage[] = "<html><body></body></html>";

// The scheme must be known before the first WebEngine object is made; the application object's
// constructor is the last moment every program and test passes through.
void registerScheme()
{
    // The page views draw through Qt Quick. Its default renderer sets up OpenGL for each new viewer window,
    // which on a machine without a graphics card (software GL) took most of a document's opening; the page
    // engine paints the page itself, and Qt Quick's software renderer only puts that on the screen. A
    // choice of the user's own stays.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        qputenv("QT_QUICK_BACKEND", "software");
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

    QUrl newAddress() const
    {
        QUrl url;
        url.setScheme(QString::fromLatin1(kScheme));
        url.setPath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        return url;
    }
    // The address's text from now on; the result tells this text from the ones before.
    quint64 publish(const QUrl& url, const QByteArray& html)
    {
        Page& page = m_pages[url.path()];
        page.html = html;
        page.version = ++m_lastVersion;
        return page.version;
    }
    void withdraw(const QUrl& url) { m_pages.remove(url.path()); }
    // The version the engine was last given for the address; 0 before the first.
    quint64 served(const QUrl& url) const
    {
        const auto it = m_pages.constFind(url.path());
        return it == m_pages.constEnd() ? 0 : it->served;
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const auto it = m_pages.find(job->requestUrl().path());
        if (it == m_pages.end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        it->served = it->version;
        auto* body = new QBuffer(job);
        body->setData(it->html);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

private:
    struct Page
    {
        QByteArray html;
        quint64 version = 0;
        quint64 served = 0;
    };
    QHash<QString, Page> m_pages;
    quint64 m_lastVersion = 0;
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
    // Holds the spare page. Made before the profile, so that the application object deletes it, and the
    // page, before the profile.
    QObject* keeper = nullptr;
    QWebEngineProfile* profile = nullptr;
    PageStore* store = nullptr;
    QPointer<SafeWebPage> spare;
};

SafeProfile& safeProfile()
{
    static SafeProfile p;
    if (!p.profile) {
        p.keeper = new QObject(QCoreApplication::instance());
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
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        const PageStore* store = safeProfile().store;
        if (!store)
            return;
        const quint64 served = store->served(m_url);
        if (m_version != 0 && served == m_version) {
            m_clearing = false;
            emit documentLoaded(ok);
        } else if (m_clearing && served == m_emptyVersion) {
            m_clearing = false;
            emit cleared();
        }
    });
}

SafeWebPage::~SafeWebPage()
{
    if (PageStore* store = safeProfile().store; store && m_url.isValid())
        store->withdraw(m_url);
}

QString SafeWebPage::WithPageStyle(const QString& html)
{
    // A value may be one unbroken run of hundreds of characters (a goods name may hold 1,000): a word
    // wider than its cell breaks inside it instead of running over the next columns. The print forms also
    // give such runs places to break, so the table lays them out to the page's width; "anywhere" would
    // also shrink every other column to a letter's width and break the amounts.
    static const QString style = u"<style>td, th { overflow-wrap: break-word; }</style>"_s;
    // Put before the page's own styles, which keep the last word; never before a doctype, which would
    // change how the whole page is laid out.
    static const QRegularExpression head(u"<head(\\s[^>]*)?>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(u"<body[\\s>]"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression htmlTag(u"<html(\\s[^>]*)?>"_s, QRegularExpression::CaseInsensitiveOption);
    QString page = html;
    if (const QRegularExpressionMatch m = head.match(page); m.hasMatch())
        page.insert(m.capturedEnd(), style);
    else if (const QRegularExpressionMatch b = body.match(page); b.hasMatch())
        page.insert(b.capturedStart(), style);
    else if (const QRegularExpressionMatch h = htmlTag.match(page); h.hasMatch())
        page.insert(h.capturedEnd(), style);
    else
        page.prepend(style);
    return page;
}

void SafeWebPage::setDocumentHtml(const QString& html)
{
    PageStore* store = safeProfile().store;
    if (!m_url.isValid())
        m_url = store->newAddress();
    m_version = store->publish(m_url, WithPageStyle(html).toUtf8());
    load(m_url);
}

SafeWebPage* SafeWebPage::Take()
{
    SafeProfile& p = safeProfile();
    SafeWebPage* page = p.spare;
    if (!page)
        return new SafeWebPage();
    p.spare = nullptr;
    page->setParent(nullptr);
    page->history()->clear();
    // The empty document may still be loading: it is not the taker's.
    page->m_version = 0;
    return page;
}

void SafeWebPage::GiveBack(SafeWebPage* page)
{
    if (!page)
        return;
    SafeProfile& p = safeProfile();
    if (p.spare || page->profile() != p.profile) {
        delete page;
        return;
    }
    // The document shown is dropped from the renderer and from the store.
    page->setParent(p.keeper);
    page->setDocumentHtml(QString::fromLatin1(kEmptyPage));
    page->m_emptyVersion = page->m_version;
    page->m_clearing = true;
    p.spare = page;
}

void SafeWebPage::WarmUp()
{
    if (!safeProfile().spare)
        GiveBack(new SafeWebPage());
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
