// The journal section over the summary of 100,000 fills and 20,000 transactions, offscreen: the
// 16 default gadgets built and painted after the analysis, then 20 filter changes. The peer is a
// bare Qt dashboard of the same size: 13 labels and three Qt Charts views fed the same series,
// built, painted and refilled the same way. Prints the times, the ratios and the budgets
// (250 ms to the first full paint, 50 ms per filter change).
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <cstdio>

#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/workspace/journal/JournalSection.h"
#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "services/data_analysis/ChartTimeSeriesGenerator.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/data_analysis/JournalOracleFixture.h"
#include "support/FakeClock.h"

using namespace zt;

namespace {

// Number of filter changes each side makes. Both per-change figures divide their total time by it.
constexpr int benchChanges = 20;
// This is 1980 by 1096 pixels. The section's scope and the peer window both take this size, so
// each paints the same area.
constexpr QSize benchWindow(45 * 44, 24 * 44 + 40);

// Converts nanoseconds to milliseconds with the fraction kept: 3,450,000 ns reads as 3.45 ms.
double msSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// The filter of change i: a window of 30 to 400 days ending somewhere in the journal.
std::pair<QDateTime, QDateTime> benchPeriod(qint64 nowMs, int i) {
    // Change i ends 17 × i days before the clock's now. Change 0 ends at now and change 19 ends
    // 323 days before it.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(nowMs).addDays(-17 * i);
    // The start lies 30 + 19 × i days before the end, and both ends are widened to whole days.
    // Change 0 spans 30 days plus the two partial days, and change 19 spans 391. The same pairs
    // feed the section and the peer, so both see identical filters in the same order.
    return {end.addDays(-(30 + 19 * i)).date().startOfDay(), end.date().endOfDay()};
}

// The peer: labels and Qt Charts views in a grid, refilled from the generator's series.
struct PeerDashboard {
    explicit PeerDashboard(const AnalysisSummary& summary) : summary(summary) {
        window.resize(benchWindow);
        auto* grid = new QGridLayout(&window);
        // Thirteen labels fill row 0 at columns 0 to 6 and row 1 at columns 0 to 5.
        for (int i = 0; i < 13; ++i) {
            labels.push_back(new QLabel(QStringLiteral("Metric %1: 0").arg(i)));
            grid->addWidget(labels.back(), i / 7, i % 7);
        }
        // Charts 0 and 2 hold lines and chart 1 holds bars. Charts 0 and 1 sit side by side in row
        // 2, and chart 2 takes the left half of row 3. Each chart is three columns wide.
        for (int i = 0; i < 3; ++i) {
            auto* chart = new QChart();
            chart->legend()->hide();
            auto* x = new QValueAxis();
            auto* y = new QValueAxis();
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            QAbstractSeries* series = nullptr;
            if (i == 1) {
                auto* bars = new QBarSeries();
                // The single bar set is kept so fill can empty and refill it without rebuilding
                // the chart.
                barSet = new QBarSet(QString());
                bars->append(barSet);
                series = bars;
            } else {
                lines.push_back(new QLineSeries());
                series = lines.back();
            }
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            // axes is indexed by chart, while lines is indexed by line series, so lines[1] belongs
            // to chart 2 and uses axes[2].
            axes.push_back({x, y});
            auto* view = new QChartView(chart);
            grid->addWidget(view, 2 + i / 2, (i % 2) * 3, 1, 3);
        }
    }

    void fill(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to) {
        ChartTimeSeriesGenerator generator;
        const AnalysisDatesRange range{DateTimeUnit::month, from, to};
        // Every label shows the same realized profit-and-loss sum over the period, which gives the
        // peer thirteen label updates per fill.
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(QStringLiteral("Metric %1: %2")
                                   .arg(i)
                                   .arg(summary.sum(from, to, {AnalysisSpotType::trade}, AnalysisMetrics::realized_pnl)));
        const AnalysisMetrics lineMetrics[] = {AnalysisMetrics::realized_pnl, AnalysisMetrics::drawdown_relative};
        for (int i = 0; i < 2; ++i) {
            const ChartDatas datas = generator.getLines(summary, lineMetrics[i], AnalysisAggregate::sum, range,
                                                        ChartTimeseriesCalculationType::cumulated, {});
            QList<QPointF> points;
            for (const ChartLinePoint& p : datas.linesDataSet.front().points) points.append({p.x, p.y});
            lines[i]->replace(points);
            axes[i == 0 ? 0 : 2].first->setRange(datas.minX, datas.maxX);
            axes[i == 0 ? 0 : 2].second->setRange(datas.minY, datas.maxY);
        }
        const ChartDatas bars = generator.getBars(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum,
                                                  range, ChartTimeseriesCalculationType::per_period);
        // Emptying the set before appending makes the bar count follow this period's groups
        // instead of growing with each fill.
        barSet->remove(0, barSet->count());
        QList<qreal> values;
        for (const ChartBarGroup& bar : bars.barsDataSet) values.append(bar.value);
        barSet->append(values);
        axes[1].second->setRange(bars.minY, bars.maxY);
    }

    const AnalysisSummary& summary;
    QWidget window;
    std::vector<QLabel*> labels;
    std::vector<QLineSeries*> lines;
    QBarSet* barSet = nullptr;
    std::vector<std::pair<QValueAxis*, QValueAxis*>> axes;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const test::JournalOracleData data = test::JournalOracleData::random(
        {.orders = 100'000, .symbols = 50, .transactionsPerKind = 4'000, .spanDays = 3 * 365, .someUnfilled = false});
    auto clock = std::make_shared<test::FakeClock>(data.nowMs);
    DataAnalysisService service({std::make_shared<test::JournalOracleSources>(data), clock});

    QElapsedTimer timer;
    timer.start();
    // The analysis runs before any widget exists and is timed on its own.
    auto pending = service.analyse();
    const double analysisMs = msSince(timer);
    // The summary read by the section and the peer must be complete here. An unfinished or failed
    // analysis ends the run with exit code 1 before any paint is timed.
    if (!pending->isFinished() || pending->error()) {
        std::fprintf(stderr, "analysis failed\n");
        return 1;
    }

    // The theme is built before the scope that takes its root.
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    auto* scope = new ThemeScope(ThemeBuilder::root(), &AppLocalizations::english());
    scope->resize(benchWindow);
    WindowDialogHost host(scope);
    UserContext user;
    auto page = std::make_shared<ChartPageContext>();
    auto context = std::make_shared<JournalSectionContext>();
    // The context is linked into the user's pages before the section is made with its id and a
    // getter for that user.
    page->sectionsContexts.push_back(context);
    user.pagesContexts.push_back(page);

    // The section starts its analysis as it is made; its gadgets are built when it shows.
    timer.restart();
    auto* section = new JournalSection(context->id, {[&user]() -> UserContext& { return user; }, host, &service, clock});
    scope->setContent(section);
    // Construction time alone, taken before the scope is shown.
    const double constructMs = msSince(timer);
    timer.restart();
    scope->show();
    // Pending show and layout events are delivered before the forced repaint, so the figure covers
    // the first complete paint.
    QApplication::processEvents();
    scope->repaint();
    const double firstPaintMs = msSince(timer);
    // Counts gadgets whose state view is content, adding each comparison as 0 or 1. The total
    // number of gadgets is printed beside it.
    int shown = 0;
    for (auto* gadget : section->findChildren<GadgetStateDataAnalysisSupport*>())
        shown += gadget->stateView() == GadgetStateDataAnalysisSupport::StateView::content;

    timer.restart();
    for (int i = 0; i < benchChanges; ++i) {
        const auto [from, to] = benchPeriod(data.nowMs, i);
        // Both bounds are set before the repaint, so each change ends in exactly one repaint of
        // the whole scope.
        context->from.setValue(from);
        context->to.setValue(to);
        scope->repaint();
    }
    const double changeMs = msSince(timer) / benchChanges;

    // The peer reads the same summary object the service built, and only after the section's
    // figures are taken.
    PeerDashboard peer(service.summary());
    timer.restart();
    // The peer's first figure includes a fill with both bounds empty, the show, pending events and
    // one repaint, which mirrors what the section's first paint covers.
    peer.fill(std::nullopt, std::nullopt);
    peer.window.show();
    QApplication::processEvents();
    peer.window.repaint();
    const double peerFirstMs = msSince(timer);
    timer.restart();
    for (int i = 0; i < benchChanges; ++i) {
        const auto [from, to] = benchPeriod(data.nowMs, i);
        peer.fill(from, to);
        peer.window.repaint();
    }
    const double peerChangeMs = msSince(timer) / benchChanges;

    std::printf("journal_view_bench: %zu orders, %zu transactions, %zu spots; analysis %.1f ms\n", data.orders.size(),
                data.transactions.size(), service.summary().spots().size(), analysisMs);
    std::printf("  section made with its analysis: %.1f ms\n", constructMs);
    std::printf("  %d analysis gadgets showing content of %d\n", shown,
                static_cast<int>(section->findChildren<GadgetStateDataAnalysisSupport*>().size()));
    std::printf("  first full paint after the analysis: %.1f ms (budget 250), bare Qt peer %.1f ms, ratio %.2f\n",
                firstPaintMs, peerFirstMs, firstPaintMs / peerFirstMs);
    std::printf("  filter change: %.2f ms (budget 50), bare Qt peer %.2f ms, ratio %.2f\n", changeMs, peerChangeMs,
                changeMs / peerChangeMs);
    delete scope;
    // Exit code 0 only when both budgets hold and 2 when either is exceeded. The peer ratios are
    // printed but never decide the result.
    return firstPaintMs <= 250 && changeMs <= 50 ? 0 : 2;
}
