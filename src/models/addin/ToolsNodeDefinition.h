#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/drawing/IconGlyph.h"
#include "core/enums/EnumInfo.h"
#include "models/addin/DrawingCommandFactory.h"

namespace zt {

// A tool button (the root of a tree is one too, holding the rows), a drop-down button listing
// its children, or the end of a row of buttons with a separator.
ZT_ENUM(ToolsNodeDefinitionType, command, command_list, break_line)

// One node of an add-in's tree of tool buttons.
struct ToolsNodeDefinition {
    ToolsNodeDefinitionType type = ToolsNodeDefinitionType::command;
    DrawingCommandFactoryPtr factory;  // for a command node: makes the tool
    std::optional<IconGlyph> icon;     // an icon-font glyph
    std::optional<QString> svg;        // asset path of an SVG icon shown instead of the glyph
    std::optional<QString> label;      // tooltip, in the active language
    std::vector<ToolsNodeDefinition> children;

    // Same type, icons, label and children, and a factory on the same nodes (factories are
    // made anew with each tree, so they are not compared).
    bool operator==(const ToolsNodeDefinition& other) const {
        return type == other.type && icon == other.icon && svg == other.svg && label == other.label &&
               (factory == nullptr) == (other.factory == nullptr) && children == other.children;
    }
};

}  // namespace zt
