/*
 * A small view whose single tap target opens the metrics section for the ticker the view was built
 * with. A tap sets that ticker on the context returned by MetricsSection::findOrCreateContext,
 * then asks the sections controller to show that context's section.
 */
#include "pages/workspace/metrics/MetricsCompactDashboard.h"

#include <QPointer>
#include <QVBoxLayout>

#include "models/user_context/MetricsSectionContext.h"
#include "pages/workspace/SectionsController.h"
#include "pages/workspace/metrics/MetricsSection.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

namespace zt {

MetricsCompactDashboard::MetricsCompactDashboard(Ticker ticker, InstrumentTimeframe timeframe, Dependencies dependencies,
                                                 QWidget* parent)
    : ThemedWidget(parent), ticker_(std::move(ticker)), timeframe_(timeframe), deps_(std::move(dependencies)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tap handler holds a QPointer, so a tap after the view is destroyed does nothing instead
    // of touching a freed object.
    QPointer<MetricsCompactDashboard> self(this);
    ClickableItemOptions options;
    options.text = LocalizedText(TextId::sectionSignals);
    options.leftIcon = IconData{0xE4FB};  // auto graph
    options.onTap = [self](QPointF) {
        if (self) self->openMetricsSection();
    };
    open_ = new ClickableItem(options);
    layout->addWidget(open_, 0, Qt::AlignLeft | Qt::AlignTop);
}

void MetricsCompactDashboard::openMetricsSection() {
    const auto context = MetricsSection::findOrCreateContext(deps_.userContext());
    // The ticker is set before the section is shown, so the section opens on this view's ticker.
    context->ticker.setValue(ticker_);
    deps_.sections.showSection(context->id);
}

}  // namespace zt
