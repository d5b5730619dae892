#include "app/adapters/ExperienceBrokerReport.h"

#include "services/brokers/BrokersService.h"
#include "services/experience/ExperienceService.h"

namespace zt {

QCoro::Task<> ExperienceBrokerReport::onBrokerConnected() {
    ExperienceService* experience = experience_ ? experience_() : nullptr;
    const BrokerConnector* current = brokers_ ? brokers_->currentConnector() : nullptr;
    if (experience && current) experience->onBrokerConnected(current->getBrokerId());
    co_return;
}

QCoro::Task<> ExperienceBrokerReport::onBrokerDisconnected(QString brokerId) {
    if (ExperienceService* experience = experience_ ? experience_() : nullptr) experience->onBrokerDisconnected(brokerId);
    co_return;
}

}  // namespace zt
