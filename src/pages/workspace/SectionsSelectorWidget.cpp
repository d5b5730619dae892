#include "pages/workspace/SectionsSelectorWidget.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "presentation/network/NoConnectionState.h"
#include "presentation/ports/BrokerConnectionPort.h"
#include "services/network/NetworkService.h"

namespace zt {

SectionsSelectorWidget::SectionsSelectorWidget(Dependencies dependencies, QWidget* parent)
    : ThemedWidget(parent), deps_(std::move(dependencies)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sectionArea_ = new QWidget(this);
    sectionArea_->setObjectName(QStringLiteral("sectionArea"));
    startNetworkListening(deps_.network);
    rebuild();
}

SectionsSelectorWidget::~SectionsSelectorWidget() { stopNetworkListening(); }

void SectionsSelectorWidget::rebuild() {
    const bool usable = deps_.network.isOnline() && deps_.network.isStable();
    if (usable) {
        setContent(sectionArea_);
        return;
    }
    if (noConnection_) return;
    QPointer<SectionsSelectorWidget> self(this);
    setContent(new NoConnectionState([self] {
        if (self) self->onNetworkTryReconnect();
    }));
}

void SectionsSelectorWidget::setContent(QWidget* content) {
    if (content == content_) return;
    auto* box = static_cast<QVBoxLayout*>(layout());
    if (content_) {
        box->removeWidget(content_);
        if (content_ == sectionArea_) {
            content_->hide();
        } else {
            // The retry button may be running its handler right now.
            content_->hide();
            content_->deleteLater();
        }
    }
    noConnection_ = qobject_cast<NoConnectionState*>(content);
    content_ = content;
    content->setParent(this);
    box->addWidget(content);
    content->show();
}

void SectionsSelectorWidget::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    if (firstFrameSeen_) return;
    firstFrameSeen_ = true;
    if (!deps_.onApplicationStarted) return;
    // After the first frame: once the event loop has painted it.
    QTimer::singleShot(0, this, [this, start = deps_.onApplicationStarted] {
        launch(this, start(), QStringLiteral("Application started"));
    });
}

void SectionsSelectorWidget::onNetworkDisconnected() {
    if (networkStatus() == NetworkServiceStateStatus::disconnected) return;
    setNetworkStatus(NetworkServiceStateStatus::disconnected);
    rememberedBroker_ = deps_.brokers.currentBrokerId();
    launch(this, disconnectBroker(), QStringLiteral("Network disconnection"));
}

QCoro::Task<void> SectionsSelectorWidget::disconnectBroker() {
    QPointer<SectionsSelectorWidget> self(this);
    BrokerConnectionPort& brokers = deps_.brokers;
    try {
        co_await brokers.disconnectBroker();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Unable to disconnect the broker"));
    }
    if (self) self->rebuild();
}

void SectionsSelectorWidget::onNetworkConnected() { launch(this, reconnect(), QStringLiteral("Network connection")); }

void SectionsSelectorWidget::onNetworkTryReconnect() { launch(this, reconnect(), QStringLiteral("Network reconnection")); }

QCoro::Task<void> SectionsSelectorWidget::reconnect() {
    QPointer<SectionsSelectorWidget> self(this);
    if (networkStatus() != NetworkServiceStateStatus::connected && deps_.network.isOnline()) {
        BrokerConnectionPort& brokers = deps_.brokers;
        const QString brokerId = rememberedBroker_.value_or(QString());
        NetworkServiceStateStatus status = NetworkServiceStateStatus::connected;
        if (!brokerId.isEmpty()) {
            try {
                co_await brokers.connectBroker(brokerId);
            } catch (const std::exception& error) {
                status = NetworkServiceStateStatus::disconnected;
                LogService::error(error, QStringLiteral("Unable to reconnect the broker"));
            }
        }
        if (!self) co_return;
        self->setNetworkStatus(status);
    }
    if (self) self->rebuild();
}

}  // namespace zt
