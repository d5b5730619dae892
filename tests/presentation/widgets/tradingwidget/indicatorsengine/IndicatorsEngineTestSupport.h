/*
 * Builds inputs for indicators engine tests: a pane snapshot with a fixed time mapping, a
 * repeatable candle list, script indicators and the context that lists them. EngineHarness owns a
 * catalogue and wires an IndicatorsEngine to it, keeping every logged error and debug print. A
 * test builds the harness, calls initializeAll, runs over candles and a snapshot, then reads
 * drawing commands, either all of them or those of one command type.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "models/addin/ChartTimeMapping.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/candles/CandleStick.h"
#include "models/user_context/IndicatorsContext.h"
#include "presentation/widgets/tradingwidget/BuiltInIndicatorsFixture.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommandKinds.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "services/indicators/BuiltInIndicators.h"
#include "support/QtPrinters.h"

namespace zt::test {

// Returns the constructor's values unchanged, so pixel-to-time conversions in a test are fixed by
// PaneNumbers alone.
class FixedTimeMapping final : public ChartTimeMapping {
public:
    FixedTimeMapping(qint64 left, double ratio) : left_(left), ratio_(ratio) {}
    qint64 leftTime() const override { return left_; }
    double pixelToTimeRatio() const override { return ratio_; }

private:
    qint64 left_;
    double ratio_;
};

struct PaneNumbers {
    double low = 90;
    double pricePerPixel = 0.1;
    double height = 300;
    qint64 leftTime = 0;
    double msPerPixel = 1000;
    double candleWidth = 6;
    double width = 400;
    std::optional<QString> key;
};

inline SubWindowSnapshot pane(const PaneNumbers& n = {}) {
    SubWindowSnapshot s;
    s.low = n.low;
    s.pricePerPixel = n.pricePerPixel;
    s.height = n.height;
    // maxHeight is always equal to height here, so a pane never has room to grow.
    s.maxHeight = n.height;
    s.candleWidth = n.candleWidth;
    s.width = n.width;
    s.indicatorKey = n.key;
    // msPerPixel becomes the mapping's ratio; the default of 1000 makes each pixel one second.
    s.controller = std::make_shared<FixedTimeMapping>(n.leftTime, n.msPerPixel);
    return s;
}

// `count` hourly candles, newest first (index 0), of a deterministic wandering price with
// volumes; the oldest opens at `start`.
inline std::vector<CandleStick> candleFixture(int count, qint64 start = 1'700'000'000'000, double base = 100) {
    std::vector<CandleStick> oldestFirst;
    double price = base;
    // A fixed seed and linear congruential step make every call with the same arguments produce
    // identical candles.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 8 to 23 of the seed and scales them to the range 0 to 1.
        return double((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < count; ++i) {
        const double open = price;
        // The factor lies between -1.92% and +2.08%, so the price drifts slightly upward over many
        // candles.
        const double close = open * (1 + (next() - 0.48) * 0.04);
        const double high = std::max(open, close) * (1 + next() * 0.01);
        const double low = std::min(open, close) * (1 - next() * 0.01);
        // Each candle is 3,600,000 ms (one hour) after the previous one, and volume falls between
        // 1000 and 1500.
        oldestFirst.push_back({start + qint64(i) * 3'600'000, false, open, close, high, low, 1000 + next() * 500});
        price = close;
    }
    // Reversing the list puts the newest candle at index 0.
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}

inline IndicatorPtr scriptIndicator(const QString& key, const QString& code, bool ownSpace = false) {
    auto indicator = std::make_shared<Indicator>();
    indicator->key = key;
    indicator->name = key;
    indicator->code = code;
    indicator->needOwnSpace = ownSpace;
    return indicator;
}

inline IndicatorsContext contextOf(const std::vector<IndicatorPtr>& indicators) {
    IndicatorsContext context;
    for (const IndicatorPtr& i : indicators)
        context.contexts.push_back(std::make_shared<IndicatorContext>(i->key, i->author, i->name, i->version));
    return context;
}

// An engine over a catalogue, with its log and debug lines kept.
struct EngineHarness {
    std::vector<IndicatorPtr> catalogue;
    QStringList logged;
    QStringList printed;
    std::optional<qint64> replayTime;
    std::unique_ptr<IndicatorsEngine> engine;

    explicit EngineHarness(std::vector<IndicatorPtr> indicators, JsSyncLimits limits = indicatorScriptLimits())
        : catalogue(std::move(indicators)) {
        IndicatorsEngine::Dependencies deps;
        // The callbacks capture this, so the harness must stay at its address while the engine
        // lives; the engine sees later edits to catalogue and replayTime.
        deps.catalogue = [this] { return catalogue; };
        deps.replayCurrentTime = [this] { return replayTime; };
        deps.limits = std::move(limits);
        deps.logError = [this](const QString& line) { logged << line; };
        deps.debugPrint = [this](const QString& line) { printed << line; };
        engine = std::make_unique<IndicatorsEngine>(std::move(deps));
    }

    void initializeAll() { engine->initialize(contextOf(catalogue)); }

    void run(const std::vector<CandleStick>& candles, qint64 from, qint64 to, const SubWindowSnapshot& snapshot) {
        // The accessor indexes the caller's vector, so that vector must stay alive while the
        // engine reads candles through it.
        engine->executeIndicators(snapshot, snapshot.indicatorKey, candles.size(),
                                  [&candles](size_t i) -> const CandleStick& { return candles[i]; }, from, to);
    }

    std::vector<IndicatorDrawingCommandPtr> commands(const std::optional<QString>& key = std::nullopt) {
        return engine->getDrawingCommandsFor(key);
    }

    template <typename T>
    std::vector<std::shared_ptr<T>> commandsOf(const std::optional<QString>& key = std::nullopt) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& c : commands(key))
            if (typeid(*c) == typeid(T)) out.push_back(std::static_pointer_cast<T>(c));
        return out;
    }
};

}  // namespace zt::test
