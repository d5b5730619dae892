/*
 * Tests how a drawing command is written to and read from JSON, and how DrawingContext holds a
 * list of them. A drawing that reads fully must write back its exact text, and a single bad
 * property, point or handle is dropped with a log line. A drawing that does not read as a whole
 * makes fromJson throw, while readOrKeep keeps it as an unreadable command that writes back what
 * was stored. The registry from test::testRegistry supplies the test line class, which reading
 * looks up by className.
 */
#include <gtest/gtest.h>

#include "models/addin/AddinTestSupport.h"
#include "models/addin/drawing/DrawingContext.h"
#include "models/addin/drawing/UnreadDrawingCommand.h"
#include "models/user_context/UserContextTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::DrawingCommandTestLine;

// A finished two-point line in an indicator pane, its second handle grabbed.
const char* storedLine =
    R"({"properties":[],"className":"DrawingCommandTestLine","interactionStatus":"done","isLocked":true,"isVisible":false,)"
    R"("points":[{"time":1704067200000,"price":98.25},{"time":1704153600000,"price":101.0}],)"
    R"("anchorPath":{"type":"circle","points":[{"time":1704067200000,"price":98.25,"status":"none","type":"none"},)"
    R"({"time":1704153600000,"price":101.0,"status":"grabbed","type":"vertical"}]},"indicatorKey":"rsi-1"})";

// The registry is built on the first call and shared by every later call; DrawingCommand::fromJson
// throws JsonFieldError when the drawing does not read.
DrawingCommandPtr read(const Json& map) {
    static const DrawingCommandRegistry registry = test::testRegistry();
    return DrawingCommand::fromJson(map, registry);
}

TEST(DrawingCommandJson, ADrawingWritesItsKeysInOrderAndReadsBackExactly) {
    DrawingCommandPtr line = read(Json::parse(storedLine));
    // Comparing dumped text rather than parsed values checks key order and number formatting as
    // well as content.
    EXPECT_EQ(line->toJson().dump(), storedLine);

    EXPECT_TRUE(line->properties.empty()) << "a stored drawing has exactly the stored properties";
    EXPECT_EQ(line->interactionStatus, DrawingCommandInteractionStatus::done);
    EXPECT_TRUE(line->isLocked());
    EXPECT_FALSE(line->isVisible());
    ASSERT_EQ(line->points.size(), 2u);
    EXPECT_EQ(line->points[1], (DrawingPoint{1704153600000, 101.0}));
    EXPECT_EQ(line->anchorPath().type, AnchorPathType::circle);
    EXPECT_EQ(line->anchorPath().status, AnchorPathStatus::none);
    ASSERT_EQ(line->anchorPath().points.size(), 2u);
    EXPECT_EQ(line->anchorPath().points[1]->status, AnchorPointStatus::grabbed);
    EXPECT_EQ(line->anchorPath().points[1]->type, AnchorPointType::vertical);
    // The anchor path read back refers to the drawing that owns it.
    EXPECT_EQ(&line->anchorPath().command(), line.get());
    EXPECT_EQ(line->indicatorKey, std::optional<QString>(QStringLiteral("rsi-1")));
    // Neither is stored, so a drawing just read has no snapshot and no sub-window.
    EXPECT_FALSE(line->snapshot());
    EXPECT_FALSE(line->subWindowAssociated());

    // A new tool with its default properties and an unset point.
    auto fresh = std::make_shared<DrawingCommandTestLine>();
    const Json written = fresh->toJson();
    std::vector<std::string> keys;
    // Collects the keys in the order the written object iterates them, which the test expects to
    // be the order toJson wrote them.
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"properties", "className", "interactionStatus", "isLocked", "isVisible",
                                              "points", "anchorPath", "indicatorKey"}));
    // An unset point is written with time -1 and a null price.
    EXPECT_EQ(written["points"].dump(), R"([{"time":-1,"price":null}])") << "an unset price has no JSON number";
    DrawingCommandPtr again = read(written);
    EXPECT_EQ(again->toJson(), written);
    // A new tool starts in progress, and that status survives the round trip.
    EXPECT_EQ(again->interactionStatus, DrawingCommandInteractionStatus::inprogress);
    EXPECT_EQ(again->points[0], DrawingPoint{}) << "read back unset";
}

TEST(DrawingCommandJson, InteractionStatusDefaultsToDone) {
    test::TempSupportFolder folder;
    struct Case {
        std::function<void(Json&)> change;
        DrawingCommandInteractionStatus expected;
    };
    const Case cases[] = {
        {[](Json& d) { d.erase("interactionStatus"); }, DrawingCommandInteractionStatus::done},
        {[](Json& d) { d["interactionStatus"] = "inprogress"; }, DrawingCommandInteractionStatus::inprogress},
        {[](Json& d) { d["interactionStatus"] = "paused"; }, DrawingCommandInteractionStatus::done},
    };
    for (const Case& c : cases) {
        Json stored = Json::parse(storedLine);
        c.change(stored);
        EXPECT_EQ(read(stored)->interactionStatus, c.expected) << stored["interactionStatus"];
    }
}

TEST(DrawingCommandJson, OneBadPropertyPointOrHandleIsSkippedTheRestKept) {
    test::TempSupportFolder folder;
    Json stored = DrawingCommandTestLine().toJson();
    // Damages property 1 of four; properties[2] holds the opacity, so after the drop Opacity moves
    // to index 1.
    stored["properties"][1]["value"] = Json::object();  // the background loses its colour
    // The middle point has no time and is skipped, leaving the first and last points.
    stored["points"] = {{{"time", 1}, {"price", 2.0}}, {{"price", 3.0}}, {{"time", 4}, {"price", 5.0}}};
    // The first handle's status "held" does not read, so only the handle at time 4 is kept.
    stored["anchorPath"]["points"] = {{{"time", 1}, {"price", 2.0}, {"status", "held"}, {"type", "none"}},
                                      {{"time", 4}, {"price", 5.0}, {"status", "none"}, {"type", "none"}}};
    DrawingCommandPtr line = read(stored);
    ASSERT_EQ(line->properties.size(), 3u);
    EXPECT_EQ(line->properties[1]->name, QStringLiteral("Opacity"));
    EXPECT_EQ(line->points, (std::vector<DrawingPoint>{{1, 2.0}, {4, 5.0}}));
    ASSERT_EQ(line->anchorPath().points.size(), 1u);
    EXPECT_EQ(line->anchorPath().points[0]->time, 4);
    // One log line for each of the three skipped items.
    EXPECT_EQ(folder.logText().count(QStringLiteral("Json serialization error")), 3);
}

TEST(DrawingCommandJson, ADrawingThatDoesNotReadIsKeptAsStored) {
    test::TempSupportFolder folder;
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
    };
    const Case cases[] = {
        {"an unknown class", [](Json& d) { d["className"] = "DrawingCommandSpiral"; }},
        {"no class", [](Json& d) { d.erase("className"); }},
        {"no lock flag", [](Json& d) { d.erase("isLocked"); }},
        {"a visibility that is not a boolean", [](Json& d) { d["isVisible"] = "yes"; }},
        {"no anchor path", [](Json& d) { d.erase("anchorPath"); }},
        {"points that are not a list", [](Json& d) { d["points"] = Json::object(); }},
        {"properties that are not a list", [](Json& d) { d["properties"] = Json::object(); }},
        {"handles that are not a list", [](Json& d) { d["anchorPath"]["points"] = 3; }},
        {"a key that is not text", [](Json& d) { d["indicatorKey"] = 7; }},
        {"not an object", [](Json& d) { d = Json::array(); }},
    };
    const DrawingCommandRegistry registry = test::testRegistry();
    for (const Case& c : cases) {
        Json stored = Json::parse(storedLine);
        c.damage(stored);
        // Every damage makes the strict reader throw, while readOrKeep still returns a command.
        EXPECT_THROW(DrawingCommand::fromJson(stored, registry), JsonFieldError) << c.name;
        DrawingCommandPtr kept = DrawingCommand::readOrKeep(stored, &registry);
        EXPECT_FALSE(kept->isReadable()) << c.name;
        // An unreadable command answers an empty class name, which matches no painter's
        // commandClassName.
        EXPECT_EQ(kept->className(), QString()) << "no painter finds it: " << c.name;
        // It writes back exactly the damaged JSON it was given.
        EXPECT_EQ(kept->toJson(), stored) << c.name;
    }
    auto unknown = std::dynamic_pointer_cast<UnreadDrawingCommand>(
        DrawingCommand::readOrKeep(Json{{"className", "DrawingCommandSpiral"}}, &registry));
    EXPECT_EQ(unknown->storedClassName(), QStringLiteral("DrawingCommandSpiral"));
    // An unknown class is named in the log.
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("The drawing \"DrawingCommandSpiral\" is kept as stored")));

    // Without a registry nothing can be read, and everything is kept.
    EXPECT_FALSE(DrawingCommand::readOrKeep(Json::parse(storedLine), nullptr)->isReadable());
}

TEST(DrawingContext, ReadsAndWritesItsDrawingsAndFindsTheSelection) {
    const DrawingCommandRegistry registry = test::testRegistry();
    DrawingContext empty = DrawingContext::fromJson(Json::parse(R"({"commands":[]})"), &registry);
    EXPECT_TRUE(empty.commands.empty());
    EXPECT_EQ(empty.toJson().dump(), R"({"commands":[]})");

    const Json unknown = Json{{"className", "DrawingCommandSpiral"}, {"turns", 3}};
    DrawingContext context = DrawingContext::fromJson(
        Json{{"commands", {Json::parse(storedLine), unknown, Json::parse(storedLine)}}}, &registry);
    ASSERT_EQ(context.commands.size(), 3u);
    // The unreadable middle drawing stays in its place, so the list writes back in the same order.
    EXPECT_EQ(context.toJson(), (Json{{"commands", {Json::parse(storedLine), unknown, Json::parse(storedLine)}}}));

    EXPECT_TRUE(context.findSelection().empty());
    context.commands[2]->anchorPath().status = AnchorPathStatus::selected;
    context.commands[0]->anchorPath().status = AnchorPathStatus::selected;
    context.commands[1]->anchorPath().status = AnchorPathStatus::selected;  // never selectable
    // findSelection lists selected drawings in list order, not the order in which they were
    // selected, and leaves out the unreadable one even though its path status was set.
    EXPECT_EQ(context.findSelection(), (std::vector<DrawingCommandPtr>{context.commands[0], context.commands[2]}));
}

}  // namespace
}  // namespace zt
