/*
 * Owns one script runtime that holds the exchange library and a single exchange object, and runs
 * every script through lock_ so only one script is in flight at a time. initializeJSEngine reads
 * the bundle, starts the runtime, loads the library and makes an exchange object without
 * credentials. createExchange stores credentials_ and remakes the object with them. When the
 * runtime reports a restart, exchangeStale_ is set, and evaluate remakes the object from the
 * stored credentials before its next script. If a script ran into the missing object, evaluate
 * sends it one more time. The four managers each keep a reference to this wrapper and send their
 * scripts through evaluate.
 */
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/result/ServerException.h"
#include "services/brokers/ccxt/wrapper/BrokerManager.h"
#include "services/brokers/ccxt/wrapper/CCXTErrors.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"
#include "services/brokers/ccxt/wrapper/OrderManager.h"
#include "services/brokers/ccxt/wrapper/PortfolioManager.h"

namespace zt {

const QString CCXTWrapper::bundleAsset = QStringLiteral("assets/libs/ccxt.browser.min.js");
// This must stay equal to the text the prologue throws, because evaluate matches error texts
// against it to tell that a script never ran.
const QString CCXTWrapper::noExchangeMessage = QStringLiteral("No exchange object");

namespace {

// Makes the exchange object from args {id, apiUrl, sandbox, credentials?} and answers what the
// connector reads of it. Key, secret and password never come back from the child; the wrapper's
// own copy serves only to make the object again in a restarted child.
const QString makeExchangeScript = QStringLiteral(R"JS(
(() => {
  const config = {};
  if (args.credentials) {
    config.apiKey = args.credentials.apiKey;
    if (args.credentials.password !== '') config.password = args.credentials.password;
    config.secret = args.credentials.secret;
    config.options = { adjustForTimeDifference: true };
  }
  const Exchange = ccxt[args.id];
  if (typeof Exchange !== 'function') throw new Error('Unknown exchange: ' + args.id);
  const exchange = new Exchange(config);
  const info = {};
  for (const key of Object.keys(exchange))
    if (key.startsWith('has') && typeof exchange[key] === 'boolean') info[key] = exchange[key];
  info.timeframes = exchange.timeframes || {};
  info.features = exchange.features || {};
  info.precisionMode = exchange.precisionMode;
  if (args.sandbox) exchange.setSandboxMode(true);
  if (args.apiUrl) {
    const put = (urls) => {
      for (const key of Object.keys(urls)) {
        if (typeof urls[key] === 'string') urls[key] = args.apiUrl;
        else if (urls[key] && typeof urls[key] === 'object') put(urls[key]);
      }
    };
    if (typeof exchange.urls.api === 'string') exchange.urls.api = args.apiUrl;
    else put(exchange.urls.api);
  }
  globalThis.exchange = exchange;
  return info;
})()
)JS");

// Every script first checks that the exchange object exists.
const QString prologue = QStringLiteral(
    "if (globalThis.exchange === undefined) throw new Error('No exchange object');\n");

}  // namespace

// Members initialise in declaration order, and the managers are declared after every other field,
// so each manager receives a wrapper whose id and options are already set.
CCXTWrapper::CCXTWrapper(QString exchangeId, CCXTBridgeOptions options)
    : exchangeId_(std::move(exchangeId)),
      options_(std::move(options)),
      markets_(std::make_unique<MarketManager>(*this)),
      broker_(std::make_unique<BrokerManager>(*this)),
      portfolio_(std::make_unique<PortfolioManager>(*this)),
      order_(std::make_unique<OrderManager>(*this)) {}

// The destructor is defined here, where the manager classes are complete, because the unique_ptr
// members need complete types to destroy them.
CCXTWrapper::~CCXTWrapper() = default;

void CCXTWrapper::handleJSResult(const JsEvaluationResult& result) {
    // Only error results throw. The message is reduced by plainMessage, so the caller sees the
    // exchange's own words rather than the library's wrapped reply.
    if (result.isError) throw ServerException(CCXTErrors::plainMessage(result.text));
}

QString CCXTWrapper::bundlePath() const {
    // A configured path wins. Otherwise the bundle is resolved against the executable's directory,
    // not the working directory.
    if (!options_.bundlePath.isEmpty()) return options_.bundlePath;
    return QDir(QCoreApplication::applicationDirPath()).filePath(bundleAsset);
}

QCoro::Task<> CCXTWrapper::initializeJSEngine() {
    // The runtime_ check comes after the lock is taken, so two first calls made at once start only
    // one runtime; the second one waits, then returns.
    AsyncMutex::Guard guard = co_await lock_.lock();
    if (runtime_) co_return;
    // runtime_ is assigned only at the very end of startLocked, so a throw at any step leaves it
    // null and the next call starts over from reading the file.
    co_await startLocked();
}

QCoro::Task<> CCXTWrapper::startLocked() {
    QFile file(bundlePath());
    if (!file.open(QIODevice::ReadOnly))
        throw ServerException(QStringLiteral("Unable to read the exchange library ") + file.fileName() +
                              QStringLiteral(": ") + file.errorString());
    const QString bundle = QString::fromUtf8(file.readAll());
    file.close();

    // The runtime stays local until both the library and the exchange object are in place. If
    // either step throws, the unique_ptr releases it and runtime_ stays null.
    auto runtime = std::make_unique<JSRuntimeAsync>(options_.runtime);
    co_await runtime->start();
    handleJSResult(co_await runtime->loadLibrary(bundle));
    handleJSResult(co_await makeExchange(*runtime));
    // The runtime itself is the context object, so the connection ends with it. After a
    // replacement, the flag makes evaluate rebuild the exchange before the next script runs.
    QObject::connect(runtime.get(), &JSRuntimeAsync::restarted, runtime.get(), [this] { exchangeStale_ = true; });
    // The flag is cleared because this start has just made a fresh object.
    exchangeStale_ = false;
    runtime_ = std::move(runtime);
}

Json CCXTWrapper::exchangeArgs() const {
    // sandbox is true only when stored credentials ask for it; with no credentials it is always
    // false.
    Json args = {{"id", exchangeId_.toStdString()},
                 {"apiUrl", options_.apiUrl.toStdString()},
                 {"sandbox", credentials_ && credentials_->sandbox}};
    // An absent password travels as an empty string, and the script then leaves config.password
    // unset.
    if (credentials_)
        args["credentials"] = {{"apiKey", credentials_->apiKey.toStdString()},
                               {"secret", credentials_->secret.toStdString()},
                               {"password", credentials_->password.toStdString()}};
    return args;
}

QCoro::Task<JsEvaluationResult> CCXTWrapper::makeExchange(JSRuntimeAsync& runtime) {
    // false evaluates the script as an expression rather than as an async function body; the arrow
    // function returns the info object synchronously.
    co_return co_await runtime.evaluate(makeExchangeScript, false, exchangeArgs());
}

QCoro::Task<JsEvaluationResult> CCXTWrapper::createExchange(Credentials credentials) {
    AsyncMutex::Guard guard = co_await lock_.lock();
    if (!runtime_) co_return JsEvaluationResult::failure(QStringLiteral("The exchange library is not started"));
    // The credentials are stored before the attempt because makeExchange reads them through
    // exchangeArgs.
    credentials_ = std::move(credentials);
    JsEvaluationResult result = co_await makeExchange(*runtime_);
    // A refused exchange leaves none behind: the next script makes one without credentials.
    if (result.isError) credentials_.reset();
    // A failed script throws before it assigns the global, so the previous object may still be
    // there. Marking it stale makes the next evaluate remake it, this time without credentials.
    exchangeStale_ = result.isError;
    co_return result;
}

QCoro::Task<Json> CCXTWrapper::connect(QString apiKey, QString secret, QString passphrase, bool sandbox) {
    // A failed start throws here, before any credentials reach the broker.
    co_await initializeJSEngine();
    co_return co_await broker_->connectToBroker(std::move(apiKey), std::move(secret), std::move(passphrase), sandbox);
}

QCoro::Task<JsEvaluationResult> CCXTWrapper::evaluate(QString body, Json args, bool isAsync) {
    AsyncMutex::Guard guard = co_await lock_.lock();
    if (!runtime_) co_return JsEvaluationResult::failure(QStringLiteral("The exchange library is not started"));
    // The prologue runs before body, so when the global is gone every script fails with
    // noExchangeMessage and none of its own code runs.
    const QString code = prologue + body;
    // There are at most two passes. The second happens only when the first met a missing object
    // and the runtime was marked stale while that pass was waiting.
    for (int attempt = 0;; ++attempt) {
        if (exchangeStale_) {
            // The flag is cleared before the await and set again on failure. A failed remake
            // returns its own error, and the next call tries the remake again.
            exchangeStale_ = false;
            const JsEvaluationResult made = co_await makeExchange(*runtime_);
            if (made.isError) {
                exchangeStale_ = true;
                co_return made;
            }
        }
        JsEvaluationResult result = co_await runtime_->evaluate(code, isAsync, args);
        // A child replaced just before the script found no exchange object: nothing ran, so the
        // script is sent again once the object is made.
        const bool notRun = result.isError && result.text.contains(noExchangeMessage);
        // Example: on attempt 0 the child is replaced mid-wait, the result is "No exchange
        // object…", and the restart handler has set exchangeStale_. The loop remakes the object
        // and reruns the script. On attempt 1, any result is returned.
        if (!(notRun && exchangeStale_ && attempt == 0)) co_return result;
    }
}

}  // namespace zt
