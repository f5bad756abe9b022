#pragma once

#include <QList>
#include <QObject>
#include <QPainter>
#include <QPdfDocument>
#include <QString>

class QPrinter;

// The pages of a PDF of `pageCount` pages in the order a printer gets them (0-based): the range chosen
// (1-based, 0 and 0 for every page), the last page first when asked, and the copies the printer does not make
// itself, whole documents one after another when collated, each page repeated when not.
QList<int> PrintedPageOrder(int pageCount, int fromPage, int toPage, bool lastFirst, int copies, bool collate);

// Paints the pages of a PDF file onto a printer, one page per turn of the event loop at the printer's
// resolution, so that a long document holds one page's picture at a time and a cancel comes between pages.
// The printer's range, page order and copies are kept as the page view's own print keeps them. Main thread
// only; one print per object.
class TPdfOnPrinter : public QObject
{
    Q_OBJECT
public:
    TPdfOnPrinter(QPrinter& printer, QObject* parent = nullptr);
    ~TPdfOnPrinter() override;

    // finished() follows, also when the file cannot be read.
    void start(const QString& pdfFile);
    // The next page is not painted: the job begun is aborted and finished() reports false.
    void cancel();
    bool cancelled() const { return m_cancelled; }

signals:
    // `done` of `total` pages painted.
    void progress(int done, int total);
    void finished(bool ok, const QString& errorText);

private:
    void paintNext();
    void finish(bool ok, const QString& errorText);

    QPrinter& m_printer;
    QPdfDocument m_pdf;
    QPainter m_painter;
    QList<int> m_order;
    int m_next = 0;
    bool m_cancelled = false;
    bool m_finished = false;
};
