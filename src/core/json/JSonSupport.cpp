/*
 * Keeps a per-thread chain of open JsonReadScope objects that reportError counts into. It also
 * implements the reading helpers that turn a JSON field into a typed value or throw
 * JsonFieldError, which the JSonSupport accessors catch, and the ISO text that date-times are
 * written as.
 */
#include "core/json/JSonSupport.h"

#include "core/formatters/DateTimeHelper.h"
#include "core/log/LogService.h"

namespace zt {

namespace {
// The innermost read scope open on this thread.
thread_local JsonReadScope* currentScope = nullptr;
}  // namespace

// Construction pushes the scope and destruction pops back to the one open before, so scopes must
// end in reverse order of creation on their thread.
JsonReadScope::JsonReadScope() : outer_(currentScope) { currentScope = this; }

JsonReadScope::~JsonReadScope() { currentScope = outer_; }

void noteJsonReadIssue() {
    // Every enclosing scope is counted, so an outer scope also sees the issues of its inner ones.
    for (JsonReadScope* scope = currentScope; scope; scope = scope->outer_) ++scope->issues_;
}

namespace json_detail {

void reportError(const std::exception& error, const QString& log) {
    LogService::error(error, log.isEmpty() ? QStringLiteral("Json serialization error") : log);
    noteJsonReadIssue();
}

void fail(const std::string& key, const std::string& expected, const Json& found) {
    // A boolean under "price" read as a double gives: type 'boolean' is not a subtype of type
    // 'double' (key "price").
    throw JsonFieldError("type '" + std::string(found.type_name()) + "' is not a subtype of type '" +
                         expected + "' (key \"" + key + "\")");
}

std::optional<QDateTime> readDateTime(const std::string& key, const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) fail(key, "DateTime", v);
    const QDateTime value = DateTimeHelper::parseIso(QString::fromStdString(v.get<std::string>()));
    if (!value.isValid()) throw JsonFieldError("Invalid date format " + v.get<std::string>());
    return value;
}

std::optional<BigFloat> readBigFloat(const std::string& key, const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) fail(key, "String", v);
    return BigFloat::parse(v.get<std::string>());
}

std::optional<double> readDouble(const std::string& key, const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) fail(key, "double", v);
    // A number kept as text is read as the JSON value it spells.
    Json decoded = Json::parse(v.get<std::string>());
    if (decoded.is_null()) return std::nullopt;
    if (!decoded.is_number()) fail(key, "double", decoded);
    return decoded.get<double>();
}

}  // namespace json_detail

const Json& JSonSupport::valueOrNull(const std::string& key) const {
    // A function-local static, so the returned reference stays valid; a map that is not an object
    // reads every key as null.
    static const Json null;
    if (!map_.is_object()) return null;
    auto it = map_.find(key);
    return it == map_.end() ? null : *it;
}

const Json& JSonSupport::required(const std::string& key) const {
    if (!map_.is_object()) throw JsonFieldError("Expected a map when reading \"" + key + "\"");
    auto it = map_.find(key);
    if (it == map_.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    return *it;
}

const Json& JSonSupport::requiredList(const std::string& key) const {
    const Json& v = required(key);
    if (!v.is_array()) json_detail::fail(key, "List", v);
    return v;
}

std::string JSonSupport::isoText(const QDateTime& value) {
    const QString form = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    // Local times are written as they are, without a zone; any other time spec is converted to UTC
    // and marked with Z.
    if (value.timeSpec() == Qt::LocalTime) return value.toString(form).toStdString();
    return (value.toUTC().toString(form) + QLatin1Char('Z')).toStdString();
}

Json JSonSupport::to(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid()) return nullptr;
    return isoText(*value);
}

}  // namespace zt
