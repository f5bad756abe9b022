#pragma once

#include <QApplication>

#include <functional>

// The program's application object: an exception that escapes an event handler of the main thread is written
// to the log instead of ending the program, and nothing is shown to the user.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; an escaping exception is logged and the delivery counts as not handled.
    static bool Guarded(const std::function<bool()>& deliver);

    // The program's own locale is Russian whatever the desktop's language: the calendars, the names of days
    // and months and the number forms of every window follow it.
    static void SetProgramLocale();

    // Qt's own Russian texts (the platform's file, print and page set-up dialogs, the standard buttons),
    // from the system's Qt translations (Debian: qt6-translations-l10n). False when they are not installed:
    // the program then speaks English there and runs as before.
    static bool LoadQtTranslations(QCoreApplication& app);
};
