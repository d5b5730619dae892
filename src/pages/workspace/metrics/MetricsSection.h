#pragma once

#include <functional>
#include <memory>

#include "presentation/theming/ThemedWidget.h"

namespace zt {

class MetricsSectionContext;
class UserContext;
class TextView;

// The metrics section's view: it finds the workspace's metrics section, making one when there is
// none, and shows its ticker.
class MetricsSection : public ThemedWidget {
    Q_OBJECT
public:
    explicit MetricsSection(std::function<UserContext&()> userContext, QWidget* parent = nullptr);

    // The first metrics section of the chart page, appended when there is none.
    static std::shared_ptr<MetricsSectionContext> findOrCreateContext(UserContext& userContext);

    const std::shared_ptr<MetricsSectionContext>& context() const { return context_; }
    TextView* tickerView() const { return ticker_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::shared_ptr<MetricsSectionContext> context_;
    TextView* ticker_;
};

}  // namespace zt
