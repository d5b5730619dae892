/*
 * Checks IndicatorMessageDecoder, which turns a channel name and a JSON payload into a drawing
 * primitive, into nothing, or into an IndicatorMessageError. Values that are not numbers are sent
 * to an error callback and other problems to a print callback. Lists of numbers may come as plain
 * JSON, packed, or lent from a script's own arrays, and all three forms must decode alike. Passing
 * an IndicatorMessageReuse that holds an earlier primitive must give what a fresh decode gives,
 * and it must set sameAsEarlier exactly when the two draw alike. Time order found while reading
 * must give the same getExtremes answers as scanning the points afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <limits>
#include <string>
#include <typeinfo>
#include <nlohmann/json.hpp>

#include "IndicatorsEngineTestSupport.h"
#include "core/js_engine/JsNumberList.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorMessages.h"

namespace zt {
namespace {

// A decoder with both callbacks recorded, so each test can count the number errors and printed
// lines it caused.
struct Decoding {
    QStringList numberErrors;
    QStringList printed;
    // The first callback's second argument is the error text; the second callback receives each
    // printed line.
    IndicatorMessageDecoder decoder{{[this](const QString&, const QString& e) { numberErrors << e; },
                                     [this](const QString& line) { printed << line; }}};

    IndicatorDrawingCommandPtr decode(const char* channel, const char* json) {
        return decoder.decode(QString::fromLatin1(channel), Json::parse(json));
    }
    template <typename T>
    std::shared_ptr<T> as(const char* channel, const char* json) {
        // Returns null both when the decode makes nothing and when it makes a primitive of another
        // kind.
        return std::dynamic_pointer_cast<T>(decode(channel, json));
    }
};

TEST(IndicatorMessages, LinesWithoutAPriceOrAWidthMakeNothing) {
    Decoding d;
    // A null price and a missing price both make nothing, and neither counts as a number error.
    EXPECT_EQ(d.decode("drawLine", R"({"x1":1,"y1":5,"x2":2,"y2":null,"paint":{"strokeWidth":1}})"), nullptr);
    EXPECT_EQ(d.decode("drawLine", R"({"x1":1,"y1":5,"x2":2,"paint":{"strokeWidth":1}})"), nullptr);
    EXPECT_TRUE(d.numberErrors.isEmpty());
    // No width: the line makes nothing, a fill with the same paint is filled.
    EXPECT_EQ(d.decode("drawLine", R"({"x1":1,"y1":5,"x2":2,"y2":6,"paint":{"color":4278190080}})"), nullptr);
    EXPECT_EQ(d.decode("drawHLine", R"({"y":5,"paint":{"strokeWidth":0}})"), nullptr);
    EXPECT_EQ(d.decode("drawPath", R"({"path":{"points":[1,2,3,4],"coordinatesType":"screen"},"paint":{}})"), nullptr);
    EXPECT_EQ(d.decode("drawRectangle", R"({"x1":1,"y1":5,"x2":2,"y2":6,"paint":{"strokeWidth":-1}})"), nullptr);
    auto fill = d.as<IndicatorDrawingCommandFill>(
        "drawFill", R"({"path":{"points":[1,2,3,4,5,6],"coordinatesType":"screen"},"paint":{"color":4278190335}})");
    ASSERT_NE(fill, nullptr);
    // 4278190335 is 0xff0000ff, so the fill keeps the colour it was sent.
    EXPECT_EQ(fill->paintStyle.color, 0xff0000ffu);
}

TEST(IndicatorMessages, PathPointsComeInPairsAndANullPriceIsLeftOut) {
    Decoding d;
    auto path = d.as<IndicatorDrawingCommandPath>(
        "drawPath", R"({"path":{"points":[1,5,2,null,3,7],"coordinatesType":"priceAndTime"},"paint":{"strokeWidth":2}})");
    ASSERT_NE(path, nullptr);
    // The pair (2, null) is dropped as a whole, not read as zero, so only two points remain.
    EXPECT_EQ(path->points, (std::vector<QPointF>{{1, 5}, {3, 7}}));
    EXPECT_EQ(path->paintStyle.strokeWidth, 2);
    // An odd number of values cannot form pairs, so the whole message is refused.
    EXPECT_THROW(d.decode("drawPath", R"({"path":{"points":[1,5,2],"coordinatesType":"screen"},"paint":{"strokeWidth":2}})"),
                 IndicatorMessageError);
}

TEST(IndicatorMessages, ANumberThatIsNotOneReadsAsZeroAndIsReported) {
    Decoding d;
    auto line = d.as<IndicatorDrawingCommandLine>(
        "drawLine", R"({"x1":"soon","y1":5,"x2":2,"y2":6,"paint":{"strokeWidth":1,"color":-16777216}})");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x1, 0);
    EXPECT_EQ(line->paintStyle.color, 0xff000000u);  // a signed colour is read as its 32 bits
    // Only the one faulty x1 is reported; the signed colour does not count as an error.
    EXPECT_EQ(d.numberErrors.size(), 1);
}

TEST(IndicatorMessages, AFaultyOffsetIsPrintedAndBecomesNoShiftButAFaultyPathTypeFails) {
    Decoding d;
    auto line = d.as<IndicatorDrawingCommandLine>(
        "drawLine",
        R"({"x1":1,"y1":5,"x2":2,"y2":6,"offset1":{"dx":4,"dy":4,"coordinatesType":"pixels"},"offset2":null,"paint":{"strokeWidth":1}})");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->offset1.has_value());
    // An offset in "pixels" falls back to no shift in screen coordinates and is reported once
    // through the print callback, while a path in "pixels" is refused.
    EXPECT_EQ(line->offset1->dx, 0);
    EXPECT_EQ(line->offset1->coordinatesType, SDKCoordinatesType::screen);
    EXPECT_FALSE(line->offset2.has_value());
    EXPECT_EQ(d.printed.size(), 1);
    EXPECT_THROW(d.decode("drawPath", R"({"path":{"points":[],"coordinatesType":"pixels"},"paint":{"strokeWidth":1}})"),
                 IndicatorMessageError);
}

TEST(IndicatorMessages, IconsAndTextsTakeTheirStyles) {
    Decoding d;
    auto plain = d.as<IndicatorDrawingCommandIcon>("drawIcon", R"({"x":1,"y":2,"codepoint":58821})");
    ASSERT_NE(plain, nullptr);
    // Without an iconStyle an icon gets size 20 and colour 0xff9e9e9e; a faulty colour keeps that
    // default while a valid size is still taken.
    EXPECT_EQ(plain->iconStyle.size, 20);
    EXPECT_EQ(plain->iconStyle.color, 0xff9e9e9eu);
    auto sized = d.as<IndicatorDrawingCommandIcon>("drawIcon", R"({"x":1,"y":2,"codepoint":58821,"iconStyle":{"size":32}})");
    EXPECT_EQ(sized->iconStyle.size, 32);
    EXPECT_EQ(sized->iconStyle.color, 0xff9e9e9eu);
    auto badColour = d.as<IndicatorDrawingCommandIcon>(
        "drawIcon", R"({"x":1,"y":2,"codepoint":58821,"iconStyle":{"size":24,"color":"red"}})");
    EXPECT_EQ(badColour->iconStyle.size, 24);
    EXPECT_EQ(badColour->iconStyle.color, 0xff9e9e9eu);
    // A codepoint must be a whole number.
    EXPECT_THROW(d.decode("drawIcon", R"({"x":1,"y":2,"codepoint":1.5})"), IndicatorMessageError);

    auto text = d.as<IndicatorDrawingCommandTextAt>(
        "drawTextAt", R"({"x":1,"y":2,"text":"HH","textStyle":{"isBold":false,"isItalic":true,"fontSize":11}})");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->textStyle.bold);
    EXPECT_TRUE(text->textStyle.italic);
    EXPECT_EQ(text->textStyle.fontSize, 11);
    // The text must be a string and textStyle must be present.
    EXPECT_THROW(d.decode("drawTextAt", R"({"x":1,"y":2,"text":3,"textStyle":{}})"), IndicatorMessageError);
    EXPECT_THROW(d.decode("drawTextAt", R"({"x":1,"y":2,"text":"a"})"), IndicatorMessageError);
}

TEST(IndicatorMessages, WhatTheProtocolRefusesFailsTheMessage) {
    Decoding d;
    // Refused in turn: a payload that is not an object, a line without paint, a colour that is not
    // a number, points that are not a list, a histogram without paint, and a dataframe that is not
    // a list.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"drawLine", "[1,2]"},
        {"drawLine", R"({"x1":1,"y1":5,"x2":2,"y2":6})"},
        {"drawHistogram", R"({"histogram":{"points":[1,2],"highs":[1,2],"colors":[1,"red"],"coordinatesType":"screen"},"paint":{}})"},
        {"drawHistogram", R"({"histogram":{"points":1,"highs":[],"colors":[],"coordinatesType":"screen"},"paint":{}})"},
        {"drawHistogram", R"({"histogram":{"points":[],"highs":[],"colors":[],"coordinatesType":"screen"}})"},
        {"internalDebug_Dataframe", R"({"dataframe":"rows"})"},
    };
    for (const auto& [channel, json] : refused) EXPECT_THROW(d.decode(channel, json), IndicatorMessageError) << json;
}

TEST(IndicatorMessages, HistogramHighsFollowTheNumberRuleAndDataframesArePrinted) {
    Decoding d;
    auto bars = d.as<IndicatorDrawingCommandHistogram>(
        "drawHistogram",
        R"({"histogram":{"points":[1,2],"highs":[3.5,null],"colors":[4278190080,4294901760],"coordinatesType":"priceAndTime"},"paint":{}})");
    ASSERT_NE(bars, nullptr);
    // Unlike a path's null price, a histogram's null high becomes 0 and is reported as one number
    // error.
    EXPECT_EQ(bars->highs, (std::vector<double>{3.5, 0}));
    EXPECT_EQ(d.numberErrors.size(), 1);
    EXPECT_EQ(d.decode("internalDebug_Dataframe", R"({"dataframe":["a",1.5,{"b":2}]})"), nullptr);
    // Each dataframe item is printed on its own line: strings as they are, numbers and objects as
    // JSON text.
    EXPECT_EQ(d.printed, (QStringList{"a", "1.5", R"({"b":2})"}));
}

// Every list of numbers (or null) packed, as the runtime hands them to the drawing channels.
Json packNumberLists(const Json& value) {
    // Objects are rebuilt member by member so that lists nested inside them are packed too.
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [key, member] : value.items()) out[key] = packNumberLists(member);
        return out;
    }
    if (!value.is_array()) return value;
    std::vector<double> numbers;
    for (const Json& item : value) {
        // A list holding anything other than numbers or null, a nested list included, is left as
        // JSON, so the decoder's own refusal still applies to it.
        if (item.is_number())
            numbers.push_back(item.get<double>());
        else if (item.is_null())
            numbers.push_back(std::nan(""));
        else
            return value;
    }
    // An empty list becomes an empty packed list.
    return makeJsNumberList(numbers);
}

// Lists of numbers packed or sent as JSON make the same primitive, with the same number errors
// and the same refusals.
TEST(IndicatorMessages, PackedListsOfNumbersDecodeAsTheirJsonLists) {
    // The cases include refusals (an odd point count, a colour of 1.5, a null colour), so failures
    // are compared as well as results.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"drawPath", R"({"path":{"points":[1,5,2,null,null,7,3,7.25],"coordinatesType":"priceAndTime"},"paint":{"strokeWidth":2}})"},
        {"drawFill", R"({"path":{"points":[1,2,3,4,5,6],"coordinatesType":"screen"},"paint":{"color":4278190335}})"},
        {"drawPath", R"({"path":{"points":[1,5,2],"coordinatesType":"screen"},"paint":{"strokeWidth":2}})"},
        {"drawPath", R"({"path":{"points":[],"coordinatesType":"screen"},"paint":{"strokeWidth":2}})"},
        {"drawHistogram",
         R"({"histogram":{"points":[1,null,3],"highs":[3.5,null,-2],"colors":[4278190080,-16777216,4294901760],"coordinatesType":"priceAndTime"},"paint":{}})"},
        {"drawHistogram",
         R"({"histogram":{"points":[1],"highs":[3.5],"colors":[1.5],"coordinatesType":"priceAndTime"},"paint":{}})"},
        {"drawHistogram",
         R"({"histogram":{"points":[1],"highs":[3.5],"colors":[null],"coordinatesType":"priceAndTime"},"paint":{}})"},
    };
    for (const auto& [channel, text] : cases) {
        Decoding json, packed;
        const Json payload = Json::parse(text);
        std::string jsonFailure, packedFailure;
        IndicatorDrawingCommandPtr a, b;
        try {
            a = json.decoder.decode(QString::fromLatin1(channel), payload);
        } catch (const IndicatorMessageError& e) {
            jsonFailure = e.what();
        }
        try {
            b = packed.decoder.decode(QString::fromLatin1(channel), packNumberLists(payload));
        } catch (const IndicatorMessageError& e) {
            packedFailure = e.what();
        }
        // Both the failure text and the number errors must match, not only whether the decode
        // failed.
        EXPECT_EQ(jsonFailure, packedFailure) << text;
        EXPECT_EQ(json.numberErrors, packed.numberErrors) << text;
        ASSERT_EQ(a == nullptr, b == nullptr) << text;
        if (auto pa = std::dynamic_pointer_cast<IndicatorDrawingCommandPath>(a)) {
            auto pb = std::dynamic_pointer_cast<IndicatorDrawingCommandPath>(b);
            ASSERT_NE(pb, nullptr);
            EXPECT_EQ(pa->points, pb->points) << text;
            EXPECT_EQ(pa->paintStyle.color, pb->paintStyle.color);
        }
        if (auto ha = std::dynamic_pointer_cast<IndicatorDrawingCommandHistogram>(a)) {
            auto hb = std::dynamic_pointer_cast<IndicatorDrawingCommandHistogram>(b);
            ASSERT_NE(hb, nullptr);
            EXPECT_EQ(ha->points, hb->points);
            EXPECT_EQ(ha->highs, hb->highs);
            EXPECT_EQ(ha->colors, hb->colors);
        }
    }
}

// Every list of numbers (or null) lent as the runtime lends a script's Float64Arrays, a null held
// as NaN or as an infinity in turn, the numbers kept in `held`.
Json lendNumberLists(const Json& value, std::deque<std::vector<double>>& held) {
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [key, member] : value.items()) out[key] = lendNumberLists(member, held);
        return out;
    }
    if (!value.is_array()) return value;
    // A std::deque keeps earlier vectors in place when a new one is added, so lists lent earlier
    // in the same case still point at live numbers.
    std::vector<double>& numbers = held.emplace_back();
    for (const Json& item : value) {
        if (item.is_number())
            numbers.push_back(item.get<double>());
        else if (item.is_null())
            numbers.push_back(numbers.size() % 2 ? std::nan("") : -std::numeric_limits<double>::infinity());
        else
            return value;
    }
    return lendJsNumbers(numbers);
}

// What a primitive draws, as numbers: its kind's values and lists in order.
std::vector<double> drawnValues(const IndicatorDrawingCommandPtr& command) {
    // Other kinds give an empty vector, so they compare equal whatever they hold; the tests below
    // only send paths, fills, histograms and horizontal lines.
    std::vector<double> out;
    if (auto path = std::dynamic_pointer_cast<IndicatorDrawingCommandPath>(command)) {
        // The first value tells a fill from a plain path, since a fill is read through the path
        // type.
        out = {double(typeid(*command) == typeid(IndicatorDrawingCommandFill)), path->paintStyle.strokeWidth,
               double(path->paintStyle.color), double(path->coordinatesType)};
        for (const QPointF& p : path->points) out.insert(out.end(), {p.x(), p.y()});
    } else if (auto bars = std::dynamic_pointer_cast<IndicatorDrawingCommandHistogram>(command)) {
        out = {double(bars->coordinatesType)};
        out.insert(out.end(), bars->points.begin(), bars->points.end());
        // The -1 separators keep two histograms with the same numbers split differently between
        // their lists from comparing equal.
        out.push_back(-1);
        out.insert(out.end(), bars->highs.begin(), bars->highs.end());
        out.push_back(-1);
        out.insert(out.end(), bars->colors.begin(), bars->colors.end());
    } else if (auto line = std::dynamic_pointer_cast<IndicatorDrawingCommandHLine>(command)) {
        out = {line->y, line->paintStyle.strokeWidth, double(line->paintStyle.color)};
    }
    return out;
}

// std::to_string(2.0) writes "2.000000", which is still a valid JSON number.
std::string pathMessage(const char* points, double width = 2) {
    return std::string(R"({"path":{"points":)") + points + R"(,"coordinatesType":"priceAndTime"},"paint":{"strokeWidth":)" +
           std::to_string(width) + "}}";
}

std::string barsMessage(const char* points, const char* highs, const char* colors) {
    return std::string(R"({"histogram":{"points":)") + points + R"(,"highs":)" + highs + R"(,"colors":)" + colors +
           R"(,"coordinatesType":"priceAndTime"},"paint":{}})";
}

// A message read beside the one an earlier run sent in its place (its middle or its tail changed,
// nothing changed, nulls came or went) gives exactly the primitive, the number errors and the
// refusals a fresh decode gives, with its lists packed or lent, and tells whether it draws the same.
TEST(IndicatorMessages, AMessageReadBesideAnEarlierOneGivesWhatAFreshDecodeGives) {
    struct Case {
        const char* what;
        const char* channel;
        std::string earlier, now;
        bool same;
    };
    const char* kPoints = "[1,10,2,20,3,30,4,40,5,50]";
    const char* kColors = "[4278190080,-16777216,4294901760]";
    std::vector<Case> cases = {
        {"unchanged path", "drawPath", pathMessage(kPoints), pathMessage(kPoints), true},
        {"middle changed", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,31,4,40,5,50]"), false},
        {"tail changed", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,5,51]"), false},
        {"last time changed", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,6,50]"), false},
        {"a point added", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,5,50,6,60]"), false},
        {"a point gone", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40]"), false},
        {"null price in the tail", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,5,null]"), false},
        {"null time in the tail", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,null,50]"), false},
        {"null gone", "drawPath", pathMessage("[1,10,null,20,3,30]"), pathMessage("[1,10,2,20,3,30]"), false},
        {"null kept", "drawPath", pathMessage("[1,10,2,null,3,30]"), pathMessage("[1,10,2,null,3,30]"), true},
        {"odd tail refused", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,5]"), false},
        {"paint changed", "drawPath", pathMessage(kPoints), pathMessage(kPoints, 3), false},
        {"fill unchanged", "drawFill", pathMessage(kPoints), pathMessage(kPoints), true},
        {"unchanged bars", "drawHistogram", barsMessage("[1,2,3]", "[5,6,7]", kColors),
         barsMessage("[1,2,3]", "[5,6,7]", kColors), true},
        {"newest bar's height", "drawHistogram", barsMessage("[1,2,3]", "[5,6,7]", kColors),
         barsMessage("[1,2,3]", "[5,6,8]", kColors), false},
        {"middle colour", "drawHistogram", barsMessage("[1,2,3]", "[5,6,7]", kColors),
         barsMessage("[1,2,3]", "[5,6,7]", "[4278190080,4294901760,4294901760]"), false},
        {"colour refused in the tail", "drawHistogram", barsMessage("[1,2,3]", "[5,6,7]", kColors),
         barsMessage("[1,2,3]", "[5,6,7]", "[4278190080,-16777216,1.5]"), false},
        {"null height in the tail", "drawHistogram", barsMessage("[1,2,3]", "[5,6,7]", kColors),
         barsMessage("[1,2,3]", "[5,6,null]", kColors), false},
        {"a bar added", "drawHistogram", barsMessage("[1,2,3]", "[5,6,7]", kColors),
         barsMessage("[1,2,3,4]", "[5,6,7,8]", "[4278190080,-16777216,4294901760,4294901760]"), false},
        {"unchanged line", "drawHLine", R"({"y":5,"paint":{"strokeWidth":1}})", R"({"y":5,"paint":{"strokeWidth":1}})", true},
        {"moved line", "drawHLine", R"({"y":5,"paint":{"strokeWidth":1}})", R"({"y":6,"paint":{"strokeWidth":1}})", false},
    };
    // Long lists, read a few hundred numbers at a time: a change or a null on either side of where
    // one stretch ends and the next begins, and lists that end there.
    auto longList = [](size_t count, const std::map<size_t, std::string>& changed = {}) {
        std::string text = "[";
        for (size_t i = 0; i < count; ++i) {
            const auto found = changed.find(i);
            text += (i ? "," : "") + (found != changed.end() ? found->second : std::to_string(1000 + i * 3) + ".25");
        }
        return text + "]";
    };
    // 1536 values, so the positions chosen below fall either side of 512 and 1024 and at both
    // ends.
    const std::string kLong = longList(1536);
    std::string kLongColors = "[4278190080";
    // Every third colour is -16777216, which reads as the same 32 bits as 4278190080, so both
    // spellings appear in one list.
    for (int i = 1; i < 1536; ++i) kLongColors += i % 3 ? ",4278190080" : ",-16777216";
    kLongColors += "]";
    for (const size_t at : {0, 510, 511, 512, 513, 1023, 1024, 1535}) {
        cases.push_back({"long path, one number changed", "drawPath", pathMessage(kLong.c_str()),
                         pathMessage(longList(1536, {{at, "7.5"}}).c_str()), false});
        cases.push_back({"long path, a null", "drawPath", pathMessage(kLong.c_str()),
                         pathMessage(longList(1536, {{at, "null"}}).c_str()), false});
        cases.push_back({"long bars, one height changed", "drawHistogram",
                         barsMessage(kLong.c_str(), kLong.c_str(), kLongColors.c_str()),
                         barsMessage(kLong.c_str(), longList(1536, {{at, "2.5"}}).c_str(), kLongColors.c_str()),
                         false});
    }
    // Shorter lists ending at 512 or 1024 values, or just past or just before them.
    for (const size_t count : {512, 1024, 1026, 1534})
        cases.push_back({"long path, shorter", "drawPath", pathMessage(kLong.c_str()), pathMessage(longList(count).c_str()),
                         false});
    cases.push_back({"long path, longer", "drawPath", pathMessage(longList(1024).c_str()), pathMessage(kLong.c_str()), false});
    cases.push_back({"long path, unchanged", "drawPath", pathMessage(kLong.c_str()), pathMessage(kLong.c_str()), true});
    cases.push_back({"long path, a null kept", "drawPath", pathMessage(longList(1536, {{700, "null"}}).c_str()),
                     pathMessage(longList(1536, {{700, "null"}}).c_str()), true});
    // Lists alike at their ends but not before; a null price added at the end draws the same.
    for (const size_t at : {0, 511, 512, 1503})
        cases.push_back({"long bars, one time changed", "drawHistogram",
                         barsMessage(kLong.c_str(), kLong.c_str(), kLongColors.c_str()),
                         barsMessage(longList(1536, {{at, "2.5"}}).c_str(), kLong.c_str(), kLongColors.c_str()), false});
    // A trailing pair with a null price is left out, so the new message draws exactly the earlier
    // points and counts as the same.
    cases.push_back({"a null price added", "drawPath", pathMessage(kPoints), pathMessage("[1,10,2,20,3,30,4,40,5,50,6,null]"),
                     true});
    // Every case runs twice, once with packed lists and once with lent ones.
    for (const bool lent : {false, true}) {
        for (const Case& c : cases) {
            const QString channel = QString::fromLatin1(c.channel);
            std::deque<std::vector<double>> held;
            // Both messages of a case lend into the same held deque, so the earlier primitive's
            // numbers stay alive while the later one is read.
            auto form = [&](const std::string& text) {
                return lent ? lendNumberLists(Json::parse(text), held) : packNumberLists(Json::parse(text));
            };
            const std::string what = std::string(c.what) + (lent ? " (lent)" : " (packed)");
            Decoding first;
            // The first decode has no earlier primitive to compare with.
            IndicatorMessageReuse found;
            const IndicatorDrawingCommandPtr earlier = first.decoder.decode(channel, form(c.earlier), found);
            ASSERT_NE(earlier, nullptr) << what;

            Decoding fresh, beside;
            IndicatorMessageReuse reuse{earlier};
            IndicatorDrawingCommandPtr a, b;
            std::string freshFailure, besideFailure;
            try {
                a = fresh.decoder.decode(channel, form(c.now));
            } catch (const IndicatorMessageError& e) {
                freshFailure = e.what();
            }
            try {
                b = beside.decoder.decode(channel, form(c.now), reuse);
            } catch (const IndicatorMessageError& e) {
                besideFailure = e.what();
            }
            EXPECT_EQ(freshFailure, besideFailure) << what;
            EXPECT_EQ(fresh.numberErrors, beside.numberErrors) << what;
            ASSERT_EQ(a == nullptr, b == nullptr) << what;
            if (!a) continue;
            EXPECT_EQ(typeid(*a), typeid(*b)) << what;
            EXPECT_EQ(drawnValues(a), drawnValues(b)) << what;
            // Besides matching a fresh decode, the reuse must report whether the result draws as
            // the earlier one did.
            EXPECT_EQ(reuse.sameAsEarlier, c.same) << what;
        }
    }
}

// Each message read beside the one before it, as run after run sends them: a value that returns
// to what it was, a list that shrinks and grows again, a change at either end of a block read at
// once. Whether each draws the same as the one before is what comparing them whole tells.
TEST(IndicatorMessages, MessagesReadRunAfterRunTellWhetherEachDrawsAsTheOneBefore) {
    // Values are 1000 + 3i written by std::to_string, e.g. "1006.000000"; an entry in changed
    // replaces a value.
    auto list = [](size_t count, std::map<size_t, double> changed = {}) {
        std::string text = "[";
        for (size_t i = 0; i < count; ++i) {
            const auto found = changed.find(i);
            text += (i ? "," : "") + std::to_string(found != changed.end() ? found->second : 1000.0 + double(i) * 3);
        }
        return text + "]";
    };
    // A run is expected to draw the same only when its message text equals the one before, so a
    // list that returns to an earlier value after a change is not the same as that change.
    const std::vector<std::string> runs = {
        list(1536),          list(1536),          list(1536, {{1535, 9}}), list(1536),          list(1536, {{511, 9}}),
        list(1536, {{512, 9}}), list(1536),       list(1024),              list(1024),          list(1536),
        list(1536, {{0, 9}}),   list(1536),       list(1536)};
    for (const bool bars : {false, true}) {
        Decoding d;
        IndicatorDrawingCommandPtr earlier;
        std::string previous;
        for (size_t r = 0; r < runs.size(); ++r) {
            // Bars: the run's list as their heights, beside times and colours that stay.
            const std::string message =
                bars ? barsMessage(list(1536).c_str(), runs[r].c_str(), list(1536).c_str()) : pathMessage(runs[r].c_str());
            IndicatorMessageReuse reuse{earlier};
            IndicatorDrawingCommandPtr now =
                d.decoder.decode(QString::fromLatin1(bars ? "drawHistogram" : "drawPath"), packNumberLists(Json::parse(message)), reuse);
            ASSERT_NE(now, nullptr);
            // The first run has no earlier primitive, so it can never be the same.
            EXPECT_EQ(reuse.sameAsEarlier, earlier != nullptr && message == previous)
                << (bars ? "bars" : "path") << ", run " << r;
            earlier = now;
            previous = message;
        }
    }
}

// A copy of a path or bars with only what a script sent: whether its times go forward is found by
// looking through them when first asked.
IndicatorDrawingCommandPtr sentOnly(const IndicatorDrawingCommandPtr& command) {
    // Only the sent points, lists and coordinate type are copied, leaving out whatever the decoder
    // learned about time order, so getExtremes on the copy must look through the times.
    if (auto path = std::dynamic_pointer_cast<IndicatorDrawingCommandPath>(command)) {
        auto copy = std::make_shared<IndicatorDrawingCommandPath>();
        copy->points = path->points;
        copy->coordinatesType = path->coordinatesType;
        return copy;
    }
    auto bars = std::dynamic_pointer_cast<IndicatorDrawingCommandHistogram>(command);
    auto copy = std::make_shared<IndicatorDrawingCommandHistogram>();
    copy->points = bars->points;
    copy->highs = bars->highs;
    copy->colors = bars->colors;
    copy->coordinatesType = bars->coordinatesType;
    return copy;
}

// Whether times go forward is found as a message is read: a step back, or a time that is not a
// number, at either end of a block read at once or beyond the bars drawn, gives the extremes of
// every window that looking through the times gives.
TEST(IndicatorMessages, TimesFoundToGoForwardAsTheyAreReadGiveTheExtremesOfLookingThemThrough) {
    // Times 1000, 1010, ... and prices below 101, but at `step` the time given and the highest price.
    auto values = [](size_t count, size_t step, const char* time, bool times, bool prices) {
        std::string text = "[";
        for (size_t i = 0; i < count; ++i) {
            // Normal times are 1000, 1010, 1020, ...; prices are (i × 37) mod 101 and stay at or
            // below 100.
            std::string value = std::to_string(1000 + i * 10);
            if (times && i == step) value = time;
            // The price at step is 500, above every other, so the extremes show whether that point
            // was counted in a window.
            std::string price = i == step ? "500" : std::to_string((i * 37) % 101);
            // A path gets "time,price" pairs; a bars list gets only the times or only the prices.
            text += (i ? "," : "") + (times && prices ? value + "," + price : times ? value : price);
        }
        return text + "]";
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The windows cover everything, a start, a middle, a narrow span around times 5110 and 5120
    // (indices 411 and 412), a span past the last drawn bar, and a span reaching 1e300.
    const std::vector<std::pair<double, double>> windows = {{-inf, inf},   {-1, 3000},   {3500, 6000},
                                                            {5105, 5125}, {9000, inf}, {-1, 1e301}};
    // Steps at the start, either side of 256, 512 and 767, at 900 (only among the bar times past
    // the 768 drawn) and at 5000 (past every list, so no step at all).
    for (const size_t step : {size_t(0), size_t(1), size_t(255), size_t(256), size_t(257), size_t(511), size_t(512),
                              size_t(767), size_t(900), size_t(5000)}) {
        // "5" steps back, "null" is not a number, "1e300" jumps far ahead so the next time steps
        // back, and "1010" repeats the time at index 1 instead of moving forward.
        for (const char* time : {"5", "null", "1e300", "1010"}) {
            const std::string path = pathMessage(values(768, step, time, true, true).c_str());
            // 768 bars of 1000 times: a step among the times past them lies beyond the bars drawn.
            const std::string bars = barsMessage(values(1000, step, time, true, false).c_str(),
                                                 values(768, step, time, false, true).c_str(), values(768, 0, "", false, true).c_str());
            for (const auto& [channel, message] : {std::pair{"drawPath", path}, std::pair{"drawHistogram", bars}}) {
                Decoding d;
                IndicatorMessageReuse reuse;
                const IndicatorDrawingCommandPtr read =
                    d.decoder.decode(QString::fromLatin1(channel), packNumberLists(Json::parse(message)), reuse);
                ASSERT_NE(read, nullptr);
                const IndicatorDrawingCommandPtr lookedThrough = sentOnly(read);
                for (const auto& [from, to] : windows) {
                    // Two NaN extremes count as equal, since NaN never equals itself.
                    const auto a = read->getExtremes(from, to), b = lookedThrough->getExtremes(from, to);
                    EXPECT_TRUE((a.first == b.first || (std::isnan(a.first) && std::isnan(b.first))) &&
                                (a.second == b.second || (std::isnan(a.second) && std::isnan(b.second))))
                        << channel << ", step at " << step << " to " << time << ", window " << from << " to " << to
                        << ": " << a.first << ", " << a.second << " against " << b.first << ", " << b.second;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zt
