#include <QApplication>
#include <QMainWindow>

#include "core/log/LogService.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zentrel"));
    QApplication::setApplicationName(QStringLiteral("Zentrel Trading"));
    zt::LogService::initialize();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zentrel Trading"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
