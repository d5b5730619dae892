/*
 * Drives the annotation tools through ToolBench pointer events and checks their points, anchors
 * and finishing. Text, comment and price callout take one click. The text callout and arrow mark
 * take two clicks, each with its own rules for hover, drag and anchors. A last test checks each
 * tool's property names and defaults, case-insensitive lookup, and that a stored property value
 * survives a JSON round trip through the add-in's registry.
 */
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "addin_default/AddInDefault.h"
#include "addin_default/commands/DrawingCommandArrowMark.h"
#include "addin_default/commands/DrawingCommandCallouts.h"
#include "addin_default/commands/DrawingCommandText.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"

namespace zt::test {

namespace {

using P = DrawingPoint;
// Maps a pixel position to the chart point the bench uses, so expectations go through the same
// conversion as the tools.
P at(double x, double y) { return ToolBench::point(x, y); }

// The three tools that a single click finishes.
std::vector<DrawingCommandPtr> singleClickTools(ToolBench& bench) {
    return {bench.tool<DrawingCommandText>(), bench.tool<DrawingCommandComment>(),
            bench.tool<DrawingCommandPriceCallout>()};
}

}  // namespace

TEST(AnnotationToolsTest, OnePointToolsFollowThePointerThenAreMadeByOneClick) {
    ToolBench bench;
    for (const DrawingCommandPtr& tool : singleClickTools(bench)) {
        const std::string name = tool->className().toStdString();
        EXPECT_EQ(tool->anchorPath().type, AnchorPathType::point) << name;
        // Before placement, both hover and a drag move the single point, but no anchors exist yet.
        tool->onHover(bench.pane, 120, 80);
        EXPECT_EQ(tool->points, std::vector<P>{at(120, 80)}) << name;
        tool->onPanUpdate(bench.pane, 130, 90);
        EXPECT_EQ(tool->points, std::vector<P>{at(130, 90)}) << name;
        EXPECT_TRUE(tool->anchorPath().points.empty()) << name;
        // The click finishes the tool and fixes its point and its one anchor.
        bench.presses(*tool, {{140, 100}});
        EXPECT_EQ(tool->interactionStatus, DrawingCommandInteractionStatus::done) << name;
        EXPECT_EQ(tool->points, std::vector<P>{at(140, 100)}) << name;
        EXPECT_EQ(bench.anchorPoints(*tool), std::vector<P>{at(140, 100)}) << name;
        EXPECT_EQ(bench.chart->mouseCursor, Qt::CrossCursor);
        // Finished: a second click and hovers change nothing.
        bench.presses(*tool, {{10, 10}});
        tool->onHover(bench.pane, 10, 10);
        EXPECT_EQ(tool->points, std::vector<P>{at(140, 100)}) << name;
        EXPECT_EQ(tool->anchorPath().points.size(), 1u) << name;
    }
    // One action per finished tool.
    EXPECT_EQ(bench.chart->actions.size(), 3u);
}

TEST(AnnotationToolsTest, TheOneAnchorMovesTheOnlyPointAndAStrangerMovesNothing) {
    ToolBench bench;
    for (const DrawingCommandPtr& tool : singleClickTools(bench)) {
        bench.presses(*tool, {{140, 100}});
        // Moving the tool's own anchor moves its only point, and the anchor with it.
        tool->onAnchorPointMoved(bench.pane, *tool->anchorPath().points[0], 300, 200);
        EXPECT_EQ(tool->points, std::vector<P>{at(300, 200)});
        EXPECT_EQ(bench.anchorPoints(*tool), std::vector<P>{at(300, 200)});
        // A default-made AnchorPoint is not in the tool's path, so nothing moves.
        AnchorPoint stranger;
        tool->onAnchorPointMoved(bench.pane, stranger, 5, 5);
        EXPECT_EQ(tool->points, std::vector<P>{at(300, 200)});
    }
}

TEST(AnnotationToolsTest, TheTextCalloutKeepsItsBoxAnchorUntilTheSecondClick) {
    ToolBench bench;
    auto callout = bench.tool<DrawingCommandTextCallout>();
    EXPECT_EQ(callout->anchorPath().type, AnchorPathType::point);
    // The first click sets both points, the second being the box position.
    bench.presses(*callout, {{100, 300}});
    EXPECT_EQ(callout->points, (std::vector<P>{at(100, 300), at(100, 300)}));
    EXPECT_EQ(bench.anchorPoints(*callout), (std::vector<P>{at(100, 300), at(100, 300)}));
    // Hover moves point 1, but its anchor stays at the first click until the second click.
    callout->onHover(bench.pane, 250, 120);
    EXPECT_EQ(callout->points, (std::vector<P>{at(100, 300), at(250, 120)}));
    EXPECT_EQ(bench.anchorPoints(*callout)[1], at(100, 300));
    bench.presses(*callout, {{260, 110}});
    ASSERT_EQ(callout->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*callout), (std::vector<P>{at(100, 300), at(260, 110)}));
    // One action for the finished callout.
    EXPECT_EQ(bench.chart->actions.size(), 1u);

    // Each anchor moves its own point only.
    callout->onAnchorPointMoved(bench.pane, *callout->anchorPath().points[0], 90, 310);
    callout->onAnchorPointMoved(bench.pane, *callout->anchorPath().points[1], 280, 100);
    EXPECT_EQ(callout->points, (std::vector<P>{at(90, 310), at(280, 100)}));
    EXPECT_EQ(bench.anchorPoints(*callout), callout->points);
}

TEST(AnnotationToolsTest, TheArrowMarkFollowsOnHoverOnlyAndMovesItsHeadAlone) {
    ToolBench bench;
    auto arrow = bench.tool<DrawingCommandArrowMark>();
    EXPECT_EQ(arrow->anchorPath().type, AnchorPathType::linear);
    // Before the first click, points holds one default point, and hover leaves it unchanged.
    arrow->onHover(bench.pane, 50, 50);  // one point: ignored
    EXPECT_EQ(arrow->points, std::vector<P>{P{}});
    bench.presses(*arrow, {{100, 200}});
    EXPECT_EQ(arrow->points, (std::vector<P>{at(100, 200), at(100, 200)}));
    // While the arrow is being drawn, only hover moves the tip.
    arrow->onPanUpdate(bench.pane, 150, 150);  // a drag does not move the tip
    EXPECT_EQ(arrow->points[1], at(100, 200));
    arrow->onHover(bench.pane, 200, 150);
    EXPECT_EQ(arrow->points[1], at(200, 150));
    bench.presses(*arrow, {{220, 140}});
    ASSERT_EQ(arrow->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_EQ(bench.anchorPoints(*arrow), (std::vector<P>{at(100, 200), at(220, 140)}));
    // A click after finishing leaves the tip where it was.
    bench.presses(*arrow, {{5, 5}});
    EXPECT_EQ(arrow->points[1], at(220, 140));

    // Anchor 1 moves the head alone; the tail stays at (100, 200).
    arrow->onAnchorPointMoved(bench.pane, *arrow->anchorPath().points[1], 300, 100);
    EXPECT_EQ(arrow->points, (std::vector<P>{at(100, 200), at(300, 100)}));
    EXPECT_EQ(bench.anchorPoints(*arrow), arrow->points);
    AnchorPoint stranger;
    arrow->onAnchorPointMoved(bench.pane, stranger, 5, 5);
    EXPECT_EQ(arrow->points, (std::vector<P>{at(100, 200), at(300, 100)}));
}

TEST(AnnotationToolsTest, DefaultsServeNewDrawingsAndStoredOnesKeepTheirOwn) {
    const auto text = std::make_shared<DrawingCommandText>();
    const auto comment = std::make_shared<DrawingCommandComment>();
    const auto callout = std::make_shared<DrawingCommandTextCallout>();
    const auto price = std::make_shared<DrawingCommandPriceCallout>();
    const auto arrow = std::make_shared<DrawingCommandArrowMark>();
    struct Case {
        DrawingCommandPtr tool;
        QStringList names;
    };
    // Property names in declared order for each tool.
    for (const Case& c : {Case{text, {"Text"}}, Case{comment, {"Text", "Background"}},
                          Case{price, {"Line", "Text style", "Background"}},
                          Case{callout, {"Line", "Text", "Background"}}, Case{arrow, {"Arrow", "Background"}}}) {
        QStringList names;
        for (const auto& p : c.tool->properties) names << p->name;
        EXPECT_EQ(names, c.names) << c.tool->className().toStdString();
    }
    // Names are found whatever their case.
    EXPECT_EQ(text->findValue<TextValue>("text")->alignH, TextHAlignValue::left);
    EXPECT_EQ(text->findValue<TextValue>("TEXT")->text, "Text...");
    EXPECT_EQ(comment->findValue<TextValue>("text")->alignH, TextHAlignValue::center);
    EXPECT_EQ(callout->findValue<TextValue>("text")->alignH, TextHAlignValue::center);
    // The comment's background defaults to half transparent, the arrow's to opaque.
    EXPECT_DOUBLE_EQ(comment->findValue<RGBAColorValue>("background")->color.a, 0.5);
    EXPECT_DOUBLE_EQ(arrow->findValue<RGBAColorValue>("background")->color.a, 1);
    EXPECT_EQ(price->findValue<TextStyleValue>("text style")->alignH, TextHAlignValue::center);

    // A stored text aligned right reads back aligned right.
    DrawingCommandRegistry registry;
    AddInDefault().registerDrawingCommands(registry);
    text->findValue<TextValue>("Text")->alignH = TextHAlignValue::right;
    text->points = {DrawingPoint{1000, 12.5}};
    // Reads back through a registry filled by the add-in; the stored alignment replaces the
    // default, and no second Text property is added.
    const auto read = DrawingCommand::fromJson(text->toJson(), registry);
    EXPECT_EQ(read->className(), "DrawingCommandText");
    EXPECT_EQ(read->findValue<TextValue>("text")->alignH, TextHAlignValue::right);
    EXPECT_EQ(read->properties.size(), 1u);
}

}  // namespace zt::test
