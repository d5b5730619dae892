// A start of the terminal reduced to its single-instance step, for the tests: claims the
// running instance on the socket named by its first argument (handing over its link, the
// second argument, if any; "--lock=<path>" names the lock file, else it lies beside the socket;
// a first argument "--default" takes the terminal's own socket and lock, from the data and
// runtime folders of the environment), prints what it became ("running", "handed-over", "unavailable"),
// and while running prints "activated" or "link <url>" for each later start. It ends when its
// standard input closes.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "core/system/url_protocol/LinkDelivery.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) return 2;
    QString lockPath = arguments[1] + QStringLiteral(".lock");
    for (const QString& argument : arguments)
        if (argument.startsWith(QStringLiteral("--lock="))) lockPath = argument.mid(7);
    const bool defaults = arguments[1] == QLatin1String("--default");
    const auto made = defaults ? std::make_unique<zt::LinkDelivery>()
                               : std::make_unique<zt::LinkDelivery>(arguments[1], lockPath);
    zt::LinkDelivery& delivery = *made;
    QTextStream out(stdout);
    const auto link = zt::LinkDelivery::linkFromArguments(arguments.mid(1));
    const zt::LinkDelivery::Claim claim = delivery.claim(link, std::chrono::seconds(20));
    switch (claim) {
    case zt::LinkDelivery::Claim::handedOver:
        out << "handed-over" << Qt::endl;
        return 0;
    case zt::LinkDelivery::Claim::unavailable:
        out << "unavailable" << Qt::endl;
        return 1;
    case zt::LinkDelivery::Claim::running:
        out << "running" << Qt::endl;
        break;
    }
    QObject::connect(&delivery, &zt::LinkDelivery::activationRequested, [&out] { out << "activated" << Qt::endl; });
    QObject::connect(&delivery, &zt::LinkDelivery::linkReceived,
                     [&out](const QUrl& url) { out << "link " << url.toString() << Qt::endl; });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
    });
    return app.exec();
}
