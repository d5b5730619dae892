#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/js_engine/JSFactory.h"

namespace zt {

namespace {

// The global that carries the changed candles into the runtime, and the object that keeps the
// runtime's candles from run to run and gives each run an array of its own.
constexpr const char* kCandleSeriesGlobal = "__candleSeries";
constexpr const char* kKeptCandlesGlobal = "__keptCandles";

// The candles are kept read-only, so that what one run's script does to them never reaches the
// next; each run gets an array of them as a new one would be (natively, the last one handed out
// while no script has changed it). A change of the newest bars makes those bars anew.
// The native helpers keep them where no script reaches, and read the numbers of a kept candle
// without asking its object.
constexpr const char* kKeptCandlesScript =
    "var __keptCandles = (function (native, fromSeries) {\n"
    "  if (native && native.keep && native.fresh) {\n"
    "    return {\n"
    "      keep: function (bars, from) { native.keep(bars, from, Candle.prototype); },\n"
    "      fresh: function () { return native.fresh(); }\n"
    "    };\n"
    "  }\n"
    "  var kept = [];\n"
    "  return {\n"
    "    keep: function (bars, from) {\n"
    "      kept.length = from;\n"
    "      var made = fromSeries(bars).map(Object.freeze);\n"
    "      for (var i = 0; i < made.length; i++) kept.push(made[i]);\n"
    "    },\n"
    "    fresh: function () { return kept.slice(); }\n"
    "  };\n"
    "})(typeof __seriesNative === 'object' ? __seriesNative : null, Candle.fromSeries);\n";

// Six numbers per candle.
constexpr size_t kLaneValuesPerCandle = 6;

// Candles compared at once before the one that differs is looked for among them.
constexpr size_t kLaneCompareBlock = 512;

// How many whole candles at the start of both are the same, bit for bit, knowing the first `from` are.
size_t laneCommonCandles(const IndicatorCandles& a, const IndicatorCandles& b, size_t from) {
    const size_t n = std::min(a.size(), b.size()) / kLaneValuesPerCandle;
    auto sameRange = [&](size_t at, size_t count) {
        return std::memcmp(a.partFrom(at * kLaneValuesPerCandle).data(), b.partFrom(at * kLaneValuesPerCandle).data(),
                           count * kLaneValuesPerCandle * sizeof(double)) == 0;
    };
    // Whole candles both hold in one piece from `at`, at most a block of them.
    auto block = [&](size_t at) {
        const size_t values = std::min(a.partFrom(at * kLaneValuesPerCandle).size(), b.partFrom(at * kLaneValuesPerCandle).size());
        return std::min({kLaneCompareBlock, n - at, values / kLaneValuesPerCandle});
    };
    size_t same = std::min(from, n);
    while (same < n) {
        const size_t count = block(same);
        if (count == 0 || !sameRange(same, count)) break;
        same += count;
    }
    while (same < n && sameRange(same, 1)) ++same;
    return same;
}

// A hash of bytes, eight at a time in four independent lanes: a packed list of 10,000 numbers
// costs a few microseconds.
size_t laneBytesHash(const std::uint8_t* data, size_t size) {
    constexpr std::uint64_t multiplier = 0xff51afd7ed558ccdull;
    std::uint64_t lanes[4] = {size, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull};
    auto step = [](std::uint64_t& lane, std::uint64_t word) {
        lane = (lane ^ word) * multiplier;
        lane ^= lane >> 29;
    };
    size_t at = 0;
    for (; at + 32 <= size; at += 32)
        for (size_t l = 0; l < 4; ++l) {
            std::uint64_t word;
            std::memcpy(&word, data + at + 8 * l, sizeof word);
            step(lanes[l], word);
        }
    for (size_t l = 0; at < size; at += 8, l = (l + 1) % 4) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, std::min<size_t>(8, size - at));
        step(lanes[l], word);
    }
    std::uint64_t h = lanes[0];
    for (size_t l = 1; l < 4; ++l) step(h, lanes[l]);
    return size_t(h);
}

// A hash of a message's payload, its structure and values bit for bit (packed lists by their bytes).
size_t laneMessageHash(const Json& value, size_t seed) {
    auto mix = [&seed](size_t h) { seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    mix(size_t(value.type()));
    switch (value.type()) {
    case Json::value_t::object:
        for (auto it = value.begin(); it != value.end(); ++it) {
            mix(std::hash<std::string>{}(it.key()));
            seed = laneMessageHash(it.value(), seed);
        }
        break;
    case Json::value_t::array:
        mix(value.size());
        for (const Json& element : value) seed = laneMessageHash(element, seed);
        break;
    case Json::value_t::string: mix(std::hash<std::string>{}(value.get_ref<const std::string&>())); break;
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        mix(size_t(bytes.subtype()));
        mix(laneBytesHash(bytes.data(), bytes.size()));
        break;
    }
    case Json::value_t::boolean: mix(size_t(value.get<bool>())); break;
    case Json::value_t::number_integer: mix(std::hash<std::int64_t>{}(value.get<std::int64_t>())); break;
    case Json::value_t::number_unsigned: mix(std::hash<std::uint64_t>{}(value.get<std::uint64_t>())); break;
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        mix(std::hash<std::uint64_t>{}(bits));
        break;
    }
    default: break;
    }
    return seed;
}

}  // namespace

IndicatorLane::IndicatorLane(IndicatorPtr indicator, JsSyncLimits limits, QString coreScript)
    : indicator_(std::move(indicator)),
      limits_(std::move(limits)),
      coreScript_(std::move(coreScript)),
      decoder_(IndicatorMessageDecoder::Reporting{
          [this](const QString& channel, const QString& error) {
              // One of each channel per run: the engine logs each once anyway.
              if (numberErrors_.insert(channel).second) reports_.push_back({Report::Kind::numberError, error, channel});
          },
          [this](const QString& line) { print(line); }}) {}

IndicatorLane::~IndicatorLane() = default;

void IndicatorLane::run(const Run& run) {
    const auto start = std::chrono::steady_clock::now();
    commands_.clear();
    drawn_ = 0;
    printed_ = 0;
    primitivesCut_ = false;
    numberErrors_.clear();
    limitExceeded_ = false;
    cancelled_ = false;
    stopReason_.clear();
    try {
        prepareRuntime();
        runtime_->setCancelFlag(run.cancel);
        setCandles(run.candles);
        // Each run has candles of its own: what an earlier run did to them does not last.
        report(runtime_->evaluate(QStringLiteral("var candles = %1.fresh();\n").arg(QLatin1String(kKeptCandlesGlobal))));
        runtime_->setGlobal(QStringLiteral("chartView"), run.chartView);
        report(runtime_->evaluate(run.propertyValues));
        paneKey_ = run.paneKey;
        const JsEvaluationResult result = runtime_->evaluate(run.code, false);
        report(result);
        limitExceeded_ = result.limitExceeded;
        runtime_->complete();
        if (run.cancel && run.cancel->load()) {
            cancelled_ = true;
            limitExceeded_ = false;
            commands_.clear();
            reports_.clear();
        }
        // A script stopped by a limit runs no more until the next initialize: what it drew and
        // what it holds go.
        if (limitExceeded_) {
            stopReason_ = result.message.section(QLatin1Char('\n'), 0, 0);
            commands_.clear();
            runtime_.reset();
            candles_.reset();
        }
    } catch (const std::exception& e) {
        note(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
    runCost_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void IndicatorLane::prepareRuntime() {
    if (!runtime_) {
        runtime_ = JSFactory::createSync(limits_);
        runtime_->installSeriesFunctions();
        // Drawings take their lists of numbers packed; the dataframe prints each element as sent.
        for (const QString& channel : IndicatorChannel::all())
            runtime_->onMessage(
                channel, [this, channel](const Json& payload) { return onMessage(channel, payload); },
                channel == QLatin1String(IndicatorChannel::dataframe) ? JSRuntimeSync::JsNumberLists::json
                                                                       : JSRuntimeSync::JsNumberLists::packed);
    }
    report(runtime_->loadLibrary(coreScript_));
}

void IndicatorLane::setCandles(const IndicatorCandlesPtr& candles) {
    if (candles_ == candles) return;
    // Only the candles from the first that changed are made anew: a live newest bar costs one.
    const size_t from = candles_ ? keptCandles(*candles) : 0;
    const size_t values = candles->size();
    if (candles_ && from * kLaneValuesPerCandle == values && candles_->size() == values) {
        candles_ = candles;
        return;
    }
    if (!candles_) report(runtime_->evaluate(QString::fromLatin1(kKeptCandlesScript)));
    // The changed candles, where they lie when in one piece.
    const size_t at = from * kLaneValuesPerCandle;
    std::span<const double> changed = candles->partFrom(at);
    std::vector<double> joined;
    if (changed.size() != values - at) {
        joined.reserve(values - at);
        for (size_t next = at; next < values; next += candles->partFrom(next).size())
            joined.insert(joined.end(), candles->partFrom(next).begin(), candles->partFrom(next).end());
        changed = joined;
    }
    runtime_->setGlobalFloat64Array(QString::fromLatin1(kCandleSeriesGlobal), changed);
    const JsEvaluationResult kept =
        runtime_->evaluate(QStringLiteral("%1.keep(%2, %3);\ndelete globalThis.%2;\n")
                               .arg(QLatin1String(kKeptCandlesGlobal), QLatin1String(kCandleSeriesGlobal))
                               .arg(from));
    report(kept);
    // Candles kept only in part are made anew from the first next time.
    candles_ = kept.isError ? nullptr : candles;
}

// How many candles at the start the runtime keeps as they are: what the candles tell of the
// ones it was given, then read past that; all read when they cannot tell.
size_t IndicatorLane::keptCandles(const IndicatorCandles& candles) const {
    const std::optional<size_t> known = candles.sameStart(candles_);
    return laneCommonCandles(*candles_, candles, known ? *known / kLaneValuesPerCandle : 0);
}

Json IndicatorLane::onMessage(const QString& channel, const Json& payload) {
    const bool draws = channel != QLatin1String(IndicatorChannel::dataframe);
    if (draws && commands_.size() >= kMaxPrimitives) {
        if (!std::exchange(primitivesCut_, true))
            note(QStringLiteral("%1 drew more than %2 primitives in one run: the rest are not drawn")
                      .arg(indicator_->name)
                      .arg(kMaxPrimitives));
        return nullptr;
    }
    IndicatorDrawingCommandPtr command = decoder_.decode(channel, payload);
    // What is kept counts against the script's memory; past it the runtime stops the script.
    if (command && !runtime_->holdMemory(command->footprint())) return nullptr;
    if (command) {
        command->indicatorKey = paneKey_;
        command->ownSpace = indicator_->needOwnSpace;
        commands_.push_back(std::move(command));
        drawn_ = laneMessageHash(payload, drawn_ ^ std::hash<QString>{}(channel));
    }
    return nullptr;
}

std::vector<IndicatorDrawingCommandPtr> IndicatorLane::takeCommands() { return std::exchange(commands_, {}); }

std::vector<IndicatorLane::Report> IndicatorLane::takeReports() { return std::exchange(reports_, {}); }

void IndicatorLane::report(const JsEvaluationResult& result) {
    if (result.isError && !result.message.isEmpty()) note(result.message);
}

void IndicatorLane::note(const QString& line) { reports_.push_back({Report::Kind::print, line, QString()}); }

void IndicatorLane::print(const QString& line) {
    const size_t at = printed_++;
    if (at < kMaxPrintedLines)
        reports_.push_back({Report::Kind::print, line, QString()});
    else if (at == kMaxPrintedLines)
        reports_.push_back({Report::Kind::print,
                            QStringLiteral("%1 printed more than %2 lines in one run: the rest are not printed")
                                .arg(indicator_->name)
                                .arg(kMaxPrintedLines),
                            QString()});
}

}  // namespace zt
