/*
 * Sets the Russian locale and Qt's Russian texts while the application object is built, then
 * passes every event delivery through a guard that logs escaping exceptions.
 */
#include "TApplication.h"

#include "Unit_ExceptLog.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    SetProgramLocale();
    LoadQtTranslations(*this);
}

void TApplication::SetProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

bool TApplication::LoadQtTranslations(QCoreApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const QString& catalog : {u"qtbase"_s, u"qtwebengine"_s}) {
        // The application owns an installed translator, which has to live as long as its texts are
        // used.
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), catalog, u"_"_s, folder)
            && app.installTranslator(translator)) {
            // Only qtbase decides the result; a missing qtwebengine catalog still gives true.
            loaded = loaded || catalog == u"qtbase"_s;
        } else {
            delete translator;
        }
    }
    return loaded;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return Guarded([&] { return QApplication::notify(receiver, event); });
}

bool TApplication::Guarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        ApplicationEventsException(error);
    } catch (...) {
        ApplicationEventsException(u"unknown"_s, u"unknown exception"_s);
    }
    // Reached only after an exception; a normal delivery returns its own result above.
    return false;
}
