#pragma once

#include "core/json/Json.h"
#include "core/math/BigFloat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

// Readers of the brokers' JSON replies.
namespace zt::BrokerJson {

// The reply body as JSON; a body that is not JSON raises ServerException
// "Malformed reply from <broker>: " and the parser's reason.
Json parse(const QByteArray& body, const QString& broker);
// The body as a JSON object / array, else the same error.
Json parseObject(const QByteArray& body, const QString& broker);
Json parseArray(const QByteArray& body, const QString& broker);

// Whether the object holds the key with a value other than null.
bool has(const Json& object, const char* key);

// Strict readers: a missing key or a value of another type raises JsonFieldError naming the key.
QString text(const Json& object, const char* key);
// The text when the key is present and not null, else "".
QString textOrEmpty(const Json& object, const char* key);
// An ISO 8601 date and time given as text.
QDateTime dateTime(const Json& object, const char* key);
// A JSON number (integer or real) as a double.
double number(const Json& object, const char* key);
// A number given as text or as a JSON number (the broker writes amounts as text).
double numberFromText(const Json& object, const char* key);
// The exact decimal of a number given as text or as a JSON number.
BigFloat decimal(const Json& object, const char* key);
// The decimal when the key is present and not null, else zero.
BigFloat decimalOrZero(const Json& object, const char* key);

// A JSON value that dump writes as a bare number with exactly the decimal's digits.
Json rawNumber(const BigFloat& value);
// The object's text, compact, with the raw numbers written as numbers.
std::string dump(const Json& value);

}  // namespace zt::BrokerJson
