/*
 * Builds and rebuilds the metrics view of the ticker stored in the user context's metrics section.
 * A MetricsLoadState runs each load. It reads the stored ticker and the controller's timeframe,
 * hands the technical results to the TechnicalIndicatorController, and calls rebuild. rebuild
 * drops every part and makes the view again from the latest results. The view is a title, a
 * general card, a two-button tab bar, a scrolled page for the selected tab and a warning.
 * Switching tabs remakes only the page, and a grouping change remakes only the group cards. The
 * controller is remade when the view's language differs from the one it was made in.
 */
#include "pages/workspace/metrics/MetricsDashboard.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "models/user_context/MetricsSectionContext.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"
#include "services/brokers/BrokersService.h"
#include "services/metrics/TechnicalDescriptions.h"
#include "presentation/metrics/CompactLineChart.h"
#include "presentation/metrics/GeneralMetricCard.h"
#include "presentation/metrics/GlobalSignalsRow.h"
#include "presentation/metrics/MetricsList.h"
#include "presentation/metrics/MetricsViewParts.h"
#include "presentation/metrics/MetricsViewTexts.h"
#include "presentation/metrics/PerformanceWidget.h"
#include "presentation/metrics/SeasonalChartWidget.h"
#include "presentation/metrics/TechnicalIndicatorController.h"
#include "presentation/metrics/TechnicalIndicatorSelector.h"

namespace zt {

namespace {

constexpr IconData kDashboardRadarIcon{0xF04E};     // radar
constexpr IconData kDashboardTimelineIcon{0xE922};  // timeline

// Bold (weight 700) heading2 style of the level-2 panel theme found for the widget.
TextStyle dashboardHeadingStyle(const QWidget* widget) {
    return ApplicationTheme::panelOrLevel(widget, PanelThemeLevel::level2).heading2.withWeight(700);
}

}  // namespace

// The load's callbacks are: the request, read again at every start so a new ticker or timeframe is
// picked up; rebuild when a load ends; and handing the technical results to the controller. All
// three reach controller_ through this.
MetricsDashboard::MetricsDashboard(MetricsSectionServices services, QWidget* parent)
    : ThemedWidget(parent),
      services_(std::move(services)),
      load_(QStringLiteral("Loading the metrics"),
            {[this] { return MetricsLoadState::Request{getTicker(), controller_->timeframe(), services_.metrics}; },
             [this] { rebuild(); },
             [this](const MetricsLoadResult& results) { controller_->setTechnicalMetrics(*results.technical); }}) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(16, 16, 16, 16);
    // Made before the first start, because the request callback reads controller_->timeframe().
    makeController();
    load_.start();
}

MetricsDashboard::~MetricsDashboard() = default;

void MetricsDashboard::makeController() {
    // The texts of the controller are those of the language it is made in.
    const AppLocalizations& language = appLocalizationsOf(this);
    // A remade controller keeps the previous timeframe; the first one starts on d1.
    const InstrumentTimeframe timeframe = controller_ ? controller_->timeframe() : InstrumentTimeframe::d1;
    controller_ = std::make_unique<TechnicalIndicatorController>(language);
    controllerLanguage_ = language.languageCode();
    controller_->setTimeframe(timeframe);
    // Results already loaded are handed over, so the new controller has the same technical metrics
    // as the one it replaces.
    if (results() && results()->technical) controller_->setTechnicalMetrics(*results()->technical);
    // The handlers check a QPointer, so a signal reaching a destroyed dashboard does nothing. The
    // old controller, released by the assignment above, is destroyed and takes its connections
    // with it.
    QPointer<MetricsDashboard> self(this);
    // A new timeframe needs new data, so it starts a full load rather than a page rebuild.
    connect(controller_.get(), &TechnicalIndicatorController::timeframeChanged, this, [self] {
        if (self) self->load_.start();
    });
    // A grouping change only remakes the group cards under the selector; the rest of the page
    // stays.
    connect(controller_.get(), &TechnicalIndicatorController::groupsChanged, this, [self] {
        if (self) self->rebuildGroups();
    });
}

void MetricsDashboard::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // Made before the view stood in its scope: remade once in the scope's language.
    if (appLocalizationsOf(this).languageCode() != controllerLanguage_) {
        // rebuild follows so that the selector and group cards are made against the new
        // controller, not the destroyed one.
        makeController();
        rebuild();
    }
}

Ticker MetricsDashboard::getTicker() const {
    // Without a user context there is nowhere to store a ticker, so the invalid ticker is
    // returned.
    if (!services_.userContext) return Ticker::invalidTicker();
    // Reading the ticker also creates the metrics section context when there is none.
    const std::optional<Ticker>& ticker = findOrCreateMetricsSectionContext(services_.userContext())->ticker.value();
    return ticker ? *ticker : Ticker::invalidTicker();
}

void MetricsDashboard::setTicker(const Ticker& ticker) {
    if (!services_.userContext) return;
    findOrCreateMetricsSectionContext(services_.userContext())->ticker.setValue(ticker);
}

void MetricsDashboard::reload() {
    // A reload reached while _onSelectInstrument is storing a ticker is skipped; that method
    // starts its own load afterwards.
    if (!selecting_) load_.start();
}

void MetricsDashboard::_onSelectInstrument(const InstrumentPtr& instrument) {
    // A null instrument changes nothing.
    if (!instrument) return;
    // selecting_ brackets the store, so any reload() reached through it (for example from a
    // listener on the stored ticker) is skipped, and the load starts once below.
    selecting_ = true;
    setTicker(instrument->ticker());
    selecting_ = false;
    load_.start();
}

void MetricsDashboard::_showTickerSelector() {
    // The coroutine gets a QPointer, so the selection callback can tell whether the dashboard
    // still exists.
    launch(this, showSelectorDialog(QPointer<MetricsDashboard>(this)), QStringLiteral("Choosing a metrics ticker"));
}

QCoro::Task<> MetricsDashboard::showSelectorDialog(QPointer<MetricsDashboard> self) {
    // There is no dialog without a host to show it in or brokers to list tickers from.
    if (!self->services_.host || !self->services_.brokers) co_return;
    auto* selector = new TickerSelectorDialog(
        *self->services_.brokers,
        [self](const InstrumentPtr& instrument) {
            // The choice arrives later and is dropped if the dashboard is gone by then.
            if (self) self->_onSelectInstrument(instrument);
        },
        TickerSelectorType::single);
    ExtendedDialogOptions options;
    options.width = 600;
    options.dialogTop = 100;
    co_await showExtendedDialog(*self->services_.host, selector, options);
}

void MetricsDashboard::keepDroppedSeasonal() {
    // The next seasonal chart moves from these lines to its own.
    if (seasonal_) droppedSeasonal_ = seasonal_->chart()->lines();
}

void MetricsDashboard::clearParts() {
    // The lines are read while seasonal_ still points at the chart, before the view is discarded.
    keepDroppedSeasonal();
    discardMetricsView(content_);
    // Every part pointer is nulled, so the accessors report nothing until the next build sets them
    // again.
    title_ = nullptr;
    general_ = nullptr;
    tabs_.clear();
    pageLayout_ = nullptr;
    page_ = nullptr;
    pageScroll_ = nullptr;
    performance_ = nullptr;
    selector_ = nullptr;
    groupsLayout_ = nullptr;
    groups_ = nullptr;
    signals_ = nullptr;
    lists_.clear();
    seasonal_ = nullptr;
    pageMessage_ = nullptr;
    warn_ = nullptr;
    errorView_ = nullptr;
}

void MetricsDashboard::rebuild() {
    clearParts();
    const MetricsLoadState::View view =
        load_.makeView(isMetricsTickerSet(getTicker()), [this] { return buildLoaded(); });
    content_ = view.content;
    errorView_ = view.errorView;
    layout_->addWidget(content_);
}

ClickableItem* MetricsDashboard::tabButton(int index) const {
    // An out-of-range index gives null. With the two tabs, index 2 or -1 returns nullptr, as does
    // any index before the first build.
    return index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[index] : nullptr;
}

QWidget* MetricsDashboard::buildLoaded() {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QPointer<MetricsDashboard> self(this);
    // Without brokers the title gets no market.
    BrokersServiceMarket* market = services_.brokers ? &services_.brokers->market() : nullptr;
    // Tapping the title opens the ticker selector; the QPointer is checked at tap time.
    title_ = new MetricsTitle(getTicker(), market, services_.icons, [self] {
        if (self) self->_showTickerSelector();
    });
    layout->addWidget(title_);
    // Missing general results give an empty card rather than none, so generalCard() is set
    // whenever the loaded view is built.
    general_ = new GeneralMetricCard(results()->general ? *results()->general : std::vector<GeneralMetric>{}, 300, 120);
    layout->addWidget(general_);
    layout->addWidget(buildTabBar());
    // Stretch factor 1 lets the scrolled page take the height the other parts leave.
    pageScroll_ = makeMetricsScrollArea(buildPage(), Qt::Vertical);
    layout->addWidget(pageScroll_, 1);
    warn_ = new MetricsWarnSection(services_.vendorSite, services_.openUrl);
    layout->addWidget(warn_);
    return column;
}

QWidget* MetricsDashboard::buildTabBar() {
    auto* bar = new QWidget();
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A fresh toggle group is made for each build. Both buttons share it, and setToggleIndex marks
    // the chosen one.
    tabToggle_ = std::make_shared<ClickableItemToggleGroup>();
    const std::pair<const ThreeLanguageText*, IconData> tabs[] = {{&MetricsViewTexts::main, kDashboardRadarIcon},
                                                                  {&MetricsViewTexts::seasonal, kDashboardTimelineIcon}};
    QPointer<MetricsDashboard> self(this);
    // One iteration per entry of tabs. The index i is also the tab number used by selectTab and
    // tab_: 0 is main, 1 is seasonal.
    for (int i = 0; i < 2; ++i) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.text = *tabs[i].first;
        options.leftIcon = tabs[i].second;
        options.toggleGroup = tabToggle_;
        options.paddingh = 8;
        options.height = 26;
        options.onTap = [self, i](QPointF) {
            // The tapped tab is still in its handler: the page changes once it returns.
            QTimer::singleShot(0, self, [self, i] {
                if (self) self->selectTab(i);
            });
        };
        tabs_.push_back(new ClickableItem(options));
        row->addWidget(tabs_.back());
    }
    // tab_ survives clearParts, so a rebuild keeps the tab that was selected before it.
    tabToggle_->setToggleIndex(tab_);
    row->addStretch(1);
    return bar;
}

void MetricsDashboard::selectTab(int index) {
    // The same tab with a page already built needs no work.
    if (index == tab_ && page_) return;
    tab_ = index;
    if (tabToggle_) tabToggle_->setToggleIndex(index);
    // Before the loaded view exists, only tab_ is recorded, and the next buildPage opens that tab.
    if (!page_) return;
    if (!pageScroll_) return;
    // Only the page's parts are dropped; the title, general card, tabs and warning stay.
    performance_ = nullptr;
    selector_ = nullptr;
    groupsLayout_ = nullptr;
    groups_ = nullptr;
    signals_ = nullptr;
    lists_.clear();
    // The lines are kept before seasonal_ is nulled, so a rebuilt seasonal page can animate from
    // the old chart.
    keepDroppedSeasonal();
    seasonal_ = nullptr;
    pageMessage_ = nullptr;
    setMetricsScrollContent(pageScroll_, buildPage());
}

QWidget* MetricsDashboard::buildPage() {
    page_ = new QWidget();
    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setContentsMargins(0, 0, 0, 0);
    pageLayout_->setSpacing(12);
    // Tab 0 is the main metrics page; any other index is the seasonal page.
    if (tab_ == 0) {
        // Without technical results, the page is a centred message instead of the indicators.
        if (!results()->technical) {
            pageMessage_ = makeMetricsCentredText(MetricsViewTexts::noTechnicalData);
            pageLayout_->addWidget(pageMessage_, 1);
        } else {
            pageLayout_->addWidget(buildMainMetrics());
        }
    } else if (results()->seasonal.empty()) {
        pageMessage_ = makeMetricsCentredText(MetricsViewTexts::noSeasonalData);
        pageLayout_->addWidget(pageMessage_, 1);
    } else {
        pageLayout_->addWidget(new TextView(MetricsViewTexts::seasonalAnalysis, dashboardHeadingStyle));
        seasonal_ = new SeasonalChartWidget(results()->seasonal, MetricsViewTexts::seasonal, 400, 4,
                                            CandleValueUnit::percentChange, services_.currentYear);
        // Animation only happens when a seasonal page replaces a seasonal page, for example on a
        // new load. Seasonal to main keeps the lines, but the main page clears them. Main to
        // seasonal keeps none, because seasonal_ is null.
        seasonal_->chart()->animateFrom(droppedSeasonal_);
        pageLayout_->addWidget(seasonal_);
    }
    // The kept lines are cleared on every build, so they are used at most once, and only by the
    // page built right after them.
    droppedSeasonal_.clear();
    // The stretch holds the parts at the top of a tall scroll area.
    pageLayout_->addStretch(1);
    return page_;
}

QWidget* MetricsDashboard::buildMainMetrics() {
    auto* main = new QWidget();
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The performance widget is shown only when the results have performance data.
    if (results()->performance) {
        performance_ = new PerformanceWidget(*results()->performance, PerformanceAlignment::start);
        column->addWidget(performance_);
    }
    column->addWidget(new TextView(MetricsViewTexts::technicalIndicators, dashboardHeadingStyle));
    // The selector works on the current controller, so showEvent's rebuild remakes it along with
    // the controller.
    selector_ = new TechnicalIndicatorSelector(*controller_);
    column->addWidget(selector_);
    // rebuildGroups appends the group cards to this column, below the selector. It also reads it
    // to learn whether the main page exists.
    groupsLayout_ = column;
    rebuildGroups();
    return main;
}

MetricDescriptionSource MetricsDashboard::descriptions() const {
    // A supplied source wins. Otherwise the view's language is looked up at each call, and English
    // is used once the dashboard is gone.
    if (services_.descriptions) return services_.descriptions;
    QPointer<const MetricsDashboard> self(this);
    return [self](const QString& id) -> std::optional<QString> {
        return technicalDescription(id, self ? appLocalizationsOf(self) : AppLocalizations::english());
    };
}

void MetricsDashboard::rebuildGroups() {
    // groupsLayout_ is null unless the main page is built. A grouping change while the seasonal
    // tab shows does nothing until buildMainMetrics calls this again.
    if (!groupsLayout_ || !results()) return;
    if (groups_) {
        // The old cards are hidden at once and deleted when control returns to the event loop.
        groups_->hide();
        groups_->deleteLater();
    }
    signals_ = nullptr;
    lists_.clear();
    groups_ = new QWidget();
    auto* column = new QVBoxLayout(groups_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const TechnicalMetricGroups& groups = controller_->groups();
    const AppLocalizations& language = appLocalizationsOf(this);
    std::vector<GlobalSignalsRow::GroupCard> cards;
    // One signal card per group. Its title is groupSignal's text in the view's language, with the
    // group name put in through arg.
    for (const auto& [name, metrics] : groups)
        cards.push_back({MetricsViewTexts::groupSignal.in(language).arg(name), calculateGroupSignal(name, metrics),
                         specificSignalsForGroup(metrics)});
    const Ticker ticker = getTicker();
    // The signals row needs a metrics provider; without one the cards are built but not shown.
    if (services_.metrics) {
        signals_ = new GlobalSignalsRow(*services_.metrics, ticker, controller_->timeframe(), std::move(cards));
        column->addWidget(signals_);
    }
    const MetricDescriptionSource source = descriptions();
    // One list per group, in the same group order as the cards.
    for (const auto& [name, metrics] : groups) {
        auto* list = new MetricsList(MetricsList::pointersOf(metrics), name, source, ticker);
        lists_.push_back(list);
        column->addWidget(list);
    }
    groupsLayout_->addWidget(groups_);
}

}  // namespace zt
