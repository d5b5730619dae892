#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace zt {

class QtDesktopWindow;

// Starts a program apart from this process.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

// A restart of the application. The request closes the main window as its close button does, so
// the close request's steps run once (the workspace is saved) and the window's place is kept;
// once the window has closed, the event loop ends, whatever other windows are open. After the
// run has shut down and let go of its single-instance lock, `startNewProcess` starts the program
// again.
class ApplicationRestart final : public QObject {
    Q_OBJECT
public:
    ApplicationRestart(QtDesktopWindow& window, ProcessLauncher& launcher, QObject* parent = nullptr);

    void request();
    bool isRequested() const { return requested_; }
    // Starts the new process when a restart was asked for; false when none was or it failed.
    bool startNewProcess();

private:
    QPointer<QtDesktopWindow> window_;
    ProcessLauncher& launcher_;
    bool requested_ = false;
};

}  // namespace zt
