// edo-render FILE OUT.html [--answer ANSWERFILE] [--simple] [--pdf OUT.pdf]
//
// Renders a document file to its print page the way the viewer does, without a window: the same type
// table, templates from the program folder's "Templates/" (the ".simple.cpl" ones with --simple), and the
// answer file (a buyer's title) when given. The page is written as windows-1251; with --pdf it is also
// printed, by the same page engine as the viewer, onto A4 landscape sheets as the viewer's PDF export does.

#include "DocumentView.h"
#include "HeadlessPageEngine.h"
#include "ServiceDocViews.h"
#include "Unit_FS.h"
#include "Unit_PDF.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Say(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

int Usage()
{
    Say(u"usage: edo-render FILE OUT.html [--answer ANSWERFILE] [--simple] [--pdf OUT.pdf]"_s);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessPageEngine();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString answer;
    QString pdf;
    bool simple = false;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--answer"_s) {
            if (i + 1 >= args.size())
                return Usage();
            answer = args[++i];
        } else if (args[i] == u"--pdf"_s) {
            if (i + 1 >= args.size())
                return Usage();
            pdf = args[++i];
        } else if (args[i] == u"--simple"_s) {
            simple = true;
        } else if (args[i].startsWith(u"--"_s)) {
            return Usage();
        } else {
            positional.append(args[i]);
        }
    }
    if (positional.size() != 2)
        return Usage();
    const QString file = QFileInfo(positional[0]).absoluteFilePath();
    const QString out = positional[1];
    if (!QFileInfo(file).isFile()) {
        Say(u"Не найден файл: "_s + file);
        return 1;
    }
    if (!answer.isEmpty() && !QFileInfo(answer).isFile()) {
        Say(u"Не найден файл: "_s + answer);
        return 1;
    }

    TTemplates templates;
    templates.LoadCPL(simple);
    TDocumentViews views(TViewEnvironment {&templates, {}, {}, PathDoc});
    TDocument document;
    if (!answer.isEmpty())
        document.AnswerFilePath = QFileInfo(answer).absoluteFilePath();
    QString page;
    QString error;
    if (!views.BuildPage(file, document, page, error)) {
        Say(error);
        return 1;
    }
    if (!Save_Text(page, out, error)) {
        Say(error);
        return 1;
    }
    Say(u"FILETYPE "_s + QString::number(document.FILETYPE.code()) + u": "_s + out);
    if (pdf.isEmpty())
        return 0;
    // The viewer's export: A4 landscape, 1 cm margins, page numbers with the document's name.
    TPdfPageSettings sheet;
    sheet.orientation = 1;
    sheet.pageNumberText = document.FILENAME + u"  стр. %d из %d "_s;
    if (!HtmlToPdf(page, pdf, sheet, error)) {
        Say(error);
        return 1;
    }
    Say(pdf);
    return 0;
}
