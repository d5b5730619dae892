#pragma once

#include <functional>

#include "services/brokers/BrokerExperience.h"

namespace zt {

class BrokersService;
class ExperienceService;

// Tells the experience service of the broker connections the broker service makes. The
// experience service is created after the broker service, so it is looked up at each call;
// none yet: nothing is reported.
class ExperienceBrokerReport final : public BrokerExperience {
public:
    using ExperienceLookup = std::function<ExperienceService*()>;

    explicit ExperienceBrokerReport(ExperienceLookup experience) : experience_(std::move(experience)) {}
    // The service whose current broker onBrokerConnected reports.
    void setBrokers(const BrokersService* brokers) { brokers_ = brokers; }

    QCoro::Task<> onBrokerConnected() override;
    QCoro::Task<> onBrokerDisconnected(QString brokerId) override;

private:
    ExperienceLookup experience_;
    const BrokersService* brokers_ = nullptr;
};

}  // namespace zt
