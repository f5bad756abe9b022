// A 2020 УПД of many goods rows to its finished page, the way the viewer builds it (the type table, the
// templates read from the program folder, the seller title read and every key filled), against the floor
// of parsing the same file with libxml2 and visiting every element and every attribute value.
//
//   bench-render2020 [rows=5000] [runs=7]
//
// Each line is the median of the runs; ours and the floor run in turns, so a busy machine weighs on both.
// The page must hold every row: a page that lacks one makes the exit status 1.

#include "BenchRun.h"
#include "DocumentView.h"
#include "FnsUpd2020.h"
#include "TTemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kSeller
    = u"/documents/tests/data/ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F.xml"_s;

// The test document with its two goods rows repeated to `rows`, numbered afresh.
QString WriteDocument(const QString& folder, int rows)
{
    TNSCHFDOPPR rec;
    QString error;
    if (!ON_NSCHFDOPPR_Read(QStringLiteral(QV_SOURCE_DIR) + kSeller, rec, error))
        Bench::Fail(error);
    const std::vector<TNInvoice_Item> pattern = rec.ТаблСчФакт.СведТов;
    rec.ТаблСчФакт.СведТов.clear();
    for (int i = 0; i < rows; ++i) {
        TNInvoice_Item item = pattern[std::size_t(i) % pattern.size()];
        item.НомСтр = QString::number(i + 1);
        rec.ТаблСчФакт.СведТов.push_back(std::move(item));
    }
    const QString path = folder + u'/' + rec.ИдФайл + u".xml"_s;
    if (!ON_NSCHFDOPPR_Save(path, rec, error))
        Bench::Fail(error);
    return path;
}

// The floor: the file parsed as the readers parse it, every element and attribute value visited.
qint64 Visit(xmlNode* node)
{
    qint64 total = 0;
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttr* a = n->properties; a; a = a->next) {
            xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
            total += value ? xmlStrlen(value) : 0;
            xmlFree(value);
        }
        total += Visit(n->children);
    }
    return total;
}

qint64 Floor(const QByteArray& path)
{
    xmlDoc* doc = xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
    if (!doc)
        Bench::Fail(u"libxml2 cannot parse the document"_s);
    const qint64 total = Visit(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return total;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int run()
{
    const QStringList args = QCoreApplication::arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 5000;
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    if (rows <= 0 || runs <= 0)
        Bench::Fail(u"usage: bench-render2020 [rows=5000] [runs=7]"_s);

    // A private program folder with the shipped templates in it.
    QTemporaryDir home;
    qputenv("QUILLVANE_HOME", home.path().toLocal8Bit());
    QDir().mkpath(home.filePath(u"Templates"_s));
    for (const QString& name : {u"NSCHFDOPPR.cpl"_s, u"NSCHFDOPPR.table.cpl"_s}) {
        if (!QFile::copy(
                QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s + name, home.filePath(u"Templates/"_s + name)))
            Bench::Fail(u"no template "_s + name);
    }
    const QString file = WriteDocument(home.path(), rows);

    TTemplates templates;
    TDocumentViews views(TViewEnvironment {&templates, {}, {}, {}});
    std::vector<double> ours, floor;
    int status = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        TDocument document;
        QString page, error;
        if (!views.BuildPage(file, document, page, error))
            Bench::Fail(error);
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!page.contains(u">"_s + QString::number(rows) + u"<"_s)) {
            std::fprintf(stderr, "bench-render2020: the page lacks row %d\n", rows);
            status = 1;
        }

        clock.restart();
        if (Floor(QFile::encodeName(file)) <= 0)
            Bench::Fail(u"the floor visited nothing"_s);
        floor.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double o = Median(ours);
    const double f = Median(floor);
    Bench::Line(QString::asprintf("render2020-%d-rows: %.2f vs %.2f ms = %.2fx", rows, o, f, o / f));
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Bench::Run("bench-render2020", run);
}
