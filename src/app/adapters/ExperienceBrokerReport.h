#pragma once

#include "services/brokers/BrokerExperience.h"

namespace zt {

class BrokersService;
class ExperienceService;

// Tells the experience service of the broker connections the broker service makes. The
// experience service is made after the broker service and handed in by connect; before that
// nothing is reported.
class ExperienceBrokerReport final : public BrokerExperience {
public:
    // The service whose current broker onBrokerConnected reports.
    void setBrokers(const BrokersService* brokers) { brokers_ = brokers; }
    void connect(ExperienceService& experience) { experience_ = &experience; }

    QCoro::Task<> onBrokerConnected() override;
    QCoro::Task<> onBrokerDisconnected(QString brokerId) override;

private:
    const BrokersService* brokers_ = nullptr;
    ExperienceService* experience_ = nullptr;
};

}  // namespace zt
