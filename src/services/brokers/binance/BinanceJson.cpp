/*
 * Reads typed values from the exchange's JSON records and raises BinanceDecodeError at the first
 * value that is missing or of the wrong kind. field checks that the record is an object and that
 * the key is present. Each typed reader calls it, checks the JSON kind and converts; fail builds
 * the message that names the key and the expected form.
 */
#include "services/brokers/binance/BinanceJson.h"

namespace zt::BinanceJson {

namespace {
// Marked noreturn so readers such as idText may end on a call to it without a return statement.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw BinanceDecodeError(std::string("Binance record: \"") + key + "\" is not " + expected);
}
}  // namespace

const Json& field(const Json& record, const char* key) {
    // A record that is an array, a string or null fails here, before any key is looked up.
    if (!record.is_object()) throw BinanceDecodeError("Binance record is not an object");
    auto found = record.find(key);
    if (found == record.end()) throw BinanceDecodeError(std::string("Binance record: \"") + key + "\" is missing");
    return *found;
}

QString text(const Json& record, const char* key) {
    const Json& value = field(record, key);
    if (!value.is_string()) fail(key, "a text");
    return QString::fromStdString(value.get<std::string>());
}

BigFloat decimal(const Json& record, const char* key) {
    const Json& value = field(record, key);
    if (!value.is_string()) fail(key, "a decimal text");
    const std::string raw = value.get<std::string>();
    // The text is parsed exactly as a BigFloat. Text that is a string but no number, such as
    // "abc", gets the same message as a value that is not a string.
    auto parsed = BigFloat::tryParse(std::string_view(raw));
    if (!parsed) fail(key, "a decimal text");
    return *parsed;
}

double number(const Json& value) {
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).toDouble(&ok);
        if (ok) return parsed;
    }
    throw BinanceDecodeError("Invalid double");
}

double number(const Json& record, const char* key) {
    return number(field(record, key));
}

qint64 integer(const Json& record, const char* key) {
    const Json& value = field(record, key);
    // A JSON float, even 1.0, is refused; only integer-typed values pass.
    if (!value.is_number_integer()) fail(key, "an integer");
    return value.get<qint64>();
}

bool boolean(const Json& record, const char* key) {
    const Json& value = field(record, key);
    if (!value.is_boolean()) fail(key, "a boolean");
    return value.get<bool>();
}

const Json& list(const Json& record, const char* key) {
    const Json& value = field(record, key);
    if (!value.is_array()) fail(key, "a list");
    return value;
}

QString idText(const Json& record, const char* key) {
    const Json& value = field(record, key);
    // A numeric id such as 12345 becomes the text "12345", so ids from either form compare as the
    // same text.
    if (value.is_number_integer()) return QString::number(value.get<qint64>());
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    fail(key, "an id");
}

}  // namespace zt::BinanceJson
