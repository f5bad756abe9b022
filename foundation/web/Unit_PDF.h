#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;
class QWebEnginePage;
class SafeWebPage;

// Page settings of a PDF export, as every caller passes them.
struct TPdfPageSettings
{
    // Margins in centimetres.
    double marginLeft = 1.0;
    double marginTop = 1.0;
    double marginRight = 1.0;
    double marginBottom = 1.0;
    // Accepted for the callers' sake; the page is always laid out to the paper's width.
    bool scaleToFit = false;
    bool pageNumbers = true;
    // Open the PDF with its associated program once written.
    bool openAfter = false;
    // The footer with two "%d" (page, pages), see PageNumberText; empty means "Page %d/%d".
    QString pageNumberText;
    // 0 portrait, 1 landscape.
    int orientation = 0;
    // 0 is A4, the only size the system uses.
    int paperSize = 0;
    // For a page already shown: the size of its HTML, which the time allowed grows with (0: unknown).
    qint64 pageBytes = 0;
    // The pages kept, 1-based and inclusive, as a print's range is chosen; 0 and 0 keep them all.
    int fromPage = 0;
    int toPage = 0;
};

// How long an export may take before it is given up: two minutes, and more the larger the page.
int PdfTimeAllowedMs(qint64 htmlBytes);

// The error text finished() reports for an export given up by cancel().
QString PdfCancelledText();

// Renders HTML, or a page already shown, into a PDF file without blocking: WebEngine loads and prints
// asynchronously, and finished() reports the outcome once. The file is written under a temporary name
// and moved into place (Save_Bytes), so an existing PDF survives a failure. One export per object at a time; main
// thread only.
class THtml2Pdf : public QObject
{
    Q_OBJECT
public:
    explicit THtml2Pdf(QObject* parent = nullptr);
    ~THtml2Pdf() override;

    // The HTML text in a page of its own (see SafeWebPage), with the renderer's default font and size in
    // points ("Times New Roman", 12 in every caller). A page of a long table is laid out and printed in
    // pieces of rows (PdfPieces), one after the other, and their PDFs joined before the pages are numbered.
    // False, with no signal, while an export is running.
    [[nodiscard]] bool start(const QString& html, const QString& pdfFile, const TPdfPageSettings& settings,
        const QString& fontName = QStringLiteral("Times New Roman"), int fontSize = 12);

    // The page an existing viewer shows, as it stands, in one piece: a page of a long table goes through
    // start() with its text instead.
    [[nodiscard]] bool startFromPage(QWebEnginePage* page, const QString& pdfFile, const TPdfPageSettings& settings);

    bool busy() const { return m_busy; }

    // Gives the running export up: nothing is written, finished() reports false with PdfCancelledText().
    void cancel();
    // The last export was given up by cancel().
    bool cancelled() const { return m_cancelled; }
    // The last export was written and asked to be opened, but the desktop took nothing (no program for PDF
    // files): its caller says where the file is.
    bool notOpened() const { return m_notOpened; }

signals:
    // How far the export has gone (0-100) and what it does now. While the renderer prints, which tells
    // nothing of its own pace, the percent is an estimate from the page's size: it rises ever slower and stays
    // below the end until the PDF is there.
    void progress(int percent, const QString& stage);
    void finished(bool ok, const QString& errorText);

private:
    [[nodiscard]] bool begin(
        const QString& pdfFile, const TPdfPageSettings& settings, const QString& fontName, qint64 htmlBytes);
    void loadPiece();
    void print(QWebEnginePage* page);
    void printWhenFree(QWebEnginePage* page);
    void printed(const QByteArray& pdf);
    void finish(bool ok, const QString& errorText);
    void dropOwnPage();
    void report(int percent, const QString& stage);
    void tick();

    bool m_busy = false;
    QString m_pdfFile;
    TPdfPageSettings m_settings;
    QString m_fontName;
    int m_fontSize = 12;
    SafeWebPage* m_ownPage = nullptr;
    bool m_printingOwnPage = false;
    QMetaObject::Connection m_pageGone;
    QTimer* m_watchdog = nullptr;
    quint64 m_run = 0;
    bool m_cancelled = false;
    bool m_notOpened = false;
    // Progress: the page's size, whether it was loaded here, when its print started and how long it may take.
    qint64 m_htmlSize = 0;
    bool m_loaded = false;
    QElapsedTimer m_printClock;
    qint64 m_printExpectedMs = 0;
    int m_printFrom = 0;
    int m_percent = -1;
    QTimer* m_ticker = nullptr;
    // A page printed in pieces: their texts, the one under way and the PDFs of those done.
    QStringList m_pieces;
    int m_piece = 0;
    QList<QByteArray> m_parts;
};

// The error text when the PDF file cannot be replaced.
QString PdfAccessError(const QString& pdfFile);

// Blocking forms for tools and tests: they wait in a local event loop, which may run other events of the
// program re-entrantly, so call them only where no window is alive. Windows use THtml2Pdf and its signal.
[[nodiscard]] bool HtmlToPdf(const QString& html, const QString& pdfFile, const TPdfPageSettings& settings,
    QString& errorText, const QString& fontName = QStringLiteral("Times New Roman"), int fontSize = 12);
[[nodiscard]] bool HtmlToPdf(
    QWebEnginePage* page, const QString& pdfFile, const TPdfPageSettings& settings, QString& errorText);
