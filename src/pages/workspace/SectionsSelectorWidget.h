#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "presentation/theming/ThemedWidget.h"
#include "services/network/NetworkServiceStateMixin.h"

namespace zt {

class BrokerConnectionPort;
class NetworkService;
class NoConnectionState;

// The workspace's section area. It follows the network: while the machine is offline or the
// network unstable it shows the no-connection view; a disconnection disconnects the broker, and
// the next connection (or the view's retry) reconnects the broker that was connected. After its
// first frame it hands over to the application controller's start step.
class SectionsSelectorWidget : public ThemedWidget, protected NetworkServiceStateMixin {
    Q_OBJECT
public:
    struct Dependencies {
        NetworkService& network;
        BrokerConnectionPort& brokers;
        std::function<QCoro::Task<void>()> onApplicationStarted;
    };

    explicit SectionsSelectorWidget(Dependencies dependencies, QWidget* parent = nullptr);
    ~SectionsSelectorWidget() override;

    // Shows the section area or the no-connection view, as the network is now.
    void rebuild();
    bool isShowingNoConnection() const { return noConnection_ != nullptr; }
    NoConnectionState* noConnectionView() const { return noConnection_; }
    QWidget* sectionArea() const { return sectionArea_; }
    // The broker remembered at the last disconnection.
    const std::optional<QString>& rememberedBrokerId() const { return rememberedBroker_; }
    using NetworkServiceStateMixin::networkStatus;

    // The connection hook: reconnects the remembered broker when the status is not connected
    // and the machine is online, then rebuilds.
    QCoro::Task<void> reconnect();

protected:
    void showEvent(QShowEvent* event) override;
    void onNetworkConnected() override;
    void onNetworkDisconnected() override;
    void onNetworkTryReconnect() override;

private:
    QCoro::Task<void> disconnectBroker();
    void setContent(QWidget* content);

    Dependencies deps_;
    QWidget* sectionArea_ = nullptr;
    NoConnectionState* noConnection_ = nullptr;
    QWidget* content_ = nullptr;
    std::optional<QString> rememberedBroker_;
    bool firstFrameSeen_ = false;
};

}  // namespace zt
