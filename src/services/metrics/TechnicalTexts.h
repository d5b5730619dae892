#pragma once

#include <QString>
#include <QStringList>

#include "services/metrics/MetricModel.h"

namespace zt {

class AppLocalizations;

ZT_ENUM(TechnicalComplexity, simple, intermediate, advanced)
ZT_ENUM(TradingStyle, scalping, dayTrading, swingTrading, investing)

// The trading styles a metric suits, in the order shown:
// A all four; B swing trading and investing; C scalping and day trading; D all but investing.
enum class TradingStyleSet { a, b, c, d };

// The texts of the technical metrics in the given language ("Volatilité" for the volatility
// category in French).
QString technicalCategoryText(TechnicalCategory category, const AppLocalizations& language);
QString technicalComplexityText(TechnicalComplexity complexity, const AppLocalizations& language);
QString tradingStyleText(TradingStyle style, const AppLocalizations& language);
QStringList tradingStyleSetTexts(TradingStyleSet set, const AppLocalizations& language);

}  // namespace zt
