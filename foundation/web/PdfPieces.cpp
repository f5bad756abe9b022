/*
 * Cuts a page with a long table into several HTML pages and puts their PDFs together again. Split
 * lets RowScanner walk the text once with a stack of open elements and takes from it the longest
 * run of adjacent rows, the elements around that run and the end of the head. It groups the rows
 * into chunks and cuts the original text at their offsets, so no markup is rebuilt. Join works
 * apart from this, on PDFs already in order.
 */
#include "PdfPieces.h"

#include "QpdfBytes.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An element on the stack. tagStart and tagEnd enclose its opening tag alone, the end being one
// past the ">"; ids count from 1, as 0 stands for no element.
struct Element
{
    QString name;
    qsizetype tagStart = 0;
    qsizetype tagEnd = 0;
    int id = 0;
    // Of a table: its header parts (thead, colgroup, caption) as they stand in the text.
    QList<std::pair<qsizetype, qsizetype>> heads;
};

// Offsets of a row's text, the end being one past it; end stays -1 while the row is open.
struct Row
{
    qsizetype start = 0;
    qsizetype end = -1;
    // The rows its cells span, itself included.
    int span = 1;
};

// These have no closing tag: on the stack they would stay as its last element and hide the row or
// cell around them.
bool IsVoid(const QString& name)
{
    static const QStringList names = {u"area"_s, u"base"_s, u"br"_s, u"col"_s, u"embed"_s, u"hr"_s, u"img"_s,
        u"input"_s, u"link"_s, u"meta"_s, u"param"_s, u"source"_s, u"track"_s, u"wbr"_s};
    return names.contains(name);
}

// The content of these is text, so a "<tr>" in a script must not count as a row.
bool IsRawText(const QString& name)
{
    return name == u"style"_s || name == u"script"_s || name == u"title"_s || name == u"textarea"_s;
}

bool IsNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Nothing but blanks and comments between two rows.
bool BlankBetween(const QString& html, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (html[i].isSpace())
            continue;
        if (html.mid(i, 4) != u"<!--"_s)
            return false;
        const qsizetype end = html.indexOf(u"-->"_s, i + 4);
        if (end < 0 || end + 3 > to)
            return false;
        // Stops on the comment's ">", which the loop's own step then passes.
        i = end + 2;
    }
    return true;
}

// The page's elements as the engine would open and close them, as far as the rows of its tables need:
// the longest run of rows of one table, and what stood open around its first row.
class RowScanner
{
public:
    explicit RowScanner(const QString& html)
        : m_html(html)
    {
    }

    void Scan()
    {
        const qsizetype n = m_html.size();
        qsizetype i = 0;
        while ((i = m_html.indexOf(u'<', i)) >= 0) {
            if (m_html.mid(i, 4) == u"<!--"_s) {
                const qsizetype end = m_html.indexOf(u"-->"_s, i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            if (i + 1 >= n)
                break;
            if (m_html[i + 1] == u'!' || m_html[i + 1] == u'?') {
                const qsizetype end = m_html.indexOf(u'>', i);
                i = end < 0 ? n : end + 1;
                continue;
            }
            const bool closing = m_html[i + 1] == u'/';
            const qsizetype nameStart = i + (closing ? 2 : 1);
            qsizetype nameEnd = nameStart;
            while (nameEnd < n && IsNameChar(m_html[nameEnd]))
                ++nameEnd;
            if (nameEnd == nameStart) {
                // A "<" without a name after it, as in "a < b", is plain text.
                ++i;
                continue;
            }
            const qsizetype gt = m_html.indexOf(u'>', nameEnd);
            if (gt < 0)
                break;
            const QString name = m_html.mid(nameStart, nameEnd - nameStart).toLower();
            if (closing)
                Close(name, i, gt + 1);
            else
                i = Open(name, i, gt + 1);
            // Close leaves i on its tag, while Open may have moved it past raw text; both go on
            // after the tag at least.
            i = std::max(i, gt + 1);
        }
        // Runs whose surrounding element never closed still take part in the choice of the
        // longest.
        for (Run& run : m_runs)
            FinishRun(run);
    }

    // The result, complete once Scan returns: the longest run, the elements open around it from
    // the outermost in, and the offset after the head, or -1.
    QList<Row> rows;
    QList<Element> around;
    qsizetype headEnd = -1;

private:
    // Returns where the scan goes on.
    qsizetype Open(const QString& name, qsizetype start, qsizetype end)
    {
        // HTML lets closing tags of rows and cells be left out, so a new one ends those before it:
        // in "<tr><td>1<tr>" the second "<tr>" closes the cell and the first row. The popping
        // stops at a nested "table", so the outer row stays open.
        if (name == u"tr"_s)
            PopWhile({u"td"_s, u"th"_s, u"tr"_s}, start);
        else if (name == u"td"_s || name == u"th"_s)
            PopWhile({u"td"_s, u"th"_s}, start);
        else if (name == u"tbody"_s || name == u"thead"_s || name == u"tfoot"_s)
            PopWhile({u"td"_s, u"th"_s, u"tr"_s, u"tbody"_s, u"thead"_s, u"tfoot"_s}, start);
        // Comes after the popping, which gives the previous row its end, and before the push, so
        // the saved stack does not hold the row itself.
        if (name == u"tr"_s)
            RowStarts(start);
        if ((name == u"td"_s || name == u"th"_s) && m_stack.size() >= 2 && m_stack.last().name == u"tr"_s)
            CellSpans(start, end);
        if (IsRawText(name)) {
            // Goes on at the closing tag; the element was never pushed, so Close finds nothing to
            // match there and ignores it.
            const qsizetype close = m_html.indexOf(u"</"_s + name, end, Qt::CaseInsensitive);
            return close < 0 ? m_html.size() : close;
        }
        if (IsVoid(name) || m_html[end - 2] == u'/')
            return end;
        m_stack.append(Element {name, start, end, ++m_ids, {}});
        return end;
    }

    // A closing tag that matches nothing open is ignored. Otherwise the elements left open inside
    // end where the tag starts, and its own element ends after it: for "<tr><td>1</tr>" the cell
    // ends before "</tr>".
    void Close(const QString& name, qsizetype start, qsizetype end)
    {
        qsizetype at = m_stack.size() - 1;
        while (at >= 0 && m_stack[at].name != name)
            --at;
        if (at < 0)
            return;
        while (m_stack.size() > at + 1)
            Pop(start);
        Pop(end);
    }

    void PopWhile(std::initializer_list<QString> names, qsizetype at)
    {
        while (!m_stack.isEmpty() && std::find(names.begin(), names.end(), m_stack.last().name) != names.end())
            Pop(at);
    }

    void Pop(qsizetype end)
    {
        const Element e = m_stack.takeLast();
        if (e.name == u"head"_s)
            headEnd = end;
        const int parent = m_stack.isEmpty() ? 0 : m_stack.last().id;
        if (e.name == u"tr"_s) {
            // The start offset tells whether this is the run's last row; header rows belong to no
            // run and pass by.
            if (auto run = m_runs.find(parent);
                run != m_runs.end() && !run->rows.isEmpty() && run->rows.last().start == e.tagStart)
                run->rows.last().end = end;
        }
        const bool header = e.name == u"thead"_s || e.name == u"colgroup"_s || e.name == u"caption"_s;
        if (header && !m_stack.isEmpty() && m_stack.last().name == u"table"_s)
            m_stack.last().heads.append({e.tagStart, end});
        // No more rows can come directly under an element once it is closed, so its run is settled
        // here.
        if (auto run = m_runs.find(e.id); run != m_runs.end()) {
            FinishRun(*run);
            m_runs.erase(run);
        }
    }

    // Each table section has its run of rows; a table inside a row has runs of its own.
    void RowStarts(qsizetype start)
    {
        // Header rows are repeated in each later piece through the table's heads, so they are not
        // counted as rows to cut.
        if (!m_stack.isEmpty() && m_stack.last().name == u"thead"_s)
            return;
        const int parent = m_stack.isEmpty() ? 0 : m_stack.last().id;
        Run& run = m_runs[parent];
        if (!run.rows.isEmpty() && run.rows.last().end >= 0 && BlankBetween(m_html, run.rows.last().end, start)) {
            run.rows.append(Row {start, -1});
            return;
        }
        FinishRun(run);
        // A copy of the stack as it stands, with the header parts the table has closed so far.
        run.around = m_stack;
        run.rows.append(Row {start, -1});
    }

    // A cell that spans rows below its own ties them to its row: a piece never ends among them.
    void CellSpans(qsizetype start, qsizetype end)
    {
        static const QRegularExpression rowspan(
            u"\\browspan\\s*=\\s*[\"']?(\\d+)"_s, QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = rowspan.match(m_html.mid(start, end - start));
        const int span = m.hasMatch() ? std::clamp(m.captured(1).toInt(), 1, 65534) : 1;
        if (span < 2)
            return;
        // The cell is not on the stack yet: the last element is its row, and the one below that is
        // the section whose id keys the run.
        auto run = m_runs.find(m_stack[m_stack.size() - 2].id);
        if (run != m_runs.end() && !run->rows.isEmpty() && run->rows.last().start == m_stack.last().tagStart)
            run->rows.last().span = std::max(run->rows.last().span, span);
    }

    struct Run
    {
        QList<Row> rows;
        QList<Element> around;
    };

    void FinishRun(Run& run)
    {
        // A row that never ended has no offset to cut at. Between runs of equal length the one
        // finished first stays.
        if (!run.rows.isEmpty() && run.rows.last().end < 0)
            run.rows.removeLast();
        if (run.rows.size() > rows.size()) {
            rows = run.rows;
            around = run.around;
        }
        run.rows.clear();
    }

    const QString& m_html;
    QList<Element> m_stack;
    int m_ids = 0;
    // Runs in progress, keyed by the id of the element directly around the rows.
    QHash<int, Run> m_runs;
};

} // namespace

namespace PdfPieces {

QStringList Split(const QString& html, int pieceRows, qsizetype pieceChars)
{
    RowScanner scan(html);
    scan.Scan();
    const QList<Row>& rows = scan.rows;
    // The pieces as ranges of rows: a new one when the last is full by rows or by text.
    QList<std::pair<qsizetype, qsizetype>> chunks;
    qsizetype first = 0;
    qsizetype chars = 0;
    qsizetype tiedUntil = -1;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const qsizetype length = rows[r].end - rows[r].start;
        // With pieceRows 3 and seven rows, of which row 2 spans two, row 3 is tied and stays
        // though the piece is full; the cut comes at row 4, giving rows 0 to 3 and 4 to 6. A
        // single row over the text limit gets a piece of its own, as r > first prevents an empty
        // one.
        if (r > first && r > tiedUntil && (r - first >= pieceRows || chars + length > pieceChars)) {
            chunks.append({first, r - 1});
            first = r;
            chars = 0;
        }
        tiedUntil = std::max(tiedUntil, r + rows[r].span - 1);
        chars += length;
    }
    if (!rows.isEmpty())
        chunks.append({first, rows.size() - 1});
    if (chunks.size() < 2)
        return {html};

    // What a next piece starts with: the page's head and the elements open around the rows, the table with
    // its header rows, which the engine repeats on every sheet as it would on the whole page's.
    QString opening;
    // How far the page's text is already in the opening; tags that end before it, such as "<html>"
    // in front of the head, are not added twice.
    qsizetype done = 0;
    if (scan.headEnd >= 0) {
        opening = html.left(scan.headEnd);
        done = scan.headEnd;
    } else if (html.trimmed().startsWith(u"<!doctype"_s, Qt::CaseInsensitive)) {
        // Without its doctype a later piece would be laid out in quirks mode, unlike the first.
        done = html.indexOf(u'>') + 1;
        opening = html.left(done);
    }
    for (const Element& e : scan.around) {
        if (e.tagEnd <= done)
            continue;
        opening += html.mid(e.tagStart, e.tagEnd - e.tagStart);
        for (const auto& [from, to] : e.heads)
            opening += html.mid(from, to - from);
    }

    QStringList pieces;
    for (qsizetype c = 0; c < chunks.size(); ++c) {
        const qsizetype from = rows[chunks[c].first].start;
        const qsizetype to = rows[chunks[c].second].end;
        // Pieces before the last end with elements still open; the HTML parser closes these at the
        // end of the text.
        if (c == 0)
            pieces.append(html.left(to));
        else if (c + 1 == chunks.size())
            pieces.append(opening + html.mid(from));
        else
            pieces.append(opening + html.mid(from, to - from));
    }
    return pieces;
}

bool Join(const QList<QByteArray>& pdfs, QByteArray& joined, QString& errorText, int fromPage, int toPage)
{
    try {
        // The pieces are read from their bytes in place: each must stay until the joined file is written.
        std::vector<std::unique_ptr<QPDF>> inputs;
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        int number = 0;
        for (qsizetype i = 0; i < pdfs.size(); ++i) {
            auto in = std::make_unique<QPDF>();
            in->setSuppressWarnings(true);
            const std::string name = "piece " + std::to_string(i + 1);
            in->processMemoryFile(name.c_str(), pdfs[i].constData(), size_t(pdfs[i].size()));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*in).getAllPages()) {
                ++number;
                // Pages are numbered through all the inputs: for pages 3 to 4 of pieces with 3 and
                // 2 pages, the last of the first piece and the first of the second are taken.
                if ((fromPage <= 0 || number >= fromPage) && (toPage <= 0 || number <= toPage))
                    outPages.addPage(page, false);
            }
            inputs.push_back(std::move(in));
        }
        // Also reached when no PDFs are given; joined is left as it was on each failure.
        if (outPages.getAllPages().empty()) {
            errorText = u"В документе нет страниц с %1 по %2"_s.arg(fromPage).arg(toPage);
            return false;
        }
        joined = WrittenPdf(out);
        return true;
    } catch (const std::exception& e) {
        errorText = u"Не удалось собрать PDF из частей: "_s + QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace PdfPieces
