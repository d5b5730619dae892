#pragma once

#include <vector>

#include "services/metrics/BaseMetricCalculator.h"
#include "services/metrics/TechnicalTexts.h"

namespace zt {

class AppLocalizations;

// The technical metrics of one candle series (newest bar first). Each operation gives nothing
// below its number of bars; a figure that is not finite (flat bars, a zero close or mean) gives
// no metric, and the others keep their order. Texts are made in the given language.
class TechnicalCalculator final : public BaseMetricCalculator {
public:
    TechnicalCalculator(std::vector<CandleStick> candles, QString timeframe, const AppLocalizations& language);

    // The metrics of the 22 operations below, in this order.
    std::vector<TechnicalMetric> calculate() const;

    std::vector<TechnicalMetric> calculateRSI() const;
    std::vector<TechnicalMetric> calculateMACD() const;
    std::vector<TechnicalMetric> calculateMovingAverages() const;
    std::vector<TechnicalMetric> calculateBollingerBands() const;
    std::vector<TechnicalMetric> calculateStochastics() const;
    std::vector<TechnicalMetric> calculateMomentum() const;
    std::vector<TechnicalMetric> calculateVolatility() const;
    std::vector<TechnicalMetric> calculateIchimokuCloud() const;
    std::vector<TechnicalMetric> calculateParabolicSAR() const;
    std::vector<TechnicalMetric> calculateATR() const;
    std::vector<TechnicalMetric> calculateADX() const;
    std::vector<TechnicalMetric> calculateCCI() const;
    std::vector<TechnicalMetric> calculateWilliamsR() const;
    std::vector<TechnicalMetric> calculateCMF() const;
    std::vector<TechnicalMetric> calculateVWAP() const;
    std::vector<TechnicalMetric> calculatePivotPoints() const;
    std::vector<TechnicalMetric> calculateDMI() const;
    std::vector<TechnicalMetric> calculateAwesomeOscillator() const;
    std::vector<TechnicalMetric> calculateBullBearPower() const;
    std::vector<TechnicalMetric> calculateUltimateOscillator() const;
    std::vector<TechnicalMetric> calculateIchimokuBaseLine() const;
    std::vector<TechnicalMetric> calculateHullMovingAverage() const;

    // Shared figures. Bar i + 1 must exist for the true range and the directional movement.
    double trueRange(int i) const;
    struct DirectionalMovement {
        double plus = 0;
        double minus = 0;
    };
    DirectionalMovement directionalMovement(int i) const;
    // +DI and -DI over bars 0 to 13 in percent (100 × S+ / STR); needs 15 bars.
    DirectionalMovement directionalIndicators() const;
    // (highest high + lowest low) / 2 of bars 0 to n - 1.
    double midpoint(int n) const;
    double meanClose(int n) const;

private:
    using Out = std::vector<TechnicalMetric>;
    using Operation = void (TechnicalCalculator::*)(Out&) const;
    struct Texts {
        TechnicalMetric::Texts trendSimpleC, trendIntermediateB, trendAdvancedB, momentumSimpleA,
            momentumIntermediateB, volatilityIntermediateB, volumeIntermediateB, levelsSimpleD;
        QString volatilityName;
    };

    std::vector<TechnicalMetric> run(Operation operation) const;
    int size() const { return static_cast<int>(candles().size()); }
    double close(int i) const { return candles()[size_t(i)].close; }
    double high(int i) const { return candles()[size_t(i)].high; }
    double low(int i) const { return candles()[size_t(i)].low; }
    double volume(int i) const { return candles()[size_t(i)].volume.value_or(0.0); }

    // Appends the metric unless its value or strength is not finite.
    void add(Out& out, const char* id, double value, TechnicalCategory category, const TechnicalMetric::Texts& texts) const;
    void add(Out& out, const char* id, double value, SignalType type, double strength, TechnicalCategory category,
             const TechnicalMetric::Texts& texts) const;

    void appendRSI(Out& out) const;
    void appendMACD(Out& out) const;
    void appendMovingAverages(Out& out) const;
    void appendBollingerBands(Out& out) const;
    void appendStochastics(Out& out) const;
    void appendMomentum(Out& out) const;
    void appendVolatility(Out& out) const;
    void appendIchimokuCloud(Out& out) const;
    void appendParabolicSAR(Out& out) const;
    void appendATR(Out& out) const;
    void appendADX(Out& out) const;
    void appendCCI(Out& out) const;
    void appendWilliamsR(Out& out) const;
    void appendCMF(Out& out) const;
    void appendVWAP(Out& out) const;
    void appendPivotPoints(Out& out) const;
    void appendDMI(Out& out) const;
    void appendAwesomeOscillator(Out& out) const;
    void appendBullBearPower(Out& out) const;
    void appendUltimateOscillator(Out& out) const;
    void appendIchimokuBaseLine(Out& out) const;
    void appendHullMovingAverage(Out& out) const;

    Texts texts_;
};

}  // namespace zt
