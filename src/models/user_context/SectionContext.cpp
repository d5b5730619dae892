/*
 * Base of the workspace sections, plus the factory that picks a section kind by "className". The
 * fromJson of each kind builds a default instance, then calls readCommonKeys and then its
 * readOwnKeys override. toJson writes the common keys and "className", then calls writeOwnKeys, so
 * subclasses add keys without touching the shared ones.
 */
#include "models/user_context/SectionContext.h"

#include "core/json/JsonRead.h"
#include "core/system/Uuid.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/MetricsSectionContext.h"

namespace zt {

SectionContext::SectionContext() : SectionContext(QString(), QStringLiteral("default")) {}

SectionContext::SectionContext(QString type, QString displayName)
    : type(std::move(type)), id(Uuid::v4()), displayName(std::move(displayName)) {}

void SectionContext::readCommonKeys(const Json& map) {
    // A section of the earlier form has no "type" and keeps its kind in "id":
    // {"id":"journal_section"} gives type "journal_section" and a fresh UUID. The current form
    // keeps its stored id, so ids survive a round trip. A value that is not an object takes the
    // earlier-form branch.
    if (map.is_object() && map.contains("type")) {
        type = JsonRead::requiredTextOr(map, "type", QString());
        id = JsonRead::requiredTextOr(map, "id", QString());
    } else {
        type = JsonRead::requiredTextOr(map, "id", QString());
        id = Uuid::v4();
    }
    displayName = JsonRead::optionalText(map, "displayName", QStringLiteral("default"));
}

Json SectionContext::toJson() const {
    Json j = Json::object();
    j["type"] = type.toStdString();
    j["id"] = id.toStdString();
    j["displayName"] = displayName.toStdString();
    j["className"] = className().toStdString();
    writeOwnKeys(j);
    return j;
}

std::shared_ptr<SectionContext> SectionContext::fromJson(const Json& map, const UserContextEnvironment& environment) {
    auto section = std::make_shared<SectionContext>();
    section->readCommonKeys(map);
    section->readOwnKeys(map, environment);
    return section;
}

SectionContextPtr SectionsContextFactory::fromJson(const Json& map, const UserContextEnvironment& environment) {
    // Names are compared exactly. "SectionContext" gives a plain base section, and any other name
    // falls through to UnsupportedError.
    const QString className = JsonRead::requiredTextOr(map, "className", QString());
    if (className == QLatin1String("JournalSectionContext")) return JournalSectionContext::fromJson(map, environment);
    if (className == QLatin1String("ChartingSectionContext")) return ChartingSectionContext::fromJson(map, environment);
    if (className == QLatin1String("MetricsSectionContext")) return MetricsSectionContext::fromJson(map, environment);
    if (className == QLatin1String("SectionContext")) return SectionContext::fromJson(map, environment);
    throw UnsupportedError("Unsupported page context");
}

}  // namespace zt
