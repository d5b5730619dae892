#pragma once

#include <memory>

#include "core/stream/BroadcastStream.h"
#include "pages/workspace/metrics/MetricsSectionServices.h"
#include "presentation/theming/ThemedWidget.h"

class QVBoxLayout;

namespace zt {

class MetricsDashboard;
class MetricsSectionContext;
class TickerSelectorDialog;

// The metrics section's view: the ticker picker until a ticker is stored in the workspace's
// metrics section (made when there is none), then the dashboard of that ticker.
class MetricsSection : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 600;

    explicit MetricsSection(MetricsSectionServices services, QWidget* parent = nullptr);
    ~MetricsSection() override;

    // The first metrics section of the chart page, appended when there is none.
    static std::shared_ptr<MetricsSectionContext> findOrCreateContext(UserContext& userContext);

    const std::shared_ptr<MetricsSectionContext>& context() const { return context_; }
    MetricsDashboard* dashboard() const { return dashboard_; }
    TickerSelectorDialog* picker() const { return picker_; }

private:
    void build();

    MetricsSectionServices services_;
    std::shared_ptr<MetricsSectionContext> context_;
    StreamSubscription tickerSubscription_;
    QVBoxLayout* layout_;
    MetricsDashboard* dashboard_ = nullptr;
    TickerSelectorDialog* picker_ = nullptr;
    QWidget* pickerHolder_ = nullptr;
};

}  // namespace zt
