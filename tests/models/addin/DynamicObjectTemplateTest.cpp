/*
 * Tests DynamicObjectTemplate, which copies a drawing's property values under a name and target
 * class and applies them to other objects by property name. Applying copies only the values whose
 * name and kind match, keeps the target's own set of properties, names and groups, and sends one
 * change notice to the target's event sink. Templates that do not read are kept as stored and do
 * nothing when applied.
 */
#include <gtest/gtest.h>

#include "models/addin/AddinTestSupport.h"
#include "models/addin/dynamic/DynamicObjectTemplate.h"
#include "models/user_context/UserContextTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::DrawingCommandTestLine;

// Both helpers require the object to hold a property of that name and kind; findValue gives
// nullptr otherwise, and that pointer would be dereferenced.
double opacityOf(const DynamicObject& object) { return object.findValue<OpacityValue>(QStringLiteral("Opacity"))->opacity; }
int thicknessOf(const DynamicObject& object) { return object.findValue<BorderValue>(QStringLiteral("Border"))->thickness; }

TEST(DynamicObjectTemplate, AppliedTemplatesAndTheirSourcesStayIndependent) {
    auto source = std::make_shared<DrawingCommandTestLine>();
    source->findValue<OpacityValue>(QStringLiteral("Opacity"))->opacity = 0.3;
    source->findValue<BorderValue>(QStringLiteral("Border"))->thickness = 3;

    auto saved = DynamicObjectTemplate::fromDynamicObject(*source, QStringLiteral("Thick"));
    EXPECT_EQ(saved->name(), QStringLiteral("Thick"));
    EXPECT_EQ(saved->targetClassName(), QStringLiteral("DrawingCommandTestLine"));
    // The template holds one copy for each property of the source.
    ASSERT_EQ(saved->properties.size(), source->properties.size());
    EXPECT_EQ(saved->properties[3]->name, QStringLiteral("Border"));
    EXPECT_EQ(saved->properties[3]->subGroup, QString()) << "copies have no sub-group";

    auto target = std::make_shared<DrawingCommandTestLine>();
    // Applying copies the values, so the target now reads 0.3 and 3.
    saved->apply(*target);
    EXPECT_EQ(opacityOf(*target), 0.3);
    EXPECT_EQ(thicknessOf(*target), 3);
    EXPECT_EQ(target->findProperty(QStringLiteral("Border"))->subGroup, QStringLiteral("box"))
        << "the drawing's names, groups and descriptions stay";

    source->findValue<BorderValue>(QStringLiteral("Border"))->thickness = 7;
    target->findValue<OpacityValue>(QStringLiteral("Opacity"))->opacity = 0.9;
    // Each of the three holds its own values: changing the source's border or the target's opacity
    // reaches neither of the others.
    EXPECT_EQ(thicknessOf(*target), 3);
    EXPECT_EQ(thicknessOf(*saved), 3);
    EXPECT_EQ(opacityOf(*saved), 0.3);
    EXPECT_EQ(opacityOf(*source), 0.3);
}

TEST(DynamicObjectTemplate, AppliesByNameIgnoringCaseWithOneChangeNotice) {
    test::TempSupportFolder folder;
    auto events = std::make_shared<test::RecordingSink>();
    auto target = std::make_shared<DrawingCommandTestLine>();
    target->setEventSink(events);

    DynamicObjectTemplate saved(QStringLiteral("Mixed"), QStringLiteral("DrawingCommandTestLine"));
    // These names differ in case from the target's "Border" and "Opacity" yet still match.
    saved.addProperty(QStringLiteral("border"), std::make_shared<BorderValue>(5, kWhiteColor), "", "");
    saved.addProperty(QStringLiteral("OPACITY"), std::make_shared<OpacityValue>(0.1), "", "");
    // The target's Line holds a LineValue, so this TextValue is skipped with a log line.
    saved.addProperty(QStringLiteral("Line"), std::make_shared<TextValue>(QStringLiteral("not a line")), "", "");
    // No property of this name exists and none is added, so the target keeps its four.
    saved.addProperty(QStringLiteral("Missing"), std::make_shared<BoolValue>(true), "", "");
    saved.apply(*target);

    EXPECT_EQ(thicknessOf(*target), 5);
    EXPECT_EQ(opacityOf(*target), 0.1);
    EXPECT_EQ(target->findProperty(QStringLiteral("Line"))->value()->className(), QStringLiteral("LineValue"))
        << "a value of another kind is skipped";
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("The template value of Line is a TextValue, not a LineValue")));
    EXPECT_EQ(target->properties.size(), 4u);
    // All the changes arrive in one propertyChanged event.
    ASSERT_EQ(events->types(), std::vector<RepositoryEventType>{RepositoryEventType::propertyChanged});

    // Nothing in common still announces once; an object without properties announces nothing.
    DynamicObjectTemplate()
        .apply(*target);
    EXPECT_EQ(events->events.size(), 2u);
    DynamicObject bare;
    // The bare object has no properties and posts nothing to this sink.
    saved.apply(bare);
    EXPECT_EQ(events->events.size(), 2u);
}

TEST(DynamicObjectTemplate, JsonAndTemplatesThatDoNotRead) {
    test::TempSupportFolder folder;
    auto source = std::make_shared<DrawingCommandTestLine>();
    const Json written = DynamicObjectTemplate::fromDynamicObject(*source, QStringLiteral("Thick"))->toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"properties", "name", "targetClassName"}));
    auto back = DynamicObjectTemplate::fromJson(written);
    EXPECT_EQ(back->toJson().dump(), written.dump());
    EXPECT_TRUE(back->isReadable());

    // One property that does not read is dropped, the template kept.
    Json damaged = written;
    // ColorValue is not a kind that reads, so this property is dropped and three of the four
    // remain.
    damaged["properties"][0]["valueClassName"] = "ColorValue";
    EXPECT_EQ(DynamicObjectTemplate::readOrKeep(damaged)->properties.size(), 3u);

    // A template that does not read is kept as stored and takes part in nothing.
    const Json unread[] = {Json{{"properties", {{"lineColor", 1}}}, {"name", "Rouge"}, {"targetClassName", "T"}},
                           Json{{"properties", Json::array()}, {"targetClassName", "T"}}, Json("text")};
    for (const Json& stored : unread) {
        auto kept = DynamicObjectTemplate::readOrKeep(stored);
        EXPECT_FALSE(kept->isReadable());
        EXPECT_EQ(kept->toJson(), stored);
        EXPECT_EQ(kept->name(), QString());
        EXPECT_EQ(kept->targetClassName(), QString());
        kept->apply(*source);
    }
    // 0.5 is the test line's own opacity, so none of the unreadable templates changed it.
    EXPECT_EQ(opacityOf(*source), 0.5);
}

}  // namespace
}  // namespace zt
