#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/drawing/Color.h"
#include "core/drawing/IconGlyph.h"
#include "core/drawing/TextAlign.h"
#include "models/addin/dynamic/AbstractValue.h"

namespace zt {

// The fifteen kinds of property values. Colours are stored as 32-bit ARGB integers; the fields
// marked "JSON text" are stored as the JSON text of their value inside a string.

// Declares the name, copy and JSON members every kind has.
#define ZT_VALUE_KIND(Kind)                                                                  \
    static constexpr const char* kind = #Kind;                                               \
    QString className() const override { return QString::fromLatin1(kind); }                 \
    AbstractValuePtr copyWith() const override { return std::make_shared<Kind>(*this); }     \
    Json toJson() const override;                                                            \
    static std::shared_ptr<Kind> fromJson(const Json& map);

// {"value": JSON text of the boolean}
class BoolValue : public AbstractValue {
public:
    explicit BoolValue(bool value = false) : value(value) {}
    ZT_VALUE_KIND(BoolValue)
    bool value;
};

// {"text": JSON text of the text}
class StringValue : public AbstractValue {
public:
    explicit StringValue(QString text = {}) : text(std::move(text)) {}
    ZT_VALUE_KIND(StringValue)
    QString text;
};

// {"number", "min", "max": JSON text of each; a missing bound is "null"}
class IntValue : public AbstractValue {
public:
    explicit IntValue(qint64 number = 0, std::optional<qint64> min = {}, std::optional<qint64> max = {})
        : number(number), min(min), max(max) {}
    ZT_VALUE_KIND(IntValue)
    qint64 number;
    std::optional<qint64> min, max;
};

// {"number", "min", "max": JSON text of each}; reads a JSON number or its text.
class DoubleValue : public AbstractValue {
public:
    explicit DoubleValue(double number = 0, std::optional<double> min = {}, std::optional<double> max = {})
        : number(number), min(min), max(max) {}
    ZT_VALUE_KIND(DoubleValue)
    double number;
    std::optional<double> min, max;
};

// A percentage, stored as DoubleValue is; a kind of its own.
class PercentageValue : public AbstractValue {
public:
    explicit PercentageValue(double number = 0, std::optional<double> min = {}, std::optional<double> max = {})
        : number(number), min(min), max(max) {}
    ZT_VALUE_KIND(PercentageValue)
    double number;
    std::optional<double> min, max;
};

// {"value": JSON text of the chosen text, "options": JSON text of the list}. Copies share the
// list of options, which is never modified.
class OptionsValue : public AbstractValue {
public:
    OptionsValue(QString value = {}, QStringList options = {}) : value(std::move(value)), options(std::move(options)) {}
    ZT_VALUE_KIND(OptionsValue)
    QString value;
    QStringList options;
};

// {"color": ARGB}; only red, green and blue count: reading sets the alpha to 0 (the tools
// combine it with an opacity).
class RGBColorValue : public AbstractValue {
public:
    explicit RGBColorValue(Color color = {}) : color(color) {}
    ZT_VALUE_KIND(RGBColorValue)
    Color color;
};

// {"color": ARGB}, alpha kept.
class RGBAColorValue : public AbstractValue {
public:
    explicit RGBAColorValue(Color color = {}) : color(color) {}
    ZT_VALUE_KIND(RGBAColorValue)
    Color color;
};

// {"opacity": number from 0 to 1}
class OpacityValue : public AbstractValue {
public:
    explicit OpacityValue(double opacity = 1) : opacity(opacity) {}
    ZT_VALUE_KIND(OpacityValue)
    double opacity;
};

inline constexpr Color kWhiteColor{1, 1, 1, 1};

// {"thickness": integer pixels, "color": ARGB}; white, 1 pixel when made empty.
class BorderValue : public AbstractValue {
public:
    explicit BorderValue(int thickness = 1, Color color = kWhiteColor) : thickness(thickness), color(color) {}
    ZT_VALUE_KIND(BorderValue)
    int thickness;
    Color color;

protected:
    void readBorder(const Json& map);
};

// BorderValue's keys, then "startArrowType" and "endArrowType" (arrow names).
class LineValue : public BorderValue {
public:
    explicit LineValue(int thickness = 1, Color color = kWhiteColor, ArrowType startArrowType = ArrowType::none,
                       ArrowType endArrowType = ArrowType::none)
        : BorderValue(thickness, color), startArrowType(startArrowType), endArrowType(endArrowType) {}
    ZT_VALUE_KIND(LineValue)
    ArrowType startArrowType;
    ArrowType endArrowType;
};

// {"color": ARGB, "fontSize": real written with a fraction (14.0)}
class TextBasicStyleValue : public AbstractValue {
public:
    explicit TextBasicStyleValue(Color color = kWhiteColor, double fontSize = 14) : color(color), fontSize(fontSize) {}
    ZT_VALUE_KIND(TextBasicStyleValue)
    Color color;
    double fontSize;
};

// {"alignH", "alignV" (names), "color", "fontSize"}
class TextStyleValue : public TextBasicStyleValue {
public:
    explicit TextStyleValue(Color color = kWhiteColor, double fontSize = 14,
                            TextHAlignValue alignH = TextHAlignValue::center,
                            TextVAlignValue alignV = TextVAlignValue::middle)
        : TextBasicStyleValue(color, fontSize), alignH(alignH), alignV(alignV) {}
    ZT_VALUE_KIND(TextStyleValue)
    TextHAlignValue alignH;
    TextVAlignValue alignV;

protected:
    Json styleJson() const;
    void readStyle(const Json& map);
};

// TextStyleValue's keys, then "text": JSON text of the text.
class TextValue : public TextStyleValue {
public:
    explicit TextValue(QString text = {}, Color color = kWhiteColor, double fontSize = 14,
                       TextHAlignValue alignH = TextHAlignValue::center,
                       TextVAlignValue alignV = TextVAlignValue::middle)
        : TextStyleValue(color, fontSize, alignH, alignV), text(std::move(text)) {}
    ZT_VALUE_KIND(TextValue)
    QString text;
};

// {"codePoint": integer, "fontFamily": text or null, "fontPackage": text or null,
//  "matchTextDirection": boolean}
class IconValue : public AbstractValue {
public:
    explicit IconValue(IconGlyph icon = {}) : icon(std::move(icon)) {}
    ZT_VALUE_KIND(IconValue)
    IconGlyph icon;
};

#undef ZT_VALUE_KIND

}  // namespace zt
