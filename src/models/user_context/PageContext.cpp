/*
 * Reads and writes workspace pages. PagesContextFactory hands every page to
 * ChartPageContext::fromJson, the only page kind it reads. That method checks "className", then
 * reads each section through SectionsContextFactory with the same environment. toJson writes the
 * class name and the JSON of each section.
 */
#include "models/user_context/PageContext.h"

#include "core/json/JsonRead.h"

namespace zt {

Json PageContext::toJson() const {
    Json j = Json::object();
    j["className"] = className().toStdString();
    j["sectionsContexts"] = JsonRead::listJson(sectionsContexts);
    return j;
}

void PageContext::readSections(const Json& map, const UserContextEnvironment& environment) {
    sectionsContexts = JsonRead::listOf<SectionContextPtr>(
        map, "sectionsContexts", [&](const Json& section) { return SectionsContextFactory::fromJson(section, environment); });
}

std::shared_ptr<ChartPageContext> ChartPageContext::fromJson(const Json& map, const UserContextEnvironment& environment) {
    // A missing "className" reads as "" and is rejected like any other name, so a page without it
    // raises UnsupportedError.
    if (JsonRead::optionalText(map, "className", QString()) != QLatin1String("ChartPageContext"))
        throw UnsupportedError("Unsupported page context");
    auto page = std::make_shared<ChartPageContext>();
    page->readSections(map, environment);
    return page;
}

PageContextPtr PagesContextFactory::fromJson(const Json& map, const UserContextEnvironment& environment) {
    return ChartPageContext::fromJson(map, environment);
}

}  // namespace zt
