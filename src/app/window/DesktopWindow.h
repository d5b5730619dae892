#pragma once

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zt {

// A display as the platform enumerates it. The visible area leaves out what the taskbar takes.
struct Display {
    QString id;
    std::optional<QString> name;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
};

// The enumeration of the displays.
class DisplayEnumeration {
public:
    virtual ~DisplayEnumeration() = default;
    virtual QCoro::Task<std::vector<Display>> getAllDisplays() = 0;
    virtual QCoro::Task<Display> getPrimaryDisplay() = 0;
};

// How the window is set up while it gets ready.
struct WindowOptions {
    QSizeF size{800, 600};
    bool center = true;
    bool skipTaskbar = false;
    bool fullScreen = false;
    bool titleBarNormal = true;  // a normal title bar with the window buttons
};

// What the window tells its listener.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void onWindowMoved() {}
    virtual void onWindowResized() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
    virtual void onWindowClose() {}
};

// The desktop window service over the application's main window.
class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;

    virtual QCoro::Task<void> ensureInitialized() = 0;
    // Applies the options (not maximised, not minimised, not full screen, centred); onReady
    // runs once the window can be shown, after this has completed.
    virtual QCoro::Task<void> waitUntilReadyToShow(WindowOptions options, std::function<void()> onReady) = 0;
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> focus() = 0;
    virtual QCoro::Task<void> restore() = 0;
    virtual QCoro::Task<void> maximize() = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    // Left, top, width and height.
    virtual QCoro::Task<QRectF> getBounds() = 0;
    virtual QCoro::Task<void> setBounds(QRectF bounds) = 0;
    virtual QCoro::Task<void> destroy() = 0;
    // The listener is kept until the window is destroyed.
    virtual void addListener(std::shared_ptr<WindowListener> listener) = 0;
};

}  // namespace zt
