#include "TApplication.h"

#include "Unit_ExceptLog.h"

using namespace Qt::StringLiterals;

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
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
    return false;
}
