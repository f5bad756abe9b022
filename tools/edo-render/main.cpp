// edo-render FILE OUT.html [--answer ANSWERFILE] [--simple]
//
// Renders a document file to its print page the way the viewer does, without a window: the same type
// table, templates from the program folder's "Templates/" (the ".simple.cpl" ones with --simple), and the
// answer file (a buyer's title) when given. The page is written as windows-1251.

#include "DocumentView.h"
#include "Unit_FS.h"

#include <QCoreApplication>
#include <QFileInfo>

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
    Say(u"usage: edo-render FILE OUT.html [--answer ANSWERFILE] [--simple]"_s);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString answer;
    bool simple = false;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--answer"_s) {
            if (i + 1 >= args.size())
                return Usage();
            answer = args[++i];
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
    TDocumentViews views(TViewEnvironment {&templates, {}, {}, {}});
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
    Say(u"FILETYPE "_s + QString::number(document.FILETYPE) + u": "_s + out);
    return 0;
}
