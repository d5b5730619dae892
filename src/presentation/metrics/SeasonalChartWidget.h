#pragma once

#include <vector>

#include "models/candles/CandleStick.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class CompactLineChart;

// The last years of daily candles overlaid in percent change on one calendar axis, with a
// legend of the years' colours below.
class SeasonalChartWidget : public ThemedWidget {
    Q_OBJECT
public:
    // currentYear: the current local year (this year when 0).
    SeasonalChartWidget(const std::vector<CandleStick>& candles, LocalizedText title, double chartHeight,
                        int numberOfYears, CandleValueUnit unit, int currentYear = 0, QWidget* parent = nullptr);

    CompactLineChart* chart() const { return chart_; }
    // The legend's years, the current one first, and their colours.
    const std::vector<std::pair<int, QColor>>& legend() const { return legend_; }
    static QColor colorOfYearIndex(int index);

private:
    CompactLineChart* chart_;
    std::vector<std::pair<int, QColor>> legend_;
};

}  // namespace zt
