/*
 * Tests the JSON forms of one indicator context and of a list of them. The current form holds a
 * properties list and "isVisible". An interim form holds "visible" and a properties map, and it is
 * read and written back in the current form. Properties that fail are dropped one by one, required
 * keys that fail throw, and a list skips contexts that do not read while keeping the order of the
 * rest. colourProperty and partForm build the stored forms.
 */
#include <gtest/gtest.h>

#include "core/json/JSonSupport.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/user_context/IndicatorsContext.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

// The description is a text holding two quote characters, kept verbatim so that the round trip
// compares equal.
Json colourProperty(const char* name, std::uint32_t argb) {
    return Json{{"name", name},          {"group", "style"},
                {"subGroup", ""},        {"description", "\"\""},
                {"valueClassName", "RGBAColorValue"}, {"value", {{"color", argb}}}};
}

// The keys are listed in the order toJson writes them, since the tests compare dumps.
Json partForm(Json properties, bool visible) {
    return Json{{"properties", std::move(properties)}, {"key", "k-1"}, {"author", "me"},
                {"name", "RSI"}, {"version", "2.1"}, {"isVisible", visible}};
}

TEST(IndicatorContext, ANewContextIsVisibleWithoutPropertiesAndWritesThePartOrder) {
    IndicatorContext context(QStringLiteral("k-1"), QStringLiteral("me"), QStringLiteral("RSI"), QStringLiteral("2.1"));
    EXPECT_TRUE(context.isVisible);
    EXPECT_TRUE(context.properties.empty());
    // A context built from its four texts writes an empty properties list and a true isVisible.
    EXPECT_EQ(context.toJson().dump(), partForm(Json::array(), true).dump());
}

TEST(IndicatorContext, ThePartFormRoundTripsWithItsPropertiesAndVisibility) {
    const Json stored = partForm(Json::array({colourProperty("Up", 0xFF4CAF50)}), false);
    auto context = IndicatorContext::fromJson(stored);
    EXPECT_FALSE(context->isVisible);
    ASSERT_EQ(context->properties.size(), 1u);
    EXPECT_EQ(context->properties[0]->name, QStringLiteral("Up"));
    // The lowercase "up" is expected to find the property named "Up".
    ASSERT_TRUE(context->findValue<RGBAColorValue>(QStringLiteral("up")));
    EXPECT_EQ(context->toJson().dump(), stored.dump());
}

TEST(IndicatorContext, PropertiesAreTolerantOneByOneAndAsAList) {
    test::TempSupportFolder home;
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::vector<QString> names;
    };
    // A missing list and a map, the form written by earlier builds, both give no properties
    // without failing the context. In the list case, B lacks its fields and is dropped, while A
    // and C keep their order.
    const Case cases[] = {
        {"missing list", [](Json& c) { c.erase("properties"); }, {}},
        {"a map, as earlier builds wrote", [](Json& c) { c["properties"] = Json{{"color", Json::object()}}; }, {}},
        {"one unreadable property",
         [](Json& c) { c["properties"] = Json::array({colourProperty("A", 1), Json{{"name", "B"}}, colourProperty("C", 2)}); },
         {QStringLiteral("A"), QStringLiteral("C")}},
    };
    for (const Case& c : cases) {
        Json stored = partForm(Json::array(), true);
        c.change(stored);
        auto context = IndicatorContext::fromJson(stored);
        std::vector<QString> names;
        for (const auto& property : context->properties) names.push_back(property->name);
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(context->key, QStringLiteral("k-1")) << c.name;
    }
    // The dropped properties leave a serialization error in the log instead of failing the
    // context.
    EXPECT_TRUE(home.logText().contains(QStringLiteral("Json serialization error")));
}

TEST(IndicatorContext, TheInterimFormReadsItsVisibilityAndWritesBackInThePartForm) {
    test::TempSupportFolder home;
    for (bool visible : {true, false}) {
        const Json interim{{"key", "k-1"}, {"author", "me"}, {"name", "RSI"}, {"version", "2.1"},
                           {"visible", visible}, {"properties", Json::object()}};
        auto context = IndicatorContext::fromJson(interim);
        EXPECT_EQ(context->isVisible, visible);
        // The interim map of properties is not carried over, so the form written back has an empty
        // list.
        EXPECT_EQ(context->toJson().dump(), partForm(Json::array(), visible).dump());
    }
    // "isVisible" wins over a stale "visible".
    Json both = partForm(Json::array(), false);
    both["visible"] = true;
    // When both keys are present, isVisible is read and visible is ignored.
    EXPECT_FALSE(IndicatorContext::fromJson(both)->isVisible);
}

TEST(IndicatorContext, RequiredKeysFailTheContext) {
    test::TempSupportFolder home;
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
    };
    // Each case must throw JsonFieldError, including no visibility under either key and an interim
    // visible of 1 instead of a boolean.
    const Case cases[] = {
        {"no key", [](Json& c) { c.erase("key"); }},
        {"author not text", [](Json& c) { c["author"] = 3; }},
        {"no name", [](Json& c) { c.erase("name"); }},
        {"version null", [](Json& c) { c["version"] = nullptr; }},
        {"no visibility at all", [](Json& c) { c.erase("isVisible"); }},
        {"visibility not a boolean", [](Json& c) { c["isVisible"] = "true"; }},
        {"interim visibility not a boolean", [](Json& c) { c.erase("isVisible"); c["visible"] = 1; }},
        {"not a map", [](Json& c) { c = Json::array(); }},
    };
    for (const Case& c : cases) {
        Json stored = partForm(Json::array(), true);
        c.change(stored);
        EXPECT_THROW(IndicatorContext::fromJson(stored), JsonFieldError) << c.name;
    }
}

TEST(IndicatorsContext, AContextThatDoesNotReadIsSkippedAndTheOthersKeepTheirOrder) {
    test::TempSupportFolder home;
    Json second = partForm(Json::array(), true);
    second["key"] = "k-2";
    // The middle context has only a key, so it fails and is skipped, while k-1 and k-2 keep their
    // order.
    const Json stored{{"contexts", Json::array({partForm(Json::array(), true), Json{{"key", "broken"}}, second})}};
    const IndicatorsContext indicators = IndicatorsContext::fromJson(stored);
    ASSERT_EQ(indicators.contexts.size(), 2u);
    EXPECT_EQ(indicators.contexts[0]->key, QStringLiteral("k-1"));
    EXPECT_EQ(indicators.contexts[1]->key, QStringLiteral("k-2"));
    // A list object without "contexts" throws instead of giving an empty list.
    EXPECT_THROW(IndicatorsContext::fromJson(Json::object()), JsonFieldError);
}

}  // namespace
}  // namespace zt
