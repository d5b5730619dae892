/*
 * Times start-up up to the first paint of the window's content. The constructor installs the probe
 * as an application-wide event filter, parented to the window so it is destroyed with it. The
 * filter fires once, on the first paint of the content or a widget inside it, and defers the print
 * and exit to the event loop.
 */
#include "app/FirstFrameProbe.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace zt {

// Filtering at application level lets it see paint events sent to every widget, not only to the
// window itself.
FirstFrameProbe::FirstFrameProbe(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

FirstFrameProbe* FirstFrameProbe::installIfRequested(QWidget* window) {
    if (qEnvironmentVariableIsEmpty(environmentKey)) return nullptr;
    return new FirstFrameProbe(window);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    // done_ makes it fire once. The filter always returns false, so each paint still reaches its
    // widget.
    if (done_ || event->type() != QEvent::Paint || !window_) return false;
    auto* main = qobject_cast<QMainWindow*>(window_.data());
    QWidget* content = main ? main->centralWidget() : window_.data();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Paints of widgets outside the content, such as other windows or the main window's frame
    // areas, are ignored.
    if (!content || !widget || (widget != content && !content->isAncestorOf(widget))) return false;
    done_ = true;
    // Once this paint is done.
    QTimer::singleShot(0, qApp, [] {
        // This time is read when the deferred call runs, after the triggering paint has returned
        // to the loop.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%s %lld\n", marker,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        // Not quit(): it asks the windows to close, and the main window holds its close.
        QCoreApplication::exit(0);
    });
    return false;
}

}  // namespace zt
