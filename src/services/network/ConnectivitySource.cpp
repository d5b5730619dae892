#include "services/network/ConnectivitySource.h"

#include <QNetworkInformation>

namespace zt {

QtConnectivitySource::QtConnectivitySource() : context_(std::make_unique<QObject>()) {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (auto* info = QNetworkInformation::instance()) {
        auto notify = [this] { changes_.post(current()); };
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, context_.get(), notify);
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, context_.get(), notify);
    }
}

QtConnectivitySource::~QtConnectivitySource() = default;

QCoro::Task<ConnectivityResults> QtConnectivitySource::checkConnectivity() { co_return current(); }

ConnectivityResults QtConnectivitySource::current() const {
    const auto* info = QNetworkInformation::instance();
    if (!info) return {ConnectivityResult::other};
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectivityResult::none};
    case QNetworkInformation::Reachability::Unknown:
        return {ConnectivityResult::other};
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
