#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "models/addin/AddIn.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"

namespace zt {

// A query of the add-in registry that has no answer: no add-in is registered, or its tree has
// no tool.
class AddInsError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The registry of add-ins. Start-up registers the default add-in once, before any chart or
// panel is built; nothing removes add-ins. Every query reads the first registered add-in.
class AddInsRepository {
public:
    // Appends the add-in and registers its drawing classes.
    void add(std::shared_ptr<const AddIn> addIn);
    const std::vector<std::shared_ptr<const AddIn>>& addIns() const { return addIns_; }

    // The first add-in's tree. Raises AddInsError without an add-in.
    ToolsNodeDefinition getToolsNodeDefinition() const;
    // The first child of that tree (the selection pointer in the default add-in). Raises
    // AddInsError without an add-in or when the tree is empty.
    ToolsNodeDefinition getDefaultToolsNodeDefinition() const;
    // The first add-in's painters. Raises AddInsError without an add-in.
    std::vector<DrawingCommandPainterPtr> getPainters() const;

    // The drawing classes of every registered add-in, for reading documents.
    const DrawingCommandRegistry& drawingCommands() const { return drawingCommands_; }

private:
    const AddIn& first() const;

    std::vector<std::shared_ptr<const AddIn>> addIns_;
    DrawingCommandRegistry drawingCommands_;
};

}  // namespace zt
