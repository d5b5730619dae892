/*
 * Writes and reads the JSON forms of the fifteen value kinds, the JSON-text helpers, and
 * AbstractValue's dispatch by kind name and its comparison. The anonymous helpers each read one
 * key and raise JsonFieldError for a missing key or a value of the wrong form, so a reader either
 * returns a complete value or raises. AbstractValue::fromJson picks the reader by the stored class
 * name, and each reader pulls its keys through those helpers, decoding "JSON text" fields with
 * JsonText::decode. Derived kinds reuse their base's protected readBorder, readStyle and
 * styleJson, so the shared keys are read and written alike.
 */
#include "models/addin/dynamic/PropertyValues.h"

#include <climits>
#include <functional>

#include "core/drawing/ColorExtensions.h"
#include "core/json/JsonRead.h"

namespace zt {

namespace {

// Every key read goes through here; a value that is not a map raises before any look-up, naming
// the key that was wanted.
const Json& required(const Json& map, const std::string& key) {
    if (!map.is_object()) throw JsonFieldError("Expected a map for a property value when reading \"" + key + "\"");
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    return *it;
}

// Only integer JSON forms pass: 3 reads, while 3.0 and "3" raise.
qint64 requireInt(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_number_integer()) json_detail::fail(key, "int", v);
    return v.get<qint64>();
}

bool requireBool(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_boolean()) json_detail::fail(key, "bool", v);
    return v.get<bool>();
}

// A JSON number; an integer form is widened.
double requireNumber(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_number()) json_detail::fail(key, "double", v);
    return v.get<double>();
}

// A JSON number or the text of one; "null", a missing key or an unreadable value give none.
std::optional<double> optionalReal(const Json& map, const std::string& key) {
    return JSonSupport(map).from<double>(key);
}

// Unlike requireNumber, this also takes the number as text through optionalReal; where
// optionalReal gives none, this raises.
double requireReal(const Json& map, const std::string& key) {
    auto value = optionalReal(map, key);
    if (!value) throw JsonFieldError("Null check operator used on a null value (key \"" + key + "\")");
    return *value;
}

// The key must be present, and only its value may be null: a map without "fontFamily" raises,
// while {"fontFamily": null} gives none.
std::optional<QString> optionalText(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) json_detail::fail(key, "String?", v);
    return QString::fromStdString(v.get<std::string>());
}

// The key holds the JSON text of a string: "\"abc\"" gives abc, while "abc" is not JSON and "5" is
// not a string, and both raise.
QString decodeText(const Json& map, const std::string& key) {
    const Json v = JsonText::decode(map, key);
    if (!v.is_string()) json_detail::fail(key, "String", v);
    return QString::fromStdString(v.get<std::string>());
}

// The JSON text "null" gives none, "7" gives 7, and "7.5" raises.
std::optional<qint64> decodeOptionalInt(const Json& map, const std::string& key) {
    const Json v = JsonText::decode(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number_integer()) json_detail::fail(key, "int?", v);
    return v.get<qint64>();
}

// Keeps the low 32 bits of the stored integer, so a colour written as a signed integer such as -1
// reads as 0xFFFFFFFF.
Color readColor(const Json& map) { return Color::fromArgb32(static_cast<std::uint32_t>(requireInt(map, "color") & 0xFFFFFFFF)); }
Json colorJson(const Color& color) { return ColorExtensions::toIntValue(color); }

// The member is looked up by name through the enumeration's info; a name it does not know raises
// instead of falling back to a default member.
template <typename E>
E readEnum(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, enumInfoOf<E>().typeName(), v);
    auto member = enumInfoOf<E>().parse(v.get<std::string>());
    if (!member)
        throw JsonFieldError("Invalid argument(s): " + v.get<std::string>() + " is not a value of " +
                             enumInfoOf<E>().typeName() + " (key \"" + key + "\")");
    return *member;
}

// A missing optional becomes JSON null, which rangedJson then encodes as the text "null".
Json optionalJson(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json optionalJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json optionalJson(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// Each field is encoded on its own: an IntValue 5 with max 10 and no min writes
// {"number":"5","min":"null","max":"10"}.
template <typename T>
Json rangedJson(const T& value) {
    Json j = Json::object();
    j["number"] = JsonText::encode(value.number);
    j["min"] = JsonText::encode(optionalJson(value.min));
    j["max"] = JsonText::encode(optionalJson(value.max));
    return j;
}

template <typename T>
std::shared_ptr<T> readRanged(const Json& map) {
    const double number = requireReal(map, "number");
    return std::make_shared<T>(number, optionalReal(map, "min"), optionalReal(map, "max"));
}

}  // namespace

namespace JsonText {

// dump writes compact text, so a list holding a and b becomes "[\"a\",\"b\"]".
Json encode(const Json& value) { return value.dump(); }

Json decode(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    if (!v.is_string()) json_detail::fail(key, "String", v);
    // Only parse errors become JsonFieldError, and the message carries the stored text so the log
    // shows what was found.
    try {
        return Json::parse(v.get<std::string>());
    } catch (const Json::parse_error&) {
        throw JsonFieldError("The text under \"" + key + "\" is not JSON: " + v.get<std::string>());
    }
}

}  // namespace JsonText

// Compares the written JSON, so two values are equal when they would be stored alike; two
// RGBColorValues with the same red, green and blue but different alpha differ.
bool AbstractValue::equals(const AbstractValue& other) const {
    return className() == other.className() && toJson() == other.toJson();
}

// The table is built once, on the first call; the class name must match a kind's name exactly,
// case included, and the kinds are tried in the listed order.
AbstractValuePtr AbstractValue::fromJson(const QString& className, const Json& map) {
    // The order in which the kinds are compared; the first match reads.
    static const std::vector<std::pair<QString, std::function<AbstractValuePtr(const Json&)>>> readers = {
        {QString::fromLatin1(RGBAColorValue::kind), &RGBAColorValue::fromJson},
        {QString::fromLatin1(RGBColorValue::kind), &RGBColorValue::fromJson},
        {QString::fromLatin1(OpacityValue::kind), &OpacityValue::fromJson},
        {QString::fromLatin1(LineValue::kind), &LineValue::fromJson},
        {QString::fromLatin1(BorderValue::kind), &BorderValue::fromJson},
        {QString::fromLatin1(TextValue::kind), &TextValue::fromJson},
        {QString::fromLatin1(TextStyleValue::kind), &TextStyleValue::fromJson},
        {QString::fromLatin1(TextBasicStyleValue::kind), &TextBasicStyleValue::fromJson},
        {QString::fromLatin1(StringValue::kind), &StringValue::fromJson},
        {QString::fromLatin1(IntValue::kind), &IntValue::fromJson},
        {QString::fromLatin1(DoubleValue::kind), &DoubleValue::fromJson},
        {QString::fromLatin1(PercentageValue::kind), &PercentageValue::fromJson},
        {QString::fromLatin1(BoolValue::kind), &BoolValue::fromJson},
        {QString::fromLatin1(OptionsValue::kind), &OptionsValue::fromJson},
        {QString::fromLatin1(IconValue::kind), &IconValue::fromJson},
    };
    for (const auto& [name, reader] : readers)
        if (name == className) return reader(map);
    throw JsonFieldError("UnimplementedError: no property value kind " + className.toStdString());
}

Json BoolValue::toJson() const { return Json{{"value", JsonText::encode(value)}}; }

// After decoding, only a JSON boolean is accepted: "true" reads, "1" raises.
std::shared_ptr<BoolValue> BoolValue::fromJson(const Json& map) {
    const Json v = JsonText::decode(map, "value");
    if (!v.is_boolean()) json_detail::fail("value", "bool", v);
    return std::make_shared<BoolValue>(v.get<bool>());
}

Json StringValue::toJson() const { return Json{{"text", JsonText::encode(text.toStdString())}}; }

std::shared_ptr<StringValue> StringValue::fromJson(const Json& map) {
    return std::make_shared<StringValue>(decodeText(map, "text"));
}

Json IntValue::toJson() const { return rangedJson(*this); }

// The number must decode to an integer: "5" reads, "5.0" raises; each bound decodes the same way,
// with "null" for none.
std::shared_ptr<IntValue> IntValue::fromJson(const Json& map) {
    const Json number = JsonText::decode(map, "number");
    if (!number.is_number_integer()) json_detail::fail("number", "int", number);
    return std::make_shared<IntValue>(number.get<qint64>(), decodeOptionalInt(map, "min"), decodeOptionalInt(map, "max"));
}

Json DoubleValue::toJson() const { return rangedJson(*this); }
std::shared_ptr<DoubleValue> DoubleValue::fromJson(const Json& map) { return readRanged<DoubleValue>(map); }

Json PercentageValue::toJson() const { return rangedJson(*this); }
std::shared_ptr<PercentageValue> PercentageValue::fromJson(const Json& map) { return readRanged<PercentageValue>(map); }

// The option list is written as the JSON text of an array, one string per option.
Json OptionsValue::toJson() const {
    Json list = Json::array();
    for (const QString& option : options) list.push_back(option.toStdString());
    return Json{{"value", JsonText::encode(value.toStdString())}, {"options", JsonText::encode(list)}};
}

// The chosen text is read as stored, without matching it against the list; an option that is not a
// string raises.
std::shared_ptr<OptionsValue> OptionsValue::fromJson(const Json& map) {
    const QString chosen = decodeText(map, "value");
    const Json list = JsonText::decode(map, "options");
    if (!list.is_array()) json_detail::fail("options", "List", list);
    QStringList options;
    for (const Json& option : list) {
        if (!option.is_string()) json_detail::fail("options", "String", option);
        options.append(QString::fromStdString(option.get<std::string>()));
    }
    return std::make_shared<OptionsValue>(chosen, options);
}

Json RGBColorValue::toJson() const { return Json{{"color", colorJson(color)}}; }

std::shared_ptr<RGBColorValue> RGBColorValue::fromJson(const Json& map) {
    Color color = readColor(map);
    // Whatever alpha was stored, the value holds alpha 0 after reading, and toJson writes it that
    // way.
    color.a = 0;
    return std::make_shared<RGBColorValue>(color);
}

Json RGBAColorValue::toJson() const { return Json{{"color", colorJson(color)}}; }
std::shared_ptr<RGBAColorValue> RGBAColorValue::fromJson(const Json& map) {
    return std::make_shared<RGBAColorValue>(readColor(map));
}

Json OpacityValue::toJson() const { return Json{{"opacity", opacity}}; }
std::shared_ptr<OpacityValue> OpacityValue::fromJson(const Json& map) {
    // The opacity may be a JSON number or its text; a missing or null opacity raises.
    return std::make_shared<OpacityValue>(requireReal(map, "opacity"));
}

Json BorderValue::toJson() const { return Json{{"thickness", thickness}, {"color", colorJson(color)}}; }

// Fills the inherited fields of an existing object, so LineValue can use it too; the colour is
// read first, so a map missing both keys reports the colour.
void BorderValue::readBorder(const Json& map) {
    color = readColor(map);
    const qint64 value = requireInt(map, "thickness");
    // The integer is read as 64 bits and checked before narrowing: 3000000000 exceeds INT_MAX and
    // raises instead of wrapping.
    if (value < INT_MIN || value > INT_MAX) throw JsonFieldError("The thickness is out of range");
    thickness = static_cast<int>(value);
}

std::shared_ptr<BorderValue> BorderValue::fromJson(const Json& map) {
    auto value = std::make_shared<BorderValue>();
    value->readBorder(map);
    return value;
}

Json LineValue::toJson() const {
    // Starts from the border's map, so both kinds share the thickness and colour keys; the arrows
    // are written by member name.
    Json j = BorderValue::toJson();
    j["startArrowType"] = enumName(startArrowType);
    j["endArrowType"] = enumName(endArrowType);
    return j;
}

std::shared_ptr<LineValue> LineValue::fromJson(const Json& map) {
    auto value = std::make_shared<LineValue>();
    value->readBorder(map);
    value->startArrowType = readEnum<ArrowType>(map, "startArrowType");
    value->endArrowType = readEnum<ArrowType>(map, "endArrowType");
    return value;
}

Json TextBasicStyleValue::toJson() const { return Json{{"color", colorJson(color)}, {"fontSize", fontSize}}; }

std::shared_ptr<TextBasicStyleValue> TextBasicStyleValue::fromJson(const Json& map) {
    const Color color = readColor(map);
    // The font size must be a JSON number, 14 or 14.0, and not text, whereas readStyle's
    // requireReal also accepts text.
    return std::make_shared<TextBasicStyleValue>(color, requireNumber(map, "fontSize"));
}

Json TextStyleValue::styleJson() const {
    return Json{{"alignH", enumName(alignH)}, {"alignV", enumName(alignV)}, {"color", colorJson(color)}, {"fontSize", fontSize}};
}

// Shared by TextStyleValue and TextValue: reads the colour, both alignments by name, then the font
// size, and stops at the first key that fails.
void TextStyleValue::readStyle(const Json& map) {
    color = readColor(map);
    alignH = readEnum<TextHAlignValue>(map, "alignH");
    alignV = readEnum<TextVAlignValue>(map, "alignV");
    fontSize = requireReal(map, "fontSize");
}

Json TextStyleValue::toJson() const { return styleJson(); }

std::shared_ptr<TextStyleValue> TextStyleValue::fromJson(const Json& map) {
    auto value = std::make_shared<TextStyleValue>();
    value->readStyle(map);
    return value;
}

// The same keys as TextStyleValue plus "text", so readStyle reads a TextValue's map as it is and
// the extra key is ignored there.
Json TextValue::toJson() const {
    Json j = styleJson();
    j["text"] = JsonText::encode(text.toStdString());
    return j;
}

std::shared_ptr<TextValue> TextValue::fromJson(const Json& map) {
    auto value = std::make_shared<TextValue>();
    value->readStyle(map);
    value->text = decodeText(map, "text");
    return value;
}

Json IconValue::toJson() const {
    return Json{{"codePoint", icon.codePoint},
                {"fontFamily", optionalJson(icon.fontFamily)},
                {"fontPackage", optionalJson(icon.fontPackage)},
                {"matchTextDirection", icon.matchTextDirection}};
}

// "fontFamily" and "fontPackage" must both be present as keys, each holding text or null;
// "codePoint" must be an integer and "matchTextDirection" a boolean.
std::shared_ptr<IconValue> IconValue::fromJson(const Json& map) {
    IconGlyph glyph;
    glyph.codePoint = requireInt(map, "codePoint");
    glyph.fontFamily = optionalText(map, "fontFamily");
    glyph.fontPackage = optionalText(map, "fontPackage");
    glyph.matchTextDirection = requireBool(map, "matchTextDirection");
    return std::make_shared<IconValue>(glyph);
}

}  // namespace zt
