#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// Exception reports with call stacks in the log channel "Exception".
//
// Once tracking is on, every exception thrown in the program, handled or not, is reported at the moment it is
// raised: the call stack ("StackInfo: start" ... "StackInfo: end"), then the class, the message and the place it
// was raised. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) write a report of their own before the
// process ends as it would have. Nothing is written while the log is off (StartLog).
void StartExceptionTracking();
// Libraries that raise and catch exceptions inside themselves and report failures by other means (the
// database engine's status vectors): a throw raised by code in a module whose path the filter accepts is
// not reported. One filter for the process; null removes it.
using ForeignModuleFilter = bool (*)(const char* modulePath);
void SetSelfHandlingModules(ForeignModuleFilter filter);
void StopExceptionTracking();
bool ExceptionTrackingActive();

// The current call stack, one frame per line: "[address] module function file:line"; the frames of this
// routine itself are left out, and `skip` more from the top.
QStringList StackInfo(int skip = 0);

// The call stack recorded when the last exception was raised on this thread (empty before any, or without
// tracking).
QStringList LastExceptionStack();

// An exception that reached the main thread's event loop: the general log gets its class name, " : " and
// its message; nothing is shown to the user.
void ApplicationEventsException(const std::exception& error);
void ApplicationEventsException(const QString& className, const QString& message);
