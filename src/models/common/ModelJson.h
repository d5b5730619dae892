#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json/JSonSupport.h"
#include "core/json/Json.h"
#include "core/math/BigFloat.h"

namespace zt::ModelJson {

// The smallest date-time a record can hold: 20 April -271821, 00:00 UTC.
const QDateTime& smallestDateTime();

// ISO 8601 text with milliseconds, "Z" for a UTC time: 2024-01-05T10:00:00.000Z. Years before 1
// are written with a sign and six digits, counting a year 0 (-271821-04-20T00:00:00.000Z).
std::string isoText(const QDateTime& value);
// Reads what isoText writes (and ISO 8601 texts with an offset); none for anything else.
std::optional<QDateTime> parseIso(const std::string& text);

// Strict readers of a required key of a record: a missing key or a value of the wrong form
// raises JsonFieldError, which fails the record being read.
QString requireText(const Json& map, const std::string& key);
BigFloat requireDecimal(const Json& map, const std::string& key);
QDateTime requireDateTime(const Json& map, const std::string& key);
// A real written as a number, an integer form included (5 reads as 5.0); null or missing is none.
std::optional<double> optionalReal(const Json& map, const std::string& key);
double requireReal(const Json& map, const std::string& key);

// Text under the key; a missing key raises, a value that is not text reads as "" (logged).
QString textOrEmpty(const JSonSupport& json, const std::string& key);

// Reads every element of a JSON list through the factory; an element that fails is logged and
// skipped, the others are kept. A value that is not a list reads as empty (logged).
template <typename T>
std::vector<T> readList(const Json& list, const std::function<T(const Json&)>& factory) {
    std::vector<T> out;
    if (!list.is_array()) {
        if (!list.is_null())
            json_detail::reportError(JsonFieldError(std::string("Expected a list, found ") + list.type_name()));
        return out;
    }
    for (const Json& element : list) {
        try {
            out.push_back(factory(element));
        } catch (const std::exception& e) {
            json_detail::reportError(e);
        }
    }
    return out;
}

}  // namespace zt::ModelJson
