/*
 * Tests the script parser that finds Property.<kind>(...) declarations in indicator code and turns
 * them into typed properties. parsed() runs one parse on a fresh indicator and returns either each
 * property rendered by describe() or the text of the single error raised. check() then compares
 * whole tables of cases. The tests cover what the scan accepts or passes over, resistance to
 * deeply nested and hostile text, the size limit, each kind's defaults and conversions, the order
 * in which faults win, and the raw node tree from scanTree.
 */
#include "services/indicators/PropertiesParser.h"

#include <gtest/gtest.h>

#include "core/drawing/ColorExtensions.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "support/QtPrinters.h"

namespace zt {
namespace {

// The colour is printed as eight uppercase hex digits, alpha first: rgba(0, 255, 0, 128) gives
// "#8000FF00".
QString hex(const Color& color) { return QStringLiteral("#%1").arg(ColorExtensions::toIntValue(color), 8, 16, QLatin1Char('0')).toUpper(); }

// An absent bound prints as "-", and a double bound prints with one decimal.
QString bound(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("-"); }
QString bound(const std::optional<double>& v) { return v ? QString::number(*v, 'f', 1) : QStringLiteral("-"); }

// "name: kind value", then " /group/description" when either is set.
QString describe(const Property& property) {
    QString value;
    if (auto v = property.valueAs<OptionsValue>())
        value = QStringLiteral("options %1 [%2]").arg(v->value, v->options.join(u','));
    else if (auto v = property.valueAs<BoolValue>())
        value = QStringLiteral("bool %1").arg(v->value ? "true" : "false");
    else if (auto v = property.valueAs<IntValue>())
        value = QStringLiteral("int %1 [%2..%3]").arg(QString::number(v->number), bound(v->min), bound(v->max));
    else if (auto v = property.valueAs<DoubleValue>())
        value = QStringLiteral("double %1 [%2..%3]").arg(QString::number(v->number, 'f', 1), bound(v->min), bound(v->max));
    else if (auto v = property.valueAs<RGBAColorValue>())
        value = QStringLiteral("color %1").arg(hex(v->color));
    else if (auto v = property.valueAs<BorderValue>())
        value = QStringLiteral("border %1 %2").arg(v->thickness).arg(hex(v->color));
    else
        value = property.value()->className();
    QString text = property.name + QStringLiteral(": ") + value;
    if (!property.group.isEmpty() || !property.description.isEmpty())
        text += QStringLiteral(" /") + property.group + u'/' + property.description;
    // A subgroup is appended after the group and description part.
    if (!property.subGroup.isEmpty()) text += QStringLiteral(" sub ") + property.subGroup;
    return text;
}

// The properties the script declares, described, or the text of the error it raises.
QStringList parsed(const QString& script) {
    Indicator indicator;
    PropertiesParser parser;
    try {
        parser.parse(indicator, script);
    } catch (const PropertiesParseError& error) {
        // The error text becomes the only element, so an error and a list of properties compare
        // the same way.
        return {QString::fromUtf8(error.what())};
    }
    QStringList out;
    for (const auto& property : indicator.properties) out << describe(*property);
    return out;
}

struct Case {
    const char* name;
    QString script;
    QStringList expected;
};

void check(const std::vector<Case>& cases) {
    // The case name and the script are printed on failure, so one table row can be found among
    // many.
    for (const Case& c : cases) EXPECT_EQ(parsed(c.script), c.expected) << c.name << "\n" << c.script.toStdString();
}

// The four fault messages are compared by their text, taken from the parser's own constants.
const QString missing = QString::fromLatin1(PropertiesSyntaxError::missingMandatoryParameter);
const QString wrongType = QString::fromLatin1(PropertiesSyntaxError::wrongParameterType);
const QString wrongValue = QString::fromLatin1(PropertiesSyntaxError::wrongParameterValue);
const QString needValue = QString::fromLatin1(PropertiesSyntaxError::needValue);

// A malformed declaration yields no property and no error: it is read as ordinary script text.
TEST(PropertiesGrammar, DeclarationsAreRecognisedOrPassedOverAsScriptText) {
    // As the cases show, comments and string literals are scanned too, so a declaration inside
    // them counts, except in a comment that directly follows a declaration's ")". The keyword may
    // end a longer word but not contain spaces or change case. A backslash does not escape a
    // quote. A string declaration hides whatever its value holds. Nested block comments must close
    // pairwise.
    check({
        {"no declaration", "const x = Property; candles.forEach(c => draw(c));", {}},
        {"plain", "Property.int(\"a\", 1)", {"a: int 1 [-..-]"}},
        {"trailing comma", "Property.int(\"a\", 1,)", {}},
        {"identifier as a value", "Property.int(\"a\", length)", {}},
        {"expression as a value", "Property.int(\"a\", 1 + 2)", {}},
        {"point without a leading digit", "Property.double(\"a\", .5)", {}},
        {"point without a trailing digit", "Property.double(\"a\", 5.)", {}},
        {"plus sign", "Property.double(\"a\", +5)", {}},
        {"exponent", "Property.double(\"a\", 1e5)", {}},
        {"missing parenthesis", "Property.int(\"a\", 1\nlet y = 2;", {}},
        {"the next declaration still counts", "Property.int(\"a\", x)\nProperty.int(\"b\", 2)", {"b: int 2 [-..-]"}},
        {"in a comment on its own line", "let a = 1;\n// Property.int(\"a\", 1)\n", {"a: int 1 [-..-]"}},
        {"in a block comment of its own", "/* Property.int(\"a\", 1) */", {"a: int 1 [-..-]"}},
        {"line comment right after )", "Property.int(\"a\", 1) // Property.int(\"b\", 2)\n", {"a: int 1 [-..-]"}},
        {"block comment right after )", "Property.int(\"a\", 1)\n  /* Property.int(\"b\", 2) */", {"a: int 1 [-..-]"}},
        {"comment after the semicolon", "Property.int(\"a\", 1); // Property.int(\"b\", 2)\n",
         {"a: int 1 [-..-]", "b: int 2 [-..-]"}},
        {"inside a string literal", "const s = \"Property.bool('x', true)\";", {"x: bool true"}},
        {"keyword ending a longer word", "myProperty.int(\"a\", 1)", {"a: int 1 [-..-]"}},
        {"adjacent declarations", "Property.int(\"a\", 1)Property.int(\"b\", 2)", {"a: int 1 [-..-]", "b: int 2 [-..-]"}},
        {"comments and white space inside", "Property.int /* c */ (\n\"a\" , // one\n 1 /* two */ )",
         {"a: int 1 [-..-]"}},
        {"other white space", QStringLiteral("Property.int(\u00A0\"a\",\u3000\u20281\uFEFF)"), {"a: int 1 [-..-]"}},
        {"white space inside the keyword", "Property .int(\"a\", 1)", {}},
        {"keyword in another case", "property.int(\"a\", 1)", {}},
        {"longer keyword", "Property.integer(\"a\", 1)", {}},
        {"nested block comments close pairwise", "Property.int(\"a\", /* x /* y */ z */ 1)", {"a: int 1 [-..-]"}},
        {"a nested opening without its own closing", "Property.int(\"a\", /* x /* y */ 1)", {}},
        {"an unclosed comment", "Property.int(\"a\", /* 1)", {}},
        {"backslash before a quote ends the string", "Property.bool(\"a\\\", true)", {"a\\: bool true"}},
        {"backslash in single quotes", "Property.bool('it\\', false)", {"it\\: bool false"}},
        {"space before the colon of a named parameter", "Property.int(\"a\", 1, {min /* lo */ : 0})",
         {"a: int 1 [0..-]"}},
        {"named parameter name with a space", "Property.int(\"a\", 1, {m in: 0})", {}},
        {"named parameter name starting with a digit", "Property.int(\"a\", 1, {1min: 0})", {}},
        {"empty groups and several groups", "Property.int(\"a\", 1, {}, {min: 0}, {max: 9})", {"a: int 1 [0..9]"}},
        {"a string declaration hides what it holds", "Property.string(\"s\", \"Property.int('a', 1)\")", {}},
    });
}

TEST(PropertiesGrammar, DeeplyNestedCommentsNeitherExhaustTheStackNorHideLaterDeclarations) {
    // A hundred thousand nested openings: the scan must not recurse once per level, and an
    // unbalanced run must not hide the declaration after it.
    const QString open = QStringLiteral("/* ").repeated(100000);
    const QString close = QStringLiteral("*/ ").repeated(100000);
    check({
        {"closed", "Property.int(\"a\", " + open + close + " 1)", {"a: int 1 [-..-]"}},
        {"one closing short", "Property.int(\"a\", " + open + close.mid(3) + " 1)\nProperty.bool(\"b\", true)",
         {"b: bool true"}},
        {"a comment closing on the \"*/\" of an unclosed one inside it", "Property.int(\"a\", /* /*/ 1)",
         {"a: int 1 [-..-]"}},
        {"unclosed inside unclosed", "Property.int(\"a\", /* /* 1)\nProperty.bool(\"b\", true)", {"b: bool true"}},
    });
}

// Texts that once made the scan quadratic, at the largest size taken: each parses at once (a
// quadratic scan of one of them takes hours).
TEST(PropertiesGrammar, HostileTextsAtTheSizeLimitAreReadInOnePass) {
    const qsizetype limit = PropertiesParser::kMaxScriptLength;
    auto filled = [limit](const QString& unit, const QString& head = {}) {
        return head + unit.repeated((limit - head.size()) / unit.size());
    };
    check({
        {"comments opened inside one another, never closed", filled(QStringLiteral("/*")), {}},
        {"a declaration over such comments", filled(QStringLiteral("/*"), QStringLiteral("Property.int(\"a\", ")), {}},
        {"declarations each ending in a line comment, on one line", filled(QStringLiteral("Property.int(//")), {}},
        {"declarations over an unclosed comment", filled(QStringLiteral("Property.int(\"a\", /*")), {}},
    });
}

TEST(PropertiesParser, AScriptOverTheSizeLimitIsRefusedWithItsLength) {
    const QString head = QStringLiteral("Property.bool(\"b\", true)//");
    // The head's line comment swallows the padding, so text of exactly the limit still yields the
    // declaration.
    const QString longest = head + QString(PropertiesParser::kMaxScriptLength - head.size(), u'x');
    ASSERT_EQ(longest.size(), PropertiesParser::kMaxScriptLength);
    EXPECT_EQ(parsed(longest), QStringList{"b: bool true"});
    Indicator indicator;
    try {
        // One character over the limit throws ScriptTooLongError, which gives the length and the
        // limit.
        PropertiesParser().parse(indicator, longest + u'x');
        ADD_FAILURE() << "no error";
    } catch (const ScriptTooLongError& error) {
        EXPECT_STREQ(error.what(), "The script is too long: 1000001 characters, the most a script may have is 1000000.");
    }
    // The refused script leaves the indicator untouched.
    EXPECT_EQ(indicator.properties.size(), 0u);
}

TEST(PropertiesParser, EachKindWithItsDefaultsAndConversions) {
    // Colour parts are clamped to 0..255, and any fractional part makes the colour count as
    // absent, so the default white #FFFFFFFF is used. Only the first positional values and the
    // kind's named parameters are read. The first of two parameters with the same name wins, and a
    // double prints with one decimal.
    check({
        {"int with bounds", "Property.int(\"Length\", 14, {min: 1, max: 200})", {"Length: int 14 [1..200]"}},
        {"single quoted name", "Property.int('Length', 14)", {"Length: int 14 [-..-]"}},
        {"negative int and 64-bit edge", "Property.int(\"a\", -9223372036854775808, {max: 9223372036854775807})",
         {"a: int -9223372036854775808 [-..9223372036854775807]"}},
        {"double from an integer text", "Property.double(\"Factor\", 2, {min: 0.5})", {"Factor: double 2.0 [0.5..-]"}},
        {"bool with a number as its name", "Property.bool(5, true)", {"5: bool true"}},
        {"bool false", "Property.bool(\"Show\", false)", {"Show: bool false"}},
        {"options", "Property.options(\"Type\", \"SMA\", {options: [\"SMA\", \"EMA\", 'WMA']})",
         {"Type: options SMA [SMA,EMA,WMA]"}},
        {"options of numbers", "Property.options(\"N\", 1, {options: [1, 2]})", {"N: options 1 [1,2]"}},
        {"options without a list", "Property.options(\"Type\", \"X\")", {"Type: options X []"}},
        {"options with an empty list", "Property.options(\"Type\", \"X\", {options: []})", {"Type: options X []"}},
        {"rgba colour", "Property.color(\"Up\", {color: rgba(0, 255, 0, 128)})", {"Up: color #8000FF00"}},
        {"rgb colour clamped", "Property.color(\"Up\", {color: rgb(300, -5, 10)})", {"Up: color #FFFF000A"}},
        {"rgba with a fraction counts as absent", "Property.color(\"Up\", {color: rgba(255, 0, 0, 0.5)})",
         {"Up: color #FFFFFFFF"}},
        {"rgb with a fraction counts as absent", "Property.fill(\"Bg\", {color: rgb(1.0, 0, 0)})", {"Bg: color #FFFFFFFF"}},
        {"colour without parameters", "Property.color(\"Up\")", {"Up: color #FFFFFFFF"}},
        {"fill", "Property.fill(\"Bg\", {color: rgb(1, 2, 3)})", {"Bg: color #FF010203"}},
        {"colour default not read", "Property.color(\"Up\", \"red\", {color: rgb(1, 2, 3)})", {"Up: color #FF010203"}},
        {"line", "Property.line(\"Line\", {strokeWidth: 2, color: rgb(255, 0, 0)})", {"Line: border 2 #FFFF0000"}},
        {"line defaults", "Property.line(\"Line\")", {"Line: border 1 #FFFFFFFF"}},
        {"group and description", "Property.int(\"a\", 1, {group: 'Style', description: \"Bar width\"})",
         {"a: int 1 [-..-] /Style/Bar width"}},
        {"a number as group", "Property.bool(\"a\", true, {group: 3})", {"a: bool true /3/"}},
        {"unread named parameters are ignored", "Property.int(\"a\", 1, {step: [rgb(1, 2, 3)], min: 0})",
         {"a: int 1 [0..-]"}},
        {"the first of two named parameters counts", "Property.int(\"a\", 1, {min: 2, min: \"x\"})", {"a: int 1 [2..-]"}},
        {"names are case-sensitive", "Property.int(\"a\", 1, {MIN: 2})", {"a: int 1 [-..-]"}},
        {"values after the default are not read", "Property.int(\"a\", 1, 2, \"x\", [3], rgb(1, 2, 3))",
         {"a: int 1 [-..-]"}},
        {"positional after a group", "Property.int(\"a\", 1, {min: 0}, 5)", {"a: int 1 [0..-]"}},
        {"string declarations make nothing", "Property.string(\"Title\", \"Hi\")\nProperty.bool(\"b\", true)",
         {"b: bool true"}},
        {"two declarations of one name", "Property.bool(\"a\", true)\nProperty.bool(\"a\", false)",
         {"a: bool true", "a: bool false"}},
    });
}

TEST(PropertiesParser, FaultsRaiseTheirSyntaxError) {
    // Each row raises exactly one fault, and its message is the only thing checked.
    check({
        {"int with only its name", "Property.int(\"Length\")", {missing}},
        {"int with empty parentheses", "Property.int()", {missing}},
        {"colour with empty parentheses", "Property.color()", {missing}},
        {"default that is a named group", "Property.int(\"Length\", {min: 1})", {wrongType}},
        {"int with a fraction", "Property.int(\"Length\", 14.5)", {wrongValue}},
        {"int from a quoted text", "Property.int(\"Length\", \"14\")", {wrongValue}},
        {"int beyond 64 bits", "Property.int(\"a\", 9223372036854775808)", {wrongValue}},
        {"double beyond the range of a double", "Property.double(\"a\", 1" + QString(400, u'0') + ")", {wrongValue}},
        {"negative double beyond the range", "Property.double(\"a\", -1" + QString(400, u'0') + ".5)", {wrongValue}},
        {"double bound beyond the range", "Property.double(\"a\", 1, {max: 1" + QString(400, u'0') + "})", {wrongValue}},
        {"int from a boolean", "Property.int(\"a\", true)", {wrongValue}},
        {"double from a quoted text", "Property.double(\"a\", '2')", {wrongValue}},
        {"bool from a quoted text", "Property.bool(\"a\", \"true\")", {wrongValue}},
        {"bool from a number", "Property.bool(\"a\", 1)", {wrongValue}},
        {"first parameter a named group", "Property.int({min: 1}, 14)", {needValue}},
        {"first parameter an array", "Property.options([\"a\"], \"a\")", {needValue}},
        {"first parameter a colour", "Property.color(rgb(1, 2, 3))", {needValue}},
        {"options as a single text", "Property.options(\"Type\", \"SMA\", {options: \"SMA\"})", {wrongValue}},
        {"options holding a colour", "Property.options(\"T\", \"a\", {options: [\"a\", rgb(1, 2, 3)]})", {wrongValue}},
        {"options default an array", "Property.options(\"T\", [\"a\"])", {wrongValue}},
        {"int default a colour", "Property.int(\"a\", rgb(1, 2, 3))", {wrongValue}},
        {"int default a colour with a fraction", "Property.int(\"a\", rgb(1, 2, 3.5))", {wrongValue}},
        {"stroke width with a fraction", "Property.line(\"L\", {strokeWidth: 1.5})", {wrongValue}},
        {"stroke width beyond a pen", "Property.line(\"L\", {strokeWidth: 4294967296})", {wrongValue}},
        {"colour from a text", "Property.color(\"c\", {color: \"red\"})", {wrongValue}},
        {"min from a quoted text", "Property.int(\"a\", 1, {min: \"0\"})", {wrongValue}},
        {"group from a list", "Property.int(\"a\", 1, {group: [\"g\"]})", {wrongValue}},
        {"description from a colour", "Property.int(\"a\", 1, {description: rgb(1, 2, 3)})", {wrongValue}},
    });
}

TEST(PropertiesParser, FaultsAreReportedInTheirOrder) {
    // Only the first fault is reported. A missing value found while scanning beats an earlier
    // declaration's analysis fault.
    check({
        // Scanning precedes analysis, whatever the order in the text.
        {"need a value before an earlier analysis fault", "Property.int(\"a\", 1.5)\nProperty.int({min: 1})", {needValue}},
        {"analysis faults in declaration order", "Property.bool(\"a\", 1)\nProperty.int(\"b\")", {wrongValue}},
        {"analysis faults in declaration order, reversed", "Property.int(\"b\")\nProperty.bool(\"a\", 1)", {missing}},
        // Within one declaration: name, default, the kind's named parameters, group, description.
        {"default before named parameters", "Property.int(\"a\", {min: \"x\"})", {wrongType}},
        {"name before default", "Property.int()", {missing}},
    });
}

TEST(PropertiesParser, AFaultKeepsThePreviousPropertiesAndEachParseMakesNewOnes) {
    Indicator indicator;
    PropertiesParser parser;
    parser.parse(indicator, QStringLiteral("Property.bool(\"a\", true)"));
    ASSERT_EQ(indicator.properties.size(), 1u);
    const PropertyPtr first = indicator.properties[0];

    // The second declaration fails, so the whole parse fails and "b" is not added either.
    EXPECT_THROW(parser.parse(indicator, QStringLiteral("Property.bool(\"b\", true)\nProperty.int(\"c\")")),
                 PropertiesParseError);
    ASSERT_EQ(indicator.properties.size(), 1u);
    // The earlier property object is kept as it was.
    EXPECT_EQ(indicator.properties[0], first);

    // The same parser serves another indicator, then the first again with fresh objects.
    Indicator other;
    // The parser carries nothing from one indicator to the next.
    parser.parse(other, QStringLiteral("Property.int(\"n\", 3)"));
    EXPECT_EQ(other.properties.size(), 1u);
    parser.parse(indicator, QStringLiteral("Property.bool(\"a\", true)"));
    ASSERT_EQ(indicator.properties.size(), 1u);
    // Parsing the same script again makes new property objects instead of reusing the old ones.
    EXPECT_NE(indicator.properties[0], first);
    parser.parse(indicator, QStringLiteral("// nothing declared"));
    // A script that declares nothing clears the properties.
    EXPECT_TRUE(indicator.properties.empty());
}

TEST(PropertiesParser, ADeclarationScansIntoNodesInTheOrderOfTheText) {
    const auto calls = PropertiesParser::scanTree(
        QStringLiteral("Property.int(\"Length\", 14, {min: 1, max: 200, group: \"Moving averages\"}, 7)\n"
                       "Property.color(\"c\", {color: rgba(1, 2, 3, 300), other: rgb(1, 2.5, 3), list: [true, 'x']})\n"
                       "Property.string(\"s\", \"t\")"));
    // A string declaration makes no call node, so three declarations give two calls.
    ASSERT_EQ(calls.size(), 2u);
    const LexNodeFunctionCall& length = *calls[0];
    EXPECT_EQ(length.name, QStringLiteral("Property.int"));
    // The named group is flattened into sibling nodes, so there are six: name, default, min, max,
    // group and the trailing 7.
    ASSERT_EQ(length.nodes.size(), 6u);
    auto positional = [](const LexNode& node) { return std::get<QString>(dynamic_cast<const LexNodeParamValue&>(node).value); };
    // Positional values keep their raw text, quotes included.
    EXPECT_EQ(positional(*length.nodes[0]), QStringLiteral("\"Length\""));
    EXPECT_EQ(positional(*length.nodes[1]), QStringLiteral("14"));
    EXPECT_EQ(dynamic_cast<const LexNodeNamedParamValue&>(*length.nodes[2]).name, QStringLiteral("min"));
    EXPECT_EQ(std::get<QString>(dynamic_cast<const LexNodeNamedParamValue&>(*length.nodes[3]).value), QStringLiteral("200"));
    EXPECT_EQ(std::get<QString>(dynamic_cast<const LexNodeNamedParamValue&>(*length.nodes[4]).value),
              QStringLiteral("\"Moving averages\""));
    EXPECT_EQ(positional(*length.nodes[5]), QStringLiteral("7"));
    for (const auto& node : length.nodes) EXPECT_TRUE(node->nodes.empty());

    // The colour with a fractional component makes no node.
    const LexNodeFunctionCall& colour = *calls[1];
    // The "other" entry, with a fractional component, is dropped, leaving name, color and list.
    ASSERT_EQ(colour.nodes.size(), 3u);
    const auto& rgbaNode = dynamic_cast<const LexNodeNamedParamValue&>(*colour.nodes[1]);
    EXPECT_EQ(rgbaNode.name, QStringLiteral("color"));
    // The alpha of 300 is clamped to 255, giving 0xFF010203.
    EXPECT_EQ(ColorExtensions::toIntValue(std::get<Color>(rgbaNode.value)), 0xFF010203u);
    const auto& listNode = dynamic_cast<const LexNodeNamedParamValue&>(*colour.nodes[2]);
    EXPECT_EQ(listNode.name, QStringLiteral("list"));
    // List elements keep their raw text, quotes included, whatever their type.
    EXPECT_EQ(std::get<QStringList>(listNode.value), (QStringList{"true", "'x'"}));
}

}  // namespace
}  // namespace zt
