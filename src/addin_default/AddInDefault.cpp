#include "addin_default/AddInDefault.h"

#include "addin_default/ToolLabels.h"
#include "addin_default/commands/DrawingCommandArrow.h"
#include "addin_default/commands/DrawingCommandLine.h"
#include "addin_default/commands/DrawingCommandIcon.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "addin_default/commands/DrawingCommandMeasure.h"
#include "addin_default/commands/DrawingCommandOrder.h"
#include "addin_default/commands/DrawingCommandParallels.h"
#include "addin_default/commands/DrawingCommandPath.h"
#include "addin_default/commands/DrawingCommandPointer.h"
#include "addin_default/commands/DrawingCommandVolumeProfile.h"
#include "addin_default/commands/GlobalActionCommands.h"
#include "core/drawing/IconFonts.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"

namespace zt {

namespace {

constexpr const char* mdiFamily = IconFonts::kMaterialDesignIcons;

IconGlyph glyph(qint64 codePoint, const char* family) { return IconGlyph{codePoint, QString::fromLatin1(family), {}, false}; }
IconGlyph mdi(qint64 codePoint) { return glyph(codePoint, mdiFamily); }
IconGlyph material(qint64 codePoint) { return glyph(codePoint, IconFonts::kMaterialIcons); }

// Glyphs of the Material Design Icons font and of the Material icon font.
namespace Glyphs {
const IconGlyph cursorDefaultOutline = mdi(0xF01BF);
const IconGlyph vectorLine = mdi(0xF055E);
const IconGlyph vectorPolyline = mdi(0xF0561);
const IconGlyph deleteIcon = mdi(0xF01B4);
const IconGlyph visibility = material(0xE8F4);
const IconGlyph visibilityOff = material(0xE8F5);
const IconGlyph lockOutlined = material(0xE899);
const IconGlyph lockOpenOutlined = material(0xE898);
const IconGlyph lineHorizontal = glyph(0xE800, "icon_line_horizontal");
const IconGlyph lineVertical = glyph(0xE800, "icon_line_vertical");
const IconGlyph parallels = glyph(0xE800, "icon_parallels");
const IconGlyph orderLong = glyph(0xE801, "icon_order_long");
const IconGlyph orderShort = glyph(0xE801, "icon_order_short");
}  // namespace Glyphs

template <typename T>
ToolsNodeDefinition command(IconGlyph icon, const ToolLabel& label, const AppLocalizations& texts) {
    ToolsNodeDefinition node;
    node.type = ToolsNodeDefinitionType::command;
    node.factory = std::make_shared<ToolFactory<T>>();
    node.icon = std::move(icon);
    node.label = label.in(texts);
    return node;
}

template <typename T>
ToolsNodeDefinition svgCommand(const char* svg, const ToolLabel& label, const AppLocalizations& texts) {
    ToolsNodeDefinition node = command<T>(IconGlyph{}, label, texts);
    node.icon.reset();
    node.svg = QString::fromLatin1(svg);
    return node;
}

ToolsNodeDefinition breakLine() {
    ToolsNodeDefinition node;
    node.type = ToolsNodeDefinitionType::break_line;
    return node;
}

ToolsNodeDefinition commandList(IconGlyph icon, std::vector<ToolsNodeDefinition> children) {
    ToolsNodeDefinition node;
    node.type = ToolsNodeDefinitionType::command_list;
    node.icon = std::move(icon);
    node.label = QString();
    node.children = std::move(children);
    return node;
}

template <typename T>
void registerTool(DrawingCommandRegistry& registry) {
    registry.add(QString::fromLatin1(T::name), [] { return std::make_shared<T>(); });
}

}  // namespace

ToolsNodeDefinition AddInDefault::getToolsNodeDefinition() const {
    const AppLocalizations& texts = language_ ? language_() : AppLocalizations::english();
    using namespace ToolLabels;
    ToolsNodeDefinition root;
    root.type = ToolsNodeDefinitionType::command;
    root.children = {
        command<DrawingCommandPointer>(Glyphs::cursorDefaultOutline, selectionPointer, texts),
        breakLine(),
        command<DrawingCommandLine>(Glyphs::vectorLine, drawLine, texts),
        command<DrawingCommandLineHorizontal>(Glyphs::lineHorizontal, drawHorizontalLine, texts),
        command<DrawingCommandLineVertical>(Glyphs::lineVertical, drawVerticalLine, texts),
        command<DrawingCommandPath>(Glyphs::vectorPolyline, drawPath, texts),
        command<DrawingCommandParallels>(Glyphs::parallels, drawParallels, texts),
        breakLine(),
        breakLine(),
        svgCommand<DrawingCommandVolumeProfile>("assets/icons/icon_tool_volume_profile.svg", addVolumeProfile, texts),
        breakLine(),
        breakLine(),
        command<DrawingCommandOrderLong>(Glyphs::orderLong, longOrder, texts),
        command<DrawingCommandOrderShort>(Glyphs::orderShort, shortOrder, texts),
        breakLine(),
        svgCommand<DrawingCommandMeasure>("assets/icons/icon_tool_measure.svg", measure, texts),
        breakLine(),
        svgCommand<DrawingCommandArrow>("assets/icons/icon_tool_arrow.svg", arrow, texts),
        svgCommand<DrawingCommandIcon>("assets/icons/icon_tool_icon.svg", icon, texts),
        breakLine(),
        command<DrawingCommandDeleteAll>(Glyphs::deleteIcon, deleteAll, texts),
        commandList(Glyphs::visibility, {command<DrawingCommandShowAll>(Glyphs::visibility, showAll, texts),
                                         command<DrawingCommandHideAll>(Glyphs::visibilityOff, hideAll, texts)}),
        commandList(Glyphs::lockOutlined, {command<DrawingCommandLockAll>(Glyphs::lockOutlined, lockAll, texts),
                                           command<DrawingCommandUnlockAll>(Glyphs::lockOpenOutlined, unlockAll, texts)}),
    };
    return root;
}

std::vector<DrawingCommandPainterPtr> AddInDefault::getPainters() const {
    return {
        std::make_shared<DrawingCommandLinePainter>(),
        std::make_shared<DrawingCommandLineHorizontalPainter>(),
        std::make_shared<DrawingCommandLineVerticalPainter>(),
        std::make_shared<DrawingCommandParallelsPainter>(),
        std::make_shared<DrawingCommandPointerPainter>(),
        std::make_shared<DrawingCommandPathPainter>(),
        std::make_shared<DrawingCommandOrderLongPainter>(),
        std::make_shared<DrawingCommandOrderShortPainter>(),
        std::make_shared<DrawingCommandMeasurePainter>(),
        std::make_shared<DrawingCommandVolumeProfilePainter>(),
        std::make_shared<DrawingCommandArrowPainter>(),
        std::make_shared<DrawingCommandIconPainter>(),
    };
}

void AddInDefault::registerDrawingCommands(DrawingCommandRegistry& registry) const {
    registerTool<DrawingCommandLine>(registry);
    registerTool<DrawingCommandLineHorizontal>(registry);
    registerTool<DrawingCommandLineVertical>(registry);
    registerTool<DrawingCommandPath>(registry);
    registerTool<DrawingCommandParallels>(registry);
    registerTool<DrawingCommandArrow>(registry);
    registerTool<DrawingCommandOrderLong>(registry);
    registerTool<DrawingCommandOrderShort>(registry);
    registerTool<DrawingCommandMeasure>(registry);
    registerTool<DrawingCommandVolumeProfile>(registry);
    registerTool<DrawingCommandIcon>(registry);
}

}  // namespace zt
