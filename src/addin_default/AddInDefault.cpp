/*
 * Describes the default drawing tools three ways: as the tree of tool nodes the tools panel shows,
 * as the list of painters for their drawings, and as name-to-constructor entries in a drawing
 * command registry. Small helpers build the nodes: command pairs a glyph, a ToolFactory and a
 * label resolved in the active language; svgCommand swaps the glyph for an SVG path; commandList
 * nests buttons under one icon; breakLine separates groups. The three lists are written out by
 * hand and independently, so a tool shows in the panel, is painted, or can be recreated by name
 * only through its own entry in each.
 */
#include "addin_default/AddInDefault.h"

#include "addin_default/ToolLabels.h"
#include "addin_default/commands/DrawingCommandArrow.h"
#include "addin_default/commands/DrawingCommandArrowMark.h"
#include "addin_default/commands/DrawingCommandCallouts.h"
#include "addin_default/commands/DrawingCommandCircle.h"
#include "addin_default/commands/DrawingCommandFibonacciChannel.h"
#include "addin_default/commands/DrawingCommandFibonacciExtension.h"
#include "addin_default/commands/DrawingCommandFibonacciRetracement.h"
#include "addin_default/commands/DrawingCommandGannBox.h"
#include "addin_default/commands/DrawingCommandGannFan.h"
#include "addin_default/commands/DrawingCommandIcon.h"
#include "addin_default/commands/DrawingCommandLine.h"
#include "addin_default/commands/DrawingCommandLineHorizontal.h"
#include "addin_default/commands/DrawingCommandMeasure.h"
#include "addin_default/commands/DrawingCommandOrder.h"
#include "addin_default/commands/DrawingCommandParallels.h"
#include "addin_default/commands/DrawingCommandPath.h"
#include "addin_default/commands/DrawingCommandPitchfork.h"
#include "addin_default/commands/DrawingCommandPointer.h"
#include "addin_default/commands/DrawingCommandPolygons.h"
#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/DrawingCommandText.h"
#include "addin_default/commands/DrawingCommandVolumeProfile.h"
#include "addin_default/commands/GlobalActionCommands.h"
#include "core/drawing/IconFonts.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"

namespace zt {

namespace {

// Alias for the Material Design Icons family, used through mdi below.
constexpr const char* mdiFamily = IconFonts::kMaterialDesignIcons;

// The remaining IconGlyph fields keep {} and false for every glyph made here.
IconGlyph glyph(qint64 codePoint, const char* family) { return IconGlyph{codePoint, QString::fromLatin1(family), {}, false}; }
IconGlyph mdi(qint64 codePoint) { return glyph(codePoint, mdiFamily); }
IconGlyph material(qint64 codePoint) { return glyph(codePoint, IconFonts::kMaterialIcons); }

// Glyphs of the Material Design Icons font and of the Material icon font.
namespace Glyphs {
// Namespace-scope constants, built once at static initialisation and copied into each node.
const IconGlyph cursorDefaultOutline = mdi(0xF01BF);
const IconGlyph vectorLine = mdi(0xF055E);
const IconGlyph vectorPolyline = mdi(0xF0561);
const IconGlyph deleteIcon = mdi(0xF01B4);
const IconGlyph visibility = material(0xE8F4);
const IconGlyph visibilityOff = material(0xE8F5);
const IconGlyph lockOutlined = material(0xE899);
const IconGlyph lockOpenOutlined = material(0xE898);
// These custom fonts share code point 0xE800, and the family alone tells their glyphs apart. The
// order glyphs likewise share 0xE801.
const IconGlyph lineHorizontal = glyph(0xE800, "icon_line_horizontal");
const IconGlyph lineVertical = glyph(0xE800, "icon_line_vertical");
const IconGlyph parallels = glyph(0xE800, "icon_parallels");
const IconGlyph vectorRectangle = mdi(0xF05C6);
const IconGlyph vectorCircleVariant = mdi(0xF0557);
const IconGlyph vectorSquare = mdi(0xF0001);
const IconGlyph vectorTriangle = mdi(0xF0563);
const IconGlyph orderLong = glyph(0xE801, "icon_order_long");
const IconGlyph orderShort = glyph(0xE801, "icon_order_short");
}  // namespace Glyphs

// The label is resolved into a plain string now, so a change of language shows only when a new
// tree is built.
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
    // command is reused for the factory and the label; its empty glyph is then cleared, so the
    // node carries only the SVG path.
    ToolsNodeDefinition node = command<T>(IconGlyph{}, label, texts);
    node.icon.reset();
    node.svg = QString::fromLatin1(svg);
    return node;
}

// The icon tool, whose dialog remembers its icons in the store.
ToolsNodeDefinition iconCommand(SettingsStore* store, const AppLocalizations& texts) {
    ToolsNodeDefinition node = svgCommand<DrawingCommandIcon>("assets/icons/icon_tool_icon.svg", ToolLabels::icon, texts);
    node.factory = std::make_shared<DrawingCommandIconFactory>(store);
    return node;
}

// A separator node holds only its type: no icon, label or factory.
ToolsNodeDefinition breakLine() {
    ToolsNodeDefinition node;
    node.type = ToolsNodeDefinitionType::break_line;
    return node;
}

// The group's own label is empty, and the children keep their own labels and factories.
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
    // Without a language source the labels fall back to English; the source is asked again at
    // every call.
    const AppLocalizations& texts = language_ ? language_() : AppLocalizations::english();
    using namespace ToolLabels;
    ToolsNodeDefinition root;
    root.type = ToolsNodeDefinitionType::command;
    // Children appear in the panel in this order, and break lines split them into groups. The
    // visibility and lock pairs each sit under one icon as a command list.
    root.children = {
        command<DrawingCommandPointer>(Glyphs::cursorDefaultOutline, selectionPointer, texts),
        breakLine(),
        command<DrawingCommandRectangle>(Glyphs::vectorRectangle, drawRectangle, texts),
        command<DrawingCommandCircle>(Glyphs::vectorCircleVariant, drawCircle, texts),
        command<DrawingCommandLine>(Glyphs::vectorLine, drawLine, texts),
        command<DrawingCommandLineHorizontal>(Glyphs::lineHorizontal, drawHorizontalLine, texts),
        command<DrawingCommandLineVertical>(Glyphs::lineVertical, drawVerticalLine, texts),
        command<DrawingCommandPath>(Glyphs::vectorPolyline, drawPath, texts),
        command<DrawingCommandParallels>(Glyphs::parallels, drawParallels, texts),
        command<DrawingCommandQuad>(Glyphs::vectorSquare, drawQuad, texts),
        command<DrawingCommandTriangle>(Glyphs::vectorTriangle, drawTriangle, texts),
        breakLine(),
        // Fibonacci and Gann tools, the volume profile, the pitchfork, positions, measure, annotations.
        svgCommand<DrawingCommandFibonacciRetracement>("assets/icons/icon_tool_fibonacci_retracement.svg",
                                                       fibonacciRetracement, texts),
        svgCommand<DrawingCommandFibonacciExtension>("assets/icons/icon_tool_fibonacci_extension.svg",
                                                     fibonacciExtension, texts),
        svgCommand<DrawingCommandFibonacciChannel>("assets/icons/icon_tool_fibonacci_channel.svg", fibonacciChannel,
                                                   texts),
        svgCommand<DrawingCommandGannFan>("assets/icons/icon_tool_gann_fan.svg", gannFan, texts),
        svgCommand<DrawingCommandGannBox>("assets/icons/icon_tool_gann_box.svg", gannBox, texts),
        breakLine(),
        svgCommand<DrawingCommandVolumeProfile>("assets/icons/icon_tool_volume_profile.svg", addVolumeProfile, texts),
        breakLine(),
        svgCommand<DrawingCommandPitchfork>("assets/icons/icon_tool_pitchfork.svg", pitchfork, texts),
        breakLine(),
        command<DrawingCommandOrderLong>(Glyphs::orderLong, longOrder, texts),
        command<DrawingCommandOrderShort>(Glyphs::orderShort, shortOrder, texts),
        breakLine(),
        svgCommand<DrawingCommandMeasure>("assets/icons/icon_tool_measure.svg", measure, texts),
        breakLine(),
        svgCommand<DrawingCommandText>("assets/icons/icon_tool_text.svg", text, texts),
        svgCommand<DrawingCommandTextCallout>("assets/icons/icon_tool_text_callout.svg", textCallout, texts),
        svgCommand<DrawingCommandPriceCallout>("assets/icons/icon_tool_price_callout.svg", priceCallout, texts),
        svgCommand<DrawingCommandComment>("assets/icons/icon_tool_comment.svg", comment, texts),
        svgCommand<DrawingCommandArrow>("assets/icons/icon_tool_arrow.svg", arrow, texts),
        svgCommand<DrawingCommandArrowMark>("assets/icons/icon_tool_arrow_mark.svg", arrowMark, texts),
        iconCommand(settings_, texts),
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
    // Each call returns new painter instances, so callers do not share them.
    return {
        std::make_shared<DrawingCommandRectanglePainter>(),
        std::make_shared<DrawingCommandLinePainter>(),
        std::make_shared<DrawingCommandLineHorizontalPainter>(),
        std::make_shared<DrawingCommandLineVerticalPainter>(),
        std::make_shared<DrawingCommandParallelsPainter>(),
        std::make_shared<DrawingCommandCirclePainter>(),
        std::make_shared<DrawingCommandPointerPainter>(),
        std::make_shared<DrawingCommandTrianglePainter>(),
        std::make_shared<DrawingCommandQuadPainter>(),
        std::make_shared<DrawingCommandPathPainter>(),
        std::make_shared<DrawingCommandOrderLongPainter>(),
        std::make_shared<DrawingCommandOrderShortPainter>(),
        std::make_shared<DrawingCommandFibonacciRetracementPainter>(),
        std::make_shared<DrawingCommandFibonacciExtensionPainter>(),
        std::make_shared<DrawingCommandFibonacciChannelPainter>(),
        std::make_shared<DrawingCommandPitchforkPainter>(),
        std::make_shared<DrawingCommandMeasurePainter>(),
        std::make_shared<DrawingCommandTextCalloutPainter>(),
        std::make_shared<DrawingCommandPriceCalloutPainter>(),
        std::make_shared<DrawingCommandCommentPainter>(),
        std::make_shared<DrawingCommandTextPainter>(),
        std::make_shared<DrawingCommandGannFanPainter>(),
        std::make_shared<DrawingCommandGannBoxPainter>(),
        std::make_shared<DrawingCommandVolumeProfilePainter>(),
        std::make_shared<DrawingCommandArrowPainter>(),
        std::make_shared<DrawingCommandArrowMarkPainter>(),
        std::make_shared<DrawingCommandIconPainter>(),
    };
}

void AddInDefault::registerDrawingCommands(DrawingCommandRegistry& registry) const {
    // Registers 26 drawing classes. The pointer and the global actions (delete, show, hide, lock,
    // unlock) appear in the tree but are not registered here.
    registerTool<DrawingCommandLine>(registry);
    registerTool<DrawingCommandLineHorizontal>(registry);
    registerTool<DrawingCommandLineVertical>(registry);
    registerTool<DrawingCommandPath>(registry);
    registerTool<DrawingCommandParallels>(registry);
    registerTool<DrawingCommandArrow>(registry);
    registerTool<DrawingCommandFibonacciRetracement>(registry);
    registerTool<DrawingCommandFibonacciExtension>(registry);
    registerTool<DrawingCommandFibonacciChannel>(registry);
    registerTool<DrawingCommandPitchfork>(registry);
    registerTool<DrawingCommandGannFan>(registry);
    registerTool<DrawingCommandGannBox>(registry);
    registerTool<DrawingCommandRectangle>(registry);
    registerTool<DrawingCommandCircle>(registry);
    registerTool<DrawingCommandTriangle>(registry);
    registerTool<DrawingCommandQuad>(registry);
    registerTool<DrawingCommandText>(registry);
    registerTool<DrawingCommandComment>(registry);
    registerTool<DrawingCommandPriceCallout>(registry);
    registerTool<DrawingCommandTextCallout>(registry);
    registerTool<DrawingCommandArrowMark>(registry);
    registerTool<DrawingCommandOrderLong>(registry);
    registerTool<DrawingCommandOrderShort>(registry);
    registerTool<DrawingCommandMeasure>(registry);
    registerTool<DrawingCommandVolumeProfile>(registry);
    registerTool<DrawingCommandIcon>(registry);
}

}  // namespace zt
