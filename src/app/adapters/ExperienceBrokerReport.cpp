#include "app/adapters/ExperienceBrokerReport.h"

#include "core/system/ServiceLocator.h"
#include "services/brokers/BrokersService.h"
#include "services/experience/ExperienceService.h"

namespace zt {

namespace {

ExperienceService* registeredExperience(const ServiceLocator& services) {
    return services.isRegistered<ExperienceService>() ? &services.get<ExperienceService>() : nullptr;
}

}  // namespace

QCoro::Task<> ExperienceBrokerReport::onBrokerConnected() {
    ExperienceService* experience = registeredExperience(services_);
    const BrokerConnector* current = brokers_ ? brokers_->currentConnector() : nullptr;
    if (experience && current) experience->onBrokerConnected(current->getBrokerId());
    co_return;
}

QCoro::Task<> ExperienceBrokerReport::onBrokerDisconnected(QString brokerId) {
    if (ExperienceService* experience = registeredExperience(services_)) experience->onBrokerDisconnected(brokerId);
    co_return;
}

}  // namespace zt
