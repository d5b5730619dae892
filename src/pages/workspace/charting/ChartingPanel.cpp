#include "pages/workspace/charting/ChartingPanel.h"

#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

namespace zt {

ChartingPanel::ChartingPanel(ChartingPanelOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    controller_ = options_.globalState->getTradingWidgetController(*options_.chartingView);
    if (BroadcastStream<RepositoryEvent>* events = options_.services.repositoryEvents) {
        QPointer<ChartingPanel> self(this);
        repositorySubscription_ = events->listen([self](const RepositoryEvent& event) {
            if (self) self->onRepositoryEvent(event);
        });
    }
    loadCandles();
    build();
}

ChartingPanel::~ChartingPanel() = default;

void ChartingPanel::resetView() { controller_->resetView(); }

void ChartingPanel::loadCandles() {
    const ChartingContextPtr& chart = controller_->chartingContext();
    if (!chart) return;
    launch(this, controller_->setCandles(chart->currentInstrument(), chart->currentTimeframe()),
                 QStringLiteral("Chart series"));
}

void ChartingPanel::build() {
    QWidget* toolbar = options_.toolbar ? options_.toolbar(controller_) : nullptr;
    auto* next = new TradingWidget(toolbar, controller_, options_.services, options_.clock, this);
    controller_->snapshot->selectionEnabled = true;
    if (tradingWidget_) {
        delete layout()->replaceWidget(tradingWidget_, next);  // the old widget's layout item
        tradingWidget_->deleteLater();
        tradingWidget_->hide();
    } else {
        layout()->addWidget(next);
    }
    tradingWidget_ = next;
}

void ChartingPanel::onRepositoryEvent(const RepositoryEvent& event) {
    const ChartingContextPtr& chart = controller_->chartingContext();
    switch (event.type) {
    case RepositoryEventType::tickerChanged:
    case RepositoryEventType::timeframeChanged:
    case RepositoryEventType::chartingTypeChanged:
        // Only this panel's chart: another chart's change leaves this view as it is.
        if (!chart || event.chartingContext != chart) return;
        loadCandles();
        build();
        break;
    case RepositoryEventType::chartingContextChanged: {
        const ChartingContextPtr shown = options_.chartingView->currentChartingContext();
        if (!event.chartingContext || event.chartingContext != shown || shown == chart) return;
        controller_->setChartingContext(shown);
        loadCandles();
        build();
        break;
    }
    default: break;
    }
}

}  // namespace zt
