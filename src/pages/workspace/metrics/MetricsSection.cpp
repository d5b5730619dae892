/*
 * Switches the metrics section between a ticker picker and a MetricsDashboard according to the
 * ticker stored in the section's context. A listener on that ticker calls build on every change,
 * whichever view stored it. build keeps at most one of the two. A set ticker removes the picker
 * and creates or reloads the dashboard; otherwise the dashboard is removed and the picker is made
 * once.
 */
#include "pages/workspace/metrics/MetricsSection.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "models/user_context/MetricsSectionContext.h"
#include "pages/workspace/metrics/MetricsDashboard.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "presentation/metrics/MetricsLoad.h"

namespace zt {

MetricsSection::MetricsSection(MetricsSectionServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    // Without a user context, the section keeps a context of its own that nothing else shares.
    context_ = services_.userContext ? findOrCreateContext(services_.userContext())
                                     : std::make_shared<MetricsSectionContext>();
    // An empty ticker becomes the invalid ticker, so value() holds a ticker from here on; build
    // decides through isMetricsTickerSet.
    if (!context_->ticker.value()) context_->ticker.setValue(Ticker::invalidTicker());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    QPointer<MetricsSection> self(this);
    // A ticker stored from elsewhere (the compact dashboard) shows at once.
    tickerSubscription_ = context_->ticker.addListener([self](const std::optional<Ticker>&) {
        if (self) self->build();
    });
    build();
}

MetricsSection::~MetricsSection() = default;

std::shared_ptr<MetricsSectionContext> MetricsSection::findOrCreateContext(UserContext& userContext) {
    return findOrCreateMetricsSectionContext(userContext);
}

void MetricsSection::build() {
    const std::optional<Ticker>& ticker = context_->ticker.value();
    if (ticker && isMetricsTickerSet(*ticker)) {
        if (pickerHolder_) {
            pickerHolder_->hide();
            pickerHolder_->deleteLater();
            pickerHolder_ = nullptr;
            picker_ = nullptr;
        }
        if (dashboard_) {
            dashboard_->reload();  // the parent's rebuild with a new ticker
        } else {
            dashboard_ = new MetricsDashboard(services_);
            layout_->addWidget(dashboard_);
        }
        return;
    }
    if (dashboard_) {
        dashboard_->hide();
        dashboard_->deleteLater();
        dashboard_ = nullptr;
    }
    // The picker is made once, and only when there are brokers to list tickers from.
    if (pickerHolder_ || !services_.brokers) return;
    pickerHolder_ = new QWidget();
    auto* row = new QHBoxLayout(pickerHolder_);
    row->addStretch(1);
    QPointer<MetricsSection> self(this);
    picker_ = new TickerSelectorDialog(
        *services_.brokers,
        [self](const InstrumentPtr& instrument) {
            // Storing the ticker fires the listener above, which builds the dashboard in place of
            // this picker.
            if (self && instrument) self->context_->ticker.setValue(instrument->ticker());
        },
        TickerSelectorType::single);
    picker_->setFixedWidth(pickerWidth);
    row->addWidget(picker_);
    row->addStretch(1);
    layout_->addWidget(pickerHolder_);
}

}  // namespace zt
