#include "Unit_PDF.h"

#include "PdfPageNumbers.h"
#include "PdfPieces.h"
#include "SafeWebPage.h"
#include "Unit_FS.h"
#include "Unit_Shell.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebEngineSettings>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr double kPointsPerCm = 72.0 / 2.54;

// The share of the bar the page's load takes when the export loads it, and where the print ends.
constexpr int kLoadedPercent = 15;
constexpr int kPrintedPercent = 95;
// Measured on a page of 20,000 goods rows (13.6 million characters): printed in 101-112 s. The time
// the page took to load says little of the print's: it varied twofold with what else the program did.
constexpr double kPrintMsPerChar = 101000.0 / 13.6e6;
constexpr qint64 kShortestPrintMs = 1500;
constexpr int kTickMs = 250;
// Marks a page of a job that is over while the renderer still prints it.
constexpr char kRetired[] = "qvPdfRetired";
// Marks a page whose end is watched for the prints in hand.
constexpr char kWatched[] = "qvPdfWatched";

const QString kLoadStage = u"Подготовка страницы для PDF ..."_s;
const QString kPrintStage = u"Создание PDF ..."_s;
const QString kNumberStage = u"Нумерация страниц PDF ..."_s;
const QString kWriteStage = u"Запись файла PDF ..."_s;
const QString kJoinStage = u"Сборка PDF из частей ..."_s;

QPageLayout layoutOf(const TPdfPageSettings& s)
{
    const QMarginsF margins(s.marginLeft * 10, s.marginTop * 10, s.marginRight * 10, s.marginBottom * 10);
    QPageLayout layout(QPageSize(QPageSize::A4), s.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    return layout;
}

// The target can be replaced when it is not a folder and its folder takes new files.
bool canReplace(const QString& pdfFile)
{
    const QFileInfo info(pdfFile);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return false;
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// The pages the renderer prints now, and the prints waiting for each. A page asked to print again before its
// last print answered never answers the new one, so after a print given up on a page shown elsewhere the
// next one waits until the renderer is done with the page. Main thread only, as the jobs are.
struct PrintsInHand
{
    QSet<const QWebEnginePage*> printing;
    QHash<const QWebEnginePage*, QList<std::function<void()>>> waiting;
};

PrintsInHand& printsInHand()
{
    static PrintsInHand hand;
    return hand;
}

void forgetWhenGone(QWebEnginePage* page)
{
    if (page->property(kWatched).toBool())
        return;
    page->setProperty(kWatched, true);
    QObject::connect(page, &QObject::destroyed, [page] {
        printsInHand().printing.remove(page);
        printsInHand().waiting.remove(page);
    });
}

// The page's print has answered: the prints that waited for it, in the order they came.
QList<std::function<void()>> releasePage(const QWebEnginePage* page)
{
    if (!page)
        return {};
    printsInHand().printing.remove(page);
    return printsInHand().waiting.take(page);
}

} // namespace

int PdfTimeAllowedMs(qint64 htmlBytes)
{
    // The limit only keeps a caller from waiting forever, so it must never cut a page that is merely
    // long: the time grows with the page's size, at three times the pace measured here (10,000 goods
    // rows of a УПД, about 7 MB of page, took 68 s), and never less than two minutes.
    constexpr qint64 kBaseMs = 120000;
    constexpr qint64 kMsPerMb = 30000;
    constexpr qint64 kMaxMs = 6 * 3600 * 1000;
    // Beyond a terabyte of page the limit is long reached; the product stays far from overflowing.
    const qint64 kb = std::clamp<qint64>(htmlBytes, 0, qint64(1) << 40) / 1024;
    const qint64 grown = kBaseMs + kb * kMsPerMb / 1024;
    return int(std::min(grown, kMaxMs));
}

QString PdfCancelledText()
{
    return u"Создание PDF отменено"_s;
}

QString PdfAccessError(const QString& pdfFile)
{
    return u"Нет доступа на запись в файл: "_s + QDir::toNativeSeparators(pdfFile)
        + u"\r\nЗакройте приложение, которое использует данный файл."_s;
}

THtml2Pdf::THtml2Pdf(QObject* parent)
    : QObject(parent)
    , m_watchdog(new QTimer(this))
{
    m_watchdog->setSingleShot(true);
    connect(
        m_watchdog, &QTimer::timeout, this, [this] { finish(false, u"Превышено время ожидания при создании PDF"_s); });
    m_ticker = new QTimer(this);
    m_ticker->setInterval(kTickMs);
    connect(m_ticker, &QTimer::timeout, this, &THtml2Pdf::tick);
}

THtml2Pdf::~THtml2Pdf()
{
    disconnect(m_pageGone);
    m_busy = false;
    dropOwnPage();
}

bool THtml2Pdf::begin(
    const QString& pdfFile, const TPdfPageSettings& settings, const QString& fontName, qint64 htmlBytes)
{
    m_busy = true;
    ++m_run;
    m_cancelled = false;
    m_notOpened = false;
    m_htmlSize = htmlBytes;
    m_loaded = false;
    m_percent = -1;
    m_pdfFile = pdfFile;
    m_settings = settings;
    m_fontName = fontName;
    m_pieces.clear();
    m_parts.clear();
    QDir().mkpath(QFileInfo(pdfFile).absolutePath());
    if (!canReplace(pdfFile)) {
        const QString error = PdfAccessError(pdfFile);
        QMetaObject::invokeMethod(
            this, [this, error] { finish(false, error); }, Qt::QueuedConnection);
        return false;
    }
    m_watchdog->start(PdfTimeAllowedMs(htmlBytes));
    return true;
}

bool THtml2Pdf::start(const QString& html, const QString& pdfFile, const TPdfPageSettings& settings,
    const QString& fontName, int fontSize)
{
    if (m_busy)
        return false;
    if (!begin(pdfFile, settings, fontName, html.size()))
        return true;
    m_fontSize = fontSize;
    m_pieces = PdfPieces::Split(html);
    m_piece = 0;
    m_parts.clear();
    loadPiece();
    return true;
}

void THtml2Pdf::loadPiece()
{
    // Each piece in a page of its own: the renderer frees a document only with its page, and one page
    // loaded piece after piece held the pieces before as well.
    dropOwnPage();
    m_ownPage = new SafeWebPage();
    QWebEngineSettings* s = m_ownPage->settings();
    s->setFontFamily(QWebEngineSettings::StandardFont, m_fontName);
    s->setFontFamily(QWebEngineSettings::SerifFont, m_fontName);
    // The renderer's size is in points, the page's in CSS pixels.
    s->setFontSize(QWebEngineSettings::DefaultFontSize, qRound(m_fontSize * 96.0 / 72.0));
    const quint64 run = m_run;
    connect(m_ownPage, &QWebEnginePage::loadProgress, this, [this, run](int percent) {
        if (run == m_run && m_busy)
            report(std::clamp(percent, 0, 100) * kLoadedPercent / 100, kLoadStage);
    });
    // Only the page's own load counts: a refresh or a link it asks for afterwards is refused and would
    // report a failed load of its own.
    connect(
        m_ownPage, &QWebEnginePage::loadFinished, this,
        [this, run](bool ok) {
            if (run != m_run || !m_busy)
                return;
            if (!ok) {
                finish(false, u"Не удалось подготовить страницу для PDF"_s);
                return;
            }
            m_loaded = true;
            print(m_ownPage);
        },
        Qt::SingleShotConnection);
    m_loaded = false;
    m_htmlSize = m_pieces[m_piece].size();
    // The piece's text goes to the page; the list keeps no copy, so the pieces done free their memory. Told
    // once the load is under way: a cancel on this very report drops the page.
    m_ownPage->setDocumentHtml(std::exchange(m_pieces[m_piece], QString()));
    report(0, kLoadStage);
}

bool THtml2Pdf::startFromPage(QWebEnginePage* page, const QString& pdfFile, const TPdfPageSettings& settings)
{
    if (m_busy)
        return false;
    if (!begin(pdfFile, settings, u"Times New Roman"_s, settings.pageBytes))
        return true;
    if (!page) {
        QMetaObject::invokeMethod(
            this, [this] { finish(false, u"Нет страницы для PDF"_s); }, Qt::QueuedConnection);
        return true;
    }
    print(page);
    return true;
}

void THtml2Pdf::print(QWebEnginePage* page)
{
    const quint64 run = m_run;
    m_pageGone = connect(page, &QObject::destroyed, this, [this, run] {
        if (run == m_run)
            finish(false, u"Страница закрыта до завершения создания PDF"_s);
    });
    printWhenFree(page);
}

void THtml2Pdf::printWhenFree(QWebEnginePage* page)
{
    PrintsInHand& hand = printsInHand();
    if (hand.printing.contains(page)) {
        hand.waiting[page].append([self = QPointer<THtml2Pdf>(this), run = m_run, target = QPointer(page)] {
            if (self && target && run == self->m_run && self->m_busy)
                self->printWhenFree(target);
        });
        return;
    }
    hand.printing.insert(page);
    forgetWhenGone(page);
    const quint64 run = m_run;
    QPointer<THtml2Pdf> self(this);
    m_printingOwnPage = page == m_ownPage;
    page->printToPdf(
        [self, run, target = QPointer<QWebEnginePage>(page)](const QByteArray& pdf) {
            const QList<std::function<void()>> next = releasePage(target);
            if (target && target->property(kRetired).toBool()) {
                target->deleteLater();
            } else if (self && run == self->m_run && self->m_busy) {
                self->m_printingOwnPage = false;
                self->printed(pdf);
            }
            for (const auto& print : next)
                print();
        },
        layoutOf(m_settings));
    // Told once the print is under way: a cancel on this very report finds it so.
    m_printFrom = m_loaded ? kLoadedPercent : 0;
    m_printExpectedMs = std::max<qint64>(kShortestPrintMs, qint64(double(m_htmlSize) * kPrintMsPerChar));
    m_printClock.start();
    m_ticker->start();
    report(m_printFrom, kPrintStage);
}

void THtml2Pdf::printed(const QByteArray& printedPdf)
{
    m_ticker->stop();
    if (printedPdf.isEmpty()) {
        finish(false, u"Не удалось создать PDF из страницы"_s);
        return;
    }
    QByteArray pdf = printedPdf;
    const bool ranged = m_settings.fromPage > 0 || m_settings.toPage > 0;
    if (m_pieces.size() > 1 || ranged) {
        m_parts.append(printedPdf);
        if (++m_piece < m_pieces.size()) {
            disconnect(m_pageGone);
            loadPiece();
            return;
        }
        report(kPrintedPercent, kJoinStage);
        QString error;
        const bool joined = PdfPieces::Join(m_parts, pdf, error, m_settings.fromPage, m_settings.toPage);
        m_parts.clear();
        if (!joined) {
            finish(false, error);
            return;
        }
    }
    // Numbered once whole, so the count is the joined file's.
    if (m_settings.pageNumbers) {
        report(kPrintedPercent, kNumberStage);
        const QString format = m_settings.pageNumberText.isEmpty() ? u"Page %d/%d"_s : m_settings.pageNumberText;
        const QMarginsF marginsPt(m_settings.marginLeft * kPointsPerCm, m_settings.marginTop * kPointsPerCm,
            m_settings.marginRight * kPointsPerCm, m_settings.marginBottom * kPointsPerCm);
        QString error;
        if (!StampPageNumbers(pdf, format, marginsPt, m_fontName, error)) {
            finish(false, error);
            return;
        }
    }
    report(kPrintedPercent, kWriteStage);
    QString error;
    if (!Save_Bytes(pdf, m_pdfFile, error)) {
        finish(false, error);
        return;
    }
    report(100, kWriteStage);
    if (m_settings.openAfter)
        m_notOpened = !OpenFile(m_pdfFile);
    finish(true, QString());
}

void THtml2Pdf::cancel()
{
    if (!m_busy)
        return;
    m_cancelled = true;
    // The page of its own goes with the run, and with it the renderer's work on it; an answer for a page
    // shown elsewhere comes to a run that is over and is dropped.
    finish(false, PdfCancelledText());
}

void THtml2Pdf::dropOwnPage()
{
    SafeWebPage* page = std::exchange(m_ownPage, nullptr);
    if (!page)
        return;
    if (!std::exchange(m_printingOwnPage, false)) {
        page->deleteLater();
        return;
    }
    // The renderer breaks off when a page it prints is deleted: the page outlives this job, on its own,
    // and goes when the renderer's answer, dropped, comes.
    disconnect(page, nullptr, this, nullptr);
    page->setParent(nullptr);
    page->setProperty(kRetired, true);
}

void THtml2Pdf::report(int percent, const QString& stage)
{
    // A piece of a page takes its share of the bar, and the stage says which piece it is.
    QString text = stage;
    const qsizetype pieces = m_pieces.size();
    if (pieces > 1 && percent < kPrintedPercent) {
        percent = int((m_piece * kPrintedPercent + percent) / pieces);
        if (text.endsWith(u" ..."_s))
            text.chop(4);
        text += u" (часть %1 из %2) ..."_s.arg(m_piece + 1).arg(pieces);
    }
    // The bar never goes back: a late load step after the print began is not shown.
    if (percent < m_percent)
        return;
    m_percent = percent;
    emit progress(percent, text);
}

void THtml2Pdf::tick()
{
    if (!m_busy) {
        m_ticker->stop();
        return;
    }
    // Ever slower towards the end of the print: nine tenths of its share at the expected time.
    const double share = 1.0 - std::exp(-2.3 * double(m_printClock.elapsed()) / double(m_printExpectedMs));
    report(m_printFrom + int(share * (kPrintedPercent - 1 - m_printFrom)), kPrintStage);
}

void THtml2Pdf::finish(bool ok, const QString& errorText)
{
    if (!m_busy)
        return;
    m_busy = false;
    ++m_run; // a late answer of this run is ignored
    m_watchdog->stop();
    m_ticker->stop();
    disconnect(m_pageGone);
    dropOwnPage();
    m_parts.clear();
    emit finished(ok, errorText);
}

namespace {

bool waitFor(THtml2Pdf& job, const std::function<bool()>& start, QString& errorText)
{
    bool result = false;
    QEventLoop loop;
    QObject::connect(&job, &THtml2Pdf::finished, &loop, [&](bool ok, const QString& error) {
        result = ok;
        errorText = error;
        loop.quit();
    });
    // A job of its own is never busy; were it, no answer would ever end the wait.
    if (!start()) {
        errorText = u"Не удалось создать PDF из страницы"_s;
        return false;
    }
    loop.exec();
    return result;
}

} // namespace

bool HtmlToPdf(const QString& html, const QString& pdfFile, const TPdfPageSettings& settings, QString& errorText,
    const QString& fontName, int fontSize)
{
    errorText.clear();
    THtml2Pdf job;
    return waitFor(
        job, [&] { return job.start(html, pdfFile, settings, fontName, fontSize); }, errorText);
}

bool HtmlToPdf(QWebEnginePage* page, const QString& pdfFile, const TPdfPageSettings& settings, QString& errorText)
{
    errorText.clear();
    THtml2Pdf job;
    return waitFor(
        job, [&] { return job.startFromPage(page, pdfFile, settings); }, errorText);
}
