#pragma once

#include <vector>

#include "models/addin/ToolsNodeDefinition.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

class DrawingCommandRegistry;

// A supplier of drawing tools: the tree of tool buttons, the painters of its drawing kinds and
// the drawing classes it can read back from documents. Each call may build new objects (the
// tree is built with the texts of the active language).
class AddIn {
public:
    virtual ~AddIn() = default;

    virtual ToolsNodeDefinition getToolsNodeDefinition() const = 0;
    // One painter per drawing kind that has a picture.
    virtual std::vector<DrawingCommandPainterPtr> getPainters() const = 0;
    // Registers the stored class names of its drawings with their tools' constructors.
    virtual void registerDrawingCommands(DrawingCommandRegistry& registry) const = 0;
};

}  // namespace zt
