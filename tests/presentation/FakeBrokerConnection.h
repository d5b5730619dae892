#pragma once

#include <functional>

#include "core/result/ServerException.h"
#include "presentation/ports/BrokerConnectionPort.h"

namespace zt::test {

// The broker service's connection as the shell sees it, with a scripted refusal.
class FakeBrokerConnection final : public BrokerConnectionPort {
public:
    QStringList ids{QStringLiteral("Binance"), QStringLiteral("Coinbase"), QStringLiteral("Alpaca")};
    std::optional<QString> current;
    std::optional<QString> refusal;  // the broker's message when it refuses the next connections
    QStringList journal;             // "connect <id>", "disconnect", "notify"
    std::function<void()> whileConnecting;

    QStringList brokerIds() const override { return ids; }
    std::optional<QString> currentBrokerId() const override { return current; }
    QCoro::Task<void> connectBroker(QString brokerId) override {
        journal << QStringLiteral("connect ") + brokerId;
        if (whileConnecting) whileConnecting();
        if (refusal) throw ServerException(*refusal);
        if (ids.contains(brokerId)) current = brokerId;
        co_return;
    }
    QCoro::Task<void> disconnectBroker() override {
        journal << QStringLiteral("disconnect");
        current.reset();
        co_return;
    }
    void notifyConnected() override { journal << QStringLiteral("notify"); }
    // The brokers that sign in through the account service.
    QStringList throughAccountService{QStringLiteral("Coinbase"), QStringLiteral("Alpaca")};
    bool signsInThroughAccountService(const QString& brokerId) const override {
        return throughAccountService.contains(brokerId);
    }
};

}  // namespace zt::test
