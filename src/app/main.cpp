#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "core/log/LogService.h"
#include "core/system/url_protocol/LinkDelivery.h"
#include "core/system/url_protocol/ProtocolHandler.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zentrel"));
    QApplication::setApplicationName(QStringLiteral("Zentrel Trading"));
    zt::LogService::initialize();
    zt::registerProtocolHandler();

    // One terminal per user: while one runs, a start hands it its link (or asks it for its
    // window) and ends, so two instances never overwrite each other's workspace.
    const auto link = zt::LinkDelivery::linkFromArguments(QApplication::arguments());
    zt::LinkDelivery linkDelivery;
    switch (linkDelivery.claim(link)) {
    case zt::LinkDelivery::Claim::handedOver:
        return 0;
    case zt::LinkDelivery::Claim::unavailable:
        // Not through the log: its first write would empty the running instance's log.
        qCritical("Zentrel Trading is already running but does not answer");
        return 1;
    case zt::LinkDelivery::Claim::running:
        break;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zentrel Trading"));
    window.resize(1280, 800);
    auto* title = new QLabel(QStringLiteral("Zentrel Trading"));
    title->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(title);
    window.show();
    const auto bringToFront = [&window] {
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    };
    QObject::connect(&linkDelivery, &zt::LinkDelivery::activationRequested, &window, bringToFront);
    QObject::connect(&linkDelivery, &zt::LinkDelivery::linkReceived, &window, bringToFront);
    return app.exec();
}
