#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "models/addin/dynamic/Property.h"
#include "services/indicators/Indicator.h"
#include "services/indicators/LexNode.h"
#include "services/indicators/PropertiesGrammarDefinition.h"

namespace zt {

// The faults of a recognised declaration.
namespace PropertiesSyntaxError {
inline constexpr const char* needValue = "Syntax error: need a value";
inline constexpr const char* missingMandatoryParameter = "Syntax error: Missing mandatory parameter.";
inline constexpr const char* wrongParameterType = "Syntax error: Wrong parameter type.";
inline constexpr const char* wrongParameterValue = "Syntax error: Wrong parameter value.";
}  // namespace PropertiesSyntaxError

// A faulty declaration; its text is one of PropertiesSyntaxError.
class PropertiesParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A script longer than PropertiesParser::kMaxScriptLength: it is neither parsed nor run.
class ScriptTooLongError : public PropertiesParseError {
public:
    using PropertiesParseError::PropertiesParseError;
};

using LexNodeFunctionCallPtr = std::unique_ptr<LexNodeFunctionCall>;

// Turns the property declarations of an indicator script into the indicator's properties,
// without running the script: each declaration the grammar recognises is scanned into nodes,
// then the nodes are analysed into one property each, in declaration order.
//
// Property.options(name, choice, {options: [...]})       OptionsValue
// Property.bool(name, default)                            BoolValue
// Property.int(name, default, {min, max})                 IntValue
// Property.double(name, default, {min, max})              DoubleValue
// Property.color(name, {color}) / Property.fill(...)      RGBAColorValue, opaque white by default
// Property.line(name, {strokeWidth, color})               BorderValue, 1 px opaque white by default
// Every kind also reads the named group and description. Property.string is recognised and
// makes no property.
class PropertiesParser {
public:
    // The longest script, in characters, that is parsed (and run on charts).
    static constexpr qsizetype kMaxScriptLength = 1'000'000;
    // The text of ScriptTooLongError for a script of that length.
    static QString tooLongText(qsizetype length);

    // Replaces the indicator's properties by those the script declares. At the first faulty
    // declaration it raises PropertiesParseError and the indicator keeps its properties. All
    // "need a value" faults are found before any other, since scanning precedes analysis.
    void parse(Indicator& indicator, const QString& script);

    // The function-call nodes of the script's declarations (Property.string makes none).
    // Raises "need a value" when a declaration's first parameter is not a plain value, and
    // ScriptTooLongError for a script over the length limit.
    static std::vector<LexNodeFunctionCallPtr> scanTree(const QString& script);

private:
    enum class ValueType { string, stringList, integer, real, boolean, color };

    static LexNodeFunctionCallPtr scanProperty(const GrammarDeclaration& declaration);
    static void scanParameters(LexNodeFunctionCall& call, const std::vector<GrammarParam>& params);
    static void scanParameter(LexNodeFunctionCall& call, const GrammarParam& param);
    static void scanNamedParameters(LexNodeFunctionCall& call, const std::vector<GrammarNamedParam>& params);
    static void scanNamedParameter(LexNodeFunctionCall& call, const GrammarNamedParam& param);
    static std::optional<LexValue> scanValue(const GrammarValue& value);
    static std::optional<LexValue> scanParameterRGB(const GrammarValue& value);
    static std::optional<LexValue> scanParameterRGBA(const GrammarValue& value) { return scanParameterRGB(value); }
    static LexValue scanParameterValuesArray(const GrammarValue& value);

    static std::vector<PropertyPtr> analyzeProperties(const std::vector<LexNodeFunctionCallPtr>& calls);
    static PropertyPtr analyzeFunction(LexNodeFunctionCall& call);
    static LexValue analyzeValueParameter(LexNodeFunctionCall& call, size_t index, ValueType type);
    static std::optional<LexValue> analyzeNamedParameter(LexNodeFunctionCall& call, const QString& name,
                                                         ValueType type);
    static LexValue toType(const LexValue& value, ValueType type);
    static QString extractString(const QString& text);
};

}  // namespace zt
