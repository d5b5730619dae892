#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "models/instruments/Ticker.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class MetricRow;

// The help text of a metric by its id; none when there is none.
using MetricDescriptionSource = std::function<std::optional<QString>(const QString& id)>;

// A titled list of metrics, one row each in the given order, on alternating backgrounds. It does
// not scroll by itself.
class MetricsList : public ThemedWidget {
    Q_OBJECT
public:
    MetricsList(const std::vector<const BaseMetric*>& metrics, LocalizedText title,
                MetricDescriptionSource descriptions, Ticker ticker, QWidget* parent = nullptr);

    template <typename T>
    static std::vector<const BaseMetric*> pointersOf(const std::vector<T>& metrics) {
        std::vector<const BaseMetric*> out;
        for (const T& metric : metrics) out.push_back(&metric);
        return out;
    }

    const std::vector<MetricRow*>& rows() const { return rows_; }
    QString title() const;

private:
    class TextView* title_;
    std::vector<MetricRow*> rows_;
};

}  // namespace zt
