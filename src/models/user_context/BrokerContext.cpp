/*
 * Reads two text fields into a new shared BrokerContext and writes them back under the same keys.
 */
#include "models/user_context/BrokerContext.h"

#include "core/json/JsonRead.h"

namespace zt {

std::shared_ptr<BrokerContext> BrokerContext::fromJson(const Json& map) {
    auto context = std::make_shared<BrokerContext>();
    context->brokerId = JsonRead::requiredTextOr(map, "brokerId", QString());
    context->portfolioId = JsonRead::requiredTextOr(map, "portfolioId", QString());
    return context;
}

Json BrokerContext::toJson() const {
    Json j = Json::object();
    j["brokerId"] = brokerId.toStdString();
    j["portfolioId"] = portfolioId.toStdString();
    return j;
}

}  // namespace zt
