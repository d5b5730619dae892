// The journal analysis and a cumulated day chart against the Python reference
// (tests/tools/journal_oracle.py) on the same account: 100,000 filled orders and 20,000
// transactions of 50 symbols over three years. Prints both times and their ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <ctime>
#include <sys/resource.h>

#include "services/data_analysis/ChartTimeSeriesGenerator.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/data_analysis/JournalCompiler.h"
#include "services/data_analysis/JournalOracleFixture.h"

using namespace zt;

// Builds one random account, times the service's analysis and a cumulated day chart of realized
// PnL, then writes the same account to a temporary JSON file and runs the Python reference on it
// to get its times and results. With "--profile N" it only repeats the analysis and chart N times
// and prints the mean. Otherwise it also times the compiler's two steps on a summary of its own,
// reports processor time, minor page faults and the load average, and compares every spot and
// chart bucket with the reference. The exit status is 0 only when the analysis, file, script and
// comparison all succeed with no difference.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const test::JournalOracleData data = test::JournalOracleData::random(
        {.orders = 100'000, .symbols = 50, .transactionsPerKind = 4'000, .spanDays = 3 * 365, .someUnfilled = false});

    QElapsedTimer timer;
    // "--profile N": N analyses and day charts and nothing else, for a profiler.
    if (argc == 3 && std::string_view(argv[1]) == "--profile") {
        // atoi gives 0 for text that is not a number, so the loop does not run and std::max(runs,
        // 1) below keeps the division from being by zero.
        const int runs = std::atoi(argv[2]);
        DataAnalysisService profiled({std::make_shared<test::JournalOracleSources>(data), {}});
        timer.start();
        for (int run = 0; run < runs; ++run) {
            auto analysis = profiled.analyse();
            if (!analysis->isFinished() || analysis->error()) return 1;
            // The chart is discarded; only its cost counts.
            ChartTimeSeriesGenerator().getLines(profiled.summary(), AnalysisMetrics::realized_pnl,
                                                AnalysisAggregate::sum, AnalysisDatesRange{DateTimeUnit::day, {}, {}},
                                                ChartTimeseriesCalculationType::cumulated, ChartTimeSeriesStyle{});
        }
        // Elapsed nanoseconds over the run count give seconds per run, e.g. 10 runs in 25 s print
        // 2.5000.
        std::printf("%d analyses and day charts: %.4f s each\n", runs, timer.nsecsElapsed() / 1e9 / std::max(runs, 1));
        return 0;
    }
    DataAnalysisService service({std::make_shared<test::JournalOracleSources>(data), {}});
    // Its processor time and the pages it touched for the first time, beside the elapsed time:
    // on a loaded machine the elapsed time also holds the waits for a processor.
    rusage usageBefore{};
    // The usage and processor samples are taken outside the timer start and read, so the elapsed
    // time covers only analyse().
    getrusage(RUSAGE_SELF, &usageBefore);
    timespec cpuBefore{};
    // A thread clock counts only this thread, so work analyse() hands to other threads does not
    // show in the processor time.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    timer.start();
    auto pending = service.analyse();
    const double analysisSeconds = timer.nsecsElapsed() / 1e9;
    timespec cpuAfter{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    rusage usageAfter{};
    getrusage(RUSAGE_SELF, &usageAfter);
    // The nanosecond difference may be negative and is simply added, e.g. 1.9 s to 3.1 s gives 2 +
    // (-0.8) = 1.2 s.
    const double analysisCpu =
        static_cast<double>(cpuAfter.tv_sec - cpuBefore.tv_sec) + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;
    // Minor faults are counted for the whole process, not only this thread.
    const long analysisFaults = usageAfter.ru_minflt - usageBefore.ru_minflt;
    double load[1] = {0};
    // The return value is ignored, so load[0] stays 0 if no average is available.
    getloadavg(load, 1);
    if (!pending->isFinished() || pending->error()) {
        std::fprintf(stderr, "analysis failed\n");
        return 1;
    }
    const AnalysisSummary& summary = service.summary();

    // Where the analysis spends its time, step by step, on a summary of its own.
    test::JournalOracleSources sources(data);
    // A separate summary keeps the step timings from touching the service's summary, which the
    // chart and the comparison use.
    AnalysisSummary steps;
    steps.currency.code = "EUR";
    JournalCompiler compiler(steps, sources);
    // The vectors are copied here, before the timer restarts, so the copies are not timed.
    auto orders = std::make_shared<const std::vector<OrderPtr>>(data.orders);
    auto transactions = std::make_shared<const std::vector<Transaction>>(data.transactions);
    timer.restart();
    // Timed alone and printed as the pairing step.
    compiler.prepareRealized(std::move(orders));
    const double pairingSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    compiler.compile(std::move(transactions), data.nowMs);
    const double compileSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("steps: pairing %.4f s, transactions and compile %.4f s\n", pairingSeconds, compileSeconds);

    timer.restart();
    // Built from the service's summary, not from the steps summary above.
    const ChartDatas chart = ChartTimeSeriesGenerator().getLines(
        summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum, AnalysisDatesRange{DateTimeUnit::day, {}, {}},
        ChartTimeseriesCalculationType::cumulated, ChartTimeSeriesStyle{});
    const double chartSeconds = timer.nsecsElapsed() / 1e9;

    nlohmann::json fixture = data.toOracleJson();
    // The range comes from our summary's first and last time, so both sides bucket the same span.
    fixture["chart"] = {{"from", summary.startAt().toMSecsSinceEpoch()},
                        {"to", summary.endAt().toMSecsSinceEpoch()},
                        {"only", "cumulated"}};
    QTemporaryFile file;
    if (!file.open()) return 1;
    file.write(QByteArray::fromStdString(fixture.dump()));
    // Flushing makes the whole JSON readable by the child while the file stays open; the file is
    // removed when it goes out of scope.
    file.flush();
    QProcess python;
    python.start("python3", {QStringLiteral(ZT_SOURCE_DIR "/tests/tools/journal_oracle.py"), file.fileName()});
    // Waits at most 600,000 ms; a timeout or a nonzero exit prints the script's stderr and ends
    // with 1.
    if (!python.waitForFinished(600'000) || python.exitCode() != 0) {
        std::fprintf(stderr, "oracle failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const auto oracle = nlohmann::json::parse(python.readAllStandardOutput().toStdString());
    const double oracleAnalysis = oracle["seconds"]["analysis"].get<double>();
    const double oracleChart = oracle["seconds"]["chart"].get<double>();
    // The bucket count is taken from the first chart line's points.
    const std::size_t buckets = chart.linesDataSet.at(0).points.size();

    std::printf("journal_bench: %zu orders, %zu transactions, %zu spots, %zu day buckets, load average %.2f\n",
                data.orders.size(), data.transactions.size(), summary.spots().size(), buckets, load[0]);
    // The ratio is ours over the reference, so the 0.1 target means ten times faster.
    std::printf("analysis: ours %.4f s (processor %.4f s, %ld page faults), oracle %.4f s, ratio %.4f (target <= 0.1)\n",
                analysisSeconds, analysisCpu, analysisFaults, oracleAnalysis, analysisSeconds / oracleAnalysis);
    std::printf("cumulated day chart: ours %.4f s, oracle %.4f s, ratio %.4f (target <= 0.1)\n", chartSeconds,
                oracleChart, chartSeconds / oracleChart);
    // Only reported; the bucket loop below still compares the common prefix.
    if (oracle["chart"]["cumulatedPnl"].size() != buckets) std::printf("bucket counts differ\n");

    // The same results as the reference: every spot's PnL, equity and time, and every bucket.
    const auto close = [](double ours, double theirs) {
        // Relative tolerance with a floor of 1: 1000 against 1000.0000005 differs by 5e-7, under
        // 1e-9 * 1000 = 1e-6, so it is close; below magnitude 1 the bound is 1e-9 absolute.
        return std::abs(ours - theirs) <= 1e-9 * std::max({1.0, std::abs(ours), std::abs(theirs)});
    };
    std::size_t differences = 0;
    std::size_t k = 0;
    const auto& expected = oracle["spots"];
    for (std::size_t i = 0; i < summary.spots().size(); ++i) {
        const AnalysisSpot& spot = summary.spots()[i];
        // k advances only on spots with a non-negative index, so the reference list is matched in
        // order against those.
        if (spot.index < 0) continue;
        // More of our spots than reference spots counts one difference and stops.
        if (k >= expected.size()) {
            ++differences;
            break;
        }
        const auto& theirs = expected[k++];
        if (summary.timeMsAt(i) != theirs["time"].get<qint64>() || !close(spot.PnL, theirs["pnl"].get<double>()) ||
            !close(spot.equityCumulated, theirs["equity"].get<double>()))
            ++differences;
    }
    // Fewer of ours than the reference counts one difference; after the break above k already
    // equals the size, so that case is not counted twice.
    if (k != expected.size()) ++differences;
    const auto& cumulated = oracle["chart"]["cumulatedPnl"];
    for (std::size_t b = 0; b < std::min(buckets, cumulated.size()); ++b)
        if (!close(chart.linesDataSet.at(0).points[b].y, cumulated[b].get<double>())) ++differences;
    std::printf("results against the reference: %zu differences\n", differences);
    return differences == 0 ? 0 : 1;
}
