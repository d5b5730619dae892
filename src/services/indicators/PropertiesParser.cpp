/*
 * Turns the declarations that PropertiesGrammarDefinition finds in a script into properties, in
 * two passes. Scanning converts each declaration into a LexNodeFunctionCall whose nodes keep
 * positional and named parameters in the order written, with colours already packed into Color and
 * arrays into string lists. Analysis then walks those nodes keyword by keyword, converting each
 * needed node with toType and building the value object and its Property. A fault is raised
 * through fail as PropertiesParseError, and nothing reaches the indicator until both passes have
 * finished for every declaration.
 */
#include "services/indicators/PropertiesParser.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "models/addin/dynamic/PropertyValues.h"

namespace zt {

namespace {

// The default colour of color, fill and line properties when no color is named: alpha, red, green
// and blue all at 255.
constexpr std::uint32_t opaqueWhite = 0xFFFFFFFF;

[[noreturn]] void fail(const char* message) { throw PropertiesParseError(message); }

// A component of rgb() or rgba(): an integer clamped to 0..255; none for one with a fraction.
std::optional<std::uint32_t> colourComponent(const QString& text) {
    // A text such as "12.5" makes the whole colour count as absent rather than rounding it. A
    // negative integer such as "-40" gives 0, and anything toULongLong cannot read or above 255,
    // such as "300", gives 255.
    if (text.contains(u'.')) return std::nullopt;
    if (text.startsWith(u'-')) return 0;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value > 255) return 255;  // too many digits for any integer type is clamped too
    return static_cast<std::uint32_t>(value);
}

// Only called on results of toType with ValueType::string, which either returns a QString or
// throws, so the std::get cannot miss.
QString textOf(const LexValue& value) { return std::get<QString>(value); }

}  // namespace

void PropertiesParser::parse(Indicator& indicator, const QString& script) {
    const std::vector<LexNodeFunctionCallPtr> calls = scanTree(script);
    std::vector<PropertyPtr> result = analyzeProperties(calls);
    // Both passes have run to the end before the old properties are cleared, so a thrown fault
    // leaves the indicator as it was.
    indicator.properties.clear();
    for (PropertyPtr& property : result) {
        // Each new property reports through the indicator's own event sink.
        property->setEventSink(indicator.eventSink());
        indicator.properties.push_back(std::move(property));
    }
}

QString PropertiesParser::tooLongText(qsizetype length) {
    return QStringLiteral("The script is too long: %1 characters, the most a script may have is %2.")
        .arg(length)
        .arg(kMaxScriptLength);
}

std::vector<LexNodeFunctionCallPtr> PropertiesParser::scanTree(const QString& script) {
    // The length is checked before any grammar work starts.
    if (script.size() > kMaxScriptLength) throw ScriptTooLongError(tooLongText(script.size()).toStdString());
    PropertiesGrammarDefinition grammar;
    std::vector<LexNodeFunctionCallPtr> calls;
    for (const GrammarDeclaration& declaration : grammar.match(script)) {
        // Property.string is dropped here, before scanProperty, so even its first parameter is
        // never checked.
        if (declaration.keyword == QLatin1String("Property.string")) continue;
        calls.push_back(scanProperty(declaration));
    }
    return calls;
}

LexNodeFunctionCallPtr PropertiesParser::scanProperty(const GrammarDeclaration& declaration) {
    auto call = std::make_unique<LexNodeFunctionCall>(declaration.keyword);
    scanParameters(*call, declaration.params);
    return call;
}

void PropertiesParser::scanParameters(LexNodeFunctionCall& call, const std::vector<GrammarParam>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        const GrammarParam& param = params[i];
        // The first parameter is the property name and must be a boolean, number or quoted text. A
        // group, colour or array there stops the whole parse with needValue. Its text is kept as
        // written, quotes included.
        if (i == 0) {
            if (!param.value || !param.value->isPlain()) fail(PropertiesSyntaxError::needValue);
            call.nodes.push_back(std::make_unique<LexNodeParamValue>(param.value->text));
        } else {
            scanParameter(call, param);
        }
    }
}

// A value becomes a positional node; a group adds its named parameters. A colour or array
// written positionally keeps its place, so that it cannot shift the positions after it.
void PropertiesParser::scanParameter(LexNodeFunctionCall& call, const GrammarParam& param) {
    if (!param.value) {
        scanNamedParameters(call, param.namedParams);
        return;
    }
    // A colour with a fractional component, or an array holding a colour, still takes a node
    // holding std::monostate, so later positional indexes stay where they were written.
    call.nodes.push_back(std::make_unique<LexNodeParamValue>(scanValue(*param.value).value_or(std::monostate{})));
}

void PropertiesParser::scanNamedParameters(LexNodeFunctionCall& call, const std::vector<GrammarNamedParam>& params) {
    for (const GrammarNamedParam& param : params) scanNamedParameter(call, param);
}

// A colour with a fractional component makes no node: the parameter counts as absent.
void PropertiesParser::scanNamedParameter(LexNodeFunctionCall& call, const GrammarNamedParam& param) {
    std::optional<LexValue> value = scanValue(param.value);
    if (!value) return;
    // The name is trimmed, and analysis compares it exactly, so "Min" does not match "min".
    call.nodes.push_back(std::make_unique<LexNodeNamedParamValue>(param.id.trimmed(), std::move(*value)));
}

std::optional<LexValue> PropertiesParser::scanValue(const GrammarValue& value) {
    switch (value.kind) {
        case GrammarValue::Kind::rgb:
            return scanParameterRGB(value);
        case GrammarValue::Kind::rgba:
            return scanParameterRGBA(value);
        case GrammarValue::Kind::array:
            return scanParameterValuesArray(value);
        default:
            // Boolean, number and quoted values keep their text as written, quotes included;
            // toType strips and checks them later.
            return LexValue(value.text);
    }
}

// Red, green, blue and, for rgba(), alpha on the same 0..255 scale; rgb() is opaque.
std::optional<LexValue> PropertiesParser::scanParameterRGB(const GrammarValue& value) {
    // Alpha starts at 255, and rgb() supplies only three components, so its colour stays opaque.
    std::uint32_t channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < value.components.size(); ++i) {
        const auto component = colourComponent(value.components[i]);
        if (!component) return std::nullopt;
        channels[i] = *component;
    }
    const auto [red, green, blue, alpha] = channels;
    // Packed as ARGB: rgb(255, 0, 128) gives 0xFFFF0080, and rgba(0, 0, 0, 128) gives 0x80000000.
    return LexValue(Color::fromArgb32(alpha << 24 | red << 16 | green << 8 | blue));
}

// The texts of the array's values; an array holding a colour is read by no type.
LexValue PropertiesParser::scanParameterValuesArray(const GrammarValue& value) {
    QStringList texts;
    for (const GrammarValue& item : value.items) {
        // A std::monostate makes toType reject the array when it is read as a string list, failing
        // with wrongParameterValue.
        if (!item.isPlain()) return std::monostate{};
        // Item texts still carry their quotes until toType strips them.
        texts.append(item.text);
    }
    return texts;
}

std::vector<PropertyPtr> PropertiesParser::analyzeProperties(const std::vector<LexNodeFunctionCallPtr>& calls) {
    std::vector<PropertyPtr> result;
    for (const auto& call : calls) result.push_back(analyzeFunction(*call));
    return result;
}

PropertyPtr PropertiesParser::analyzeFunction(LexNodeFunctionCall& call) {
    // The name is node 0, which scanParameters always makes positional. Its quotes are removed, so
    // Property.int('len', 5) is named len.
    const QString name = textOf(analyzeValueParameter(call, 0, ValueType::string));
    const QString& keyword = call.name;
    AbstractValuePtr value;
    if (keyword == QLatin1String("Property.options")) {
        const QString choice = textOf(analyzeValueParameter(call, 1, ValueType::string));
        const auto options = analyzeNamedParameter(call, QStringLiteral("options"), ValueType::stringList);
        value = std::make_shared<OptionsValue>(choice, options ? std::get<QStringList>(*options) : QStringList());
    } else if (keyword == QLatin1String("Property.bool")) {
        // Index 1 counts named nodes too: Property.bool("x", {group: "g"}) finds a named node
        // there and fails with wrongParameterType.
        value = std::make_shared<BoolValue>(std::get<bool>(analyzeValueParameter(call, 1, ValueType::boolean)));
    } else if (keyword == QLatin1String("Property.int")) {
        // The default must be an integer text, so "5.0" fails with wrongParameterValue. An absent
        // min or max leaves that bound unset.
        const qint64 number = std::get<qint64>(analyzeValueParameter(call, 1, ValueType::integer));
        const auto min = analyzeNamedParameter(call, QStringLiteral("min"), ValueType::integer);
        const auto max = analyzeNamedParameter(call, QStringLiteral("max"), ValueType::integer);
        value = std::make_shared<IntValue>(number, min ? std::optional(std::get<qint64>(*min)) : std::nullopt,
                                           max ? std::optional(std::get<qint64>(*max)) : std::nullopt);
    } else if (keyword == QLatin1String("Property.double")) {
        const double number = std::get<double>(analyzeValueParameter(call, 1, ValueType::real));
        const auto min = analyzeNamedParameter(call, QStringLiteral("min"), ValueType::real);
        const auto max = analyzeNamedParameter(call, QStringLiteral("max"), ValueType::real);
        value = std::make_shared<DoubleValue>(number, min ? std::optional(std::get<double>(*min)) : std::nullopt,
                                              max ? std::optional(std::get<double>(*max)) : std::nullopt);
    } else if (keyword == QLatin1String("Property.color") || keyword == QLatin1String("Property.fill")) {
        const auto color = analyzeNamedParameter(call, QStringLiteral("color"), ValueType::color);
        value = std::make_shared<RGBAColorValue>(color ? std::get<Color>(*color) : Color::fromArgb32(opaqueWhite));
    } else {  // Property.line
        const auto width = analyzeNamedParameter(call, QStringLiteral("strokeWidth"), ValueType::integer);
        // A missing strokeWidth means 1. A width such as 3000000000 passes toType as a qint64 but
        // fails the check below.
        const qint64 thickness = width ? std::get<qint64>(*width) : 1;
        // A width beyond what a pen takes is no width at all.
        if (thickness < std::numeric_limits<int>::min() || thickness > std::numeric_limits<int>::max())
            fail(PropertiesSyntaxError::wrongParameterValue);
        const auto color = analyzeNamedParameter(call, QStringLiteral("color"), ValueType::color);
        value = std::make_shared<BorderValue>(static_cast<int>(thickness),
                                              color ? std::get<Color>(*color) : Color::fromArgb32(opaqueWhite));
    }
    // group and description are read after the kind's own value, so a fault in the value is raised
    // first.
    const auto group = analyzeNamedParameter(call, QStringLiteral("group"), ValueType::string);
    const auto description = analyzeNamedParameter(call, QStringLiteral("description"), ValueType::string);
    return std::make_shared<Property>(name, std::move(value), group ? textOf(*group) : QString(),
                                      description ? textOf(*description) : QString(), QString());
}

// The node at that index, counting named ones, must be positional.
LexValue PropertiesParser::analyzeValueParameter(LexNodeFunctionCall& call, size_t index, ValueType type) {
    // Needs at least index + 1 nodes: for index 1, a declaration with only its name fails here.
    if (call.nodes.size() < index + 1) fail(PropertiesSyntaxError::missingMandatoryParameter);
    auto* positional = dynamic_cast<LexNodeParamValue*>(call.nodes[index].get());
    if (!positional) fail(PropertiesSyntaxError::wrongParameterType);
    return toType(positional->value, type);
}

// The first named parameter of exactly that name, converted in place; none when absent.
std::optional<LexValue> PropertiesParser::analyzeNamedParameter(LexNodeFunctionCall& call, const QString& name,
                                                                ValueType type) {
    for (const auto& node : call.nodes) {
        auto* named = dynamic_cast<LexNodeNamedParamValue*>(node.get());
        if (!named || named->name != name) continue;
        // The converted value replaces the scanned one, so the node now holds a typed value such
        // as a qint64 instead of text.
        named->value = toType(named->value, type);
        return named->value;
    }
    return std::nullopt;
}

LexValue PropertiesParser::toType(const LexValue& value, ValueType type) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // Both patterns must match the whole text. integer takes "+12" but not "1e3"; decimal takes
    // "3" and "-0.25" but not "1." or ".5".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    const QString* text = std::get_if<QString>(&value);
    switch (type) {
        case ValueType::string:
            if (text) return extractString(*text);
            break;
        case ValueType::stringList:
            if (const auto* list = std::get_if<QStringList>(&value)) {
                QStringList texts;
                for (const QString& item : *list) texts.append(extractString(item));
                return texts;
            }
            break;
        case ValueType::integer:
            if (text && integer.match(*text).hasMatch()) {
                bool ok = false;
                const qint64 number = text->toLongLong(&ok, 10);
                // Digits that overflow qint64 leave ok false, so the value falls through to
                // wrongParameterValue.
                if (ok) return number;
            }
            break;
        case ValueType::real:
            if (text && decimal.match(*text).hasMatch()) {
                // Beyond the range of a double is no value, as an integer beyond its own.
                bool ok = false;
                const double number = text->toDouble(&ok);
                if (ok && std::isfinite(number)) return number;
            }
            break;
        case ValueType::boolean:
            // Only the exact texts true and false count; "True" or "1" fail.
            if (text && *text == QLatin1String("true")) return true;
            if (text && *text == QLatin1String("false")) return false;
            break;
        case ValueType::color:
            // A colour passes only when scanning already made a Color; a quoted colour name fails.
            if (std::holds_alternative<Color>(value)) return value;
            break;
    }
    // Every case that does not return ends here, including a std::monostate left by an unusable
    // colour or array.
    fail(PropertiesSyntaxError::wrongParameterValue);
}

// Without one pair of enclosing quotes, single or double; any other text as it is.
QString PropertiesParser::extractString(const QString& text) {
    // For example, 'abc' gives abc, while a text with mismatched quotes such as 'abc" stays as it
    // is, and so does a lone quote.
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == u'\'' || first == u'"') && text.back() == first) return text.sliced(1, text.size() - 2);
    }
    return text;
}

}  // namespace zt
