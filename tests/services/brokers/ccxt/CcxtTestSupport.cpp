#include "CcxtTestSupport.h"

#include <QFile>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "support/AsyncTestSupport.h"

namespace zt::test {

namespace {

// Arguments that are undefined are logged as '$undefined' so they keep their place once the log
// crosses to JSON; answers are deep-copied through JSON so a caller cannot change the stored
// value. A queue [a, b] answers a, then b, then b on every later call. `has`, `options`,
// `timeframes`, `features`, `precisionMode` and `batch` are read when an exchange is constructed,
// so they must be configured before construction, while responses and queues are read at each
// call. `has` of {fetchOHLCV: true} also sets hasFetchOHLCV to true.
const char* stubScript = R"JS(
globalThis.calls = [];
globalThis.stub = { responses: {}, queues: {}, has: {}, timeframes: {}, features: {}, precisionMode: 4,
                    options: {}, batch: true };
const answer = (name, args) => {
  calls.push([name, ...args.map((a) => a === undefined ? '$undefined' : a)]);
  let value;
  const queue = stub.queues[name];
  if (Array.isArray(queue) && queue.length > 0) value = queue.length > 1 ? queue.shift() : queue[0];
  else value = stub.responses[name];
  if (value && typeof value === 'object' && value.$hang) return new Promise(() => {});
  if (value && typeof value === 'object' && value.$error) {
    // As the library throws: an error of its own class, ExchangeError unless told.
    const error = new Error(value.$error);
    error.name = value.$class || 'ExchangeError';
    return Promise.reject(error);
  }
  return Promise.resolve(value === undefined ? null : JSON.parse(JSON.stringify(value)));
};
const makeClass = (id) => class {
  constructor(config) {
    calls.push(['construct', id, config === undefined ? '$undefined' : JSON.parse(JSON.stringify(config))]);
    this.id = id;
    this.apiKey = config && config.apiKey;
    this.secret = config && config.secret;
    this.password = config && config.password;
    this.has = Object.assign({}, stub.has);
    for (const key of Object.keys(this.has)) this['has' + key[0].toUpperCase() + key.slice(1)] = this.has[key] === true;
    this.timeframes = stub.timeframes;
    this.features = stub.features;
    this.precisionMode = stub.precisionMode;
    this.options = Object.assign({}, stub.options);
    this.urls = { api: { rest: 'https://stub.invalid' } };
    if (stub.batch) this.fetchOHLCVBatch = (...a) => answer('fetchOHLCVBatch', a);
  }
  setSandboxMode(enabled) { calls.push(['setSandboxMode', enabled]); }
};
const methods = ['loadMarkets', 'fetchTickers', 'fetchTicker', 'fetchOHLCV', 'createOrder', 'cancelOrder',
                 'fetchOrders', 'fetchOpenOrders', 'fetchClosedOrders', 'fetchPositions', 'closePosition',
                 'fetchBalance', 'fetchMyTrades', 'fetchWithdrawals', 'fetchDeposits'];
globalThis.ccxt = {};
for (const id of ['okx', 'myokx', 'kucoin', 'kraken', 'bitget', 'bybit', 'bitfinex', 'binance']) {
  const Exchange = makeClass(id);
  for (const m of methods) Exchange.prototype[m] = function (...a) { return answer(m, a); };
  ccxt[id] = Exchange;
}
)JS";

}  // namespace

// Throws if the file cannot be opened; the file lives in dir_, so the path is usable only while
// this object exists.
CcxtStubBundle::CcxtStubBundle() {
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the stub bundle");
    file.write(stubScript);
}

QString CcxtStubBundle::path() const { return dir_.filePath(QStringLiteral("ccxt.stub.js")); }

// Writes `entered` through the caller's pointer, which must not be null, and answers whether the
// key should be remembered.
QCoro::Task<bool> CcxtKeyPrompt::show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) {
    ++shown;
    lastRequest = std::move(request);
    *apiKey = entered;
    co_return remember;
}

// Only counts the call; the request, key and choice are ignored, so nothing is stored.
QCoro::Task<void> CcxtKeyPrompt::secureSaveKeys(AuthAPIRequest, BrokerApiKey, bool) {
    ++saved;
    co_return;
}


// Only the bundle path is set; every other dependency stays default-constructed.
CcxtBrokerConnector::Dependencies stubDependencies(const CcxtStubBundle& bundle) {
    CcxtBrokerConnector::Dependencies deps;
    deps.bridge.bundlePath = bundle.path();
    return deps;
}

// Each poll that finds the disconnect still pending moves the fake clock 500 ms, so timers waiting
// on that clock can fire; polling gives up after 60000 and the outcome is not checked.
void disconnectOnFakeClock(CcxtBrokerConnector& connector, FakeClock& clock) {
    auto outcome = startTask(connector.disconnect());
    pumpUntil([&] {
        if (!outcome->done) clock.advance(std::chrono::milliseconds(500));
        return outcome->done;
    }, 60000);
}

// Keys are assigned whole, not merged deeply: {"responses": {"fetchTicker": …}} replaces every
// response set earlier, not just fetchTicker's.
void configureStub(CCXTWrapper& wrapper, const Json& config) {
    const auto result = awaitTask(wrapper.evaluate(QStringLiteral(
        "for (const [k, v] of Object.entries(args)) stub[k] = v; return true;"), config));
    if (result.isError) throw std::runtime_error(result.text.toStdString());
}

// The entries are in call order; the first element of each is the method name, or 'construct' and
// 'setSandboxMode' for those calls.
Json stubCalls(CCXTWrapper& wrapper) {
    const auto result = awaitTask(wrapper.evaluate(QStringLiteral("return calls;")));
    if (result.isError) throw std::runtime_error(result.text.toStdString());
    return result.value;
}

// Empties the array in place so the stub's closures keep logging into the same object; the result
// is not checked.
void clearCalls(CCXTWrapper& wrapper) {
    awaitTask(wrapper.evaluate(QStringLiteral("calls.length = 0; return true;")));
}

// Matches on the first element only, so constructor calls are selected by passing "construct".
Json callsOf(CCXTWrapper& wrapper, const std::string& name) {
    Json out = Json::array();
    for (const Json& call : stubCalls(wrapper))
        if (call.at(0) == name) out.push_back(call);
    return out;
}

}  // namespace zt::test
