#include "app/window/ApplicationRestart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>

#include "app/window/QtDesktopWindow.h"
#include "core/log/LogService.h"

namespace zt {

bool SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

ApplicationRestart::ApplicationRestart(QtDesktopWindow& window, ProcessLauncher& launcher, QObject* parent)
    : QObject(parent), window_(&window), launcher_(launcher) {
    connect(&window, &QtDesktopWindow::closed, this, [this] {
        if (requested_) QCoreApplication::exit(0);
    });
}

void ApplicationRestart::request() {
    requested_ = true;
    // QCoreApplication::quit would ask every window to close, and the main window holds its
    // close until the close request's steps have run: the run would go on.
    if (window_) window_->requestClose();
    else QCoreApplication::exit(0);
}

bool ApplicationRestart::startNewProcess() {
    if (!requested_) return false;
    const bool started = launcher_.startDetached(QCoreApplication::applicationFilePath(), {});
    if (!started) LogService::error(QStringLiteral("Unable to start the application again"), QStringLiteral("Restart"));
    return started;
}

}  // namespace zt
