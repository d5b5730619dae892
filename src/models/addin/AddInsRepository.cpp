/*
 * Keeps the registered add-ins and answers tool-tree and painter queries from the first one.
 */
#include "models/addin/AddInsRepository.h"

namespace zt {

void AddInsRepository::add(std::shared_ptr<const AddIn> addIn) {
    if (!addIn) throw std::invalid_argument("No add-in to register");
    // Drawing classes are registered before the add-in is appended. If registration throws, the
    // add-in is not appended.
    addIn->registerDrawingCommands(drawingCommands_);
    addIns_.push_back(std::move(addIn));
}

const AddIn& AddInsRepository::first() const {
    if (addIns_.empty()) throw AddInsError("No add-in is registered");
    return *addIns_.front();
}

ToolsNodeDefinition AddInsRepository::getToolsNodeDefinition() const { return first().getToolsNodeDefinition(); }

// Example: a root whose children are [pointer, line] gives the pointer node.
ToolsNodeDefinition AddInsRepository::getDefaultToolsNodeDefinition() const {
    ToolsNodeDefinition root = getToolsNodeDefinition();
    if (root.children.empty()) throw AddInsError("The add-in's tool tree has no tool");
    return root.children.front();
}

std::vector<DrawingCommandPainterPtr> AddInsRepository::getPainters() const { return first().getPainters(); }

}  // namespace zt
