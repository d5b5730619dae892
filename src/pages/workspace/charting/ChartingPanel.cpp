/*
 * Builds the tab title and the framed panel of one chart view. The panel gets its
 * TradingWidgetController from the section's global state by chart view, starts a candle load, and
 * then builds a TradingWidget inside a holder wrapped by the right-click or long-press menu
 * launcher. After that, repository events drive it: ticker, timeframe and chart-type changes
 * reload the series and may rebuild the widget, and a charting-context swap moves the controller
 * to the new chart. Lambdas hold QPointer copies of the widget, so events or menu clicks that
 * arrive after it is deleted do nothing.
 */
#include "pages/workspace/charting/ChartingPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "addin_default/commands/GlobalActionCommands.h"
#include "core/async/Launch.h"
#include "models/candles/CandleStickList.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "pages/workspace/charting/ChartingSectionTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"

namespace zt {

namespace {

// Material icons glyphs of the context menu.
constexpr IconData chartMenuRefresh{0xE5D5};
constexpr IconData chartMenuTrendingUp{0xE8E5};
constexpr IconData chartMenuTrendingDown{0xE8E3};
constexpr IconData chartMenuDelete{0xE92E};
constexpr IconData chartMenuVisibilityOff{0xE8F5};
constexpr IconData chartMenuVisibility{0xE8F4};
constexpr IconData chartMenuLock{0xE899};
constexpr IconData chartMenuLockOpen{0xE898};

}  // namespace

// Without an event stream the title is drawn but never redrawn on its own. With a stream, only
// chartingContextChanged events call update(), and the QPointer check stops a late event from
// touching a deleted title.
ChartingTabTitle::ChartingTabTitle(TradingWidgetControllerPtr controller, BroadcastStream<RepositoryEvent>* events,
                                   QWidget* parent)
    : ThemedWidget(parent), controller_(std::move(controller)) {
    setFixedWidth(width);
    if (!events) return;
    QPointer<ChartingTabTitle> self(this);
    subscription_ = events->listen([self](const RepositoryEvent& event) {
        if (self && event.type == RepositoryEventType::chartingContextChanged) self->update();
    });
}

// The symbol is read only when the chart exists and reports itself valid. Otherwise the localized
// no-symbol text is shown.
QString ChartingTabTitle::text() const {
    const ChartingContextPtr& chart = controller_->chartingContext();
    if (chart && chart->isValid()) return chart->currentInstrument()->ticker().symbol;
    return ChartingTexts::noSymbol.in(appLocalizationsOf(this));
}

// The width is fixed, and the height is one line of the accent panel's normal font.
QSize ChartingTabTitle::sizeHint() const {
    const TextStyle style = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).normal;
    return {width, QFontMetrics(style.font()).height()};
}

void ChartingTabTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    painter.setFont(accent.normal.font());
    painter.setPen(accent.qbackground());
    const QFontMetrics metrics(painter.font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideNone, width));
}

// The launcher and controller are set before loadCandles() and build(), because both use
// controller_ and build() adds the TradingWidget to holder_'s layout. The repository subscription
// is made only when the services carry an event stream. Without one, the panel never reacts to
// ticker, timeframe or context changes.
ChartingPanel::ChartingPanel(ChartingPanelOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    column->setSpacing(0);
    holder_ = new QWidget;
    auto* inner = new QVBoxLayout(holder_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    QPointer<ChartingPanel> self(this);
    // The entries are computed each time the menu opens, so they follow the chart as it is at that
    // moment. Once the panel is deleted, the menu gets an empty list.
    launcher_ = static_cast<MenuLauncher*>(MenuBuilder::launchOnRightClickOrLongPress(
        holder_, [self](QWidget*, MenuBuilder&) {
            return self ? self->contextMenuEntries() : std::vector<CustomContextMenuItem>{};
        }));
    column->addWidget(launcher_);
    // The options must carry a global state and a chart view, since both are dereferenced here
    // without a check.
    controller_ = options_.globalState->getTradingWidgetController(*options_.chartingView);
    if (BroadcastStream<RepositoryEvent>* events = options_.services.repositoryEvents) {
        repositorySubscription_ = events->listen([self](const RepositoryEvent& event) {
            if (self) self->onRepositoryEvent(event);
        });
    }
    loadCandles();
    build();
}

ChartingPanel::~ChartingPanel() = default;

void ChartingPanel::resetView() { controller_->resetView(); }

ChartingTabTitle* ChartingPanel::createTitleWidget() const {
    return new ChartingTabTitle(controller_, options_.services.repositoryEvents);
}

// The chart contexts are compared by pointer identity: the panel is current when the section's
// current chart view holds the same context object as this controller. A missing section callback,
// an empty list of views or no current view all give false.
bool ChartingPanel::isCurrentChart() const {
    const auto section = options_.section ? options_.section() : nullptr;
    if (!section || section->chartingViews.empty()) return false;
    const ChartingViewPtr current = section->currentChartingView();
    return current && controller_->chartingContext() && current->currentChartingContext() == controller_->chartingContext();
}

// Only the current chart gets a frame. Other panels paint nothing and leave their frameWidth
// layout margins empty.
void ChartingPanel::paintEvent(QPaintEvent*) {
    if (!isCurrentChart()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    // The rectangle is inset by half the pen width so that a pen of frameWidth, centred on the
    // path, stays inside the widget. With frameWidth 2, the inset is 1 px on each side.
    const QRectF box = QRectF(rect()).adjusted(frameWidth / 2.0, frameWidth / 2.0, -frameWidth / 2.0, -frameWidth / 2.0);
    // The top-left corner stays square: the tab sits there.
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    // Uniting the rounded rectangle with a square of side radius+1 at the top-left fills that
    // corner back in. simplified() then removes the inner edges, so only the outer outline is
    // stroked.
    path = path.united([&] {
        QPainterPath corner;
        corner.addRect(QRectF(box.topLeft(), QSizeF(radius + 1, radius + 1)));
        return corner;
    }());
    painter.setPen(QPen(ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground(), frameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path.simplified());
}

// Without a chart nothing is loaded and the counter does not change. The counter counts loads
// started, not loads finished, and each load runs asynchronously under this widget with the "Chart
// series" label.
void ChartingPanel::loadCandles() {
    const ChartingContextPtr& chart = controller_->chartingContext();
    if (!chart) return;
    ++candleLoads_;
    launch(this, controller_->setCandles(chart->currentInstrument(), chart->currentTimeframe()),
           QStringLiteral("Chart series"));
}

void ChartingPanel::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // Back in view (the section area shows the workspace again once the network is back): a
    // series whose broker was out of reach tries again.
    if (controller_->candles && controller_->candles->problem() == CandleSeriesProblem::unreachable)
        launch(this, controller_->retryCandles(), QStringLiteral("Chart series"));
}

// Each call makes a fresh TradingWidget, with a fresh toolbar from the option, on the same
// controller. It also turns selection back on in the controller's snapshot.
void ChartingPanel::build() {
    QWidget* toolbar = options_.toolbar ? options_.toolbar(controller_) : nullptr;
    auto* next = new TradingWidget(toolbar, controller_, options_.services, options_.clock, holder_);
    controller_->snapshot->selectionEnabled = true;
    // On a rebuild the new widget takes the old one's layout slot. The old widget is hidden at
    // once and deleted later from the event loop, not in the middle of this call.
    if (tradingWidget_) {
        delete holder_->layout()->replaceWidget(tradingWidget_, next);  // the old widget's layout item
        tradingWidget_->deleteLater();
        tradingWidget_->hide();
    } else {
        holder_->layout()->addWidget(next);
    }
    tradingWidget_ = next;
}

// own is true only when the event refers to this panel's chart object.
void ChartingPanel::onRepositoryEvent(const RepositoryEvent& event) {
    const ChartingContextPtr chart = controller_->chartingContext();
    const bool own = chart && event.chartingContext == chart;
    switch (event.type) {
    case RepositoryEventType::tickerChanged:
        if (!own) return;
        loadCandles();
        build();
        break;
    case RepositoryEventType::timeframeChanged:
    case RepositoryEventType::chartingTypeChanged:
        // Every chart reloads its own series; only its own chart's change makes the view anew.
        loadCandles();
        if (own) build();
        break;
    case RepositoryEventType::chartingContextChanged:
        // Only a swap away from this panel's own chart to a non-null context is followed. The
        // controller then points at the new chart, its listeners are told, the series reloads, the
        // widget is rebuilt and the frame is repainted, since isCurrentChart may now differ.
        if (!chart || event.previousChartingContext != chart || !event.chartingContext) return;
        controller_->setChartingContext(event.chartingContext);
        controller_->notifyListeners();
        loadCandles();
        build();
        update();
        break;
    default: break;
    }
}

// Drawing actions go through the snapshot of the chart being shown.
void ChartingPanel::queueDrawingAction(DrawingCommandActionType type, DrawingCommandPtr command) {
    controller_->snapshot->executeAction({type, std::move(command)});
}

// Order and drawing actions hold the panel only through a QPointer, so clicking a menu that
// outlives the panel does nothing.
std::vector<CustomContextMenuItem> ChartingPanel::contextMenuEntries() {
    namespace T = ChartingTexts;
    const ChartingContextPtr chart = controller_->chartingContext();
    if (!chart || !chart->currentInstrument()) return {};
    const AppLocalizations& texts = appLocalizationsOf(this);
    QPointer<ChartingPanel> self(this);
    // order(side) returns a click handler for that side, and the handler does nothing when no
    // openOrderPanel callback was given.
    const auto order = [self, chart](OrderSide side) {
        return [self, chart, side] {
            if (self && self->options_.openOrderPanel) self->options_.openOrderPanel(chart, side, self);
        };
    };
    using A = DrawingCommandActionType;
    // action(type, make) waits until the click to make the drawing command, so each click queues a
    // new command object.
    const auto action = [self](A type, auto make) {
        return [self, type, make] {
            if (self) self->queueDrawingAction(type, make());
        };
    };
    return {
        {T::resetView.in(texts), chartMenuRefresh, [self] { if (self) self->resetView(); }},
        CustomContextMenuItem::makeDivider(),
        {T::buy.in(texts), chartMenuTrendingUp, order(OrderSide::buy)},
        {T::sell.in(texts), chartMenuTrendingDown, order(OrderSide::sell)},
        CustomContextMenuItem::makeDivider(),
        {T::deleteAllDrawings.in(texts), chartMenuDelete,
         action(A::deleteAll, [] { return std::make_shared<DrawingCommandDeleteAll>(); })},
        {T::hideAllDrawings.in(texts), chartMenuVisibilityOff,
         action(A::visible_all_off, [] { return std::make_shared<DrawingCommandHideAll>(); })},
        {T::displayAllDrawings.in(texts), chartMenuVisibility,
         action(A::visible_all_on, [] { return std::make_shared<DrawingCommandShowAll>(); })},
        {T::lockAllDrawings.in(texts), chartMenuLock,
         action(A::locked_all_on, [] { return std::make_shared<DrawingCommandLockAll>(); })},
        {T::unlockAllDrawings.in(texts), chartMenuLockOpen,
         action(A::locked_all_off, [] { return std::make_shared<DrawingCommandUnlockAll>(); })},
    };
}

}  // namespace zt
