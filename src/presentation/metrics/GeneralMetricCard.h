#pragma once

#include <vector>

#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class TextView;

// The price of a ticker in large type over a scrolling list of its other general figures.
class GeneralMetricCard : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double nameWidth = 150;
    static constexpr double valueWidth = 100;

    GeneralMetricCard(const std::vector<GeneralMetric>& metrics, double width, double height,
                      QWidget* parent = nullptr);

    // 1.23M, 97.25K, 950.00: the suffix is chosen before rounding.
    static QString _formatValue(double x);

    // The heading: the price, "No metrics available", or empty when no metric is the price.
    QString headingText() const;
    // Each other figure's name and value, in order.
    std::vector<std::pair<QString, QString>> lines() const;

private:
    struct Line {
        QString name;
        double value;
    };
    std::vector<Line> lines_;
    TextView* heading_;
};

}  // namespace zt
