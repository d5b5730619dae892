/*
 * Converts date-times to and from ISO 8601 text and reads fields of a JSON record. isoText writes
 * years 1 to 9999 itself only through JSonSupport::isoText; it writes other years with a sign and
 * six digits. parseIso's pattern reads those signed years back, and it passes other texts to
 * DateTimeHelper. The require readers share one lookup that raises JsonFieldError for a non-map
 * record or a missing key before checking the value's kind. requireDateTime reads through
 * parseIso.
 */
#include "models/common/ModelJson.h"

#include <QRegularExpression>
#include <QTimeZone>

#include "core/formatters/DateTimeHelper.h"

namespace zt::ModelJson {

namespace {
// Qt counts years without a year 0 (1 BC is -1); ISO 8601 counts with one (1 BC is 0).
int isoYearOf(int qtYear) { return qtYear < 0 ? qtYear + 1 : qtYear; }
// The inverse of isoYearOf: ISO year 0 becomes Qt year -1, and -5 becomes -6. Positive years are
// unchanged.
int qtYearOf(int isoYear) { return isoYear <= 0 ? isoYear - 1 : isoYear; }

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

const QDateTime& smallestDateTime() {
    static const QDateTime value = QDateTime::fromMSecsSinceEpoch(-8640000000000000LL, Qt::UTC);
    return value;
}

std::string isoText(const QDateTime& value) {
    // A local time is written as it stands, with no zone mark. Any other spec is first moved to
    // UTC and ends in "Z".
    const bool local = value.timeSpec() == Qt::LocalTime;
    const QDateTime shown = local ? value : value.toUTC();
    const QDate date = shown.date();
    if (date.year() >= 1 && date.year() <= 9999) return JSonSupport::isoText(value);
    // Qt year -5 becomes ISO year -4, written "-000004"; Qt year 10000 is written "+010000".
    const int year = isoYearOf(date.year());
    const QString yearText = QStringLiteral("%1%2")
                                 .arg(year < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                 .arg(std::abs(year), 6, 10, QLatin1Char('0'));
    QString text = yearText + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
                   twoDigits(date.day()) + QLatin1Char('T') +
                   shown.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (!local) text += QLatin1Char('Z');
    return text.toStdString();
}

std::optional<QDateTime> parseIso(const std::string& raw) {
    QString text = QString::fromStdString(raw);
    // A space after the ten-character date part is taken as the T separator, so "yyyy-MM-dd
    // HH:mm:ss" texts also parse.
    if (text.size() > 10 && text[10] == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    static const QRegularExpression extended(
        QStringLiteral(R"(^([+-]\d{6})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.(\d{1,6}))?(Z)?$)"));
    const auto m = extended.match(text);
    if (m.hasMatch()) {
        const QDate date(qtYearOf(m.captured(1).toInt()), m.captured(2).toInt(), m.captured(3).toInt());
        // Only the first three fraction digits count, and they are padded on the right: ".5" is
        // 500 ms and ".123456" is 123 ms.
        const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        // Out-of-range parts such as month 13 or hour 25 make QDate or QTime invalid, which gives
        // none instead of a shifted date.
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        return QDateTime(date, time, m.captured(8).isEmpty() ? Qt::LocalTime : Qt::UTC);
    }
    const QDateTime value = DateTimeHelper::parseIso(text);
    if (!value.isValid()) return std::nullopt;
    return value;
}

namespace {
// Used by every require reader, so a non-map record or a missing key raises before any type check.
const Json& required(const Json& map, const std::string& key) {
    if (!map.is_object()) throw JsonFieldError("Expected a map when reading \"" + key + "\"");
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    return *it;
}
}  // namespace

QString requireText(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, "String", v);
    return QString::fromStdString(v.get<std::string>());
}

BigFloat requireDecimal(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, "String", v);
    auto value = BigFloat::tryParse(std::string_view(v.get_ref<const std::string&>()));
    if (!value) throw JsonFieldError("Invalid decimal \"" + v.get<std::string>() + "\" (key \"" + key + "\")");
    return *value;
}

QDateTime requireDateTime(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, "DateTime", v);
    auto value = parseIso(v.get<std::string>());
    if (!value) throw JsonFieldError("Invalid date format " + v.get<std::string>());
    return *value;
}

std::optional<double> optionalReal(const Json& map, const std::string& key) {
    if (!map.is_object()) throw JsonFieldError("Expected a map when reading \"" + key + "\"");
    auto it = map.find(key);
    // An explicit null counts as absent here. In requireReal a null fails the number check and
    // raises.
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
    // The key is checked here so that its absence raises instead of reaching the fallback, which
    // yields empty text.
    if (!json.contains(key)) throw JsonFieldError("Missing key \"" + key + "\"");
    return json.from<QString>(key, [] { return std::optional<QString>(QString()); }).value_or(QString());
}

}  // namespace zt::ModelJson
