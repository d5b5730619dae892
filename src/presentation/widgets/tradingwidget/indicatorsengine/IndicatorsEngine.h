#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "models/candles/CandleStickList.h"
#include "models/user_context/IndicatorsContext.h"
#include "presentation/widgets/tradingwidget/utils/ChartLayer.h"

namespace zt {

class SubWindowSnapshot;

// The indicators of one chart view. This form keeps the chart's indicator list and runs
// nothing yet: no indicator draws, so the extremes are those it is given.
class IndicatorsEngine {
public:
    // The indicators of the chart's context become the engine's list.
    void initialize(const IndicatorsContext& context);
    const std::vector<IndicatorContextPtr>& indicators() const { return indicators_; }

    // Runs the sub-window's indicators over the bars [start, end); none draws yet.
    void executeIndicators(SubWindowSnapshot& subWindow, const std::optional<QString>& indicatorKey,
                           const CandleStickList& candles, qint64 start, qint64 end);
    // The given low and high combined with the extremes of the sub-window's indicator drawings
    // from fromTime on.
    std::pair<double, double> getExtremes(qint64 fromTime, const std::optional<QString>& indicatorKey, double low,
                                          double high) const;

private:
    std::vector<IndicatorContextPtr> indicators_;
};

// The indicator layer of a sub-window: paints the engine's drawings of that sub-window.
class IndicatorsEngineWidget final : public ChartLayer {
public:
    IndicatorsEngineWidget(const SubWindowSnapshot& subWindow, const IndicatorsEngine& engine)
        : subWindow_(subWindow), engine_(engine) {}
    void paint(QPainter& painter) override;

private:
    const SubWindowSnapshot& subWindow_;
    const IndicatorsEngine& engine_;
};

}  // namespace zt
