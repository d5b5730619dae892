/*
 * Sends failures to the log from three places: the toolkit's message handler, exceptions that
 * escape event delivery, and process termination. The message handler first passes each message to
 * the handler that was installed before it, so console output goes on, and then logs only critical
 * and fatal messages, with file:line when the context has a file. The terminate handler rethrows
 * the current exception to tell its kind, logs it, then aborts.
 */
#include "app/ErrorHandlers.h"

#include <cstdlib>
#include <exception>

#include "core/log/LogService.h"

namespace zt {

namespace {

// Set by installErrorHandlers; stays null until that call.
QtMessageHandler previousMessageHandler = nullptr;

void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousMessageHandler) previousMessageHandler(type, context, message);
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    QString where;
    if (context.file) where = QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line);
    LogService::error(message, where);
}

// Inside a terminate handler, current_exception gives the exception that was in flight, or null
// when terminate was called with none, which is the "ends without an error" case.
void onUncaughtError() {
    try {
        if (const std::exception_ptr error = std::current_exception()) std::rethrow_exception(error);
        LogService::error(QStringLiteral("The process ends without an error"));
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Uncaught error"));
    } catch (...) {
        LogService::error(QStringLiteral("Uncaught error of an unknown kind"));
    }
    // A terminate handler must not return, so the process is ended here after logging.
    std::abort();
}

}  // namespace

ZtApplication::ZtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// On an exception the event counts as not handled (false) and the event loop keeps running.
bool ZtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Event handler"));
    } catch (...) {
        LogService::error(QStringLiteral("Unknown error"), QStringLiteral("Event handler"));
    }
    return false;
}

void installErrorHandlers() {
    previousMessageHandler = qInstallMessageHandler(onToolkitMessage);
    std::set_terminate(onUncaughtError);
}

}  // namespace zt
