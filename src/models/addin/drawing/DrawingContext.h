#pragma once

#include <vector>

#include "core/json/Json.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

class DrawingCommandRegistry;

// The drawings of one chart, in creation order: painting and hit testing go through them in
// this order, so later drawings are painted over earlier ones. Drawings this build could not
// read stay in the list, kept as stored (DrawingCommand::isReadable).
//
// JSON: {"commands": [drawing, ...]}.
class DrawingContext {
public:
    std::vector<DrawingCommandPtr> commands;

    // Raises JsonFieldError when the value is not an object. An absent or malformed "commands"
    // reads as empty (logged); each drawing is read by DrawingCommand::readOrKeep, so one that
    // does not read (any, without a registry) is kept as stored.
    static DrawingContext fromJson(const Json& map, const DrawingCommandRegistry* registry = nullptr,
                                   const RepositoryEventSinkPtr& events = {});
    Json toJson() const;

    // The drawings whose anchor path is selected, in list order.
    std::vector<DrawingCommandPtr> findSelection() const;
};

}  // namespace zt
