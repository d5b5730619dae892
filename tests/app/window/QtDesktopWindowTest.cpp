#include "app/window/QtDesktopWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include "support/AsyncTestSupport.h"

using namespace zt;

namespace {

// Destroys the window as soon as it is told of the close, as the window's state saver does once
// its save is done.
class DestroyingListener final : public WindowListener {
public:
    explicit DestroyingListener(QtDesktopWindow& window) : window_(window) {}
    void onWindowClose() override { test::startTask(window_.destroy()); }

private:
    QtDesktopWindow& window_;
};

}  // namespace

// A close handler that agrees without waiting (nothing left to save), with or without a listener
// that destroys the window at once: the window still goes, and says so once.
TEST(QtDesktopWindow, ACloseAgreedAtOnceClosesTheShownWindow) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    for (const bool withListener : {false, true}) {
        QMainWindow window;
        QtDesktopWindow desktop(&window);
        desktop.setCloseHandler([]() -> QCoro::Task<bool> { co_return true; });
        if (withListener) desktop.addListener(std::make_shared<DestroyingListener>(desktop));
        int closed = 0;
        QObject::connect(&desktop, &QtDesktopWindow::closed, [&closed] { ++closed; });
        window.show();
        desktop.requestClose();
        EXPECT_TRUE(test::pumpUntil([&] { return closed > 0 && !window.isVisible(); }, 2000)) << withListener;
        test::pumpPostedEvents();
        EXPECT_EQ(closed, 1) << withListener;
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
}
