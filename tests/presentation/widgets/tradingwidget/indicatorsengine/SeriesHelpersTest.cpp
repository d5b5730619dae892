#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/js_engine/JSFactory.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "services/indicators/BuiltInIndicators.h"
#include "support/QtPrinters.h"

namespace zt {
namespace {

// Series and candles defined alike in both runtimes. `wave` is long enough for the running sums
// to be summed afresh (every 1024 values) and holds a NaN after the first refresh.
const char* kFixtures = R"JS(
var plain = new Float64Array([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
var gaps = new Float64Array([NaN, NaN, 1, 2, NaN, 4, 5.5, 6, 7, NaN, 9, 10, 11.25]);
var infinite = new Float64Array([1, Infinity, 3, 4, -Infinity, 6, 7, 8]);
var flat = new Float64Array([2, 2, 2, 2, 2, 2]);
var single = new Float64Array([5]);
var none = new Float64Array(0);
var wave = new Float64Array(2100);
for (var i = 0; i < wave.length; i++) wave[i] = 100 + 10 * Math.sin(i / 7) + i * 0.013;
wave[1500] = NaN;
function candlesOf(n) {
  var out = [];
  for (var i = 0; i < n; i++) {
    var close = 100 + 5 * Math.sin(i / 3) + (i % 4) * 0.37, open = close - 1 + (i % 3);
    out.push(new Candle(1700000000000 + i * 60000, open, close, Math.max(open, close) + 0.5 + (i % 2),
                        Math.min(open, close) - 0.25, 1000 + i));
  }
  return out;
}
var bars = candlesOf(60), oneBar = candlesOf(1), noBars = [];
// Every value of a series as text: -0 apart from 0, NaN and the infinities by name.
function show(series) {
  return Array.from(series, function (v) { return Object.is(v, -0) ? '-0' : String(v); }).join(',');
}
)JS";

// The core script in a runtime with the native helpers and in one without, over the same
// fixtures, with what each draws kept.
class SeriesHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        const QString core = readResourceAsset(QString::fromLatin1(kIndicatorCoreScript)).value_or(QString());
        ASSERT_FALSE(core.isEmpty());
        native_->installSeriesFunctions();
        for (auto* runtime : {native_.get(), script_.get()}) {
            auto& drawn = runtime == native_.get() ? nativeDrawn_ : scriptDrawn_;
            runtime->onMessage(QStringLiteral("drawPath"), [&drawn](const Json& payload) {
                drawn.push_back(payload);
                return Json();
            });
            ASSERT_FALSE(runtime->loadLibrary(core).isError);
            ASSERT_FALSE(runtime->evaluate(QString::fromLatin1(kFixtures)).isError);
        }
        ASSERT_EQ(script_->evaluate(QStringLiteral("_native === null")).text, QStringLiteral("true"));
    }

    // The call in both runtimes gives the same numbers, and the native helper made them.
    void expectSame(const QString& function, const QString& arguments) {
        const QString call = function + QLatin1Char('(') + arguments + QLatin1Char(')');
        SCOPED_TRACE(call.toStdString());
        const auto nativeResult = native_->evaluate(QStringLiteral("show(%1)").arg(call));
        const auto scriptResult = script_->evaluate(QStringLiteral("show(%1)").arg(call));
        ASSERT_FALSE(nativeResult.isError) << nativeResult.message.toStdString();
        ASSERT_FALSE(scriptResult.isError) << scriptResult.message.toStdString();
        EXPECT_EQ(nativeResult.text, scriptResult.text);
        EXPECT_EQ(native_->evaluate(QStringLiteral("__seriesNative.%1(%2) instanceof Float64Array").arg(function, arguments)).text,
                  QStringLiteral("true"));
    }

    std::unique_ptr<JSRuntimeSync> native_ = JSFactory::createSync();
    std::unique_ptr<JSRuntimeSync> script_ = JSFactory::createSync();
    std::vector<Json> nativeDrawn_, scriptDrawn_;
};

TEST_F(SeriesHelpers, AveragesAndWindowsGiveTheScriptFormsNumbersToTheLastBit) {
    const QStringList series = {"plain", "gaps", "infinite", "flat", "single", "none", "wave"};
    const QStringList periods = {"1", "2", "3", "5", "20", "1024"};
    const QStringList functions = {"sma", "wma", "ema", "rma", "sum", "highest", "lowest", "rsi", "stdev"};
    for (const QString& values : series)
        for (const QString& period : periods)
            for (const QString& function : functions) expectSame(function, values + QLatin1Char(',') + period);
    // The deviation around an average the caller has already.
    for (const QString& values : series) expectSame(QStringLiteral("stdev"), values + QStringLiteral(", 4, sma(") + values + QStringLiteral(", 4)"));
}

// The index and the average of a long series go on from the last ones where their values begin
// alike: after a change of the newest value, of one before it, new values, fewer values, another
// period, a value that is not a number; each time the numbers of the whole computation. Averages
// of two series taken in turn (a script's two lines) each go on from their own.
TEST_F(SeriesHelpers, AnRsiOrAverageThatGoesOnFromTheLastGivesTheWholeComputationsNumbers) {
    const char* changes[] = {
        "",
        "live[live.length - 1] += 0.5;",
        "live[live.length - 1] -= 0.25;",
        "live[1030] += 1;",
        "var grown = new Float64Array(live.length + 300); grown.set(live); grown.fill(101.5, live.length); live = grown;",
        "live = live.slice(0, 1290);",
        "live[255] = 1e6; live[256] = -3;",
        "live[700] = NaN;",
        "live[5] = NaN;",
        "live = new Float64Array(wave.subarray(0, 2100));",
        "live[2099] = 0;",
        "live[1024] = 7.5;",
        "live[1500] = 99;",
    };
    for (const char* function : {"rsi", "sma"}) {
        for (const char* period : {"14", "3", "300", "1490"}) {
            ASSERT_FALSE(native_->evaluate(QStringLiteral("var live = new Float64Array(wave.subarray(0, 1500));")).isError);
            for (const char* change : changes) {
                ASSERT_FALSE(native_->evaluate(QString::fromLatin1(change)).isError) << change;
                SCOPED_TRACE(std::string(function) + " " + change + " period " + period);
                EXPECT_EQ(native_->evaluate(QStringLiteral("show(%1(live, %2))").arg(QLatin1String(function), QLatin1String(period))).text,
                          native_->evaluate(QStringLiteral("show(_%1(live, %2))").arg(QLatin1String(function), QLatin1String(period))).text);
            }
        }
        // Another period in between starts afresh, and so does the first one again.
        for (const char* period : {"14", "15", "14"})
            EXPECT_EQ(native_->evaluate(QStringLiteral("show(%1(live, %2))").arg(QLatin1String(function), QLatin1String(period))).text,
                      native_->evaluate(QStringLiteral("show(_%1(live, %2))").arg(QLatin1String(function), QLatin1String(period))).text);
    }
    // Two series in turn, the newest value of each moving, and then more series than are kept.
    ASSERT_FALSE(native_->evaluate(QStringLiteral("var a = new Float64Array(wave.subarray(0, 2000)), b = a.map(function (v) { return v * 3 - 7; });")).isError);
    for (const char* step : {"a[1999] += 1;", "b[1999] -= 2;", "a[1400] = NaN; b[600] = 4;", "a[1999] = 5;",
                             "var c = a.map(Math.sqrt), d = b.map(Math.abs), e = a.map(Math.floor);"}) {
        ASSERT_FALSE(native_->evaluate(QString::fromLatin1(step)).isError) << step;
        for (const char* series : {"a", "b", "c", "d", "e", "a"}) {
            if (native_->evaluate(QStringLiteral("typeof %1").arg(QLatin1String(series))).text != QStringLiteral("object")) continue;
            SCOPED_TRACE(std::string(step) + " " + series);
            EXPECT_EQ(native_->evaluate(QStringLiteral("show(sma(%1, 20))").arg(QLatin1String(series))).text,
                      native_->evaluate(QStringLiteral("show(_sma(%1, 20))").arg(QLatin1String(series))).text);
        }
    }
}

TEST_F(SeriesHelpers, CandleSeriesGiveTheScriptFormsNumbers) {
    for (const char* list : {"bars", "oneBar", "noBars"}) {
        for (const char* name : {"'open'", "'high'", "'low'", "'close'", "'hl2'", "'hlc3'", "'ohlc4'", "'volume'",
                                 "'other'", "undefined"})
            expectSame(QStringLiteral("source"), QStringLiteral("%1, %2").arg(QLatin1String(list), QLatin1String(name)));
        expectSame(QStringLiteral("trueRange"), QLatin1String(list));
    }
    EXPECT_EQ(native_->evaluate(QStringLiteral("show(atr(bars, 5))")).text,
              script_->evaluate(QStringLiteral("show(atr(bars, 5))")).text);
}

// Candles kept by the native helpers, which read a kept candle's numbers without its object:
// the same numbers as candles made by the script, before and after a script reorders its array
// or puts a candle of its own in it; keeping again keeps the first objects and makes the rest.
TEST_F(SeriesHelpers, KeptCandlesGiveTheNumbersOfCandlesMadeByTheScript) {
    const QString series = QStringLiteral(
        "var series = new Float64Array(bars.length * 6);\n"
        "bars.forEach(function (c, i) { series.set([c.time, c.open, c.close, c.high, c.low, c.volume], i * 6); });\n");
    ASSERT_FALSE(native_->evaluate(series + QStringLiteral("__seriesNative.keep(series, 0, Candle.prototype);\n"
                                                           "var kept = __seriesNative.fresh();"))
                     .isError);
    ASSERT_FALSE(script_->evaluate(series + QStringLiteral("var kept = Candle.fromSeries(series);")).isError);
    auto expectAllSame = [this] {
        for (const char* name : {"'open'", "'high'", "'low'", "'close'", "'hl2'", "'hlc3'", "'ohlc4'", "'volume'", "'time'"})
            expectSame(QStringLiteral("source"), QStringLiteral("kept, %1").arg(QLatin1String(name)));
        expectSame(QStringLiteral("trueRange"), QStringLiteral("kept"));
        nativeDrawn_.clear();
        scriptDrawn_.clear();
        const QString plot = QStringLiteral("plot(kept, source(kept, 'close'), new Paint(1, 2))");
        ASSERT_FALSE(native_->evaluate(plot).isError);
        ASSERT_FALSE(script_->evaluate(plot).isError);
        ASSERT_EQ(nativeDrawn_.size(), 1u);
        EXPECT_EQ(nativeDrawn_, scriptDrawn_);
    };
    expectAllSame();
    expectSame(QStringLiteral("directionColors"), QStringLiteral("kept, 7, 9"));
    const QString reorder = QStringLiteral("kept.reverse(); kept[3] = new Candle(5, 1, 2, 3, 0.5, 7);");
    ASSERT_FALSE(native_->evaluate(reorder).isError);
    ASSERT_FALSE(script_->evaluate(reorder).isError);
    expectAllSame();
    // A candle of the script's own may say its direction otherwise: the script form tells.
    EXPECT_EQ(native_->evaluate(QStringLiteral("__seriesNative.directionColors(kept, 7, 9) === undefined")).text,
              QStringLiteral("true"));

    const auto kept = native_->evaluate(QStringLiteral(
        "var before = __seriesNative.fresh(), before49 = before[49], before50 = before[50];\n"
        "__seriesNative.keep(series.subarray(6 * 50), 50, Candle.prototype);\n"
        "var after = __seriesNative.fresh();\n"
        "[after.length, after[49] === before49, after[50] === before50, after[50].close === before50.close,"
        " Object.isFrozen(after[50]) || !Object.isExtensible(after[50])].join()"));
    EXPECT_EQ(kept.text, QStringLiteral("60,true,false,true,true"));
    // A candle made like the one before it is one as made alone: the same properties, attributes,
    // order and prototype, its own numbers, and nothing can be written to it; a keep with another
    // prototype makes its candles of that one.
    const auto alike = native_->evaluate(QStringLiteral(
        "function shapeOf(c) {\n"
        "  return JSON.stringify([Object.getPrototypeOf(c) === Candle.prototype, Object.isExtensible(c), Object.isFrozen(c),\n"
        "    Object.getOwnPropertyNames(c).map(function (k) { var d = Object.getOwnPropertyDescriptor(c, k);\n"
        "      return [k, d.writable, d.enumerable, d.configurable, typeof d.value]; })]);\n"
        "}\n"
        "var alone = __seriesNative.candles(series.subarray(6 * 55, 6 * 56), Candle.prototype)[0], made = after[55];\n"
        "made.close = -1; made.extra = 1;\n"
        "function Other() {}\n"
        "__seriesNative.keep(series.subarray(6 * 58), 58, Other.prototype);\n"
        "var other = __seriesNative.fresh();\n"
        "[shapeOf(made) === shapeOf(alone), JSON.stringify(made) === JSON.stringify(alone), made.extra,\n"
        " JSON.stringify(made) === JSON.stringify(Candle.fromSeries(series.subarray(6 * 55, 6 * 56))[0]),\n"
        " Object.getPrototypeOf(other[57]) === Candle.prototype, Object.getPrototypeOf(other[58]) === Other.prototype,\n"
        " Object.getPrototypeOf(other[59]) === Other.prototype, other[59].close === after[59].close].join()"));
    ASSERT_FALSE(alike.isError) << alike.message.toStdString();
    EXPECT_EQ(alike.text, QStringLiteral("true,true,,true,true,true,true,true"));
    // What it cannot keep (a plain array) is an error, and no earlier candle is handed out stale.
    EXPECT_TRUE(native_->evaluate(QStringLiteral("__seriesNative.keep([1, 2, 3, 4, 5, 6], 60, Candle.prototype)")).isError);
    EXPECT_EQ(native_->evaluate(QStringLiteral("__seriesNative.fresh().length")).text, QStringLiteral("0"));
}

// The host keeps candles as a script's keep does: the first stay, the rest are made from the
// numbers with the prototype the global Candle has then; what it cannot keep raises with the
// error's text and leaves none to hand out.
TEST_F(SeriesHelpers, CandlesKeptByTheHostAreTheScriptsCandles) {
    std::vector<double> series;
    for (int i = 0; i < 40; ++i)
        for (const double v : {1.7e12 + i * 6e4, 100.0 + i, 101.5 - i * 0.25, 103.0 + i, 98.0, 1000.0 + i}) series.push_back(v);
    native_->keepSeriesCandles(series, 0);
    ASSERT_FALSE(native_->evaluate(QStringLiteral("var first = __seriesNative.fresh(), first7 = first[7];")).isError);
    std::vector<double> tail(series.end() - 12, series.end());
    tail[tail.size() - 4] = 7.25;  // the newest candle's close
    native_->keepSeriesCandles(tail, 38);
    const auto kept = native_->evaluate(QStringLiteral(
        "var again = __seriesNative.fresh(), fresh = Candle.fromSeries(new Float64Array(%1));\n"
        "[again.length, again[7] === first7, again[39].close, JSON.stringify(again) === JSON.stringify(fresh),\n"
        " Object.getPrototypeOf(again[39]) === Candle.prototype].join()").arg(QString::fromStdString([&] {
            std::string text = "[";
            std::vector<double> all(series.begin(), series.end() - 12);
            all.insert(all.end(), tail.begin(), tail.end());
            for (size_t i = 0; i < all.size(); ++i) text += (i ? "," : "") + QString::number(all[i], 'g', 17).toStdString();
            return text + "]";
        }())));
    ASSERT_FALSE(kept.isError) << kept.message.toStdString();
    EXPECT_EQ(kept.text, QStringLiteral("40,true,7.25,true,true"));
    ASSERT_FALSE(native_->evaluate(QStringLiteral("var Saved = Candle; Candle = function Other() {};")).isError);
    native_->keepSeriesCandles(tail, 38);
    EXPECT_EQ(native_->evaluate(QStringLiteral("var c = __seriesNative.fresh(); [Object.getPrototypeOf(c[39]) === Candle.prototype, "
                                               "Object.getPrototypeOf(c[37]) === Saved.prototype].join()")).text,
              QStringLiteral("true,true"));
    try {
        native_->keepSeriesCandles(tail, 41);
        ADD_FAILURE() << "a keep past the kept candles raised nothing";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the candles could not be kept");
    }
    EXPECT_EQ(native_->evaluate(QStringLiteral("__seriesNative.fresh().length")).text, QStringLiteral("0"));
}

// A list of kept candles with one element changed, wherever it is, is read as the script's own
// list, and the next array handed out has the kept candle back in its place.
TEST_F(SeriesHelpers, AKeptListChangedAnywhereIsReadElementByElement) {
    ASSERT_FALSE(native_->evaluate(QStringLiteral(
        "var many = candlesOf(200), manySeries = new Float64Array(many.length * 6);\n"
        "many.forEach(function (c, i) { manySeries.set([c.time, c.open, c.close, c.high, c.low, c.volume], i * 6); });\n"
        "__seriesNative.keep(manySeries, 0, Candle.prototype);")).isError);
    for (int at : {0, 1, 63, 64, 65, 127, 128, 130, 199}) {
        SCOPED_TRACE(at);
        const QString changed = QStringLiteral(
            "var list = __seriesNative.fresh(), original = list[%1];\n"
            "list[%1] = new Candle(original.time, original.close + 3, original.open - 3, 999, 1, 5);\n").arg(at);
        ASSERT_FALSE(native_->evaluate(changed).isError);
        for (const char* name : {"'close'", "'high'", "'time'"})
            EXPECT_EQ(native_->evaluate(QStringLiteral("show(source(list, %1))").arg(QLatin1String(name))).text,
                      native_->evaluate(QStringLiteral("show(_source(list, %1))").arg(QLatin1String(name))).text);
        EXPECT_EQ(native_->evaluate(QStringLiteral("__seriesNative.directionColors(list, 7, 9) === undefined")).text,
                  QStringLiteral("true"));
        EXPECT_EQ(native_->evaluate(QStringLiteral("show(directionColors(list, 7, 9))")).text,
                  native_->evaluate(QStringLiteral("show(_directionColors(list, 7, 9))")).text);
        EXPECT_EQ(native_->evaluate(QStringLiteral("var again = __seriesNative.fresh(); "
                                                   "[again === list, again[%1] === original, again.length].join()").arg(at))
                      .text,
                  QStringLiteral("true,true,200"));
    }
}

TEST_F(SeriesHelpers, PlotSendsTheScriptFormsPoints) {
    // Defined values only, at their candles' times; a line of fewer than two points is not sent.
    for (const char* call : {"plot(bars, sma(source(bars, 'close'), 5), new Paint(1, 2))",
                             "plot(bars, new Float64Array([1, NaN, Infinity, 4].concat(new Array(56).fill(2))), new Paint(1, 1))",
                             "plot(bars, new Float64Array([NaN, 1, 2, NaN, -Infinity, 3, NaN].concat(new Array(52).fill(2), [NaN])), new Paint(1, 1))",
                             "plot(oneBar, single, new Paint(1, 1))", "plot(bars, rsi(source(bars), 70), new Paint(1, 1))"}) {
        SCOPED_TRACE(call);
        nativeDrawn_.clear();
        scriptDrawn_.clear();
        ASSERT_FALSE(native_->evaluate(QString::fromLatin1(call)).isError);
        ASSERT_FALSE(script_->evaluate(QString::fromLatin1(call)).isError);
        EXPECT_EQ(nativeDrawn_, scriptDrawn_);
    }
    EXPECT_EQ(nativeDrawn_.size(), 0u);  // the last has no defined value
    native_->evaluate(QStringLiteral("plot(bars, sma(source(bars), 5), new Paint(1, 2))"));
    ASSERT_EQ(nativeDrawn_.size(), 1u);
    EXPECT_EQ(nativeDrawn_[0]["path"]["points"].size(), 2u * 56);
    EXPECT_EQ(nativeDrawn_[0]["path"]["points"][0], 1700000000000 + 4 * 60000);
}

TEST_F(SeriesHelpers, WhatTheNativeHelpersDoNotTakeFallsToTheScriptForms) {
    // A plain array, a period that is not a whole number from 1, a mean too short, candles that
    // are not objects with number fields: the script forms give their own answers.
    const char* calls[][2] = {
        {"sma", "[1, 2, 3, 4], 2"},          {"sma", "plain, 0"},
        {"wma", "plain, 2.5"},               {"ema", "plain, '3'"},
        {"rsi", "plain, NaN"},               {"highest", "new Int32Array([1, 2, 3]), 2"},
        {"stdev", "plain, 3, single"},       {"source", "[{close: '5'}], 'close'"},
        {"source", "'bars', 'close'"},       {"trueRange", "[1, 2]"},
        {"plotPoints", "bars, [1, 2, 3]"},  {"plotPoints", "bars, single"},
        // A sparse array of any length is read no further than its first hole.
        {"source", "(function () { var a = [new Candle(1, 2, 3, 4, 1, 5)]; a.length = 4e9; return a; })(), 'close'"},
    };
    for (const auto& [function, arguments] : calls) {
        SCOPED_TRACE(std::string(function) + "(" + arguments + ")");
        EXPECT_EQ(native_->evaluate(QStringLiteral("__seriesNative.%1(%2) === undefined")
                                        .arg(QLatin1String(function), QLatin1String(arguments)))
                      .text,
                  QStringLiteral("true"));
    }
    for (const char* call : {"show(sma([1, 2, 3, 4], 2))", "show(wma(plain, 2.5))", "show(stdev(plain, 3, single))",
                             "show(source([{close: '5'}], 'close'))"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(native_->evaluate(QString::fromLatin1(call)).text, script_->evaluate(QString::fromLatin1(call)).text);
    }
}

TEST_F(SeriesHelpers, AProxyThatThrowsRaisesInTheScriptThatPassedIt) {
    // The error is the script's own, raised where it passed the value; none is left pending.
    const char* calls[] = {
        "var r = Proxy.revocable([], {}); r.revoke(); __seriesNative.source(r.proxy, 'close')",
        "__seriesNative.sma(new Proxy([], {getPrototypeOf() { throw new Error('trap'); }}), 2) === undefined",
    };
    EXPECT_TRUE(native_->evaluate(QString::fromLatin1(calls[0])).isError);
    EXPECT_EQ(native_->evaluate(QString::fromLatin1(calls[1])).text, QStringLiteral("true"));
    EXPECT_EQ(native_->evaluate(QStringLiteral("1 + 1")).text, QStringLiteral("2"));
}

}  // namespace
}  // namespace zt
