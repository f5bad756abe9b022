#pragma once

#include <QScopeGuard>

// Qt's own messages (its warnings and errors, the platform's, the page engine's) reach the program's general
// log while the object lives, as the user sends it to the support, and go on to the handler that was there
// before (Qt's own, which writes them to stderr for whoever started the program from a shell). A message is
// written as "Qt warning: " and its text, the category in brackets before the colon unless it is Qt's
// default one. It may come from any thread. The log writer failing loses the message's line and nothing
// else: what the writer raises, a Qt message of its own or an exception, never comes back to the writer
// nor reaches Qt. One object for the process.
class QtMessageLog
{
public:
    QtMessageLog();

private:
    // Puts the handler that was there before back when the object goes.
    QScopeGuard<void (*)()> m_restore;
};
