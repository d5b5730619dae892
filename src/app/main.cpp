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

    // A link opened while the terminal runs goes to the running instance; this start ends.
    const auto link = zt::LinkDelivery::linkFromArguments(QApplication::arguments());
    if (link && zt::LinkDelivery::handOff(link->toString())) return 0;
    zt::LinkDelivery linkDelivery;
    linkDelivery.listen();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zentrel Trading"));
    window.resize(1280, 800);
    auto* title = new QLabel(QStringLiteral("Zentrel Trading"));
    title->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(title);
    window.show();
    return app.exec();
}
