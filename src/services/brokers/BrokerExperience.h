#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace zt {

// What the broker service tells the experience service: how long each broker connection
// lasted, for analytics.
class BrokerExperience {
public:
    virtual ~BrokerExperience() = default;

    // Notes the start of a broker connection.
    virtual QCoro::Task<> onBrokerConnected() = 0;
    // Reports the engagement with the broker since onBrokerConnected.
    virtual QCoro::Task<> onBrokerDisconnected(QString brokerId) = 0;
};

}  // namespace zt
