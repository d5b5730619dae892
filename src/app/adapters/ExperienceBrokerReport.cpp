/*
 * Forwards the broker service's connection events to the experience service once connect has
 * handed it in. A connection is reported only while the broker service has a current connector,
 * and a failing disconnection report is logged rather than passed on.
 */
#include "app/adapters/ExperienceBrokerReport.h"

#include "core/log/LogService.h"
#include "services/brokers/BrokersService.h"
#include "services/experience/ExperienceService.h"

namespace zt {

QCoro::Task<> ExperienceBrokerReport::onBrokerConnected() {
    // With no broker service set, nothing counts as connected.
    const BrokerConnector* current = brokers_ ? brokers_->currentConnector() : nullptr;
    if (experience_ && current) co_await experience_->onBrokerConnected();
}

QCoro::Task<> ExperienceBrokerReport::onBrokerDisconnected(QString brokerId) {
    // Analytics never fails the broker service's disconnection.
    if (!experience_) co_return;
    try {
        co_await experience_->onBrokerDisconnected(std::move(brokerId));
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Broker engagement"));
    }
}

}  // namespace zt
