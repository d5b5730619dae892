/*
 * Reads and writes the own keys of the journal section: its gadget layout items and an optional
 * from/to period. When a layout item is read, editableLayoutParameterBuilder turns the stored
 * metric name into its text form; parameterMetric later turns that text back into a metric. Dates
 * are ISO-8601 text or null in both directions.
 */
#include "models/user_context/JournalSectionContext.h"

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"

namespace zt {

namespace {
// An ISO-8601 date and time, or null; anything else is logged and gives none.
std::optional<QDateTime> readDate(const Json& map, const std::string& key) {
    auto it = map.find(key);
    // A missing key and an explicit null both mean no date and are not logged; only a wrong type
    // or text that does not parse is reported.
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        json_detail::reportError(JsonFieldError("type '" + std::string(it->type_name()) +
                                                "' is not a subtype of type 'String' (key \"" + key + "\")"));
        return std::nullopt;
    }
    auto date = JsonRead::parseIso(it->get<std::string>());
    // The parse result is returned either way, so text that does not parse gives none after the
    // report.
    if (!date) json_detail::reportError(JsonFieldError("Invalid date format " + it->get<std::string>()));
    return date;
}

Json dateJson(const std::optional<QDateTime>& date) {
    // An invalid QDateTime is written as null, like an absent one, so it reads back as none.
    if (!date || !date->isValid()) return nullptr;
    return JsonRead::isoText(*date);
}
}  // namespace

JournalSectionContext::JournalSectionContext()
    : SectionContext(QStringLiteral("journal_section"), QStringLiteral("Summary Journal")) {}

std::optional<QString> JournalSectionContext::editableLayoutParameterBuilder(const QString& text) {
    // Only the literal text "null" means no parameter; an empty string is looked up, has no "."
    // and is logged as unknown.
    if (text == QLatin1String("null")) return std::nullopt;
    const std::optional<AnalysisMetrics> metric = parameterMetric(text);
    if (!metric) {
        LogService::error(QStringLiteral("Unknown gadget parameter: ") + text);
        return std::nullopt;
    }
    return analysisMetricsText(*metric);
}

std::optional<AnalysisMetrics> JournalSectionContext::parameterMetric(const std::optional<QString>& parameter) {
    if (!parameter) return std::nullopt;
    // Only the first "." counts. For example, in "AnalysisMetrics.realized_pnl" the dot is at
    // index 15, so mid(16) gives "realized_pnl" for the lookup. Text without a "." gives none.
    const qsizetype point = parameter->indexOf(QLatin1Char('.'));
    if (point < 0) return std::nullopt;
    return analysisMetricsFromName(parameter->mid(point + 1));
}

std::shared_ptr<JournalSectionContext> JournalSectionContext::fromJson(const Json& map,
                                                                       const UserContextEnvironment& environment) {
    auto section = std::make_shared<JournalSectionContext>();
    section->readCommonKeys(map);
    section->readOwnKeys(map, environment);
    return section;
}

void JournalSectionContext::readOwnKeys(const Json& map, const UserContextEnvironment&) {
    layoutItems = JsonRead::listOf<EditableLayoutItemPtr>(map, "layoutItems", [](const Json& item) {
        return EditableLayoutItem::fromJson(item, &JournalSectionContext::editableLayoutParameterBuilder);
    });
    from.setValue(readDate(map, "from"));
    to.setValue(readDate(map, "to"));
}

void JournalSectionContext::writeOwnKeys(Json& j) const {
    j["layoutItems"] = JsonRead::listJson(layoutItems);
    j["from"] = dateJson(from.value());
    j["to"] = dateJson(to.value());
}

}  // namespace zt
