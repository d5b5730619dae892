#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

#include "app/window/DesktopWindow.h"
#include "services/application/ApplicationProxy.h"

class QWidget;

namespace zt {

// The desktop window service over a top-level Qt window. A close request (the window's close
// button, or a close from the system) is held until the close handler agrees; the window then
// tells its listeners, whose destroy closes it.
class QtDesktopWindow final : public QObject, public DesktopWindow {
    Q_OBJECT
public:
    explicit QtDesktopWindow(QWidget* window, QObject* parent = nullptr);
    ~QtDesktopWindow() override;

    QCoro::Task<void> ensureInitialized() override;
    QCoro::Task<void> waitUntilReadyToShow(WindowOptions options, std::function<void()> onReady) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> restore() override;
    QCoro::Task<void> maximize() override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<QRectF> getBounds() override;
    QCoro::Task<void> setBounds(QRectF bounds) override;
    QCoro::Task<void> destroy() override;
    void addListener(std::shared_ptr<WindowListener> listener) override;

    void setCloseHandler(ApplicationProxy::CloseHandler handler) { closeHandler_ = std::move(handler); }
    // Asks the window to close, as its close button does.
    void requestClose();
    QWidget* window() const { return window_; }

signals:
    // The window has closed (its close request was agreed to).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCloseRequested();
    void closeAccepted();
    void closeNow();
    template <typename F>
    void notify(F&& call);

    QPointer<QWidget> window_;
    std::vector<std::shared_ptr<WindowListener>> listeners_;
    ApplicationProxy::CloseHandler closeHandler_;
    bool closing_ = false;    // a close request is being decided
    bool destroying_ = false; // the window may close now
    bool wasMaximized_ = false;
};

// The displays of the Qt platform: identifier the screen's name, visible area its available
// geometry.
class QtDisplays final : public DisplayEnumeration {
public:
    QCoro::Task<std::vector<Display>> getAllDisplays() override;
    QCoro::Task<Display> getPrimaryDisplay() override;
};

// The application's version and the interception of the main window's close request.
class DesktopApplicationProxy final : public ApplicationProxy {
public:
    explicit DesktopApplicationProxy(QtDesktopWindow& window) : window_(window) {}
    QCoro::Task<QString> readVersion() override;
    void setCloseHandler(CloseHandler handler) override { window_.setCloseHandler(std::move(handler)); }

private:
    QtDesktopWindow& window_;
};

}  // namespace zt
