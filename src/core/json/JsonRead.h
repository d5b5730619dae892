#pragma once

// The one way to read JSON in this code base.
//
// Documents (workspace, contexts, caches, records we wrote ourselves) are read tolerantly:
// `JSonSupport` gives typed fields with a logged fallback, the `JsonRead::require…` readers
// fail the record being read, and `JsonRead::readList` / `listOf` skip and log one bad
// element and keep the rest. A `JsonReadScope` tells the document's loader whether it read
// cleanly, so that it backs up a document that did not before overwriting it.
//
// Peers' replies (brokers, the backend, the exchange library) are read strictly through
// `JsonReply`: a missing field or one of another type raises JsonFieldError naming the
// field's path from the reply's root ("orders[2].qty").
//
// Types that cross the boundary declare to_json/from_json beside them (nlohmann's ADL form;
// see models/instruments/Ticker.h); QString, QDateTime and BigFloat convert through
// core/json/JsonSerializers.h.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json/JSonSupport.h"
#include "core/json/JsonDates.h"
#include "core/json/JsonSerializers.h"
#include "core/json/Json.h"
#include "core/math/BigFloat.h"

namespace zt::JsonRead {

// ---- required fields: a missing key or a value of the wrong form raises JsonFieldError,
// which fails the record being read

// Raises JsonFieldError when the value is not a map or lacks the key.
void requireKey(const Json& map, const std::string& key);
// The value under the key, as requireKey checks it.
const Json& required(const Json& map, const std::string& key);
QString requireText(const Json& map, const std::string& key);
BigFloat requireDecimal(const Json& map, const std::string& key);
QDateTime requireDateTime(const Json& map, const std::string& key);
double requireReal(const Json& map, const std::string& key);
// A real written as a number, an integer form included (5 reads as 5.0); null or missing is none.
std::optional<double> optionalReal(const Json& map, const std::string& key);

// ---- fields with a fallback: a value of the wrong kind is logged ("Json serialization
// error") and replaced by the fallback

// The key must be present (else JsonFieldError); a value that is not text gives the fallback.
QString requiredTextOr(const Json& map, const std::string& key, const QString& fallback);
int requiredIntOr(const Json& map, const std::string& key, int fallback);
// Absent or null gives the default.
QString optionalText(const Json& map, const std::string& key, const QString& defaultValue);
// Text under the key; a missing key raises, a value that is not text reads as "" (logged).
QString textOrEmpty(const JSonSupport& json, const std::string& key);

// ---- lists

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

// The elements of the list under the key through the factory, as readList. An absent key,
// null or a value that is not a list reads as empty (logged).
template <typename T>
std::vector<T> listOf(const Json& map, const std::string& key, const std::function<T(const Json&)>& factory) {
    if (!map.is_object()) return {};
    auto it = map.find(key);
    if (it == map.end()) {
        json_detail::reportError(JsonFieldError("Missing key \"" + key + "\""));
        return {};
    }
    if (!it->is_array()) {
        json_detail::reportError(JsonFieldError("type '" + std::string(it->type_name()) +
                                                "' is not a subtype of type 'List' (key \"" + key + "\")"));
        return {};
    }
    return readList<T>(*it, factory);
}

// The JSON list of items that write themselves with toJson().
template <typename T>
Json listJson(const std::vector<T>& items) {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item->toJson());
    return list;
}

}  // namespace zt::JsonRead

class QByteArray;

namespace zt {

// A reply that lacks a field; the connector that words its own failures reads the path.
class JsonMissingField : public JsonFieldError {
public:
    JsonMissingField(const std::string& message, std::string path)
        : JsonFieldError(message), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A strict reader of a peer's reply, positioned at one value of it. Every accessor raises
// JsonFieldError for a missing key or a value of another type, with the field's path:
// "type 'string' is not a subtype of type 'double' (key \"orders[2].qty\")". A missing key
// raises JsonMissingField. The accessors with a default empty key read this value itself.
class JsonReply {
public:
    explicit JsonReply(const Json& value, std::string path = {}) : value_(value), path_(std::move(path)) {}

    // The reply body as JSON; a body that is not JSON (or holds a number too large for a
    // double) raises ServerException "Malformed reply from <peer>: " and the parser's reason.
    static Json parse(const QByteArray& body, const QString& peer);
    // The body as a JSON object / list, else the same error.
    static Json parseObject(const QByteArray& body, const QString& peer);
    static Json parseList(const QByteArray& body, const QString& peer);

    const Json& json() const { return value_; }
    const std::string& path() const { return path_; }
    // The path of a key below this value.
    std::string pathOf(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // Whether the value is a map holding the key with a value other than null.
    bool has(const std::string& key) const;
    // The map under the key / the element at the index.
    JsonReply object(const std::string& key) const;
    // The map under the key; none for a missing or null key.
    std::optional<JsonReply> optionalObject(const std::string& key) const;
    JsonReply element(std::size_t index) const;
    // The elements of the list under the key (of this value itself for an empty key).
    std::vector<JsonReply> list(const std::string& key = {}) const;
    // As list; a missing or null key reads as empty.
    std::vector<JsonReply> optionalList(const std::string& key) const;

    QString text(const std::string& key = {}) const;
    // None for a missing or null key; another type raises.
    std::optional<QString> optionalText(const std::string& key) const;
    // A text the peer may leave out or send in another form (a label, a refusal's reason):
    // the text under the key, none for anything else.
    std::optional<QString> textOrNone(const std::string& key) const;
    // An identifier sent as text or as an integer, as text.
    QString idText(const std::string& key) const;
    // Any JSON number as a double.
    double number(const std::string& key = {}) const;
    std::optional<double> optionalNumber(const std::string& key) const;
    // A figure the peer may leave out or send as null: the number under the key, none for
    // anything else.
    std::optional<double> numberOrNone(const std::string& key) const;
    // A real sent as text, as exchanges send amounts; text that is not a number raises
    // JsonFieldError "Invalid double", as any other value does.
    double numberText(const std::string& key = {}) const;
    // An integer number.
    std::int64_t integer(const std::string& key = {}) const;
    bool boolean(const std::string& key) const;
    // A flag the peer may leave out: the boolean under the key, none for anything else.
    std::optional<bool> flag(const std::string& key) const;
    // An exact decimal given as text or as a JSON number.
    BigFloat decimal(const std::string& key = {}) const;
    std::optional<BigFloat> optionalDecimal(const std::string& key) const;
    // An ISO 8601 date and time given as text.
    QDateTime dateTime(const std::string& key) const;
    // A whole number of milliseconds since the epoch within the dates scripts hold (±8.64e15);
    // none for anything else, a missing key included.
    std::optional<std::int64_t> milliseconds(const std::string& key = {}) const;
    // The local time of a number of milliseconds as above; none for a missing or null key,
    // another value raises.
    std::optional<QDateTime> optionalTime(const std::string& key) const;

    // How a log line names a record it could not read: " (id …)" when it has a text or number
    // "id", else "". Records are never logged whole: they hold account details.
    QString idLabel() const;

private:
    const Json& field(const std::string& key) const;
    [[noreturn]] void fail(const std::string& key, const char* expected, const Json& found) const;

    const Json& value_;
    std::string path_;
};

}  // namespace zt
