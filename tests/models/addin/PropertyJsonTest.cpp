/*
 * Tests the JSON form of Property and its value kinds, and how DynamicObject reads, finds and
 * copies properties. A property stores its name, groups, description, value class name and a value
 * object whose fields depend on the kind. Descriptions and texts are stored as JSON-encoded text
 * inside a string, and integers, reals and their bounds are stored as text. A property whose
 * fields do not fit its kind throws JsonFieldError; a DynamicObject reading a list skips such a
 * property and logs it. Lookup is by name, ignoring case, with the kind checked.
 */
#include <gtest/gtest.h>

#include "core/drawing/ColorExtensions.h"
#include "models/addin/dynamic/DynamicObject.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/addin/AddinTestSupport.h"
#include "models/user_context/UserContextTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

// Parses the text and reads one property; it throws JsonFieldError when the property does not
// read.
PropertyPtr read(const char* text) { return Property::fromJson(Json::parse(text)); }

// Stored properties that write back to the very same text and read back equal.
TEST(PropertyJson, StoredFormsWriteBackByteIdentical) {
    // Each entry is the exact text toJson must produce, with its keys in that order.
    const char* cases[] = {
        // A text with its style, as stored by the text tools.
        R"({"name":"Text","group":"style","subGroup":"","description":"\"Some textual content, with position and style attributes.\"","valueClassName":"TextValue","value":{"alignH":"center","alignV":"middle","color":4294967295,"fontSize":14.0,"text":"\"\""}})",
        R"({"name":"Text style","group":"style","subGroup":"","description":"\"\"","valueClassName":"TextBasicStyleValue","value":{"color":4278190080,"fontSize":14.0}})",
        R"({"name":"Align","group":"style","subGroup":"","description":"\"\"","valueClassName":"TextStyleValue","value":{"alignH":"right","alignV":"bottom","color":4294967295,"fontSize":11.5}})",
        R"({"name":"Background","group":"style","subGroup":"","description":"\"Fill.\"","valueClassName":"RGBColorValue","value":{"color":1122867}})",
        R"({"name":"Tint","group":"style","subGroup":"","description":"\"\"","valueClassName":"RGBAColorValue","value":{"color":2164195328}})",
        R"({"name":"Opacity","group":"style","subGroup":"","description":"\"\"","valueClassName":"OpacityValue","value":{"opacity":0.3}})",
        R"({"name":"Border","group":"style","subGroup":"box","description":"\"\"","valueClassName":"BorderValue","value":{"thickness":3,"color":4278190080}})",
        R"({"name":"Line","group":"style","subGroup":"","description":"\"\"","valueClassName":"LineValue","value":{"thickness":2,"color":4280391411,"startArrowType":"none","endArrowType":"full"}})",
        R"({"name":"Kind","group":"settings","subGroup":"","description":"\"Average.\"","valueClassName":"OptionsValue","value":{"value":"\"ema\"","options":"[\"sma\",\"ema\"]"}})",
        R"({"name":"Length","group":"settings","subGroup":"","description":"\"\"","valueClassName":"IntValue","value":{"number":"14","min":"null","max":"null"}})",
        R"({"name":"Offset","group":"settings","subGroup":"","description":"\"\"","valueClassName":"IntValue","value":{"number":"-3","min":"-10","max":"10"}})",
        R"({"name":"Factor","group":"settings","subGroup":"","description":"\"\"","valueClassName":"DoubleValue","value":{"number":"2.5","min":"0.0","max":"null"}})",
        R"({"name":"Level","group":"settings","subGroup":"levels","description":"\"\"","valueClassName":"PercentageValue","value":{"number":"61.8","min":"null","max":"100.0"}})",
        R"({"name":"Show","group":"options","subGroup":"","description":"\"\"","valueClassName":"BoolValue","value":{"value":"true"}})",
        R"({"name":"Note","group":"","subGroup":"","description":"\"Say \\\"hi\\\"\\nà 110\"","valueClassName":"StringValue","value":{"text":"\"Sortie \\\"prudente\\\"\\nà 110\""}})",
        R"({"name":"Icon","group":"style","subGroup":"","description":"\"Icon to display.\"","valueClassName":"IconValue","value":{"codePoint":59512,"fontFamily":"MaterialIcons","fontPackage":null,"matchTextDirection":false}})",
    };
    for (const char* text : cases) {
        PropertyPtr property = read(text);
        const std::string written = property->toJson().dump();
        // Written text is compared byte for byte, so escapes and number formatting must match the
        // stored form.
        EXPECT_EQ(written, text);
        PropertyPtr again = Property::fromJson(Json::parse(written));
        // Reading the written text again must give an equal value, name and description.
        EXPECT_TRUE(again->value()->equals(*property->value())) << text;
        EXPECT_EQ(again->name, property->name);
        EXPECT_EQ(again->description, property->description);
    }
}

TEST(PropertyJson, ReadsTheFieldsOfEachForm) {
    // The description and the texts are decoded from their JSON text.
    auto note = read(R"({"name":"Note","group":"","description":"\"Say \\\"hi\\\"\"","valueClassName":"StringValue","value":{"text":"\"a\\nb\""}})");
    // The stored description is the JSON text of a quoted string, so reading decodes it once.
    EXPECT_EQ(note->description, QStringLiteral("Say \"hi\""));
    EXPECT_EQ(note->valueAs<StringValue>()->text, QStringLiteral("a\nb"));
    EXPECT_EQ(note->subGroup, QString()) << "an absent sub-group reads as \"\"";

    // A real reads from a number and from its text; a bound "null" is no bound.
    for (const char* number : {R"(2.5)", R"("2.5")"}) {
        // The number is given once bare and once as text; both read as 2.5, while the bound "null"
        // reads as no bound and the bare max 1 reads as 1.0.
        auto factor = read((std::string(R"({"name":"F","group":"","subGroup":"","description":"\"\"","valueClassName":"DoubleValue","value":{"number":)") +
                            number + R"(,"min":"null","max":1}})").c_str());
        auto value = factor->valueAs<DoubleValue>();
        EXPECT_EQ(value->number, 2.5) << number;
        EXPECT_EQ(value->min, std::nullopt);
        EXPECT_EQ(value->max, std::optional<double>(1.0));
    }
    auto length = read(R"({"name":"L","group":"","subGroup":"","description":"\"\"","valueClassName":"IntValue","value":{"number":"14","min":"null","max":"null"}})");
    // An integer stored as "14" reads as 14, and its "null" bounds read as none.
    EXPECT_EQ(length->valueAs<IntValue>()->number, 14);
    EXPECT_FALSE(length->valueAs<IntValue>()->min.has_value());
    EXPECT_FALSE(length->valueAs<IntValue>()->max.has_value());

    // Only red, green and blue of an RGB colour count: any stored alpha reads as 0.
    auto rgb = read(R"({"name":"B","group":"","subGroup":"","description":"\"\"","valueClassName":"RGBColorValue","value":{"color":4279312947}})");
    EXPECT_EQ(ColorExtensions::toIntValue(rgb->valueAs<RGBColorValue>()->color), 0x00112233u);
    auto rgba = read(R"({"name":"B","group":"","subGroup":"","description":"\"\"","valueClassName":"RGBAColorValue","value":{"color":2164195328}})");
    // An RGBA colour keeps its alpha, so the stored value comes back with all four channels.
    EXPECT_EQ(ColorExtensions::toIntValue(rgba->valueAs<RGBAColorValue>()->color), 0x80FF0000u);

    auto style = read(R"({"name":"S","group":"","subGroup":"","description":"\"\"","valueClassName":"TextBasicStyleValue","value":{"color":0,"fontSize":14.0}})");
    EXPECT_EQ(style->valueAs<TextBasicStyleValue>()->fontSize, 14.0);

    auto kind = read(R"({"name":"K","group":"","subGroup":"","description":"\"\"","valueClassName":"OptionsValue","value":{"value":"\"ema\"","options":"[\"sma\",\"ema\"]"}})");
    // The chosen value and the options are decoded from their JSON text; the options text becomes
    // the list sma, ema.
    EXPECT_EQ(kind->valueAs<OptionsValue>()->value, QStringLiteral("ema"));
    EXPECT_EQ(kind->valueAs<OptionsValue>()->options, (QStringList{QStringLiteral("sma"), QStringLiteral("ema")}));

    auto icon = read(R"({"name":"I","group":"","subGroup":"","description":"\"\"","valueClassName":"IconValue","value":{"codePoint":59512,"fontFamily":null,"fontPackage":"icons","matchTextDirection":true}})");
    const IconGlyph glyph = icon->valueAs<IconValue>()->icon;
    // A null font family reads as no family, while the package and the direction flag read as
    // given.
    EXPECT_EQ(glyph, (IconGlyph{59512, std::nullopt, QStringLiteral("icons"), true}));
}

TEST(PropertyJson, PropertiesThatDoNotRead) {
    // Every case shares this head, so only the value class and the value differ.
    const char* head = R"({"name":"P","group":"","subGroup":"","description":"\"\"",)";
    // Each case fails for one reason: a kind that does not exist, a value that is not JSON text or
    // not the type its kind needs, a real where an integer belongs, a bound that is JSON null
    // instead of the text "null", no number at all, an alignment or arrow name that does not
    // exist, a thickness that is not an integer, an option that is not text, a font family that is
    // neither text nor null, and a string that is not JSON text.
    const char* cases[] = {
        R"("valueClassName":"ColorValue","value":{"color":0}})",                       // not a kind
        R"("valueClassName":"BoolValue","value":{"value":true}})",                     // not JSON text
        R"("valueClassName":"BoolValue","value":{"value":"1"}})",                      // not a boolean
        R"("valueClassName":"IntValue","value":{"number":"1.5","min":"null","max":"null"}})",
        R"("valueClassName":"IntValue","value":{"number":"1","min":null,"max":"null"}})",
        R"("valueClassName":"DoubleValue","value":{"number":"null","min":"null","max":"null"}})",
        R"("valueClassName":"TextStyleValue","value":{"alignH":"centre","alignV":"top","color":0,"fontSize":1.0}})",
        R"("valueClassName":"LineValue","value":{"thickness":1,"color":0,"startArrowType":"none","endArrowType":"arrow"}})",
        R"("valueClassName":"BorderValue","value":{"thickness":1.5,"color":0}})",
        R"("valueClassName":"OptionsValue","value":{"value":"\"a\"","options":"[\"a\",1]"}})",
        R"("valueClassName":"IconValue","value":{"codePoint":1,"fontFamily":3,"fontPackage":null,"matchTextDirection":false}})",
        R"("valueClassName":"StringValue","value":{"text":"plain"}})",
    };
    // Every case must throw rather than read with a default.
    for (const char* tail : cases)
        EXPECT_THROW(read((std::string(head) + tail).c_str()), JsonFieldError) << tail;
    // A description that is not JSON text.
    EXPECT_THROW(read(R"({"name":"P","group":"","description":"Plain.","valueClassName":"BoolValue","value":{"value":"true"}})"),
                 JsonFieldError);
}

TEST(DynamicObject, OnePropertyThatDoesNotReadIsSkippedTheOthersKept) {
    test::TempSupportFolder folder;
    DynamicObject object;
    // The test line's first property serves as the good one.
    const Json good = test::DrawingCommandTestLine().properties[0]->toJson();
    Json bad = good;
    bad["valueClassName"] = "ColorValue";
    // Of good, bad and good, the bad one is dropped and both copies of the good one are kept, so
    // duplicate names are not merged.
    object.readProperties(Json{{"properties", {good, bad, good}}});
    EXPECT_EQ(object.properties.size(), 2u);
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("Json serialization error")));

    // A properties field that is not a list throws, so the caller can keep the object as stored.
    EXPECT_THROW(object.readProperties(Json{{"properties", Json::object()}}), JsonFieldError)
        << "a list that is not a list keeps the object as stored";
    // With no properties key the object ends with none, whatever it held before.
    object.readProperties(Json::object());
    EXPECT_TRUE(object.properties.empty()) << "no list: no properties";
}

TEST(DynamicObject, FindsPropertiesByNameIgnoringCaseAndChecksTheKind) {
    test::TempSupportFolder folder;
    test::DrawingCommandTestLine line;
    // "border" finds the property stored as Border, the test line's fourth.
    EXPECT_EQ(line.findProperty(QStringLiteral("border")), line.properties[3]);
    EXPECT_EQ(line.findProperty(QStringLiteral("Nothing")), nullptr);
    EXPECT_NE(line.findValue<LineValue>(QStringLiteral("LINE")), nullptr);
    // The kind check accepts a subtype: the Line property's LineValue counts as a BorderValue.
    EXPECT_NE(line.findValue<BorderValue>(QStringLiteral("Line")), nullptr) << "a line is a border";
    // Successful lookups log nothing.
    EXPECT_EQ(folder.logText(), QString());

    // Asking for the wrong kind returns nullptr and logs both the held kind and the asked kind.
    EXPECT_EQ(line.findProperty<TextValue>(QStringLiteral("Line")), nullptr) << "another kind gives none";
    // The reverse does not hold: a BorderValue is not a LineValue.
    EXPECT_EQ(line.findValue<LineValue>(QStringLiteral("Border")), nullptr);
    EXPECT_TRUE(folder.logText().contains(QStringLiteral("The property Line holds a LineValue, not a TextValue")));
}

TEST(Property, CopiesAreIndependentOfTheirKindAndLoseTheirSubGroup) {
    auto workspace = std::make_shared<test::RecordingSink>();
    test::DrawingCommandTestLine line;
    // The line's properties post to this recording sink.
    line.setEventSink(workspace);
    const PropertyPtr border = line.findProperty(QStringLiteral("Border"));
    ASSERT_EQ(border->subGroup, QStringLiteral("box"));

    // copyWith with no arguments copies everything but the sub-group.
    PropertyPtr copy = border->copyWith();
    EXPECT_EQ(copy->subGroup, QString());
    EXPECT_EQ(copy->name, border->name);
    EXPECT_EQ(copy->group, border->group);
    EXPECT_EQ(copy->description, border->description);
    // The copy's value is its own: changing its thickness leaves the original at 1.
    copy->valueAs<BorderValue>()->thickness = 9;
    EXPECT_EQ(border->valueAs<BorderValue>()->thickness, 1);

    auto lineCopy = line.findProperty(QStringLiteral("Line"))->copyWith();
    // The copy keeps the value's exact class, not a base class.
    EXPECT_EQ(lineCopy->value()->className(), QStringLiteral("LineValue")) << "the copy keeps the exact kind";
    auto text = std::make_shared<Property>(QStringLiteral("T"), std::make_shared<TextValue>(QStringLiteral("x")), "", "");
    // A kind unrelated to borders copies as well.
    EXPECT_NE(text->copyWith()->valueAs<TextValue>(), nullptr);

    // The copy posts its change to the same sink as the property it came from.
    copy->notifyPropertyChanged();
    ASSERT_EQ(workspace->events.size(), 1u) << "the copy posts where the property posts";
    EXPECT_EQ(workspace->events[0].type, RepositoryEventType::propertyChanged);
}

}  // namespace
}  // namespace zt
