/*
 * Reports connectivity through Qt. Until follow() is called, the answer is a quick guess from the
 * network interfaces; after that it comes from the QNetworkInformation backend's reachability and
 * transport medium. follow() loads the backend once, wires its change signals to the changes_
 * stream and posts the current answer. checkConnectivity then reads the same current() that feeds
 * those posts.
 */
#include "services/network/ConnectivitySource.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace zt {

namespace {

// The interfaces' answer: offline when they are listed and none but the loopback is up and
// running with an address; otherwise online, of a kind they do not tell.
ConnectivityResults interfacesConnectivity() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // An empty interface list tells nothing, so the machine counts as online.
    if (interfaces.isEmpty()) return {ConnectivityResult::other};
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        // One non-loopback interface that is up, running and has an address is enough to count as
        // online.
        if (!interface.addressEntries().isEmpty()) return {ConnectivityResult::other};
    }
    return {ConnectivityResult::none};
}

}  // namespace

QtConnectivitySource::QtConnectivitySource() : context_(std::make_unique<QObject>()) {}

QtConnectivitySource::~QtConnectivitySource() = default;

QCoro::Task<ConnectivityResults> QtConnectivitySource::checkConnectivity() {
    // The backend is read only after follow(), so earlier calls avoid the cost of loading it.
    co_return following_ ? current() : interfacesConnectivity();
}

void QtConnectivitySource::follow() {
    if (following_) return;
    following_ = true;
    // Loads a backend only when none is loaded yet. If loading fails, instance() stays null and
    // current() answers other.
    if (!QNetworkInformation::instance()) QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (auto* info = QNetworkInformation::instance()) {
        auto notify = [this] { changes_.post(current()); };
        // context_ is the receiver, so these connections are cut when context_ is destroyed with
        // this source, before the captured this could dangle.
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, context_.get(), notify);
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, context_.get(), notify);
    }
    // Posted even without a backend, so followers get a first answer at once.
    changes_.post(current());
}

ConnectivityResults QtConnectivitySource::current() const {
    const auto* info = QNetworkInformation::instance();
    if (!info) return {ConnectivityResult::other};
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectivityResult::none};
    case QNetworkInformation::Reachability::Unknown:
        return {ConnectivityResult::other};
    // Local, site and online reachability go on to the transport medium to pick the kind.
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectivityResult::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityResult::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityResult::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectivityResult::bluetooth};
    default:
        return {ConnectivityResult::other};
    }
}

}  // namespace zt
