#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/json/Json.h"

namespace zt {

class CCXTWrapper;

// Makes the exchange object with the user's credentials and asks what it can do.
class BrokerManager {
public:
    // "Invalid response from broker connection: "
    static const QString invalidResponseMessage;

    explicit BrokerManager(CCXTWrapper& wrapper) : wrapper_(wrapper) {}

    // Replaces the exchange object by one with these credentials (password left out when the
    // passphrase is empty; sandbox mode after creation) and answers its capability flags,
    // "timeframes", "features" and "precisionMode" as they were before sandbox mode was set.
    // Raises ServerException with the script's error text, or when the answer is not a map.
    QCoro::Task<Json> connectToBroker(QString apiKey, QString secret, QString passphrase, bool sandbox);
    // Whether the exchange lists positions; false when asking fails.
    QCoro::Task<bool> supportPositions();

private:
    CCXTWrapper& wrapper_;
};

}  // namespace zt
