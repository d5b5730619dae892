#include "addin_default/AddInDefault.h"

namespace zt {

ToolsNodeDefinition AddInDefault::getToolsNodeDefinition() const { return ToolsNodeDefinition{}; }

std::vector<DrawingCommandPainterPtr> AddInDefault::getPainters() const { return {}; }

void AddInDefault::registerDrawingCommands(DrawingCommandRegistry&) const {}

}  // namespace zt
