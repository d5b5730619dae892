#pragma once

#include "models/addin/AddIn.h"

namespace zt {

// The default add-in that supplies the drawing tools. Its tree holds no tools yet; no drawing
// class is registered, so stored drawings are kept as they were stored.
class AddInDefault final : public AddIn {
public:
    AddInDefault() = default;

    ToolsNodeDefinition getToolsNodeDefinition() const override;
    std::vector<DrawingCommandPainterPtr> getPainters() const override;
    void registerDrawingCommands(DrawingCommandRegistry& registry) const override;
};

}  // namespace zt
