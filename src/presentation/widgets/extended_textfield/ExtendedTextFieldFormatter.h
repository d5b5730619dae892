#pragma once

#include "core/enums/EnumInfo.h"

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zt {

// Heights of the text field: 23 px (normal) or 17 px (small).
ZT_ENUM(ExtendedTextFieldSize, normal, small)

// Validation messages of the text fields; fixed English texts in every language.
namespace TextFieldMessages {
inline constexpr const char* pleaseEnterAValue = "Please enter a value";
inline constexpr const char* invalidNumericValue = "Invalid numeric value";
inline constexpr const char* valueTooSmall = "The value is too small";
inline constexpr const char* valueTooBig = "The value is too big";
inline constexpr const char* mustBeAMultipleOf = "Must be a multiple of ";
inline constexpr const char* factorCannotBeZero = "The factor cannot be zero";
}  // namespace TextFieldMessages

// An input filter that keeps only the characters matching its character class; the kept
// characters stay in order. It limits characters only, not how many or where they stand.
class FilteringTextInputFormatter {
public:
    explicit FilteringTextInputFormatter(const QString& characterClass);

    const QString& pattern() const { return pattern_; }
    bool allows(QChar character) const;
    // The text without the characters outside the class.
    QString apply(const QString& text) const;
    // The same, moving the cursor position back by the characters dropped before it.
    QString apply(const QString& text, int& cursor) const;

private:
    QString pattern_;
    QRegularExpression expression_;
};

// Decides which characters a text field takes and whether its text is acceptable. The base
// formatter takes every character and accepts every text.
class ExtendedTextFieldFormatter {
public:
    virtual ~ExtendedTextFieldFormatter() = default;

    // The message for an unacceptable text, none when acceptable. May raise for a formatter
    // that cannot validate (a step size of zero).
    virtual std::optional<QString> validate(const QString& text) const;
    // The input filters of the field; none when every character is allowed.
    virtual std::optional<std::vector<FilteringTextInputFormatter>> inputFormatters() const;
    // The form a text put in by code takes before the filters see it.
    virtual QString prepareCodeText(const QString& text) const { return text; }

    // The one shared plain formatter.
    static std::shared_ptr<const ExtendedTextFieldFormatter> plain();
};

// Accepts a text that is not empty once the spaces at both ends are removed.
class ExtendedTextFieldFormatterMandatory : public ExtendedTextFieldFormatter {
public:
    std::optional<QString> validate(const QString& text) const override;
};

// Accepts a 64-bit whole number within [min, max]; the lower bound is reported first.
class ExtendedTextFieldFormatterInt : public ExtendedTextFieldFormatter {
public:
    explicit ExtendedTextFieldFormatterInt(std::optional<std::int64_t> min = std::nullopt,
                                           std::optional<std::int64_t> max = std::nullopt)
        : min(min), max(max) {}

    std::optional<QString> validate(const QString& text) const override;
    std::optional<std::vector<FilteringTextInputFormatter>> inputFormatters() const override;
    QString prepareCodeText(const QString& text) const override;

    // A decimal whole number with an optional sign, within the 64-bit signed range.
    static std::optional<std::int64_t> parse(const QString& text);

    std::optional<std::int64_t> min;
    std::optional<std::int64_t> max;
};

// Accepts a real number within [min, max] that is a multiple of the step size. A wrong
// multiple is reported before the bounds, the upper bound before the lower one.
class ExtendedTextFieldFormatterDouble : public ExtendedTextFieldFormatter {
public:
    static constexpr double tolerance = 1e-10;

    explicit ExtendedTextFieldFormatterDouble(std::optional<double> min = std::nullopt,
                                              std::optional<double> max = std::nullopt,
                                              std::optional<double> stepSize = std::nullopt)
        : min(min), max(max), stepSize(stepSize) {}

    std::optional<QString> validate(const QString& text) const override;
    std::optional<std::vector<FilteringTextInputFormatter>> inputFormatters() const override;
    // A number in exponent form ("1e-7") is written in plain decimals ("0.0000001").
    QString prepareCodeText(const QString& text) const override;

    // A finite real number in decimal or exponent form; none otherwise.
    static std::optional<double> parse(const QString& text);
    // Whether value / factor lies within the tolerance of a whole number, computed in exact
    // decimals. Raises std::invalid_argument for a factor of zero.
    static bool isMultipleOf(double value, double factor, double tolerance);

    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> stepSize;

private:
    bool verifyStepSize(double value) const;
};

// The plain decimal form of a number text in exponent form ("-1.5e-7" gives "-0.00000015");
// other texts are returned unchanged. Beyond the range of doubles the text stays short: a
// number below 10^-maxPlainExponent gives "0", one above 10^maxPlainExponent is unchanged.
inline constexpr std::int64_t maxPlainExponent = 400;
QString plainDecimalText(const QString& text);

}  // namespace zt
