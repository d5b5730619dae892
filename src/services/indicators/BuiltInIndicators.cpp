/*
 * Defines the built-in script indicators. Each subclass passes its fixed key, name, categories,
 * own-space flag and script path to BuiltInIndicator, which marks it built-in and not editable,
 * stamps the shared version and author, and reads the script at construction through the given
 * reader. makeBuiltInIndicators builds the full list with one reader, and readResourceAsset is a
 * reader that loads from Qt resources.
 */
#include "services/indicators/BuiltInIndicators.h"

#include <QFile>

namespace zt {

// The path is looked up under the resource root ":/". A file that cannot be opened gives none, and
// the contents are decoded as UTF-8.
std::optional<QString> readResourceAsset(const QString& path) {
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// All built-ins share these fields: builtIn set, editable cleared, and the same version and author
// constants. Only key, name, categories, needOwnSpace and the script differ.
BuiltInIndicator::BuiltInIndicator(const char* key, const char* name, QStringList categories, bool needOwnSpace,
                                   const char* assetPath, const AssetReader& read)
    : assetPath_(QString::fromLatin1(assetPath)) {
    builtIn = true;
    editable = false;
    this->key = QString::fromLatin1(key);
    this->name = QString::fromLatin1(name);
    version = QString::fromLatin1(builtInVersion);
    author = QString::fromLatin1(builtInAuthor);
    this->categories = std::move(categories);
    this->needOwnSpace = needOwnSpace;
    // Read at once, so that no run sees the indicator before its script.
    if (read) {
        if (auto text = read(assetPath_)) code = *text;
    }
}

// Volume takes its key and name from the class constants, a single "technical" category and
// needOwnSpace set.
IndicatorVolume::IndicatorVolume(const AssetReader& read)
    : BuiltInIndicator(indicatorKey, indicatorName,
                       {QStringLiteral("technical")}, true, "jscore/indicator_volume.js", read) {}

// The moving averages SMA, WMA, EMA and RMA share the categories "technical" and "volatility",
// with needOwnSpace cleared.
IndicatorSMA::IndicatorSMA(const AssetReader& read)
    : BuiltInIndicator("651f661d-e527-4e55-8c44-a97d6724d64a", "SMA - Simple Moving Average",
                       {QStringLiteral("technical"), QStringLiteral("volatility")}, false, "jscore/indicator_sma.js", read) {}

IndicatorWMA::IndicatorWMA(const AssetReader& read)
    : BuiltInIndicator("354552cd-4832-44ec-a87d-af5545b3f5a3", "WMA - Weighted Moving Average",
                       {QStringLiteral("technical"), QStringLiteral("volatility")}, false, "jscore/indicator_wma.js", read) {}

IndicatorEMA::IndicatorEMA(const AssetReader& read)
    : BuiltInIndicator("94c6d796-96b9-4826-b76a-c5ec5c229a61", "EMA - Exponential Moving Average",
                       {QStringLiteral("technical"), QStringLiteral("volatility")}, false, "jscore/indicator_ema.js", read) {}

IndicatorRMA::IndicatorRMA(const AssetReader& read)
    : BuiltInIndicator("3838dc7c-f43d-40dc-96b7-41b463f95543", "RMA - Relative Moving Average",
                       {QStringLiteral("technical"), QStringLiteral("volatility")}, false, "jscore/indicator_rma.js", read) {}

// MACD, RSI, Standard Deviation, ATR and Choppiness Index are the ones besides Volume that set
// needOwnSpace.
IndicatorMACD::IndicatorMACD(const AssetReader& read)
    : BuiltInIndicator("253c0046-3ec4-421f-9382-2cec1b5f4703", "MACD - Moving Average Convergence / Divergence",
                       {QStringLiteral("technical"), QStringLiteral("convergence")}, true, "jscore/indicator_macd.js", read) {}

IndicatorRSI::IndicatorRSI(const AssetReader& read)
    : BuiltInIndicator("b1861b27-cea4-4cd5-b3bc-0c440538a5d7", "RSI - Relative Strength Index",
                       {QStringLiteral("technical"), QStringLiteral("oscillator")}, true, "jscore/indicator_rsi.js", read) {}

IndicatorStdev::IndicatorStdev(const AssetReader& read)
    : BuiltInIndicator("71e84a99-e3f4-4cda-9370-8dbc445704e9", "Standard Deviation",
                       {QStringLiteral("technical"), QStringLiteral("oscillator"), QStringLiteral("volatility")}, true, "jscore/indicator_stdev.js", read) {}

IndicatorATR::IndicatorATR(const AssetReader& read)
    : BuiltInIndicator("27f98e40-b17d-47ca-bedb-3d65b469dd88", "Average True Range",
                       {QStringLiteral("technical"), QStringLiteral("oscillator"), QStringLiteral("volatility")}, true, "jscore/indicator_atr.js", read) {}

IndicatorPivots::IndicatorPivots(const AssetReader& read)
    : BuiltInIndicator("4d1586db-8e8f-4fdb-84cb-3bf430dc7858", "Pivots",
                       {QStringLiteral("technical")}, false, "jscore/indicator_pivots.js", read) {}

IndicatorSuperTrend::IndicatorSuperTrend(const AssetReader& read)
    : BuiltInIndicator("287ea023-c296-4c19-a645-d3b48347bbea", "Super Trend",
                       {QStringLiteral("technical")}, false, "jscore/indicator_supertrend.js", read) {}

IndicatorChoppinessIndex::IndicatorChoppinessIndex(const AssetReader& read)
    : BuiltInIndicator("b521de8c-e4ac-4032-bc62-4c75d3eda313", "Choppiness Index",
                       {QStringLiteral("technical"), QStringLiteral("oscillator")}, true, "jscore/indicator_choppiness_index.js", read) {}

IndicatorBollingerBands::IndicatorBollingerBands(const AssetReader& read)
    : BuiltInIndicator("66dcb00d-97db-486d-ba15-18f8b41ddfd8", "Bollinger Bands",
                       {QStringLiteral("technical"), QStringLiteral("volatility")}, false, "jscore/indicator_bollinger_bands.js", read) {}

// The last indicator, reading "jscore/indicator_swing.js", with the categories "technical" and
// "structure".
IndicatorSwing::IndicatorSwing(const AssetReader& read)
    : BuiltInIndicator("074cd8ab-00b2-4bf7-be0f-11179adfd7df", "Market Structure - RSI",
                       {QStringLiteral("technical"), QStringLiteral("structure")}, false, "jscore/indicator_swing.js", read) {}

// Fourteen indicators, created now and listed in this order, each reading its script through the
// same reader, so a reader that finds nothing leaves every script at its default.
std::vector<std::shared_ptr<BuiltInIndicator>> makeBuiltInIndicators(const AssetReader& read) {
    return {
        std::make_shared<IndicatorVolume>(read),
        std::make_shared<IndicatorSMA>(read),
        std::make_shared<IndicatorWMA>(read),
        std::make_shared<IndicatorEMA>(read),
        std::make_shared<IndicatorRMA>(read),
        std::make_shared<IndicatorMACD>(read),
        std::make_shared<IndicatorRSI>(read),
        std::make_shared<IndicatorStdev>(read),
        std::make_shared<IndicatorATR>(read),
        std::make_shared<IndicatorPivots>(read),
        std::make_shared<IndicatorSuperTrend>(read),
        std::make_shared<IndicatorChoppinessIndex>(read),
        std::make_shared<IndicatorBollingerBands>(read),
        std::make_shared<IndicatorSwing>(read),
    };
}

}  // namespace zt
