#pragma once

#include <QDateTime>
#include <optional>
#include <string>

// The date-times of documents, apart from the reader so that headers can name them.
namespace zt::JsonRead {

// The smallest date-time a record can hold: 20 April -271821, 00:00 UTC.
const QDateTime& smallestDateTime();
// ISO 8601 text with milliseconds, "Z" for a UTC time: 2024-01-05T10:00:00.000Z. Years before 1
// are written with a sign and six digits, counting a year 0 (-271821-04-20T00:00:00.000Z).
std::string isoText(const QDateTime& value);
// Reads what isoText writes (and ISO 8601 texts with an offset); none for anything else.
std::optional<QDateTime> parseIso(const std::string& text);

}  // namespace zt::JsonRead
