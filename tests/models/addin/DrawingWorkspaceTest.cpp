/*
 * Reads whole workspaces and charting contexts whose drawings and templates include ones that do
 * not read, and checks that everything writes back as stored. DrawingWorkspace pairs a test
 * workspace with the test registry and hands both out through one environment, which every
 * fromJson call here takes to resolve drawing classes.
 */
#include <gtest/gtest.h>

#include "models/addin/AddinTestSupport.h"
#include "models/user_context/ChartingContext.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContext.h"
#include "models/user_context/UserContextTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

// The workspace of the tests, able to read the test line tool.
struct DrawingWorkspace {
    test::Workspace workspace;
    DrawingCommandRegistry registry = test::testRegistry();
    UserContextEnvironment environment() {
        UserContextEnvironment environment = workspace.environment();
        // The environment points at this object's registry, so it is only valid while this object
        // lives.
        environment.drawingCommands = &registry;
        return environment;
    }
};

TEST(DrawingWorkspace, TheFixtureStillWritesBackTheSameTextItsMadeUpDrawingsKept) {
    const QByteArray text = test::fixtureText(QStringLiteral("user_context.json"));
    ASSERT_FALSE(text.isEmpty());
    DrawingWorkspace drawings;
    UserContextDocumentInfo info;
    auto context = UserContext::fromJson(Json::parse(text.toStdString()), drawings.environment(), &info);
    // The fixture is written with two-space indentation and a final newline, and the written text
    // must match it byte for byte.
    EXPECT_EQ(context->toJson(info).dump(2) + "\n", text.toStdString());

    auto charting = context->findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    // The second charting context of the first view holds the fixture's two made-up drawings.
    const auto& commands = charting->chartingViews[0]->chartingContexts()[1]->drawingContext.commands;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_FALSE(commands[0]->isReadable());
    EXPECT_FALSE(commands[1]->isReadable());
    ASSERT_EQ(charting->templates.size(), 1u);
    EXPECT_FALSE(charting->templates[0]->isReadable());
}

TEST(DrawingWorkspace, DrawingsKeepTheirGoodPropertiesAndUnknownDrawingsStay) {
    test::TempSupportFolder folder;
    DrawingWorkspace drawings;
    auto line = std::make_shared<test::DrawingCommandTestLine>();
    line->interactionStatus = DrawingCommandInteractionStatus::done;
    line->points = {{1704067200000, 98.25}, {1704153600000, 101.5}};
    const Json good = line->toJson();
    Json damaged = good;
    // Text where a number belongs makes that one property fail, not the whole drawing.
    damaged["properties"][2]["value"]["opacity"] = "half";
    const Json unknown{{"className", "DrawingCommandSpiral"}, {"turns", 3}, {"properties", Json::array()}};

    Json chart = test::chartJson("c", "BTCUSDT");
    chart["drawingContext"]["commands"] = {damaged, unknown};
    auto context = ChartingContext::fromJson(chart, drawings.environment());
    const auto& commands = context->drawingContext.commands;
    ASSERT_EQ(commands.size(), 2u);
    ASSERT_TRUE(commands[0]->isReadable());
    // The drawing keeps three of its four properties.
    EXPECT_EQ(commands[0]->properties.size(), 3u);
    EXPECT_FALSE(commands[1]->isReadable());
    EXPECT_TRUE(context->holdsContent());

    Json expected = good;
    // The expected JSON is the good drawing without the property that failed.
    expected["properties"].erase(2);
    const Json written = context->toJson();
    EXPECT_EQ(written["drawingContext"]["commands"][0], expected);
    EXPECT_EQ(written["drawingContext"]["commands"][1], unknown);
    // A second read and write gives the same JSON again.
    EXPECT_EQ(ChartingContext::fromJson(written, drawings.environment())->toJson(), written);

    // The properties read from the workspace announce their changes on its stream.
    commands[0]->properties[0]->notifyPropertyChanged();
    // Properties read through the environment post to the workspace's event stream.
    EXPECT_EQ(drawings.workspace.sink->types(), std::vector<RepositoryEventType>{RepositoryEventType::propertyChanged});
}

TEST(DrawingWorkspace, TemplatesOfTheChartingSectionRoundTrip) {
    DrawingWorkspace drawings;
    auto line = std::make_shared<test::DrawingCommandTestLine>();
    const Json saved = DynamicObjectTemplate::fromDynamicObject(*line, QStringLiteral("Thick"))->toJson();
    // A template whose properties are not a list does not read.
    const Json unread{{"properties", {{"lineColor", 1}}}, {"name", "Old"}, {"targetClassName", "DrawingCommandTestLine"}};

    Json section = ChartingSectionContext().toJson();
    section["templates"] = {unread, saved};
    auto read = ChartingSectionContext::fromJson(section, drawings.environment());
    ASSERT_EQ(read->templates.size(), 2u);
    // Template names match ignoring case, so "THICK" finds "Thick".
    EXPECT_EQ(read->findTemplate(QStringLiteral("DrawingCommandTestLine"), QStringLiteral("THICK")), read->templates[1]);
    // An unreadable template has no name and is never found.
    EXPECT_EQ(read->findTemplate(QStringLiteral("DrawingCommandTestLine"), QStringLiteral("Old")), nullptr);
    // Both templates write back in their stored order.
    EXPECT_EQ(read->toJson()["templates"], (Json{unread, saved}));
}

}  // namespace
}  // namespace zt
