#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "services/indicators/Indicator.h"

namespace zt {

// Reads the text of an application asset ("jscore/indicator_sma.js"); none when it is missing.
using AssetReader = std::function<std::optional<QString>(const QString& path)>;

// The asset among the Qt resources (":/" + path).
std::optional<QString> readResourceAsset(const QString& path);

// One of the fourteen indicators that ship with the terminal: not editable, neither saved nor
// deleted, its script read from its asset when it is constructed (no code when the asset is
// missing).
class BuiltInIndicator : public Indicator {
public:
    static constexpr const char* builtInAuthor = "DurazodAzodiza";
    static constexpr const char* builtInVersion = "1.0";

    const QString& assetPath() const { return assetPath_; }

protected:
    BuiltInIndicator(const char* key, const char* name, QStringList categories, bool needOwnSpace,
                     const char* assetPath, const AssetReader& read);

private:
    QString assetPath_;
};

class IndicatorVolume final : public BuiltInIndicator {
public:
    static constexpr const char* indicatorKey = "d30f416c-8ca3-4959-b6df-60dd86d97b7f";
    static constexpr const char* indicatorName = "Volume indicator";
    explicit IndicatorVolume(const AssetReader& read);
};

class IndicatorSMA final : public BuiltInIndicator {
public:
    explicit IndicatorSMA(const AssetReader& read);
};

class IndicatorWMA final : public BuiltInIndicator {
public:
    explicit IndicatorWMA(const AssetReader& read);
};

class IndicatorEMA final : public BuiltInIndicator {
public:
    explicit IndicatorEMA(const AssetReader& read);
};

class IndicatorRMA final : public BuiltInIndicator {
public:
    explicit IndicatorRMA(const AssetReader& read);
};

class IndicatorMACD final : public BuiltInIndicator {
public:
    explicit IndicatorMACD(const AssetReader& read);
};

class IndicatorRSI final : public BuiltInIndicator {
public:
    explicit IndicatorRSI(const AssetReader& read);
};

class IndicatorStdev final : public BuiltInIndicator {
public:
    explicit IndicatorStdev(const AssetReader& read);
};

class IndicatorATR final : public BuiltInIndicator {
public:
    explicit IndicatorATR(const AssetReader& read);
};

class IndicatorPivots final : public BuiltInIndicator {
public:
    explicit IndicatorPivots(const AssetReader& read);
};

class IndicatorSuperTrend final : public BuiltInIndicator {
public:
    explicit IndicatorSuperTrend(const AssetReader& read);
};

class IndicatorChoppinessIndex final : public BuiltInIndicator {
public:
    explicit IndicatorChoppinessIndex(const AssetReader& read);
};

class IndicatorBollingerBands final : public BuiltInIndicator {
public:
    explicit IndicatorBollingerBands(const AssetReader& read);
};

class IndicatorSwing final : public BuiltInIndicator {
public:
    explicit IndicatorSwing(const AssetReader& read);
};

// The fourteen, in catalogue order.
std::vector<std::shared_ptr<BuiltInIndicator>> makeBuiltInIndicators(const AssetReader& read);

}  // namespace zt
