#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

#include "core/json/Json.h"

namespace zt::CCXTJson {

// Readers of the library's JSON records. The required forms raise JsonFieldError when the key is
// missing or of another type; the optional forms give none for a missing or null value and raise
// for a value of another type. Any JSON number reads as a double.
QString requiredText(const Json& map, const std::string& key);
std::optional<QString> optionalText(const Json& map, const std::string& key);
double requiredNumber(const Json& map, const std::string& key);
std::optional<double> optionalNumber(const Json& map, const std::string& key);
// An integer number of milliseconds since the epoch as a local date-time.
std::optional<QDateTime> optionalTime(const Json& map, const std::string& key);
// A whole number of milliseconds within the dates JavaScript can hold (±8.64e15); none otherwise.
std::optional<qint64> milliseconds(const Json& value);
// The value under key when map is an object holding it; null otherwise.
const Json& child(const Json& map, const std::string& key);
// How a log line names a record that could not be read: " (id …)" when it has a text or number
// "id", else "". Records are never logged whole: they hold account details.
QString recordLabel(const Json& map);

}  // namespace zt::CCXTJson
