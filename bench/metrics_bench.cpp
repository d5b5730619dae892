// The technical metrics of 500 tickers of 200 bars: our calculator against the npm package
// technicalindicators computing the same indicators under Node (the Chaikin money flow and the
// ultimate oscillator, which it lacks, from trading-signals), over the same bars in the same run.
// Each side runs a warm-up pass and then several timed passes; the median pass is compared.
// Prints µs per ticker and the ratio ours / Node's (target: at most 0.25). Single-threaded on
// both sides; run it as it is and under `taskset -c 0,1` on a loaded machine.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "l10n/AppLocalizations.h"
#include "services/metrics/TechnicalCalculator.h"

using namespace zt;

namespace {

constexpr int kTickers = 500;
constexpr int kBars = 200;
// Each side runs one warm-up pass and then kPasses timed passes. With 7 timed passes, the median
// is the fourth.
constexpr int kPasses = 7;

std::vector<CandleStick> makeTicker(unsigned seed) {
    std::vector<CandleStick> oldestFirst;
    double price = 50 + seed % 100;
    // Each call advances the seed and takes bits 8 to 23, returning a value from 0 to 1 in steps
    // of 1/65535.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < kBars; ++i) {
        // The close moves at most 1 % from the open. For example, a draw of 0.75 gives open ×
        // 1.005.
        const double open = price, close = open * (1 + (next() - 0.5) * 0.02);
        // Bars are an hour apart. The high sits up to 0.5 % above the larger of open and close,
        // the low up to 0.5 % below the smaller, and volume falls between 1000 and 1500.
        oldestFirst.push_back({1'700'000'000'000 + qint64(i) * 3'600'000, false, open, close,
                               std::max(open, close) * (1 + next() * 0.005),
                               std::min(open, close) * (1 - next() * 0.005), 1000 + next() * 500});
        price = close;
    }
    // Returned newest first. The Node script relies on this order: it takes bars from the front,
    // reverses them to oldest first, and reads bars[0] as the newest bar.
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}

// The script reads the tickers as JSON from stdin and the pass count from its first argument. It
// times only the metric loop with hrtime and prints the median microseconds per ticker, then the
// checksum. Process start and JSON parsing stay outside its figure.
const char* kNodeScript = R"JS(
const ti = require('technicalindicators');
const { pathToFileURL } = require('url');
(async () => {
  const ts = await import(pathToFileURL(require.resolve('trading-signals')).href);
  const tickers = JSON.parse(require('fs').readFileSync(0, 'utf8'));
  const passes = +process.argv[1];
  const last = (a) => a[a.length - 1];
  // One ticker's metrics, each from the bars its metric reads, oldest first.
  function metrics(bars) {
    const take = (k, from = 0) => bars.slice(from, from + k).reverse();
    const cols = (k) => {
      const b = take(k);
      return { high: b.map((x) => x[0]), low: b.map((x) => x[1]), close: b.map((x) => x[2]), volume: b.map((x) => x[3]) };
    };
    const all = cols(bars.length);
    const out = [];
    out.push(last(ti.RSI.calculate({ period: 14, values: all.close.slice(-15) })));
    out.push(last(ti.MACD.calculate({ values: all.close.slice(-67), fastPeriod: 12, slowPeriod: 26, signalPeriod: 9,
      SimpleMAOscillator: false, SimpleMASignal: false })).histogram);
    for (const p of [10, 20, 50, 100, 200]) out.push(last(ti.SMA.calculate({ period: p, values: all.close.slice(-p) })));
    out.push(last(ti.BollingerBands.calculate({ period: 20, stdDev: 2, values: all.close.slice(-20) })).pb);
    const c14 = cols(14), c15 = cols(15), c20 = cols(20);
    out.push(last(ti.Stochastic.calculate({ ...c14, period: 14, signalPeriod: 1 })).k);
    out.push(last(ti.ROC.calculate({ period: 14, values: c15.close })));
    const returns = [];
    for (let i = 1; i < 14; i++) returns.push((c14.close[i] - c14.close[i - 1]) / c14.close[i - 1]);
    out.push(last(ti.SD.calculate({ period: 13, values: returns })) * Math.sqrt(252) * 100);
    out.push(last(ti.IchimokuCloud.calculate({ ...cols(52), conversionPeriod: 9, basePeriod: 26, spanPeriod: 52,
      displacement: 26 })).base);
    out.push(last(ti.PSAR.calculate({ ...cols(10), step: 0.02, max: 0.2 })));
    out.push(last(ti.ATR.calculate({ ...c15, period: 14 })));
    out.push(last(ti.ADX.calculate({ ...cols(28), period: 14 })).adx);
    out.push(last(ti.CCI.calculate({ ...c20, period: 20 })));
    out.push(last(ti.WilliamsR.calculate({ ...c14, period: 14 })));
    const cmf = new ts.CMF(20);
    for (let i = 0; i < 20; i++) cmf.update({ high: c20.high[i], low: c20.low[i], close: c20.close[i], volume: c20.volume[i] });
    out.push(Number(cmf.getResult()));
    out.push(last(ti.VWAP.calculate(c20)));
    const [h, l, c] = bars[0];
    out.push((h + l + c) / 3);
    out.push(last(ti.AwesomeOscillator.calculate({ ...cols(34), fastPeriod: 5, slowPeriod: 34 })));
    out.push(last(ti.SMA.calculate({ period: 13, values: all.close.slice(-13) })));
    const uo = new ts.UltimateOscillator({ shortPeriod: 7, mediumPeriod: 14, longPeriod: 28 });
    for (const b of take(29)) uo.update({ high: b[0], low: b[1], close: b[2] });
    out.push(Number(uo.getResult()));
    out.push(last(ti.IchimokuCloud.calculate({ ...cols(26), conversionPeriod: 9, basePeriod: 26, spanPeriod: 26,
      displacement: 26 })).base);
    out.push(last(ti.WMA.calculate({ period: 9, values: all.close.slice(-9) })));
    return out;
  }
  let sink = 0;
  const times = [];
  for (let pass = 0; pass <= passes; pass++) {
    const start = process.hrtime.bigint();
    for (const bars of tickers) sink += metrics(bars).length;
    if (pass > 0) times.push(Number(process.hrtime.bigint() - start) / 1e3 / tickers.length);
  }
  times.sort((a, b) => a - b);
  console.log(times[times.length >> 1] + ' ' + sink);
})().catch((e) => { console.error(e); process.exit(1); });
)JS";

double nodeMicrosPerTicker(const std::vector<std::vector<CandleStick>>& tickers) {
    QJsonArray input;
    for (const auto& bars : tickers) {
        QJsonArray list;
        // Each bar is sent as [high, low, close, volume], the order the script destructures. A bar
        // without volume sends 0.
        for (const auto& b : bars) list.append(QJsonArray{b.high, b.low, b.close, b.volume.value_or(0.0)});
        input.append(list);
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // NODE_PATH points at the build's npm directory, so require finds technicalindicators and
    // trading-signals.
    env.insert("NODE_PATH", QStringLiteral(ZT_NPM_DIR) + "/node_modules");
    node.setProcessEnvironment(env);
    // The pass count follows the script on the command line, where Node exposes it as
    // process.argv[1].
    node.start("node", {"-e", kNodeScript, QString::number(kPasses)});
    node.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // Closing stdin ends the input, which the script's read of file descriptor 0 waits for.
    node.closeWriteChannel();
    // Waits up to 600,000 ms, which is ten minutes.
    node.waitForFinished(600000);
    if (node.exitCode() != 0) {
        std::fprintf(stderr, "node failed: %s\n", node.readAllStandardError().constData());
        // A negative figure makes main exit with code 1.
        return -1;
    }
    // Keeps the first space-separated field, the median: "12.5 13000" gives 12.5.
    return QString::fromUtf8(node.readAllStandardOutput()).split(' ').value(0).toDouble();
}

double ourMicrosPerTicker(const std::vector<std::vector<CandleStick>>& tickers, size_t& sink) {
    std::vector<double> times;
    for (int pass = 0; pass <= kPasses; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& bars : tickers) {
            // The calculator is built inside the timed loop, so its construction counts in each
            // ticker's time, just as the script's per-ticker slicing counts in Node's.
            const TechnicalCalculator calculator(bars, QStringLiteral("InstrumentTimeframe.h1"),
                                                 AppLocalizations::english());
            // Adding the result size to sink keeps the calculation in use.
            sink += calculator.calculate().size();
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        // Pass 0 is the warm-up and is dropped.
        if (pass > 0) times.push_back(us / double(tickers.size()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::vector<CandleStick>> tickers;
    // Each ticker gets its own seed, t × 7919 + 1, so seeds and starting prices differ across
    // tickers. The same vectors go to both sides.
    for (int t = 0; t < kTickers; ++t) tickers.push_back(makeTicker(unsigned(t) * 7919u + 1u));

    size_t sink = 0;
    // Ours runs first, then Node, on identical bars.
    const double ours = ourMicrosPerTicker(tickers, sink);
    const double node = nodeMicrosPerTicker(tickers);
    if (node <= 0) return 1;
    std::printf("technical metrics of %d tickers x %d bars (%zu metrics made)\n", kTickers, kBars, sink);
    std::printf("  ours %.2f us per ticker, technicalindicators under Node %.2f us per ticker\n", ours, node);
    // The ratio is only reported as met or not met. The exit code is 0 either way once Node has
    // succeeded.
    std::printf("  ratio ours / Node %.3f (target at most 0.25): %s\n", ours / node, ours / node <= 0.25 ? "met" : "NOT met");
    return 0;
}
