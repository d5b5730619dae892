// Runs one script (a simple moving average over 100,000 values) in the in-process engine and
// in the Node.js child process, and prints both times and their ratio.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/js_engine/JSFactory.h"

using namespace zt;

namespace {

// Defines the data and the average once; every run then averages the whole series.
const char* setupScript = R"JS(
var values = new Array(100000);
var seed = 1;
for (var i = 0; i < values.length; i++) {
  seed = (seed * 16807) % 2147483647;
  values[i] = 100 + (seed % 10000) / 100;
}
function sma(data, period) {
  var out = new Array(data.length);
  for (var i = 0; i < data.length; i++) {
    if (i + 1 < period) { out[i] = NaN; continue; }
    var sum = 0;
    for (var j = i + 1 - period; j <= i; j++) sum += data[j];
    out[i] = sum / period;
  }
  return out;
}
function smaChecksum() {
  var out = sma(values, 20), total = 0;
  for (var i = 0; i < out.length; i++) if (out[i] === out[i]) total += out[i];
  return Math.round(total * 100) / 100;
}
)JS";

// An odd count, so the median is a single measured run: sorted index 5 of 11.
constexpr int runs = 11;

// Takes the vector by value, so sorting leaves the caller's times untouched. With 11 entries it
// returns element 5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    JsSyncLimits limits;
    // A 60-second limit, so the in-process engine's time limit does not cut short any full pass
    // over the series.
    limits.timeLimit = std::chrono::seconds(60);
    auto quick = JSFactory::createSync(limits);
    // The setup runs once per engine and outside any timing, so the timed calls only compute the
    // average.
    if (quick->loadLibrary(setupScript).isError) return 1;
    QString quickSum;
    std::vector<double> quickTimes;
    for (int i = 0; i < runs; ++i)
        quickTimes.push_back(timeMs([&] { quickSum = quick->evaluate("smaChecksum()").text; }));

    auto node = JSFactory::createAsync();
    try {
        // Starting the Node child can throw. The message goes to stderr and the run exits 1.
        QCoro::waitFor(node->start());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (QCoro::waitFor(node->loadLibrary(setupScript)).isError) return 1;
    QString nodeSum;
    std::vector<double> nodeTimes, roundTrips;
    for (int i = 0; i < runs; ++i) {
        nodeTimes.push_back(timeMs([&] { nodeSum = QCoro::waitFor(node->evaluate("smaChecksum()")).text; }));
        // Evaluating "0" does no work in the script, so its median is the cost of one request and
        // reply through the child process. It is printed beside the Node time.
        roundTrips.push_back(timeMs([&] { QCoro::waitFor(node->evaluate("0")); }));
    }

    const double q = median(quickTimes), n = median(nodeTimes), trip = median(roundTrips);
    std::printf("SMA(20) over 100,000 values, median of %d runs\n", runs);
    std::printf("QuickJS in process:   %8.2f ms (checksum %s)\n", q, qPrintable(quickSum));
    std::printf("Node.js child process:%8.2f ms (checksum %s; empty request round trip %.2f ms)\n", n,
                            qPrintable(nodeSum), trip);
    std::printf("ratio (QuickJS time / Node.js time): %.2f\n", q / n);
    // Exit code 0 only when both engines return the same checksum text, so a differing result
    // shows even when the times look fine.
    return quickSum == nodeSum ? 0 : 1;
}
