#include "app/adapters/ExperienceBrokerReport.h"

#include "services/brokers/BrokersService.h"
#include "services/experience/ExperienceService.h"

namespace zt {

QCoro::Task<> ExperienceBrokerReport::onBrokerConnected() {
    const BrokerConnector* current = brokers_ ? brokers_->currentConnector() : nullptr;
    if (experience_ && current) experience_->onBrokerConnected(current->getBrokerId());
    co_return;
}

QCoro::Task<> ExperienceBrokerReport::onBrokerDisconnected(QString brokerId) {
    if (experience_) experience_->onBrokerDisconnected(brokerId);
    co_return;
}

}  // namespace zt
