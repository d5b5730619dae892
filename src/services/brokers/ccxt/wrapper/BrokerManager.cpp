/*
 * Runs exchange setup and a capability query as scripts in the wrapper's JavaScript engine and
 * turns their failures into exceptions or a false answer.
 */
#include "services/brokers/ccxt/wrapper/BrokerManager.h"

#include "core/result/ServerException.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"

namespace zt {

const QString BrokerManager::invalidResponseMessage = QStringLiteral("Invalid response from broker connection: ");

QCoro::Task<Json> BrokerManager::connectToBroker(QString apiKey, QString secret, QString passphrase, bool sandbox) {
    // A named value: GCC 12 destroys a braced temporary inside a co_await twice.
    CCXTWrapper::Credentials credentials{std::move(apiKey), std::move(secret), std::move(passphrase), sandbox};
    const JsEvaluationResult result = co_await wrapper_.createExchange(std::move(credentials));
    // Script errors surface through handleJSResult first; only a non-error answer that is not an
    // object gets the invalid-response message with the raw text.
    CCXTWrapper::handleJSResult(result);
    if (!result.value.is_object()) throw ServerException(invalidResponseMessage + result.text);
    co_return result.value;
}

QCoro::Task<bool> BrokerManager::supportPositions() {
    const JsEvaluationResult result = co_await wrapper_.evaluate(QStringLiteral(R"JS(
try {
  return globalThis.exchange.has['fetchPositions'] === true;
} catch (e) {
  return false;
}
)JS"));
    // Only a literal boolean true counts; an error or any other value gives false.
    co_return !result.isError && result.value.is_boolean() && result.value.get<bool>();
}

}  // namespace zt
