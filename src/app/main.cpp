#include <QApplication>
#include <QLabel>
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
    auto* title = new QLabel(QStringLiteral("Zentrel Trading"));
    title->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(title);
    window.show();
    return app.exec();
}
