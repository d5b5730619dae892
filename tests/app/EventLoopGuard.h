#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace zt::test {

// Ends the test's event loop with code 7 after 10 s, and leaves its end to what the test drives:
// no stray quit of an earlier test, no quit on the last window's close.
inline void guardEventLoop(QTimer& guard) {
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace zt::test
