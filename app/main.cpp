#include <QApplication>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(u"Quillvane.ЭДО"_s);
    QMainWindow window;
    window.setWindowTitle(u"Quillvane.ЭДО"_s);
    window.show();
    return app.exec();
}
