#pragma once

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/async/AsyncMutex.h"
#include "core/js_engine/JSRuntimeAsyncNative.h"
#include "core/json/Json.h"
#include "core/system/Clock.h"

namespace zt {

class BrokerManager;
class MarketManager;
class OrderManager;
class PortfolioManager;

// Where the bridge finds the library and the exchange.
struct CCXTBridgeOptions {
    // The library bundle; empty: "assets/libs/ccxt.browser.min.js" beside the application.
    QString bundlePath;
    // The exchange's API address, put in place of every address of the library's API map;
    // empty: the library's own.
    QString apiUrl;
    JsAsyncOptions runtime;
    // The time of candle windows and daily statistics.
    std::shared_ptr<Clock> clock = Clock::system();
};

// The script bridge of one exchange: a Node.js child process running the CCXT library, with one
// exchange object, `globalThis.exchange`, on which every script acts. Values reach scripts as the
// JSON value `args`, never as code text. Scripts run one at a time. When the runtime replaced its
// child (a request timed out), the exchange object is made again, with the same credentials,
// before the next script.
class CCXTWrapper {
public:
    // "assets/libs/ccxt.browser.min.js"
    static const QString bundleAsset;
    // The first words of the error of a script run while no exchange object exists.
    static const QString noExchangeMessage;

    explicit CCXTWrapper(QString exchangeId, CCXTBridgeOptions options = {});
    ~CCXTWrapper();
    CCXTWrapper(const CCXTWrapper&) = delete;
    CCXTWrapper& operator=(const CCXTWrapper&) = delete;

    const QString& exchangeId() const { return exchangeId_; }
    // Whether the process runs with the library loaded.
    bool isStarted() const { return runtime_ != nullptr; }
    JSRuntimeAsync* runtime() const { return runtime_.get(); }
    Clock& clock() const { return *options_.clock; }

    // Starts the process, loads the library and makes an exchange object without credentials,
    // once. A start that failed is tried again at the next call.
    QCoro::Task<> initializeJSEngine();
    // Starts the bridge when needed, then makes the exchange object with the credentials
    // (BrokerManager::connectToBroker). Answers the exchange's capability flags, "timeframes",
    // "features" and "precisionMode".
    QCoro::Task<Json> connect(QString apiKey, QString secret, QString passphrase, bool sandbox);
    // Runs a script on the exchange object; isAsync makes body the body of an async function.
    // Fails (as a result) when the bridge is not started. Never throws.
    QCoro::Task<JsEvaluationResult> evaluate(QString body, Json args = nullptr, bool isAsync = true);

    // Raises ServerException for an error result, in the exchange's words where the library's
    // text carries them (CCXTErrors::plainMessage).
    static void handleJSResult(const JsEvaluationResult& result);

    MarketManager& markets() { return *markets_; }
    BrokerManager& broker() { return *broker_; }
    PortfolioManager& portfolio() { return *portfolio_; }
    OrderManager& order() { return *order_; }

private:
    friend class BrokerManager;
    struct Credentials {
        QString apiKey;
        QString secret;
        QString password;
        bool sandbox = false;
    };

    QCoro::Task<> startLocked();
    // Makes globalThis.exchange from the stored credentials (none: without).
    QCoro::Task<JsEvaluationResult> makeExchange(JSRuntimeAsync& runtime);
    Json exchangeArgs() const;
    QCoro::Task<JsEvaluationResult> createExchange(Credentials credentials);
    QString bundlePath() const;

    QString exchangeId_;
    CCXTBridgeOptions options_;
    std::unique_ptr<JSRuntimeAsync> runtime_;
    std::optional<Credentials> credentials_;
    bool exchangeStale_ = false;
    AsyncMutex lock_;
    std::unique_ptr<MarketManager> markets_;
    std::unique_ptr<BrokerManager> broker_;
    std::unique_ptr<PortfolioManager> portfolio_;
    std::unique_ptr<OrderManager> order_;
};

}  // namespace zt
