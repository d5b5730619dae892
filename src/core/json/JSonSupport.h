#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"
#include "core/math/BigFloat.h"

namespace zt {

// Counts the fallbacks taken while one document is read, so that its reader can tell whether it
// read cleanly. A scope counts every fallback reported on its thread while it lives, those of the
// scopes it encloses included. Scopes nest like blocks: one never lives across a co_await.
class JsonReadScope {
public:
    JsonReadScope();
    ~JsonReadScope();
    JsonReadScope(const JsonReadScope&) = delete;
    JsonReadScope& operator=(const JsonReadScope&) = delete;

    int issues() const { return issues_; }
    bool isClean() const { return issues_ == 0; }

private:
    friend void noteJsonReadIssue();
    JsonReadScope* outer_;
    int issues_ = 0;
};

// Tells the open read scopes that a fallback was taken (reportError does it).
void noteJsonReadIssue();

namespace json_detail {
// Logs the error with the text ("Json serialization error" by default) and counts it as a
// fallback of the document being read.
void reportError(const std::exception& error, const QString& log = {});
[[noreturn]] void fail(const std::string& key, const std::string& expected, const Json& found);

// The stored integer as T; JsonFieldError when it is not an integer or lies outside T's range.
template <typename T>
T integerValue(const std::string& key, const Json& v) {
    if (!v.is_number_integer()) fail(key, "int", v);
    const bool fits = v.is_number_unsigned() ? std::in_range<T>(v.get<std::uint64_t>())
                                             : std::in_range<T>(v.get<std::int64_t>());
    if (!fits)
        throw JsonFieldError("Invalid value: Not in inclusive range " + std::to_string(std::numeric_limits<T>::min()) +
                             ".." + std::to_string(std::numeric_limits<T>::max()) + ": " + v.dump() + " (key \"" +
                             key + "\")");
    return static_cast<T>(v.is_number_unsigned() ? v.get<std::uint64_t>() : v.get<std::int64_t>());
}

std::optional<QDateTime> readDateTime(const std::string& key, const Json& v);
std::optional<BigFloat> readBigFloat(const std::string& key, const Json& v);
std::optional<double> readDouble(const std::string& key, const Json& v);

template <typename T>
inline constexpr bool isIntegral = std::is_integral_v<T> && !std::is_same_v<T, bool>;
}  // namespace json_detail

// Fault-tolerant typed reader of one JSON map: an accessor never raises. A bad field is
// logged ("Json serialization error") and replaced by its fallback.
class JSonSupport {
public:
    explicit JSonSupport(const Json& map) : map_(map) {}

    const Json& json() const { return map_; }
    bool contains(const std::string& key) const { return map_.is_object() && map_.contains(key); }

    // The typed value of the key; null (no log line) when the key is missing.
    template <typename T>
    std::optional<T> from(const std::string& key,
                          const std::function<std::optional<T>()>& onError = {}) const {
        try {
            return read<T>(key);
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            return onError ? onError() : std::nullopt;
        }
    }

    // factory(value of the key); called with null when the key is missing.
    template <typename T>
    std::optional<T> fromObject(const std::string& key, const std::function<T(const Json&)>& factory,
                                const std::function<std::optional<T>()>& onError = {}) const {
        try {
            return factory(valueOrNull(key));
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            return onError ? onError() : std::nullopt;
        }
    }

    // The member whose name is stored under the key; the default otherwise (logged).
    template <typename E>
    E fromEnum(const std::string& key, E defaultValue) const {
        try {
            return parseEnum<E>(key, required(key));
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            return defaultValue;
        }
    }

    template <typename E>
    std::vector<E> fromEnumList(const std::string& key,
                                const std::function<std::vector<E>()>& fallback) const {
        try {
            const Json& list = requiredList(key);
            std::vector<E> out;
            for (const Json& element : list) out.push_back(parseEnum<E>(key, element));
            return out;
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            return fallback();
        }
    }

    // The list under the key, each element through the factory; as a whole, the fallback.
    template <typename T>
    std::vector<T> fromList(const std::string& key, const std::function<T(const Json&)>& factory,
                            const std::function<std::vector<T>()>& onError = {}) const {
        try {
            std::vector<T> out;
            for (const Json& element : requiredList(key)) out.push_back(factory(element));
            return out;
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            return onError ? onError() : std::vector<T>{};
        }
    }

    template <typename K, typename V>
    std::map<K, V> fromMap(const std::string& key,
                           const std::function<std::pair<K, V>(const std::string&, const Json&)>& entry,
                           const std::function<std::map<K, V>()>& fallback) const {
        try {
            const Json& object = required(key);
            if (!object.is_object()) json_detail::fail(key, "map", object);
            std::map<K, V> out;
            for (auto it = object.begin(); it != object.end(); ++it) out.insert(entry(it.key(), it.value()));
            return out;
        } catch (const std::exception& e) {
            json_detail::reportError(e);
            return fallback();
        }
    }

    // JSON form of a date-time (ISO-8601 text); null for no value.
    static Json to(const std::optional<QDateTime>& value);
    static Json to(const QDateTime& value) { return to(std::optional<QDateTime>(value)); }
    static Json to(std::nullptr_t) { return nullptr; }
    // Any other value has no JSON form here.
    template <typename T>
    static Json to(const T&) { return nullptr; }

    // ISO-8601 text as written into documents: 2026-12-13T20:37:35.123Z (local times without Z).
    static std::string isoText(const QDateTime& value);

private:
    const Json& valueOrNull(const std::string& key) const;
    const Json& required(const std::string& key) const;
    const Json& requiredList(const std::string& key) const;

    template <typename E>
    static E parseEnum(const std::string& key, const Json& v) {
        if (!v.is_string()) json_detail::fail(key, enumInfoOf<E>().typeName(), v);
        auto member = enumInfoOf<E>().parse(v.get<std::string>());
        if (!member)
            throw JsonFieldError("Invalid argument(s): " + v.get<std::string>() + " is not a value of " +
                                 enumInfoOf<E>().typeName() + " (key \"" + key + "\")");
        return *member;
    }

    template <typename T>
    std::optional<T> read(const std::string& key) const {
        const Json& v = valueOrNull(key);
        if constexpr (std::is_same_v<T, QDateTime>) {
            return json_detail::readDateTime(key, v);
        } else if constexpr (std::is_same_v<T, BigFloat>) {
            return json_detail::readBigFloat(key, v);
        } else if constexpr (std::is_same_v<T, double>) {
            return json_detail::readDouble(key, v);
        } else {
            if (v.is_null()) return std::nullopt;
            if constexpr (std::is_same_v<T, Json>) {
                return v;
            } else if constexpr (std::is_same_v<T, QString>) {
                if (!v.is_string()) json_detail::fail(key, "String", v);
                return QString::fromStdString(v.get<std::string>());
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!v.is_string()) json_detail::fail(key, "String", v);
                return v.get<std::string>();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!v.is_boolean()) json_detail::fail(key, "bool", v);
                return v.get<bool>();
            } else if constexpr (json_detail::isIntegral<T>) {
                return json_detail::integerValue<T>(key, v);
            } else {
                return v.get<T>();
            }
        }
    }

    const Json& map_;
};

}  // namespace zt
