#pragma once

#include "services/brokers/BrokerExperience.h"

namespace zt {

class BrokersService;
class ServiceLocator;

// Tells the experience service of the broker connections the broker service makes. The
// experience service is registered after the broker service, so it is found in the registry at
// each call; none yet: nothing is reported.
class ExperienceBrokerReport final : public BrokerExperience {
public:
    explicit ExperienceBrokerReport(const ServiceLocator& services) : services_(services) {}
    // The service whose current broker onBrokerConnected reports.
    void setBrokers(const BrokersService* brokers) { brokers_ = brokers; }

    QCoro::Task<> onBrokerConnected() override;
    QCoro::Task<> onBrokerDisconnected(QString brokerId) override;

private:
    const ServiceLocator& services_;
    const BrokersService* brokers_ = nullptr;
};

}  // namespace zt
