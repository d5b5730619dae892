#pragma once

#include "services/brokers/common/BrokerJson.h"

// Alpaca's replies read with the brokers' JSON readers.
namespace zt::AlpacaJson {

using namespace BrokerJson;

// The reply body as JSON; a body that is not JSON raises ServerException
// "Malformed reply from Alpaca: " and the parser's reason.
inline Json parse(const QByteArray& body) {
    return BrokerJson::parse(body, QStringLiteral("Alpaca"));
}
// The body as a JSON object / array, else the same error.
inline Json parseObject(const QByteArray& body) {
    return BrokerJson::parseObject(body, QStringLiteral("Alpaca"));
}
inline Json parseArray(const QByteArray& body) {
    return BrokerJson::parseArray(body, QStringLiteral("Alpaca"));
}

}  // namespace zt::AlpacaJson
