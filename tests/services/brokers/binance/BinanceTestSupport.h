#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../TestWorkspace.h"
#include "BinanceStandIn.h"
#include "core/http/SmartHttpClient.h"
#include "services/brokers/binance/BinanceBrokerConnector.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"

namespace zt::test {

// Runs the task to its end, moving the fake clock over every pause it waits in.
template <typename T>
std::shared_ptr<TaskOutcome<T>> runWithClock(QCoro::Task<T> task, FakeClock& clock) {
    // The outcome records whether the task is done, the error it raised and its value, which get()
    // returns.
    auto outcome = startTask(std::move(task));
    const bool done = pumpUntil([&] {
        // Only pending sleeps are jumped to, and only while the task is unfinished, so the clock
        // stops moving once the outcome is done.
        if (!outcome->done && clock.hasPendingSleep()) clock.advanceToNextSleep();
        return outcome->done;
    });
    EXPECT_TRUE(done) << "the task did not end";
    return outcome;
}

// Processes events until the condition holds, moving the fake clock to each timer when idle.
inline bool pumpWithClock(FakeClock& clock, const std::function<bool()>& condition) {
    return pumpUntil([&] {
        if (condition()) return true;
        if (clock.hasPendingSleep()) clock.advanceToNextSleep();
        return false;
    });
}

// A connector on the stand-in, with a dialog that answers the stand-in's key.
class FakeKeyPrompt final : public BinanceApiKeyPrompt {
public:
    QString key = QString::fromLatin1(BinanceStandIn::apiKey);
    QString secret = QString::fromLatin1(BinanceStandIn::apiSecret);
    bool cancel = false;
    int saves = 0;
    bool lastRemember = false;
    // Saving fails as the vault fails when the keyring is missing or refuses.
    bool saveFails = false;

    // With cancel set, apiKey is left as it was, yet the dialog still returns true.
    QCoro::Task<bool> show(BrokerApiKey& apiKey) override {
        if (!cancel) {
            apiKey.key = key;
            apiKey.secret = secret;
        }
        co_return true;
    }
    QCoro::Task<> secureSaveKeys(bool remember, const BrokerApiKey&) override {
        // The count and the remember flag are recorded before the throw, so a failed save is
        // counted too.
        ++saves;
        lastRemember = remember;
        if (saveFails)
            throw std::runtime_error("Error saving value: The name org.freedesktop.secrets was not provided by any "
                                     ".service files");
        co_return;
    }
};

class BinanceFixture : public ::testing::Test {
protected:
    // Declaration order matters: exchange needs clock, settings reads exchange's addresses and
    // http takes clock, so these members must stay in this order.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    BinanceStandIn exchange{*clock};
    std::shared_ptr<BinanceBrokerSettings> settings = makeSettings();
    std::shared_ptr<HttpClient> http = makeHttp();
    std::shared_ptr<FakeKeyPrompt> prompt = std::make_shared<FakeKeyPrompt>();
    std::shared_ptr<IdleBinanceBackgroundEngine> ordersEngine = std::make_shared<IdleBinanceBackgroundEngine>();
    std::shared_ptr<IdleBinanceBackgroundEngine> transactionsEngine = std::make_shared<IdleBinanceBackgroundEngine>();
    UserTradingContext tradingContext;
    TestWorkspace workspace{&tradingContext};
    // Filled through showNotice in dependencies().
    QStringList notices;  // shown to the user

    std::shared_ptr<BinanceBrokerSettings> makeSettings() {
        auto s = std::make_shared<BinanceBrokerSettings>();
        s->restUrl = exchange.restUrl();
        s->wsUrl = exchange.wsUrl();
        s->wsApiUrl = exchange.wsApiUrl();
        return s;
    }
    std::shared_ptr<HttpClient> makeHttp() {
        SmartHttpClient::Options options;
        options.clock = clock;
        return std::make_shared<SmartHttpClient>(QStringLiteral("binance"), nullptr, options);
    }
    BinanceBrokerConnector::Dependencies dependencies() {
        BinanceBrokerConnector::Dependencies d;
        d.settings = settings;
        d.clock = clock;
        d.httpClient = http;
        d.historyClient = http;
        d.keyPrompt = prompt;
        d.workspace = &workspace;
        // Captures this, so the connector must not outlive the fixture.
        d.showNotice = [this](const QString& message) { notices.append(message); };
        d.spotOrdersEngine = ordersEngine;
        d.transactionsEngine = transactionsEngine;
        return d;
    }
    std::unique_ptr<BinanceBrokerConnector> connectedConnector() {
        auto connector = std::make_unique<BinanceBrokerConnector>(dependencies());
        // Connecting goes through runWithClock, so any pause during the connection is jumped over.
        EXPECT_TRUE(runWithClock(connector->connect(), *clock)->get());
        return connector;
    }
    template <typename T>
    T run(QCoro::Task<T> task) {
        return runWithClock(std::move(task), *clock)->get();
    }
    void run(QCoro::Task<> task) { runWithClock(std::move(task), *clock)->get(); }
    // The message of the ServerException the task raises ("" when it raises none).
    template <typename T>
    QString failureOf(QCoro::Task<T> task) {
        auto outcome = runWithClock(std::move(task), *clock);
        // A task that ended without an error yields an empty string.
        if (!outcome->error) return {};
        try {
            std::rethrow_exception(outcome->error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

// The value of a parameter of a call ("" when absent).
inline QString param(const BinanceStandIn::Call& call, const QString& name) {
    // The first parameter with that name wins when a name repeats.
    for (const auto& [n, v] : call.params)
        if (n == name) return v;
    return {};
}
inline QStringList paramNames(const BinanceStandIn::Call& call) {
    QStringList names;
    for (const auto& [n, v] : call.params) names.append(n);
    return names;
}

}  // namespace zt::test
