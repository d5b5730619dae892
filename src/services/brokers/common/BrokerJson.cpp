/*
 * Strict readers over the brokers' JSON replies. parse turns a body into a document or raises
 * ServerException. The field readers pull one typed value by key, raising JsonFieldError that
 * names the key when it is missing or of another kind. Key lookups go through member, which tells
 * a non-object apart from a missing key. rawNumber and dump work as a pair, so an outgoing body
 * can carry a decimal with its exact digits instead of a double.
 */
#include "services/brokers/common/BrokerJson.h"

#include "core/formatters/DateTimeHelper.h"
#include "core/json/JSonSupport.h"
#include "core/result/ServerException.h"

#include <QRegularExpression>

namespace zt::BrokerJson {

namespace {

// Raw numbers travel through the document as text behind this marker, which dump turns back.
constexpr char rawMarker = '\x01';

// A non-object fails as "Map". A missing key yields a shared null, so the caller's own type check
// fails and names the key.
const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) json_detail::fail(key, "Map", object);
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

}  // namespace

namespace {

QString malformed(const QString& broker) {
    return QStringLiteral("Malformed reply from ") + broker + QStringLiteral(": ");
}

}  // namespace

Json parse(const QByteArray& body, const QString& broker) {
    try {
        return Json::parse(body.constData(), body.constData() + body.size());
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for a double.
        throw ServerException(malformed(broker) + QString::fromUtf8(error.what()));
    }
}

Json parseObject(const QByteArray& body, const QString& broker) {
    Json json = parse(body, broker);
    if (!json.is_object()) throw ServerException(malformed(broker) + QStringLiteral("an object was expected"));
    return json;
}

Json parseArray(const QByteArray& body, const QString& broker) {
    Json json = parse(body, broker);
    if (!json.is_array()) throw ServerException(malformed(broker) + QStringLiteral("a list was expected"));
    return json;
}

bool has(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && !object.at(key).is_null();
}

QString text(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_string()) json_detail::fail(key, "String", value);
    return QString::fromStdString(value.get<std::string>());
}

QString textOrEmpty(const Json& object, const char* key) {
    return has(object, key) ? text(object, key) : QString();
}

QDateTime dateTime(const Json& object, const char* key) {
    const QString time = text(object, key);
    const QDateTime parsed = DateTimeHelper::parseIso(time);
    if (!parsed.isValid()) throw JsonFieldError("Invalid date: " + time.toStdString() + " (key \"" + key + "\")");
    return parsed;
}

double number(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_number()) json_detail::fail(key, "num", value);
    return value.get<double>();
}

double numberFromText(const Json& object, const char* key) {
    // It reads through decimal, so both "0.5" and 0.5 give 0.5; the exact value is then rounded to
    // a double.
    return decimal(object, key).toDouble();
}

BigFloat decimal(const Json& object, const char* key) {
    const Json& value = member(object, key);
    // A JSON number is rebuilt from the text the library writes for it, so the decimal matches
    // that written form.
    if (value.is_number()) return BigFloat::parse(value.dump());
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (auto parsed = BigFloat::tryParse(std::string_view(text))) return *parsed;
        throw JsonFieldError("Invalid number: " + value.get<std::string>() + " (key \"" + key + "\")");
    }
    // fail raises for any other kind of value, such as an object, a boolean or null.
    json_detail::fail(key, "num", value);
}

BigFloat decimalOrZero(const Json& object, const char* key) {
    return has(object, key) ? decimal(object, key) : BigFloat::zero();
}

Json rawNumber(const BigFloat& value) {
    // The marker leads the decimal's text: a value whose text is 0.10 is stored as a string made
    // of the marker followed by "0.10".
    return std::string(1, rawMarker) + value.toString();
}

std::string dump(const Json& value) {
    static const QRegularExpression marked(QStringLiteral("\"\\\\u0001([^\"]*)\""));
    return QString::fromStdString(value.dump()).replace(marked, QStringLiteral("\\1")).toStdString();
}

}  // namespace zt::BrokerJson
