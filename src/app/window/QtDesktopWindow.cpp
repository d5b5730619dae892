/*
 * Adapts a Qt top-level widget to the DesktopWindow service through an event filter installed on
 * the widget. Moves, resizes and changes of the maximised state become listener calls. A close
 * event is refused and queued to onCloseRequested, which asks the close handler, if one is set.
 * When the handler agrees, the window closes directly if nobody listens; otherwise the listeners
 * are told, and their destroy leads back to closeNow. closeNow sets destroying_ so that the next
 * close event passes the filter, and it emits closed when the widget did close. QtDisplays maps
 * each QScreen to a Display.
 */
#include "app/window/QtDesktopWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "core/log/LogService.h"

namespace zt {

namespace {

// A null screen gives a Display with an empty id and no geometry; a blank model leaves the name
// unset.
Display displayOf(const QScreen* screen) {
    Display display;
    if (!screen) return display;
    display.id = screen->name();
    const QString model = screen->model().trimmed();
    if (!model.isEmpty()) display.name = model;
    const QRect area = screen->availableGeometry();
    display.visiblePosition = QPointF(area.topLeft());
    display.visibleSize = QSizeF(area.size());
    return display;
}

}  // namespace

// window_ is a QPointer, so it becomes null once the widget is deleted, and every method below
// then does nothing.
QtDesktopWindow::QtDesktopWindow(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    if (window_) window_->installEventFilter(this);
}

QtDesktopWindow::~QtDesktopWindow() {
    if (window_) window_->removeEventFilter(this);
}

// The loop runs over a copy, so a listener that adds listeners during the call does not disturb
// it.
template <typename F>
void QtDesktopWindow::notify(F&& call) {
    const auto copy = listeners_;
    for (const auto& listener : copy) call(*listener);
}

QCoro::Task<void> QtDesktopWindow::ensureInitialized() { co_return; }

// The window state is cleared first. Example: options of 1728 x 936 on a screen whose available
// area is 1366 x 728 give 1366 x 728. onReady is queued with this object as context, so it runs
// from the event loop after this task has completed, and it is dropped if the object has been
// deleted by then.
QCoro::Task<void> QtDesktopWindow::waitUntilReadyToShow(WindowOptions options, std::function<void()> onReady) {
    if (window_) {
        window_->setWindowState(Qt::WindowNoState);
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        // Never larger than the display it opens on.
        QSize size = options.size.toSize();
        if (screen) size = size.boundedTo(screen->availableGeometry().size());
        window_->resize(size);
        if (options.center && screen) {
            QRect frame(QPoint(), window_->size());
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    if (onReady) QTimer::singleShot(0, this, std::move(onReady));
    co_return;
}

QCoro::Task<void> QtDesktopWindow::show() {
    if (window_) window_->show();
    co_return;
}

QCoro::Task<void> QtDesktopWindow::focus() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
    co_return;
}

QCoro::Task<void> QtDesktopWindow::restore() {
    if (window_) window_->showNormal();
    co_return;
}

QCoro::Task<void> QtDesktopWindow::maximize() {
    if (window_) window_->showMaximized();
    co_return;
}

QCoro::Task<bool> QtDesktopWindow::isMaximized() { co_return window_ && window_->isMaximized(); }

QCoro::Task<bool> QtDesktopWindow::isMinimized() { co_return window_ && window_->isMinimized(); }

QCoro::Task<QRectF> QtDesktopWindow::getBounds() {
    // Returns the frame geometry, title bar included, or an empty rectangle when there is no
    // widget.
    co_return window_ ? QRectF(window_->frameGeometry()) : QRectF();
}

QCoro::Task<void> QtDesktopWindow::setBounds(QRectF bounds) {
    if (window_) {
        window_->move(bounds.topLeft().toPoint());
        window_->resize(bounds.size().toSize());
    }
    co_return;
}

QCoro::Task<void> QtDesktopWindow::destroy() {
    closeNow();
    co_return;
}

void QtDesktopWindow::closeNow() {
    destroying_ = true;
    // closed is emitted only when QWidget::close reports that the widget closed. destroying_ stays
    // set, so later close events also pass the filter.
    if (window_ && window_->close()) emit closed();
}

void QtDesktopWindow::addListener(std::shared_ptr<WindowListener> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void QtDesktopWindow::requestClose() {
    if (window_) window_->close();
}

bool QtDesktopWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // While destroying, the close event goes through untouched and the widget closes.
        if (destroying_) break;
        event->ignore();
        // Decided from the event loop: a close agreed at once would otherwise close the window
        // inside this event, where Qt takes the second close as done and leaves it shown.
        QMetaObject::invokeMethod(this, &QtDesktopWindow::onCloseRequested, Qt::QueuedConnection);
        return true;
    case QEvent::Move:
        notify([](WindowListener& l) { l.onWindowMoved(); });
        break;
    case QEvent::Resize:
        notify([](WindowListener& l) { l.onWindowResized(); });
        break;
    case QEvent::WindowStateChange: {
        const bool maximized = window_->isMaximized();
        // WindowStateChange also arrives for minimise and full screen; listeners hear only real
        // changes of the maximised flag, which wasMaximized_ tracks.
        if (maximized != wasMaximized_) {
            wasMaximized_ = maximized;
            if (maximized) notify([](WindowListener& l) { l.onWindowMaximize(); });
            else notify([](WindowListener& l) { l.onWindowUnmaximize(); });
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void QtDesktopWindow::onCloseRequested() {
    // A request made while the handler is still deciding, or after destroy has begun, is dropped.
    if (closing_ || destroying_) return;
    if (!closeHandler_) {
        closeAccepted();
        return;
    }
    closing_ = true;
    // The coroutine holds a QPointer so it can tell whether this object was deleted while the
    // handler was awaited. The handler is taken by value for the same reason.
    [](QPointer<QtDesktopWindow> self, ApplicationProxy::CloseHandler handler) -> QCoro::Task<> {
        bool close = true;
        try {
            close = co_await handler();
        } catch (const std::exception& error) {
            // The user asked to leave: the window closes all the same.
            LogService::error(error, QStringLiteral("Close handler"));
        }
        // When the handler answers false, closing_ is cleared and the window stays open, so a
        // later request is decided afresh.
        if (!self) co_return;
        self->closing_ = false;
        if (close) self->closeAccepted();
    }(QPointer<QtDesktopWindow>(this), closeHandler_);
}

void QtDesktopWindow::closeAccepted() {
    // With no listeners, nothing would call destroy, so the window closes here.
    if (listeners_.empty()) {
        closeNow();
        return;
    }
    notify([](WindowListener& l) { l.onWindowClose(); });
}

QCoro::Task<std::vector<Display>> QtDisplays::getAllDisplays() {
    std::vector<Display> displays;
    // One Display per screen, in the order QGuiApplication::screens gives.
    for (const QScreen* screen : QGuiApplication::screens()) displays.push_back(displayOf(screen));
    co_return displays;
}

QCoro::Task<Display> QtDisplays::getPrimaryDisplay() { co_return displayOf(QGuiApplication::primaryScreen()); }

QCoro::Task<QString> DesktopApplicationProxy::readVersion() { co_return QCoreApplication::applicationVersion(); }

}  // namespace zt
