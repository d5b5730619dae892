/*
 * Computes technical indicators from a bar series read with index 0 as the newest bar. Each
 * operation appends zero or more TechnicalMetric entries with a value, an optional buy, sell or
 * neutral signal, and category texts prepared once in the constructor. calculate runs every
 * operation in a fixed order into one list, and each calculateX method runs a single operation
 * through run. Every operation first checks that the series holds enough bars for its window,
 * otherwise it adds nothing. add drops any value or strength that is not finite, so a division by
 * a zero range removes an entry instead of storing NaN.
 */
#include "services/metrics/TechnicalCalculator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "l10n/AppLocalizations.h"

namespace zt {

namespace {

TechnicalMetric::Texts technicalTextsOf(TechnicalCategory category, TechnicalComplexity complexity,
                                        TradingStyleSet styles, const AppLocalizations& language) {
    return {technicalCategoryText(category, language), technicalComplexityText(complexity, language),
            tradingStyleSetTexts(styles, language)};
}

// x seeded with the mean of the first p values, then smoothed by 2 / (p + 1) over the rest.
double technicalEma(const double* oldestFirst, int p, int count) {
    // When count equals p the smoothing loop does nothing and the result is the plain mean; p must
    // be at least 1.
    double x = 0;
    for (int i = 0; i < p; ++i) x += oldestFirst[i];
    x /= p;
    // Example: p = 12 gives k = 2 / 13, about 0.154.
    const double k = 2.0 / (p + 1);
    for (int i = p; i < count; ++i) x = x + k * (oldestFirst[i] - x);
    return x;
}

// The side of a value against a band: at or above `high` one way, at or below `low` the other.
SignalType technicalBandSide(double v, double high, double low, SignalType atHigh, SignalType atLow) {
    // A value exactly on a bound takes that side's signal. Callers choose which side means buy:
    // CCI maps the high side to sell, Momentum maps it to buy.
    if (v >= high) return atHigh;
    if (v <= low) return atLow;
    return SignalType::neutral;
}

}  // namespace

TechnicalCalculator::TechnicalCalculator(std::vector<CandleStick> candles, QString timeframe,
                                         const AppLocalizations& language)
    : BaseMetricCalculator(std::move(candles), std::move(timeframe)) {
    using X = TechnicalComplexity;
    using S = TradingStyleSet;
    // Built once per calculator in the active language; each pairs a category, complexity and
    // style set that the operations reuse.
    texts_.trendSimpleC = technicalTextsOf(TechnicalCategory::trend, X::simple, S::c, language);
    texts_.trendIntermediateB = technicalTextsOf(TechnicalCategory::trend, X::intermediate, S::b, language);
    texts_.trendAdvancedB = technicalTextsOf(TechnicalCategory::trend, X::advanced, S::b, language);
    texts_.momentumSimpleA = technicalTextsOf(TechnicalCategory::momentum, X::simple, S::a, language);
    texts_.momentumIntermediateB = technicalTextsOf(TechnicalCategory::momentum, X::intermediate, S::b, language);
    texts_.volatilityIntermediateB = technicalTextsOf(TechnicalCategory::volatility, X::intermediate, S::b, language);
    texts_.volumeIntermediateB = technicalTextsOf(TechnicalCategory::volume, X::intermediate, S::b, language);
    texts_.levelsSimpleD = technicalTextsOf(TechnicalCategory::supportResistance, X::simple, S::d, language);
    // The volatility metric uses this category text as its display name.
    texts_.volatilityName = texts_.volatilityIntermediateB.category;
}

std::vector<TechnicalMetric> TechnicalCalculator::calculate() const {
    // The order here is the order of the output list.
    static constexpr std::array<Operation, 22> kOperations = {
        &TechnicalCalculator::appendRSI,           &TechnicalCalculator::appendMACD,
        &TechnicalCalculator::appendMovingAverages, &TechnicalCalculator::appendBollingerBands,
        &TechnicalCalculator::appendStochastics,   &TechnicalCalculator::appendMomentum,
        &TechnicalCalculator::appendVolatility,    &TechnicalCalculator::appendIchimokuCloud,
        &TechnicalCalculator::appendParabolicSAR,  &TechnicalCalculator::appendATR,
        &TechnicalCalculator::appendADX,           &TechnicalCalculator::appendCCI,
        &TechnicalCalculator::appendWilliamsR,     &TechnicalCalculator::appendCMF,
        &TechnicalCalculator::appendVWAP,          &TechnicalCalculator::appendPivotPoints,
        &TechnicalCalculator::appendDMI,           &TechnicalCalculator::appendAwesomeOscillator,
        &TechnicalCalculator::appendBullBearPower, &TechnicalCalculator::appendUltimateOscillator,
        &TechnicalCalculator::appendIchimokuBaseLine, &TechnicalCalculator::appendHullMovingAverage,
    };
    Out out;
    if (candles().empty()) return out;
    // 39 is the most entries the operations can add: five each from the moving averages and
    // Bollinger, six from the Ichimoku cloud, three each from MACD and the pivots, and one from
    // each of the other seventeen.
    out.reserve(39);
    for (Operation operation : kOperations) (this->*operation)(out);
    return out;
}

// Unlike calculate, it has no empty check and relies on each operation's own size check.
std::vector<TechnicalMetric> TechnicalCalculator::run(Operation operation) const {
    Out out;
    (this->*operation)(out);
    return out;
}

std::vector<TechnicalMetric> TechnicalCalculator::calculateRSI() const { return run(&TechnicalCalculator::appendRSI); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateMACD() const { return run(&TechnicalCalculator::appendMACD); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateMovingAverages() const {
    return run(&TechnicalCalculator::appendMovingAverages);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateBollingerBands() const {
    return run(&TechnicalCalculator::appendBollingerBands);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateStochastics() const {
    return run(&TechnicalCalculator::appendStochastics);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateMomentum() const {
    return run(&TechnicalCalculator::appendMomentum);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateVolatility() const {
    return run(&TechnicalCalculator::appendVolatility);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateIchimokuCloud() const {
    return run(&TechnicalCalculator::appendIchimokuCloud);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateParabolicSAR() const {
    return run(&TechnicalCalculator::appendParabolicSAR);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateATR() const { return run(&TechnicalCalculator::appendATR); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateADX() const { return run(&TechnicalCalculator::appendADX); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateCCI() const { return run(&TechnicalCalculator::appendCCI); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateWilliamsR() const {
    return run(&TechnicalCalculator::appendWilliamsR);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateCMF() const { return run(&TechnicalCalculator::appendCMF); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateVWAP() const { return run(&TechnicalCalculator::appendVWAP); }
std::vector<TechnicalMetric> TechnicalCalculator::calculatePivotPoints() const {
    return run(&TechnicalCalculator::appendPivotPoints);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateDMI() const { return run(&TechnicalCalculator::appendDMI); }
std::vector<TechnicalMetric> TechnicalCalculator::calculateAwesomeOscillator() const {
    return run(&TechnicalCalculator::appendAwesomeOscillator);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateBullBearPower() const {
    return run(&TechnicalCalculator::appendBullBearPower);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateUltimateOscillator() const {
    return run(&TechnicalCalculator::appendUltimateOscillator);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateIchimokuBaseLine() const {
    return run(&TechnicalCalculator::appendIchimokuBaseLine);
}
std::vector<TechnicalMetric> TechnicalCalculator::calculateHullMovingAverage() const {
    return run(&TechnicalCalculator::appendHullMovingAverage);
}

// --- shared figures ---

double TechnicalCalculator::trueRange(int i) const {
    // close(i + 1) is the bar before bar i, so i must stay below size() - 1. Example: high 12, low
    // 10 and previous close 9 give max(2, 3, 1) = 3.
    const double previousClose = close(i + 1);
    return std::max({high(i) - low(i), std::abs(high(i) - previousClose), std::abs(low(i) - previousClose)});
}

TechnicalCalculator::DirectionalMovement TechnicalCalculator::directionalMovement(int i) const {
    // Only the larger of the two moves counts, and only when positive, while equal moves give 0
    // for both. Example: a high up 2 and a low down 1 give plus 2 and minus 0.
    const double up = high(i) - high(i + 1);
    const double down = low(i + 1) - low(i);
    return {up > down && up > 0 ? up : 0.0, down > up && down > 0 ? down : 0.0};
}

TechnicalCalculator::DirectionalMovement TechnicalCalculator::directionalIndicators() const {
    double plus = 0, minus = 0, ranges = 0;
    // Covers the 14 newest bars and reads their older neighbours, so 15 bars are needed. A zero
    // sum of ranges makes both indicators non-finite.
    for (int i = 0; i < 14; ++i) {
        const DirectionalMovement dm = directionalMovement(i);
        plus += dm.plus;
        minus += dm.minus;
        ranges += trueRange(i);
    }
    return {100.0 * plus / ranges, 100.0 * minus / ranges};
}

double TechnicalCalculator::midpoint(int n) const {
    // Starts from bar 0, so n must be at least 1, and it reads bars 0 to n - 1.
    double highest = high(0), lowest = low(0);
    for (int i = 1; i < n; ++i) {
        highest = std::max(highest, high(i));
        lowest = std::min(lowest, low(i));
    }
    return (highest + lowest) / 2;
}

double TechnicalCalculator::meanClose(int n) const {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += close(i);
    return sum / n;
}

void TechnicalCalculator::add(Out& out, const char* id, double value, TechnicalCategory category,
                              const TechnicalMetric::Texts& texts) const {
    // Non-finite values are dropped without a trace, and the id doubles as the display name.
    if (!std::isfinite(value)) return;
    const QString key = QString::fromLatin1(id);
    out.emplace_back(key, key, value, std::nullopt, category, texts);
}

void TechnicalCalculator::add(Out& out, const char* id, double value, SignalType type, double strength,
                              TechnicalCategory category, const TechnicalMetric::Texts& texts) const {
    // Both the value and the strength must be finite for the entry to be kept.
    if (!std::isfinite(value) || !std::isfinite(strength)) return;
    const QString key = QString::fromLatin1(id);
    out.emplace_back(key, key, value, createSignal(type, strength), category, texts);
}

// --- operations ---

void TechnicalCalculator::appendRSI(Out& out) const {
    // 15 bars give the 14 changes of the window.
    if (size() < 15) return;
    double gains = 0, losses = 0;
    for (int i = 0; i < 14; ++i) {
        const double change = close(i) - close(i + 1);
        if (change >= 0) gains += change;
        else losses -= change;
    }
    const double avgGain = gains / 14, avgLoss = losses / 14;
    // Without losses: 100 when it gained, 50 (neutral) when nothing moved.
    if (avgLoss == 0 && !(avgGain > 0)) {
        add(out, "RSI", 50.0, SignalType::neutral, 0.0, TechnicalCategory::momentum, texts_.momentumSimpleA);
        return;
    }
    // Example: an average gain of 1.0 and loss of 0.5 give 100 - 100 / 3, about 66.7, which falls
    // in the 50 to 70 band: sell with strength 16.7 / 40, about 0.42.
    const double rsi = avgLoss == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + avgGain / avgLoss);
    SignalType type;
    double strength;
    if (rsi >= 70) type = SignalType::sell, strength = (rsi - 70) / 30;
    else if (rsi <= 30) type = SignalType::buy, strength = (30 - rsi) / 30;
    else if (rsi > 50) type = SignalType::sell, strength = (rsi - 50) / 40;
    else type = SignalType::buy, strength = (50 - rsi) / 40;
    add(out, "RSI", rsi, type, strength, TechnicalCategory::momentum, texts_.momentumSimpleA);
}

void TechnicalCalculator::appendMACD(Out& out) const {
    // 67 bars let line(k) be computed for k = 0 to 16, each from the 51 closes ending at bar k,
    // the oldest being bar 16 + 50 = 66.
    if (size() < 67) return;
    std::array<double, 51> closes{};  // oldest first
    std::array<double, 17> lines{};   // line(16) .. line(0)
    for (int k = 16; k >= 0; --k) {
        // closes[0] is bar k + 50 and closes[50] is bar k, so the array runs oldest first as
        // technicalEma needs.
        for (int j = 0; j < 51; ++j) closes[size_t(j)] = close(k + 50 - j);
        // The 12-period average starts at offset 28 and so sees only the 23 newest of the 51
        // closes, while the 26-period one sees all of them.
        lines[size_t(16 - k)] = technicalEma(closes.data() + 28, 12, 23) - technicalEma(closes.data(), 26, 51);
    }
    const double line = lines[16];
    // The signal line is a 9-period average of the 17 line values, with lines[16] the newest.
    const double signalLine = technicalEma(lines.data(), 9, 17);
    const double h = line - signalLine;
    // e is 2 percent of the 12-bar mean close. Histograms beyond ±0.5 are scaled by it, smaller
    // ones use their raw size as strength. Example: a mean of 100 gives e = 2, so h = 1 has
    // strength 0.5.
    const double e = meanClose(12) * 0.02;
    SignalType type;
    double strength;
    if (h > 0.5) type = SignalType::buy, strength = h / e;
    else if (h < -0.5) type = SignalType::sell, strength = std::abs(h) / e;
    else if (h > 0) type = SignalType::buy, strength = h;
    else type = SignalType::sell, strength = std::abs(h);
    const auto& texts = texts_.momentumIntermediateB;
    add(out, "MACD Line", line, type, strength, TechnicalCategory::momentum, texts);
    add(out, "MACD Signal", signalLine, TechnicalCategory::momentum, texts);
    add(out, "MACD Histogram", h, TechnicalCategory::momentum, texts);
}

void TechnicalCalculator::appendMovingAverages(Out& out) const {
    static constexpr std::pair<int, const char*> kPeriods[] = {
        {10, "SMA10"}, {20, "SMA20"}, {50, "SMA50"}, {100, "SMA100"}, {200, "SMA200"}};
    for (const auto& [p, id] : kPeriods) {
        // Each period is checked on its own, so 60 bars give SMA10, SMA20 and SMA50 only.
        if (size() < p) continue;
        const double mean = meanClose(p);
        const double d = (close(0) - mean) / mean * 100;
        SignalType type;
        double strength;
        // Example: a close of 106 over a mean of 100 gives d = 6, buy with strength 1; d = 1 gives
        // buy with strength 0.5.
        if (d > 2) type = SignalType::buy, strength = (d - 2) / 4;
        else if (d < -2) type = SignalType::sell, strength = (std::abs(d) - 2) / 4;
        else if (d > 0) type = SignalType::buy, strength = d / 2;
        else type = SignalType::sell, strength = std::abs(d) / 2;
        add(out, id, mean, type, strength, TechnicalCategory::trend, texts_.trendSimpleC);
    }
}

void TechnicalCalculator::appendBollingerBands(Out& out) const {
    if (size() < 20) return;
    const double mid = meanClose(20);
    double squares = 0;
    for (int i = 0; i < 20; ++i) squares += (close(i) - mid) * (close(i) - mid);
    // Population standard deviation of the 20 closes.
    const double sd = std::sqrt(squares / 20);
    const double upper = mid + 2 * sd, lower = mid - 2 * sd, width = upper - lower;
    // Example: lower 90, upper 110 and close 106 give %B 80, in the 50 to 80 band: sell with
    // strength 0.5. Equal closes make the width 0, so %B is not finite and only that entry is
    // dropped.
    const double percentB = (close(0) - lower) / width * 100;
    SignalType type;
    double strength;
    if (percentB > 80) type = SignalType::sell, strength = (percentB - 80) / 20;
    else if (percentB < 20) type = SignalType::buy, strength = (20 - percentB) / 20;
    else if (percentB > 50) type = SignalType::sell, strength = (percentB - 50) / 60;
    else type = SignalType::buy, strength = (50 - percentB) / 60;
    const auto& texts = texts_.volatilityIntermediateB;
    add(out, "BB Middle", mid, TechnicalCategory::volatility, texts);
    add(out, "BB Upper", upper, TechnicalCategory::volatility, texts);
    add(out, "BB Lower", lower, TechnicalCategory::volatility, texts);
    // Width is reported as a percent of the middle band.
    add(out, "BB Width", width / mid * 100, TechnicalCategory::volatility, texts);
    add(out, "BB %B", percentB, type, strength, TechnicalCategory::volatility, texts);
}

void TechnicalCalculator::appendStochastics(Out& out) const {
    if (size() < 14) return;
    // Highest high and lowest low over the 14 newest bars.
    const double hh = std::max_element(candles().begin(), candles().begin() + 14,
                                       [](const CandleStick& a, const CandleStick& b) { return a.high < b.high; })->high;
    const double ll = std::min_element(candles().begin(), candles().begin() + 14,
                                       [](const CandleStick& a, const CandleStick& b) { return a.low < b.low; })->low;
    // Example: lowest 90, highest 110 and close 105 give 75, which is neutral; the strength is k /
    // 100 whichever side is signalled.
    const double k = (close(0) - ll) / (hh - ll) * 100;
    add(out, "Stochastic %K", k, technicalBandSide(k, 80, 20, SignalType::buy, SignalType::sell), k / 100,
        TechnicalCategory::momentum, texts_.momentumIntermediateB);
}

void TechnicalCalculator::appendMomentum(Out& out) const {
    if (size() < 15) return;
    // Compares against close(14), so 15 bars are needed; the strength reaches 1 at a 10 percent
    // move.
    const double m = (close(0) - close(14)) / close(14) * 100;
    add(out, "Momentum", m, technicalBandSide(m, 2, -2, SignalType::buy, SignalType::sell), std::abs(m) / 10,
        TechnicalCategory::momentum, texts_.momentumSimpleA);
}

void TechnicalCalculator::appendVolatility(Out& out) const {
    if (size() < 14) return;
    std::array<double, 13> returns{};
    double mean = 0;
    for (int i = 0; i < 13; ++i) {
        // 13 simple returns, each bar against the one before it, taken from 14 bars.
        returns[size_t(i)] = (close(i) - close(i + 1)) / close(i + 1);
        mean += returns[size_t(i)];
    }
    mean /= 13;
    double variance = 0;
    for (double r : returns) variance += (r - mean) * (r - mean);
    variance /= 13;
    // Population deviation of those returns, scaled by the square root of 252 and expressed in
    // percent.
    const double vol = std::sqrt(variance) * std::sqrt(252.0) * 100;
    // Checked here because this entry is built directly rather than through add.
    if (!std::isfinite(vol)) return;
    const QString name = texts_.volatilityName;
    // The id stays fixed while the name is the localised category text; 30 or more signals buy and
    // 10 or less signals sell.
    out.emplace_back(QStringLiteral("Volatility"), name, vol,
                     createSignal(technicalBandSide(vol, 30, 10, SignalType::buy, SignalType::sell), vol / 50),
                     TechnicalCategory::volatility, texts_.volatilityIntermediateB);
}

void TechnicalCalculator::appendIchimokuCloud(Out& out) const {
    if (size() < 52) return;
    // Midpoints of the high-low ranges of the 9, 26 and 52 newest bars; a averages the first two.
    const double t = midpoint(9), k = midpoint(26), a = (t + k) / 2, b = midpoint(52);
    const double top = std::max(a, b), bottom = std::min(a, b);
    const double c = close(0);
    const auto side = [](bool up, bool down) {
        return up ? SignalType::buy : down ? SignalType::sell : SignalType::neutral;
    };
    const auto& texts = texts_.trendAdvancedB;
    add(out, "Ichimoku Tenkan-sen", t, TechnicalCategory::trend, texts);
    add(out, "Ichimoku Kijun-sen", k, side(c > k, c < k), std::abs(c - k) / (c * 0.02), TechnicalCategory::trend, texts);
    add(out, "Ichimoku Senkou Span A", a, TechnicalCategory::trend, texts);
    add(out, "Ichimoku Senkou Span B", b, TechnicalCategory::trend, texts);
    add(out, "Ichimoku Tenkan-Kijun Signal", t - k, side(t > k, t < k), std::abs(t - k) / (t * 0.02),
        TechnicalCategory::trend, texts);
    // A close above the cloud's top signals buy, below its bottom sell, and inside it neutral; the
    // value is measured from the top in every case.
    add(out, "Ichimoku Price-Cloud Signal", c - top, side(c > top, c < bottom), std::abs(c - top) / (c * 0.03),
        TechnicalCategory::trend, texts);
}

// Forward in time over the 10 newest bars: rising from the oldest bar, the level never inside
// the two previous bars' range, turning where a bar crosses it.
void TechnicalCalculator::appendParabolicSAR(Out& out) const {
    if (size() < 2) return;
    // Uses at most the 10 newest bars; with 5 bars, oldest is 4.
    const int oldest = std::min(10, size()) - 1;
    double sar = low(oldest), ep = high(oldest), af = 0.02;
    bool rising = true;
    for (int i = oldest - 1; i >= 0; --i) {
        // beforePrevious is clamped to oldest so the first step, at i = oldest - 1, does not read
        // past the window.
        const int previous = i + 1, beforePrevious = std::min(i + 2, oldest);
        // The level moves toward the extreme point by the acceleration factor, which grows by 0.02
        // with each new extreme up to 0.2.
        sar = sar + af * (ep - sar);
        if (rising) {
            sar = std::min({sar, low(beforePrevious), low(previous)});
            if (high(i) > ep) ep = high(i), af = std::min(af + 0.02, 0.2);
        } else {
            sar = std::max({sar, high(beforePrevious), high(previous)});
            if (low(i) < ep) ep = low(i), af = std::min(af + 0.02, 0.2);
        }
        // On a reversal the level jumps to the last extreme, the factor resets, and the extreme
        // restarts from this bar.
        if ((rising && low(i) < sar) || (!rising && high(i) > sar)) {
            af = 0.02;
            sar = ep;
            rising = !rising;
            ep = rising ? high(i) : low(i);
        }
    }
    add(out, "Parabolic SAR", sar, TechnicalCategory::trend, texts_.trendIntermediateB);
}

void TechnicalCalculator::appendATR(Out& out) const {
    if (size() < 15) return;
    double sum = 0;
    for (int i = 0; i < 14; ++i) sum += trueRange(i);
    const double atr = sum / 14;
    // The signal reads the ATR as a percent of the close: 5 percent or more is sell, 1 percent or
    // less is buy.
    const double p = atr / close(0) * 100;
    add(out, "ATR", atr, technicalBandSide(p, 5, 1, SignalType::sell, SignalType::buy), p / 10,
        TechnicalCategory::volatility, texts_.volatilityIntermediateB);
}

void TechnicalCalculator::appendADX(Out& out) const {
    if (size() < 15) return;
    const DirectionalMovement di = directionalIndicators();
    // DX of one 14-bar window. Example: +DI 30 and -DI 10 give 50, buy with strength 25 / 40 =
    // 0.625.
    const double dx = std::abs(di.plus - di.minus) / (di.plus + di.minus) * 100;
    if (dx > 25) {
        add(out, "ADX", dx, di.plus > di.minus ? SignalType::buy : SignalType::sell, (dx - 25) / 40,
            TechnicalCategory::trend, texts_.trendIntermediateB);
    } else {
        add(out, "ADX", dx, SignalType::neutral, 0.0, TechnicalCategory::trend, texts_.trendIntermediateB);
    }
}

void TechnicalCalculator::appendCCI(Out& out) const {
    if (size() < 20) return;
    std::array<double, 20> tp{};
    double mean = 0;
    for (int i = 0; i < 20; ++i) {
        tp[size_t(i)] = (high(i) + low(i) + close(i)) / 3;
        mean += tp[size_t(i)];
    }
    mean /= 20;
    double md = 0;
    for (double x : tp) md += std::abs(x - mean);
    md /= 20;
    // tp[0] is the newest bar's typical price. When all typical prices are equal the mean
    // deviation is 0, and the value is not finite and dropped.
    const double cci = (tp[0] - mean) / (0.015 * md);
    add(out, "CCI", cci, technicalBandSide(cci, 100, -100, SignalType::sell, SignalType::buy), std::abs(cci) / 200,
        TechnicalCategory::momentum, texts_.momentumIntermediateB);
}

void TechnicalCalculator::appendWilliamsR(Out& out) const {
    if (size() < 14) return;
    double hh = high(0), ll = low(0);
    for (int i = 1; i < 14; ++i) hh = std::max(hh, high(i)), ll = std::min(ll, low(i));
    // Example: highest 110, lowest 90 and close 105 give -25, which is neutral; -20 or higher is
    // sell and -80 or lower is buy.
    const double r = (hh - close(0)) / (hh - ll) * -100;
    add(out, "Williams %R", r, technicalBandSide(r, -20, -80, SignalType::sell, SignalType::buy), (r + 100) / 100,
        TechnicalCategory::momentum, texts_.momentumIntermediateB);
}

// A bar without range has multiplier 0; bars without volume give no metric.
void TechnicalCalculator::appendCMF(Out& out) const {
    if (size() < 20) return;
    double weighted = 0, volumes = 0;
    for (int i = 0; i < 20; ++i) {
        const double range = high(i) - low(i);
        const double multiplier = range == 0 ? 0.0 : ((close(i) - low(i)) - (high(i) - close(i))) / range;
        weighted += multiplier * volume(i);
        volumes += volume(i);
    }
    if (volumes == 0) return;
    // ±0.2 marks the signal bands, and the strength reaches 1 at 0.2 either way.
    const double cmf = weighted / volumes;
    add(out, "CMF", cmf, technicalBandSide(cmf, 0.2, -0.2, SignalType::buy, SignalType::sell), std::abs(cmf) * 5,
        TechnicalCategory::volume, texts_.volumeIntermediateB);
}

void TechnicalCalculator::appendVWAP(Out& out) const {
    if (size() < 20) return;
    double weighted = 0, volumes = 0;
    for (int i = 0; i < 20; ++i) {
        weighted += (high(i) + low(i) + close(i)) / 3 * volume(i);
        volumes += volume(i);
    }
    if (volumes == 0) return;
    const double vwap = weighted / volumes;
    // Deviation of the close from the 20-bar VWAP in percent: 2.5 above is sell, 2.5 below is buy.
    const double d = (close(0) - vwap) / vwap * 100;
    add(out, "VWAP", vwap, technicalBandSide(d, 2.5, -2.5, SignalType::sell, SignalType::buy), std::abs(d) / 5,
        TechnicalCategory::volume, texts_.volumeIntermediateB);
}

void TechnicalCalculator::appendPivotPoints(Out& out) const {
    if (size() < 1) return;
    const double h = high(0), l = low(0), c = close(0);
    // Pivot taken from the newest bar alone. Example: h 110, l 90 and c 100 give p 100, r1 110 and
    // s1 90.
    const double p = (h + l + c) / 3, r1 = 2 * p - l, s1 = 2 * p - h;
    const double dR = (r1 - c) / c * 100, dS = (c - s1) / c * 100;
    SignalType type = SignalType::neutral;
    double strength = 0;
    // Signals only within half a percent below the resistance (sell) or above the support (buy),
    // stronger the closer; elsewhere neutral with strength 0.
    if (dR > 0 && dR < 0.5) type = SignalType::sell, strength = (0.5 - dR) * 2;
    else if (dS > 0 && dS < 0.5) type = SignalType::buy, strength = (0.5 - dS) * 2;
    const auto& texts = texts_.levelsSimpleD;
    add(out, "Pivot Point", p, type, strength, TechnicalCategory::supportResistance, texts);
    add(out, "Resistance 1", r1, TechnicalCategory::supportResistance, texts);
    add(out, "Support 1", s1, TechnicalCategory::supportResistance, texts);
}

void TechnicalCalculator::appendDMI(Out& out) const {
    if (size() < 15) return;
    const DirectionalMovement di = directionalIndicators();
    // +DI minus -DI over the same 14-bar window as ADX.
    const double v = di.plus - di.minus;
    add(out, "DMI", v, technicalBandSide(v, 5, -5, SignalType::buy, SignalType::sell), std::abs(v) / 40,
        TechnicalCategory::trend, texts_.trendIntermediateB);
}

void TechnicalCalculator::appendAwesomeOscillator(Out& out) const {
    if (size() < 34) return;
    double fast = 0, slow = 0;
    for (int i = 0; i < 34; ++i) {
        const double median = (high(i) + low(i)) / 2;
        // The first five medians feed both sums: the fast mean covers bars 0 to 4, the slow one
        // bars 0 to 33.
        if (i < 5) fast += median;
        slow += median;
    }
    const double ao = fast / 5 - slow / 34;
    add(out, "Awesome Oscillator", ao, ao >= 0 ? SignalType::buy : SignalType::sell, std::abs(ao) / 2,
        TechnicalCategory::momentum, texts_.momentumIntermediateB);
}

void TechnicalCalculator::appendBullBearPower(Out& out) const {
    if (size() < 13) return;
    const double m = meanClose(13);
    // The strength reaches 1 when the sum is 3 percent of the 13-bar mean close.
    const double v = (high(0) - m) + (low(0) - m);
    add(out, "Bull Bear Power", v, v >= 0 ? SignalType::buy : SignalType::sell, std::abs(v) / (m * 0.03),
        TechnicalCategory::trend, texts_.trendIntermediateB);
}

// Full windows of 7, 14 and 28 bars, each bar against the close before it: 29 bars.
void TechnicalCalculator::appendUltimateOscillator(Out& out) const {
    if (size() < 29) return;
    double pressure = 0, ranges = 0;
    std::array<double, 3> averages{};
    int window = 0;
    for (int i = 0; i < 28; ++i) {
        pressure += close(i) - std::min(low(i), close(i + 1));
        ranges += trueRange(i);
        // Averages are taken as the running sums pass 7, 14 and 28 bars, so each longer window
        // includes the shorter ones; a zero range sum gives 0.
        if (i + 1 == 7 || i + 1 == 14 || i + 1 == 28) averages[size_t(window++)] = ranges == 0 ? 0.0 : pressure / ranges;
    }
    // The weights 4, 2 and 1 are divided by their sum, 7.
    const double uo = (4 * averages[0] + 2 * averages[1] + averages[2]) / 7 * 100;
    add(out, "Ultimate Oscillator", uo, technicalBandSide(uo, 70, 30, SignalType::sell, SignalType::buy),
        std::abs(uo) / 100, TechnicalCategory::momentum, texts_.momentumIntermediateB);
}

void TechnicalCalculator::appendIchimokuBaseLine(Out& out) const {
    if (size() < 26) return;
    // The same midpoint as the Kijun-sen, reported again as its own metric whose signal is only
    // buy or sell.
    const double base = midpoint(26);
    const double d = close(0) - base;
    add(out, "Ichimoku Base Line", base, d >= 0 ? SignalType::buy : SignalType::sell, std::abs(d) / (close(0) * 0.02),
        TechnicalCategory::trend, texts_.trendAdvancedB);
}

void TechnicalCalculator::appendHullMovingAverage(Out& out) const {
    if (size() < 9) return;
    double sum = 0;
    // A 9-bar weighted mean with weight 9 for the newest bar down to 1 for the oldest, the weights
    // summing to 45.
    for (int i = 0; i < 9; ++i) sum += close(i) * (9 - i);
    const double w = sum / 45;
    const double d = close(0) - w;
    add(out, "Hull Moving Average", w, d >= 0 ? SignalType::buy : SignalType::sell, std::abs(d) / (close(0) * 0.02),
        TechnicalCategory::trend, texts_.trendIntermediateB);
}

}  // namespace zt
