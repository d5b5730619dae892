#pragma once

#include <QString>
#include <optional>

#include "core/enums/EnumInfo.h"

namespace zt {

ZT_ENUM(CompactFormatType, short_, long_)

// Settings of a MoneyFormatter; each one left out takes its default.
struct MoneyFormatterSettings {
    std::optional<QString> symbol;
    std::optional<QString> groupSeparator;
    std::optional<QString> decimalSeparator;
    std::optional<QString> symbolSeparator;
    std::optional<int> fractionDigits;
    std::optional<CompactFormatType> compactFormatType;

    QString symbolOrDefault() const { return symbol.value_or(QStringLiteral("$")); }
    QString groupSeparatorOrDefault() const { return groupSeparator.value_or(QStringLiteral(",")); }
    QString decimalSeparatorOrDefault() const { return decimalSeparator.value_or(QStringLiteral(".")); }
    QString symbolSeparatorOrDefault() const { return symbolSeparator.value_or(QStringLiteral(" ")); }
    int fractionDigitsOrDefault() const { return fractionDigits.value_or(2); }
    CompactFormatType compactFormatTypeOrDefault() const { return compactFormatType.value_or(CompactFormatType::short_); }
};

struct MoneyFormatterOutput {
    // The compact amount without currency symbol: 2K, 1.00K, 100.00, 43K.
    QString compactNonSymbol;
};

// Compact money texts: the amount's compact form (three significant digits with a K, M, B or
// T suffix), whose number is then written again as money, with no decimals when the compact
// number had a fraction and with the fraction digits when it had none.
class MoneyFormatter {
public:
    explicit MoneyFormatter(double amount, MoneyFormatterSettings settings = {});

    double amount() const { return amount_; }
    const MoneyFormatterSettings& settings() const { return settings_; }
    const MoneyFormatterOutput& output() const { return output_; }

    // The amount in the en_US compact number format: 2.25K, 43.3K, 100, 1M.
    static QString compactText(double amount, CompactFormatType type = CompactFormatType::short_);

private:
    QString computeCompactNonSymbol() const;

    double amount_;
    MoneyFormatterSettings settings_;
    MoneyFormatterOutput output_;
};

}  // namespace zt
