/*
 * Reads JSON in two ways. The JsonRead functions take a plain map and check the key and the
 * value's kind, raising JsonFieldError or reporting through json_detail::fail; the fallback
 * readers defer to JSonSupport::from. isoText and parseIso convert QDateTime to and from ISO text,
 * and add a signed six-digit year form for years outside 1..9999. JsonReply pairs a reference to
 * one Json value with its dotted path from the reply's root. Each keyed accessor resolves the key
 * through field(), checks the kind and reports a mismatch with the full path, and object, element
 * and list hand the path down to child readers.
 */
#include "core/json/JsonRead.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

#include "core/formatters/DateTimeHelper.h"
#include "core/result/ServerException.h"

namespace zt::JsonRead {


namespace {
// Qt counts years without a year 0 (1 BC is -1); ISO 8601 counts with one (1 BC is 0).
int isoYearOf(int qtYear) { return qtYear < 0 ? qtYear + 1 : qtYear; }
// Example: an ISO year of 0 becomes Qt year -1 and -43 becomes -44, while positive years pass
// through unchanged, so this reverses isoYearOf.
int qtYearOf(int isoYear) { return isoYear <= 0 ? isoYear - 1 : isoYear; }

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

const QDateTime& smallestDateTime() {
    // -8.64e15 ms is the same bound that milliseconds() accepts; it is built once in UTC on the
    // first call.
    static const QDateTime value = QDateTime::fromMSecsSinceEpoch(-8640000000000000LL, Qt::UTC);
    return value;
}

std::string isoText(const QDateTime& value) {
    const bool local = value.timeSpec() == Qt::LocalTime;
    // Local times are written as they stand, with no suffix. Any other spec is converted to UTC
    // and later marked with 'Z', so the text's clock time is always either local or UTC.
    const QDateTime shown = local ? value : value.toUTC();
    const QDate date = shown.date();
    // Four-digit years are handed to the shared formatter with the caller's original value.
    if (date.year() >= 1 && date.year() <= 9999) return JSonSupport::isoText(value);
    // Example: Qt year 10000 gives "+010000", Qt -1 gives ISO 0, written "+000000", and Qt -44
    // gives "-000043", so the sign is always written.
    const int year = isoYearOf(date.year());
    const QString yearText = QStringLiteral("%1%2")
                                 .arg(year < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                 .arg(std::abs(year), 6, 10, QLatin1Char('0'));
    // The result has the form "+YYYYYY-MM-DDThh:mm:ss.zzz", with milliseconds always in three
    // digits so that parseIso's pattern reads it back.
    QString text = yearText + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
                   twoDigits(date.day()) + QLatin1Char('T') +
                   shown.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (!local) text += QLatin1Char('Z');
    return text.toStdString();
}

std::optional<QDateTime> parseIso(const std::string& raw) {
    QString text = QString::fromStdString(raw);
    // A space after "YYYY-MM-DD" (index 10) is accepted in place of 'T', so "YYYY-MM-DD hh:mm:ss"
    // parses like the 'T' form.
    if (text.size() > 10 && text[10] == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    // Only the signed six-digit year form matches here: one to six fraction digits, an optional
    // 'Z' and no numeric offset. The pattern is compiled once.
    static const QRegularExpression extended(
        QStringLiteral(R"(^([+-]\d{6})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.(\d{1,6}))?(Z)?$)"));
    const auto m = extended.match(text);
    if (m.hasMatch()) {
        const QDate date(qtYearOf(m.captured(1).toInt()), m.captured(2).toInt(), m.captured(3).toInt());
        // Only the first three fraction digits count, and fewer are padded on the right: ".5"
        // gives 500 ms and ".123456" gives 123, so extra digits are cut off, not rounded.
        const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        // The pattern accepts month 13 or hour 24; QDate and QTime reject them here.
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        // Without 'Z' the text is a local time, which mirrors how isoText writes local values.
        return QDateTime(date, time, m.captured(8).isEmpty() ? Qt::LocalTime : Qt::UTC);
    }
    // Every other form, four-digit years included, is left to DateTimeHelper::parseIso, and an
    // invalid result gives none.
    const QDateTime value = DateTimeHelper::parseIso(text);
    if (!value.isValid()) return std::nullopt;
    return value;
}

const Json& required(const Json& map, const std::string& key) {
    // The key's presence is checked first, so the dereferenced iterator is never end().
    requireKey(map, key);
    return *map.find(key);
}

void requireKey(const Json& map, const std::string& key) {
    if (!map.is_object()) throw JsonFieldError("Expected a map when reading \"" + key + "\"");
    if (!map.contains(key)) throw JsonFieldError("Missing key \"" + key + "\"");
}

// A present null counts as the wrong kind here and is reported with "String" as the expected type.
QString requireText(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, "String", v);
    return QString::fromStdString(v.get<std::string>());
}

BigFloat requireDecimal(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    // Unlike JsonReply::decimal, a JSON number is refused: the decimal must arrive as text.
    if (!v.is_string()) json_detail::fail(key, "String", v);
    auto value = BigFloat::tryParse(std::string_view(v.get_ref<const std::string&>()));
    if (!value) throw JsonFieldError("Invalid decimal \"" + v.get<std::string>() + "\" (key \"" + key + "\")");
    return *value;
}

QDateTime requireDateTime(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, "DateTime", v);
    auto value = parseIso(v.get<std::string>());
    // The message names the text but not the key.
    if (!value) throw JsonFieldError("Invalid date format " + v.get<std::string>());
    return *value;
}

std::optional<double> optionalReal(const Json& map, const std::string& key) {
    // A missing key or null gives none, but a value that is not a map still raises, and so does a
    // numeric string like "5".
    if (!map.is_object()) throw JsonFieldError("Expected a map when reading \"" + key + "\"");
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) json_detail::fail(key, "double", *it);
    return it->get<double>();
}

double requireReal(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_number()) json_detail::fail(key, "double", v);
    return v.get<double>();
}

QString textOrEmpty(const JSonSupport& json, const std::string& key) {
    // The key's presence is checked here, since from() alone would not raise. The factory and
    // value_or both supply an empty QString for a value that cannot be read as text.
    if (!json.contains(key)) throw JsonFieldError("Missing key \"" + key + "\"");
    return json.from<QString>(key, [] { return std::optional<QString>(QString()); }).value_or(QString());
}

QString requiredTextOr(const Json& map, const std::string& key, const QString& fallback) {
    // Presence is strict, but the value goes through JSonSupport, so any value that from() cannot
    // give as text yields the fallback.
    requireKey(map, key);
    return JSonSupport(map).from<QString>(key).value_or(fallback);
}

int requiredIntOr(const Json& map, const std::string& key, int fallback) {
    requireKey(map, key);
    return JSonSupport(map).from<int>(key).value_or(fallback);
}

QString optionalText(const Json& map, const std::string& key, const QString& defaultValue) {
    // No presence check: a missing key falls back through from() like a bad value.
    return JSonSupport(map).from<QString>(key).value_or(defaultValue);
}

}  // namespace zt::JsonRead

namespace zt {

namespace {

QString malformed(const QString& peer) { return QStringLiteral("Malformed reply from ") + peer + QStringLiteral(": "); }

}  // namespace

Json JsonReply::parse(const QByteArray& body, const QString& peer) {
    try {
        // The parser reads the byte range directly, so it needs no terminating null. Every
        // nlohmann exception becomes a ServerException that names the peer.
        return Json::parse(body.constData(), body.constData() + body.size());
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for a double.
        throw ServerException(malformed(peer) + QString::fromUtf8(error.what()));
    }
}

Json JsonReply::parseObject(const QByteArray& body, const QString& peer) {
    Json json = parse(body, peer);
    // parse runs first, so malformed text and a wrong top-level kind both come out as
    // ServerException, with different reasons.
    if (!json.is_object()) throw ServerException(malformed(peer) + QStringLiteral("an object was expected"));
    return json;
}

Json JsonReply::parseList(const QByteArray& body, const QString& peer) {
    Json json = parse(body, peer);
    if (!json.is_array()) throw ServerException(malformed(peer) + QStringLiteral("a list was expected"));
    return json;
}

const Json& JsonReply::field(const std::string& key) const {
    // An empty key returns this value itself, which is how the accessors with a default key read
    // the value they are positioned at.
    if (key.empty()) return value_;
    if (!value_.is_object()) fail({}, "Map", value_);
    auto it = value_.find(key);
    // Example: positioned at "orders[2]" and asked for "qty", the error and its path() both read
    // "orders[2].qty".
    if (it == value_.end()) throw JsonMissingField("Missing key \"" + pathOf(key) + "\"", pathOf(key));
    return *it;
}

void JsonReply::fail(const std::string& key, const char* expected, const Json& found) const {
    // With an empty key the error names this value's own path, or "(root)" at the top; otherwise
    // it names the key's full path.
    json_detail::fail(key.empty() ? (path_.empty() ? std::string("(root)") : path_) : pathOf(key), expected, found);
}

bool JsonReply::has(const std::string& key) const {
    // Null counts as absent, so every optional* accessor gives none or empty for null. A value
    // that is not a map gives false instead of raising.
    if (!value_.is_object()) return false;
    auto it = value_.find(key);
    return it != value_.end() && !it->is_null();
}

JsonReply JsonReply::object(const std::string& key) const {
    const Json& v = field(key);
    if (!v.is_object()) fail(key, "Map", v);
    // The child refers into the same Json, so the parsed document must outlive every JsonReply
    // taken from it.
    return JsonReply(v, pathOf(key));
}

std::optional<JsonReply> JsonReply::optionalObject(const std::string& key) const {
    // A present value that is not a map still raises through object().
    if (!has(key)) return std::nullopt;
    return object(key);
}

JsonReply JsonReply::element(std::size_t index) const {
    if (!value_.is_array()) fail({}, "List", value_);
    const std::string path = path_ + "[" + std::to_string(index) + "]";
    // An index out of range raises plain JsonFieldError, not JsonMissingField, with a path such as
    // "orders[5]".
    if (index >= value_.size()) throw JsonFieldError("Missing element \"" + path + "\"");
    return JsonReply(value_[index], path);
}

std::vector<JsonReply> JsonReply::list(const std::string& key) const {
    const Json& v = key.empty() ? value_ : field(key);
    if (!v.is_array()) fail(key, "List", v);
    const std::string base = key.empty() ? path_ : pathOf(key);
    std::vector<JsonReply> out;
    out.reserve(v.size());
    // Example: key "orders" at the root gives children with the paths "orders[0]", "orders[1]" and
    // so on, each pointing into v.
    for (std::size_t i = 0; i < v.size(); ++i) out.emplace_back(v[i], base + "[" + std::to_string(i) + "]");
    return out;
}

std::vector<JsonReply> JsonReply::optionalList(const std::string& key) const {
    if (!has(key)) return {};
    return list(key);
}

QString JsonReply::text(const std::string& key) const {
    const Json& v = field(key);
    if (!v.is_string()) fail(key, "String", v);
    return QString::fromStdString(v.get<std::string>());
}

std::optional<QString> JsonReply::optionalText(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    return text(key);
}

std::optional<QString> JsonReply::textOrNone(const std::string& key) const {
    // Never raises: a non-map, a missing key, null or any value that is not a string all give
    // none.
    if (!value_.is_object()) return std::nullopt;
    const auto it = value_.find(key);
    if (it == value_.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString JsonReply::idText(const std::string& key) const {
    const Json& v = field(key);
    // An integer is written in its decimal form, so 12345 gives "12345". A float such as 1.5 is
    // not an integer and is reported as not being a String.
    if (v.is_number_integer()) return QString::fromStdString(v.dump());
    if (!v.is_string()) fail(key, "String", v);
    return QString::fromStdString(v.get<std::string>());
}

std::optional<double> JsonReply::numberOrNone(const std::string& key) const {
    if (!value_.is_object()) return std::nullopt;
    const auto it = value_.find(key);
    if (it == value_.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

double JsonReply::numberText(const std::string& key) const {
    const Json& v = field(key);
    if (v.is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
        if (ok) return value;
    }
    throw JsonFieldError("Invalid double");
}

double JsonReply::number(const std::string& key) const {
    const Json& v = field(key);
    if (!v.is_number()) fail(key, "double", v);
    return v.get<double>();
}

std::optional<double> JsonReply::optionalNumber(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    return number(key);
}

std::int64_t JsonReply::integer(const std::string& key) const {
    // The integer check and the conversion are done by json_detail::integerValue, which receives
    // the full path for its message.
    return json_detail::integerValue<std::int64_t>(pathOf(key), field(key));
}

bool JsonReply::boolean(const std::string& key) const {
    const Json& v = field(key);
    if (!v.is_boolean()) fail(key, "bool", v);
    return v.get<bool>();
}

std::optional<bool> JsonReply::flag(const std::string& key) const {
    if (!value_.is_object()) return std::nullopt;
    const auto it = value_.find(key);
    if (it == value_.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

BigFloat JsonReply::decimal(const std::string& key) const {
    const Json& v = field(key);
    if (!v.is_string() && !v.is_number()) fail(key, "decimal", v);
    // A JSON number is reparsed from its dump() text, that is, from the value as nlohmann holds
    // it, not from the peer's original characters.
    const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
    auto value = BigFloat::tryParse(std::string_view(text));
    if (!value) throw JsonFieldError("Invalid decimal \"" + text + "\" (key \"" + pathOf(key) + "\")");
    return *value;
}

std::optional<BigFloat> JsonReply::optionalDecimal(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    return decimal(key);
}

std::optional<std::int64_t> JsonReply::milliseconds(const std::string& key) const {
    // With a non-empty key, an absent or null field gives none before field() could raise. An
    // empty key reads this value itself.
    if (!key.empty() && !has(key)) return std::nullopt;
    const Json& v = field(key);
    if (!v.is_number()) return std::nullopt;
    const double number = v.get<double>();
    // Written with a negation so that NaN fails too. Example: 1.5 and 8.64e15+1 give none, while
    // -8.64e15 is accepted.
    if (!(std::abs(number) <= 8.64e15) || std::trunc(number) != number) return std::nullopt;
    return static_cast<std::int64_t>(number);
}

std::optional<QDateTime> JsonReply::optionalTime(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    // The default time spec of fromMSecsSinceEpoch is used, which gives a local time.
    if (const auto ms = milliseconds(key)) return QDateTime::fromMSecsSinceEpoch(*ms);
    // A present value that is not a whole number of milliseconds within range is reported; fail
    // never returns, so the function does not fall off its end.
    fail(key, "time in milliseconds", field(key));
}

QString JsonReply::idLabel() const {
    if (!value_.is_object()) return {};
    const auto id = value_.find("id");
    if (id == value_.end()) return {};
    if (!id->is_string() && !id->is_number()) return {};
    // Example: an id of 42 gives " (id 42)" and an id of "ab" gives " (id ab)". Any other id, or
    // none, gives empty text.
    const std::string text = id->is_string() ? id->get<std::string>() : id->dump();
    return QStringLiteral(" (id ") + QString::fromStdString(text) + QLatin1Char(')');
}

QDateTime JsonReply::dateTime(const std::string& key) const {
    const Json& v = field(key);
    if (!v.is_string()) fail(key, "DateTime", v);
    auto value = JsonRead::parseIso(v.get<std::string>());
    // This parses like JsonRead::requireDateTime, but the message also names the field's path.
    if (!value) throw JsonFieldError("Invalid date format " + v.get<std::string>() + " (key \"" + pathOf(key) + "\")");
    return *value;
}

}  // namespace zt
