#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/json/Json.h"
#include "services/brokers/auth_api/BrokerApiKey.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"
#include "services/brokers/BrokersTestSupport.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"

namespace zt::test {

// A stand-in of the exchange library: `ccxt.<id>` classes whose methods record their calls in
// `calls` and answer from `stub.responses[name]` (one value) or `stub.queues[name]` (values in
// turn, the last one kept). An answer {"$error": text} throws that text as an error of the
// library's class {"$class": name} (ExchangeError by default); {"$hang": true} never settles. `stub` also gives the exchange's `has`, timeframes, features, precision mode and
// options, and whether it has fetchOHLCVBatch ("batch").
class CcxtStubBundle {
public:
    CcxtStubBundle();
    QString path() const;

private:
    QTemporaryDir dir_;
};

// The API-key dialog: fills the key it is given, answers the remember choice, and records
// what it was asked.
class CcxtKeyPrompt final : public AuthApiPrompt {
public:
    BrokerApiKey entered;
    bool remember = false;
    int shown = 0;
    int saved = 0;
    AuthAPIRequest lastRequest;

    QCoro::Task<bool> show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) override;
    QCoro::Task<void> secureSaveKeys(AuthAPIRequest request, BrokerApiKey apiKey, bool remember) override;
};

// Runs the task to its end on the event loop and gives its value or raises its error (also
// when it raises before its first suspension, which QCoro::waitFor does not come back from).
template <typename T>
T awaitTask(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    pumpUntil([&] { return outcome->done; }, 120000);
    return outcome->get();
}

// A connector's dependencies on the stub bundle, without a dialog.
CcxtBrokerConnector::Dependencies stubDependencies(const CcxtStubBundle& bundle);

// Disconnects, moving the fake clock on so that the poller's pending cycle ends.
void disconnectOnFakeClock(CcxtBrokerConnector& connector, FakeClock& clock);

// Sets the stub's configuration (merged into `stub`) through the running bridge.
void configureStub(CCXTWrapper& wrapper, const Json& config);
// The calls the stub recorded since the last clearCalls, each [name, args...].
Json stubCalls(CCXTWrapper& wrapper);
void clearCalls(CCXTWrapper& wrapper);
// The calls of one method.
Json callsOf(CCXTWrapper& wrapper, const std::string& name);

}  // namespace zt::test
