#pragma once

#include <QDateTime>
#include <QString>

#include "core/json/Json.h"
#include "core/math/BigFloat.h"

// The JSON forms of the value types every document uses, for nlohmann's conversions:
// Json(text), json.get<QDateTime>(). A type of this code base declares its own
// to_json/from_json beside it (see models/instruments/Ticker.h).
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
