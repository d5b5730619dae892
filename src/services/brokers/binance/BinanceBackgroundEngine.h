#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "services/brokers/settings/BrokersSettings.h"

namespace zt {

// A background history engine of the connector (the order history, the transfers and fees).
// connect starts it (a second start while it runs is ignored); disconnect stops it.
class BinanceBackgroundEngine {
public:
    virtual ~BinanceBackgroundEngine() = default;
    virtual QCoro::Task<> connect(std::shared_ptr<BinanceBrokerSettings> settings) = 0;
    virtual QCoro::Task<> disconnect() = 0;
};

// The engine that keeps no history: it only remembers whether it was started.
class IdleBinanceBackgroundEngine final : public BinanceBackgroundEngine {
public:
    QCoro::Task<> connect(std::shared_ptr<BinanceBrokerSettings>) override {
        running_ = true;
        co_return;
    }
    QCoro::Task<> disconnect() override {
        running_ = false;
        co_return;
    }
    bool isRunning() const { return running_; }

private:
    bool running_ = false;
};

}  // namespace zt
