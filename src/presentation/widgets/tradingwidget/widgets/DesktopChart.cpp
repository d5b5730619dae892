#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"

#include "core/concurrency/ParallelJobs.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSplitterHandle>
#include <QVBoxLayout>
#include <algorithm>

#include "models/addin/ChartingSnapshot.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngineWidget.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "presentation/widgets/tradingwidget/widgets/SubWindowWidget.h"
#include "presentation/widgets/tradingwidget/widgets/TimeRowWidget.h"

namespace zt {

namespace {

// The 3-px divider between two sub-windows, drawn dashed in the panel colours.
class DashedHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const AppThemePtr theme = ApplicationTheme::themeOf(this);
        painter.fillRect(rect(), theme->registry().level1().qbackground());
        QPen pen(theme->registry().level3().qbackground(), height());
        pen.setDashPattern({2, 2});
        painter.setPen(pen);
        painter.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    }
};

class DashedSplitter final : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new DashedHandle(orientation(), this); }
};

}  // namespace

DesktopChart::DesktopChart(std::shared_ptr<TradingWidgetController> controller, ChartEngines engines,
                           DesktopChartCallbacks callbacks, std::shared_ptr<Clock> clock, QWidget* parent)
    : ThemedWidget(parent),
      controller_(std::move(controller)),
      engines_(std::move(engines)),
      callbacks_(std::move(callbacks)),
      clock_(std::move(clock)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    split_ = new DashedSplitter(Qt::Vertical, this);
    split_->setHandleWidth(3);
    split_->setChildrenCollapsible(false);
    column->addWidget(split_, 1);
    timeRow_ = new TimeRowWidget(controller_, this);
    timeRow_->beforePaint = [this] { ensureTimeMapping(); };
    column->addWidget(timeRow_);
    connect(split_, &QSplitter::splitterMoved, this, [this] { onSplitterMoved(); });

    globalLayer_ = new DrawingEngineGlobalWidget(engines_.drawing, this);
    globalLayer_->raise();
    // The drawing engine's repaint action repaints the layers that follow the pointer.
    engines_.drawing.repaint = [self = QPointer<DesktopChart>(this)] {
        if (self) self->invalidate(InvalidationLevel::cursor);
    };
    engines_.drawing.repaintGlobal = [layer = QPointer<QWidget>(globalLayer_)] {
        if (layer) layer->update();
    };
    syncSubWindows();
}

DesktopChart::~DesktopChart() {
    engines_.drawing.repaint = nullptr;
    engines_.drawing.repaintGlobal = nullptr;
    for (const QPointer<SubWindowWidget>& pane : leaving_) delete pane.data();
}

void DesktopChart::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    globalLayer_->setGeometry(rect());
    timeMappingDirty_ = true;
}

void DesktopChart::appearanceChanged() { invalidate(InvalidationLevel::light); }

void DesktopChart::invalidate(InvalidationLevel level) {
    if (level == InvalidationLevel::none) return;
    if (level >= InvalidationLevel::full) {
        timeMappingDirty_ = true;
        syncSubWindows();
    }
    for (SubWindowWidget* pane : subWindows_) pane->invalidate(level);
    if (level >= InvalidationLevel::light) timeRow_->refresh();
    if (level >= InvalidationLevel::light) globalLayer_->update();
}

void DesktopChart::invalidateLastBar(bool paintNow) {
    if (!subWindows_.empty()) subWindows_.front()->invalidateLastBar(paintNow);
}

std::vector<SubWindowWidget*> DesktopChart::indicatorPanes() const {
    const auto& active = engines_.indicators.activeIndicators();
    const bool overlays =
        std::any_of(active.begin(), active.end(), [](const IndicatorPtr& i) { return i && !i->needOwnSpace; });
    std::vector<SubWindowWidget*> panes;
    for (size_t i = 0; i < subWindows_.size(); ++i)
        if (i > 0 || overlays) panes.push_back(subWindows_[i]);
    return panes;
}

void DesktopChart::invalidateIndicatorPanes() {
    std::vector<IndicatorsEngine::PaneRun> runs;
    std::vector<SubWindowWidget*> running;
    for (SubWindowWidget* pane : indicatorPanes()) {
        if (auto run = pane->indicatorRunOverView()) {
            runs.push_back(*run);
            running.push_back(pane);
        } else {
            pane->invalidate(InvalidationLevel::full);
        }
    }
    if (runs.empty() || !controller_->candles) return;
    IndicatorsEngine& indicators = engines_.indicators;
    const int started = indicators.runsStarted();
    indicators.executePanes(runs, *controller_->candles);
    // An engine that runs in place has its primitives already.
    if (indicators.runsStarted() != started && !indicators.running())
        for (SubWindowWidget* pane : running) pane->showIndicatorResults();
}

void DesktopChart::showIndicatorResults(bool mainSubWindow, bool ownSubWindows) {
    // A pane whose primitives the run left as they were shows them already.
    for (SubWindowWidget* pane : indicatorPanes())
        if ((pane->isMain() ? mainSubWindow : ownSubWindows) && pane->indicatorResultsChanged())
            pane->showIndicatorResults();
}

void DesktopChart::showRangeSteps() {
    for (SubWindowWidget* pane : subWindows_) pane->showRangeStep();
}

void DesktopChart::ensureTimeMapping() {
    if (!timeMappingDirty_) return;
    TradingWidgetController& controller = *controller_;
    if (!controller.candles || controller.candles->isEmpty()) return;
    const double areaWidth = width() - priceColumnWidth;
    controller.snapshot->width = areaWidth;
    controller.snapshot->height = height() - TimeRowWidget::rowHeight;
    // The bar at the right edge must be loaded; the view keeps the scroll index within the bars.
    if (std::max(controller.scrollIndex, 0) >= static_cast<int>(controller.candles->length())) return;
    controller.updateTimeRatio(areaWidth, controller.candleWidth);
    timeMappingDirty_ = false;
}

void DesktopChart::prepareSubWindows(bool inRepaint) {
    prepareViews();
    paintSubWindowBases(inRepaint);
}

void DesktopChart::paintAhead() {
    // The pictures a new bar moves are moved on a turn of their own, posted before the views'
    // runs wake their threads (a run reads the moved layers), and the parts the moves change are
    // painted on the turn after. Both are posted now: one posted while the posted events are
    // handed out would wait for their next round, behind the repaint posted with this frame
    // (which comes after every other event, and then only copies the pictures).
    if (!paintAheadPosted_) {
        paintAheadPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                paintAheadPosted_ = false;
                if (isVisible()) movePicturesAhead();
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            this, [this] { if (isVisible()) prepareSubWindows(); }, Qt::QueuedConnection);
    }
    prepareViews();
    // The pictures no move keeps are painted now.
    paintSubWindowBases(false, true);
}

void DesktopChart::movePicturesAhead() {
    prepareViews();
    std::vector<SubWindowWidget*> invalidated;
    for (SubWindowWidget* subWindow : subWindows_)
        if (subWindow->isVisible() && subWindow->baseInvalidated()) invalidated.push_back(subWindow);
    for (SubWindowWidget* subWindow : invalidated) subWindow->ensureView();
    std::vector<IndicatorsEngine::LayerMove> layerMoves;
    for (SubWindowWidget* subWindow : invalidated) subWindow->moveAhead(layerMoves);
    {
        // The time row is painted while the painting threads move the layers.
        ParallelJobs moving(engines_.indicators.paintWorkers(), IndicatorsEngine::takeLayerMoveJobs(layerMoves));
        timeRow_->paintAhead();
        moving.finish();
    }
    for (const IndicatorsEngine::LayerMove& move : layerMoves) move.end();
}

void DesktopChart::prepareViews() {
    ensureTimeMapping();
    std::vector<SubWindowWidget*> pending;
    std::vector<IndicatorsEngine::PaneRun> runs;
    for (SubWindowWidget* subWindow : subWindows_) {
        if (!subWindow->isVisible()) continue;
        if (auto run = subWindow->pendingIndicatorRun()) {
            pending.push_back(subWindow);
            runs.push_back(*run);
        }
    }
    // A sub-window alone runs its own indicators as it computes its view.
    if (runs.size() >= 2) {
        engines_.indicators.executePanes(runs, *controller_->candles);
        for (SubWindowWidget* subWindow : pending) subWindow->ensureView(true);
    }
}

void DesktopChart::paintSubWindowBases(bool inRepaint, bool wholeOnly) {
    // Only those a change asked to paint again: a pointer move leaves the others to check
    // their own pictures as they paint.
    std::vector<SubWindowWidget*> invalidated, parted, whole;
    for (SubWindowWidget* subWindow : subWindows_)
        if (subWindow->isVisible() && subWindow->baseInvalidated()) invalidated.push_back(subWindow);
    // Every view first: computing one may start a run, which reads the layers the moves change.
    for (SubWindowWidget* subWindow : invalidated) subWindow->ensureView();
    if (wholeOnly) std::erase_if(invalidated, [](SubWindowWidget* subWindow) { return !subWindow->paintsWhole(); });
    std::vector<IndicatorsEngine::LayerMove> layerMoves;
    for (SubWindowWidget* subWindow : invalidated) {
        const int moves = subWindow->baseMoveCount();
        const SubWindowWidget::BaseRepaint repaint = subWindow->planBase(layerMoves);
        if (inRepaint) movesInRepaint_ += subWindow->baseMoveCount() - moves;
        if (inRepaint && repaint != SubWindowWidget::BaseRepaint::none) ++picturesInRepaint_;
        switch (repaint) {
        case SubWindowWidget::BaseRepaint::parts: parted.push_back(subWindow); break;
        case SubWindowWidget::BaseRepaint::whole: whole.push_back(subWindow); break;
        case SubWindowWidget::BaseRepaint::none: break;
        }
    }
    // The indicator layers a new bar moves are moved on the painting threads while this one
    // paints what lies beneath them and the panes painted whole, whose layers and primitives
    // are others.
    std::vector<std::function<void()>> jobs = IndicatorsEngine::takeLayerMoveJobs(layerMoves);
    {
        ParallelJobs moving(engines_.indicators.paintWorkers(), std::move(jobs));
        for (SubWindowWidget* subWindow : parted) subWindow->paintPartsBeneath();
        std::vector<std::pair<SubWindowWidget*, SubWindowWidget::BasePaint>> bases;
        for (SubWindowWidget* subWindow : whole)
            if (auto base = subWindow->beginWhole()) bases.emplace_back(subWindow, std::move(*base));
        std::vector<IndicatorsEngineWidget::Pane> panes;
        for (auto& [subWindow, base] : bases)
            if (base.layers) panes.push_back({base.painter.get(), &subWindow->snapshot()});
        IndicatorsEngineWidget::paintTogether(engines_.indicators, panes);
        for (auto& [subWindow, base] : bases) subWindow->endBase(base);
        moving.finish();
    }
    for (const IndicatorsEngine::LayerMove& move : layerMoves) move.end();
    for (SubWindowWidget* subWindow : parted) subWindow->paintPartsOver();
}

void DesktopChart::syncSubWindows() {
    const ChartingContextPtr& chart = controller_->chartingContext();
    const std::vector<SubWindowContextPtr> contexts = chart ? chart->subWindowsContext : std::vector<SubWindowContextPtr>{};
    if (contexts == contexts_) return;
    const bool keepSizes = contexts.size() == contexts_.size();
    const QList<int> sizes = split_->sizes();
    for (SubWindowWidget* pane : subWindows_) {
        // It may be handling the event that led here: it goes once that is done.
        pane->hide();
        pane->setParent(nullptr);
        pane->deleteLater();
        leaving_.emplace_back(pane);
    }
    std::erase_if(leaving_, [](const QPointer<SubWindowWidget>& pane) { return pane.isNull(); });
    subWindows_.clear();
    contexts_ = contexts;
    for (size_t i = 0; i < contexts.size(); ++i) {
        auto* pane = new SubWindowWidget(*this, contexts[i], i == 0, split_);
        split_->addWidget(pane);
        split_->setStretchFactor(static_cast<int>(i), i == 0 ? 1 : 0);
        subWindows_.push_back(pane);
        if (i == 0 && callbacks_.onMainSubWindow) callbacks_.onMainSubWindow(pane);
    }
    if (keepSizes && sizes.size() == static_cast<qsizetype>(contexts.size())) {
        split_->setSizes(sizes);
        return;
    }
    // The first sub-window takes the space the others leave; the others their stored height.
    QList<int> initial;
    int others = 0;
    for (size_t i = 1; i < contexts.size(); ++i) {
        const int h = std::max(minimumPaneHeight, static_cast<int>(contexts[i]->height));
        initial.push_back(h);
        others += h;
    }
    if (!contexts.empty()) initial.prepend(std::max(minimumPaneHeight, split_->height() - others));
    split_->setSizes(initial);
}

void DesktopChart::onSplitterMoved() {
    for (size_t i = 1; i < subWindows_.size(); ++i)
        subWindows_[i]->subWindowContext()->height = subWindows_[i]->height();
    timeMappingDirty_ = true;
}

}  // namespace zt
