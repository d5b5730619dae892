/*
 * Reads and writes the drawing list of one chart and collects the selected drawings. A single
 * drawing never makes reading fail: readOrKeep puts a kept placeholder in its place.
 */
#include "models/addin/drawing/DrawingContext.h"

#include "core/json/JsonRead.h"

namespace zt {

DrawingContext DrawingContext::fromJson(const Json& map, const DrawingCommandRegistry* registry,
                                        const RepositoryEventSinkPtr& events) {
    if (!map.is_object())
        throw JsonFieldError(std::string("Expected a map for the drawings, found ") + map.type_name());
    DrawingContext context;
    auto it = map.find("commands");
    if (it == map.end()) {
        // Reported without raising, giving an empty list.
        json_detail::reportError(JsonFieldError("Missing key \"commands\""));
        return context;
    }
    context.commands = JsonRead::readList<DrawingCommandPtr>(
        *it, [&](const Json& drawing) { return DrawingCommand::readOrKeep(drawing, registry, events); });
    return context;
}

Json DrawingContext::toJson() const {
    Json list = Json::array();
    for (const auto& command : commands) list.push_back(command->toJson());
    Json j = Json::object();
    j["commands"] = std::move(list);
    return j;
}

std::vector<DrawingCommandPtr> DrawingContext::findSelection() const {
    std::vector<DrawingCommandPtr> out;
    for (const auto& command : commands)
        if (command->isReadable() && command->anchorPath().status == AnchorPathStatus::selected) out.push_back(command);
    return out;
}

}  // namespace zt
