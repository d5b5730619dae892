/*
 * Holds a drawing that could not be read, together with its stored JSON, and turns any failure to
 * read a drawing into such a kept drawing.
 */
#include "models/addin/drawing/UnreadDrawingCommand.h"

#include "core/json/JsonRead.h"

namespace zt {

QString UnreadDrawingCommand::storedClassName() const {
    // An empty name is returned when the stored value is not an object or has no string
    // "className".
    if (!stored_.is_object()) return {};
    auto it = stored_.find("className");
    return it != stored_.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

DrawingCommandPtr DrawingCommand::readOrKeep(const Json& map, const DrawingCommandRegistry* registry,
                                             const RepositoryEventSinkPtr& events) {
    try {
        // A missing registry is treated as a read failure, so it ends in the same catch.
        if (!registry) throw JsonFieldError("No drawing classes are registered");
        return fromJson(map, *registry, events);
    } catch (const std::exception& error) {
        // The whole stored map is kept, so writing it out again can reproduce it.
        auto kept = std::make_shared<UnreadDrawingCommand>(map);
        json_detail::reportError(JsonFieldError("The drawing \"" + kept->storedClassName().toStdString() +
                                                "\" is kept as stored: " + error.what()));
        return kept;
    }
}

}  // namespace zt
