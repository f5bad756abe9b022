#include "SafeWebPage.h"
#include "WaitFor.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineHistory>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Document(const QString& text)
{
    return u"<html><body><p>"_s + text + u"</p></body></html>"_s;
}

// The text the renderer shows now.
QString Shown(QWebEnginePage& page)
{
    QString text;
    bool done = false;
    page.toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    WaitFor([&] { return done; }, 30000);
    return text.trimmed();
}

// A document long enough to be still loading when the next one comes.
QString Long(const QString& text)
{
    return text + u"</p><p>"_s + u"Строка таблицы товаров "_s.repeated(200000);
}

bool Loaded(QSignalSpy& spy, int count)
{
    return WaitFor([&] { return spy.count() >= count; }, 60000);
}

struct Deleter
{
    void operator()(SafeWebPage* page) const { SafeWebPage::GiveBack(page); }
};
using TakenPage = std::unique_ptr<SafeWebPage, Deleter>;

} // namespace

TEST(SafePageStyle, GoesBeforeThePagesOwnStylesAndNeverBeforeADoctype)
{
    const QString style = u"<style>td, th { overflow-wrap: break-word; }</style>"_s;
    const struct
    {
        const char* what;
        QString html;
        QString expected; // "@" stands for the style
    } cases[] = {
        {"after the head", u"<!DOCTYPE html><html><head><style>td{}</style></head>"_s,
            u"<!DOCTYPE html><html><head>@<style>td{}</style></head>"_s},
        {"a head with attributes, any case", u"<HTML><HEAD lang=ru><TITLE>"_s, u"<HTML><HEAD lang=ru>@<TITLE>"_s},
        {"a header element is no head", u"<html><header>x</header><body>"_s, u"<html><header>x</header>@<body>"_s},
        {"no head: before the body", u"<html><BODY bgcolor=white>"_s, u"<html>@<BODY bgcolor=white>"_s},
        {"only the html element", u"<html lang=ru><p>x"_s, u"<html lang=ru>@<p>x"_s},
        {"a fragment", u"<p>x</p>"_s, u"@<p>x</p>"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeWebPage::WithPageStyle(c.html), QString(c.expected).replace(u"@"_s, style)) << c.what;
}

// Each document goes to the same address of the page; the engine must show the latest text, never the one
// it was given before under that address, and tell of the latest one's load only.
struct DocumentsCase
{
    const char* what;
    QStringList texts;
    bool waitBetween; // each text loaded before the next is given
    bool whileLoading = false; // each next text given once the one before has begun to load
};

void PrintTo(const DocumentsCase& c, std::ostream* out)
{
    *out << c.what;
}

class SafePageDocuments : public ::testing::TestWithParam<DocumentsCase>
{
};

TEST_P(SafePageDocuments, TheLastTextIsShownAndItsLoadIsTold)
{
    const DocumentsCase& c = GetParam();
    SafeWebPage page;
    QSignalSpy loaded(&page, &SafeWebPage::documentLoaded);
    QSignalSpy started(&page, &QWebEnginePage::loadStarted);
    for (int i = 0; i < c.texts.size(); ++i) {
        if (i > 0 && c.whileLoading) {
            ASSERT_TRUE(WaitFor([&] { return started.count() >= i; }, 60000));
        }
        page.setDocumentHtml(Document(c.texts[i]));
        if (c.waitBetween) {
            ASSERT_TRUE(Loaded(loaded, i + 1));
            EXPECT_EQ(Shown(page), c.texts[i]);
        }
    }
    const int expected = c.waitBetween ? int(c.texts.size()) : 1;
    ASSERT_TRUE(Loaded(loaded, expected));
    EXPECT_EQ(Shown(page), c.texts.last());
    // A load the later text replaced is not told afterwards.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(loaded.count(), expected);
    for (const QList<QVariant>& signal : loaded)
        EXPECT_TRUE(signal.at(0).toBool());
}

INSTANTIATE_TEST_SUITE_P(Sequences, SafePageDocuments,
    ::testing::Values(DocumentsCase {"one document", {u"Первый"_s}, true},
        DocumentsCase {"documents one after another", {u"Первый"_s, u"Второй"_s, u"Третий"_s}, true},
        DocumentsCase {"a second before the first has loaded", {u"Первый"_s, u"Второй"_s}, false},
        DocumentsCase {"the same text again", {u"Первый"_s, u"Первый"_s}, true},
        DocumentsCase {"a second while the first is loading", {Long(u"Первый"_s), u"Второй"_s}, false, true}));

TEST(SafePageSpare, TheNextWindowTakesThePageGivenBackWithItsRendererAndNotItsDocument)
{
    SafeWebPage::WarmUp();
    TakenPage first(SafeWebPage::Take());
    QSignalSpy firstLoaded(first.get(), &SafeWebPage::documentLoaded);
    first->setDocumentHtml(Document(u"Счёт-фактура поставщика"_s));
    ASSERT_TRUE(Loaded(firstLoaded, 1));
    const qint64 renderer = first->renderProcessPid();
    ASSERT_GT(renderer, 0);

    SafeWebPage* given = first.release();
    QSignalSpy emptied(given, &QWebEnginePage::loadFinished);
    SafeWebPage::GiveBack(given);
    TakenPage second(SafeWebPage::Take());
    EXPECT_EQ(second.get(), given);
    // The window takes the page before its own document is set: the spare's empty document, still on its
    // way, is never told as the window's.
    QSignalSpy secondLoaded(second.get(), &SafeWebPage::documentLoaded);
    ASSERT_TRUE(WaitFor([&] { return !emptied.isEmpty(); }, 60000));
    EXPECT_TRUE(secondLoaded.isEmpty());
    second->setDocumentHtml(Document(u"Акт сверки"_s));
    ASSERT_TRUE(Loaded(secondLoaded, 1));
    EXPECT_EQ(Shown(*second), u"Акт сверки"_s);
    EXPECT_EQ(second->renderProcessPid(), renderer);
    EXPECT_TRUE(second->history()->count() <= 1);

    // While a second window holds the spare, one more page is new; of two given back one stays.
    TakenPage third(SafeWebPage::Take());
    EXPECT_NE(third.get(), second.get());
    QPointer<SafeWebPage> kept(second.get());
    QPointer<SafeWebPage> dropped(third.get());
    second.reset();
    third.reset();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}
