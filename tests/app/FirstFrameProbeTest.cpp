#include "EventLoopGuard.h"
#include "app/FirstFrameProbe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "app/window/QtDesktopWindow.h"

using namespace zt;

// The start-up benchmark's probe over the terminal's window, whose close request is held until
// the close handler agrees: the probe ends the run at the first frame all the same.
TEST(FirstFrameProbe, EndsTheRunAtTheFirstFrameThoughTheWindowHoldsItsClose) {
    qputenv(FirstFrameProbe::environmentKey, "1");
    QMainWindow window;
    window.setCentralWidget(new QWidget());
    QtDesktopWindow desktop(&window);
    desktop.setCloseHandler([]() -> QCoro::Task<bool> { co_return false; });
    ASSERT_TRUE(FirstFrameProbe::installIfRequested(&window));
    qunsetenv(FirstFrameProbe::environmentKey);
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    QTimer guard;
    test::guardEventLoop(guard);
    EXPECT_EQ(QApplication::exec(), 0) << "the run goes on after its first frame";
    QGuiApplication::setQuitOnLastWindowClosed(true);
}
