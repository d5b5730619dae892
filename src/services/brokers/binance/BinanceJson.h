#pragma once

#include <QString>
#include <stdexcept>

#include "core/json/Json.h"
#include "core/math/BigFloat.h"

namespace zt {

// A record of the exchange that lacks a key or holds a value of the wrong form.
class BinanceDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict readers of the exchange's JSON records; each raises BinanceDecodeError.
namespace BinanceJson {
const Json& field(const Json& record, const char* key);
QString text(const Json& record, const char* key);
// A decimal text read exactly.
BigFloat decimal(const Json& record, const char* key);
// A decimal text read as a double; "Invalid double" when it is not one.
double number(const Json& record, const char* key);
double number(const Json& value);
qint64 integer(const Json& record, const char* key);
bool boolean(const Json& record, const char* key);
const Json& list(const Json& record, const char* key);
// An integer or a text as text (order ids arrive as numbers).
QString idText(const Json& record, const char* key);
}  // namespace BinanceJson

}  // namespace zt
