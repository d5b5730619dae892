// The start-up benchmark's peer: a bare Qt window with an empty content widget, in a program of
// its own that links Qt Widgets only. Its first frame is caught by the probe the terminal uses.
#include <QApplication>
#include <QMainWindow>

#include "app/FirstFrameProbe.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Peer"));
    window.setCentralWidget(new QWidget());
    zt::FirstFrameProbe::installIfRequested(&window);
    window.showMaximized();
    return app.exec();
}
