#pragma once

// Headers name the type only; sources that read or write documents include the reader
// (core/json/JsonRead.h) or <nlohmann/json.hpp>.
#include <QtCore/qglobal.h>

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>

QT_BEGIN_NAMESPACE
class QDateTime;
class QString;
QT_END_NAMESPACE

namespace zt {

// Documents keep their key order and the real/integer distinction.
using Json = nlohmann::ordered_json;

class BigFloat;

// A field of a document that does not have the expected form.
class JsonFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zt

// The JSON forms of the value types every document uses, declared with the type so that every
// source sees the same conversions (core/json/JsonSerializers.cpp defines them): Json(text),
// json.get<QDateTime>(). A type of this code base declares its own to_json/from_json beside it
// (see models/instruments/Ticker.h).
namespace nlohmann {

// Text.
template <>
struct adl_serializer<QString> {
    static void to_json(zt::Json& json, const QString& value);
    static void from_json(const zt::Json& json, QString& value);
};

// ISO 8601 text as documents write it (core/json/JsonDates.h); null for an invalid date-time.
template <>
struct adl_serializer<QDateTime> {
    static void to_json(zt::Json& json, const QDateTime& value);
    static void from_json(const zt::Json& json, QDateTime& value);
};

// The decimal's exact text: amounts never pass through a double.
template <>
struct adl_serializer<zt::BigFloat> {
    static void to_json(zt::Json& json, const zt::BigFloat& value);
    static void from_json(const zt::Json& json, zt::BigFloat& value);
};

}  // namespace nlohmann
