// The charting section with 50 chart views of 5,000 daily candles each, shown offscreen: 100
// changes, alternately a chart tab selected and a chart tab moved to another tabs area, each
// writing the layout text, rebuilding the tree from it and redrawing the docking view. Prints
// the milliseconds of one change (budget: at most 16 ms) and the chart panels made (budget:
// one per chart view shown, none made anew). Every chart view's chart is watched through the
// run: one built twice is named and the bench fails.
//   charting_bench [seed]
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

#include "models/candles/CandleStickList.h"
#include "models/candles/CandleSticksIterator.h"
#include "pages/workspace/charting/ChartingPanel.h"
#include "pages/workspace/charting/ChartingSection.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/docking/internal/widgets/DockingContainer.h"

using namespace zt;

namespace {

// Fifty views are created with ids cv0 to cv49, and the census later looks up exactly these ids.
constexpr int chartViews = 50;
constexpr int candlesPerView = 5000;
constexpr int changes = 100;
// One day in milliseconds; it spaces the candle times one day apart.
constexpr qint64 benchDayMs = 86'400'000;

// Serves the broker's candle vector in pages, and its page token is the index of the first bar of
// the next page.
class BenchHistory final : public BaseCandleSticksIterator {
public:
    BenchHistory(Ticker ticker, InstrumentTimeframe timeframe, const std::vector<CandleStick>& bars)
        : BaseCandleSticksIterator("Binance", std::move(ticker), timeframe), bars_(bars) {}

protected:
    // With no token the page starts at 0. It copies bars [start, min(start + limit, size)) and
    // sets the next token to that end index, or to integerEndMarker once the end reaches the
    // vector size. For example, with 5,000 bars, limit 1,000 and token 4,000, it returns bars
    // 4,000 to 4,999 and the end marker.
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override {
        const qint64 start = token ? std::get<qint64>(*token) : 0;
        BaseApiResponse page;
        const qint64 end = std::min<qint64>(start + limit, static_cast<qint64>(bars_.size()));
        for (qint64 i = start; i < end; ++i) page.bars.push_back(bars_[static_cast<size_t>(i)]);
        page.nextPageToken = end >= static_cast<qint64>(bars_.size()) ? integerEndMarker : end;
        co_return page;
    }

private:
    // This is a reference, so the broker's vector must outlive every iterator; main keeps the
    // broker alive until it returns.
    const std::vector<CandleStick>& bars_;
};

// Reports itself connected to "Binance" and gives every ticker and timeframe an iterator over the
// same bars.
class BenchBroker final : public CandleSticksBroker {
public:
    std::vector<CandleStick> bars;
    std::optional<QString> connectedBrokerId() const override { return QString("Binance"); }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker, InstrumentTimeframe timeframe) override {
        return std::make_shared<BenchHistory>(ticker, timeframe, bars);
    }
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)>) override {
        // The callback is dropped, so no live candle update ever reaches a chart; the subscription
        // holds only a shared flag.
        return StreamSubscription(std::make_shared<bool>(true));
    }
};

// Forwards every repository event into a broadcast stream, which main hands to the chart panels.
class BenchSink final : public RepositoryEventSink {
public:
    BroadcastStream<RepositoryEvent> stream;
    void post(RepositoryEvent event) override { stream.post(std::move(event)); }
};

// It runs two rounds so events posted while the first round is handled are also delivered.
// Deferred deletes are sent explicitly so objects queued with deleteLater are destroyed inside the
// timed change.
void settle() {
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Keeps only item areas whose id starts with "charting_view_", in layoutAreas order; the cast
// relies on the kind check.
std::vector<DockingItemPtr> chartItems(DockingController& controller) {
    std::vector<DockingItemPtr> items;
    for (const DockingAreaPtr& area : controller.layoutAreas())
        if (area->kind() == DockingAreaKind::item && area->id().toString().startsWith("charting_view_"))
            items.push_back(std::static_pointer_cast<DockingItem>(area));
    return items;
}

// The chart each chart view shows, followed through the run: a view whose chart is ever
// replaced by another one was built twice.
class ChartBuildCensus {
public:
    // For each view id it counts one build the first time a chart widget is seen, and one more
    // each time the widget differs from the one last recorded.
    void take(const ChartingSection& section) {
        for (int i = 0; i < chartViews; ++i) {
            const QString id = QString("cv%1").arg(i);
            ChartingPanel* panel = section.chartingPanel(id);
            QWidget* chart = panel ? static_cast<QWidget*>(panel->tradingWidget()) : nullptr;
            if (!chart) continue;  // not shown yet
            Seen& seen = seen_[id];
            // This skips only when the view already has a build and the recorded pointer still
            // equals the current widget.
            if (seen.builds > 0 && seen.chart == chart) continue;
            ++seen.builds;
            seen.chart = chart;  // a QPointer: a chart deleted and another made at its address still counts
        }
    }
    // Views never shown have no entry in seen_, so they count neither here nor in builtTwice.
    int builtOnce() const {
        int n = 0;
        for (const auto& [id, seen] : seen_) n += seen.builds == 1;
        return n;
    }
    // Entries read, for example, "cv3 (2 times)".
    QStringList builtTwice() const {
        QStringList ids;
        for (const auto& [id, seen] : seen_)
            if (seen.builds > 1) ids << QString("%1 (%2 times)").arg(id).arg(seen.builds);
        return ids;
    }

private:
    struct Seen {
        QPointer<QWidget> chart;
        int builds = 0;
    };
    std::map<QString, Seen> seen_;
};

}  // namespace

int main(int argc, char** argv) {
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The seed comes from the first argument through atoi, so text that is not a number gives 0;
    // without an argument the seed is 52.
    QRandomGenerator random(argc > 1 ? static_cast<quint32>(std::atoi(argv[1])) : 52u);

    auto broker = std::make_shared<BenchBroker>();
    const qint64 newest = 1'709'251'200'000;  // 1 March 2024
    // Bar i is stamped newest - i days, so the list runs from newest to oldest, and every bar
    // carries the same values.
    for (int i = 0; i < candlesPerView; ++i)
        broker->bars.push_back(CandleStick{newest - i * benchDayMs, false, 100, 101, 102, 99, 1.0});
    std::map<QString, std::shared_ptr<CandleStickList>> lists;
    // Creates one CandleStickList per symbol-and-timeframe key on first request and returns the
    // cached one afterwards.
    ChartingSectionGlobalState global([&](const InstrumentPtr& instrument, InstrumentTimeframe timeframe) {
        auto& list = lists[instrument->ticker().symbol + QString::number(static_cast<int>(timeframe))];
        if (!list) list = CandleStickList::create(instrument, timeframe, broker);
        return list;
    });
    auto sink = std::make_shared<BenchSink>();
    auto section = std::make_shared<ChartingSectionContext>(sink);
    UserContextEnvironment environment;
    environment.events = sink;
    for (int i = 0; i < chartViews; ++i) {
        // Each view's id is cv<i>, which is what ChartingSection::chartingPanel is later asked
        // for, and each view gets its own instrument SYM<i>.
        auto view = ChartingView::fromJson(Json{{"id", QString("cv%1").arg(i).toStdString()}, {"currentChartingContextIndex", 0}}, environment);
        Ticker ticker;
        ticker.brokerId = "Binance";
        ticker.symbol = QString("SYM%1").arg(i);
        view->setCurrentInstrument(std::make_shared<Instrument>(ticker));
        section->chartingViews.push_back(view);
    }
    settle();

    // The theme is built before ChartingSection so its widgets are made under it.
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    ThemeScope scope(ThemeBuilder::root(), &AppLocalizations::english());
    ChartingSectionDependencies deps;
    // Every call returns the same context, so the section always reads and writes the one layout
    // held in it.
    deps.chartingSection = [&] { return section; };
    deps.globalState = &global;
    deps.panels.chart.repositoryEvents = &sink->stream;
    auto* view = new ChartingSection(std::move(deps));
    scope.setContent(view);
    scope.resize(1600, 900);
    scope.show();
    settle();
    // Two tabs areas of chart views to move between.
    std::vector<DockingItemPtr> charts = chartItems(view->controller());
    // Dropping the last chart item at the right of the tabs area holding the first one leaves a
    // second tabs area to move into.
    view->controller().moveItem(charts.back(), view->controller().findDockingTabsWithItem(charts.front()->id()), std::nullopt,
                                DropPosition::right);
    settle();

    ChartBuildCensus census;
    // This first census records the builds made while the section was first shown.
    census.take(*view);
    QElapsedTimer timer;
    std::vector<double> ms;
    // A baseline, so only the panels made during the timed changes are reported.
    const int madeBefore = view->container()->panelWidgetsMade();
    for (int i = 0; i < changes; ++i) {
        // Items are re-read each change because the change before it rebuilt the tree.
        charts = chartItems(view->controller());
        const DockingItemPtr item = charts[random.bounded(static_cast<int>(charts.size()))];
        // The timer starts after the random picks, so only the change and its settling are
        // measured.
        timer.start();
        if (i % 2 == 0) {
            // A lone chart item has no tabs area to select in.
            if (const auto tabs = view->controller().findDockingTabsWithItem(item->id())) {
                const auto& children = tabs->children();
                tabs->setSelectedIndex(static_cast<int>(std::find(children.begin(), children.end(), item) - children.begin()));
            }
            // This is called for lone items too, even though they have no tabs to select in.
            view->onDockingItemSelected(item);
        } else {
            // The target may be the item itself; then nothing moves, but the change is still
            // timed.
            const DockingItemPtr target = charts[random.bounded(static_cast<int>(charts.size()))];
            const auto tabs = view->controller().findDockingTabsWithItem(target->id());
            try {
                // The item goes to index 0 of the target's tabs; a refusal is printed and the
                // change still counts.
                if (tabs && target != item) view->controller().moveItem(item, tabs, 0, std::nullopt);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "move refused: %s\n", error.what());
            }
        }
        // Settling is inside the timed window, so the redraw and any deferred deletes are included
        // in the milliseconds.
        settle();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // The census runs after every change, so a chart rebuilt in any single change is caught.
        census.take(*view);
    }
    // With 100 sorted samples the median is ms[50], p95 is ms[95] and the max is the last.
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // Made during the changes only, not during the first show.
    const int made = view->container()->panelWidgetsMade() - madeBefore;
    std::printf("charting_bench: %d chart views of %d candles, %d changes\n", chartViews, candlesPerView, changes);
    std::printf("  ms per change: mean %.2f, median %.2f, p95 %.2f, max %.2f (budget 16)\n", sum / changes, ms[changes / 2],
                ms[changes * 95 / 100], ms.back());
    std::printf("  panels made during the changes: %d (chart views shown for the first time only)\n", made);
    std::printf("  layout text: %lld characters\n", static_cast<long long>(section->dockingLayout.dockingLayout.size()));
    const QStringList twice = census.builtTwice();
    // Views shown is the views built once plus the views built more than once.
    std::printf("  chart views shown: %d; chart views built twice: %lld (must be 0)%s%s\n",
                census.builtOnce() + static_cast<int>(twice.size()), static_cast<long long>(twice.size()),
                twice.isEmpty() ? "" : " - ", qPrintable(twice.join(", ")));
    delete view;
    // Exits with 1 when any view's chart was built more than once, after the report is printed.
    if (!twice.isEmpty()) {
        std::fprintf(stderr, "charting_bench: FAILED, a chart view was built twice\n");
        return 1;
    }
    return 0;
}
