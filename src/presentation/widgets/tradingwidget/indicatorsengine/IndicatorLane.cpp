#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <QRandomGenerator>

#include "core/js_engine/JSFactory.h"
#include "core/js_engine/JsNumberList.h"

namespace zt {

namespace {

// Each run has candles of its own: what an earlier run did to them does not last.
const QString& laneFreshScript() {
    static const QString text = QStringLiteral("var candles = __keptCandles.fresh();\n");
    return text;
}

// The candles are kept read-only, natively, where no script reaches them, so that what one run's
// script does to them never reaches the next; each run gets an array of them as a new one would be
// (the last one handed out while no script has changed it). A change of the newest bars makes those
// bars anew. The native helpers read the numbers of a kept candle without asking its object.
constexpr const char* kKeptCandlesScript =
    "var __keptCandles = (function (native) {\n"
    "  return { fresh: function () { return native.fresh(); } };\n"
    "})(__seriesNative);\n";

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

// Spare buffers a lane keeps for the packed lists of its messages, at most.
constexpr size_t kLaneSpareBuffers = 16;
constexpr size_t kLaneSpareBytes = 16u * 1024u * 1024u;
constexpr size_t kLaneSmallestSpare = 4096;  // smaller ones are not worth keeping

// Whether the script ended with the engine's error for a stack that ran out.
bool laneStackOverflow(const JsEvaluationResult& result) {
    return result.isError && !result.limitExceeded && result.value.is_object() &&
           result.value.value("name", std::string()) == "InternalError" &&
           result.value.value("message", std::string()) == "stack overflow";
}

// A well-spread number from a counter (splitmix64's finaliser).
std::uint64_t laneSpread(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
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
          [this](const QString& line) { print(line); }}),
      fingerprintSeed_(size_t(QRandomGenerator::global()->generate64())) {}

IndicatorLane::~IndicatorLane() = default;

void IndicatorLane::run(const Run& run) {
    const auto start = std::chrono::steady_clock::now();
    commands_.clear();
    drawn_ = 0;
    sending_.clear();
    sendingSame_ = true;
    printed_ = 0;
    primitivesCut_ = false;
    numberErrors_.clear();
    limitExceeded_ = false;
    cancelled_ = false;
    stopReason_.clear();
    bool whole = false;
    const QString overflowPrinted = overflowPrinted_;
    try {
        prepareRuntime();
        runtime_->setCancelFlag(run.cancel);
        JsEvaluationResult result;
        {
            // The run's steps share one bound of time and memory.
            const JSRuntimeSync::Batch batch(*runtime_);
            setCandles(run.candles);
            report(runtime_->execute(laneFreshScript()));
            runtime_->setGlobal(QStringLiteral("chartView"), run.chartView);
            report(runtime_->execute(run.propertyValues));
            paneKey_ = run.paneKey;
            result = runtime_->execute(run.code, false);
        }
        reportScript(result, run.code);
        limitExceeded_ = result.limitExceeded;
        runtime_->complete();
        if (run.cancel && run.cancel->load()) {
            cancelled_ = true;
            limitExceeded_ = false;
            commands_.clear();
            reports_.clear();
            overflowPrinted_ = overflowPrinted;  // nothing of the run is printed
        }
        // A script stopped by a limit runs no more until the next initialize: what it drew and
        // what it holds go.
        if (limitExceeded_) {
            stopReason_ = result.message.section(QLatin1Char('\n'), 0, 0);
            commands_.clear();
            runtime_.reset();
            candles_.reset();
        }
        whole = !cancelled_ && !limitExceeded_;
    } catch (const std::exception& e) {
        note(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
    endSending(whole);
    runCost_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void IndicatorLane::prepareRuntime() {
    if (!runtime_) {
        runtime_ = JSFactory::createSync(limits_);
        runtime_->installSeriesFunctions();
        // Drawings take their lists of numbers packed (a Float64Array's where they lie); the
        // dataframe prints each element as sent.
        for (const QString& channel : IndicatorChannel::all())
            runtime_->onMessageTaking(
                channel, [this, channel](Json& payload) { return onMessage(channel, payload); },
                channel == QLatin1String(IndicatorChannel::dataframe) ? JSRuntimeSync::JsNumberLists::json
                                                                       : JSRuntimeSync::JsNumberLists::borrowed);
        runtime_->setNumberListBuffers([this](size_t bytes) { return takeBuffer(bytes); });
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
    if (!candles_) report(runtime_->execute(QString::fromLatin1(kKeptCandlesScript)));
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
    try {
        runtime_->keepSeriesCandles(changed, from);
        candles_ = candles;
    } catch (const std::exception& e) {
        // Candles kept only in part are made anew from the first next time.
        note(QString::fromUtf8(e.what()));
        candles_ = nullptr;
    }
}

// How many candles at the start the runtime keeps as they are: what the candles tell of the
// ones it was given, then read past that; all read when they cannot tell.
size_t IndicatorLane::keptCandles(const IndicatorCandles& candles) const {
    const std::optional<size_t> known = candles.sameStart(candles_);
    return laneCommonCandles(*candles_, candles, known ? *known / kLaneValuesPerCandle : 0);
}

Json IndicatorLane::onMessage(const QString& channel, Json& payload) {
    const bool draws = channel != QLatin1String(IndicatorChannel::dataframe);
    if (draws && commands_.size() >= kMaxPrimitives) {
        if (!std::exchange(primitivesCut_, true))
            note(QStringLiteral("%1 drew more than %2 primitives in one run: the rest are not drawn")
                      .arg(indicator_->name)
                      .arg(kMaxPrimitives));
        return nullptr;
    }
    // Read beside what the pane's last whole run sent in this message's place: whether the two
    // draw the same comes out of the reading. Once one message of the run drew otherwise, the run
    // draws otherwise whatever the others do: they are not compared.
    IndicatorMessageReuse reuse;
    reuse.spares = spareLists_;
    if (const SentMessage* earlier = draws && sendingSame_ ? earlierMessage(channel) : nullptr)
        reuse.earlier = earlier->command;
    IndicatorDrawingCommandPtr command = decoder_.decode(channel, payload, reuse);
    // What is kept counts against the script's memory; past it the runtime stops the script.
    if (command && runtime_->holdMemory(command->footprint())) {
        command->indicatorKey = paneKey_;
        command->ownSpace = indicator_->needOwnSpace;
        commands_.push_back(command);
        keepSent({channel, std::move(command)}, reuse.sameAsEarlier);
    }
    recycle(payload);  // its packed lists' buffers serve the next messages
    return nullptr;
}

// The message the pane's last whole run sent in the place of the one this run sends next, on the
// same channel; none when there is none.
const IndicatorLane::SentMessage* IndicatorLane::earlierMessage(const QString& channel) const {
    const auto last = sent_.find(paneKey_);
    if (last == sent_.end()) return nullptr;
    const size_t at = sending_.size();
    if (at >= last->second.messages.size() || last->second.messages[at].channel != channel) return nullptr;
    return &last->second.messages[at];
}

// Follows whether this run draws what the pane's last whole run drew, message by message, and
// keeps what it draws for the next run to be compared with.
void IndicatorLane::keepSent(SentMessage sent, bool same) {
    sendingSame_ = sendingSame_ && same;
    sending_.push_back(std::move(sent));
}

// A whole run for a pane that drew just what the last one drew keeps its fingerprint; any other
// run gets a new one, and a whole one is the pane's last run from now on.
void IndicatorLane::endSending(bool whole) {
    if (!whole) {
        drawn_ = newFingerprint();
        sending_.clear();
        return;
    }
    PaneMessages& pane = sent_[paneKey_];
    if (sendingSame_ && sending_.size() == pane.messages.size() && pane.fingerprint != 0) {
        drawn_ = pane.fingerprint;
    } else {
        pane.fingerprint = drawn_ = newFingerprint();
    }
    // This run's primitives are the ones to compare the next run's with.
    pane.messages = std::exchange(sending_, {});
}

std::vector<std::uint8_t> IndicatorLane::takeBuffer(size_t bytes) {
    // The smallest spare that holds them; none: a new one is made.
    auto best = spareBuffers_.end();
    for (auto it = spareBuffers_.begin(); it != spareBuffers_.end(); ++it)
        if (it->capacity() >= bytes && (best == spareBuffers_.end() || it->capacity() < best->capacity())) best = it;
    if (best == spareBuffers_.end()) return {};
    std::vector<std::uint8_t> buffer = std::move(*best);
    spareBuffers_.erase(best);
    spareBytes_ -= buffer.capacity();
    return buffer;
}

// Keeps the packed lists of a payload no longer needed (a few levels down, where drawings have
// them) as spare buffers, while there is room.
void IndicatorLane::recycle(Json& payload, int depth) {
    if (isJsNumberList(payload)) {
        std::vector<std::uint8_t> bytes = takeJsNumberListBytes(payload);
        if (bytes.capacity() < kLaneSmallestSpare || spareBuffers_.size() >= kLaneSpareBuffers ||
            spareBytes_ + bytes.capacity() > kLaneSpareBytes)
            return;
        spareBytes_ += bytes.capacity();
        spareBuffers_.push_back(std::move(bytes));
        return;
    }
    if (depth >= 3 || !payload.is_object()) return;
    for (auto it = payload.begin(); it != payload.end(); ++it) recycle(it.value(), depth + 1);
}

size_t IndicatorLane::newFingerprint() { return size_t(laneSpread(fingerprintSeed_ + ++fingerprints_)); }

std::vector<IndicatorDrawingCommandPtr> IndicatorLane::takeCommands() { return std::exchange(commands_, {}); }

std::vector<IndicatorLane::Report> IndicatorLane::takeReports() { return std::exchange(reports_, {}); }

void IndicatorLane::report(const JsEvaluationResult& result) {
    if (result.isError && !result.message.isEmpty()) note(result.message);
}

void IndicatorLane::reportScript(const JsEvaluationResult& result, const QString& code) {
    if (laneStackOverflow(result)) {
        if (code == overflowPrinted_) return;
        overflowPrinted_ = code;
    }
    report(result);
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
